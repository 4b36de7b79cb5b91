// A message box shown while the game's window is up, on a private X server: the box process (this binary
// started again) makes its window the game window's transient, wraps a long line to fit the screen, and
// while it waits the game window gets its picture back when it is uncovered.
#include "XvfbServer.h"

#include "platform/MessageBox.h"
#include "platform/ScreenCapture.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

using testing_support::XvfbServer;

namespace
{

constexpr auto kBound = std::chrono::seconds(20);
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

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

} // namespace
