// Display surfaces: CPU pixel buffers with a description, whole-surface locking, colour fills and copies
// of equal-size rectangles. Result codes keep the numeric values of the DirectDraw codes the engine names.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Messages.h"
#include "platform/Present.h"

namespace plat
{

// ---- Surface result codes -------------------------------------------------------------------------------
constexpr int32_t DD_OK = 0;
constexpr int32_t DDERR_GENERIC = static_cast<int32_t>(0x80004005u);
constexpr int32_t DDERR_INVALIDPARAMS = static_cast<int32_t>(0x80070057u);
constexpr int32_t DDERR_OUTOFMEMORY = static_cast<int32_t>(0x8007000Eu);
constexpr int32_t E_NOTIMPL = static_cast<int32_t>(0x80004001u);
constexpr int32_t DDERR_INVALIDPIXELFORMAT = static_cast<int32_t>(0x88760091u);
constexpr int32_t DDERR_INVALIDRECT = static_cast<int32_t>(0x88760096u);
constexpr int32_t DDERR_SURFACEBUSY = static_cast<int32_t>(0x887601AEu);
constexpr int32_t DDERR_SURFACELOST = static_cast<int32_t>(0x887601C2u);
constexpr int32_t DDERR_NOTLOCKED = static_cast<int32_t>(0x88760248u);

// ---- Description flags and capabilities -------------------------------------------------------------
constexpr uint32_t DDSD_CAPS = 0x1;
constexpr uint32_t DDSD_HEIGHT = 0x2;
constexpr uint32_t DDSD_WIDTH = 0x4;
constexpr uint32_t DDSD_PITCH = 0x8;
constexpr uint32_t DDSD_PIXELFORMAT = 0x1000;

constexpr uint32_t DDSCAPS_OFFSCREENPLAIN = 0x40;
constexpr uint32_t DDSCAPS_PRIMARYSURFACE = 0x200;
constexpr uint32_t DDSCAPS_SYSTEMMEMORY = 0x800;
constexpr uint32_t DDSCAPS_TEXTURE = 0x1000;

constexpr uint32_t DDLOCK_WAIT = 0x1;
// The holder only reads: its Unlock is not a change of the pixels.
constexpr uint32_t DDLOCK_READONLY = 0x10;

// The four pixel layouts a surface can have.
enum class PixelFormat
{
    Argb8888, // 32-bit with alpha in bits 24..31
    Xrgb8888, // 32-bit display format, bits 24..31 unused
    Rgb565,
    Rgb555, // bit 15 unused
};

// What a surface is: its size, row length in bytes and pixel layout as bit count and channel masks.
struct SurfaceDesc
{
    uint32_t flags = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0; // bytes from one row to the next
    uint32_t bitCount = 0;
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;
    uint32_t alphaMask = 0;
    uint32_t caps = 0;
};

// An edge-exclusive rectangle (right and bottom not included).
struct SurfaceRect
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// The description fields of a format: bit count and masks.
void DescribeFormat(PixelFormat format, SurfaceDesc& desc);
// The format a description names, or false when its bit count and masks are none of the four.
bool FormatOfDesc(const SurfaceDesc& desc, PixelFormat& format);
// Packs three bytes into a pixel of the description's format: each channel keeps its top bits, as many
// as its mask has, moved to the mask's lowest set bit.
uint32_t PackRgb(const SurfaceDesc& desc, int r, int g, int b);

// A CPU surface. Reference counted: it is created holding one reference and deleted by the Release that
// drops the last one. Lock is whole-surface; a surface locked by one thread makes another thread's
// waiting Lock block until the Unlock, and a non-waiting Lock return DDERR_SURFACEBUSY.
class Surface
{
public:
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    uint32_t AddRef();
    // Returns the references left; the surface is gone when that is 0.
    uint32_t Release();

    int32_t GetSurfaceDesc(SurfaceDesc& out) const;
    const SurfaceDesc& Desc() const { return mDesc; }
    PixelFormat Format() const { return mFormat; }

    // flags: DDLOCK_WAIT and DDLOCK_READONLY, or 0. Locking again from the thread that holds the lock is
    // DDERR_SURFACEBUSY.
    int32_t Lock(void** pixels, uint32_t flags);
    int32_t Unlock();
    bool IsLocked() const;

