// The real program started from outside, as a player starts it: without a display, a second time while it
// runs, and under a private X server without an audio device or with a saved full-screen setting. What it
// shows is read back from the server; the program runs from a copy of the generated tree, with the user's
// folders pointed into the test's own.
#include "engine/files/WriteFailureNotice.h"
#include "platform/Files.h"
#include "platform/Instance.h"
#include "platform/ScreenCapture.h"
#include "platform/Window.h"
#include "support/LockHolder.h"
#include "support/Scenario.h"
#include "support/TempFolder.h"
#include "xwindow/XvfbServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testing_support::TempFolder;
using testing_support::XvfbServer;

// Bounds of real time; generous, since the sanitizer build starts slowly on a busy machine.
constexpr auto kStartBound = std::chrono::seconds(60);
constexpr auto kEndBound = std::chrono::seconds(20);
// The box a start shows when the jukebox file is missing: one box up while the game starts.
constexpr const char* kBoxCaption = "Jukebox Load Error";
constexpr const char* kMusicBoxCaption = "Music Interface Error";
// The box that tells of the first failed write of the player's data.
constexpr const char* kDataFolderBoxCaption = "Data Folder Error";
constexpr const char* kSilentMusicLine = "Music plays silently: there is no sound output (";
constexpr const char* kGameTitle = "Mopplet Prime";

