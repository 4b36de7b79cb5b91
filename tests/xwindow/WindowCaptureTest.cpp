// The picture the graphics device presents is what the X server shows in the real window: a scene drawn in
// safe mode and in hardware mode under a private Xvfb, read back from the server and compared with the
// device's own picture. The captured pictures are written as PNG next to the test binary.
#include "XvfbServer.h"

#include "engine/graphics/Graphics.h"
#include "platform/ScreenCapture.h"
#include "platform/Window.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

using testing_support::Scenario;
using testing_support::ScriptedApp;
using testing_support::XvfbServer;

// SDL's x11 driver starts D-Bus, whose library keeps a buffer until exit; the suite's own suppression list
// may not reach a test started by ctest, so this binary names it itself.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus\n";
}

namespace
{

const std::string gShotFolder = std::filesystem::current_path().string();

struct Palette
{
    const char* name;
    Color background;
    Color fills[3];
};

const Palette kPalettes[] = {
    {"warm", Color(0.1f, 0.2f, 0.3f), {Color(1, 0.5f, 0.25f, 1), Color(0, 1, 0, 0.5f), Color(1, 1, 0, 1)}},
    {"cold",
     Color(0.9f, 0.85f, 0.6f),
     {Color(0, 0, 0.5f, 1), Color(0.5f, 0, 1, 0.5f), Color(0, 0.75f, 1, 1)}},
};

// Fills in several colours, one translucent, and a gradient quad reaching past its clip rectangle.
void DrawScene(const Palette& palette)
{
    gGraphics.BeginFrame();
    gGraphics.Clear(palette.background.r, palette.background.g, palette.background.b);
    const float boxes[3][4] = {{20, 20, 200, 100}, {120, 70, 200, 100}, {40, 400, 300, 150}};
    for (int i = 0; i < 3; ++i)
    {
        const Color& c = palette.fills[i];
        gGraphics.SetColor(c.r, c.g, c.b, c.a);
        gGraphics.FillRect(boxes[i][0], boxes[i][1], boxes[i][2], boxes[i][3]);
    }
    gGraphics.PushClipRect();
    gGraphics.Translate(400, 20);
    gGraphics.SetClipRect(0, 0, 300, 300);
    const Point corners[4] = {Point(-50, 0), Point(350, 0), Point(-50, 400), Point(350, 400)};
    const Color colours[4] = {Color(1, 0, 0, 1), Color(0, 1, 0, 1), Color(0, 0, 1, 1), Color(1, 1, 1, 1)};
    gGraphics.DrawGradientQuad(corners, colours);
    gGraphics.Translate(-400, -20);
    gGraphics.PopClipRect();
    gGraphics.ResetColor();
    gGraphics.EndFrame();
    gGraphics.Present();
}

struct Difference
{
    int worst = 0;
    int pixels = 0;
    int firstX = -1;
    int firstY = -1;
};

Difference Compare(const uint32_t* drawn, const std::vector<uint32_t>& shown, int32_t width, int tolerance)
{
    Difference d;
    for (size_t i = 0; i < shown.size(); ++i)
    {
        int worst = 0;
        for (int shift : {0, 8, 16})
        {
            const int a = static_cast<int>((drawn[i] >> shift) & 0xFFu);
            const int b = static_cast<int>((shown[i] >> shift) & 0xFFu);
            worst = std::max(worst, std::abs(a - b));
        }
        d.worst = std::max(d.worst, worst);
        if (worst > tolerance && d.pixels++ == 0)
        {
            d.firstX = static_cast<int>(i % static_cast<size_t>(width));
            d.firstY = static_cast<int>(i / static_cast<size_t>(width));
        }
    }
    return d;
}

struct Mode
{
    const char* name;
    bool safe;
    int tolerance;
    // The X screen; a 16-bit one makes both sides convert.
    const char* screen = "1024x768x24";
};

void PrintTo(const Mode& mode, std::ostream* out)
{
    *out << mode.name;
}

class WindowCaptureTest : public testing::TestWithParam<Mode>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mServer.Start(GetParam().screen)) << mServer.Error();
        mScenario.emplace();
        const std::string config =
            std::string("DX::Fullscreen=0\r\nDX::SafeMode=") + (GetParam().safe ? "1" : "0") + "\r\n";
        mScenario->Folder().WriteText("Profiles/CONFIG.CFG", config);
        // Hardware is taken as fit, so the configuration alone picks the mode.
        gGraphics.mHardwareTest = [](bool& recommended, bool& required)
        {
            recommended = false;
            required = false;
        };
        ASSERT_TRUE(mScenario->Start(new ScriptedApp()));
        ASSERT_TRUE(gGraphics.IsReady());
        ASSERT_EQ(gGraphics.mSafeMode, GetParam().safe);
        ASSERT_FALSE(gGraphics.mFullscreen);
    }
    void TearDown() override
    {
        if (mScenario)
        {
            if (mScenario->HasApp())
                mScenario->Finish();
            mScenario.reset();
        }
        gGraphics.mHardwareTest = nullptr;
    }

    // Reads the window until it shows the presented picture or a bound of real time has passed; the last
    // capture is kept either way.
    Difference CaptureUntilShown(int tolerance)
    {
        Difference d;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        do
        {
            mCaptured = plat::CaptureWindowPixels(gApp->mWindow, mShown, mWidth, mHeight);
            const uint32_t* drawn = gGraphics.Pixels();
            if (mCaptured && drawn != nullptr && mWidth == gGraphics.mWidth && mHeight == gGraphics.mHeight)
            {
                d = Compare(drawn, mShown, mWidth, tolerance);
                if (d.pixels == 0)
                    return d;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < deadline);
        return d;
    }

    XvfbServer mServer;
    std::optional<Scenario> mScenario;
    bool mCaptured = false;
    std::vector<uint32_t> mShown;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
};

