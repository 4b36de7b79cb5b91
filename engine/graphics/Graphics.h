// The drawing device. Safe mode draws with the software device into a 640 x 480 CPU surface in the
// display's pixel format. Hardware mode draws with the 3D device into its persistent target; when no 3D
// device can be made the display is made in safe mode instead.
// All modes keep the state every caller relies on: the colour, clip and filter stacks, the drawing offset,
// the transforms, the logical-to-physical scale, the frame cycle with device recovery, the display
// settings and the program-drawn cursor's image choice.
#pragma once

#include "engine/base/Color.h"
#include "engine/base/List.h"
#include "engine/base/Matrix.h"
#include "engine/base/Point.h"
#include "engine/base/Rect.h"
#include "engine/base/String.h"
#include "engine/graphics/CursorManager.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/PolygonBuffer.h"
#include "engine/graphics/VertexBuffer.h"
#include "engine/softrender/SoftwareDevice.h"
#include "engine/softrender/SoftwareHost.h"
#include "platform/Display.h"
#include "platform/Messages.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace plat
{
class Device3D;
}

class GraphicDevice;
class Texture;
class TextureSplatter;

class Graphics : public SoftwareHost
{
public:
    Graphics();
    ~Graphics() override;
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    // Virtual operations, in slot order.
    virtual void Reset();
    virtual void Shutdown();
    virtual void SetColor(float alpha);
    virtual void ResetColor();
    virtual void SetColor(float r, float g, float b, float a);
    virtual void SetColor(const Color& color, float alpha);
    virtual void SetColor(const Color& color);
    virtual void PushColor();
    virtual void PopColor();
    virtual void PushFiltering();
    virtual void PopFiltering();

    // False once the process-wide device is destroyed (objects built before it outlive it at exit).
    static bool IsAlive();

    // ---- Set-up and display modes
    // Start-up on the application window; false when no display could be made.
    bool Init(plat::WindowHandle window);
    void CreateDisplay();
    void SetMode(int width, int height, bool fullscreen);
    void SetDisplayMode(int width, int height, int depth, bool fullscreen);
    void SetFullscreen(bool fullscreen);
    bool CheckDesktop();
    void FitWindowSize();
    // The size and mode can be shown: a window fits the desktop, a full-screen size is a display mode or
    // no larger than the desktop (shown scaled to it). The modes the display lists matter to full screen
    // only. DisplayCanShow asks it of the current mode.
    bool CanShow(int width, int height, bool fullscreen);
    bool DisplayCanShow();
    bool HasDisplayMode(int width, int height);
    void SetLogicalSize(int width, int height);
    void SetWindowStyle();
    // Keeps where the window stands while it is windowed, for the display made next to place it there.
    void RememberWindowPlace();
    Point FitTextureSize(int width, int height) const;
    int32_t GetVideoMemoryMB() const;
    void ReleaseDirectX();

    // ---- Display settings and the safe-mode choice
    void LoadConfig();
    void ReadDevicesXml();
    // The card table's text: every CARD named like mCardName, in order.
    void ApplyDevicesXml(const void* data, size_t size);
    void SaveConfig();
    void SetDefaultMode(int width, int height, bool fullscreen, int depth);
    void ConfirmHardware();
    void UnconfirmHardware();
    void ForceSafeModeAfterCrash();
    void RequestModeChange(bool safeMode, int width, int height);

    // ---- The frame cycle and device recovery
    void BeginFrame();
    void EndFrame();
    void Present();
    void SetActive(bool active);
    void Clear(const Color& color);
    void Clear(float r, float g, float b) { Clear(Color(r, g, b, 1.0f)); }
    void RecoverDevice();
    void RestoreLostDisplay();
    void SetDefaultStates();
    void FlushRenderTarget();
    void* LockSurface(plat::Surface* surface, bool wait);
    void UnlockSurface(plat::Surface* surface);

    // A point in the window's client pixels (a mouse position) in logical screen coordinates, and in the
    // display's own pixels, through the part of the window the picture is shown in.
    Point WindowToLogical(int x, int y) const;
    Point WindowToDisplay(int x, int y) const;
    // The line the log gets at start: which renderer draws, at what size, and why.
    std::string RendererLine() const;

    // State queries.
    bool IsReady() const { return mInitialised; }
    bool RecoveryPending() const { return mNeedsRecovery; }
    bool IsDisplayLost() const { return mDisplayLost; }
    bool IsFullscreen() const { return mFullscreen; }
    // Nothing may be drawn: recovery is due or the display is lost.
    bool IsDrawingBlocked() const { return mNeedsRecovery || mDisplayLost; }

