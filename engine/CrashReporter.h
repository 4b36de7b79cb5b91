// The crash reporter: captures a fault and reports it. This cut installs nothing yet.
#pragma once

class CrashReporter
{
public:
    CrashReporter() = default;
    virtual ~CrashReporter() = default;
    CrashReporter(const CrashReporter&) = delete;
    CrashReporter& operator=(const CrashReporter&) = delete;

    // Called by every new application object.
    void Install();
    // "-crash" on the command line: handled as a fault at this point would be.
    void HandleCrashSwitch();

    bool mInstalled = false;
};

extern CrashReporter gCrashReporter;
