// The application object: construction, start-up, the cache folder, the update-check test, shut-down,
// restart and destruction. The loop is in AppLoop.cpp, the window and the input queue in AppInput.cpp,
// the mouse and the cursors in AppMouse.cpp.
#include "engine/App.h"

#include "engine/DebugLog.h"
#include "engine/audio/Audio.h"
#include "engine/base/Random.h"
#include "engine/crash/CrashReporter.h"
#include "engine/files/IOBuffer.h"
#include "engine/files/Registry.h"
#include "engine/files/WriteFailureNotice.h"
#include "engine/graphics/Graphics.h"
#include "platform/Files.h"
#include "platform/Instance.h"
#include "platform/System.h"

#include <string>
#include <strings.h>
#include <vector>

App* gApp = nullptr;

namespace
{

// The arguments after the program's own path, lower-cased: one by one, and joined by spaces.
std::vector<std::string> gArguments;
std::string gCommandLine;

constexpr const char* kCacheInfo = "cached\\cacheinfo.cfg";
constexpr int64_t kFirstCheckBackdate = 2160000; // 25 days
constexpr int64_t kCheckInterval = 2592000;      // 30 days

// The lock ClaimInstance took, until an application object of that name takes it over.
struct InstanceClaim
{
    std::string mutexName;
    std::unique_ptr<plat::Instance> lock;
    plat::Instance::Result held = plat::Instance::Result::Failed;
};
InstanceClaim gClaim;

String MutexName(const String& name)
{
    return FormatString("%sMutex", name.c_str());
}

String NotifyName(const String& name)
{
    return FormatString("%sNotify", name.c_str());
}

bool EqualNoCase(const String& a, const String& b)
{
    String la(a.c_str());
    String lb(b.c_str());
    la.ToLower();
    lb.ToLower();
    return la == lb;
}

} // namespace

void App::SetProcessArguments(int argc, const char* const* argv)
{
    gArguments.clear();
    gCommandLine.clear();
    for (int i = 1; i < argc; ++i)
    {
        if (argv[i] == nullptr)
            continue;
        std::string argument = argv[i];
        for (char& c : argument)
        {
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        }
        if (!gCommandLine.empty())
            gCommandLine += ' ';
        gCommandLine += argument;
        gArguments.push_back(std::move(argument));
    }
}

bool App::HasSwitch(const char* name)
{
    if (name == nullptr)
        return false;
    for (const std::string& argument : gArguments)
    {
        if (strcasecmp(argument.c_str(), name) == 0)
            return true;
    }
    return false;
}

App::App()
{
    // A run begins: its first failed write of the player's data is told, and settings files are looked at
    // afresh (tests build several in a process).
    gWriteFailureNotice.Reset();
    Registry::ForgetKeptFiles();
    gGraphics.Reset();
    MakeFolders("Profiles\\");
    gApp = this;
    mInstanceStamp = gRandom.Get(999999, true);
    mStartTick = plat::GetTickCount();
    gCrashReporter.Install();
    SetName("Unnamed App");
    mArrowCursor = plat::LoadSystemCursor(plat::SystemCursor::Arrow);
    mWaitCursor = plat::LoadSystemCursor(plat::SystemCursor::Wait);
    mHandCursor = plat::LoadSystemCursor(plat::SystemCursor::Hand);
    mTextCursor = plat::LoadSystemCursor(plat::SystemCursor::IBeam);
    SetCursor(mArrowCursor);
}

App::~App()
{
    mLoaderThread.Join();
    if (mMutex && mRestart && mInstanceClaimed)
    {
        // The restarted game is the same copy: no other may slip in before the next object is built.
        gClaim.lock = std::move(mMutex);
    }
    else if (mMutex)
    {
        mMutex->Release();
        mMutex.reset();
    }
    mGadgets.Purge();
    gAudio.Shutdown();
    gGraphics.Shutdown();
    for (int i = 0; i < mInputQueue.mCount; ++i)
        delete mInputQueue.Get<plat::Message>(i);
    mInputQueue.Clear();
    if (plat::IsWindow(mWindow))
        plat::DestroyWindow(mWindow);
    mWindow = plat::WindowHandle::None;
    for (plat::CursorHandle* cursor :
         {&mArrowCursor, &mWaitCursor, &mHandCursor, &mTextCursor, &mDragCursor, &mInvisibleCursor})
    {
        if (*cursor != plat::CursorHandle::None)
            plat::DestroyCursor(*cursor);
        *cursor = plat::CursorHandle::None;
    }
    if (gApp == this)
        gApp = nullptr;
}

