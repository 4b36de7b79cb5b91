/*
 * Draws the program's cursor onto a copy of the last presented frame, so that it can move between
 * frames. TakeFrame stores the clean frame and composes at once; after that the cursor thread
 * polls the pointer, and Step composes again when something visible has changed and marks the
 * result for TakeComposed. mLock guards the frames, the sheet and its runs, while the pointer, its
 * mapping, the visibility and the chosen picture are atomics written without it. BuildRuns has to
 * follow a change of the sheet, because Compose draws only the runs it recorded.
 */
#include "engine/graphics/CursorManager.h"

#include "engine/graphics/Image.h"
#include "engine/softrender/PixelFamily.h"
#include "engine/softrender/SoftwareDevice.h"
#include "platform/Files.h"
#include "platform/Window.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace
{
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// Alpha is the top byte, here 0, so BuildRuns leaves these texels out.
constexpr uint32_t kClear = 0x00FF0000u;
constexpr int kSheetWidth = CursorManager::kFrameSize * CursorManager::kFrameCount;

struct Painter
{
    std::vector<uint32_t>& sheet;
    int frame;
    void Put(int x, int y, uint32_t c)
    {
        // Without this clip, a shape reaching past its frame would paint into the neighbouring
        // one.
        if (x < 0 || y < 0 || x >= CursorManager::kFrameSize || y >= CursorManager::kFrameSize)
            return;
        // Frames share each sheet row of 320 texels: frame 2, x 31, y 28 lands at 28 * 320 + 2 *
        // 64 + 31 = 9119.
        sheet[static_cast<size_t>(y) * kSheetWidth +
              static_cast<size_t>(frame * CursorManager::kFrameSize + x)] = c;
    }
    // A white box with a black outline; right and bottom edges exclusive.
    void Box(int l, int t, int r, int b)
    {
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x)
                Put(x, y, (x == l || x == r - 1 || y == t || y == b - 1) ? kBlack : kWhite);
    }
    // Rows from top to bottom, each a white run outlined in black at its ends and on the first and last row.
    void Rows(int top, const std::vector<std::pair<int, int>>& spans)
    {
        // Both ends of a span are inclusive, unlike Box: {31, 34} paints four pixels.
        for (size_t i = 0; i < spans.size(); ++i)
        {
            const int y = top + static_cast<int>(i);
            for (int x = spans[i].first; x <= spans[i].second; ++x)
            {
                const bool edge =
                    x == spans[i].first || x == spans[i].second || i == 0 || i + 1 == spans.size();
                Put(x, y, edge ? kBlack : kWhite);
            }
        }
    }
};
// One run of cursor texels over 0x00RRGGBB pixels, through the renderer's cursor rows in the display's
// format: a 16-bit display blends with its own precision, as it would on its surface.
template <class F> void DrawRun(SoftwareDevice& device, uint32_t* pixels, const uint32_t* texels, int count)
{
    // One frame width is enough: a run comes from a single frame row, and Compose can only shorten
    // it.
    typename F::Pixel row[CursorManager::kFrameSize];
    for (int i = 0; i < count; ++i)
        row[i] = F::Pack(pixels[i]);
    device.BlitCursorSpan(row, texels, count, true);
    for (int i = 0; i < count; ++i)
        pixels[i] = F::Widen(row[i]);
}
} // namespace

