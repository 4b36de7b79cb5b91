// Display surfaces: CPU pixel buffers with a description, whole-surface locking, colour fills and copies
// of equal-size rectangles. Result codes keep the numeric values of the DirectDraw codes the engine names.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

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

    // flags: DDLOCK_WAIT or 0. Locking again from the thread that holds the lock is DDERR_SURFACEBUSY.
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

    // Direct access for the layer's own conversions and for tests; valid while the surface lives.
    uint8_t* Memory() { return mMemory.data(); }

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
    std::vector<uint8_t> mMemory;
    std::atomic<bool> mLost{false};

    mutable std::mutex mLockMutex;
    std::condition_variable mUnlocked;
    bool mLocked = false;
    std::thread::id mLockOwner;
};

// Creates a surface of want's width and height (DDSD_WIDTH and DDSD_HEIGHT required). The format is
// want's pixel format when DDSD_PIXELFORMAT is set (it must be one of the four), else defaultFormat.
// With DDSD_PITCH a pitch of at least one row of pixels, a multiple of 4, is used (for padded rows).
int32_t CreateSurface(const SurfaceDesc& want, PixelFormat defaultFormat, Surface** out);

} // namespace plat
