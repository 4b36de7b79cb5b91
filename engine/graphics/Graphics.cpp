/*
 * Owns the display: it opens the window's screen in hardware or safe mode, changes modes, and
 * converts between window, display and logical coordinates. Init runs the hardware test, loads the
 * settings and calls CreateDisplay; later mode changes go through CreateDisplay again, followed by
 * RecoverDevice. CreateDisplay first releases the old display, then fits the size, opens the new
 * one and falls back to safe mode when the 3D device is unusable. mModeChangeDepth keeps mode
 * changes from nesting, and mInitialised is false while a display is being made. Shutdown releases
 * the registered objects before the device they live on.
 */
#include "engine/graphics/Graphics.h"
#include "engine/graphics/HardwareTester.h"

#include "engine/App.h"
#include "engine/DebugLog.h"
#include "engine/graphics/ErrorNames.h"
#include "engine/graphics/GraphicDevice.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureSplatter.h"
#include "platform/Device3D.h"
#include "platform/MessageBox.h"
#include "platform/System.h"
#include "platform/Thread.h"
#include "platform/Window.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>

namespace
{
// Kept outside the object so that it can still be asked after gGraphics is destroyed, and atomic
// so that it can be asked from several threads.
std::atomic<bool> gDeviceAlive{false};
} // namespace

Graphics::Graphics()
{
    mSoftwareDevice.SetHost(this);
    mCursorManager.SetSpanDevice(&mSoftwareDevice);
    Reset();
    // Only the process-wide device: a second one (a settings check's) must not mark it gone.
    if (this == &gGraphics)
        gDeviceAlive = true;
}

Graphics::~Graphics()
{
    // Returns at once when Shutdown has already run. The mode list is cleared again below because
    // HasDisplayMode may have filled it since then, and the alive flag falls last, so objects
    // released here still find the device alive.
    Shutdown();
    ClearDisplayModes();
    if (this == &gGraphics)
        gDeviceAlive = false;
}

bool Graphics::IsAlive()
{
    return gDeviceAlive.load();
}

// Overwrites the pointers without releasing what they point to, so it is only fit for an object
// that holds no display.
void Graphics::Reset()
{
    ClearStacks();
    mRenderSurface = nullptr;
    mQuadBuffer = nullptr;
    mCurrentTexture = nullptr;
    mTextureSplatter = nullptr;
    mSafeMode = false;
    mPendingModeChange = false;
    mInitialised = false;
    mConfigLoaded = false;
    mShutDown = false;
    mUseSplatter = false;
    mEvictOnRelease = false;
    mKeepWindowStyle = false;
    mForceRecreate = false;
    mWindowedImpossible = false;
    mConfirmHardware = false;
    mUseCustomCursors = false;
    mCursorSuppressed = false;
    mInPresent = false;
    mRotationOn = false;
    mTransformActive = false;
    mNeedsRecovery = false;
    mDisplayLost = false;
    mHardwareTransform = true;
    // The hardware test replaces both.
    mSafeModeRecommended = true;
    mSafeModeRequired = true;
    mForceSplatterDepth = 0;
    mModeChangeDepth = 0;
    mRotation = 0.0f;
    mMinVideoMemoryMB = 6;
    mRecommendedVideoMemoryMB = 14;
    mColorStack.reserve(50);
    mClipStack.reserve(50);
    mFilterStack.reserve(50);
    SetLogicalSize(800, 600);
    SetDefaultMode(800, 600, false, 16);
}

void Graphics::ClearStacks()
{
    mColorStack.clear();
    mClipStack.clear();
    mFilterStack.clear();
}

// The list owns its points, which HasDisplayMode allocates. Once it is empty, the next
// HasDisplayMode asks the platform again.
void Graphics::ClearDisplayModes()
{
    for (int i = 0; i < mDisplayModes.mCount; ++i)
        delete mDisplayModes.Get<Point>(i);
    mDisplayModes.Clear();
}

