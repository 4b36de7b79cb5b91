/*
 * Builds a small, controlled world around one application object and drives it one frame at a
 * time. The constructor redirects the runtime folder, clock, audio and exit handling before video
 * starts, and the destructor undoes this in reverse once the application is gone. Start takes over
 * an application and begins its run, the pass methods run frames on the main thread while a loader
 * may work on another, and Finish waits for that loader before deleting the object. Scenario time
 * comes from the manual clock, while waits on the loader are limited by real time.
 */
#include "support/Scenario.h"

#include "engine/graphics/Graphics.h"
#include "platform/Sound.h"
#include "platform/Thread.h"
#include "platform/Window.h"

#include <chrono>
#include <cstdlib>
#include <png.h>
#include <thread>
#include <vector>

namespace testing_support
{

namespace
{

// Unwinds from the exit request to Start or Finish, which keep the code. An exit raised in Pass or
// Advance travels on to the test itself.
void ThrowOnExit(int code)
{
    throw ExitCalled{code};
}

// Measured on the steady clock, because the scenario clock can stand still and a wait measured on
// it might not end.
constexpr auto kRealTimeBound = std::chrono::seconds(10);

} // namespace

ScriptedApp::ScriptedApp()
{
    SetName("Scripted App");
    SetVersion("0.1");
}

void ScriptedApp::PostUpdate()
{
    ++mUpdates;
    if (mOnUpdate)
        mOnUpdate();
}

void ScriptedApp::DrawBackground()
{
    ++mDraws;
}

void ScriptedApp::LoadResources()
{
    // A held loader ends in one of three ways: the hold is cleared, the application quits while
    // mStopOnQuit is set, or the real-time bound passes. Clearing mStopOnQuit therefore imitates a
    // loader that is slow to notice a quit.
    mLoaderRunning = true;
    const auto start = std::chrono::steady_clock::now();
    while (mHoldLoading && !(mStopOnQuit && mQuit) &&
           std::chrono::steady_clock::now() - start < kRealTimeBound)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    mLoaderRunning = false;
}

bool ScriptedApp::FilterMessage(plat::WindowHandle, uint32_t msg, uint32_t, int32_t)
{
    mSeen.push_back(msg);
    return false;
}

void ScriptedApp::LoadingFinished()
{
    ++mLoadingFinishedCalls;
}

Scenario::Scenario()
{
    // The single-instance files go into this test's own folder.
    if (const char* old = std::getenv("XDG_RUNTIME_DIR"))
    {
        // Unset and empty are different states, so the flag is kept beside the value. The value is
        // copied because the setenv below may invalidate the pointer getenv returned.
        mHadRuntime = true;
        mOldRuntime = old;
    }
    setenv("XDG_RUNTIME_DIR", mFolder.Path().c_str(), 1);
    plat::SetClock(&mClock);
    plat::SetAudioBackend(plat::AudioBackend::Null);
    mOldHook = plat::SetExitHook(&ThrowOnExit);
    plat::InitVideo();
}

// The application goes first, because Finish still runs frames that need the video, clock and exit
// hook. The clock is detached before the member it points to is destroyed.
Scenario::~Scenario()
{
    if (mApp)
        Finish();
    if (mForcedFormat)
        gGraphics.mDisplayFormatForced = false;
    plat::ShutdownVideo();
    plat::SetExitHook(mOldHook);
    plat::SetAudioBackend(plat::AudioBackend::Sdl);
    plat::SetClock(nullptr);
    if (mHadRuntime)
        setenv("XDG_RUNTIME_DIR", mOldRuntime.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
}

// Ownership passes here at once: if Init exits, the object is deleted before returning, so the
// caller must not touch it after a false result.
bool Scenario::Start(App* app)
{
    mApp = app;
    try
    {
        mApp->Init(nullptr);
    }
    catch (const ExitCalled& exit)
    {
        mExitCode = exit.code;
        delete mApp;
        mApp = nullptr;
        return false;
    }
    mApp->BeginRun();
    return true;
}

bool Scenario::StartSafeMode(plat::PixelFormat format)
{
    // The forced format and the settings file must both be in place before Start, which reads the
    // settings during Init.
    gGraphics.mDisplayFormatForced = true;
    gGraphics.mForcedDisplayFormat = format;
    mForcedFormat = true;
    mFolder.WriteText("Profiles/CONFIG.CFG", "DX::SafeMode=1\r\n");
    return Start(new ScriptedApp()) && gGraphics.mSafeMode;
}

void Scenario::Pass()
{
    mApp->RunFrame();
}

void Scenario::Advance(uint32_t ms)
{
    mClock.Advance(ms);
    mApp->RunFrame();
}

// Each turn moves the scenario clock by 10 ms, so five turns add 50 ms. The number of turns
// depends on how fast the loader thread runs, so the clock's value afterwards is not fixed.
bool Scenario::WaitLoaded()
{
    const auto start = std::chrono::steady_clock::now();
    while (!mApp->mLoaded || mApp->mRequestedRate != 0 || mApp->mJustLoaded)
    {
        if (std::chrono::steady_clock::now() - start > kRealTimeBound)
            return false;
        Advance(10);
        std::this_thread::yield();
    }
    return true;
}

void Scenario::Post(uint32_t msg, uint32_t wParam, int32_t lParam)
{
    plat::PostMessage(mApp->mWindow, msg, wParam, lParam);
}

void Scenario::Inject(const plat::InputEvent& event)
{
    plat::InjectInput(mApp->mWindow, event);
}

// Walks the rows from the top and takes each pixel's bytes lowest first: 0x00112233 feeds 0x33,
// 0x22, 0x11 and 0x00. Changing either order changes every stored hash.
uint64_t Scenario::PictureHash()
{
    uint64_t h = 1469598103934665603ull;
    for (int y = 0; y < gGraphics.mHeight; ++y)
        for (int x = 0; x < gGraphics.mWidth; ++x)
        {
            const uint32_t p = gGraphics.PixelAt(x, y);
            for (int i = 0; i < 4; ++i)
            {
                h ^= (p >> (i * 8)) & 0xFFu;
                h *= 1099511628211ull;
            }
        }
    return h;
}

bool Scenario::Screenshot(const std::string& realPath)
{
    const uint32_t* pixels = gGraphics.Pixels();
    return pixels != nullptr && WritePng(realPath, pixels, gGraphics.mWidth, gGraphics.mHeight);
}

bool Scenario::WritePng(const std::string& realPath, const uint32_t* pixels, int width, int height)
{
    if (pixels == nullptr || width <= 0 || height <= 0)
        return false;
    // Widened before multiplying, so a large picture cannot overflow int.
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (size_t i = 0; i < static_cast<size_t>(width) * static_cast<size_t>(height); ++i)
    {
        // The top byte is dropped and red comes first: 0x00123456 becomes 0x12, 0x34, 0x56.
        rgb[i * 3] = static_cast<uint8_t>(pixels[i] >> 16);
        rgb[i * 3 + 1] = static_cast<uint8_t>(pixels[i] >> 8);
        rgb[i * 3 + 2] = static_cast<uint8_t>(pixels[i]);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    // The zero asks for no conversion to 8 bits, and the row stride is width * 3 because the rows
    // are packed without padding.
    const bool ok = png_image_write_to_file(&image, realPath.c_str(), 0, rgb.data(), width * 3, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

// Without an application the answer is false, the same as no restart. Otherwise passes go on after
// Shutdown while the loader is busy, since the loader still uses the object.
bool Scenario::Finish()
{
    if (!mApp)
        return false;
    mApp->Shutdown();
    const auto start = std::chrono::steady_clock::now();
    while (mApp->mLoading && std::chrono::steady_clock::now() - start < kRealTimeBound)
    {
        try
        {
            mApp->RunFrame();
        }
        catch (const ExitCalled& exit)
        {
            // The engine gave up waiting for a slow loader; the object can only go once it has returned.
            mExitCode = exit.code;
        }
        std::this_thread::yield();
    }
    mApp->Shutdown();
    // Read before the delete, as the flag lives in the object.
    const bool restart = mApp->mRestart;
    delete mApp;
    mApp = nullptr;
    return restart;
}

} // namespace testing_support
