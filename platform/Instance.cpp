#include "platform/Instance.h"

#include "platform/Files.h"
#include "platform/Window.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <system_error>
#include <thread>
#include <unistd.h>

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

} // namespace

struct Instance::State
{
    std::string folder;
    std::string lockLeaf;
    std::string sockLeaf;
    int lockFd = -1;
    int folderFd = -1; // reaches the socket when its full path is too long for an address
    int sockFd = -1;
    int wakePipe[2] = {-1, -1};
    std::thread listener;
    bool bound = false;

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
    mState->folder = Folder();
    mState->lockLeaf = SafeName(lockName) + ".lock";
    mState->sockLeaf = SafeName(notifyName) + ".sock";
}

Instance::~Instance()
{
    Release();
}

std::string Instance::Folder()
{
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/')
        return runtime;
    return DataFolder();
}

Instance::Result Instance::Acquire()
{
    if (mState->lockFd >= 0)
        return Result::First;
    if (mState->folder.empty())
        return Result::Failed;
    const std::string path = mState->folder + "/" + mState->lockLeaf;
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return Result::Failed;
    while (flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        if (errno == EINTR)
            continue;
        const bool held = errno == EWOULDBLOCK;
        close(fd);
        return held ? Result::AlreadyRunning : Result::Failed;
    }
    mState->lockFd = fd;
    return Result::First;
}

bool Instance::Listen(uint32_t message)
{
    State& s = *mState;
    if (s.lockFd < 0 || s.listener.joinable())
        return false;
    sockaddr_un addr;
    if (!s.Address(addr))
        return false;
    // We hold the lock, so a socket file left there belongs to an instance that has ended.
    unlink(addr.sun_path);
    s.sockFd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s.sockFd < 0)
        return false;
    if (bind(s.sockFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        pipe2(s.wakePipe, O_CLOEXEC) != 0)
    {
        CloseFd(s.sockFd);
        return false;
    }
    s.bound = true;
    chmod(addr.sun_path, 0600);
    const int sockFd = s.sockFd;
    const int wakeFd = s.wakePipe[0];
    try
    {
        s.listener = std::thread(
            [sockFd, wakeFd, message]
            {
                for (;;)
                {
                    pollfd fds[2] = {{sockFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
                    if (poll(fds, 2, -1) < 0)
                    {
                        if (errno == EINTR)
                            continue;
                        return;
                    }
                    if (fds[1].revents)
                        return;
                    char buffer[64];
                    while (recv(sockFd, buffer, sizeof buffer, MSG_DONTWAIT) >= 0)
                        BroadcastMessage(message, 0, 0);
                }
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
    CloseFd(s.lockFd);
}

} // namespace plat