void Graphics::Shutdown()
{
    if (mShutDown)
        return;
    mShutDown = true;
    // The handler installed by Init captures this object, so it goes before the things it would
    // draw with.
    plat::SetBoxRepaintHandler(nullptr);
    mCursorManager.Stop();
    mInitialised = false;
    mFrameOpen = false;
    ClearStacks();
    if (mGraphicDevices.mCount > 0 && gApp != nullptr && gApp->mWarnLeakedDeviceObjects)
        gDebugLog.Log("DirectX Warning: %d device objects are still alive at shut-down",
                      mGraphicDevices.mCount);
    // Release in registration order; the objects stay alive, so they must not touch the list later.
    while (mGraphicDevices.mCount > 0)
    {
        // The entry is taken out and its flag cleared before ReleaseMe runs, so an Unregister from
        // inside ReleaseMe does nothing. Reading index 0 each time also stays right if ReleaseMe
        // changes the list.
        GraphicDevice* device = mGraphicDevices.Get<GraphicDevice>(0);
        mGraphicDevices.RemoveAt(0);
        device->mRegistered = false;
        device->ReleaseMe();
    }
    ReleaseDirectX();
    if (mPendingModeChange)
    {
        // A mode change still waiting is taken over before SaveConfig runs; no display is made for
        // it here.
        mSafeMode = mPendingSafeMode;
        mWidth = static_cast<int32_t>(mPendingWidth);
        mHeight = static_cast<int32_t>(mPendingHeight);
        mStoredWidth = mWidth;
        mStoredHeight = mHeight;
        mPendingModeChange = false;
    }
    SaveConfig();
    ClearDisplayModes();
    mPixels.clear();
    mPixels.shrink_to_fit();
    mPixelsToMake = 0;
    mWindow = plat::WindowHandle::None;
}

// Drops everything tied to the current display and may be called when there is none. The render
// surface's Release matches the AddRef in CreateDisplay, while mDevice belongs to mDisplay and is
// only forgotten before Close.
void Graphics::ReleaseDirectX()
{
    delete mQuadBuffer;
    mQuadBuffer = nullptr;
    mEvictOnRelease = false;
    mCurrentTexture = nullptr;
    mSoftwareDevice.ReleaseSurface();
    if (mRenderSurface != nullptr)
    {
        mRenderSurface->Release();
        mRenderSurface = nullptr;
    }
    mDevice = nullptr;
    mDisplay.Close();
}

std::string Graphics::ErrorName(int32_t code) const
{
    return ErrorNameText(code).c_str();
}

// ---- Set-up and display modes

