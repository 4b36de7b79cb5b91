#include "engine/DebugLog.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/System.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

// The sanitizers' settings travel with the binaries: ctest's discovered tests receive only the first entry
// of an environment list. The leak checker's view of dynamic TLS is off: with this toolchain it can read a
// stale entry of a driver library's TLS at exit and abort the check.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1:intercept_"
           "tls_get_addr=0";
}
extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}
extern "C" const char* __lsan_default_options()
{
    return "suppressions=" MOPPLET_LSAN_SUPP ":print_suppressions=0";
}

namespace
{
// Constant-initialised: filled before any other initialisation runs.
char gDataHome[4096];
pid_t gDataHomeOwner = 0;

// Last of all at exit, and only by the process that made it (not by forked children).
void RemoveDataHome()
{
    if (getpid() != gDataHomeOwner)
        return;
    std::error_code ignored;
    std::filesystem::remove_all(gDataHome, ignored);
}
} // namespace

// Every test program keeps what the engine writes in a data home of its own, never in the user's: this runs
// before the engine's own start-up makes its data folder there. Programs it starts inherit it.
__attribute__((constructor(101))) static void UseATemporaryDataHome()
{
    const char* tmp = getenv("TMPDIR");
    std::snprintf(gDataHome, sizeof gDataHome, "%s/mopplet-data-home-XXXXXX",
                  tmp && tmp[0] == '/' ? tmp : "/tmp");
    if (mkdtemp(gDataHome) == nullptr)
    {
        std::fprintf(stderr, "cannot make a temporary data home\n");
        std::abort();
    }
    setenv("XDG_DATA_HOME", gDataHome, 1);
    gDataHomeOwner = getpid();
    std::atexit(RemoveDataHome);
}

int main(int argc, char** argv)
{
    // Headless unless a test says otherwise.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // llvmpipe draws in the thread that asks: ctest already keeps every core busy with a test each, and the
    // rasteriser's own threads only add their hand-overs.
    setenv("LP_NUM_THREADS", "0", 0);
    testing::InitGoogleTest(&argc, argv);
    // A headless box cannot show and answers Failed; recording that answer spares the box process, a whole
    // sanitizer start-up for every missing file of a bare test game. Tests that watch boxes nest their own.
    plat::MessageBoxRecorder unshownBoxes(plat::BoxAnswer::Failed);
    // Files are written whole and renamed as ever, but not flushed to the disk: a suite writes thousands of
    // them. The tests about durability ask for the flush (support/DurableWrites.h).
    plat::SetDurableWritesForTests(false);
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
