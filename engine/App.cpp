#include "engine/App.h"

#include "platform/Instance.h"

App* gApp = nullptr;

namespace
{
std::string gProcessArguments;
}

void App::SetProcessArguments(int argc, const char* const* argv)
{
    gProcessArguments.clear();
    for (int i = 1; i < argc; ++i)
    {
        if (i > 1)
            gProcessArguments += ' ';
        gProcessArguments += argv[i];
    }
}

App::App()
{
    gApp = this;
}

App::~App()
{
    if (gApp == this)
        gApp = nullptr;
}

void App::Update() {}
void App::BeginFrame() {}
void App::Draw() {}
void App::EndFrame() {}
void App::Init(InstanceHandle instance)
{
    mInstance = instance;
}
void App::SetName(const String& name)
{
    mName = name;
    SetTitle(name);
}
void App::SetTitle(const String& title)
{
    mTitle = title;
}
void App::SetVersion(const String& version)
{
    mVersion = version;
}
void App::CreateCursors() {}
void App::Shutdown()
{
    mQuit = true;
}
void App::CreateAppWindow() {}
void App::SetCursor(plat::CursorHandle cursor)
{
    mCursor = cursor;
}
void App::UpdateCursor() {}
void App::SetActive(bool active)
{
    mActive = active;
}
void App::MouseMove(int, int) {}
void App::MouseDrag(int, int) {}
void App::MouseDown(int, int, int) {}
void App::MouseDoubleClick(int, int, int) {}
void App::MouseUp(int, int, int) {}
void App::ReleaseMouse() {}
void App::KeyDown(int) {}
void App::KeyUp(int) {}
void App::KeyChar(int) {}
bool App::OpenURL(const String&)
{
    return false;
}
bool App::FilterMessage(plat::WindowHandle, uint32_t, uint32_t, int32_t)
{
    return false;
}
String App::GetExtendedInfo()
{
    return String("");
}
void App::Restart()
{
    mRestart = true;
    Shutdown();
}
void App::ProcessInputQueue() {}
void App::HandleMessage(plat::WindowHandle, uint32_t, uint32_t, int32_t) {}
void App::Run() {}
void App::RunFrame() {}
void App::PumpMessages() {}
void App::ResetTimer() {}
void App::SetUpdateRate(int perSecond)
{
    mUpdateRate = perSecond;
}
void App::RequestUpdateRate(int perSecond)
{
    mRequestedRate = perSecond;
}
void App::Lock(bool enter)
{
    if (enter)
        mLock.Enter();
    else
        mLock.Leave();
}
void App::QueueMessage(plat::WindowHandle, uint32_t, uint32_t, int32_t) {}
int32_t App::WindowProc(const plat::Message& message)
{
    return plat::DefaultWindowProc(message);
}
void App::CheckCacheVersion() {}
bool App::IsUpdateCheckDue(bool)
{
    return false;
}
void App::LoaderThreadProc(App*) {}
void App::ApplyRequestedRate() {}
void App::DrawFrame(bool) {}
