// Faults on purpose in the way its first argument names; restarted as the report-only process, it
// writes the crash text (and with MOPPLET_CRASH_SEND the outcome of sending it) to MOPPLET_CRASH_OUT and
// closes the report window.
#include "engine/App.h"
#include "engine/crash/CrashReporter.h"
#include "platform/Files.h"
#include "platform/Net.h"
#include "platform/Thread.h"
#include "platform/Window.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace
{

const char* Env(const char* name)
{
    const char* value = getenv(name);
    return value ? value : "";
}

[[gnu::noinline]] void Fault()
{
    // An address in the unmapped first page, which no sanitizer check stops before the store.
    *reinterpret_cast<volatile int*>(uintptr_t{8}) = 1;
}

volatile bool gKeepGoing = true;

// An application whose crash reports carry a text of its own, which changes while it runs.
class ExtendedApp : public App
{
public:
    String GetExtendedInfo() override { return mInfo; }
    String mInfo;
};

// Runs until the stack is used up; the fault then arrives with no stack left but the alternate one.
[[gnu::noinline]] int Overflow(int depth)
{
    volatile char pad[512];
    pad[0] = static_cast<char>(depth);
    return gKeepGoing ? Overflow(depth + 1) + pad[0] : 0;
}

void DriveReportWindow(CrashReporter& reporter)
{
    static int step = 0;
    const bool send = std::string(Env("MOPPLET_CRASH_SEND")) == "1";
    std::ofstream out(Env("MOPPLET_CRASH_OUT"), std::ios::binary | std::ios::app);
    if (step == 0)
    {
        out << reporter.mCrashText.c_str() << "\n";
        if (send)
        {
            reporter.Command(CrashWindow::kSendButton);
            reporter.Command(CrashWindow::kSendButton);
        }
        step = 1;
    }
    if (!send || reporter.mResultShown)
    {
        if (send)
            out << reporter.View()->GetText(CrashWindow::kStatusBox).c_str() << "\n";
        reporter.mCloseRequested = true;
    }
}

} // namespace

int main(int argc, char** argv)
{
    App::SetProcessArguments(argc, argv);
    if (*Env("MOPPLET_CRASH_FOLDER"))
    {
        plat::SetProgramFolder(Env("MOPPLET_CRASH_FOLDER"));
        plat::SetDataFolder(plat::ProgramFolder());
    }
    if (*Env("MOPPLET_CRASH_PORT"))
        plat::SetWebPortForTests(static_cast<uint16_t>(atoi(Env("MOPPLET_CRASH_PORT"))));
    CrashReporter::SetLoopHookForTests(DriveReportWindow);
    plat::InitVideo();

    const std::string mode = argc > 1 ? argv[1] : "";
    ExtendedApp* extended = mode == "extended" ? new ExtendedApp() : nullptr;
    App* app = extended ? extended : new App();
    app->SetName("Mopplet Prime");
    app->SetVersion("1.0");
    app->mAllowErrorReports = true;
    if (mode == "main")
        Fault();
    else if (extended)
    {
        // What the last update saw is what the fault reports.
        extended->mInfo = "Title screen";
        extended->Update();
        extended->mInfo = "Level 3, 1200 points";
        extended->Update();
        Fault();
    }
    else if (mode == "thread")
    {
        plat::Thread thread;
        thread.Start([] { Fault(); });
        thread.Join();
    }
    else if (mode == "overflow")
    {
        plat::Thread thread;
        thread.Start([] { Overflow(0); });
        thread.Join();
    }
    else if (mode == "abort")
        abort();
    else if (!mode.empty() && mode[0] == '-')
        app->Init(nullptr); // the mode is the command line: "-crash" reports, anything else starts
    delete app;
    return 0;
}
