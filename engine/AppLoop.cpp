// The fixed-rate loop: passes, updates, sleeps and drawing; the loader thread and the frame clock.
#include "engine/App.h"

#include "engine/DebugLog.h"
#include "engine/FrameStats.h"
#include "engine/audio/Audio.h"
#include "engine/crash/CrashReporter.h"
#include "engine/graphics/Graphics.h"
#include "platform/System.h"
#include "platform/Thread.h"
#include "platform/Window.h"

#include <chrono>
#include <climits>

namespace
{

// While resources load only every second pass with updates draws; one toggle for the whole process.
bool gLoadingToggle = false;

constexpr int kLoadingRate = 33;
constexpr uint32_t kIdleSleepMs = 25;
// A quit during loading ends the process within a second even when a loading step runs long.
constexpr std::chrono::milliseconds kLoaderQuitBound{750};

} // namespace

void App::Run()
{
    BeginRun();
    while (!mQuit || mLoading)
        RunFrame();
}

void App::BeginRun()
{
    mLoading = true;
    mLoaderThread.Join();
    if (!mLoaderThread.Start([this] { LoaderThreadProc(this); }))
    {
        // Without a second thread the loading runs here; the loop still ends once it has returned.
        gDebugLog.Log("Could not start the loader thread; loading on the main thread");
        LoaderThreadProc(this);
    }
    plat::SetCurrentThreadPriority(plat::ThreadPriority::AboveNormal);
    ResetTimer();
}

void App::LoaderThreadProc(App* app)
{
    plat::SetCurrentThreadName("loader");
    const int rate = app->mUpdateRate;
    app->mLoading = true;
    app->mLoaded = false;
    app->mLoadDone = 0;
    app->RequestUpdateRate(kLoadingRate);
    app->LoadResources();
    app->RequestUpdateRate(rate);
    // In this order, so the main loop has seen loading end before it may leave.
    app->mLoaded = true;
    app->mJustLoaded = true;
    app->mLoading = false;
}

void App::Update()
{
    if (mJustLoaded)
    {
        plat::SetCurrentThreadPriority(plat::ThreadPriority::Normal);
        mJustLoaded = false;
        LoadingFinished();
    }
    ProcessInputQueue();
    gAudio.Update();
    mGadgets.UpdateAll();
    mObjects.UpdateAll();
    gCrashReporter.NoteExtendedInfo(GetExtendedInfo());
}

void App::RunFrame()
{
    ApplyRequestedRate();
    PumpMessages();
    if (mQuit || (!mActive && mSuspendWhenInactive))
    {
        plat::Sleep(kIdleSleepMs);
        BoundQuitWhileLoading();
        return;
    }

    // A pass run from inside an update (a modal run) must not clear a reset its caller's catch-up has to see.
    const bool resetBefore = mTimerReset;
    mTimerReset = false;
    const int rate = mUpdateRate;
    const uint32_t elapsed = plat::TicksSince(mTimerStart, plat::GetTickCount());
    mUpdatesDue = static_cast<float>(static_cast<double>(elapsed) * rate * 0.001);
    int due = 0;
    if (mUpdatesDue >= static_cast<float>(INT_MAX))
        due = INT_MAX;
    else if (mUpdatesDue > 0.0f)
        due = static_cast<int>(mUpdatesDue);
    bool drew = false;

    if (due - mUpdatesDone > 0)
    {
        while (mUpdatesDone < due && !mTimerReset)
        {
            ++mUpdateCount;
            ++mUpdatesDone;
            Update();
            PostUpdate();
            drew = true;
        }
        if (!mLoaded)
        {
            gLoadingToggle = !gLoadingToggle;
            if (gLoadingToggle)
                drew = false;
        }
    }
    else
    {
        // Safe mode sleeps too: passes back to back would only poll for messages at a core's full load.
        const uint32_t now = plat::TicksSince(mTimerStart, plat::GetTickCount());
        int64_t sleep = kIdleSleepMs;
        if (rate > 0)
        {
            const double period = 10.0 / (rate * 0.01);
            sleep = static_cast<int64_t>(now) - static_cast<int64_t>(mUpdatesDone * period);
        }
        if (sleep > 0)
            plat::Sleep(static_cast<uint32_t>(sleep));
    }

    if (!mQuit && drew && (mActive || (!gGraphics.mFullscreen && !gGraphics.mDisplayLost)))
    {
        // Nothing of a hidden or minimised window can be seen: the updates go on, the drawing waits, and
        // the first frame it can be seen again is drawn whatever it holds.
        const bool seen = plat::CanBeSeen(gGraphics.mWindow);
        if (seen && !mWindowSeen)
            gGraphics.ShowAgain();
        mWindowSeen = seen;
        const bool counting = gFrameStats.On();
        if (counting)
            gGraphics.SetCountChanges(true);
        bool frameDrawn = false;
        if (seen)
        {
            DrawFrame(false);
            frameDrawn = gGraphics.LastFrameDrawn();
        }
        if (counting)
            gFrameStats.Pass(frameDrawn, seen && gGraphics.LastPresentChanged());
    }
    else if (drew && gFrameStats.On())
    {
        gFrameStats.Pass(false, false);
    }
    mTimerReset = mTimerReset || resetBefore;
}

