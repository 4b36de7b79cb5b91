// The headless scenario harness: an application object (the real GameApp or a scripted double) started
// on SDL's offscreen video and the null sound output with a manual clock, driven pass by pass with scripted
// window messages and checked by its state.
#pragma once

#include "engine/App.h"
#include "platform/Display.h"
#include "platform/EventTranslate.h"
#include "platform/MessageBox.h"
#include "platform/System.h"
#include "support/TempFolder.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testing_support
{

// Thrown by the exit hook the harness installs, so a test sees the process exit as an exception.
struct ExitCalled
{
    int code;
};

// A stand-in for the game: counts the hooks it receives and can hold its loading until released.
class ScriptedApp : public App
{
public:
    ScriptedApp();

    void PostUpdate() override;
    void DrawBackground() override;
    void LoadResources() override;
    void LoadingFinished() override;
    bool FilterMessage(plat::WindowHandle window, uint32_t msg, uint32_t wParam, int32_t lParam) override;

    // Lets a held loader finish (any thread).
    void ReleaseLoading() { mHoldLoading = false; }

    int mUpdates = 0;
    int mDraws = 0;
    int mLoadingFinishedCalls = 0;
    // Every message the window procedure saw, in order.
    std::vector<uint32_t> mSeen;
    // Runs after each update (PostUpdate); may call ResetTimer, Shutdown ...
    std::function<void()> mOnUpdate;
    // The loader waits while this is set (bounded by ten seconds, and by mQuit when mStopOnQuit).
    std::atomic<bool> mHoldLoading{false};
    std::atomic<bool> mStopOnQuit{true};
    std::atomic<bool> mLoaderRunning{false};
};

// The scenario's clock: moves when told to, when slept on, and, when a step is set, by that step at every
// reading (so a modal run that only reads the clock still sees time pass). Any thread may read it.
class ScenarioClock : public plat::Clock
{
public:
    uint32_t Ticks() override { return mNow.fetch_add(mStep) + mStep; }
    void Sleep(uint32_t ms) override
    {
        mNow += ms;
        mSlept += ms;
    }
    void Advance(uint32_t ms) { mNow += ms; }
    uint32_t Now() const { return mNow; }
    uint32_t SleptTotal() const { return mSlept; }
    void SetStep(uint32_t ms) { mStep = ms; }

private:
    std::atomic<uint32_t> mNow{1000};
    std::atomic<uint32_t> mSlept{0};
    std::atomic<uint32_t> mStep{0};
};

class Scenario
{
public:
    Scenario();
    ~Scenario();
    Scenario(const Scenario&) = delete;
    Scenario& operator=(const Scenario&) = delete;

    // Takes the object, runs Init and the start of Run (the loader thread); false when Init exited the
    // process (the exit code is then in ExitCode).
    bool Start(App* app);
    // A ScriptedApp in safe mode on a display of that pixel format (the format is forced until this
    // scenario ends); false unless it started in safe mode.
    bool StartSafeMode(plat::PixelFormat format);
    App& Get() { return *mApp; }
    bool HasApp() const { return mApp != nullptr; }
    ScenarioClock& Clock() { return mClock; }
    const TempFolder& Folder() const { return mFolder; }
    // The settings the next Start reads choose hardware mode (the OpenGL device; on llvmpipe the hardware
    // test would otherwise recommend safe mode).
    void UseHardwareMode() const { mFolder.WriteText("Profiles/CONFIG.CFG", "DX::SafeMode=0\r\n"); }
    int ExitCode() const { return mExitCode; }
    // Message boxes are recorded and answered OK, never shown.
    plat::MessageBoxRecorder& Boxes() { return mBoxes; }

    // One main-loop pass.
    void Pass();
    // Moves the clock on by ms, then runs one pass.
    void Advance(uint32_t ms);
    // Passes (advancing the clock 10 ms each) until the loader has finished and its rate is applied;
    // false when it did not finish within a few seconds of real time.
    bool WaitLoaded();

    // Posts a message to the application window.
    void Post(uint32_t msg, uint32_t wParam = 0, int32_t lParam = 0);
    // Feeds an SDL-shaped event through the layer's translation.
    void Inject(const plat::InputEvent& event);

    // Writes the last drawn picture of the graphics device as an 8-bit RGB PNG file (a real path).
    static bool Screenshot(const std::string& realPath);
    // Any 32-bit XRGB picture (rows top first, no padding) as an RGB PNG.
    static bool WritePng(const std::string& realPath, const uint32_t* pixels, int width, int height);
    // A hash of every pixel of the last drawn picture (FNV-1a over the channel bytes), for golden checks.
    static uint64_t PictureHash();

    // Shuts the application down, runs passes until the loader has returned and deletes the object.
    // Returns the object's restart flag.
    bool Finish();

private:
    TempFolder mFolder;
    plat::MessageBoxRecorder mBoxes;
    ScenarioClock mClock;
    App* mApp = nullptr;
    int mExitCode = -1;
    plat::ExitHook mOldHook = nullptr;
    std::string mOldRuntime;
    bool mHadRuntime = false;
    bool mForcedFormat = false;
};

} // namespace testing_support