std::vector<uint32_t> CursorManager::BuiltInSheet()
{
    std::vector<uint32_t> sheet(static_cast<size_t>(kSheetWidth) * kFrameSize, kClear);
    // Hot spots: (31, 28) for the arrow's tip and the hand's fingertip, the frame's middle for the rest.
    Painter arrow{sheet, 0};
    std::vector<std::pair<int, int>> spans;
    // The right edge moves two pixels every three rows, from 34 on row 28 to 34 + 34 / 3 = 45 on
    // row 45.
    for (int i = 0; i < 18; ++i)
        spans.push_back({31, 34 + i * 2 / 3});
    // These spans continue on rows 46 to 53, drifting from 35..38 to 37..40.
    for (int i = 0; i < 8; ++i)
        spans.push_back({35 + i / 3, 38 + i / 3});
    arrow.Rows(28, spans);

    Painter wait{sheet, 1};
    spans.clear();
    // The width shrinks from 20 pixels on row 20 to 2 on row 29; the second loop widens it back to
    // 20 by row 39.
    for (int i = 0; i < 10; ++i)
        spans.push_back({22 + i, 41 - i});
    for (int i = 0; i < 10; ++i)
        spans.push_back({31 - i, 32 + i});
    wait.Box(20, 17, 44, 20);
    wait.Rows(20, spans);
    wait.Box(20, 40, 44, 43);

    Painter hand{sheet, 2};
    hand.Box(31, 28, 36, 40);
    // Painted second, so its outline replaces the first box's pixels on the shared rows 38 and 39.
    hand.Box(28, 38, 44, 52);

    Painter beam{sheet, 3};
    beam.Box(27, 18, 37, 21);
    beam.Box(30, 20, 34, 39);
    beam.Box(27, 38, 37, 41);

    Painter drag{sheet, 4};
    drag.Box(24, 22, 41, 37);
    drag.Box(26, 36, 39, 42);
    return sheet;
}

CursorManager::CursorManager()
{
    mSheet = BuiltInSheet();
    mSheetWidth = kSheetWidth;
    mSheetHeight = kFrameSize;
    BuildRuns();
}

void CursorManager::SetSpanDevice(SoftwareDevice* device)
{
    // Compose uses the device under this lock and does not own it, so pass null here before the
    // device is destroyed.
    std::lock_guard<std::recursive_mutex> hold(mLock);
    mSpanDevice = device;
}

// Texels of alpha 5 or less lie outside every run and are never drawn; the runs' fainter texels are left
// to the cursor rows' own threshold.
void CursorManager::BuildRuns()
{
    // The caller holds mLock, except in the constructor, where no other thread has the object yet.
    for (int frame = 0; frame < kFrameCount; ++frame)
    {
        std::vector<Run>& runs = mRuns[frame];
        runs.clear();
        for (int y = 0; y < kFrameSize; ++y)
        {
            const uint32_t* row = mSheet.data() + static_cast<size_t>(y) * kSheetWidth +
                                  static_cast<size_t>(frame * kFrameSize);
            int x = 0;
            while (x < kFrameSize)
            {
                if ((row[x] >> 24) <= 5u)
                {
                    ++x;
                    continue;
                }
                // Alphas 0, 255, 255, 3, 9 at the start of a row give the runs x 1, count 2 and x
                // 4, count 1.
                const int start = x;
                while (x < kFrameSize && (row[x] >> 24) > 5u)
                    ++x;
                runs.push_back(Run{start, y, x - start});
            }
        }
    }
}

CursorManager::~CursorManager()
{
    // The thread uses the members, so it has to end before they are destroyed. From a destructor
    // this calls this class's Stop, not a derived override.
    Stop();
}

void CursorManager::LoadSheet()
{
    static const char* const kFiles[] = {"Textures\\customcursors.png", "Textures\\customcursors.jpg",
                                         "Textures\\customcursors.gif"};
    bool present = false;
    for (const char* name : kFiles)
        present = present || plat::Exists(name);
    if (!present)
        return;
    // Loading comes before the lock, so reading the file does not hold up the cursor thread.
    Image image;
    image.Load("Textures\\customcursors");
    std::lock_guard<std::recursive_mutex> hold(mLock);
    // A sheet that cannot be loaded, or of another size, shows no cursor rather than a cut one.
    mSheet.assign(static_cast<size_t>(kSheetWidth) * kFrameSize, kClear);
    if (!image.IsEmpty() && image.mWidth == kSheetWidth && image.mHeight == kFrameSize)
        for (int y = 0; y < kFrameSize; ++y)
            for (int x = 0; x < kSheetWidth; ++x)
                mSheet[static_cast<size_t>(y) * kSheetWidth + static_cast<size_t>(x)] = image.GetPixel(x, y);
    // Step does not compare sheets, so the new pictures appear with the next compose made for
    // another reason.
    BuildRuns();
}

