// The update-check dialog over the loaded game, its request answered by a small HTTP server on loopback:
// the running check, each kind of answer, the buttons, the link and the record of the check's time.
#include "game/dialogs/UpdateCheckDialog.h"

#include "engine/files/Registry.h"
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "net/WebTestSupport.h"
#include "platform/Messages.h"
#include "platform/Net.h"
#include "platform/Shell.h"
#include "support/GameTree.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

using testing_support::Scenario;
using web_test::WebPortScope;

namespace
{

// Taken before any test moves into its program folder.
const std::string gShotFolder = std::filesystem::current_path().string();

const char kReplyHeader[] = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n";
const char kPage[] = "https://127.0.0.1/get";
constexpr int64_t kOldCheck = 12345;

// Serves every connection the same way: reads the request, then (once released, when held) sends the
// reply and closes; with no reply it keeps the connection until the client closes it.
class LoopbackServer
{
public:
    LoopbackServer(std::string reply, bool held) : mReply(std::move(reply)), mReleased(!held)
    {
        mListen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        if (mListen < 0 || bind(mListen, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            listen(mListen, 4) != 0 ||
            getsockname(mListen, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        {
            ADD_FAILURE() << "no loopback server";
            return;
        }
        mPort = ntohs(address.sin_port);
        mThread = std::thread([this] { Serve(); });
    }
    ~LoopbackServer()
    {
        mStop = true;
        if (mThread.joinable())
            mThread.join();
        if (mListen >= 0)
            close(mListen);
    }

    uint16_t Port() const { return mPort; }
    void Release() { mReleased = true; }
    int Requests() const { return mRequests; }
    // The client ended a connection that had no reply.
    bool PeerClosed() const { return mPeerClosed; }

private:
    bool Readable(int fd)
    {
        pollfd p{fd, POLLIN, 0};
        return poll(&p, 1, 20) > 0;
    }
    void Serve()
    {
        while (!mStop)
        {
            if (!Readable(mListen))
                continue;
            const int fd = accept4(mListen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            Play(fd);
            close(fd);
        }
    }
    void Play(int fd)
    {
        std::string request;
        char buffer[512];
        while (!mStop && request.find("\r\n\r\n") == std::string::npos)
        {
            if (!Readable(fd))
                continue;
            const ssize_t got = recv(fd, buffer, sizeof(buffer), 0);
            if (got <= 0)
                return;
            request.append(buffer, static_cast<size_t>(got));
        }
        ++mRequests;
        while (!mStop && !mReleased)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!mReply.empty())
        {
            send(fd, mReply.data(), mReply.size(), MSG_NOSIGNAL);
            return;
        }
        while (!mStop)
            if (Readable(fd) && recv(fd, buffer, sizeof(buffer), 0) <= 0)
            {
                mPeerClosed = true;
                return;
            }
    }

    std::string mReply;
    std::atomic<bool> mReleased;
    std::atomic<bool> mStop{false};
    std::atomic<int> mRequests{0};
    std::atomic<bool> mPeerClosed{false};
    int mListen = -1;
    uint16_t mPort = 0;
    std::thread mThread;
};

// The update service and an old last check in the game's settings, next to what the game wrote there.
void PrepareSettings(bool withServer)
{
    Registry config;
    config.Load("Profiles\\CONFIG.CFG");
    if (withServer)
        config.SetString("App::UpdateServer", "http://127.0.0.1");
    config.SetInt64("App::LastUpdate", kOldCheck);
    config.Save();
}

int64_t LastCheck()
{
    Registry config;
    config.mReadOnly = true;
    config.Load("Profiles\\CONFIG.CFG");
    return config.GetInt64("App::LastUpdate");
}

// Passes of one update each until done() holds (bounded in real time).
bool PassUntil(Scenario& scenario, const std::function<bool()>& done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < until)
    {
        scenario.Advance(10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// A mouse message at a logical point, in window pixels.
void PostMouse(Scenario& scenario, uint32_t msg, float x, float y)
{
    const int wx = static_cast<int>(x * gGraphics.mScaleWidth);
    const int wy = static_cast<int>(y * gGraphics.mScaleHeight);
    scenario.Post(
        msg, msg == plat::WM_LBUTTONDOWN ? 1u : 0u,
        static_cast<int32_t>((static_cast<uint32_t>(wy) << 16) | (static_cast<uint32_t>(wx) & 0xFFFFu)));
}

void Click(Scenario& scenario, float x, float y)
{
    PostMouse(scenario, plat::WM_MOUSEMOVE, x, y);
    PostMouse(scenario, plat::WM_LBUTTONDOWN, x, y);
    PostMouse(scenario, plat::WM_LBUTTONUP, x, y);
}

// Plays of a sound since its channel turn was `before`: 0 or 1 (the turn wraps past the last copy).
int PlaysSince(const Sound& sound, int before)
{
    if (sound.mNextChannel == before)
        return 0;
    const int one = before < sound.mChannels.mCount ? before + 1 : 1;
    return sound.mNextChannel == one ? 1 : 2;
}

bool Near(uint32_t pixel, uint32_t rgb)
{
    for (int shift = 0; shift < 24; shift += 8)
    {
        const int a = static_cast<int>((pixel >> shift) & 0xFFu);
        const int b = static_cast<int>((rgb >> shift) & 0xFFu);
        if (a - b > 4 || b - a > 4)
            return false;
    }
    return true;
}

uint32_t PixelAtLogical(float x, float y)
{
    const float sx = static_cast<float>(gGraphics.mWidth) / 800.0f;
    const float sy = static_cast<float>(gGraphics.mHeight) / 600.0f;
    return gGraphics.PixelAt(static_cast<int>(x * sx), static_cast<int>(y * sy));
}

// The browser opener for a test's lifetime.
class OpenerScope
{
public:
    explicit OpenerScope(const std::string& program) { plat::SetUrlOpener(program); }
    ~OpenerScope() { plat::SetUrlOpener("xdg-open"); }
};

// A stand-in for the browser opener that writes the address it was given into a file.
std::string WriteOpener(const Scenario& scenario)
{
    const std::string script = scenario.Folder().Real("opener.sh");
    const std::string out = scenario.Folder().Real("opened.txt");
    std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << out << ".part'\nmv '" << out << ".part' '"
                          << out << "'\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    return script;
}

std::string WaitForFile(const std::string& path)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(path) && std::chrono::steady_clock::now() < until)
    {
        plat::ReapChildren();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// On the progress bar's blue left edge.
const Point kBarEdge(299.0f, 355.0f);
const uint32_t kBlue = 0x0000FFu;

} // namespace

TEST(UpdateCheckDialog, ChecksThenOffersTheNewVersionWhoseLinkOpensThePageAndQuits)
{
    Scenario scenario;
    GameApp* game = testing_support::StartLoadedGame(scenario, true);
    ASSERT_NE(game, nullptr);
    PrepareSettings(true);
    // The shipped properties turn the periodic check off; the time of a check is kept only when allowed.
    game->mUpdateChecksAllowed = true;
    LoopbackServer server(std::string(kReplyHeader) + "0\r\n" + kPage + "\r\n", true);
    WebPortScope port(server.Port());
    OpenerScope opener(WriteOpener(scenario));
    const std::string opened = scenario.Folder().Real("opened.txt");

    // Opened from the options: the veil starts clear.
    auto* dialog = new UpdateCheckDialog(game);
    game->mGadgets.Add(dialog);
    Font& font = game->mBauhaus9316;
    EXPECT_TRUE(dialog->mChecker.mBusy);
    EXPECT_TRUE(dialog->mWaiting);
    EXPECT_EQ(dialog->mCloseButton.mRect, Rect(346, 405, 108, 41));
    EXPECT_STREQ(dialog->mMessage.c_str(), font.WrapText(UpdateCheckDialog::WaitingText(), 275).c_str());
    EXPECT_NE(std::string(dialog->mMessage.c_str()).find('\n'), std::string::npos);
    ASSERT_TRUE(PassUntil(scenario, [&] { return server.Requests() == 1; }));

    // While the request runs: the veil darkens over 16 updates, the arrows slide and wrap every 80.
    const float veil0 = dialog->mVeil;
    const float arrow0 = dialog->mArrowOffset;
    const int updates = static_cast<int>(arrow0);
    EXPECT_NEAR(veil0, std::min(0.05f * static_cast<float>(updates), 0.76f), 1e-4f);
    for (int i = updates; i < 100; ++i)
        scenario.Advance(10);
    EXPECT_FLOAT_EQ(dialog->mVeil, 0.76f);
    EXPECT_FLOAT_EQ(dialog->mArrowOffset, 20.0f);
    EXPECT_TRUE(dialog->mWaiting);
    EXPECT_TRUE(Near(PixelAtLogical(kBarEdge.x, kBarEdge.y), kBlue));
    EXPECT_EQ(dialog->mDownloadLink.mParent, nullptr);
    EXPECT_EQ(LastCheck(), kOldCheck);

    // The answer: the sound once, the wider Done button about the same centre, the text and the link.
    const int ting = game->mSoundTing.mNextChannel;
    ASSERT_GT(game->mSoundTing.mChannels.mCount, 0);
    server.Release();
    ASSERT_TRUE(PassUntil(scenario, [&] { return !dialog->mChecker.mBusy; }));
    EXPECT_FALSE(dialog->mWaiting);
    EXPECT_EQ(PlaysSince(game->mSoundTing, ting), 1);
    const Rect& done = dialog->mCloseButton.mRect;
    EXPECT_EQ(done, Rect(294, 405, 213, 41));
    EXPECT_NEAR(done.x + done.w * 0.5f, 400.0f, 1.0f);
    EXPECT_NEAR(done.y + done.h * 0.5f, 425.0f, 1.0f);
    EXPECT_STREQ(dialog->mMessage.c_str(),
                 font.WrapText("A new version of Mopplet is available!", 275).c_str());
    const Hyperlink& link = dialog->mDownloadLink;
    EXPECT_EQ(link.mParent, dialog);
    EXPECT_STREQ(link.mText.c_str(), "Click Here");
    EXPECT_NEAR(link.mRect.x + link.mRect.w * 0.5f, 326.0f, 1.0f);
    EXPECT_FLOAT_EQ(link.mRect.y, 295.0f);
    EXPECT_EQ(link.mUnderlineThickness, 2);
    EXPECT_EQ(link.mUnderlineOffset, -1);
    EXPECT_FLOAT_EQ(link.mNormalColor.r, 0.75f);
    EXPECT_FLOAT_EQ(link.mHoverColor.b, 0.0f);
    // This check's time replaces the old one.
    EXPECT_GT(LastCheck(), kOldCheck);

    for (int i = 0; i < 5; ++i)
        scenario.Advance(10);
    EXPECT_EQ(PlaysSince(game->mSoundTing, ting), 1);
    EXPECT_FALSE(Near(PixelAtLogical(kBarEdge.x, kBarEdge.y), kBlue));
    const std::string shot = gShotFolder + "/update_check_dialog.png";
    EXPECT_TRUE(Scenario::Screenshot(shot)) << shot;

    // A press on the link opens the page and ends the game in the same update.
    const int id = dialog->mID;
    PostMouse(scenario, plat::WM_MOUSEMOVE, link.mRect.x + link.mRect.w * 0.5f,
              link.mRect.y + link.mRect.h * 0.5f);
    PostMouse(scenario, plat::WM_LBUTTONDOWN, link.mRect.x + link.mRect.w * 0.5f,
              link.mRect.y + link.mRect.h * 0.5f);
    scenario.Advance(10);
    EXPECT_TRUE(game->mQuit);
    const Object* held = game->mGadgets.FindById(id);
    EXPECT_TRUE(held == nullptr || held->mKilled);
    EXPECT_EQ(WaitForFile(opened), kPage);
    scenario.Finish();
}

TEST(UpdateCheckDialog, NoNewVersionShowsWithoutALinkAndDoneCloses)
{
    Scenario scenario;
    GameApp* game = testing_support::StartLoadedGame(scenario, true);
    ASSERT_NE(game, nullptr);
    PrepareSettings(true);
    // Any first line but "0" is no update, though the reply still names a page.
    LoopbackServer server(std::string(kReplyHeader) + "1\r\n" + kPage + "\r\n", false);
    WebPortScope port(server.Port());
    // With checks not allowed an answer still shows, but its time is not kept.
    game->mUpdateChecksAllowed = false;

    // Opened after the periodic question: fully dark from the first frame.
    auto* dialog = new UpdateCheckDialog(game);
    dialog->mVeil = UpdateCheckDialog::kVeilMax;
    game->mGadgets.Add(dialog);
    scenario.Advance(10);
    EXPECT_FLOAT_EQ(dialog->mVeil, 0.76f);
    ASSERT_TRUE(PassUntil(scenario, [&] { return !dialog->mWaiting; }));
    EXPECT_FALSE(dialog->mChecker.mUpdateAvailable);
    EXPECT_STREQ(
        dialog->mMessage.c_str(),
        game->mBauhaus9316.WrapText("No new versions of Mopplet are available at this time!", 275).c_str());
    EXPECT_EQ(dialog->mDownloadLink.mParent, nullptr);
    EXPECT_EQ(LastCheck(), kOldCheck);

    // Done acts on the release inside it; the game goes on.
    const int select = game->mSoundGameSelect.mNextChannel;
    const int id = dialog->mID;
    Click(scenario, 400, 425);
    scenario.Advance(10);
    scenario.Advance(10);
    EXPECT_EQ(game->mGadgets.FindById(id), nullptr);
    EXPECT_EQ(PlaysSince(game->mSoundGameSelect, select), 1);
    EXPECT_FALSE(game->mQuit);
    EXPECT_TRUE(scenario.Boxes().Records().empty());
    scenario.Finish();
}

TEST(UpdateCheckDialog, FailuresReadAsNoNewVersionAndCancelRecordsNothing)
{
    Scenario scenario;
    GameApp* game = testing_support::StartLoadedGame(scenario, true);
    ASSERT_NE(game, nullptr);
    // The shipped properties turn the periodic check off; the time of a check is kept only when allowed.
    game->mUpdateChecksAllowed = true;
    const std::string none =
        game->mBauhaus9316.WrapText("No new versions of Mopplet are available at this time!", 275).c_str();

    // Without a service address the check ends at once; the answer shows at the first update.
    PrepareSettings(false);
    {
        auto* dialog = new UpdateCheckDialog(game);
        game->mGadgets.Add(dialog);
        EXPECT_FALSE(dialog->mChecker.mBusy);
        scenario.Advance(10);
        EXPECT_FALSE(dialog->mWaiting);
        EXPECT_STREQ(dialog->mMessage.c_str(), none.c_str());
        EXPECT_GT(LastCheck(), kOldCheck);
        dialog->Kill();
        scenario.Advance(10);
    }

    // An error page whose body reads like an answer is no answer.
    PrepareSettings(true);
    {
        LoopbackServer missing(
            std::string("HTTP/1.0 404 Not Found\r\nContent-Type: text/plain\r\n\r\n0\r\n") + kPage + "\r\n",
            false);
        WebPortScope missingPort(missing.Port());
        auto* dialog = new UpdateCheckDialog(game);
        game->mGadgets.Add(dialog);
        ASSERT_TRUE(PassUntil(scenario, [&] { return !dialog->mWaiting; }));
        EXPECT_EQ(dialog->mChecker.mStatus, WebClient::kDone);
        EXPECT_FALSE(dialog->mChecker.mUpdateAvailable);
        EXPECT_STREQ(dialog->mMessage.c_str(), none.c_str());
        EXPECT_EQ(dialog->mDownloadLink.mParent, nullptr);
        dialog->Kill();
        scenario.Advance(10);
    }

    // A silent service times out after 5 s; the time is recorded as for any answer.
    PrepareSettings(true);
    LoopbackServer silent("", false);
    WebPortScope port(silent.Port());
    {
        auto* dialog = new UpdateCheckDialog(game);
        game->mGadgets.Add(dialog);
        ASSERT_TRUE(PassUntil(scenario, [&] { return silent.Requests() == 1; }));
        for (int i = 0; i < 19; ++i)
            scenario.Advance(250);
        EXPECT_TRUE(dialog->mWaiting);
        ASSERT_TRUE(PassUntil(scenario, [&] { return !dialog->mWaiting; }));
        EXPECT_EQ(dialog->mChecker.mStatus, WebClient::kTimeOut);
        EXPECT_STREQ(dialog->mMessage.c_str(), none.c_str());
        EXPECT_EQ(dialog->mDownloadLink.mParent, nullptr);
        EXPECT_GT(LastCheck(), kOldCheck);
        dialog->Kill();
        scenario.Advance(10);
    }

    // Cancel during the check: the request ends with the dialog, and nothing is recorded or played.
    PrepareSettings(true);
    {
        auto* dialog = new UpdateCheckDialog(game);
        game->mGadgets.Add(dialog);
        ASSERT_TRUE(PassUntil(scenario, [&] { return silent.Requests() == 2; }));
        const int ting = game->mSoundTing.mNextChannel;
        const int id = dialog->mID;
        Click(scenario, 400, 425);
        scenario.Advance(10);
        scenario.Advance(10);
        EXPECT_EQ(game->mGadgets.FindById(id), nullptr);
        EXPECT_TRUE(PassUntil(scenario, [&] { return silent.PeerClosed(); }));
        EXPECT_EQ(PlaysSince(game->mSoundTing, ting), 0);
        EXPECT_EQ(LastCheck(), kOldCheck);
    }
    EXPECT_FALSE(game->mQuit);
    EXPECT_TRUE(scenario.Boxes().Records().empty());
    scenario.Finish();
}

TEST(UpdateCheckDialog, ALinkIsOfferedOnlyForAPageThatOpensAndAFailedOpenKeepsTheGame)
{
    Scenario scenario;
    GameApp* game = testing_support::StartLoadedGame(scenario, true);
    ASSERT_NE(game, nullptr);
    PrepareSettings(true);
    const std::string newer =
        game->mBauhaus9316.WrapText("A new version of Mopplet is available!", 275).c_str();

    // A newer version whose page is no web address, or one on another host than the update server's, over
    // http or https (anyone on the way may have put it into the plain-HTTP reply): the news without a link.
    // The server's own host is offered.
    const struct
    {
        const char* page;
        bool offered;
    } pages[] = {{"ftp://example.com/get", false},
                 {"http://example.com/get", false},
                 {"https://example.com/get", false},
                 {"http://127.0.0.1/get", true},
                 {"https://127.0.0.1/get", true}};
    for (const auto& c : pages)
    {
        SCOPED_TRACE(c.page);
        LoopbackServer server(std::string(kReplyHeader) + "0\r\n" + c.page + "\r\n", false);
        WebPortScope port(server.Port());
        auto* dialog = new UpdateCheckDialog(game);
        game->mGadgets.Add(dialog);
        ASSERT_TRUE(PassUntil(scenario, [&] { return !dialog->mWaiting; }));
        EXPECT_TRUE(dialog->mChecker.mUpdateAvailable);
        EXPECT_STREQ(dialog->mMessage.c_str(), newer.c_str());
        EXPECT_EQ(dialog->mShowLink, c.offered);
        EXPECT_EQ(dialog->mDownloadLink.mParent, c.offered ? dialog : nullptr);
        EXPECT_STREQ(dialog->mChecker.GetURL().c_str(), c.offered ? c.page : "");
        dialog->Kill();
        scenario.Advance(10);
    }

    // The page cannot be shown (no opener): the dialog closes, the game goes on.
    {
        OpenerScope opener(scenario.Folder().Real("no-such-opener"));
        LoopbackServer server(std::string(kReplyHeader) + "0\r\n" + kPage + "\r\n", false);
        WebPortScope port(server.Port());
        auto* dialog = new UpdateCheckDialog(game);
        game->mGadgets.Add(dialog);
        ASSERT_TRUE(PassUntil(scenario, [&] { return !dialog->mWaiting; }));
        ASSERT_TRUE(dialog->mShowLink);
        const Rect link = dialog->mDownloadLink.mRect;
        const int id = dialog->mID;
        PostMouse(scenario, plat::WM_MOUSEMOVE, link.x + link.w * 0.5f, link.y + link.h * 0.5f);
        PostMouse(scenario, plat::WM_LBUTTONDOWN, link.x + link.w * 0.5f, link.y + link.h * 0.5f);
        scenario.Advance(10);
        scenario.Advance(10);
        EXPECT_EQ(game->mGadgets.FindById(id), nullptr);
        EXPECT_FALSE(game->mQuit);
    }
    scenario.Finish();
}