    // Fills the rectangle (whole surface when null) with a pixel value of the surface's format.
    int32_t Fill(uint32_t color, const SurfaceRect* rect);
    // Copies an equal-size rectangle from a surface of the same format (whole surfaces when null).
    // Another format is E_NOTIMPL; unequal sizes are DDERR_INVALIDRECT (there is no scaling).
    int32_t Blt(const SurfaceRect* dstRect, Surface* src, const SurfaceRect* srcRect);
    // The same from a 32-bit source into any of the four formats, converting each pixel.
    int32_t BltConverted(const SurfaceRect* dstRect, Surface* src, const SurfaceRect* srcRect);

    // A lost surface refuses Lock, Fill and Blt with DDERR_SURFACELOST until Restore.
    void MarkLost();
    bool IsLost() const { return mLost.load(); }
    int32_t Restore();

    // Direct access for the layer's own conversions and for tests; valid while the surface lives, null when
    // its pixels could not be made. Writers through it call MarkChanged afterwards.
    uint8_t* Memory() { return Bytes(); }

    // A number that changes with every write through Unlock, Fill, Blt and MarkChanged. Numbers are
    // unique across surfaces, so a new surface never matches what was uploaded for an old one.
    uint64_t Generation() const { return mGeneration.load(); }
    void MarkChanged();
    // Runs read over the pixels while no other thread can lock the surface (a lock this thread holds is
    // no obstacle); not a change. DDERR_SURFACEBUSY when another thread holds it locked.
    int32_t Inspect(const std::function<void(const uint8_t* pixels)>& read) const;

private:
    friend int32_t CreateSurface(const SurfaceDesc& want, PixelFormat defaultFormat, Surface** out);
    Surface() = default;
    ~Surface() = default;

    // Checks a rectangle (null means the whole surface) against the surface and fills out.
    bool ResolveRect(const SurfaceRect* rect, SurfaceRect& out) const;
    int32_t CheckBltArgs(const SurfaceRect* dstRect, Surface* src, const SurfaceRect* srcRect,
                         SurfaceRect& dst, SurfaceRect& from) const;
    template <typename Copy> int32_t RunCopy(Surface* src, Copy copy);

    std::atomic<uint32_t> mRefs{1};
    SurfaceDesc mDesc;
    PixelFormat mFormat = PixelFormat::Argb8888;
    // The pixels, made (all 0) at the first access: a surface nothing reads or writes, such as the primary
    // surface or a 3D display's CPU copy, holds none. Null when they cannot be made.
    uint8_t* Bytes() const;

    struct FreeBytes
    {
        void operator()(uint8_t* bytes) const { std::free(bytes); }
    };
    size_t mSize = 0;
    mutable std::once_flag mMemoryMade;
    mutable std::unique_ptr<uint8_t[], FreeBytes> mMemory;
    std::atomic<bool> mLost{false};
    std::atomic<uint64_t> mGeneration{0};