    // ---- Drawing state
    void ResetClipRect();
    void SetClipRect(float x, float y, float w, float h);
    void SetClipRect(const Rect& rect);
    void SetClipRect(const Rect* rect) { SetClipRect(*rect); }
    void PushClipRect();
    void PopClipRect();
    void Translate(float dx, float dy);

    void SetWorldTransform(const Matrix& m);
    void SetViewTransform(const Matrix& m);
    void SetProjectionTransform(const Matrix& m);
    void UpdateTransforms();
    void SetRotation(float degrees);
    bool NeedsTransform(const Matrix* m) const;

    void Enter2D();
    void Leave2D() { m2DState = 2; }
    void SetCullNone();
    void SetZEnable(bool on);
    void SetAlphaBlend(bool on);
    void SetAdditive(bool on);
    void SetTextureAddress(int mode);
    void SetFiltering(bool linear);

    // ---- Primitives
    // A rectangle in the current colour, blended by its alpha.
    void FillRect(float x, float y, float w, float h);
    void FillRect(const Rect& rect) { FillRect(rect.x, rect.y, rect.w, rect.h); }
    // Corners in strip order: top-left, top-right, bottom-left, bottom-right.
    void DrawGradientQuad(const Point p[4], const Color c[4]);
    void DrawStrip(const Vertex2D* vertices, int count);
    void DrawVertexBuffer(VertexBuffer& buffer, int count, int first);
    void DrawSoftwareTexture(Texture& texture, int x, int y);
    void DrawDebugText(const String& text, int x, int y);

    // The software-transform path (mHardwareTransform false): vertices are moved by the world matrix and
    // clipped to the clip rectangle here, and the device draws them with an identity world transform.
    static void ClipStrip(plat::Device3D& device, const Rect& clip, const Vertex2D* vertices, int count,
                          const Matrix& world);
    static void ClipTexStrip(plat::Device3D& device, const Rect& clip, const TexVertex* vertices, int count,
                             const Matrix& world);
    static void ClipAndDrawFan(plat::Device3D& device, const Rect& clip, PolygonBuffer<Vertex2D>& polygon);
    static void ClipAndDrawTexFan(plat::Device3D& device, const Rect& clip,
                                  PolygonBuffer<TexVertex>& polygon);

    // ---- Device resources
    void SetMaterial(const Material& m);
    // A 32-bit ARGB texture surface; null (with a log line) when none could be made.
    plat::Surface* CreateTexture(int width, int height, plat::SurfaceDesc* desc);
    // An off-screen surface in the display format.
    plat::Surface* CreateSurface(int width, int height, plat::SurfaceDesc* desc);
    plat::Surface* CreatePlainSurface(int width, int height, plat::SurfaceDesc* desc);
    uint32_t PackColor(int r, int g, int b) const override;
    bool SaveSurfaceBMP(const char* fileName, plat::Surface* surface);

    // ---- Texture atlas
    void SetTextureSplatter(TextureSplatter* atlas);
    plat::Surface* AddToSplatter(int w, int h, Rect* rect, plat::SurfaceDesc* desc);
    void PushForceSplatter(bool force);
    // The atlas new pictures of this thread go into: the thread's own when one is set, else the current
    // one. A font loading on one thread puts its glyphs into the font atlas without sending the other
    // thread's pictures there.
    TextureSplatter* CurrentSplatter() const;
    static void SetThreadSplatter(TextureSplatter* atlas);
    static TextureSplatter* ThreadSplatter();

    // ---- The program-drawn cursor: image 0 arrow, 1 wait, 2 hand, 3 I-beam, 4 drag.
    void SetCursor(int index);
    void SetUseCustomCursors(bool on);
    void SetCursorSuppressed(bool suppressed);
    // The main thread's pass: publishes the pointer and shows what the cursor thread composed since the
    // last frame or pass.
    void PumpCursor();
    // The window lost its picture (painted over, uncovered), or what it shows must be made anew
    // (activation, a cursor change): the next frame is drawn and presented even when nothing in it changed.
    void ShowAgain();
    // Shows the last presented frame again, without drawing and without the program-drawn cursor: while a
    // message box is up the loop does not run, and the window may be uncovered meanwhile.
    void ShowLastPictureAgain();
    // Whether the last frame was drawn (a hardware frame equal to the one on show is not), and whether
    // the last present changed the picture on show; the second is known only while change counting is on.
    bool LastFrameDrawn() const { return mLastFrameDrawn; }
    bool LastPresentChanged() const { return mLastPresentChanged; }
    void SetCountChanges(bool on) { mCountChanges = on; }