void App::Init(InstanceHandle instance)
{
    mInstance = instance;
    mCommandLine = gCommandLine.c_str();
    if (HasSwitch("-crash"))
        gCrashReporter.HandleCrashSwitch();

    CreateCursors();
    CheckCacheVersion();

    const String notifyName = NotifyName(mName);
    const String mutexName = MutexName(mName);
    mNotifyMessage = plat::RegisterMessage(notifyName.c_str());
    plat::Instance::Result held = gClaim.held;
    if (gClaim.lock && gClaim.mutexName == mutexName.c_str())
    {
        mMutex = std::move(gClaim.lock);
        mInstanceClaimed = true;
    }
    else
    {
        auto instanceLock = std::make_unique<plat::Instance>(mutexName.c_str(), notifyName.c_str());
        held = instanceLock->Acquire();
        if (held == plat::Instance::Result::AlreadyRunning)
        {
            // The running game's log stays as it is: this process never opens it.
            instanceLock->Notify();
            plat::ExitProcess(0);
        }
        mMutex = std::move(instanceLock);
    }
    gDebugLog.Open();
    if (!mMutex->RefusedFolder().empty())
        gDebugLog.Log("The runtime folder %s is not the player's own or is open to others; the instance lock "
                      "is kept in the data folder",
                      mMutex->RefusedFolder().c_str());
    if (!mMutex->LockFileFailure().empty())
        gDebugLog.Log("The instance lock file cannot be made (%s)", mMutex->LockFileFailure().c_str());
    if (held == plat::Instance::Result::Failed)
        gDebugLog.Log("No instance lock could be held: a second start would run beside this one");
    // Not only when a write fails: the run may write nothing of the player's before it ends.
    gWriteFailureNotice.ReportRefusedFolder();
    // Writes cut short by a kill leave their temporary files behind; those of other running instances stay.
    if (const int stale = plat::RemoveStaleTemporaryFiles(); stale > 0)
        gDebugLog.Log("Removed %d temporary files left by unfinished writes", stale);

    CreateAppWindow();
    if (mMutex && mNotifyMessage != 0)
        mMutex->Listen(mNotifyMessage);

    if (!gGraphics.Init(mWindow))
        Shutdown();
    gAudio.Init(mWindow);
}

void App::ClaimInstance(const String& name)
{
    const String mutexName = MutexName(name);
    auto lock = std::make_unique<plat::Instance>(mutexName.c_str(), NotifyName(name).c_str());
    const plat::Instance::Result held = lock->Acquire();
    if (held == plat::Instance::Result::AlreadyRunning)
    {
        // Before anything of the data folder is touched, so a folder the running copy owns, a read-only one
        // or one of another version's caches, is left exactly as it is.
        lock->Notify();
        plat::ExitProcess(0);
    }
    gClaim.mutexName = mutexName.c_str();
    gClaim.lock = std::move(lock);
    gClaim.held = held;
}

void App::SetName(const String& name)
{
    mName = name;
    SetTitle(name);
}

void App::SetTitle(const String& title)
{
    mTitle = title;
    if (plat::IsWindow(mWindow))
        plat::SetWindowCaption(mWindow, mTitle.c_str());
}

void App::SetVersion(const String& version)
{
    mVersion = version;
}

void App::Shutdown()
{
    if (mQuit)
        return;
    mQuit = true;
    if (plat::IsWindow(mWindow))
        plat::DestroyWindow(mWindow);
}

void App::Restart()
{
    mRestart = true;
    Shutdown();
}

String App::GetExtendedInfo()
{
    return String("");
}

void App::Lock(bool enter)
{
    if (enter)
        mLock.Enter();
    else
        mLock.Leave();
}

void App::CheckCacheVersion()
{
    if (!mUseCache)
    {
        DeleteFolder("cached");
        return;
    }
    Registry info;
    info.Load(kCacheInfo);
    RegistryEntry* entry = info.Find("Version");
    if (entry == nullptr || entry->mValue.IsNull() || !EqualNoCase(entry->mValue, mVersion))
    {
        info.Close();
        DeleteFolder("cached");
        MakeFolders("cached\\");
        info.Load(kCacheInfo);
    }
    info.SetString("Version", mVersion.c_str());
    if (!info.Save())
        gDebugLog.Log("Could not write %s", kCacheInfo);
}

bool App::IsUpdateCheckDue(bool remember)
{
    if (!mUpdateChecksAllowed)
        return false;
    Registry config;
    config.Load(kSettingsFile);
    const int64_t now = plat::SecondsSince1970();
    bool due = false;
    if (config.Find("App::LastUpdate") == nullptr)
    {
        config.SetInt64("App::LastUpdate", now - kFirstCheckBackdate);
    }
    // Compared without taking the difference: the stored time may be anything an edited file holds.
    else if (config.GetInt64("App::LastUpdate") > now - kCheckInterval)
    {
        if (remember)
            config.SetInt64("App::LastUpdate", now);
    }
    else
    {
        config.SetInt64("App::LastUpdate", now);
        due = true;
    }
    config.Save();
    return due;
}