void CursorManager::StartThread()
{
    // The exchange lets just one of several simultaneous callers go on to start the thread.
    if (mThreadStarted.exchange(true))
        return;
    // Cleared before the start, since a flag left from Stop would end RunLoop at once.
    mStopRequested = false;
    if (!mThread.Start([this] { RunLoop(); }))
        mThreadStarted = false;
}

void CursorManager::Stop()
{
    mStopRequested = true;
    if (mThreadStarted)
    {
        // The thread may be asleep, so this can wait about 200 ms. Do not call Stop while holding
        // mLock: Step needs it, and the join would never return.
        mThread.Join();
        mThreadStarted = false;
    }
    std::lock_guard<std::recursive_mutex> hold(mLock);
    // With this false, Step and RestoreBackground do nothing until TakeFrame brings a new frame.
    mComposedValid = false;
    mPending = false;
}

void CursorManager::Lock(bool enter)
{
    // The mutex is recursive, so every enter needs its own leave on the same thread.
    if (enter)
        mLock.lock();
    else
        mLock.unlock();
}

namespace
{

int MapAxis(int at, int shownAt, int shownSize, int pictureSize)
{
    if (shownSize <= 0 || pictureSize <= 0 || shownSize == pictureSize)
        return at - (shownSize > 0 ? shownAt : 0);
    // A picture 800 wide shown 1600 wide from x 100 maps 500 to 200. At 99 the result is -0.5,
    // which floor takes to -1, outside the picture; a plain cast would give 0, its first column.
    const double scaled = static_cast<double>(at - shownAt) * pictureSize / shownSize;
    return static_cast<int>(std::floor(scaled));
}

} // namespace

bool CursorManager::FollowPointer()
{
    const plat::TrackedPointer pointer = plat::LastPointer();
    if (!pointer.known)
        return false;
    mPointerX = MapAxis(pointer.clientX, mShownX, mShownWidth, mPictureWidth);
    mPointerY = MapAxis(pointer.clientY, mShownY, mShownHeight, mPictureHeight);
    mPointerGone = pointer.gone;
    return true;
}

void CursorManager::SetPointerMapping(const plat::PictureArea& shown, int pictureWidth, int pictureHeight)
{
    // Only later pointer updates use the new mapping; the position already stored is not converted
    // again.
    mShownX = shown.x;
    mShownY = shown.y;
    mShownWidth = shown.width;
    mShownHeight = shown.height;
    mPictureWidth = pictureWidth;
    mPictureHeight = pictureHeight;
}

void CursorManager::PublishPointer(int x, int y)
{
    mPointerX = MapAxis(x, mShownX, mShownWidth, mPictureWidth);
    mPointerY = MapAxis(y, mShownY, mShownHeight, mPictureHeight);
    mPointerGone = false;
}

void CursorManager::SetCurrent(int index)
{
    // Compose indexes mRuns with this value unchecked, so an index out of range is ignored and the
    // old picture stays.
    if (index >= 0 && index < kFrameCount)
        mCurrent = index;
}

void CursorManager::SetVisible(bool visible)
{
    mVisible = visible;
}

void CursorManager::TakeFrame(const uint32_t* pixels, int width, int height)
{
    std::lock_guard<std::recursive_mutex> hold(mLock);
    if (pixels == nullptr || width <= 0 || height <= 0)
    {
        mComposedValid = false;
        return;
    }
    mWidth = width;
    mHeight = height;
    // The pixels are read as height rows of width with no gap between them.
    mFrame.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height));
    Compose();
    // A picture still waiting was made for the previous frame and has just been overwritten, so
    // TakeComposed must not announce it.
    mPending = false;
}

const uint32_t* CursorManager::TakeComposed()
{
    std::lock_guard<std::recursive_mutex> hold(mLock);
    if (!mPending)
        return nullptr;
    mPending = false;
    // The lock ends on return, and the next Compose rewrites this buffer; hold Mutex() around the
    // call and the use of the pointer.
    return mShown.data();
}