const std::string kProgram = MOPPLET_EXE;

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Waits (bounded) until test() holds; true when it did.
bool WaitFor(const std::function<bool()>& test, Clock::duration bound)
{
    const auto deadline = Clock::now() + bound;
    for (;;)
    {
        if (test())
            return true;
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Variables set (or, without a value, removed) for a started program and, while the object lives, for
// this process too, so the layer's own resolvers here see the folders the program sees.
using Environment = std::map<std::string, std::optional<std::string>>;

class ScopedEnvironment
{
public:
    explicit ScopedEnvironment(const Environment& env)
    {
        for (const auto& [name, value] : env)
        {
            const char* old = getenv(name.c_str());
            mOld[name] = old ? std::optional<std::string>(old) : std::nullopt;
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    ~ScopedEnvironment()
    {
        for (const auto& [name, value] : mOld)
        {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    Environment mOld;
};

// One start of the program; a program still running when the object goes is killed.
class Program
{
public:
    // through, when given, is the command the program is started by (its arguments before the program's).
    Program(const std::string& path, const Environment& env, const std::string& errorPath,
            const std::vector<std::string>& through = {})
    {
        // Leaks of the libraries under the game (D-Bus) are not what these tests look at.
        Environment all = env;
        all["ASAN_OPTIONS"] = "detect_leaks=0";
        std::vector<std::string> entries;
        for (char** e = environ; *e; ++e)
        {
            const std::string entry = *e;
            if (all.count(entry.substr(0, entry.find('='))) == 0)
                entries.push_back(entry);
        }
        for (const auto& [name, value] : all)
            if (value)
                entries.push_back(name + "=" + *value);
        std::vector<char*> envp;
        for (std::string& e : entries)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> args = through;
        args.push_back(path);
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawn(&mPid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            mPid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Program()
    {
        if (Running())
        {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    pid_t Pid() const { return mPid; }
    bool Running()
    {
        if (mPid <= 0 || mEnded)
            return false;
        int status = 0;
        if (waitpid(mPid, &status, WNOHANG) == mPid)
        {
            mEnded = true;
            mStatus = status;
        }
        return !mEnded;
    }
    // The exit code once it ended by itself within the bound; -1 while it runs on, -2 for a signal.
    int Wait(Clock::duration bound)
    {
        if (!WaitFor([this] { return !Running(); }, bound))
            return -1;
        return WIFEXITED(mStatus) ? WEXITSTATUS(mStatus) : -2;
    }
    void Signal(int sig)
    {
        if (Running())
            kill(mPid, sig);
    }

private:
    pid_t mPid = -1;
    bool mEnded = false;
    int mStatus = 0;
};

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A copy of the generated tree to start the program from, with the user's folders inside the test's.
class GameCopy
{
public:
    GameCopy()
    {
        // What ships with the game: the run folder may also hold what a run there wrote.
        const fs::path from = fs::path(kProgram).parent_path();
        for (const char* folder : {"Textures", "Sounds", "Fonts", "music", "data", "properties"})
            if (fs::exists(from / folder))
                fs::copy(from / folder, fs::path(mFolder.Path()) / folder, fs::copy_options::recursive);
        fs::copy(kProgram, Program());
        mEnv["XDG_RUNTIME_DIR"] = mFolder.Path();
        mEnv["XDG_DATA_HOME"] = mFolder.Real("data");
    }
    std::string Program() const { return mFolder.Real(fs::path(kProgram).filename().string()); }
    Environment& Env() { return mEnv; }
    const TempFolder& Folder() const { return mFolder; }
    // Where the program keeps a file of the given engine name, as the layer's resolver puts it.
    std::string Resolve(const std::string& name)
    {
        ScopedEnvironment here(mEnv);
        // The folder the program makes at its start; the test's own folder serves again when it ends.
        EXPECT_TRUE(plat::EnterUserDataFolder("mopplet-prime"));
        std::string path;
        EXPECT_TRUE(plat::ResolvePath(name, path)) << name;
        return path;
    }
    std::string InstanceFolder()
    {
        ScopedEnvironment here(mEnv);
        return plat::Instance::Folder();
    }

private:
    TempFolder mFolder;
    Environment mEnv;
};

// Without any display, the program says so in one line and ends with 1; offscreen is not a display.
bool KmsCouldOpen()
{
    for (int i = 0; i < 8; ++i)
    {
        const std::string card = "/dev/dri/card" + std::to_string(i);
        const int fd = open(card.c_str(), O_RDWR | O_CLOEXEC);
        if (fd >= 0)
        {
            close(fd);
            return true;
        }
    }
    return false;
}

TEST(Startup, WithoutADisplayOneLineSaysWhyAndTheStatusIsOne)
{
    if (KmsCouldOpen())
        GTEST_SKIP() << "a DRM device is open to this user: SDL could show the game on it";
    TempFolder folder;
    const Environment common = {{"SDL_VIDEODRIVER", std::nullopt},
                                {"WAYLAND_DISPLAY", std::nullopt},
                                {"XDG_RUNTIME_DIR", folder.Path()},
                                {"XDG_DATA_HOME", folder.Real("data")}};
    // Without XDG_RUNTIME_DIR too, the Wayland library would say so in a line of its own if asked.
    for (const bool runtimeDir : {true, false})
    {
        SCOPED_TRACE(runtimeDir ? "no DISPLAY" : "no DISPLAY, no XDG_RUNTIME_DIR");
        Environment env = common;
        env["DISPLAY"] = std::nullopt;
        if (!runtimeDir)
            env["XDG_RUNTIME_DIR"] = std::nullopt;
        Program program(kProgram, env, folder.Real("none.err"));
        EXPECT_EQ(program.Wait(kEndBound), 1) << "it ran on without a window";
        const std::vector<std::string> lines = Lines(ReadFile(folder.Real("none.err")));
        ASSERT_EQ(lines.size(), 1u) << ReadFile(folder.Real("none.err"));
        EXPECT_EQ(lines[0].rfind("cannot open a window: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find("DISPLAY"), std::string::npos) << lines[0];
    }
    {
        // A server that refuses us: it wants a cookie we do not have. Xlib says so in a line of its own.
        SCOPED_TRACE("refused");
        const std::string cookies = folder.Real("cookies");
        {
            std::ofstream create(cookies);
        }
        const std::string add = "xauth -q -f '" + cookies + "' add :0 . 0123456789abcdef0123456789abcdef";
        ASSERT_EQ(std::system(add.c_str()), 0) << "xauth (the xauth package) is needed";
        XvfbServer server;
        ASSERT_TRUE(server.Start("640x480x24", {"-auth", cookies})) << server.Error();
        Environment env = common;
        env["DISPLAY"] = server.DisplayName();
        env["XAUTHORITY"] = folder.Real("no-cookies");
        Program program(kProgram, env, folder.Real("refused.err"));
        EXPECT_EQ(program.Wait(kEndBound), 1) << "it ran on without a window";
        const std::vector<std::string> lines = Lines(ReadFile(folder.Real("refused.err")));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().rfind("cannot open a window: ", 0), 0u) << lines.back();
        EXPECT_NE(lines.back().find(server.DisplayName()), std::string::npos) << lines.back();
        int ours = 0;
        for (const std::string& line : lines)
            ours += line.rfind("cannot open a window", 0) == 0;
        EXPECT_EQ(ours, 1);
    }
}

// The settings file is read before anything else of the game, by the crash reporter as it arms: a huge one
// (a terabyte that takes no disk) is refused unread, so the start goes as far as it would without it.
TEST(Startup, AHugeSettingsFileIsRefusedUnreadAtTheStart)
{
    if (KmsCouldOpen())
        GTEST_SKIP() << "a DRM device is open to this user: SDL could show the game on it";
    TempFolder folder;
    const fs::path config = fs::path(folder.Real("data")) / "mopplet-prime" / "Profiles" / "CONFIG.CFG";
    fs::create_directories(config.parent_path());
    std::ofstream(config) << "DX::SafeMode=1\r\n";
    fs::resize_file(config, uintmax_t{1} << 40);
    const Environment env = {{"SDL_VIDEODRIVER", std::nullopt},  {"WAYLAND_DISPLAY", std::nullopt},
                             {"DISPLAY", std::nullopt},          {"MOPPLET_FAULT_REPORTS", "1"},
                             {"XDG_RUNTIME_DIR", folder.Path()}, {"XDG_DATA_HOME", folder.Real("data")}};
    Program program(kProgram, env, folder.Real("huge.err"));
    EXPECT_EQ(program.Wait(kEndBound), 1) << ReadFile(folder.Real("huge.err"));
    const std::string errors = ReadFile(folder.Real("huge.err"));
    EXPECT_NE(errors.find("cannot open a window: "), std::string::npos) << errors;
    EXPECT_EQ(errors.find("bad_alloc"), std::string::npos) << errors;
    EXPECT_EQ(fs::file_size(config), uintmax_t{1} << 40);
}

// A second start hands over to the running game and leaves its log as it is.
TEST(Startup, ASecondStartKeepsTheRunningGamesLog)
{
    GameCopy game;
    game.Env()["SDL_VIDEODRIVER"] = "offscreen";
    game.Env()["SDL_AUDIODRIVER"] = "dummy";
    const std::string log = game.Resolve("DEBUG.TXT");
    const std::string socket = game.InstanceFolder() + "/Mopplet_PrimeNotify.sock";
    Program first(game.Program(), game.Env(), game.Folder().Real("first.err"));
    // Listening for a second start is the last thing the start does before its window is up.
    ASSERT_TRUE(WaitFor([&] { return fs::exists(socket) || !first.Running(); }, kStartBound));
    ASSERT_TRUE(first.Running()) << ReadFile(game.Folder().Real("first.err"));
    ASSERT_EQ(ReadFile(log).rfind("*** BEGIN QUILLFERN SESSION ***\r\n", 0), 0u) << ReadFile(log);
    // A line of the running session (the game writes every line at the file's end, so it stays there).
    {
        std::ofstream append(log, std::ios::binary | std::ios::app);
        append << "a line of the running session\r\n";
    }
    const std::string before = ReadFile(log);

    Program second(game.Program(), game.Env(), game.Folder().Real("second.err"));
    EXPECT_EQ(second.Wait(kEndBound), 0);
    const std::string after = ReadFile(log);
    EXPECT_EQ(after.substr(0, before.size()), before) << "the running game's log was emptied:\n" << after;

    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(kEndBound), 0);
    const std::string last = ReadFile(log);
    EXPECT_EQ(last.rfind(before, 0), 0u) << last;
    EXPECT_EQ(last.find("*** BEGIN"), last.rfind("*** BEGIN")) << "two sessions in one log:\n" << last;
    EXPECT_NE(last.find("*** END QUILLFERN SESSION ***\r\n"), std::string::npos) << last;
}

// Under a private X server without a window manager, as a player without a sound device would start it.
class ShownStart : public testing::Test
{
protected:
    void SetUp() override { StartServer({}); }
    void StartServer(const std::vector<std::string>& arguments)
    {
        ASSERT_TRUE(mServer.Start("1024x768x24", arguments)) << mServer.Error();
        mGame.Env()["DISPLAY"] = mServer.DisplayName();
        mGame.Env()["SDL_VIDEODRIVER"] = std::nullopt;
        mGame.Env()["WAYLAND_DISPLAY"] = std::nullopt;
        // No such driver: SDL's audio cannot open, as on a machine without a device.
        mGame.Env()["SDL_AUDIODRIVER"] = "no-such-audio-device";
    }

    // Writes the settings file the program reads at its start; returns its path.
    std::string WriteSettings(const std::string& text)
    {
        const std::string config = mGame.Resolve("Profiles\\config.cfg");
        fs::create_directories(fs::path(config).parent_path());
        std::ofstream out(config, std::ios::binary);
        out << text;
        return config;
    }
    std::optional<plat::ShownWindow> Find(const std::string& titlePrefix)
    {
        for (const plat::ShownWindow& w : plat::ListShownWindows(mServer.DisplayName()))
            if (w.viewable && w.title.rfind(titlePrefix, 0) == 0)
                return w;
        return std::nullopt;
    }
    bool WaitForBox(Program& game)
    {
        return WaitFor([&] { return Find(kBoxCaption).has_value() || !game.Running(); }, kStartBound) &&
               Find(kBoxCaption).has_value();
    }
    // Without its jukebox file every start shows the jukebox box.
    void RemoveJukebox() { fs::remove(mGame.Folder().Real("music/jukebox.xml")); }
    // The game's window shows a picture that is not all black (it drew after its start).
    bool Drawn(plat::ShownWindow* shown = nullptr)
    {
        std::optional<plat::ShownWindow> window = Find(kGameTitle);
        if (!window || !plat::CaptureScreenPixels(mServer.DisplayName(), mScreen, mWidth, mHeight))
            return false;
        if (shown)
            *shown = *window;
        for (int32_t y = std::max(0, window->y); y < std::min(mHeight, window->y + window->height); y += 4)
            for (int32_t x = std::max(0, window->x); x < std::min(mWidth, window->x + window->width); x += 4)
                if ((mScreen[static_cast<size_t>(y) * static_cast<size_t>(mWidth) + static_cast<size_t>(x)] &
                     0xFFFFFFu) != 0)
                    return true;
        return false;
    }
    // Processes started to show a box for the given game.
    static std::vector<pid_t> BoxProcessesOf(pid_t game)
    {
        std::vector<pid_t> out;
        for (const fs::directory_entry& entry : fs::directory_iterator("/proc"))
        {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            std::vector<std::string> args;
            std::stringstream in(ReadFile(entry.path().string() + "/cmdline"));
            for (std::string arg; std::getline(in, arg, '\0');)
                args.push_back(arg);
            if (args.size() > 2 && args[1] == "--message-box" && args[2] == std::to_string(game))
                out.push_back(static_cast<pid_t>(std::stol(name)));
        }
        return out;
    }

    XvfbServer mServer;
    GameCopy mGame;
    std::vector<uint32_t> mScreen;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
};

// Without an audio device the music plays silently: the game starts and draws without a box, and its log
// says why nothing is heard. With a device (SDL's dummy one) the music plays on it.
TEST_F(ShownStart, WithoutAnAudioDeviceTheMusicPlaysSilentlyAndNoBoxShows)
{
    const std::string log = mGame.Resolve("DEBUG.TXT");
    for (const char* driver : {"no-such-audio-device", "dummy"})
    {
        SCOPED_TRACE(driver);
        const bool silent = std::string(driver) != "dummy";
        mGame.Env()["SDL_AUDIODRIVER"] = driver;
        Program game(mGame.Program(), mGame.Env(), mGame.Folder().Real("game.err"));
        bool boxed = false;
        EXPECT_TRUE(WaitFor(
            [&]
            {
                boxed = boxed || Find(kMusicBoxCaption).has_value();
                return Drawn() || !game.Running();
            },
            kStartBound));
        ASSERT_TRUE(game.Running()) << ReadFile(mGame.Folder().Real("game.err"));
        EXPECT_FALSE(boxed);
        EXPECT_FALSE(Find(kMusicBoxCaption).has_value());
        game.Signal(SIGTERM);
        EXPECT_EQ(game.Wait(kEndBound), 0);
        EXPECT_EQ(ReadFile(log).find(kSilentMusicLine) != std::string::npos, silent) << ReadFile(log);
    }
}

TEST_F(ShownStart, TerminationDuringTheBoxEndsTheGameAndTheBox)
{
    RemoveJukebox();
    Program game(mGame.Program(), mGame.Env(), mGame.Folder().Real("game.err"));
    ASSERT_TRUE(WaitForBox(game)) << ReadFile(mGame.Folder().Real("game.err"));
    const pid_t id = game.Pid();
    const std::vector<pid_t> boxes = BoxProcessesOf(id);
    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(kEndBound), 0) << "the game did not end on SIGTERM";
    EXPECT_TRUE(WaitFor([&] { return !Find(kBoxCaption).has_value(); }, kEndBound)) << "the box stayed up";
    EXPECT_TRUE(WaitFor([&] { return BoxProcessesOf(id).empty(); }, kEndBound));
    EXPECT_FALSE(boxes.empty()) << "the box was not shown by a process of its own";
}

// SIGTERM while every save at the game's end fails (a file stands where the Profiles folder was): nobody is
// there to answer a box then, and one up would hold the end. What the shutdown would tell in its box is in
// the log and on standard error instead, no box shows, and the one signal ends the game.
TEST_F(ShownStart, OneSigtermEndsTheGameWhenItsSavesFail)
{
    mGame.Env()["SDL_AUDIODRIVER"] = "dummy";
    const std::string log = mGame.Resolve("DEBUG.TXT");
    const fs::path profiles = fs::path(mGame.Resolve("Profiles\\")).parent_path();
    Program game(mGame.Program(), mGame.Env(), mGame.Folder().Real("game.err"));
    ASSERT_TRUE(WaitFor([&] { return Drawn() || !game.Running(); }, kStartBound));
    ASSERT_TRUE(game.Running()) << ReadFile(mGame.Folder().Real("game.err"));
    ASSERT_TRUE(fs::is_directory(profiles));
    fs::rename(profiles, profiles.string() + ".away");
    std::ofstream(profiles.string()) << "not a folder";
    game.Signal(SIGTERM);
    bool boxed = false;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            boxed = boxed || Find(kDataFolderBoxCaption).has_value();
            return !game.Running();
        },
        kEndBound))
        << "the game did not end on one SIGTERM";
    EXPECT_EQ(game.Wait(kEndBound), 0);
    EXPECT_FALSE(boxed);
    const std::string noted = std::string("The game is ending: a box is not shown: ") +
                              kDataFolderBoxCaption + ": The game could not write to its data folder ";
    EXPECT_NE(ReadFile(log).find("\r\n" + noted), std::string::npos) << ReadFile(log);
    EXPECT_NE(ReadFile(mGame.Folder().Real("game.err")).find(noted), std::string::npos)
        << ReadFile(mGame.Folder().Real("game.err"));
}

// Killed while its box is up, as a crash would end it, the game takes its box along; the next start is a
// start all the same, and once its box is closed the game goes on.
TEST_F(ShownStart, TheBoxEndsWithAKilledGameAndTheNextStartGoesOn)
{
    RemoveJukebox();
    {
        Program game(mGame.Program(), mGame.Env(), mGame.Folder().Real("game.err"));
        ASSERT_TRUE(WaitForBox(game)) << ReadFile(mGame.Folder().Real("game.err"));
        ASSERT_TRUE(Find(kGameTitle).has_value());
        // Asked for without an owner, it belongs to the game's window, which a window manager keeps it over.
        EXPECT_EQ(Find(kBoxCaption)->transientFor, Find(kGameTitle)->id);
        const pid_t id = game.Pid();
        game.Signal(SIGKILL);
        EXPECT_EQ(game.Wait(kEndBound), -2);
        EXPECT_TRUE(WaitFor([&] { return !Find(kBoxCaption).has_value(); }, kEndBound))
            << "the box outlived the game";
        EXPECT_TRUE(WaitFor([&] { return BoxProcessesOf(id).empty(); }, kEndBound));
    }
    Program game(mGame.Program(), mGame.Env(), mGame.Folder().Real("game.err"));
    ASSERT_TRUE(WaitForBox(game)) << "no box; stderr: " << ReadFile(mGame.Folder().Real("game.err"));
    ASSERT_TRUE(plat::AskShownWindowToClose(mServer.DisplayName(), Find(kBoxCaption)->id));
    EXPECT_TRUE(WaitFor([&] { return Drawn(); }, kStartBound)) << "the start waits on a black window";
    EXPECT_FALSE(Find(kBoxCaption).has_value());
    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(kEndBound), 0);
}

// What a folder and everything below it may be written by: taken from all, or given back to the owner.
void SetWritable(const fs::path& folder, bool writable)
{
    constexpr fs::perms kWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    const auto set = [&](const fs::path& path)
    {
        if (writable)
            fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
        else
            fs::permissions(path, kWrite, fs::perm_options::remove);
    };
    set(folder);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (!entry.is_symlink())
            set(entry.path());
}

// The command that starts a program bound by the files' permission bits, as a user other than root is:
// root is not kept out of a read-only folder otherwise.
std::vector<std::string> BoundByPermissions()
{
    if (geteuid() != 0)
        return {};
    return {"/usr/bin/setpriv", "--bounding-set=-dac_override,-dac_read_search,-fowner", "--"};
}

// A second copy on a data folder it cannot write hands over to the running one before it reads, writes or
// makes anything there: it ends with 0 at once, without a box, and the running game comes to the front.
TEST_F(ShownStart, ASecondCopyOnAReadOnlyDataFolderRaisesTheFirstWithoutABox)
{
    mGame.Env()["SDL_AUDIODRIVER"] = "dummy";
    Program first(mGame.Program(), mGame.Env(), mGame.Folder().Real("first.err"));
    plat::ShownWindow shown;
    ASSERT_TRUE(WaitFor([&] { return Drawn(&shown) || !first.Running(); }, kStartBound));
    ASSERT_TRUE(first.Running()) << ReadFile(mGame.Folder().Real("first.err"));

    // A window of the test's own over the game's, as another program's would be.
    ASSERT_TRUE(plat::InitVideo()) << plat::VideoError();
    plat::WindowOptions options;
    options.caption = "Another program";
    options.x = shown.x;
    options.y = shown.y;
    options.width = shown.width;
    options.height = shown.height;
    const plat::WindowHandle cover = plat::CreateTopLevelWindow(options, nullptr);
    ASSERT_NE(cover, plat::WindowHandle::None) << plat::VideoError();
    // Whether the window titled upper lies above the one titled lower; the test's window is kept served.
    const auto above = [&](const std::string& upper, const std::string& lower)
    {
        plat::Message m;
        while (plat::PeekMessage(m))
            plat::DispatchMessage(m);
        int upperAt = -1;
        int lowerAt = -1;
        const std::vector<plat::ShownWindow> windows = plat::ListShownWindows(mServer.DisplayName());
        for (size_t i = 0; i < windows.size(); ++i)
        {
            if (!windows[i].viewable)
                continue;
            if (windows[i].title.rfind(upper, 0) == 0)
                upperAt = static_cast<int>(i);
            if (windows[i].title.rfind(lower, 0) == 0)
                lowerAt = static_cast<int>(i);
        }
        return upperAt > lowerAt && lowerAt >= 0;
    };
    EXPECT_TRUE(WaitFor([&] { return above("Another program", kGameTitle); }, kEndBound));

    const fs::path data = fs::path(mGame.Resolve("DEBUG.TXT")).parent_path();
    SetWritable(data, false);
    Program second(mGame.Program(), mGame.Env(), mGame.Folder().Real("second.err"), BoundByPermissions());
    bool boxed = false;
    const bool ended = WaitFor(
        [&]
        {
            boxed = boxed || !BoxProcessesOf(second.Pid()).empty() ||
                    Find(WriteFailureNotice::kCaption).has_value();
            return !second.Running();
        },
        kEndBound);
    SetWritable(data, true);
    EXPECT_TRUE(ended) << "the second copy ran on: " << ReadFile(mGame.Folder().Real("second.err"));
    EXPECT_EQ(second.Wait(kEndBound), 0) << ReadFile(mGame.Folder().Real("second.err"));
    EXPECT_FALSE(boxed) << "the second copy showed a box";
    EXPECT_EQ(ReadFile(mGame.Folder().Real("second.err")), "");
    EXPECT_TRUE(WaitFor([&] { return above(kGameTitle, "Another program"); }, kEndBound))
        << "the running game did not come to the front";
    plat::DestroyWindow(cover);
    plat::ShutdownVideo();

    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(kEndBound), 0);
}

// Another user's data folder, open to all, with that user's copy holding the lock file in it: the game takes
// neither for its own. It starts, says in one box that it does not use the folder and whose it is, and
// leaves the folder as it was.
TEST_F(ShownStart, AnotherUsersDataFolderWithItsLockHeldIsNotUsedAndSaysSoInOneBox)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "a folder and a process of another user need root to be made";
    constexpr uid_t kOther = 4242;
    mGame.Env()["SDL_AUDIODRIVER"] = "dummy";
    // Without a runtime folder the lock lives in the data folder.
    mGame.Env()["XDG_RUNTIME_DIR"] = std::nullopt;
    const fs::path theirs = fs::path(mGame.Folder().Real("data")) / "mopplet-prime";
    fs::create_directories(theirs);
    ASSERT_EQ(chown(theirs.c_str(), kOther, kOther), 0);
    ASSERT_EQ(chmod(theirs.c_str(), 0777), 0);
    testing_support::LockHolder holder((theirs / "Mopplet_PrimeMutex.lock").string(), kOther);
    ASSERT_TRUE(holder.Held());

    const std::string errors = mGame.Folder().Real("game.err");
    Program game(mGame.Program(), mGame.Env(), errors);
    const auto box = [&] { return Find(WriteFailureNotice::kCaption); };
    ASSERT_TRUE(WaitFor([&] { return box().has_value() || !game.Running(); }, kStartBound));
    ASSERT_TRUE(game.Running()) << "it ended without a word: " << ReadFile(errors);
    ASSERT_TRUE(box().has_value());
    EXPECT_EQ(BoxProcessesOf(game.Pid()).size(), 1u);
    // To look at: the box as the player sees it.
    const std::string shot =
        fs::path(plat::ExecutablePath()).parent_path().string() + "/foreign_data_folder_box.png";
    if (WaitFor([&] { return plat::CaptureScreenPixels(mServer.DisplayName(), mScreen, mWidth, mHeight); },
                kEndBound))
    {
        EXPECT_TRUE(testing_support::Scenario::WritePng(shot, mScreen.data(), mWidth, mHeight)) << shot;
    }
    ASSERT_TRUE(plat::AskShownWindowToClose(mServer.DisplayName(), box()->id));
    EXPECT_TRUE(WaitFor([&] { return Drawn(); }, kStartBound)) << ReadFile(errors);
    EXPECT_FALSE(box().has_value());
    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(kEndBound), 0);

    // Without a data folder the log goes to standard error.
    const std::string log = ReadFile(errors);
    const std::string told = "The player is told: the data folder " + theirs.string() +
                             " is not used, it belongs to another user (user id 4242)";
    EXPECT_NE(log.find(told), std::string::npos) << log;
    EXPECT_EQ(log.find("The player is told"), log.rfind("The player is told")) << log;
    std::vector<std::string> inside;
    for (const fs::directory_entry& entry : fs::directory_iterator(theirs))
        inside.push_back(entry.path().filename().string());
    EXPECT_EQ(inside, std::vector<std::string>{"Mopplet_PrimeMutex.lock"});
}

// A saved full-screen setting fills the screen even with no window manager to do it.
TEST_F(ShownStart, ASavedFullScreenSettingFillsTheScreen)
{
    mGame.Env()["SDL_AUDIODRIVER"] = "dummy";
    WriteSettings("DX::Fullscreen=true\r\n");
    Program game(mGame.Program(), mGame.Env(), mGame.Folder().Real("game.err"));
    plat::ShownWindow shown;
    ASSERT_TRUE(WaitFor([&] { return Drawn(&shown) || !game.Running(); }, kStartBound));
    ASSERT_TRUE(game.Running()) << ReadFile(mGame.Folder().Real("game.err"));
    // Its picture may still be on its way into the bigger window: wait for the corners to be drawn.
    auto cornersDrawn = [&]
    {
        if (!Drawn(&shown))
            return false;
        for (const auto& [x, y] : {std::pair{4, 4}, std::pair{mWidth - 5, 4}, std::pair{4, mHeight - 5},
                                   std::pair{mWidth - 5, mHeight - 5}})
            if ((mScreen[static_cast<size_t>(y) * static_cast<size_t>(mWidth) + static_cast<size_t>(x)] &
                 0xFFFFFFu) == 0)
                return false;
        return true;
    };
    const bool filled = WaitFor(cornersDrawn, std::chrono::seconds(10));
    const std::string shot =
        fs::path(plat::ExecutablePath()).parent_path().string() + "/fullscreen_start.png";
    EXPECT_TRUE(testing_support::Scenario::WritePng(shot, mScreen.data(), mWidth, mHeight)) << shot;
    EXPECT_EQ(shown.x, 0);
    EXPECT_EQ(shown.y, 0);
    EXPECT_EQ(shown.width, mWidth);
    EXPECT_EQ(shown.height, mHeight);
    EXPECT_TRUE(filled) << "the picture does not reach the screen's corners; see " << shot;
    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(kEndBound), 0);
}

// A safe-mode start on a white desktop: from the moment its window shows until its first picture arrives,
// the window is black, never the white of what lies behind it (as a window manager's frame or the desktop
// would show through), not even the part its growth to the display's size uncovers.
class WhiteDesktopStart : public ShownStart
{
protected:
    void SetUp() override { StartServer({"-wr"}); }
    // The share of the window's pixels in the last capture that are white.
    double WhiteShare(const plat::ShownWindow& w) const
    {
        int64_t white = 0;
        int64_t all = 0;
        for (int32_t y = std::max(0, w.y); y < std::min(mHeight, w.y + w.height); ++y)
            for (int32_t x = std::max(0, w.x); x < std::min(mWidth, w.x + w.width); ++x)
            {
                ++all;
                white +=
                    (mScreen[static_cast<size_t>(y) * static_cast<size_t>(mWidth) + static_cast<size_t>(x)] &
                     0xFFFFFFu) == 0xFFFFFFu;
            }
        return all == 0 ? 0.0 : static_cast<double>(white) / static_cast<double>(all);
    }
};

TEST_F(WhiteDesktopStart, ASafeModeWindowIsBlackUntilItsFirstPicture)
{
    mGame.Env()["SDL_AUDIODRIVER"] = "dummy";
    mGame.Env()["LIBGL_DRIVERS_PATH"] = "/nonexistent";
    Program game(mGame.Program(), mGame.Env(), mGame.Folder().Real("game.err"));
    int shown = 0;
    double whitest = 0.0;
    std::string whitestShot;
    const bool drawn = WaitFor(
        [&]
        {
            plat::ShownWindow window;
            const bool picture = Drawn(&window);
            if (window.width > 0)
            {
                ++shown;
                const double share = WhiteShare(window);
                if (share > whitest)
                {
                    whitest = share;
                    whitestShot =
                        fs::path(plat::ExecutablePath()).parent_path().string() + "/white_start.png";
                    testing_support::Scenario::WritePng(whitestShot, mScreen.data(), mWidth, mHeight);
                }
            }
            return picture || !game.Running();
        },
        kStartBound);
    ASSERT_TRUE(drawn);
    ASSERT_TRUE(game.Running()) << ReadFile(mGame.Folder().Real("game.err"));
    EXPECT_GT(shown, 0);
    // The loading picture has its white specks; a window that has not been painted is white all over.
    EXPECT_LT(whitest, 0.25) << "see " << whitestShot;
    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(kEndBound), 0);
}

