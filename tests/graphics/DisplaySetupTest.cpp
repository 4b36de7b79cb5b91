// Making the display: a new 3D target starts opaque white, a display that cannot be made ends the program
// with the box that says so, and the caption height stands at the layer's estimate where no window manager
// decorates the window.
#include "engine/App.h"
#include "engine/graphics/Graphics.h"
#include "platform/Window.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

using testing_support::Scenario;
using testing_support::ScriptedApp;

namespace
{

TEST(DisplaySetupTest, NewDeviceTargetIsOpaqueWhite)
{
    Scenario scenario;
    scenario.UseHardwareMode();
    ASSERT_TRUE(scenario.Start(new ScriptedApp()));
    ASSERT_NE(gGraphics.mDevice, nullptr);
    for (const auto& p :
         {std::pair{0, 0}, std::pair{400, 300}, std::pair{gGraphics.mWidth - 1, gGraphics.mHeight - 1}})
        EXPECT_EQ(gGraphics.PixelAt(p.first, p.second), 0xFFFFFFu) << p.first << ", " << p.second;
    // No window manager frames the offscreen window.
    EXPECT_EQ(gGraphics.mCaptionHeight, plat::kEstimatedCaptionHeight);
}

// When the mode changes (the options dialog, recovery) and at start: the box, then the exit. The mode change
// runs first, so the graphics libraries a start without a display loads and unloads are loaded already.
TEST(DisplaySetupTest, DisplayThatCannotBeMadeShowsTheBoxAndEndsTheProgram)
{
    const char* const kText =
        "Failed: mDirectDraw->CreateSurface().  A primary surface could not be created.  The program cannot "
        "continue.";
    const auto expectOneBox = [&](Scenario& scenario)
    {
        const std::vector<plat::BoxRecord> boxes = scenario.Boxes().Records();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "DirectX Error");
        EXPECT_EQ(boxes[0].text, kText);
        EXPECT_EQ(boxes[0].buttons, plat::BoxButtons::Ok);
    };
    {
        Scenario scenario;
        scenario.UseHardwareMode();
        ASSERT_TRUE(scenario.Start(new ScriptedApp()));
        ASSERT_FALSE(gGraphics.mSafeMode);
        int code = -1;
        // A size no display can show falls back instead, so the system refuses the display here.
        plat::InjectOpenFailure(plat::DDERR_OUTOFMEMORY);
        try
        {
            gGraphics.SetDisplayMode(640, 480, 32, true);
        }
        catch (const testing_support::ExitCalled& exit)
        {
            code = exit.code;
        }
        plat::InjectOpenFailure(plat::DD_OK);
        EXPECT_EQ(code, 0);
        expectOneBox(scenario);
        scenario.Finish();
    }
    Scenario scenario;
    scenario.Folder().WriteText("Profiles/CONFIG.CFG", "DX::SafeMode=0\r\nDX::Fullscreen=1\r\n");
    gGraphics.mHardwareTest = [](bool& recommended, bool& required)
    {
        recommended = false;
        required = false;
    };
    plat::InjectOpenFailure(plat::DDERR_OUTOFMEMORY);
    const bool started = scenario.Start(new ScriptedApp());
    plat::InjectOpenFailure(plat::DD_OK);
    gGraphics.mHardwareTest = nullptr;
    EXPECT_FALSE(started);
    EXPECT_EQ(scenario.ExitCode(), 0);
    expectOneBox(scenario);
}

} // namespace
