// Pumping the window layer until a request settles, and a client that records every status change.
#pragma once

#include "engine/net/WebClient.h"
#include "platform/Net.h"
#include "platform/Window.h"

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace web_test
{

struct Change
{
    int status;
    std::string text;
    bool operator==(const Change& other) const { return status == other.status && text == other.text; }
};

class RecordingClient : public WebClient
{
public:
    void StatusChanged() override { mChanges.push_back({mStatus, mText.c_str()}); }
    std::vector<Change> mChanges;
};

// Runs the message loop until done() holds or maxMs have passed (real time).
inline void PumpUntil(const std::function<bool()>& done, int maxMs = 10000)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
    while (!done() && std::chrono::steady_clock::now() < until)
    {
        plat::Message m;
        while (plat::PeekMessage(m))
            plat::DispatchMessage(m);
        if (!done())
            plat::WaitMessage(5);
    }
}

inline void PumpFor(int ms)
{
    PumpUntil([] { return false; }, ms);
}

// Sends web requests to a test server's port for the test's lifetime. Port 0 would send them to the machine's
// own port 80, whatever listens there: a test without a port of its own fails instead.
class WebPortScope
{
public:
    explicit WebPortScope(uint16_t port)
    {
        if (port == 0)
            throw std::runtime_error("the test has no loopback port of its own");
        plat::SetWebPortForTests(port);
    }
    ~WebPortScope() { plat::SetWebPortForTests(0); }
};

} // namespace web_test
