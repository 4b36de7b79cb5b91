// The game's window under a window manager on a private X server, watched from outside as the player sees
// it: the program-drawn cursor is at the pointer from the first frame of a start and of a restart, with the
// pointer placed before the window opens and never moved after, and after the window moved under it; and
// the window goes back where the player put it when it leaves full screen, changes its size or restarts.
#include "ServerTest.h"

#include "engine/App.h"
#include "engine/graphics/Graphics.h"
#include "platform/ScreenCapture.h"
#include "platform/Window.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

using testing_support::Scenario;
using testing_support::ScriptedApp;

namespace
{

constexpr auto kBound = std::chrono::seconds(10);
constexpr uint32_t kGround = 0x336699;
const std::string gShotFolder = std::filesystem::current_path().string();

// Draws a ground the cursor's black outline and white inside both stand out on.
class GroundApp : public ScriptedApp
{
public:
    void DrawBackground() override
    {
        ScriptedApp::DrawBackground();
        gGraphics.Clear(0.2f, 0.4f, 0.6f);
    }
};

class PointerAndPlaceTest : public testing_support::ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        ASSERT_TRUE(mServer.StartWindowManager()) << mServer.Error();
    }
    uint64_t GameWindow() const { return plat::X11WindowId(gApp->mWindow); }
    plat::ShownWindow Client() const
    {
        plat::ShownWindow area;
        EXPECT_TRUE(plat::ShownClientArea(mServer.DisplayName(), GameWindow(), area));
        return area;
    }
    // Passes on real time (the window manager answers in its own time) until test() holds; true when it did.
    static bool PassUntil(Scenario& scenario, const std::function<bool()>& test)
    {
        const auto until = std::chrono::steady_clock::now() + kBound;
        while (!test())
        {
            if (std::chrono::steady_clock::now() > until)
                return false;
            scenario.Advance(10);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
};

struct StartCase
{
    const char* name;
    const char* settings;
};

void PrintTo(const StartCase& c, std::ostream* out)
{
    *out << c.name;
}

class CursorAtStart : public PointerAndPlaceTest, public testing::WithParamInterface<StartCase>
{
protected:
    // The last presented picture, as composed and as the server shows it, has the arrow's tip one pixel
    // left of and above the pointer (the frame's (31, 28)) and its white inside at the pointer.
    void ExpectTheCursorAtThePointer(const std::string& shot)
    {
        int screenX = 0, screenY = 0, x = 0, y = 0;
        ASSERT_TRUE(plat::ShownPointer(mServer.DisplayName(), GameWindow(), screenX, screenY, x, y));
        ASSERT_GT(x, 32);
        ASSERT_GT(y, 32);
        ASSERT_LT(x, gGraphics.mWidth - 32);
        ASSERT_LT(y, gGraphics.mHeight - 32);
        std::vector<uint32_t> seen;
        int32_t width = 0, height = 0;
        ASSERT_TRUE(plat::CaptureWindowPixels(gApp->mWindow, seen, width, height));
        ASSERT_EQ(width, gGraphics.mWidth);
        ASSERT_EQ(height, gGraphics.mHeight);
        std::vector<uint32_t> composed;
        {
            std::lock_guard<std::recursive_mutex> hold(gGraphics.mCursorManager.Mutex());
            composed = gGraphics.mCursorManager.Shown();
        }
        ASSERT_EQ(composed.size(), seen.size());
        const auto at = [&](const std::vector<uint32_t>& picture, int ax, int ay)
        {
            return picture[static_cast<size_t>(ay) * static_cast<size_t>(width) + static_cast<size_t>(ax)] &
                   0xFFFFFFu;
        };
        for (const auto* picture : {&composed, &seen})
        {
            SCOPED_TRACE(picture == &seen ? "as shown" : "as composed");
            EXPECT_EQ(at(*picture, x - 1, y - 1), 0u) << "the tip, pointer at " << x << "," << y;
            EXPECT_EQ(at(*picture, x, y), 0xFFFFFFu);
            EXPECT_EQ(at(*picture, x - 2, y - 2), kGround);
            EXPECT_EQ(at(*picture, x - 1, y - 2), kGround);
        }
        EXPECT_TRUE(Scenario::WritePng(gShotFolder + "/cursor_" + GetParam().name + "_" + shot + ".png",
                                       seen.data(), width, height));
    }
    // Passes until the game has drawn and presented another frame.
    static bool NextDrawnFrame(Scenario& scenario)
    {
        const ScriptedApp& app = static_cast<const ScriptedApp&>(scenario.Get());
        const int before = app.mDraws;
        return PassUntil(scenario, [&] { return app.mDraws > before && gGraphics.mPresentCount > 0; });
    }
};

// The pointer is placed before the window opens and not moved after; in a window, the player then moves the
// window under the still pointer too.
TEST_P(CursorAtStart, TheDrawnCursorIsAtThePointerOnTheFirstFrameOfAStartAndARestart)
{
    Scenario scenario;
    scenario.Folder().WriteText("Profiles/CONFIG.CFG", GetParam().settings);
    const std::pair<int, int> placed[] = {{300, 250}, {421, 333}};
    for (const auto& [px, py] : placed)
    {
        const std::string start = px == 300 ? "start" : "restart";
        SCOPED_TRACE(start);
        ASSERT_TRUE(plat::MoveShownPointer(mServer.DisplayName(), px, py));
        ASSERT_TRUE(scenario.Start(new GroundApp()));
        ASSERT_TRUE(gGraphics.mUseCustomCursors);
        // The first frame the game drew (a paint may show the window's black before it).
        ASSERT_TRUE(NextDrawnFrame(scenario));
        ExpectTheCursorAtThePointer(start);
        if (!gGraphics.mFullscreen && start == "start")
        {
            SCOPED_TRACE("the window moved");
            const plat::ShownWindow before = Client();
            ASSERT_TRUE(plat::MoveShownWindow(mServer.DisplayName(), GameWindow(), 180, 150));
            ASSERT_TRUE(
                PassUntil(scenario, [&] { return Client().x != before.x && Client().y != before.y; }));
            ASSERT_TRUE(NextDrawnFrame(scenario));
            ExpectTheCursorAtThePointer("moved");
        }
        scenario.Finish();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, CursorAtStart,
    testing::Values(StartCase{"windowed", "DX::Fullscreen=0\r\nDX::SafeMode=1\r\nDX::UseCustomCursors=1\r\n"},
                    // The screen's own size: the picture is shown pixel for pixel.
                    StartCase{"fullscreen", "DX::Fullscreen=1\r\nDX::SafeMode=0\r\nDX::ScreenWidth=1024\r\n"
                                            "DX::ScreenHeight=768\r\nDX::UseCustomCursors=1\r\n"}),
    [](const testing::TestParamInfo<StartCase>& info) { return info.param.name; });

// The player moved the window; full screen and back, another window size, or a restart in full screen and
// back leaves its place alone.
TEST_F(PointerAndPlaceTest, TheWindowGoesBackWhereItWasAfterFullScreenASizeChangeAndARestart)
{
    Scenario scenario;
    scenario.Folder().WriteText(
        "Profiles/CONFIG.CFG",
        "DX::Fullscreen=0\r\nDX::SafeMode=0\r\nDX::ScreenWidth=640\r\nDX::ScreenHeight=480\r\n");
    ASSERT_TRUE(scenario.Start(new ScriptedApp()));
    ASSERT_FALSE(gGraphics.mFullscreen);
    ASSERT_TRUE(PassUntil(scenario, [&] { return Client().viewable; }));
    const plat::ShownWindow started = Client();
    ASSERT_TRUE(plat::MoveShownWindow(mServer.DisplayName(), GameWindow(), 300, 200));
    // Some time after the drag, once the game has heard of it.
    const auto heard = [&]
    {
        plat::ScreenRect rect;
        const plat::ShownWindow now = Client();
        return now.x != started.x && now.y != started.y && plat::GetClientRectOnScreen(gApp->mWindow, rect) &&
               rect.left == now.x && rect.top == now.y;
    };
    ASSERT_TRUE(PassUntil(scenario, heard));
    const plat::ShownWindow moved = Client();

    gGraphics.SetFullscreen(true);
    ASSERT_TRUE(PassUntil(scenario, [&] { return Client().x == 0 && Client().y == 0; }));
    gGraphics.SetFullscreen(false);
    EXPECT_TRUE(PassUntil(scenario, [&] { return Client().x == moved.x && Client().y == moved.y; }))
        << "moved to " << moved.x << "," << moved.y << ", back at " << Client().x << "," << Client().y;
    EXPECT_EQ(Client().width, gGraphics.mWidth);

    gGraphics.SetMode(800, 600, false);
    EXPECT_TRUE(PassUntil(scenario, [&] { return Client().width == 800; }));
    EXPECT_TRUE(PassUntil(scenario, [&] { return Client().x == moved.x && Client().y == moved.y; }))
        << "moved to " << moved.x << "," << moved.y << ", now at " << Client().x << "," << Client().y;

    // A restart in full screen makes a window for it in the screen's corner; back in a window, it stands
    // where it stood before.
    gGraphics.SetFullscreen(true);
    ASSERT_TRUE(PassUntil(scenario, [&] { return Client().x == 0 && Client().y == 0; }));
    scenario.Finish();
    ASSERT_TRUE(scenario.Start(new ScriptedApp()));
    ASSERT_TRUE(gGraphics.mFullscreen);
    ASSERT_TRUE(PassUntil(scenario, [&] { return Client().viewable && Client().x == 0 && Client().y == 0; }));
    gGraphics.SetFullscreen(false);
    EXPECT_TRUE(PassUntil(scenario, [&] { return Client().x == moved.x && Client().y == moved.y; }))
        << "moved to " << moved.x << "," << moved.y << ", back at " << Client().x << "," << Client().y;
    scenario.Finish();
}

} // namespace
