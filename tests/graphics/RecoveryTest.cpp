// Device objects, reactivation recovery and a lost display, on a safe-mode display.
#include "engine/graphics/GraphicDevice.h"
#include "engine/graphics/Graphics.h"
#include "platform/Device3D.h"
#include "support/Scenario.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

using testing_support::Scenario;
using testing_support::ScriptedApp;

namespace
{

std::string gCalls;

class Recorder : public GraphicDevice
{
public:
    explicit Recorder(char name) : mName(name) {}
    void ReleaseMe() override { gCalls += std::string("release ") + mName + ";"; }
    void RecoverMe() override { gCalls += std::string("recover ") + mName + ";"; }
    char mName;
};

class RecoveryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        gCalls.clear();
        mScenario.Folder().WriteText("Profiles/CONFIG.CFG", "DX::SafeMode=1\r\nDX::Fullscreen=1\r\n");
        ASSERT_TRUE(mScenario.Start(new ScriptedApp()));
        ASSERT_TRUE(gGraphics.mSafeMode);
        ASSERT_TRUE(gGraphics.mFullscreen);
    }
    void TearDown() override { mScenario.Finish(); }
    Scenario mScenario;
};

TEST_F(RecoveryTest, ReactivationRecoversEveryObjectOnceInRegistrationOrder)
{
    Recorder a('a'), b('b'), c('c');
    a.Register();
    b.Register();
    a.Register(); // listed once
    c.Register();
    gGraphics.SetActive(true);
    ASSERT_TRUE(gGraphics.RecoveryPending());
    gGraphics.BeginFrame();
    EXPECT_FALSE(gGraphics.RecoveryPending());
    // The full-screen display is re-created once, and the objects rebuild once.
    EXPECT_EQ(gCalls, "recover a;recover b;recover c;");
    // The frame after recovery draws.
    gGraphics.SetColor(1.0f, 0.0f, 0.0f, 1.0f);
    gGraphics.FillRect(100, 100, 50, 50);
    gGraphics.EndFrame();
    gGraphics.Present();
    EXPECT_EQ(gGraphics.PixelAt(100, 100), 0xFF0000u);

    // A deactivation before the next frame cancels the recovery.
    gCalls.clear();
    gGraphics.SetActive(true);
    gGraphics.SetActive(false);
    gGraphics.BeginFrame();
    gGraphics.EndFrame();
    EXPECT_EQ(gCalls, "");

    // An object that is destroyed leaves the list; release happens only at shut-down.
    {
        Recorder d('d');
        d.Register();
    }
    gGraphics.Shutdown();
    EXPECT_EQ(gCalls, "release a;release b;release c;");
    EXPECT_FALSE(a.mRegistered);
}

TEST_F(RecoveryTest, FailedPresentLeavesTheNextPresentToRecreateTheDisplay)
{
    gGraphics.BeginFrame();
    gGraphics.Clear(0.0f, 0.0f, 1.0f);
    gGraphics.EndFrame();
    gGraphics.mDisplayLost = true;
    gGraphics.Present();
    EXPECT_FALSE(gGraphics.IsDisplayLost());
    // The display was made again (its count starts over) and the frame presented.
    EXPECT_EQ(gGraphics.mPresentCount, 1);
    gGraphics.BeginFrame();
    gGraphics.Clear(0.0f, 1.0f, 0.0f);
    gGraphics.EndFrame();
    gGraphics.Present();
    EXPECT_EQ(gGraphics.mPresentCount, 2);
    EXPECT_EQ(gGraphics.PixelAt(10, 10), 0x00FF00u);
    EXPECT_EQ(gGraphics.PixelAt(0, 10), 0u);
}

TEST_F(RecoveryTest, WindowSwitchRecreatesTheDisplayAndIsSavedAtShutdown)
{
    Recorder a('a');
    a.Register();
    gGraphics.BeginFrame();
    gGraphics.EndFrame();
    gGraphics.Present();
    gGraphics.SetFullscreen(false);
    EXPECT_FALSE(gGraphics.mFullscreen);
    EXPECT_EQ(gGraphics.mPresentCount, 0);
    EXPECT_EQ(gCalls, "recover a;");
    // The same mode again changes nothing.
    gGraphics.SetFullscreen(false);
    EXPECT_EQ(gCalls, "recover a;");
    gGraphics.Shutdown();
    EXPECT_NE(mScenario.Folder().ReadText("Profiles/CONFIG.CFG").find("DX::Fullscreen=false"),
              std::string::npos);
}

// Hardware mode on the recording device: a device that cannot draw into its target skips the frame and
// asks for recovery; the present that follows finds the display lost, and the next one makes it again.
TEST(RenderTarget, ATargetThatCannotBeSetSkipsTheFrameUntilTheDisplayIsMadeAgain)
{
    testing_support::TempFolder folder;
    folder.WriteText("Profiles/CONFIG.CFG", "DX::SafeMode=0\r\nDX::Fullscreen=0\r\n");
    Graphics g;
    g.mHardwareTest = [](bool& recommended, bool& required) { recommended = required = false; };
    g.mUseRecorder = true;
    ASSERT_TRUE(g.Init(plat::WindowHandle::None));
    ASSERT_FALSE(g.mSafeMode);
    ASSERT_NE(g.mDevice, nullptr);
    auto frame = [&g](float green)
    {
        g.BeginFrame();
        if (!g.IsDrawingBlocked())
            g.Clear(0.0f, green, 1.0f);
        g.EndFrame();
        g.Present();
    };
    frame(0.0f);
    EXPECT_TRUE(g.LastFrameDrawn());
    EXPECT_EQ(g.PixelAt(10, 10), 0x0000FFu);

    g.mDisplay.MarkLost();
    g.BeginFrame();
    EXPECT_TRUE(g.RecoveryPending());
    EXPECT_TRUE(g.IsDrawingBlocked());
    g.EndFrame();
    EXPECT_FALSE(g.LastFrameDrawn());
    g.Present();
    EXPECT_TRUE(g.IsDisplayLost());
    g.Present();
    EXPECT_FALSE(g.IsDisplayLost());
    EXPECT_FALSE(g.RecoveryPending());
    ASSERT_NE(g.mDevice, nullptr);
    EXPECT_FALSE(g.mDevice->IsLost());

    frame(1.0f);
    EXPECT_TRUE(g.LastFrameDrawn());
    EXPECT_EQ(g.PixelAt(10, 10), 0x00FFFFu);
    g.Shutdown();
}

} // namespace
