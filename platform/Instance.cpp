#include "platform/Instance.h"

#include "platform/Files.h"
#include "platform/Window.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace plat
{
namespace
{

std::string SafeName(const std::string& name)
{
    std::string out;
    for (char c : name)
    {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '.' || c == '-' || c == '_';
        out += ok ? c : '_';
    }
    if (out.empty() || out[0] == '.')
        out.insert(out.begin(), '_');
    return out;
}

void CloseFd(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// Connections of later starts held open at once by the listener; more are taken in order, the oldest let go.
constexpr size_t kMaxCallers = 16;

uint64_t Fnv1a(const std::string& text)
{
    uint64_t hash = 1469598103934665603ull;
    for (char c : text)
    {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// The peer of a connected local socket runs as this user.
bool PeerIsUs(int fd)
{
    ucred cred{};
    socklen_t size = sizeof cred;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 && size == sizeof cred &&
           cred.uid == geteuid();
}

// The process runs as this user (its effective id, as a socket's peer credentials give it).
bool ProcessIsUs(long pid)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%ld/status", pid);
    FILE* status = fopen(path, "re");
    if (!status)
        return false;
    bool us = false;
    char line[256];
    while (fgets(line, sizeof line, status))
    {
        unsigned long real = 0;
        unsigned long effective = 0;
        if (sscanf(line, "Uid: %lu %lu", &real, &effective) == 2)
        {
            us = effective == geteuid();
            break;
        }
    }
    fclose(status);
    return us;
}

// Whether a process of this user holds the flock on the file open at fd, by the holders /proc/locks names.
// Anyone who can open the file can lock it: a holder that cannot be told (no /proc, a process out of sight)
// is not taken for ours.
bool LockHeldByUs(int fd)
{
    struct stat st
    {
    };
    if (fstat(fd, &st) != 0)
        return false;
    char file[64];
    snprintf(file, sizeof file, "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
             static_cast<unsigned long long>(st.st_ino));
    FILE* locks = fopen("/proc/locks", "re");
    if (!locks)
        return false;
    bool us = false;
    char line[256];
    while (!us && fgets(line, sizeof line, locks))
    {
        // "1: FLOCK  ADVISORY  WRITE 27513 fe:00:10962580 0 EOF"; a waiter's line has "->" before the kind.
        char kind[16];
        char access[16];
        char id[64];
        long pid = 0;
        if (sscanf(line, "%*d: %15s %*15s %15s %ld %63s", kind, access, &pid, id) == 4 &&
            strcmp(kind, "FLOCK") == 0 && strcmp(id, file) == 0 && pid > 0)
            us = ProcessIsUs(pid);
    }
    fclose(locks);
    return us;
}

} // namespace

struct Instance::State
{
    std::string folder;
    std::string refused;
    std::string lockLeaf;
    std::string sockLeaf;
    std::string meetName; // the abstract socket's name, without its leading zero byte
    std::string lockFailure;
    int lockFd = -1;
    int folderFd = -1; // reaches the socket when its full path is too long for an address
    int sockFd = -1;
    int meetFd = -1; // the abstract socket we hold, listening
    int peerFd = -1; // a connection to the copy that holds it
    int wakePipe[2] = {-1, -1};
    std::thread listener;
    bool bound = false;

    enum class Meet
    {
        Ours,
        Running, // a copy of this user holds the name
        Failed,
    };

    socklen_t MeetAddress(sockaddr_un& addr) const
    {
        memset(&addr, 0, sizeof addr);
        addr.sun_family = AF_UNIX;
        const size_t length = std::min(meetName.size(), sizeof addr.sun_path - 1);
        memcpy(addr.sun_path + 1, meetName.data(), length);
        return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
    }

    // Takes the abstract name, or finds who holds it. Never waits: a holder that does not take the
    // connection counts as unknown.
    Meet TakeMeetingName()
    {
        sockaddr_un addr;
        const socklen_t size = MeetAddress(addr);
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            return Meet::Failed;
        if (bind(fd, reinterpret_cast<sockaddr*>(&addr), size) == 0)
        {
            if (listen(fd, static_cast<int>(kMaxCallers)) != 0)
            {
                close(fd);
                return Meet::Failed;
            }
            meetFd = fd;
            return Meet::Ours;
        }
        const bool taken = errno == EADDRINUSE;
        close(fd);
        if (!taken)
            return Meet::Failed;
        fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            return Meet::Failed;
        // Anyone may take any abstract name: only a holder running as this user is a copy of ours.
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr), size) != 0 || !PeerIsUs(fd))
        {
            close(fd);
            return Meet::Failed;
        }
        peerFd = fd;
        return Meet::Running;
    }

    Result TakeLockFile()
    {
        if (folder.empty())
        {
            lockFailure = "there is no folder for it";
            return Result::Failed;
        }
        const std::string path = folder + "/" + lockLeaf;
        int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
        {
            lockFailure = path + ": " + strerror(errno);
            return Result::Failed;
        }
        while (flock(fd, LOCK_EX | LOCK_NB) != 0)
        {
            if (errno == EINTR)
                continue;
            const bool held = errno == EWOULDBLOCK;
            // Only a copy of this user's is running; another user's lock on the file is only in the way.
            const bool ours = held && LockHeldByUs(fd);
            if (!held)
                lockFailure = path + ": " + strerror(errno);
            else if (!ours)
                lockFailure = path + ": held by a process of another user";
            close(fd);
            return ours ? Result::AlreadyRunning : Result::Failed;
        }
        lockFd = fd;
        return Result::First;
    }

    // The socket's address; false when even the short form does not fit.
    bool Address(sockaddr_un& addr)
    {
        memset(&addr, 0, sizeof addr);
        addr.sun_family = AF_UNIX;
        // Without a data folder there is nowhere to meet.
        if (folder.empty())
            return false;
        std::string path = folder + "/" + sockLeaf;
        if (path.size() >= sizeof addr.sun_path)
        {
            if (folderFd < 0)
                folderFd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (folderFd < 0)
                return false;
            path = "/proc/self/fd/" + std::to_string(folderFd) + "/" + sockLeaf;
            if (path.size() >= sizeof addr.sun_path)
                return false;
        }
        memcpy(addr.sun_path, path.c_str(), path.size());
        return true;
    }
};

