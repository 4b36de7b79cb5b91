// The program-drawn cursor. The pointer is where the window's mouse events last put it, which the layer
// keeps for any thread to read; the cursor thread (or a test, through Step) composes the cursor onto a CPU
// copy of the last presented frame under the manager's lock; the main thread shows the composed copy on its
// next pass. Neither the thread nor the composing touches SDL or OpenGL, and the clean frame stays untouched,
// so moving the cursor restores what it covered.
#pragma once

#include "platform/Present.h"
#include "platform/Thread.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

class SoftwareDevice;

class CursorManager
{
public:
    static constexpr int kFrameSize = 64;
    static constexpr int kFrameCount = 5;
    // The hot spot lies this many pixels above the frame's centre.
    static constexpr int kHotSpotLift = 3;

    CursorManager();
    virtual ~CursorManager();
    CursorManager(const CursorManager&) = delete;
    CursorManager& operator=(const CursorManager&) = delete;

    // Takes "Textures\\customcursors" in place of the built-in sheet when such a picture exists.
    void LoadSheet();
    // The renderer whose cursor rows draw the pictures, in the display format it publishes. Without one
    // (or before it knows a format) no cursor is drawn.
    void SetSpanDevice(SoftwareDevice* device);
    // Starts the thread unless it runs; after Stop it starts afresh.
    void StartThread();
    // Ends the thread and waits for it, and forgets the frame, so the next start is as a new manager's;
    // safe to call more than once.
    virtual void Stop();
    void Lock(bool enter);
    std::recursive_mutex& Mutex() { return mLock; }

    // ---- Either thread
    // Takes the pointer from the window's mouse events; false while none has placed it.
    bool FollowPointer();

    // ---- Main thread
    // Where the picture shows in the window (a scaled full screen is not pixel for pixel), and its size:
    // the pointer's client coordinates are taken through it.
    void SetPointerMapping(const plat::PictureArea& shown, int pictureWidth, int pictureHeight);
    // The pointer in client coordinates.
    void PublishPointer(int x, int y);
    void SetCurrent(int index);
    int Current() const { return mCurrent.load(); }
    // Whether the cursor may be drawn at all (program cursors on, not suppressed, application active).
    void SetVisible(bool visible);
    bool IsVisible() const { return mVisible.load(); }
    // A frame was presented: keep a clean copy and compose the cursor onto it at once.
    void TakeFrame(const uint32_t* pixels, int width, int height);
    // The picture to show when the thread composed one since the last call; null otherwise.
    const uint32_t* TakeComposed();
    // The cursor is suppressed or turned off: the clean frame is what must show now.
    void RestoreBackground();

    // ---- Cursor thread
    // One poll: composes when the pointer moved since the last composed picture. True when it composed.
    bool Step();

    // What would be shown now (clean frame plus the cursor when visible); for tests and the main thread.
    const std::vector<uint32_t>& Shown() const { return mShown; }
    // The sheet: five 64 x 64 frames side by side, ARGB; alpha 0 is transparent.
    const std::vector<uint32_t>& Sheet() const { return mSheet; }
    int SheetWidth() const { return mSheetWidth; }
    int SheetHeight() const { return mSheetHeight; }

    // The built-in sheet, used when no "Textures\customcursors" picture exists.
    static std::vector<uint32_t> BuiltInSheet();

private:
    // A run of texels of one frame row that are drawn: their alpha is above 5.
    struct Run
    {
        int x, y, count;
    };
    void BuildRuns();
    void Compose();
    void RunLoop();

    std::recursive_mutex mLock;
    plat::Thread mThread;
    std::atomic<bool> mThreadStarted{false};
    std::atomic<bool> mStopRequested{false};
    std::atomic<int> mPointerX{0};
    std::atomic<int> mPointerY{0};
    // The pointer left the window: no cursor is drawn until it comes back.
    std::atomic<bool> mPointerGone{false};
    // Window to picture: (p - shown) * picture / shown size, per axis; a size of zero maps one to one.
    std::atomic<int> mShownX{0};
    std::atomic<int> mShownY{0};
    std::atomic<int> mShownWidth{0};
    std::atomic<int> mShownHeight{0};
    std::atomic<int> mPictureWidth{0};
    std::atomic<int> mPictureHeight{0};
    std::atomic<int> mCurrent{0};
    std::atomic<bool> mVisible{false};
    std::vector<uint32_t> mSheet;
    std::vector<Run> mRuns[kFrameCount];
    SoftwareDevice* mSpanDevice = nullptr;
    int mSheetWidth = 0;
    int mSheetHeight = 0;
    std::vector<uint32_t> mFrame;
    std::vector<uint32_t> mShown;
    int mWidth = 0;
    int mHeight = 0;
    // What mShown holds: the pointer and frame it was composed for (valid when mComposedValid).
    bool mComposedValid = false;
    bool mComposedVisible = false;
    bool mComposedGone = false;
    int mComposedX = 0;
    int mComposedY = 0;
    int mComposedCursor = 0;
    bool mPending = false;
};