void App::BoundQuitWhileLoading()
{
    if (!mQuit || !mLoading)
        return;
    // Real time, not the frame clock: this bounds a wait on another thread.
    const auto now = std::chrono::steady_clock::now();
    if (!mQuitWhileLoadingSeen)
    {
        mQuitWhileLoadingSeen = true;
        mQuitWhileLoadingSince = now;
        return;
    }
    if (now - mQuitWhileLoadingSince < kLoaderQuitBound)
        return;
    // Nothing of a game is open while loading, so ending without the loader loses nothing.
    gDebugLog.Log("Loading did not stop within %d ms of the quit; the program ends now",
                  static_cast<int>(kLoaderQuitBound.count()));
    plat::ExitProcess(0);
}

void App::DrawFrame(bool presentInsideLock)
{
    if (!gGraphics.mNeedsRecovery)
    {
        Lock(true);
        BeginFrame();
        Draw();
        EndFrame();
        if (presentInsideLock)
            gGraphics.Present();
        Lock(false);
        if (presentInsideLock)
            return;
    }
    gGraphics.Present();
}

void App::PumpMessages()
{
    plat::Message message;
    while (plat::PeekMessage(message))
    {
        if (mQuit)
            break;
        plat::DispatchMessage(message);
    }
    // The program-drawn cursor moves in passes without a frame too.
    gGraphics.PumpCursor();
}

void App::ResetTimer()
{
    mTimerStart = plat::GetTickCount();
    mUpdatesDone = 0;
    mTimerReset = true;
}

void App::SetUpdateRate(int perSecond)
{
    mUpdateRate = perSecond;
    ResetTimer();
}

void App::RequestUpdateRate(int perSecond)
{
    if (plat::IsMainThread())
    {
        SetUpdateRate(perSecond);
        return;
    }
    mRequestedRate = perSecond;
}

void App::ApplyRequestedRate()
{
    const int rate = mRequestedRate.exchange(0);
    if (rate != 0)
        SetUpdateRate(rate);
}

void App::BeginFrame()
{
    gGraphics.BeginFrame();
    if (!gGraphics.IsDrawingBlocked())
    {
        gGraphics.mOffsetX = 0.0f;
        gGraphics.mOffsetY = 0.0f;
    }
}

void App::Draw()
{
    if (gGraphics.IsDrawingBlocked())
        return;
    if (gGraphics.mFullscreen && !mActive)
        return;
    DrawBackground();
    mGadgets.DrawAll();
    DrawOverlay();
}

void App::EndFrame()
{
    if (!gGraphics.IsDrawingBlocked())
        gGraphics.EndFrame();
}
