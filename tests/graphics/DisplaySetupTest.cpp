// Making the display: a new 3D target starts opaque white, a display that cannot be made ends the program
// with the box that says so, the caption height stands at the layer's estimate where no window manager
// decorates the window, and the log says which renderer the start chose and why.
#include "engine/App.h"
#include "engine/DebugLog.h"
#include "engine/graphics/Graphics.h"
#include "platform/Window.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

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

// A player's log answers "why is it in safe mode?": the settings, the hardware test's verdict, or a 3D device
// that could not be used.
TEST(DisplaySetupTest, TheLogNamesTheRendererChosenAtStartAndWhy)
{
    struct Case
    {
        const char* settings;
        bool recommended, required;
        int maxTexture; // the recording device's largest texture; 0: the OpenGL device
        const char* line;
    };
    const Case cases[] = {
        {"DX::SafeMode=1\r\n", false, false, 0,
         "Renderer: safe mode (software), 640x480 windowed; because the settings choose safe mode (hardware "
         "test: hardware acceleration fit)"},
        {"DX::SafeMode=0\r\n", false, false, 0,
         "800x600 windowed; because the settings choose hardware acceleration (hardware test: hardware "
         "acceleration fit)"},
        {"", true, false, 0,
         "Renderer: safe mode (software), 640x480 windowed; because the settings had no choice yet, so the "
         "hardware test's verdict decided (hardware test: safe mode recommended)"},
        {"DX::SafeMode=0\r\n", true, true, 0,
         "Renderer: safe mode (software), 640x480 windowed; because the hardware test requires it (hardware "
         "test: safe mode required)"},
        {"DX::SafeMode=0\r\n", false, false, 16,
         "Renderer: safe mode (software), 640x480 windowed; because the 3D device could not be made: its "
         "largest texture, 16x16, is below 256x256 (hardware test: hardware acceleration fit)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        // This process's starts share one log: what this start added.
        const auto logText = []
        {
            std::ifstream file(gDebugLog.Path(), std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        };
        const size_t before = logText().size();
        std::string log;
        {
            Scenario scenario;
            scenario.Folder().WriteText("Profiles/CONFIG.CFG",
                                        std::string("DX::Fullscreen=0\r\n") + c.settings);
            gGraphics.mHardwareTest = [&c](bool& recommended, bool& required)
            {
                recommended = c.recommended;
                required = c.required;
            };
            gGraphics.mUseRecorder = c.maxTexture > 0;
            gGraphics.mRecorderMaxTextureSize = c.maxTexture;
            const bool started = scenario.Start(new ScriptedApp());
            gGraphics.mHardwareTest = nullptr;
            gGraphics.mUseRecorder = false;
            gGraphics.mRecorderMaxTextureSize = -1;
            ASSERT_TRUE(started);
            scenario.Finish();
            log = logText().substr(before);
        }
        EXPECT_NE(log.find(std::string(c.line) + "\r\n"), std::string::npos) << log;
        EXPECT_EQ(log.find("Renderer: "), log.rfind("Renderer: ")) << "one line a start:\n" << log;
    }
}

} // namespace
