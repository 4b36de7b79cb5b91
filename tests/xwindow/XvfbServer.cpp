/*
 * Runs Xvfb as a child process and points this process's DISPLAY and SDL_VIDEODRIVER at it, with
 * openbox as an optional second child. Start spawns the server, reads the display number it writes
 * to a pipe, and changes the environment only once that number is valid. StartWindowManager needs
 * a running server, because openbox finds its display through the inherited environment, and it
 * waits for a marker file to appear. The destructor puts the environment back and then ends both
 * children, and a Start that fails after the spawn cleans up through the same Stop.
 */
#include "XvfbServer.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace testing_support
{

namespace
{

// Bounds each of the two waits, for the server's display number and for the window manager's
// marker file.
constexpr int kStartMs = 15000;
// Applies to each child separately, so stopping a server together with its manager can take about
// twice this long.
constexpr auto kStopBound = std::chrono::seconds(3);

// The flag keeps an unset variable apart from one set to an empty string, since both leave the
// saved text empty. The value is copied because a later setenv may invalidate the pointer from
// getenv.
void Remember(const char* name, bool& had, std::string& old)
{
    const char* value = std::getenv(name);
    had = value != nullptr;
    old = had ? value : "";
}

void Put(const char* name, bool had, const std::string& old)
{
    if (had)
        setenv(name, old.c_str(), 1);
    else
        unsetenv(name);
}

// Ends a child: politely, then for good after a bound.
void EndChild(pid_t& pid)
{
    // A pid of -1 marks no child. It must not reach kill, where -1 addresses every process this
    // one may signal.
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + kStopBound;
    int status = 0;
    pid_t gone = 0;
    // With WNOHANG, waitpid gives 0 while the child still runs, its pid once it is reaped and -1
    // on an error. Only a 0 left at the deadline leads to SIGKILL.
    while ((gone = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (gone == 0)
    {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    // The caller's field is reset through the reference, so a second call does nothing and a
    // reused pid is not signalled.
    pid = -1;
}

} // namespace

XvfbServer::~XvfbServer()
{
    RestoreEnvironment();
    Stop();
}

bool XvfbServer::Start(const std::string& screen, const std::vector<std::string>& extra)
{
    int fds[2];
    if (pipe(fds) != 0)
    {
        mError = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    // Only the write end goes to the server.
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    mLogPath = (std::filesystem::temp_directory_path() /
                ("mopplet-xvfb-" + std::to_string(getpid()) + "-" + std::to_string(fds[0]) + ".log"))
                   .string();
    const std::string fd = std::to_string(fds[1]);
    // No reset when the last client goes: a client connecting during a reset is refused, and tests watch
    // the server with short connections of their own.
    std::vector<std::string> args = {"Xvfb", "-displayfd", fd,    "-screen", "0",
                                     screen, "-nolisten",  "tcp", "-noreset"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    // The array points into the strings of args, so args must stay unchanged until the spawn
    // returns.
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, mLogPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // This process has to drop its own write end, or the read below would see no end of file when
    // the server exits.
    close(fds[1]);
    // posix_spawnp returns the error number itself, so errno is not consulted here.
    if (spawned != 0)
    {
        close(fds[0]);
        mError = spawned == ENOENT ? "Xvfb is not installed (the xvfb package provides it)"
                                   : std::string("Xvfb could not be started: ") + std::strerror(spawned);
        return false;
    }
    mPid = pid;

    // The server writes its display number once it listens; end of file means it gave up.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartMs);
    bool done = false;
    while (!done)
    {
        // The time left is worked out anew each round, so interrupted calls and partial reads do
        // not extend the total: after 4000 ms, poll may wait 11000 more.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{fds[0], POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char buffer[32];
        const ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        // The number may arrive in pieces: "9" and then "9\n" gives "99\n", and only the newline
        // ends the loop.
        number.append(buffer, static_cast<size_t>(got));
        done = number.find('\n') != std::string::npos;
    }
    close(fds[0]);
    if (!done)
    {
        // The log must be read before Stop, which deletes it.
        mError =
            "Xvfb did not report a display within " + std::to_string(kStartMs) + " ms: " + ServerOutput();
        Stop();
        return false;
    }
    number.erase(number.find('\n'));
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
    {
        mError = "Xvfb reported no display number: '" + number + "'";
        Stop();
        return false;
    }
    mDisplay = ":" + number;
    // Both old values have to be saved before the first setenv below overwrites them.
    Remember("DISPLAY", mHadDisplay, mOldDisplay);
    Remember("SDL_VIDEODRIVER", mHadDriver, mOldDriver);
    mEnvironmentSet = true;
    setenv("DISPLAY", mDisplay.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    return true;
}

void XvfbServer::RestoreEnvironment()
{
    if (!mEnvironmentSet)
        return;
    Put("DISPLAY", mHadDisplay, mOldDisplay);
    Put("SDL_VIDEODRIVER", mHadDriver, mOldDriver);
    mEnvironmentSet = false;
}

void XvfbServer::Stop()
{
    // The manager is a client of the server, so it ends first.
    EndChild(mManagerPid);
    EndChild(mPid);
    mDisplay.clear();
    if (!mLogPath.empty())
    {
        // The overload with an error code does not throw when removal fails, which matters because
        // the destructor also comes through here.
        std::error_code ignored;
        std::filesystem::remove(mLogPath, ignored);
        mLogPath.clear();
    }
}

bool XvfbServer::StartWindowManager()
{
    if (mPid <= 0 || mManagerPid > 0)
    {
        mError = mPid <= 0 ? "no server is running" : "a window manager is already running";
        return false;
    }
    // The manager runs its start-up command once it manages the screen.
    const std::filesystem::path marker =
        std::filesystem::temp_directory_path() /
        ("mopplet-wm-" + std::to_string(getpid()) + mDisplay.substr(1) + ".started");
    std::error_code ignored;
    // A marker left under the same name would end the wait below at once. Process 1234 on display
    // ":99" gets a name ending in "123499.started".
    std::filesystem::remove(marker, ignored);
    std::vector<std::string> args = {"openbox", "--sm-disable", "--startup", "touch " + marker.string()};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    // The environment names this server (Start set DISPLAY).
    const int spawned = posix_spawnp(&pid, "openbox", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
    {
        mError = spawned == ENOENT ? "openbox is not installed (scripts/deps.sh installs it)"
                                   : std::string("openbox could not be started: ") + std::strerror(spawned);
        return false;
    }
    mManagerPid = pid;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartMs);
    while (!std::filesystem::exists(marker))
    {
        int status = 0;
        // A match means the child has ended and is already reaped, so the pid is cleared here
        // without going through EndChild.
        if (waitpid(mManagerPid, &status, WNOHANG) == mManagerPid)
        {
            mManagerPid = -1;
            mError = "openbox ended at start";
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline)
        {
            EndChild(mManagerPid);
            mError = "openbox did not start within " + std::to_string(kStartMs) + " ms";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::filesystem::remove(marker, ignored);
    return true;
}

std::string XvfbServer::ServerOutput() const
{
    // A log that cannot be opened yields an empty string, so the error message simply ends without
    // server text.
    std::ifstream in(mLogPath);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace testing_support
