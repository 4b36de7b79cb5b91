// The application object: the window, the fixed-rate loop and the loader thread, the input queue, mouse
// routing and cursors, the lock, the top-level gadgets and the background objects. Exactly one exists at
// a time and gApp points to it; the game derives its own class and replaces the hooks it needs.
#pragma once

#include "engine/ObjectManager.h"
#include "engine/base/List.h"
#include "engine/base/Point.h"
#include "engine/base/String.h"
#include "engine/gui/GadgetManager.h"
#include "platform/Messages.h"
#include "platform/Thread.h"
#include "platform/Window.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

class Gadget;

namespace plat
{
class Instance;
}

// What stands for the module instance handed to Init; this platform has none and passes null.
using InstanceHandle = void*;

// Mouse button numbers as the gadgets receive them.
constexpr int kButtonLeft = -1;
constexpr int kButtonMiddle = 0;
constexpr int kButtonRight = 1;

// The far-away point used to make every gadget lose its hover and to end a press nobody should act on.
constexpr int kMouseAway = -9999;

class App
{
public:
    App();
    virtual ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Virtual operations, in slot order.
    virtual void Update();
    virtual void PostUpdate() {}
    virtual void BeginFrame();
    virtual void Draw();
    virtual void EndFrame();
    virtual void DrawBackground() {}
    virtual void DrawOverlay() {}
    virtual void Init(InstanceHandle instance);
    virtual void SetName(const String& name);
    virtual void SetTitle(const String& title);
    virtual void SetVersion(const String& version);
    virtual void CreateCursors();
    virtual void Shutdown();
    virtual void CreateAppWindow();
    virtual void SetCursor(plat::CursorHandle cursor);
    virtual void UpdateCursor();
    virtual void SetActive(bool active);
    virtual void LoadResources() {}
    virtual void LoadingFinished() {}
    virtual void MouseMove(int x, int y);
    virtual void MouseDrag(int x, int y);
    virtual void MouseDown(int x, int y, int button);
    virtual void MouseDoubleClick(int x, int y, int button);
    virtual void MouseUp(int x, int y, int button);
    virtual void ReleaseMouse();
    virtual void KeyDown(int key);
    virtual void KeyUp(int key);
    virtual void KeyChar(int ch);
    virtual bool OpenURL(const String& url);
    virtual bool FilterMessage(plat::WindowHandle window, uint32_t msg, uint32_t wParam, int32_t lParam);
    virtual String GetExtendedInfo();
    virtual void Restart();
    virtual void ProcessInputQueue();
    virtual void HandleMessage(plat::WindowHandle window, uint32_t msg, uint32_t wParam, int32_t lParam);

    // Non-virtual operations.
    void Run();
    // Run's start (loader thread, priority, clock) without its passes, for callers that run them.
    void BeginRun();
    void RunFrame();
    void PumpMessages();
    void ResetTimer();
    // Main thread: applies the rate and resets the clock at once. The loader thread asks instead
    // (RequestUpdateRate), because its reset could otherwise race the main loop's update count.
    void SetUpdateRate(int perSecond);
    void RequestUpdateRate(int perSecond);
    void Lock(bool enter);
    void QueueMessage(plat::WindowHandle window, uint32_t msg, uint32_t wParam, int32_t lParam);
    int32_t WindowProc(const plat::Message& message);
    bool IsMouseDown() const { return mButtonsDown > 0; }
    void CheckCacheVersion();
    bool IsUpdateCheckDue(bool remember);

    // The process arguments after the program's own path; main passes them before building the App.
    static void SetProcessArguments(int argc, const char* const* argv);
    // A switch ("-crash", "-hwtest") is a whole argument, compared without regard to case.
    static bool HasSwitch(const char* name);
    // Makes this process the one running copy of the application of that name before anything in the data
    // folder is read, written or made: when a copy of this user's runs already, it is told to come forward
    // and the process ends with code 0, with no window and no box. main calls it before it builds the first
    // application object; Init takes the lock over (without it, Init checks for itself), and a restart
    // hands it on to the next object.
    static void ClaimInstance(const String& name);

    // Fields, in declaration order.
    std::atomic<bool> mLoading{false};
    std::atomic<bool> mQuit{false};
    std::atomic<int32_t> mUpdateRate{100};
    uint32_t mStartTick = 0;
    String mName;
    String mVersion = String(".01alpha");
    String mTitle;
    bool mActive = true;
    // The window could be seen at the last pass that would draw.
    bool mWindowSeen = true;
    InstanceHandle mInstance = nullptr;
    plat::WindowHandle mWindow = plat::WindowHandle::None;
    plat::CursorHandle mCursor = plat::CursorHandle::None;
    plat::CursorHandle mArrowCursor = plat::CursorHandle::None;
    plat::CursorHandle mWaitCursor = plat::CursorHandle::None;
    plat::CursorHandle mHandCursor = plat::CursorHandle::None;
    plat::CursorHandle mTextCursor = plat::CursorHandle::None;
    plat::CursorHandle mDragCursor = plat::CursorHandle::None;
    plat::CursorHandle mInvisibleCursor = plat::CursorHandle::None;
    // Objects may be built on the loader thread too.
    std::atomic<int32_t> mNextObjectID{0};
    std::atomic<bool> mLoaded{false};
    std::atomic<bool> mJustLoaded{false};
    std::atomic<int32_t> mLoadTotal{100};
    std::atomic<int32_t> mLoadDone{0};
    GadgetManager mGadgets;
    ObjectManager mObjects;
    Point mMouse;
    int32_t mButtonsDown = 0;
    Gadget* mCaptureGadget = nullptr;
    Gadget* mKeyboardFocus = nullptr;
    bool mAllowErrorReports = false;
    // Graphics::Shutdown notes device objects still alive (in the log) only when set.
    bool mWarnLeakedDeviceObjects = true;
    bool mUpdateChecksAllowed = true;
    bool mSuspendWhenInactive = false;
    bool mRestart = false;
    bool mTogglingFullscreen = false;
    plat::RecursiveLock mLock;
    List mInputQueue;
    bool mUseCache = false;
    uint32_t mTimerStart = 0;
    int32_t mUpdatesDone = 0;
    int32_t mUpdateCount = 0;
    bool mTimerReset = false;
    float mUpdatesDue = 0.0f;
    uint32_t mCurrentMessage = 0;
    String mCommandLine;
    bool mMuteNotifications = false;
    int32_t mInstanceStamp = 0;
    std::unique_ptr<plat::Instance> mMutex;
    uint32_t mNotifyMessage = 0;
    // A rate the loader thread asked for, applied by the main thread at its next pass; 0 when none.
    std::atomic<int32_t> mRequestedRate{0};

private:
    static void LoaderThreadProc(App* app);
    // Joined before the application goes, so no loader outlives it (not even in its last instructions).
    plat::Thread mLoaderThread;
    void ApplyRequestedRate();
    void DrawFrame(bool presentInsideLock);
    // Ends the process when the loader has not returned within a bound after the quit was first seen.
    void BoundQuitWhileLoading();
    bool mQuitWhileLoadingSeen = false;
    std::chrono::steady_clock::time_point mQuitWhileLoadingSince;
    // mMutex is the lock ClaimInstance took.
    bool mInstanceClaimed = false;
};

extern App* gApp;
