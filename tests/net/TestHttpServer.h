// A small HTTP server on an ephemeral 127.0.0.1 port for the web tests. Each connection reads the request
// (up to its blank line), then plays its script: pieces of reply with pauses, then a close or a hang.
// Connection n plays script n (the last script repeats).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace web_test
{

struct ReplyPiece
{
    int delayMs = 0; // before this piece is sent
    std::string data;
};

struct Script
{
    std::vector<ReplyPiece> pieces;
    bool hang = false; // after the pieces: keep the connection open until the client closes it
};

class TestHttpServer
{
public:
    explicit TestHttpServer(std::vector<Script> scripts);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    uint16_t Port() const { return mPort; }
    // The requests read so far, in arrival order.
    std::vector<std::string> Requests();
    // Waits (at most 10 s) until count requests have been read.
    bool WaitForRequests(size_t count);

private:
    void Serve();
    void Play(int fd, const Script& script);
    bool Pause(int ms);

    std::vector<Script> mScripts;
    int mListen = -1;
    uint16_t mPort = 0;
    std::atomic<bool> mStop{false};
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::vector<std::string> mRequests;
    std::thread mThread;
};

// A port on 127.0.0.1 that is held, but nothing listens on: connecting is refused.
class ClosedPort
{
public:
    ClosedPort();
    ~ClosedPort();
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;
    uint16_t Port() const { return mPort; }

private:
    int mFd = -1;
    uint16_t mPort = 0;
};

} // namespace web_test
