/*
 * Runs a scripted HTTP server on a loopback port for tests, and provides a port that refuses
 * connections. One background thread accepts clients one after another, records each request and
 * then plays a script of delayed reply pieces. The recorded requests are shared with the test
 * thread under mMutex, and mChanged wakes a test waiting for them. Blocking waits are cut into
 * short polls that check mStop, so the destructor can end the thread.
 */
#include "net/TestHttpServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace web_test
{
namespace
{

// Binding to port 0 lets the system pick a free port, which getsockname then reads back. On
// success the caller owns the descriptor; on failure the result is -1 and port is left unchanged.
int ListenOnLoopback(uint16_t& port, bool listening)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sin.sin_port = 0;
    socklen_t length = sizeof sin;
    if (bind(fd, reinterpret_cast<sockaddr*>(&sin), sizeof sin) != 0 || (listening && listen(fd, 8) != 0) ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&sin), &length) != 0)
    {
        close(fd);
        return -1;
    }
    port = ntohs(sin.sin_port);
    return fd;
}

// Waits up to ms for fd to become readable; true when it did.
bool Readable(int fd, int ms)
{
    pollfd p{fd, POLLIN, 0};
    // A hangup or error also counts as readable, and the recv that follows reports it.
    return poll(&p, 1, ms) > 0;
}

} // namespace

TestHttpServer::TestHttpServer(std::vector<Script> scripts) : mScripts(std::move(scripts))
{
    // The socket listens before the thread starts, so a client may connect as soon as the
    // constructor returns. If this fails, no thread is started.
    mListen = ListenOnLoopback(mPort, true);
    if (mListen >= 0)
        mThread = std::thread([this] { Serve(); });
}

TestHttpServer::~TestHttpServer()
{
    // The thread is joined before the listening socket is closed, because Serve still polls that
    // descriptor until it sees mStop.
    mStop = true;
    if (mThread.joinable())
        mThread.join();
    if (mListen >= 0)
        close(mListen);
}

std::vector<std::string> TestHttpServer::Requests()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mRequests;
}

bool TestHttpServer::WaitForRequests(size_t count)
{
    std::unique_lock<std::mutex> lock(mMutex);
    // Returns at once if enough requests are already recorded, and false after ten seconds without
    // them. Requests are recorded before their reply is played, so the reply may still be under
    // way.
    return mChanged.wait_for(lock, std::chrono::seconds(10), [&] { return mRequests.size() >= count; });
}

// Sleeps in 2 ms steps so that a long delay ends soon after mStop is set; false means the server
// is stopping.
bool TestHttpServer::Pause(int ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!mStop && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return !mStop;
}

void TestHttpServer::Serve()
{
    size_t served = 0;
    while (!mStop)
    {
        if (!Readable(mListen, 20))
            continue;
        const int fd = accept4(mListen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        std::string request;
        // A bounded read of the request: up to its blank line, the client's close or 64 KiB.
        while (!mStop && request.find("\r\n\r\n") == std::string::npos && request.size() < 65536)
        {
            if (!Readable(fd, 20))
                continue;
            char buffer[4096];
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            request.append(buffer, static_cast<size_t>(n));
        }
        {
            std::lock_guard<std::mutex> lock(mMutex);
            // Recorded even if the client closed early, so an entry may be partial or empty.
            mRequests.push_back(request);
        }
        mChanged.notify_all();
        // Connections past the last script repeat it: with two scripts the order is 0, 1, 1, and
        // so on.
        Play(fd, mScripts.empty() ? Script{} : mScripts[std::min(served, mScripts.size() - 1)]);
        close(fd);
        ++served;
    }
}

void TestHttpServer::Play(int fd, const Script& script)
{
    for (const ReplyPiece& piece : script.pieces)
    {
        if (!Pause(piece.delayMs))
            return;
        size_t sent = 0;
        while (sent < piece.data.size())
        {
            // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a vanished
            // client into an error return instead of a SIGPIPE that would end the process.
            const ssize_t n = send(fd, piece.data.data() + sent, piece.data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return; // the client went away
            sent += static_cast<size_t>(n);
        }
    }
    if (!script.hang)
        return;
    // Holds the connection open without replying further, discarding what arrives, until the
    // client closes or the server stops.
    while (!mStop)
    {
        if (!Readable(fd, 20))
            continue;
        char buffer[256];
        if (recv(fd, buffer, sizeof buffer, 0) <= 0)
            return; // the client closed
    }
}

// Bound and never listening: a connection to it is refused. The port is set in the body, after the
// members' own initialisers, which would otherwise reset it.
ClosedPort::ClosedPort()
{
    mFd = ListenOnLoopback(mPort, false);
}

// The descriptor is held for the object's lifetime, which keeps the port from being handed to
// another socket.
ClosedPort::~ClosedPort()
{
    if (mFd >= 0)
        close(mFd);
}

} // namespace web_test