Instance::Instance(const std::string& lockName, const std::string& notifyName)
    : mState(std::make_unique<State>())
{
    mState->folder = Folder(&mState->refused);
    mState->lockLeaf = SafeName(lockName) + ".lock";
    mState->sockLeaf = SafeName(notifyName) + ".sock";
    // Copies that share the data folder meet here whatever runtime folder each was given.
    char hash[17];
    snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Fnv1a(DataFolder())));
    mState->meetName =
        "mopplet-instance/" + std::to_string(geteuid()) + "/" + SafeName(lockName) + "/" + hash;
}

Instance::~Instance()
{
    Release();
}

std::string Instance::Folder(std::string* refused)
{
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/')
    {
        // Another user's folder, or one others may write to, could hold their lock file in our way.
        struct stat st
        {
        };
        if (stat(runtime, &st) == 0 && IsPrivateFolder(S_ISDIR(st.st_mode), st.st_mode, st.st_uid, geteuid()))
            return runtime;
        if (refused)
            *refused = runtime;
    }
    return DataFolder();
}

bool Instance::IsPrivateFolder(bool isFolder, uint32_t mode, uint32_t owner, uint32_t user)
{
    return isFolder && owner == user && (mode & (S_IWGRP | S_IWOTH)) == 0;
}

const std::string& Instance::RefusedFolder() const
{
    return mState->refused;
}

const std::string& Instance::LockFileFailure() const
{
    return mState->lockFailure;
}

Instance::Result Instance::Acquire()
{
    State& s = *mState;
    if (s.lockFd >= 0 || s.meetFd >= 0)
        return Result::First;
    s.lockFailure.clear();
    const Result file = s.TakeLockFile();
    if (file == Result::AlreadyRunning)
        return file;
    const State::Meet meet = s.TakeMeetingName();
    if (meet == State::Meet::Running)
    {
        CloseFd(s.lockFd);
        return Result::AlreadyRunning;
    }
    return file == Result::First || meet == State::Meet::Ours ? Result::First : Result::Failed;
}