bool Graphics::Init(plat::WindowHandle window)
{
    mWindow = window;
    mShutDown = false;
    // The recorder works without a native window; otherwise a missing one ends the set-up here.
    if (plat::NativeWindow(window) == nullptr && !mUseRecorder)
        return false;
    // A window made for full screen stands in the corner, where no window belongs: the place stays the one
    // kept before (a windowed start's, or where it stood in an earlier run of this process).
    plat::ScreenRect rect;
    if (!mFullscreen && plat::GetClientRectOnScreen(window, rect))
    {
        mWindowRectLeft = rect.left;
        mWindowRectTop = rect.top;
    }
    // Reset set both flags to true; they start from false here, and the test receives them by
    // reference to give its verdict.
    mSafeModeRecommended = false;
    mSafeModeRequired = false;
    mCardTableForcedSafeMode = false;
    mDeviceFailure.clear();
    if (mHardwareTest)
        mHardwareTest(mSafeModeRecommended, mSafeModeRequired);
    else
        HardwareTester::RunAtStart(*this, gApp != nullptr && App::HasSwitch("-hwtest"), mSafeModeRecommended,
                                   mSafeModeRequired);
    LoadConfig();
    // Applied after LoadConfig, so a verdict of "required" wins over the stored choice, while
    // "recommended" does not touch mSafeMode here.
    if (mSafeModeRequired)
        mSafeMode = true;
    if (plat::GetDesktopMode(mDesktopDesc))
    {
        mDesktopWidth = mDesktopDesc.width;
        mDesktopHeight = mDesktopDesc.height;
        mDesktopDepth = static_cast<int32_t>(mDesktopDesc.bitCount);
    }
    mWindowedImpossible = false;
    if (mDesktopWidth < 800)
    {
        mWindowedImpossible = true;
        mWindowedImpossibleReason = "Your desktop resolution must be set higher than 640x480";
    }
    // Checked after the width, so a desktop that fails both tests reports its colour depth.
    if (mDesktopDepth != 16 && mDesktopDepth != 32)
    {
        mWindowedImpossible = true;
        mWindowedImpossibleReason = "Your desktop color depth must be set to 16 bit or 32 bit color";
    }
    // The answer is not used: the call fills the mode list, now that the desktop size, its
    // fallback entry, has been read.
    HasDisplayMode(640, 480);
    // Held above zero so that SetDisplayMode and SetFullscreen return at once if they are reached
    // while the display is being made.
    ++mModeChangeDepth;
    CreateDisplay();
    --mModeChangeDepth;
    // Read off the window once the display has given it its style: the window manager's title bar and
    // the borders above and below, or the layer's estimate where there is nothing to read (full screen,
    // no window manager).
    plat::FrameExtents frame;
    mCaptionHeight = plat::GetWindowFrameExtents(mWindow, frame) ? frame.top + frame.bottom
                                                                 : plat::kEstimatedCaptionHeight;
    // Decided after CreateDisplay, which sets mSafeMode for good and fills in the texture limits.
    // Hardware needs both 2048-pixel textures and 20 MB.
    mUseSplatter = mSafeMode ||
                   (mMaxTextureSize.x >= 2048.0f && mMaxTextureSize.y >= 2048.0f && GetVideoMemoryMB() >= 20);
    mInitialised = true;
    gDebugLog.Log("%s", RendererLine().c_str());
    plat::SetBoxRepaintHandler([this] { ShowLastPictureAgain(); });
    mCursorManager.LoadSheet();
    // SetUseCustomCursors starts the thread only once mInitialised is set, so a choice made before
    // that takes effect here.
    if (mUseCustomCursors)
        mCursorManager.StartThread();
    return true;
}

plat::PixelFormat Graphics::DisplayFormat() const
{
    // The 3D device's target is 32-bit whatever the mode's depth.
    if (mDevice != nullptr)
        return plat::PixelFormat::Xrgb8888;
    if (mDisplayFormatForced)
        return mForcedDisplayFormat;
    // Full screen follows the chosen depth, a window the desktop's. A 16-bit game in a window on a
    // 32-bit desktop gets Xrgb8888. CreateDisplay asks after releasing the old device, so its
    // options come from this part or from the forced format.
    const int bits = mFullscreen ? mColorDepth : mDesktopDepth;
    return bits == 16 ? plat::PixelFormat::Rgb565 : plat::PixelFormat::Xrgb8888;
}

