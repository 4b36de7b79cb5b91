// Process entry: one application object after another, for as long as the last one asked for a restart.
#include "engine/DebugLog.h"
#include "game/GameApp.h"
#include "platform/Window.h"

int main(int argc, char** argv)
{
    App::SetProcessArguments(argc, argv);
    if (!plat::InitVideo())
        gDebugLog.Log("Video could not start: %s", plat::VideoError().c_str());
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
