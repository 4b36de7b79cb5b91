// Process entry: one application object after another, for as long as the last one asked for a restart.
#include "engine/CrashReporter.h"
#include "engine/DebugLog.h"
#include "game/GameApp.h"
#include "platform/Fault.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"

#include <string>

int main(int argc, char** argv)
{
    App::SetProcessArguments(argc, argv);
    if (!plat::InitVideo())
    {
        // Without a display the box text goes to standard error; the run then only ends its loading.
        gDebugLog.Log("Video could not start: %s", plat::VideoError().c_str());
        plat::ShowMessageBox(plat::WindowHandle::None,
                             "The display could not be opened (" + plat::VideoError() +
                                 ").  The program cannot continue.",
                             "Mopplet Prime", plat::BoxButtons::Ok, plat::BoxIcon::Error);
    }
    // A process restarted after a fault only shows the report: no application object, no instance check.
    std::string record;
    if (plat::IsFaultReportProcess(&record))
        gCrashReporter.RunReportProcess(record);
    bool restart = false;
    do
    {
        GameApp* app = new GameApp();
        app->Init(nullptr);
        app->Run();
        app->Shutdown();
        restart = app->mRestart;
        delete app;
    } while (restart);
    plat::ShutdownVideo();
    return 0;
}