// Builds the display from mWidth, mHeight, mFullscreen and mSafeMode, and may change all four: the
// size to one that fits, full screen when the desktop cannot hold a window, safe mode when no
// usable 3D device is found. Objects on the old device are not rebuilt here; the mode setters call
// RecoverDevice afterwards.
void Graphics::CreateDisplay()
{
    mInitialised = false;
    ReleaseDirectX();
    // A hardware display is made at the size asked for; kept should it end in safe mode.
    if (!mSafeMode)
    {
        mStoredWidth = mWidth;
        mStoredHeight = mHeight;
    }
    // The software device draws at 640 x 480 only.
    if (mSafeMode)
    {
        mWidth = 640;
        mHeight = 480;
    }
    FitWindowSize();
    if (!mFullscreen && mDesktopDepth != 16 && mDesktopDepth != 32)
    {
        mWindowedImpossibleReason = "Your desktop color depth must be set to 16 bit or 32 bit color";
        mWindowedImpossible = true;
        mFullscreen = true;
    }
    plat::DisplayOptions options;
    options.width = mWidth;
    options.height = mHeight;
    options.fullscreen = mFullscreen;
    options.hardware = !mSafeMode;
    options.format = DisplayFormat();
    options.recorder = mUseRecorder;
    options.recorderMaxTextureSize = mRecorderMaxTextureSize;
    int32_t hr = OpenDisplay(options);
    // The device is only judged when the display opened and hardware was asked for. A display that
    // failed to open goes to the error exit below instead of to safe mode.
    const std::string unusable = hr == plat::DD_OK && !mSafeMode ? UnusableDeviceReason() : std::string();
    // Rewritten only by a hardware attempt, so a later display in safe mode keeps the reason that
    // RendererLine reports.
    if (!mSafeMode)
        mDeviceFailure = unusable;
    if (!unusable.empty())
    {
        // No usable 3D device: this display is made in safe mode instead, so the screen never stays blank.
        gDebugLog.Log("Could not create the 3D device: %s", unusable.c_str());
        mSafeMode = true;
        mForceRecreate = false;
        mWidth = 640;
        mHeight = 480;
        FitWindowSize();
        options.width = mWidth;
        options.height = mHeight;
        options.hardware = false;
        // Asked again because FitWindowSize may have switched to full screen, where the format
        // follows mColorDepth instead of the desktop's depth.
        options.format = DisplayFormat();
        hr = OpenDisplay(options);
    }
    if (hr != plat::DD_OK)
    {
        // EndWithDisplayError ends the process, and the lines after these two checks count on
        // that: they use the render surface without testing it.
        gDebugLog.Log("Error[mDirectDraw->CreateSurface(1)]: %s", ErrorName(hr).c_str());
        EndWithDisplayError(
            "Failed: mDirectDraw->CreateSurface().  A primary surface could not be created.  The program "
            "cannot continue.");
    }
    if (mDisplay.RenderSurface() == nullptr)
    {
        gDebugLog.Log("Error[mDirectDraw->CreateSurface(2)]: %s", ErrorName(plat::DDERR_GENERIC).c_str());
        EndWithDisplayError(
            "Failed: mDirectDraw->CreateSurface().  A render surface could not be created.  The program "
            "cannot continue.");
    }
    mDevice = mDisplay.Device();
    mRenderSurface = mDisplay.RenderSurface();
    // An own reference beside the display's, given back in ReleaseDirectX.
    mRenderSurface->AddRef();
    mRenderSurface->GetSurfaceDesc(mDisplayDesc);
    {
        // The cursor manager draws through this software device as well, so its target is
        // exchanged only while the manager's mutex is held.
        std::lock_guard<std::recursive_mutex> hold(mCursorManager.Mutex());
        if (mSafeMode)
            mSoftwareDevice.CreateSurface();
        else
            mSoftwareDevice.SetDisplayDesc(mDisplayDesc);
    }
    // The render surface is new, so black already. The picture shown waits for its first reader: a display
    // no frame is shown on (a mode change passed through, a settings check) never fills one.
    mPixels.clear();
    mPixelsToMake = static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight);
    mShownCurrent = false;
    if (mDevice != nullptr)
    {
        // The game does not clear every frame: what it never draws on a new target stays opaque white.
        mDevice->Clear(0xFFFFFFFFu, 1.0f, 0);
        mPixelsStale = true;
    }
    SetWindowStyle();
    // The logical size stays as it was; the call recomputes the scales for the new mWidth and
    // mHeight.
    SetLogicalSize(mLogicalWidth, mLogicalHeight);
    mPresentCount = 0;
    SetDefaultStates();
    // Texture limits: the device's, or those of the CPU surfaces.
    mMinTextureSize = Point(1.0f, 1.0f);
    mMaxTextureSize = Point(32767.0f, 32767.0f);
    mMaxTextureAspect = 2048.0f;
    if (mDevice != nullptr)
    {
        const plat::DeviceFacts& facts = mDevice->Facts();
        mCardName = facts.description.c_str();
        mMinTextureSize =
            Point(static_cast<float>(facts.minTextureWidth), static_cast<float>(facts.minTextureHeight));
        // At least kMinDeviceTextureSize: a smaller device is not used (UnusableDeviceReason).
        mMaxTextureSize =
            Point(static_cast<float>(facts.maxTextureWidth), static_cast<float>(facts.maxTextureHeight));
        // A reported limit of 0 becomes 1, which makes FitTextureSize produce square textures.
        mMaxTextureAspect = facts.maxTextureAspect == 0 ? 1.0f : static_cast<float>(facts.maxTextureAspect);
        mDevice->EvictManagedTextures();
    }
    // ReleaseDirectX deleted the old buffer, so each new display gets its own.
    if (mQuadBuffer == nullptr)
    {
        mQuadBuffer = new VertexBuffer();
        mQuadBuffer->mFormat = kVertexFormat2D;
        mQuadBuffer->Create(25, false);
    }
    mInitialised = true;
}