// Without a usable OpenGL the game starts in safe mode, says why in its log and keeps safe mode in its
// settings; a stored choice of hardware mode does not change that.
struct WithoutOpenGl
{
    const char* name;
    std::vector<std::string> serverArguments;
    Environment env;
    const char* logLine;        // the start of the line that gives the reason
    bool closeWindow;           // ended by the window's close box, else by SIGTERM
    const char* rendererReason; // the start of the renderer line's reason
};

void PrintTo(const WithoutOpenGl& c, std::ostream* out)
{
    *out << c.name;
}

class WithoutOpenGlStart : public ShownStart, public testing::WithParamInterface<WithoutOpenGl>
{
protected:
    void SetUp() override { StartServer(GetParam().serverArguments); }
};

TEST_P(WithoutOpenGlStart, TheTitleShowsInSafeModeAndTheChoiceIsKept)
{
    const WithoutOpenGl& c = GetParam();
    mGame.Env()["SDL_AUDIODRIVER"] = "dummy";
    for (const auto& [name, value] : c.env)
        mGame.Env()[name] = value;
    const std::string config = WriteSettings("DX::SafeMode=0\r\n");
    const std::string log = mGame.Resolve("DEBUG.TXT");
    Program game(mGame.Program(), mGame.Env(), mGame.Folder().Real("game.err"));
    plat::ShownWindow shown;
    ASSERT_TRUE(WaitFor([&] { return Drawn(&shown) || !game.Running(); }, kStartBound));
    ASSERT_TRUE(game.Running()) << ReadFile(mGame.Folder().Real("game.err"));
    // Safe mode draws at 640 x 480 only.
    EXPECT_EQ(shown.width, 640);
    EXPECT_EQ(shown.height, 480);
    if (c.closeWindow)
        ASSERT_TRUE(plat::AskShownWindowToClose(mServer.DisplayName(), shown.id));
    else
        game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(kEndBound), 0) << ReadFile(mGame.Folder().Real("game.err"));
    const std::string text = ReadFile(log);
    EXPECT_NE(text.find(std::string("\r\n") + c.logLine), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("\r\nRenderer: safe mode (software), 640x480 windowed; because ") +
                        c.rendererReason),
              std::string::npos)
        << text;
    EXPECT_NE(ReadFile(config).find("DX::SafeMode=true\r\n"), std::string::npos) << ReadFile(config);
}

INSTANTIATE_TEST_SUITE_P(
    Startup, WithoutOpenGlStart,
    testing::Values(
        // No driver of its own: the GL library asks the server for an indirect context, which a server
        // refuses unless told otherwise, while SDL makes the window.
        WithoutOpenGl{"RefusedContext",
                      {},
                      {{"LIBGL_DRIVERS_PATH", "/nonexistent"}},
                      "Could not create an OpenGL window: the X server refused an OpenGL request: ",
                      false,
                      "the hardware test requires it"},
        WithoutOpenGl{"NoGlx",
                      {"-extension", "GLX"},
                      {},
                      "Could not create an OpenGL window: ",
                      true,
                      "the hardware test requires it"},
        // A context that falls short of what the 3D device needs.
        WithoutOpenGl{"OldContext",
                      {},
                      {{"MESA_GL_VERSION_OVERRIDE", "1.4"}},
                      "Hardware test: no 3D device: OpenGL 2.1 with framebuffer objects is needed",
                      false,
                      "the hardware test requires it"}),
    [](const testing::TestParamInfo<WithoutOpenGl>& info) { return std::string(info.param.name); });

} // namespace
