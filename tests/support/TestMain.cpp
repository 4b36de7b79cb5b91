#include "engine/DebugLog.h"
#include "platform/System.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // ctest runs every test as its own process in one folder: each keeps its own log, so a test that
    // reads the log back never sees another's truncation.
    const std::string log =
        (std::filesystem::current_path() / ("DEBUG-" + std::to_string(plat::ProcessId()) + ".TXT")).string();
    gDebugLog.MoveTo(log);
    const int result = RUN_ALL_TESTS();
    // Off before the file goes, so the closing banner does not write it again.
    gDebugLog.mEnabled = false;
    std::remove(log.c_str());
    return result;
}