// Builds one log line, with the strongest reason first: a device that failed, then a required
// verdict, then a missing setting, then the setting itself. An example is "Renderer: safe mode
// (software), 640x480 windowed; because the settings choose safe mode (hardware test: hardware
// acceleration fit)".
std::string Graphics::RendererLine() const
{
    std::string line =
        mSafeMode ? "Renderer: safe mode (software)"
                  : std::string("Renderer: hardware acceleration (OpenGL, ") + mCardName.c_str() + ")";
    line += ", " + std::to_string(mWidth) + "x" + std::to_string(mHeight) +
            (mFullscreen ? " full screen" : " windowed");
    if (mDisplay.ScaledToDesktop())
        line += " (the display has no such mode: shown scaled to the desktop's " +
                std::to_string(mDesktopWidth) + "x" + std::to_string(mDesktopHeight) + ")";
    const char* verdict = mSafeModeRequired      ? "safe mode required"
                          : mSafeModeRecommended ? "safe mode recommended"
                                                 : "hardware acceleration fit";
    line += "; because ";
    if (!mDeviceFailure.empty())
        line += "the 3D device could not be made: " + mDeviceFailure;
    else if (mSafeMode && mSafeModeRequired)
        line +=
            mCardTableForcedSafeMode ? "the card table forces safe mode" : "the hardware test requires it";
    else if (mSafeModeSettingMissing)
        line += "the settings had no choice yet, so the hardware test's verdict decided";
    else
        line += mSafeMode ? "the settings choose safe mode" : "the settings choose hardware acceleration";
    line += std::string(" (hardware test: ") + verdict + ")";
    return line;
}

// An empty string means the device can be used. Without a device, the display's own error text is
// returned, or a fixed phrase when it has none.
std::string Graphics::UnusableDeviceReason() const
{
    const plat::Device3D* device = mDisplay.Device();
    if (device == nullptr)
        return mDisplay.DeviceError().empty() ? std::string("none was made") : mDisplay.DeviceError();
    // Sprites would be cut into tiles of a few pixels: hundreds of thousands for one picture.
    const plat::DeviceFacts& facts = device->Facts();
    if (facts.maxTextureWidth < kMinDeviceTextureSize || facts.maxTextureHeight < kMinDeviceTextureSize)
        return "its largest texture, " + std::to_string(facts.maxTextureWidth) + "x" +
               std::to_string(facts.maxTextureHeight) + ", is below " +
               std::to_string(kMinDeviceTextureSize) + "x" + std::to_string(kMinDeviceTextureSize);
    return std::string();
}

// Tries three times with half a second before the second and third, so a lasting failure costs
// about a second of waiting. The code of the last try is returned.
int32_t Graphics::OpenDisplay(const plat::DisplayOptions& options)
{
    int32_t hr = plat::DDERR_GENERIC;
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        if (attempt > 0)
            plat::Sleep(500);
        hr = mDisplay.Open(mWindow, options);
        if (hr == plat::DD_OK)
            break;
    }
    return hr;
}