TEST_P(WindowCaptureTest, WindowShowsThePresentedPicture)
{
    const Mode& mode = GetParam();
    // Two different scenes in turn: the second capture must show the second, not what stayed behind.
    for (const Palette& palette : kPalettes)
    {
        SCOPED_TRACE(palette.name);
        DrawScene(palette);
        const Difference d = CaptureUntilShown(mode.tolerance);
        ASSERT_TRUE(mCaptured) << "the window could not be read on " << mServer.DisplayName();
        const std::string shot = gShotFolder + "/window_" + mode.name + "_" + palette.name + ".png";
        EXPECT_TRUE(Scenario::WritePng(shot, mShown.data(), mWidth, mHeight)) << shot;
        // Windowed: the window is exactly the display.
        ASSERT_EQ(mWidth, gGraphics.mWidth);
        ASSERT_EQ(mHeight, gGraphics.mHeight);
        ASSERT_NE(gGraphics.Pixels(), nullptr);
        EXPECT_EQ(d.pixels, 0) << "worst channel difference " << d.worst << ", first at (" << d.firstX << ", "
                               << d.firstY << "); see " << shot;
        // The scene really is on screen: the background and an opaque fill.
        const auto at = [&](int x, int y) { return mShown[static_cast<size_t>(y) * mWidth + x]; };
        EXPECT_NE(at(5, 5), at(50, 50));
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, WindowCaptureTest,
                         testing::Values(Mode{"safe", true, 0}, Mode{"hardware", false, 2},
                                         Mode{"safe16", true, 0, "1024x768x16"},
                                         // The device's 32-bit target shown with 5 or 6 bits a channel.
                                         Mode{"hardware16", false, 8, "1024x768x16"}),
                         [](const testing::TestParamInfo<Mode>& info)
                         { return std::string(info.param.name); });

// Full screen on a 1280 x 720 server, which has no mode of the picture's size: the window covers the
// screen, the picture shows scaled to 960 x 720 with its shape kept and black bars at the sides, and the
// mouse maps through the same area, in both renderers.
class ScaledFullScreenTest : public testing::TestWithParam<bool>
{
};

TEST_P(ScaledFullScreenTest, PictureAndMouseShareTheAreaBetweenTheBars)
{
    const bool safe = GetParam();
    XvfbServer server;
    ASSERT_TRUE(server.Start("1280x720x24")) << server.Error();
    Scenario scenario;
    scenario.Folder().WriteText("Profiles/CONFIG.CFG", std::string("DX::Fullscreen=1\r\nDX::SafeMode=") +
                                                           (safe ? "1" : "0") + "\r\n");
    gGraphics.mHardwareTest = [](bool& recommended, bool& required) { recommended = required = false; };
    const bool started = scenario.Start(new ScriptedApp());
    gGraphics.mHardwareTest = nullptr;
    ASSERT_TRUE(started);
    ASSERT_EQ(gGraphics.mSafeMode, safe);
    ASSERT_TRUE(gGraphics.mFullscreen);
    EXPECT_TRUE(gGraphics.mDisplay.ScaledToDesktop());

    const Palette& palette = kPalettes[0];
    std::vector<uint32_t> shown;
    int32_t width = 0;
    int32_t height = 0;
    const auto at = [&](int x, int y) { return shown[static_cast<size_t>(y) * width + x] & 0xFFFFFFu; };
    // The server resizes the window a moment after the start: drawn until it shows the scene at its size.
    uint32_t background = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    bool ready = false;
    do
    {
        scenario.Pass();
        DrawScene(palette);
        ASSERT_NE(gGraphics.Pixels(), nullptr);
        background = gGraphics.Pixels()[5 * gGraphics.mWidth + 5] & 0xFFFFFFu;
        ready = plat::CaptureWindowPixels(gApp->mWindow, shown, width, height) && width == 1280 &&
                height == 720 && at(166, 6) == background;
        if (!ready)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (!ready && std::chrono::steady_clock::now() < deadline);
    const std::string shot = gShotFolder + "/window_fullscreen_" + (safe ? "safe" : "hardware") + ".png";
    if (!shown.empty())
    {
        EXPECT_TRUE(Scenario::WritePng(shot, shown.data(), width, height)) << shot;
    }
    ASSERT_TRUE(ready) << "see " << shot;
    for (int y : {0, 360, 719})
    {
        SCOPED_TRACE(y);
        EXPECT_EQ(at(0, y), 0u);
        EXPECT_EQ(at(159, y), 0u);
        EXPECT_EQ(at(1120, y), 0u);
        EXPECT_EQ(at(1279, y), 0u);
    }
    // The scene's background near both sides of the picture (safe mode blacks its outermost pixels).
    EXPECT_EQ(at(170, 700), background);
    EXPECT_EQ(at(1110, 300), background);

    struct Point2
    {
        int wx, wy;
        float lx, ly;
    };
    for (const Point2& p : {Point2{160, 0, 0, 0}, Point2{640, 360, 400, 300}, Point2{1120, 720, 800, 600},
                            Point2{100, 360, -50, 300}})
    {
        SCOPED_TRACE(std::to_string(p.wx) + ", " + std::to_string(p.wy));
        const Point logical = gGraphics.WindowToLogical(p.wx, p.wy);
        EXPECT_NEAR(logical.x, p.lx, 0.01f);
        EXPECT_NEAR(logical.y, p.ly, 0.01f);
    }
    scenario.Finish();
}

INSTANTIATE_TEST_SUITE_P(Renderers, ScaledFullScreenTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info)
                         { return std::string(info.param ? "safe" : "hardware"); });

TEST(WindowCaptureFailure, FalseAndUntouchedWhereTheWindowCannotBeRead)
{
    std::vector<uint32_t> out = {7u};
    int32_t width = 3;
    int32_t height = 4;
    const auto untouched = [&] { return out == std::vector<uint32_t>{7u} && width == 3 && height == 4; };

    // No window at all.
    EXPECT_FALSE(plat::CaptureWindowPixels(plat::WindowHandle::None, out, width, height));
    EXPECT_TRUE(untouched());

    // A real window on another video driver.
    {
        const char* old = std::getenv("SDL_VIDEODRIVER");
        const bool had = old != nullptr;
        const std::string saved = had ? old : "";
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        Scenario scenario;
        scenario.Folder().WriteText("Profiles/CONFIG.CFG", "DX::Fullscreen=0\r\nDX::SafeMode=1\r\n");
        ASSERT_TRUE(scenario.Start(new ScriptedApp()));
        ASSERT_NE(plat::NativeWindow(gApp->mWindow), nullptr);
        EXPECT_FALSE(plat::CaptureWindowPixels(gApp->mWindow, out, width, height));
        EXPECT_TRUE(untouched());
        scenario.Finish();
        if (had)
            setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
        else
            unsetenv("SDL_VIDEODRIVER");
    }

    // An unmapped window on the X server.
    XvfbServer server;
    ASSERT_TRUE(server.Start()) << server.Error();
    Scenario scenario;
    scenario.Folder().WriteText("Profiles/CONFIG.CFG", "DX::Fullscreen=0\r\nDX::SafeMode=1\r\n");
    ASSERT_TRUE(scenario.Start(new ScriptedApp()));
    ASSERT_TRUE(plat::CaptureWindowPixels(gApp->mWindow, out, width, height));
    EXPECT_EQ(width, 640);
    out = {7u};
    width = 3;
    height = 4;
    plat::ShowWindow(gApp->mWindow, plat::ShowCommand::Hide);
    EXPECT_FALSE(plat::CaptureWindowPixels(gApp->mWindow, out, width, height));
    EXPECT_TRUE(untouched());
    scenario.Finish();
}

} // namespace
