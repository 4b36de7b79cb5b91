// A private X server for one test: Xvfb on the first free display, with DISPLAY and SDL's video driver
// pointed at it for this process until the server object goes, which stops the server.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace testing_support
{

class XvfbServer
{
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // Starts the server and waits (bounded) until it accepts clients. False with the reason in Error. The
    // extra arguments go to Xvfb as they are ("-auth", file).
    bool Start(const std::string& screen = "1024x768x24", const std::vector<std::string>& extra = {});
    // A window manager (openbox) on the running server, until the server stops; waits (bounded) until it
    // has started. False with the reason in Error.
    bool StartWindowManager();
    // ":N" while running.
    const std::string& DisplayName() const { return mDisplay; }
    const std::string& Error() const { return mError; }

private:
    void Stop();
    void RestoreEnvironment();
    std::string ServerOutput() const;

    pid_t mPid = -1;
    pid_t mManagerPid = -1;
    std::string mDisplay;
    std::string mError;
    std::string mLogPath;
    bool mEnvironmentSet = false;
    bool mHadDisplay = false;
    std::string mOldDisplay;
    bool mHadDriver = false;
    std::string mOldDriver;
};

} // namespace testing_support