void Graphics::EndWithDisplayError(const char* text)
{
    // The display is closed before the message box opens, so the box does not depend on a display
    // that has just failed.
    mDisplay.Close();
    plat::ShowMessageBox(mWindow, text, "DirectX Error", plat::BoxButtons::Ok);
    plat::ExitProcess(0);
}

void Graphics::SetWindowStyle()
{
    // A recorder run may have no native window, and then there is nothing to style.
    if (plat::NativeWindow(mWindow) == nullptr)
        return;
    if (mFullscreen)
    {
        plat::SetWindowFullscreen(mWindow, true);
    }
    else if (!mKeepWindowStyle)
    {
        // The window leaves full screen first, then gets its border, then its place and size. The
        // place is the one kept by Init or RememberWindowPlace.
        plat::SetWindowFullscreen(mWindow, false);
        plat::SetWindowBordered(mWindow, true);
        plat::SetWindowBounds(mWindow, mWindowRectLeft, mWindowRectTop, mWidth, mHeight);
    }
    plat::ShowWindow(mWindow, plat::ShowCommand::Show);
}

void Graphics::RememberWindowPlace()
{
    // The player may have moved the window since the display was made.
    plat::ScreenRect rect;
    // A full-screen, hidden or minimised window has no place worth keeping. Call this before
    // mFullscreen is changed and before CreateDisplay, which clears mInitialised; afterwards the
    // test would look at the wrong state.
    if (mInitialised && !mFullscreen && plat::IsWindowVisible(mWindow) && !plat::IsMinimized(mWindow) &&
        plat::GetClientRectOnScreen(mWindow, rect))
    {
        mWindowRectLeft = rect.left;
        mWindowRectTop = rect.top;
    }
}

void Graphics::SetMode(int width, int height, bool fullscreen)
{
    SetDisplayMode(width, height, mColorDepth, fullscreen);
}

void Graphics::SetDisplayMode(int width, int height, int depth, bool fullscreen)
{
    // A call from within another mode change is dropped, not kept for later.
    if (mModeChangeDepth != 0)
        return;
    mModeChangeDepth = 1;
    if (!CheckDesktop())
        fullscreen = true;
    // An unchanged mode leaves the display alone unless mForceRecreate asks for a new one.
    if (width != mWidth || height != mHeight || depth != mColorDepth || fullscreen != mFullscreen ||
        mForceRecreate)
    {
        // The areas are compared in 64 bits so that large sizes cannot overflow.
        if (static_cast<int64_t>(width) * height > static_cast<int64_t>(mWidth) * mHeight)
            mEvictOnRelease = true;
        RememberWindowPlace();
        mWidth = width;
        mHeight = height;
        mColorDepth = depth;
        mFullscreen = fullscreen;
        CreateDisplay();
        // Comes after CreateDisplay because recovery needs the new device in place.
        RecoverDevice();
    }
    mModeChangeDepth = 0;
}

void Graphics::SetFullscreen(bool fullscreen)
{
    if (mModeChangeDepth != 0)
        return;
    mModeChangeDepth = 1;
    if (!CheckDesktop())
        fullscreen = true;
    if (fullscreen != mFullscreen || mForceRecreate)
    {
        RememberWindowPlace();
        mFullscreen = fullscreen;
        CreateDisplay();
        RecoverDevice();
    }
    mModeChangeDepth = 0;
}

// More than a question: when the desktop is unfit for a window it also switches mFullscreen on and
// records the reason. The desktop must be at least 800 wide with 16 or 32 bits.
bool Graphics::CheckDesktop()
{
    mWindowedImpossible = false;
    if ((mDesktopDepth == 16 || mDesktopDepth == 32) && mDesktopWidth >= 800)
        return true;
    mFullscreen = true;
    mWindowedImpossible = true;
    mWindowedImpossibleReason = mDesktopDepth != 16 && mDesktopDepth != 32
                                    ? "Your desktop color depth must be set to 16 bit or 32 bit color"
                                    : "Your desktop resolution must be set higher than 640x480";
    return false;
}

