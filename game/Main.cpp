// Process entry: one application object after another, for as long as the last one asked for a restart.
#include "engine/crash/CrashReporter.h"
#include "game/GameApp.h"
#include "platform/Fault.h"
#include "platform/Thread.h"
#include "platform/Window.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    App::SetProcessArguments(argc, argv);
    if (!plat::InitVideo())
    {
        // Nothing can be shown, not even a box: one line says why, and the process ends before it has
        // written anything.
        std::fprintf(stderr, "cannot open a window: %s\n", plat::VideoError().c_str());
        plat::ExitProcess(1);
    }
    // A process restarted after a fault only shows the report: no application object, no instance check.
    std::string record;
    if (plat::IsFaultReportProcess(&record))
        gCrashReporter.RunReportProcess(record);
    // Before the game's object, whose building reads and writes the data folder: a second copy leaves it as
    // it is.
    App::ClaimInstance(GameApp::kName);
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
