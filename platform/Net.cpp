/*
 * Resolves host names to IPv4 addresses in the background and moves bytes over TCP sockets without
 * blocking past a deadline. StartHostLookup registers an entry in a mutex-guarded table and
 * resolves on a detached thread, which stores the answer there and then posts a window message
 * carrying the lookup's id; TakeLookupResult collects the answer and removes the entry. Sockets
 * are opened non-blocking: Connect and SendAll wait in poll against one deadline per call, while
 * Receive returns at once.
 */
#include "platform/Net.h"

#include "platform/Thread.h"
#include "platform/Window.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <map>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace plat
{
namespace
{

struct LookupRec
{
    // Tells a lookup still running from one that finished without an address.
    bool done = false;
    bool found = false;
    Ipv4Address address;
};

// Lookups run on their own threads and may finish after their requester gave up; the answers wait
// here until taken, and a cancelled lookup's entry is simply gone when its thread comes back.
std::mutex gLookupMutex;
std::map<uint32_t, LookupRec> gLookups;
uint32_t gNextLookup = 1;

// 0 means no override, and WebPort then answers 80.
std::atomic<uint16_t> gWebPort{0};

using SteadyClock = std::chrono::steady_clock;

// Clamped for poll, which takes an int and waits without limit on a negative value: a passed
// deadline gives 0, a check without waiting.
int MsLeft(SteadyClock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
    if (left.count() <= 0)
        return 0;
    return left.count() > INT_MAX ? INT_MAX : static_cast<int>(left.count());
}

// Waits until the socket can take data or the deadline passes; true when it can.
bool WaitWritable(int fd, SteadyClock::time_point deadline)
{
    for (;;)
    {
        pollfd p{fd, POLLOUT, 0};
        const int r = poll(&p, 1, MsLeft(deadline));
        // An error or hang-up also counts as ready, so that the caller's next socket call picks up
        // the actual error.
        if (r > 0)
            return (p.revents & (POLLOUT | POLLERR | POLLHUP)) != 0;
        if (r == 0)
            return false;
        // After a signal the loop polls again with the time still left, so interruptions do not
        // extend the deadline.
        if (errno != EINTR)
            return false;
    }
}

bool Resolve(const std::string& name, Ipv4Address& out)
{
    if (!IsValidHostName(name))
        return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Without a socket type getaddrinfo may list the same address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &list) != 0 || !list)
        return false;
    bool found = false;
    for (addrinfo* a = list; a; a = a->ai_next)
    {
        if (a->ai_family != AF_INET || !a->ai_addr || a->ai_addrlen < sizeof(sockaddr_in))
            continue;
        sockaddr_in sin;
        memcpy(&sin, a->ai_addr, sizeof sin);
        // s_addr is in network byte order, so the first number of the dotted form lands in
        // octets[0].
        memcpy(out.octets, &sin.sin_addr.s_addr, 4);
        found = true;
        break;
    }
    freeaddrinfo(list);
    return found;
}

} // namespace

bool NetStartup()
{
    return true;
}

void NetCleanup() {}

// Checks length and characters alone. A dotted IPv4 address passes as well; a colon or any
// non-ASCII byte is refused.
bool IsValidHostName(const std::string& name)
{
    if (name.empty() || name.size() > 253)
        return false;
    for (char c : name)
    {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '-' || c == '_' || c == '.';
        if (!ok)
            return false;
    }
    return true;
}

LookupHandle StartHostLookup(const std::string& name, WindowHandle window, uint32_t msg)
{
    uint32_t id = 0;
    {
        std::lock_guard<std::mutex> lock(gLookupMutex);
        id = gNextLookup++;
        if (gNextLookup == 0)
            gNextLookup = 1;
        // The entry must exist before the thread starts; a quick thread would otherwise take its
        // absence for a cancellation.
        gLookups[id] = LookupRec{};
    }
    const bool started = Thread::StartDetached(
        [id, name, window, msg]
        {
            Ipv4Address address;
            const bool found = Resolve(name, address);
            {
                std::lock_guard<std::mutex> lock(gLookupMutex);
                auto it = gLookups.find(id);
                if (it == gLookups.end())
                    return; // cancelled
                it->second.done = true;
                it->second.found = found;
                it->second.address = address;
            }
            // Posted after the answer is stored, so whoever handles the message finds it done. If
            // posting fails, nobody will be told to collect the answer, and the entry is dropped.
            if (!PostMessage(window, msg, id, found ? kLookupOk : kLookupNotFound))
            {
                std::lock_guard<std::mutex> lock(gLookupMutex);
                gLookups.erase(id);
            }
        });
    if (!started)
    {
        std::lock_guard<std::mutex> lock(gLookupMutex);
        gLookups.erase(id);
        return LookupHandle::None;
    }
    return static_cast<LookupHandle>(id);
}