    // The last presented picture (physical size, 32-bit XRGB); 0 outside it.
    uint32_t PixelAt(int x, int y) const;
    const uint32_t* Pixels() const;

    // ---- What the software device reads
    bool IsSafeMode() const override { return mSafeMode; }
    int DisplayWidth() const override { return mWidth; }
    int DisplayHeight() const override { return mHeight; }
    float ScaleX() const override { return mScaleWidth; }
    float ScaleY() const override { return mScaleHeight; }
    void GetClipRect(float& x, float& y, float& w, float& h) const override;
    void GetDrawOffset(float& x, float& y) const override;
    const Matrix& WorldTransform() const override { return mWorld; }
    const Matrix& ViewTransform() const override { return mView; }
    const Matrix& ProjectionTransform() const override { return mProjection; }
    Color MaterialColor() const override { return mAppliedMaterial.diffuse; }
    int32_t CreateSurface(const plat::SurfaceDesc& desc, plat::Surface** out) override;
    plat::Surface* PresentSurface() const override { return mRenderSurface; }
    // The result code's constant name (ErrorNameText of engine/graphics/ErrorNames.h).
    std::string ErrorName(int32_t code) const override;
    void MoveToSystemMemory(Texture& texture) override;

    // ---- Fields
    plat::SurfaceDesc mDesktopDesc;
    plat::SurfaceDesc mDisplayDesc;
    plat::Surface* mRenderSurface = nullptr;
    bool mShutDown = false;
    // Where a windowed display places the window's client area: where a windowed start made it, then
    // wherever it stood when it last left a windowed display.
    int32_t mWindowRectLeft = 64;
    int32_t mWindowRectTop = 64;
    plat::WindowHandle mWindow = plat::WindowHandle::None;
    bool mInitialised = false;
    bool mConfigLoaded = false;
    bool mInPresent = false;
    int32_t mWidth = 800;
    int32_t mHeight = 600;
    // The size the player chose, which the settings keep: safe mode draws at 640 x 480 whatever it is.
    int32_t mStoredWidth = 800;
    int32_t mStoredHeight = 600;
    bool mFullscreen = false;
    bool mWindowedImpossible = false;
    String mWindowedImpossibleReason;
    int32_t mColorDepth = 16;
    int32_t mDefaultWidth = 800;
    int32_t mDefaultHeight = 600;
    bool mDefaultFullscreen = false;
    int32_t mDefaultColorDepth = 16;
    int32_t mLogicalWidth = 800;
    int32_t mLogicalHeight = 600;
    float mScaleWidth = 1.0f;
    float mScaleHeight = 1.0f;
    int32_t mPresentCount = 0;
    int32_t mModeChangeDepth = 0;
    bool mForceRecreate = false;
    bool mEvictOnRelease = false;
    bool mKeepWindowStyle = false;
    int32_t m2DState = 0;
    int32_t mCullState = 0;
    int32_t mZState = 0;
    int32_t mAlphaBlendState = 0;
    int32_t mAddressState = 0;
    int32_t mAdditiveState = 0;
    Material mMaterial;
    DeviceMaterial mAppliedMaterial;
    Color mColor{1.0f, 1.0f, 1.0f, 1.0f};
    std::vector<Color> mColorStack;
    Rect mClipRect;
    float mOffsetX = 0.0f;
    float mOffsetY = 0.0f;
    std::vector<Rect> mClipStack;
    Point mMinTextureSize;
    Point mMaxTextureSize;
    float mMaxTextureAspect = 1.0f;
    List mGraphicDevices;
    bool mNeedsRecovery = false;
    bool mDisplayLost = false;
    Matrix mWorld;
    Matrix mView;
    Matrix mProjection;
    int32_t mFilterState = 0;
    std::vector<int32_t> mFilterStack;
    bool mRotationOn = false;
    float mRotation = 0.0f;
    bool mTransformActive = false;
    bool mSafeMode = false;
    SoftwareDevice mSoftwareDevice;
    float mSafeScaleWidth = 0.8f;
    float mSafeScaleHeight = 0.8f;
    bool mSafeModeRecommended = true;
    bool mSafeModeRequired = true;
    bool mPendingModeChange = false;
    bool mPendingSafeMode = false;
    float mPendingWidth = 0.0f;
    float mPendingHeight = 0.0f;
    int32_t mDesktopWidth = 1920;
    int32_t mDesktopHeight = 1080;
    int32_t mDesktopDepth = 32;
    int32_t mCaptionHeight = 0;
    List mDisplayModes;
    TextureSplatter* mTextureSplatter = nullptr;
    // Font loading on the loader thread forces it on while the main thread reads it.
    std::atomic<bool> mUseSplatter{false};
    bool mSavedUseSplatter = false;
    int32_t mForceSplatterDepth = 0;
    plat::Surface* mCurrentTexture = nullptr;
    int32_t mMinVideoMemoryMB = 6;
    int32_t mRecommendedVideoMemoryMB = 14;
    bool mConfirmHardware = false;
    bool mUseCustomCursors = false;
    bool mCursorSuppressed = false;
    VertexBuffer* mQuadBuffer = nullptr;
    bool mHardwareTransform = true;
    Vertex2D mFillQuad[4];
    Vertex2D mGradientQuad[4];
    // The image the program-drawn cursor shows.
    int32_t mCursorImage = 0;
    // Its lock is held around the cursor drawing and the final copy of a present, and by recovery after
    // the App lock.
    CursorManager mCursorManager;
    // Stands in for the start-up hardware test: fills (safe mode recommended, required). Without one the
    // test is taken as passed.
    std::function<void(bool&, bool&)> mHardwareTest;
    // The installed card's name, from the device identifier; empty when it cannot be read.
    String mCardName;
    // What the start-up's choice of renderer came from, for its line in the log: the settings had no
    // "DX::SafeMode" yet (the hardware test's verdict filled it in), the card table forced safe mode, and
    // why the last display made in hardware mode had no 3D device (empty: it had one).
    bool mSafeModeSettingMissing = false;
    bool mCardTableForcedSafeMode = false;
    std::string mDeviceFailure;
    // The display's pixel format: the desktop's (windowed) or the mode's depth (full screen), unless set.
    bool mDisplayFormatForced = false;
    plat::PixelFormat mForcedDisplayFormat = plat::PixelFormat::Xrgb8888;
    // The display in both modes, and its 3D device (null in safe mode).
    plat::Display mDisplay;
    plat::Device3D* mDevice = nullptr;
    // Tests: the recording 3D device in place of OpenGL, needing no window, reporting that largest texture
    // (negative: its own).
    bool mUseRecorder = false;
    int32_t mRecorderMaxTextureSize = -1;
    // A 3D device whose largest texture is smaller than this is not used: the display is made in safe mode.
    static constexpr int32_t kMinDeviceTextureSize = 256;

private:
    void ClearStacks();
    void ClearDisplayModes();
    plat::PixelFormat DisplayFormat() const;
    // Why the display's 3D device cannot be drawn with ("" when it can).
    std::string UnusableDeviceReason() const;
    // The display for the options, three attempts half a second apart; the last result.
    int32_t OpenDisplay(const plat::DisplayOptions& options);
    // A display that cannot be made: the box, then the process ends.
    [[noreturn]] void EndWithDisplayError(const char* text);
    // Converts the safe-mode frame into mPixels; whether any pixel differs from the frame before.
    bool ShowRenderSurface();
    void SetClipPlanes();
    void DeviceDraw(uint32_t type, uint32_t format, const void* vertices, int count);
    void ReadDevicePixels() const;
    // Makes the new display's black picture the first time anything reads it.
    void MakePixels() const;
    void CountChange(bool safeChanged);
    // Tells the manager where the pointer is and whether the cursor may show.
    void UpdateCursorState();
    bool mFrameOpen = false;
    mutable std::vector<uint32_t> mPixels;
    // The size of the picture a new display has until it is made (0: made, or no display).
    mutable size_t mPixelsToMake = 0;
    // The device's target changed since mPixels was read from it.
    mutable bool mPixelsStale = false;
    // The window shows mPixels as they are: safe mode presents an unchanged frame only when this is off.
    bool mShownCurrent = false;
    bool mLastFrameDrawn = false;
    bool mLastPresentChanged = false;
    bool mCountChanges = false;
    // A copy of the last presented hardware frame, for change counting.
    std::vector<uint32_t> mCountedPixels;
};

extern Graphics gGraphics;