bool Graphics::CanShow(int width, int height, bool fullscreen)
{
    // Full screen shows a mode the display offers, or a smaller picture scaled to the desktop.
    if (fullscreen)
        return (width <= mDesktopWidth && height <= mDesktopHeight) || HasDisplayMode(width, height);
    // A window needs 50 pixels to spare each way. On a 1024x768 desktop the limit is 974x718, so
    // 800x600 fits and 1024x768 does not.
    return width <= mDesktopWidth - 50 && height <= mDesktopHeight - 50;
}

bool Graphics::DisplayCanShow()
{
    return CanShow(mWidth, mHeight, mFullscreen);
}

void Graphics::FitWindowSize()
{
    CheckDesktop();
    // Every step makes the size smaller, so this ends at 640 x 480 at the latest; a size no display can
    // show steps down in full screen too.
    while (!DisplayCanShow() && !(mWidth <= 640 && mHeight <= 480))
    {
        // Each step goes by the width alone. A 1600x1200 window on a 1024x768 desktop becomes
        // 1024x768, which still does not fit, and then 800x600.
        if (mWidth > 1024)
        {
            mWidth = 1024;
            mHeight = 768;
        }
        else if (mWidth > 800)
        {
            mWidth = 800;
            mHeight = 600;
        }
        else
        {
            mWidth = 640;
            mHeight = 480;
        }
    }
}

bool Graphics::HasDisplayMode(int width, int height)
{
    // The platform is asked only while the list is empty; later calls search the kept list. Sizes
    // are stored as floats, which hold whole numbers of this range exactly, so comparing with ==
    // is right.
    if (mDisplayModes.mCount == 0)
    {
        for (const plat::DisplayModeInfo& mode : plat::ListDisplayModes())
            mDisplayModes.Add(new Point(static_cast<float>(mode.width), static_cast<float>(mode.height)));
        // Without video the list is empty: the desktop size stands for the modes.
        if (mDisplayModes.mCount == 0)
            mDisplayModes.Add(
                new Point(static_cast<float>(mDesktopWidth), static_cast<float>(mDesktopHeight)));
    }
    for (int i = 0; i < mDisplayModes.mCount; ++i)
    {
        const Point* p = mDisplayModes.Get<Point>(i);
        if (p->x == static_cast<float>(width) && p->y == static_cast<float>(height))
            return true;
    }
    return false;
}

Point Graphics::WindowToDisplay(int x, int y) const
{
    float fx = static_cast<float>(x);
    float fy = static_cast<float>(y);
    plat::PictureArea area;
    if (mDisplay.ShownArea(area) &&
        (area.width != mWidth || area.height != mHeight || area.x != 0 || area.y != 0))
    {
        // Takes off the offset of the shown area, then scales. With an 800x600 picture shown
        // 1600x1200 at x 100 and y 0, the window point (900, 600) becomes (400, 300). Points
        // outside the area give results outside the picture.
        fx = (fx - static_cast<float>(area.x)) * static_cast<float>(mWidth) / static_cast<float>(area.width);
        fy =
            (fy - static_cast<float>(area.y)) * static_cast<float>(mHeight) / static_cast<float>(area.height);
    }
    return Point(fx, fy);
}

Point Graphics::WindowToLogical(int x, int y) const
{
    const Point p = WindowToDisplay(x, y);
    // A scale that is not positive counts as 1, so the division stays defined. With a scale of
    // 1.28, display x 512 becomes logical x 400.
    const float sx = mScaleWidth > 0.0f ? mScaleWidth : 1.0f;
    const float sy = mScaleHeight > 0.0f ? mScaleHeight : 1.0f;
    return Point(p.x / sx, p.y / sy);
}

