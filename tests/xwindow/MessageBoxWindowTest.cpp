// A message box shown while the game's window is up, on a private X server: the box process (this binary
// started again) makes its window the game window's transient, wraps a long line to fit the screen, and
// while it waits the game window gets its picture back when it is uncovered.
#include "ServerTest.h"
#include "XvfbServer.h"

#include "engine/App.h"
#include "engine/files/WriteFailureNotice.h"
#include "platform/MessageBox.h"
#include "platform/ScreenCapture.h"
#include "platform/Window.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using testing_support::Scenario;
using testing_support::ScriptedApp;
using testing_support::XvfbServer;

namespace
{

constexpr auto kBound = std::chrono::seconds(20);
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
const std::string gShotFolder = std::filesystem::current_path().string();

std::optional<plat::ShownWindow> FindShown(const std::string& display, const std::string& title)
{
    for (const plat::ShownWindow& window : plat::ListShownWindows(display))
        if (window.title == title && window.viewable)
            return window;
    return std::nullopt;
}

TEST(MessageBoxWindowTest, ABoxOverTheGameIsItsTransientFitsTheScreenAndTheGameRepaints)
{
    XvfbServer server;
    ASSERT_TRUE(server.Start(std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24"))
        << server.Error();
    ASSERT_TRUE(plat::InitVideo()) << plat::VideoError();
    plat::WindowOptions options;
    options.caption = "Mopplet Prime";
    options.x = 40;
    options.y = 30;
    options.width = 640;
    options.height = 480;
    const plat::WindowHandle game = plat::CreateTopLevelWindow(options, nullptr);
    ASSERT_NE(game, plat::WindowHandle::None) << plat::VideoError();
    const uint64_t gameId = plat::X11WindowId(game);
    ASSERT_NE(gameId, 0u);
    const auto shownSince = std::chrono::steady_clock::now();
    while (!FindShown(server.DisplayName(), "Mopplet Prime") &&
           std::chrono::steady_clock::now() - shownSince < kBound)
    {
        plat::Message m;
        while (plat::PeekMessage(m))
            plat::DispatchMessage(m);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const plat::ShownMessageBoxes shown;
    std::atomic<int> repaints{0};
    plat::SetBoxRepaintHandler([&repaints] { ++repaints; });

    // A save failure under a long profile name: 300 characters, most of them a path without a space.
    std::string text = "Your game could not be saved to /home/player/.local/share/mopplet-prime/Profiles/" +
                       std::string(170, 'M') + "\\game.sav: No space left on device.";
    text += std::string(300 - text.size(), '.');
    ASSERT_EQ(text.size(), 300u);

    std::optional<plat::ShownWindow> box;
    int repaintsSeen = 0;
    std::thread watcher(
        [&]
        {
            const auto since = std::chrono::steady_clock::now();
            while (!box && std::chrono::steady_clock::now() - since < kBound)
            {
                box = FindShown(server.DisplayName(), "Save Error");
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (!box)
                return;
            // Raised over the box (no window manager keeps it down), the game's window is exposed.
            const int before = repaints.load();
            plat::RaiseShownWindow(server.DisplayName(), gameId);
            while (repaints.load() == before && std::chrono::steady_clock::now() - since < kBound)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            repaintsSeen = repaints.load() - before;
            plat::AskShownWindowToClose(server.DisplayName(), box->id);
        });
    // Asked for without an owner, as the save code does.
    const plat::BoxAnswer answer = plat::ShowMessageBox(plat::WindowHandle::None, text, "Save Error",
                                                        plat::BoxButtons::Ok, plat::BoxIcon::Error);
    watcher.join();
    plat::SetBoxRepaintHandler(nullptr);

    ASSERT_TRUE(box.has_value()) << "no box came up";
    EXPECT_EQ(answer, plat::BoxAnswer::Ok) << "closing an OK box answers OK";
    EXPECT_EQ(box->transientFor, gameId);
    EXPECT_GT(repaintsSeen, 0) << "the uncovered game window was not given its picture back";
    // Wrapped: on the screen whole, several lines high.
    EXPECT_GE(box->x, 0);
    EXPECT_GE(box->y, 0);
    EXPECT_LE(box->x + box->width, kScreenWidth);
    EXPECT_LE(box->y + box->height, kScreenHeight);
    EXPECT_GT(box->height, 4 * 12);
    plat::ShutdownVideo();
}

// The box's picture of one text on its own, as the screen shows it once it stands still.
std::vector<uint32_t> BoxPicture(const XvfbServer& server, const std::string& text, int32_t& width,
                                 int32_t& height)
{
    std::optional<plat::ShownWindow> box;
    std::vector<uint32_t> picture;
    std::thread watcher(
        [&]
        {
            const auto since = std::chrono::steady_clock::now();
            std::vector<uint32_t> before;
            while (std::chrono::steady_clock::now() - since < kBound)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                if (!box)
                    box = FindShown(server.DisplayName(), "Font Check");
                if (!box)
                    continue;
                std::vector<uint32_t> screen;
                int32_t screenWidth = 0;
                int32_t screenHeight = 0;
                if (!plat::CaptureScreenPixels(server.DisplayName(), screen, screenWidth, screenHeight))
                    continue;
                std::vector<uint32_t> now;
                for (int32_t y = box->y; y < box->y + box->height && y < screenHeight; ++y)
                    for (int32_t x = box->x; x < box->x + box->width && x < screenWidth; ++x)
                        now.push_back(screen[static_cast<size_t>(y) * static_cast<size_t>(screenWidth) +
                                             static_cast<size_t>(x)]);
                // Drawn (some ink) and the same twice running.
                const bool inked = std::find(now.begin(), now.end(), 0u) != now.end();
                if (inked && now == before)
                {
                    picture = now;
                    break;
                }
                before = now;
            }
            if (box)
                plat::AskShownWindowToClose(server.DisplayName(), box->id);
        });
    plat::ShowMessageBox(plat::WindowHandle::None, text, "Font Check", plat::BoxButtons::Ok);
    watcher.join();
    width = box ? box->width : 0;
    height = box ? box->height : 0;
    return picture;
}

// On a server whose only font is Latin-1 (no Unicode core fonts), the box draws its text's ellipsis,
// dashes, curly quotes and euro as the ASCII it would be given to write them, not as junk, and keeps the
// Latin-1 letters.
TEST(MessageBoxWindowTest, WithoutUnicodeFontsTheBoxDrawsTheNearestAscii)
{
    XvfbServer server;
    ASSERT_TRUE(server.Start("640x480x24", {"-fp", "built-ins"})) << server.Error();
    const char* locale = getenv("LC_ALL");
    const std::string oldLocale = locale != nullptr ? locale : "";
    // A UTF-8 locale, as a player's is: the box process takes it from the environment.
    setenv("LC_ALL", "C.UTF-8", 1);
    const plat::ShownMessageBoxes shown;
    int32_t fancyWidth = 0;
    int32_t fancyHeight = 0;
    int32_t plainWidth = 0;
    int32_t plainHeight = 0;
    // cp1252, as the game's texts are.
    const std::vector<uint32_t> fancy =
        BoxPicture(server, "Wait\x85 \x96 \x97 \x93J\xF6rg\x80\x94 \x91x\x92", fancyWidth, fancyHeight);
    const std::vector<uint32_t> plain =
        BoxPicture(server, "Wait... - - \"J\xF6rgEUR\" 'x'", plainWidth, plainHeight);
    if (locale != nullptr)
        setenv("LC_ALL", oldLocale.c_str(), 1);
    else
        unsetenv("LC_ALL");
    ASSERT_FALSE(fancy.empty()) << "the first box was not seen drawn";
    ASSERT_FALSE(plain.empty()) << "the second box was not seen drawn";
    EXPECT_EQ(fancyWidth, plainWidth);
    EXPECT_EQ(fancyHeight, plainHeight);
    EXPECT_TRUE(fancy == plain) << "the box drew its text otherwise than in ASCII";
}

class BoxPlaceTest : public testing_support::ServerTest
{
protected:
    // Runs show (which brings up a box of that caption and waits for it) while a watcher notes where the
    // box and the game's window stand, then closes the box.
    std::optional<plat::ShownWindow> Watch(const std::string& caption, const std::function<void()>& show,
                                           const std::string& shot)
    {
        std::optional<plat::ShownWindow> box;
        std::thread watcher(
            [&]
            {
                const auto since = std::chrono::steady_clock::now();
                while (!box && std::chrono::steady_clock::now() - since < kBound)
                {
                    box = FindShown(mServer.DisplayName(), caption);
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
                mGame = FindShown(mServer.DisplayName(), "Scripted App 0.1");
                if (!box)
                    return;
                // The screen as the player sees it meanwhile, written next to the test binary.
                std::vector<uint32_t> screen;
                int32_t width = 0, height = 0;
                if (plat::CaptureScreenPixels(mServer.DisplayName(), screen, width, height))
                    Scenario::WritePng(gShotFolder + "/" + shot, screen.data(), width, height);
                plat::AskShownWindowToClose(mServer.DisplayName(), box->id);
            });
        show();
        watcher.join();
        return box;
    }
    void ExpectCentredOnTheScreen(const plat::ShownWindow& box) const
    {
        EXPECT_EQ(box.x, (kServerWidth - box.width) / 2);
        EXPECT_EQ(box.y, (kServerHeight - box.height) / 3);
        EXPECT_GT(box.x, 0);
        EXPECT_GT(box.y, 0);
    }
    // ServerTest's screen.
    static constexpr int kServerWidth = 1024;
    static constexpr int kServerHeight = 768;
    std::optional<plat::ShownWindow> mGame;
};

// A box that comes before the game window is up (settings that cannot be read, told while the window is
// still the bare square the hardware test drew in) is centred on the screen, still the window's; one that
// comes once the game window is up lies over it, unless it would not lie wholly on the screen there.
TEST_F(BoxPlaceTest, ABoxIsCentredOnTheScreenUntilTheGameWindowIsUpThenOverIt)
{
    Scenario scenario;
    const plat::ShownMessageBoxes shown;
    std::filesystem::create_directories(scenario.Folder().Real("Profiles/CONFIG.CFG") + "/inner");
    bool started = false;
    const std::optional<plat::ShownWindow> atStart = Watch(
        WriteFailureNotice::kCaption, [&] { started = scenario.Start(new ScriptedApp()); },
        "box_at_start.png");
    ASSERT_TRUE(started);
    ASSERT_TRUE(atStart.has_value()) << "no box at the start";
    ASSERT_TRUE(mGame.has_value());
    EXPECT_LT(mGame->width, atStart->width) << "the box came up over the game window, not the bare one";
    EXPECT_EQ(atStart->transientFor, mGame->id);
    ExpectCentredOnTheScreen(*atStart);

    // The game window is up, in a window near the screen's top left.
    for (int i = 0; i < 10; ++i)
        scenario.Advance(10);
    ASSERT_FALSE(gGraphics.mFullscreen);
    const auto ask = []
    { plat::ShowMessageBox(plat::WindowHandle::None, "A short message.", "Placed", plat::BoxButtons::Ok); };
    const std::optional<plat::ShownWindow> over = Watch("Placed", ask, "box_over_the_game.png");
    ASSERT_TRUE(over.has_value());
    ASSERT_TRUE(mGame.has_value());
    EXPECT_EQ(over->transientFor, mGame->id);
    EXPECT_NEAR(over->x + over->width / 2, mGame->x + mGame->width / 2, 1);
    EXPECT_GT(over->y, mGame->y);
    EXPECT_LT(over->y + over->height, mGame->y + mGame->height);

    // Mostly off the screen's right edge: the box over it would be cut.
    plat::SetWindowBounds(gApp->mWindow, kServerWidth - 200, 64, gGraphics.mWidth, gGraphics.mHeight);
    scenario.Advance(10);
    const std::optional<plat::ShownWindow> aside = Watch("Placed", ask, "box_beside_the_game.png");
    ASSERT_TRUE(aside.has_value());
    ExpectCentredOnTheScreen(*aside);
    scenario.Finish();
}

} // namespace
