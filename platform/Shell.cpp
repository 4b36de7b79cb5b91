/*
 * Checks a web address strictly, then hands it to an opener program in a child process without
 * waiting for it. OpenURL validates, collects ended children, spawns through SpawnClean and
 * remembers the new pid; ReapChildren later collects it so that it does not stay a zombie. One
 * mutex guards the list of pids and the opener's name.
 */
#include "platform/Shell.h"

#include "platform/Spawn.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace plat
{
namespace
{

std::mutex gShellMutex;
std::vector<pid_t> gChildren;
std::string gOpener = "xdg-open";

// Stores the reason if the caller wants one and returns false, so a check can refuse in one
// statement.
bool Refuse(std::string* why, const char* reason)
{
    if (why)
        *why = reason;
    return false;
}

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    const size_t n = strlen(prefix);
    return text.size() >= n && strncasecmp(text.c_str(), prefix, n) == 0;
}

bool IsHostChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Call with gShellMutex held. Children are waited for by pid, so those started elsewhere in the
// process are left to their owners.
int ReapLocked()
{
    for (size_t i = 0; i < gChildren.size();)
    {
        const pid_t done = waitpid(gChildren[i], nullptr, WNOHANG);
        // waitpid gives 0 while the child runs. ECHILD means it was already collected elsewhere,
        // so the pid is dropped as well.
        if (done == gChildren[i] || (done < 0 && errno == ECHILD))
            gChildren.erase(gChildren.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    return static_cast<int>(gChildren.size());
}

} // namespace

bool IsOpenableUrl(const std::string& url, std::string* why)
{
    size_t pos;
    if (StartsWithNoCase(url, "http://"))
        pos = 7;
    else if (StartsWithNoCase(url, "https://"))
        pos = 8;
    else
        return Refuse(why, "not an http or https address");
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F)
            return Refuse(why, "a space, control or non-ASCII character");
    const size_t hostStart = pos;
    while (pos < url.size() && IsHostChar(url[pos]))
        ++pos;
    const size_t hostEnd = pos;
    if (hostEnd == hostStart)
        return Refuse(why, "no host");
    if (url[hostStart] == '-' || url[hostStart] == '.')
        return Refuse(why, "a malformed host");
    if (pos < url.size() && url[pos] == ':')
    {
        ++pos;
        const size_t portStart = pos;
        long port = 0;
        // Six digits are enough to exceed 65535 and cannot overflow: "1234567" stops at 123456 and
        // is refused.
        while (pos < url.size() && url[pos] >= '0' && url[pos] <= '9' && pos - portStart < 6)
            port = port * 10 + (url[pos++] - '0');
        if (pos == portStart || port < 1 || port > 65535)
            return Refuse(why, "a malformed port");
    }
    if (pos < url.size() && url[pos] != '/' && url[pos] != '?' && url[pos] != '#')
        return Refuse(why, "a malformed host");
    return true;
}

// Starts a program that inherits only the three standard streams and a fresh signal state. Returns
// 0 or an error number; errno is not the channel.
int SpawnClean(const char* program, bool searchPath, char* const argv[], bool ownGroup, pid_t* pid)
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    // Ignored signals and the blocked mask survive an exec, so both are reset or the child would
    // start with ours.
    for (int sig : {SIGPIPE, SIGCHLD, SIGINT, SIGTERM, SIGHUP})
        sigaddset(&defaults, sig);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (ownGroup)
    {
        // Group 0 puts the child in a new group whose id is its own pid.
        posix_spawnattr_setpgroup(&attributes, 0);
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&attributes, flags);
    const int error = searchPath ? posix_spawnp(pid, program, &actions, &attributes, argv, environ)
                                 : posix_spawn(pid, program, &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error;
}

bool OpenURL(const std::string& url, std::string* why)
{
    if (!IsOpenableUrl(url, why))
        return false;
    std::lock_guard<std::mutex> lock(gShellMutex);
    ReapLocked();
    std::string program = gOpener;
    // The argument vector wants writable strings, hence the copies. An accepted address begins
    // with "http", so the opener cannot take it for an option.
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int error = SpawnClean(program.c_str(), program.find('/') == std::string::npos, argv, false, &pid);
    if (error != 0)
    {
        if (why)
            *why = std::string("the opener could not start: ") + strerror(error);
        return false;
    }
    // Recorded under the same lock as the spawn, so a reaper on another thread finds it.
    gChildren.push_back(pid);
    return true;
}

int ReapChildren()
{
    std::lock_guard<std::mutex> lock(gShellMutex);
    if (gChildren.empty())
        return 0;
    return ReapLocked();
}

void SetUrlOpener(const std::string& program)
{
    std::lock_guard<std::mutex> lock(gShellMutex);
    gOpener = program;
}

} // namespace plat