// Neither size may be 0, since both are divisors. A logical 800x600 on a 1024x768 display gives
// scales of 1.28, while the safe scales, always measured against 640x480, are 0.8. Call it again
// whenever mWidth or mHeight changes.
void Graphics::SetLogicalSize(int width, int height)
{
    mLogicalWidth = width;
    mLogicalHeight = height;
    mScaleWidth = static_cast<float>(mWidth) / static_cast<float>(width);
    mScaleHeight = static_cast<float>(mHeight) / static_cast<float>(height);
    mSafeScaleWidth = 640.0f / static_cast<float>(width);
    mSafeScaleHeight = 480.0f / static_cast<float>(height);
    mSoftwareDevice.mImageFactorX = mSafeScaleWidth;
    mSoftwareDevice.mImageFactorY = mSafeScaleHeight;
}

// Rounds both sides up to powers of two, then doubles the shorter one until the aspect limit
// holds. For 300x10 and a limit of 8 that is 512x16, then 512x32, then 512x64. The result is not
// held to mMaxTextureSize.
Point Graphics::FitTextureSize(int width, int height) const
{
    auto pow2 = [](int v)
    {
        int64_t p = 1;
        // Sizes of 1 or less give 1, and the cap at 2^30 ends the loop for larger ones.
        while (p < v && p < (int64_t(1) << 30))
            p <<= 1;
        return p;
    };
    int64_t a = pow2(width);
    int64_t b = pow2(height);
    const float aspect = mMaxTextureAspect > 0.0f ? mMaxTextureAspect : 1.0f;
    while (b < a && static_cast<float>(b) * aspect < static_cast<float>(a))
        b <<= 1;
    while (a < b && static_cast<float>(a) * aspect < static_cast<float>(b))
        a <<= 1;
    return Point(static_cast<float>(a), static_cast<float>(b));
}

// A 1024x768 desktop at 32 bits counts 3 MB of its own. Negative desktop values count as 0, so the
// unsigned product cannot become huge.
int32_t Graphics::GetVideoMemoryMB() const
{
    // The desktop's own bytes plus the device's free video memory (a fixed stand-in without a device).
    const uint64_t desktop = static_cast<uint64_t>(std::max(0, mDesktopDepth / 8)) *
                             static_cast<uint64_t>(std::max(0, mDesktopWidth)) *
                             static_cast<uint64_t>(std::max(0, mDesktopHeight));
    const uint64_t free = mDevice != nullptr ? mDevice->Facts().freeVideoMemory : uint64_t(256) << 20;
    return plat::VideoMemoryMB(desktop, free);
}

// Only stores the defaults; the current display does not change.
void Graphics::SetDefaultMode(int width, int height, bool fullscreen, int depth)
{
    mDefaultWidth = width;
    mDefaultHeight = height;
    mDefaultFullscreen = fullscreen;
    mDefaultColorDepth = depth;
}

// ---- The program-drawn cursor's choices

void Graphics::SetCursor(int index)
{
    // Called only when the image really changes, and before the new index is stored.
    if (index != mCursorImage)
        ShowAgain();
    mCursorImage = index;
    mCursorManager.SetCurrent(index);
}

void Graphics::SetUseCustomCursors(bool on)
{
    if (on != mUseCustomCursors)
        ShowAgain();
    mUseCustomCursors = on;
    // Before Init has finished, the choice is only remembered and Init starts the thread.
    if (on && mInitialised)
        mCursorManager.StartThread();
    // Switched off, the cursor's saved background is put back before the cursor state is worked
    // out anew.
    if (!on)
        mCursorManager.RestoreBackground();
    UpdateCursorState();
    if (gApp != nullptr)
        gApp->UpdateCursor();
    PumpCursor();
}

void Graphics::SetCursorSuppressed(bool suppressed)
{
    if (suppressed != mCursorSuppressed)
        ShowAgain();
    // Kept apart from mUseCustomCursors, so lifting the suppression finds the player's choice
    // unchanged.
    mCursorSuppressed = suppressed;
    if (suppressed)
        mCursorManager.RestoreBackground();
    UpdateCursorState();
    PumpCursor();
}