bool Instance::Listen(uint32_t message)
{
    State& s = *mState;
    if ((s.lockFd < 0 && s.meetFd < 0) || s.listener.joinable())
        return false;
    if (pipe2(s.wakePipe, O_CLOEXEC) != 0)
        return false;
    // The datagram socket beside the lock file; we hold the lock, so a socket file left there belongs to an
    // instance that has ended.
    sockaddr_un addr;
    if (s.lockFd >= 0 && s.Address(addr))
    {
        unlink(addr.sun_path);
        s.sockFd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (s.sockFd >= 0 && bind(s.sockFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
        {
            s.bound = true;
            chmod(addr.sun_path, 0600);
        }
        else
        {
            CloseFd(s.sockFd);
        }
    }
    if (s.sockFd < 0 && s.meetFd < 0)
    {
        CloseFd(s.wakePipe[0]);
        CloseFd(s.wakePipe[1]);
        return false;
    }
    const int sockFd = s.sockFd;
    const int meetFd = s.meetFd;
    const int wakeFd = s.wakePipe[0];
    try
    {
        s.listener = std::thread(
            [sockFd, meetFd, wakeFd, message]
            {
                // A later start sends one datagram, or connects to the abstract name and writes.
                std::vector<int> callers;
                for (;;)
                {
                    std::vector<pollfd> fds = {{wakeFd, POLLIN, 0}, {sockFd, POLLIN, 0}, {meetFd, POLLIN, 0}};
                    for (int caller : callers)
                        fds.push_back({caller, POLLIN, 0});
                    if (poll(fds.data(), fds.size(), -1) < 0)
                    {
                        if (errno == EINTR)
                            continue;
                        break;
                    }
                    if (fds[0].revents)
                        break;
                    char buffer[64];
                    if (fds[1].revents)
                        while (recv(sockFd, buffer, sizeof buffer, MSG_DONTWAIT) >= 0)
                            BroadcastMessage(message, 0, 0);
                    for (size_t i = 3; i < fds.size(); ++i)
                    {
                        if (!fds[i].revents)
                            continue;
                        const ssize_t got = recv(fds[i].fd, buffer, sizeof buffer, MSG_DONTWAIT);
                        if (got > 0)
                            BroadcastMessage(message, 0, 0);
                        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
                        {
                            close(fds[i].fd);
                            callers.erase(std::find(callers.begin(), callers.end(), fds[i].fd));
                        }
                    }
                    if (fds[2].revents)
                        for (int caller;
                             (caller = accept4(meetFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0;)
                        {
                            if (!PeerIsUs(caller))
                            {
                                close(caller);
                                continue;
                            }
                            if (callers.size() >= kMaxCallers)
                            {
                                close(callers.front());
                                callers.erase(callers.begin());
                            }
                            callers.push_back(caller);
                        }
                }
                for (int caller : callers)
                    close(caller);
            });
    }
    catch (const std::system_error&)
    {
        return false;
    }
    return true;
}

bool Instance::Notify()
{
    State& s = *mState;
    // Found through the abstract name: the connection made then carries the notify.
    if (s.peerFd >= 0)
    {
        const char payload[] = "notify";
        const bool sent = send(s.peerFd, payload, sizeof payload - 1, MSG_DONTWAIT | MSG_NOSIGNAL) > 0;
        CloseFd(s.peerFd);
        return sent;
    }
    sockaddr_un addr;
    if (!mState->Address(addr))
        return false;
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const char payload[] = "notify";
    const bool sent = sendto(fd, payload, sizeof payload - 1, MSG_DONTWAIT | MSG_NOSIGNAL,
                             reinterpret_cast<sockaddr*>(&addr), sizeof addr) >= 0;
    close(fd);
    return sent;
}

void Instance::Release()
{
    State& s = *mState;
    if (s.listener.joinable())
    {
        const char stop = 1;
        if (write(s.wakePipe[1], &stop, 1) < 0)
        {
            // The pipe cannot be full or closed here; nothing else to do.
        }
        s.listener.join();
    }
    if (s.bound)
    {
        sockaddr_un addr;
        if (s.Address(addr))
            unlink(addr.sun_path);
        s.bound = false;
    }
    CloseFd(s.sockFd);
    CloseFd(s.wakePipe[0]);
    CloseFd(s.wakePipe[1]);
    CloseFd(s.folderFd);
    CloseFd(s.meetFd);
    CloseFd(s.peerFd);
    CloseFd(s.lockFd);
}

} // namespace plat