void CursorManager::RestoreBackground()
{
    std::lock_guard<std::recursive_mutex> hold(mLock);
    // Set before Compose, which then leaves the frame clean.
    mVisible = false;
    if (!mComposedValid || !mComposedVisible)
        return;
    Compose();
    mPending = true;
}

bool CursorManager::Step()
{
    std::lock_guard<std::recursive_mutex> hold(mLock);
    if (!mComposedValid)
        return false;
    const bool visible = mVisible;
    // While the cursor stays hidden, pointer moves and picture changes do not count, as they would
    // not alter the result.
    if (visible == mComposedVisible &&
        (!visible || (mPointerX == mComposedX && mPointerY == mComposedY && mCurrent == mComposedCursor &&
                      mPointerGone == mComposedGone)))
        return false;
    Compose();
    mPending = true;
    return true;
}

// The clean frame with the cursor on top: the save-under is the frame itself, so no trail can remain.
void CursorManager::Compose()
{
    // The caller holds mLock. Copying the whole frame also wipes the cursor drawn last time.
    mShown = mFrame;
    mComposedValid = true;
    // The drawing below uses these recorded copies, not the atomics, so a change arriving midway
    // shows up as a difference in the next Step.
    mComposedVisible = mVisible;
    mComposedGone = mPointerGone;
    mComposedX = mPointerX;
    mComposedY = mPointerY;
    mComposedCursor = mCurrent;
    if (!mComposedVisible || mComposedGone)
        return;
    PixelFamilyId family;
    if (mSpanDevice == nullptr || !mSpanDevice->CursorFamily(family))
        return;
    // A pointer at (100, 50) puts the frame's corner at (68, 21).
    const int left = mComposedX - kFrameSize / 2;
    const int top = mComposedY + kHotSpotLift - kFrameSize / 2;
    const int sheetLeft = mComposedCursor * kFrameSize;
    for (const Run& run : mRuns[mComposedCursor])
    {
        const int sy = top + run.y;
        // The run is clipped to the picture. With the pointer at x 10, left is -22, and a run at x
        // 20 of 10 texels would cover -2 to 8; it is cut to 0 to 8.
        const int from = std::max(left + run.x, 0);
        const int to = std::min(left + run.x + run.count, mWidth);
        if (sy < 0 || sy >= mHeight || from >= to)
            continue;
        uint32_t* pixels =
            mShown.data() + static_cast<size_t>(sy) * static_cast<size_t>(mWidth) + static_cast<size_t>(from);
        // The texels skip what was clipped on the left: in that case reading starts at frame
        // column 0 + 22 = 22, two past the run's start.
        const uint32_t* texels = mSheet.data() + static_cast<size_t>(run.y) * kSheetWidth +
                                 static_cast<size_t>(sheetLeft + from - left);
        const int count = to - from;
        switch (family)
        {
        case PixelFamilyId::Family32:
            mSpanDevice->BlitCursorSpan(pixels, texels, count, true);
            // The frame is shown as XRGB: stored texels bring their alpha byte along.
            for (int i = 0; i < count; ++i)
                pixels[i] &= 0xFFFFFFu;
            break;
        case PixelFamilyId::Family565:
            DrawRun<Family565>(*mSpanDevice, pixels, texels, count);
            break;
        case PixelFamilyId::Family555:
            DrawRun<Family555>(*mSpanDevice, pixels, texels, count);
            break;
        }
    }
}

void CursorManager::RunLoop()
{
    plat::SetCurrentThreadName("cursor");
    plat::SetCurrentThreadPriority(plat::ThreadPriority::AboveNormal);
    while (!mStopRequested)
    {
        // Read once, so that the sleep below matches the work done. Hiding the cursor is not
        // handled here: RestoreBackground composes the clean frame.
        const bool on = mVisible;
        if (on)
        {
            FollowPointer();
            Step();
        }
        // While hidden, the thread wakes only every 200 ms, so after SetVisible it may take that
        // long to follow the pointer again.
        std::this_thread::sleep_for(std::chrono::milliseconds(on ? 20 : 200));
    }
}