// False for an unknown, unfinished or failed lookup alike, with out left untouched. A finished
// entry is removed even when it failed, so an answer can be taken once.
bool TakeLookupResult(LookupHandle handle, Ipv4Address& out)
{
    std::lock_guard<std::mutex> lock(gLookupMutex);
    auto it = gLookups.find(static_cast<uint32_t>(handle));
    if (it == gLookups.end() || !it->second.done)
        return false;
    const bool found = it->second.found;
    if (found)
        out = it->second.address;
    gLookups.erase(it);
    return found;
}

// Does not interrupt the resolving thread; its late answer is discarded. A message already posted
// may still arrive, and TakeLookupResult then returns false.
void CancelLookup(LookupHandle handle)
{
    std::lock_guard<std::mutex> lock(gLookupMutex);
    gLookups.erase(static_cast<uint32_t>(handle));
}

Socket OpenTcpSocket()
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    return fd < 0 ? Socket::Invalid : static_cast<Socket>(fd);
}

bool Connect(Socket socket, const Ipv4Address& address, uint16_t port, uint32_t timeoutMs)
{
    const int fd = static_cast<int>(socket);
    if (fd < 0)
        return false;
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_port = htons(port);
    memcpy(&sin.sin_addr.s_addr, address.octets, 4);
    int r = connect(fd, reinterpret_cast<const sockaddr*>(&sin), sizeof sin);
    if (r == 0)
        return true;
    // An interrupted connect carries on in the background just like one in progress, so both go on
    // to the wait.
    if (errno != EINPROGRESS && errno != EINTR)
        return false;
    if (!WaitWritable(fd, deadline))
        return false;
    int error = 0;
    socklen_t length = sizeof error;
    // Writability says just that the attempt ended; SO_ERROR says how, with 0 for connected.
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return false;
    return error == 0;
}

// The deadline covers the whole buffer and is consulted when the socket cannot take more. On
// false, part of the data may already have been sent.
bool SendAll(Socket socket, const void* data, size_t size, uint32_t timeoutMs)
{
    const int fd = static_cast<int>(socket);
    if (fd < 0)
        return false;
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    const char* p = static_cast<const char*>(data);
    size_t left = size;
    while (left > 0)
    {
        // MSG_NOSIGNAL turns a send to a closed connection into an error instead of a SIGPIPE,
        // which by default ends the process.
        const ssize_t n = send(fd, p, left, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0)
        {
            p += n;
            left -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        {
            if (!WaitWritable(fd, deadline))
                return false;
            continue;
        }
        return false;
    }
    return true;
}

int Receive(Socket socket, void* data, size_t size)
{
    const int fd = static_cast<int>(socket);
    if (fd < 0)
        return kReceiveFailed;
    // Keeps the byte count within the int returned.
    if (size > INT_MAX)
        size = INT_MAX;
    const ssize_t n = recv(fd, data, size, MSG_DONTWAIT);
    // For a non-zero size, 0 means the peer has closed its sending side.
    if (n >= 0)
        return static_cast<int>(n);
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        return kReceiveWouldBlock;
    return kReceiveFailed;
}

void CloseSocket(Socket socket)
{
    const int fd = static_cast<int>(socket);
    if (fd >= 0)
        close(fd);
}

uint16_t WebPort()
{
    const uint16_t port = gWebPort.load();
    return port ? port : 80;
}

void SetWebPortForTests(uint16_t port)
{
    gWebPort.store(port);
}

} // namespace plat
