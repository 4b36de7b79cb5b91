/*
 * Records that the reporter was installed and logs a requested crash report.
 */
#include "engine/CrashReporter.h"

#include "engine/DebugLog.h"

void CrashReporter::Install()
{
    mInstalled = true;
}

void CrashReporter::HandleCrashSwitch()
{
    gDebugLog.Log("Crash report requested from the command line; no report window exists yet");
}