    mutable std::mutex mLockMutex;
    std::condition_variable mUnlocked;
    bool mLocked = false;
    bool mReadOnlyLock = false;
    std::thread::id mLockOwner;
};

// Creates a surface of want's width and height (DDSD_WIDTH and DDSD_HEIGHT required). The format is
// want's pixel format when DDSD_PIXELFORMAT is set (it must be one of the four), else defaultFormat.
// With DDSD_PITCH a pitch of at least one row of pixels, a multiple of 4, is used (for padded rows).
int32_t CreateSurface(const SurfaceDesc& want, PixelFormat defaultFormat, Surface** out);

// The pixels of a surface of any of the four formats as 32-bit ARGB rows (width x height, no padding),
// alpha opaque where the format has none. False when another thread holds the surface locked.
bool SurfaceToArgb(const Surface& surface, std::vector<uint32_t>& out);

// ---- Display modes -------------------------------------------------------------------------------------
struct DisplayModeInfo
{
    int32_t width = 0;
    int32_t height = 0;
    uint32_t bitCount = 0;
};

// Bit count and masks of an SDL pixel format. A 4-byte XRGB format counts 32 bits (SDL says 24); a true
// 3-byte format stays 24. Formats with other layouts get their bit count and SDL's masks.
void DescribeSdlFormat(uint32_t sdlFormat, SurfaceDesc& desc);
// The desktop's mode as a description (width, height, bit count, masks). False without video.
bool GetDesktopMode(SurfaceDesc& out);
// Distinct sizes in the order first met (bit depth and refresh ignored), without 0x0 entries, with the
// desktop size added at the end when missing.
std::vector<DisplayModeInfo> DistinctModeSizes(const std::vector<DisplayModeInfo>& modes,
                                               const DisplayModeInfo& desktop);
// The display's mode sizes as DistinctModeSizes gives them, from the injected list when one is set.
std::vector<DisplayModeInfo> ListDisplayModes();
// Test seam: a desktop and mode list in place of SDL's (desktop also answers GetDesktopMode). Null: SDL's.
void InjectDisplayModes(const DisplayModeInfo* desktop, const std::vector<DisplayModeInfo>* modes);

// Free video memory as the 32-bit byte count surfaces report, capped.
uint32_t CapVideoMemory(uint64_t bytes);
// (desktop bytes + free bytes) in megabytes, summed in 64 bits and capped to an int32.
int32_t VideoMemoryMB(uint64_t desktopBytes, uint64_t freeBytes);

class Device3D;
struct DeviceFacts;

struct DisplayOptions
{
    int32_t width = 800;
    int32_t height = 600;
    bool fullscreen = false;
    // Make the 3D device. Without it (or when it cannot be made) the display is a software one: the
    // render surface is a CPU surface in format, converted when shown.
    bool hardware = true;
    // The software display's format; the 16-bit ones are emulated. A hardware display is Xrgb8888.
    PixelFormat format = PixelFormat::Xrgb8888;
    // Tests: the recording device in place of OpenGL (no GPU needed), reporting that largest texture
    // (negative: its own).
    bool recorder = false;
    int32_t recorderMaxTextureSize = -1;
};

// Test seam: every Display::Open fails with that code (DD_OK: none fails), as a display the system cannot
// make would.
void InjectOpenFailure(int32_t code);

// The display on the top-level window: the window's mode, the primary and render surfaces and, in
// hardware mode, the 3D device drawing into a persistent target that Present shows. Main thread only.
class Display
{
public:
    Display();
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // (Re)makes everything for the options: DD_OK, or DDERR_INVALIDPARAMS for a bad size or a window
    // without an SDL window. A hardware display whose device cannot be made opens as a software one
    // (Device() null, DeviceError() says why), so the caller can carry on in safe mode.
    int32_t Open(WindowHandle window, const DisplayOptions& options);
    void Close();
    bool IsOpen() const { return mPrimary != nullptr; }

    int32_t Width() const { return mOptions.width; }
    int32_t Height() const { return mOptions.height; }
    bool Fullscreen() const { return mOptions.fullscreen; }
    // The visible surface: its description is the display's format (caps PRIMARYSURFACE).
    Surface* Primary() const { return mPrimary; }
    // The surface frames are drawn into in software mode. In hardware mode a CPU copy of the device's
    // target, filled by ReadBack.
    Surface* RenderSurface() const { return mRender; }
    // Null in software mode.
    Device3D* Device() const { return mDevice.get(); }
    const std::string& DeviceError() const { return mDeviceError; }
    // The device's facts, or a software display's (description "Software renderer", 256 MB).
    const DeviceFacts& Facts() const;

    // Copies the device's target into the render surface (hardware mode).
    int32_t ReadBack();
    // Shows the frame: the device's target, or the render surface converted to 32 bits. DDERR_SURFACELOST
    // while lost; DDERR_GENERIC when nothing could show it.
    int32_t Present();
    // Shows a 32-bit XRGB picture of the display's size in place of the frame (a frame with the
    // program-drawn cursor composed in), without touching the device's target.
    int32_t PresentPicture(const uint32_t* pixels, int32_t pitchBytes);
    // Where the window shows the display's pictures, in the window's client pixels (FitPicture): the
    // whole window unless a full screen the display has no mode for shows the picture scaled. False
    // without a window.
    bool ShownArea(PictureArea& out) const;
    // Full screen asked for a size the display could not switch to: the window fills the desktop instead.
    bool ScaledToDesktop() const { return mScaledToDesktop; }
    // How many pictures were sent towards the window (a count for tests of the loop).
    int64_t PicturesSent() const { return mPicturesSent; }

    // Display loss (tests simulate it): surfaces and device refuse work until Restore, which also makes a
    // new rendering context for the device.
    void MarkLost();
    bool IsLost() const { return mLost; }
    int32_t Restore();

private:
    void ReleaseAll();

    WindowHandle mWindow = WindowHandle::None;
    DisplayOptions mOptions;
    Surface* mPrimary = nullptr;
    Surface* mRender = nullptr;
    std::unique_ptr<Device3D> mDevice;
    // In software mode on a window with OpenGL: a device kept only to show pictures.
    std::unique_ptr<Device3D> mPresenter;
    std::string mDeviceError;
    bool mLost = false;
    bool mScaledToDesktop = false;
    std::vector<uint32_t> mScratch;
    int64_t mPicturesSent = 0;
};

} // namespace plat
