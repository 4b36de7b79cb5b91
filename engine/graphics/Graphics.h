// The drawing device. This cut draws into a CPU picture of the physical display size (32-bit XRGB) and
// shows it in the window; it keeps the state every caller relies on: the colour and clip stacks, the
// drawing offset, the logical-to-physical scale, the frame cycle, activation, the full-screen switch and
// the program-drawn cursor's image choice.
#pragma once

#include "engine/Color.h"
#include "engine/List.h"
#include "engine/Rect.h"
#include "engine/String.h"
#include "platform/Messages.h"

#include <cstdint>
#include <vector>

class Graphics
{
public:
    Graphics();
    virtual ~Graphics();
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

    // Start-up on the application window; false when no display could be made.
    bool Init(plat::WindowHandle window);
    void CreateDisplay();
    void SetFullscreen(bool fullscreen);
    void SetLogicalSize(int width, int height);
    void SetDefaultMode(int width, int height, bool fullscreen, int depth);

    // The frame cycle.
    void BeginFrame();
    void EndFrame();
    void Present();
    void SetActive(bool active);
    void Clear(const Color& color);
    void Clear(float r, float g, float b) { Clear(Color(r, g, b, 1.0f)); }

    // State queries.
    bool IsReady() const { return mInitialised; }
    bool RecoveryPending() const { return mNeedsRecovery; }
    bool IsDisplayLost() const { return mDisplayLost; }
    bool IsFullscreen() const { return mFullscreen; }
    // Nothing may be drawn: recovery is due or the display is lost.
    bool IsDrawingBlocked() const { return mNeedsRecovery || mDisplayLost; }

    // Clipping and the drawing offset, in logical units.
    void ResetClipRect();
    void SetClipRect(float x, float y, float w, float h);
    void SetClipRect(const Rect& rect);
    void PushClipRect();
    void PopClipRect();
    void Translate(float dx, float dy);

    void SetFiltering(bool linear);
    void SetRotation(float degrees);

    // A rectangle in the current colour, blended by its alpha.
    void FillRect(float x, float y, float w, float h);
    void FillRect(const Rect& rect) { FillRect(rect.x, rect.y, rect.w, rect.h); }

    // The program-drawn cursor: image 0 arrow, 1 wait, 2 hand, 3 I-beam, 4 drag.
    void SetCursor(int index);
    void SetUseCustomCursors(bool on);
    void SetCursorSuppressed(bool suppressed);

    // The drawn picture (physical size, 32-bit XRGB); 0 outside it.
    uint32_t PixelAt(int x, int y) const;
    const uint32_t* Pixels() const { return mPixels.empty() ? nullptr : mPixels.data(); }

    // Fields.
    plat::WindowHandle mWindow = plat::WindowHandle::None;
    bool mShutDown = false;
    bool mInitialised = false;
    bool mInPresent = false;
    int32_t mWidth = 800;
    int32_t mHeight = 600;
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
    Color mColor{1.0f, 1.0f, 1.0f, 1.0f};
    List mColorStack;
    Rect mClipRect;
    float mOffsetX = 0.0f;
    float mOffsetY = 0.0f;
    List mClipStack;
    bool mNeedsRecovery = false;
    bool mDisplayLost = false;
    int32_t mFilterState = 0;
    List mFilterStack;
    bool mRotationOn = false;
    float mRotation = 0.0f;
    bool mSafeMode = false;
    float mSafeScaleWidth = 0.8f;
    float mSafeScaleHeight = 0.8f;
    bool mUseCustomCursors = false;
    bool mCursorSuppressed = false;
    bool mHardwareTransform = true;
    // The image the program-drawn cursor shows.
    int32_t mCursorImage = 0;

private:
    void ClearStacks();
    bool mFrameOpen = false;
    std::vector<uint32_t> mPixels;
};

extern Graphics gGraphics;
