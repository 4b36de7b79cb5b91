/*
 * Holds pixels in system memory surfaces and brings them to a window through a 3D device, an
 * OpenGL presenter or plain window pixels. Display::Open puts the window into its mode, tries for
 * a device and then makes mPrimary and mRender. Present lets a device show its own target, or else
 * converts mRender to ARGB and hands it to PresentPicture. Surfaces guard their bytes with a lock
 * state under a mutex, and finished writes give them a new generation number. After MarkLost,
 * locks, copies and presents fail until Restore. Mode queries ask SDL unless a test has injected
 * its own answers.
 */
#include "platform/Display.h"

#include "platform/Device3D.h"
#include "platform/Device3DRecorder.h"
#include "platform/Present.h"
#include "platform/System.h"
#include "platform/Window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <new>
#include <optional>

namespace plat
{

// Writes only the pixel format fields and adds its flag to those already set, so a caller may fill
// in size, pitch and caps before or after.
void DescribeFormat(PixelFormat format, SurfaceDesc& desc)
{
    desc.flags |= DDSD_PIXELFORMAT;
    switch (format)
    {
    case PixelFormat::Argb8888:
        desc.bitCount = 32;
        desc.redMask = 0x00FF0000;
        desc.greenMask = 0x0000FF00;
        desc.blueMask = 0x000000FF;
        desc.alphaMask = 0xFF000000;
        break;
    case PixelFormat::Xrgb8888:
        desc.bitCount = 32;
        desc.redMask = 0x00FF0000;
        desc.greenMask = 0x0000FF00;
        desc.blueMask = 0x000000FF;
        desc.alphaMask = 0;
        break;
    case PixelFormat::Rgb565:
        desc.bitCount = 16;
        desc.redMask = 0xF800;
        desc.greenMask = 0x07E0;
        desc.blueMask = 0x001F;
        desc.alphaMask = 0;
        break;
    case PixelFormat::Rgb555:
        desc.bitCount = 16;
        desc.redMask = 0x7C00;
        desc.greenMask = 0x03E0;
        desc.blueMask = 0x001F;
        desc.alphaMask = 0;
        break;
    }
}

// Rebuilds the description of each known format and compares bit count and masks. Argb8888 and
// Xrgb8888 differ in alphaMask alone, so a 32-bit description without alpha comes out as Xrgb8888.
// On false, format is left as it was.
bool FormatOfDesc(const SurfaceDesc& desc, PixelFormat& format)
{
    for (PixelFormat f :
         {PixelFormat::Argb8888, PixelFormat::Xrgb8888, PixelFormat::Rgb565, PixelFormat::Rgb555})
    {
        SurfaceDesc d;
        DescribeFormat(f, d);
        if (d.bitCount == desc.bitCount && d.redMask == desc.redMask && d.greenMask == desc.greenMask &&
            d.blueMask == desc.blueMask && d.alphaMask == desc.alphaMask)
        {
            format = f;
            return true;
        }
    }
    return false;
}

namespace
{
// Keeps the top bits of an 8-bit value and moves them to the mask's place. With the mask 0x07E0
// there are 6 bits starting at bit 5, so 255 becomes 255 >> 2 = 63, and 63 << 5 = 0x07E0. A zero
// mask must leave early, since it has no lowest bit to shift to.
uint32_t PackChannel(uint32_t mask, int value)
{
    if (mask == 0)
    {
        return 0;
    }
    const int bits = std::popcount(mask);
    const int low = std::countr_zero(mask);
    const uint32_t v = static_cast<uint32_t>(value) & 0xFF;
    const uint32_t top = bits >= 8 ? v : v >> (8 - bits);
    return (top << low) & mask;
}

int BytesPerPixel(const SurfaceDesc& desc)
{
    return static_cast<int>(desc.bitCount / 8);
}
} // namespace

// Alpha bits stay 0 in the result, also for a format that has them. In Rgb565 the colour 255, 0, 0
// gives 0xF800.
uint32_t PackRgb(const SurfaceDesc& desc, int r, int g, int b)
{
    return PackChannel(desc.redMask, r) | PackChannel(desc.greenMask, g) | PackChannel(desc.blueMask, b);
}

// Checks the request, works out the layout and only then allocates the object; its pixels wait for
// the first call of Bytes. Once out itself is known to be valid it is null on every failure.
int32_t CreateSurface(const SurfaceDesc& want, PixelFormat defaultFormat, Surface** out)
{
    if (out == nullptr)
    {
        return DDERR_INVALIDPARAMS;
    }
    *out = nullptr;
    // The limit also keeps the row arithmetic small: 16384 pixels of 4 bytes are 65536 bytes, far
    // inside int32_t.
    if ((want.flags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT) || want.width <= 0 ||
        want.height <= 0 || want.width > 16384 || want.height > 16384)
    {
        return DDERR_INVALIDPARAMS;
    }
    PixelFormat format = defaultFormat;
    // FormatOfDesc runs only when the caller flagged a pixel format; otherwise defaultFormat
    // stands.
    if ((want.flags & DDSD_PIXELFORMAT) != 0 && !FormatOfDesc(want, format))
    {
        return DDERR_INVALIDPIXELFORMAT;
    }
    SurfaceDesc desc;
    desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH;
    desc.width = want.width;
    desc.height = want.height;
    desc.caps = (want.flags & DDSD_CAPS) != 0 ? want.caps : DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    DescribeFormat(format, desc);
    const int32_t rowBytes = want.width * BytesPerPixel(desc);
    // Rows are rounded up to a multiple of 4 bytes. Five 16-bit pixels take 10 bytes, and (10 + 3)
    // & ~3 gives a pitch of 12.
    desc.pitch = (rowBytes + 3) & ~3;
    if ((want.flags & DDSD_PITCH) != 0)
    {
        // A requested pitch may be longer than the row but not shorter, and must keep the 4-byte
        // step. The upper bound is 1048576 bytes.
        if (want.pitch < rowBytes || want.pitch % 4 != 0 || want.pitch > 1 << 20)
        {
            return DDERR_INVALIDPARAMS;
        }
        desc.pitch = want.pitch;
    }
    Surface* surface = new (std::nothrow) Surface();
    if (surface == nullptr)
    {
        return DDERR_OUTOFMEMORY;
    }
    // Must be set before anything calls Bytes, which allocates mSize bytes once and never again.
    // The product is taken in size_t because a large requested pitch times the height can exceed
    // 32 bits.
    surface->mSize = static_cast<size_t>(desc.pitch) * static_cast<size_t>(desc.height);
    surface->mDesc = desc;
    surface->mFormat = format;
    surface->MarkChanged();
    *out = surface;
    return DD_OK;
}

uint32_t Surface::AddRef()
{
    return ++mRefs;
}

uint32_t Surface::Release()
{
    // The count is kept in a local because the member is gone once the object has deleted itself.
    const uint32_t left = --mRefs;
    if (left == 0)
    {
        delete this;
    }
    return left;
}

// Const readers can be the first to need the memory, so it is made here on demand. call_once makes
// threads that arrive together share one buffer.
uint8_t* Surface::Bytes() const
{
    // calloc: the allocator's fresh pages are 0 already and stay untouched until written. Null for good
    // when they cannot be made: every access then fails as out of memory.
    std::call_once(mMemoryMade, [this] { mMemory.reset(static_cast<uint8_t*>(std::calloc(mSize, 1))); });
    return mMemory.get();
}

int32_t Surface::GetSurfaceDesc(SurfaceDesc& out) const
{
    out = mDesc;
    return DD_OK;
}

// Hands out the pixel pointer and marks the surface as locked until Unlock. The mutex protects
// only that mark and is free again on return, so other calls can see the lock and report busy
// instead of hanging.
int32_t Surface::Lock(void** pixels, uint32_t flags)
{
    if (pixels == nullptr)
    {
        return DDERR_INVALIDPARAMS;
    }
    *pixels = nullptr;
    if (mLost.load())
    {
        return DDERR_SURFACELOST;
    }
    std::unique_lock<std::mutex> guard(mLockMutex);
    const std::thread::id self = std::this_thread::get_id();
    // A thread that already holds the lock gets busy even with DDLOCK_WAIT, since it would
    // otherwise wait for itself forever.
    if (mLocked && (mLockOwner == self || (flags & DDLOCK_WAIT) == 0))
    {
        return DDERR_SURFACEBUSY;
    }
    // The wait gives up the mutex while it sleeps, which lets Unlock in to clear mLocked. If
    // nobody holds the lock it passes straight through.
    mUnlocked.wait(guard, [this] { return !mLocked; });
    uint8_t* bytes = Bytes();
    if (bytes == nullptr)
    {
        return DDERR_OUTOFMEMORY;
    }
    mLocked = true;
    mReadOnlyLock = (flags & DDLOCK_READONLY) != 0;
    mLockOwner = self;
    *pixels = bytes;
    return DD_OK;
}

int32_t Surface::Unlock()
{
    bool readOnly = false;
    {
        std::lock_guard<std::mutex> guard(mLockMutex);
        if (!mLocked)
        {
            return DDERR_NOTLOCKED;
        }
        mLocked = false;
        mLockOwner = std::thread::id();
        readOnly = mReadOnlyLock;
        mReadOnlyLock = false;
    }
    // A read-only lock keeps the generation, so looking at a texture does not cause another
    // upload. A writable lock counts as a change even if no pixel was written.
    if (!readOnly)
    {
        MarkChanged();
    }
    mUnlocked.notify_all();
    return DD_OK;
}

bool Surface::IsLocked() const
{
    std::lock_guard<std::mutex> guard(mLockMutex);
    return mLocked;
}

namespace
{
std::atomic<uint64_t> gSurfaceGenerations{0};
}

// The counter is shared by all surfaces, so two of them don't get the same number. A new surface
// at the address of a deleted one is therefore not taken for the old texture. Numbering starts at
// 1.
void Surface::MarkChanged()
{
    mGeneration.store(++gSurfaceGenerations);
}

// Runs the reader while holding mLockMutex, so the reader must not lock, unlock or copy this
// surface: the mutex is not recursive. The thread that holds the surface locked may still inspect
// it; other threads get busy.
int32_t Surface::Inspect(const std::function<void(const uint8_t* pixels)>& read) const
{
    std::lock_guard<std::mutex> guard(mLockMutex);
    if (mLocked && mLockOwner != std::this_thread::get_id())
    {
        return DDERR_SURFACEBUSY;
    }
    const uint8_t* bytes = Bytes();
    if (bytes == nullptr)
    {
        return DDERR_OUTOFMEMORY;
    }
    read(bytes);
    return DD_OK;
}

void Surface::MarkLost()
{
    mLost.store(true);
}

int32_t Surface::Restore()
{
    // Only the flag changes. The pixels live in system memory and keep what they held before the
    // loss.
    mLost.store(false);
    return DD_OK;
}

// Null means the whole surface. Right and bottom are exclusive, so on a surface 640 wide a right
// edge of 640 passes and 641 fails. Nothing is clipped, empty rectangles pass, and out is
// overwritten even when the answer is false.
bool Surface::ResolveRect(const SurfaceRect* rect, SurfaceRect& out) const
{
    if (rect == nullptr)
    {
        out = {0, 0, mDesc.width, mDesc.height};
        return true;
    }
    out = *rect;
    return out.left >= 0 && out.top >= 0 && out.left <= out.right && out.top <= out.bottom &&
           out.right <= mDesc.width && out.bottom <= mDesc.height;
}

// The colour is a raw pixel value in the surface's own format, not ARGB to be converted; 16-bit
// surfaces use its low 16 bits. Unlike Inspect, it refuses a surface that the calling thread
// itself has locked.
int32_t Surface::Fill(uint32_t color, const SurfaceRect* rect)
{
    SurfaceRect r;
    if (!ResolveRect(rect, r))
    {
        return DDERR_INVALIDRECT;
    }
    if (mLost.load())
    {
        return DDERR_SURFACELOST;
    }
    std::lock_guard<std::mutex> guard(mLockMutex);
    if (mLocked)
    {
        return DDERR_SURFACEBUSY;
    }
    uint8_t* pixels = Bytes();
    if (pixels == nullptr)
    {
        return DDERR_OUTOFMEMORY;
    }
    // Without rows there is no first row to write, and its address could lie past the end of the
    // buffer. An empty fill still succeeds and marks the surface as changed.
    if (r.top < r.bottom)
    {
        const size_t bytes = mDesc.bitCount == 32 ? 4 : 2;
        const size_t pitch = static_cast<size_t>(mDesc.pitch);
        uint8_t* first = pixels + static_cast<size_t>(r.top) * pitch + static_cast<size_t>(r.left) * bytes;
        const uint16_t c16 = static_cast<uint16_t>(color);
        for (int32_t x = 0; x < r.right - r.left; ++x)
        {
            std::memcpy(first + static_cast<size_t>(x) * bytes,
                        bytes == 4 ? static_cast<const void*>(&color) : &c16, bytes);
        }
        // The other rows copy the first: the pixel loop runs once, however tall the rectangle.
        const size_t span = static_cast<size_t>(r.right - r.left) * bytes;
        for (int32_t y = r.top + 1; y < r.bottom; ++y)
        {
            std::memcpy(first + static_cast<size_t>(y - r.top) * pitch, first, span);
        }
    }
    MarkChanged();
    return DD_OK;
}

// Shared entry checks of Blt and BltConverted. The sizes must match exactly because neither copy
// scales. On DD_OK, dst and from are full rectangles within their own surfaces, which the copy
// loops rely on.
int32_t Surface::CheckBltArgs(const SurfaceRect* dstRect, Surface* src, const SurfaceRect* srcRect,
                              SurfaceRect& dst, SurfaceRect& from) const
{
    if (src == nullptr)
    {
        return DDERR_INVALIDPARAMS;
    }
    if (!ResolveRect(dstRect, dst) || !src->ResolveRect(srcRect, from))
    {
        return DDERR_INVALIDRECT;
    }
    if (dst.right - dst.left != from.right - from.left || dst.bottom - dst.top != from.bottom - from.top)
    {
        return DDERR_INVALIDRECT;
    }
    if (mLost.load() || src->mLost.load())
    {
        return DDERR_SURFACELOST;
    }
    return DD_OK;
}

// Holds both surfaces' lock state while the copy runs. A locked destination is busy, and so is a source
// that another thread holds locked (one this thread holds may be read, as a bound texture is).
template <typename Copy> int32_t Surface::RunCopy(Surface* src, Copy copy)
{
    // std::lock takes both mutexes without risk of deadlock when two threads copy between the same
    // surfaces in opposite directions. A copy within one surface must take its mutex only once.
    // The copy runs under these locks, so it may call Bytes but not Lock or Inspect.
    std::unique_lock<std::mutex> mine(mLockMutex, std::defer_lock);
    std::unique_lock<std::mutex> theirs;
    if (src != this)
    {
        theirs = std::unique_lock<std::mutex>(src->mLockMutex, std::defer_lock);
        std::lock(mine, theirs);
    }
    else
    {
        mine.lock();
    }
    if (mLocked || (src->mLocked && src->mLockOwner != std::this_thread::get_id()))
    {
        return DDERR_SURFACEBUSY;
    }
    if (Bytes() == nullptr || src->Bytes() == nullptr)
    {
        return DDERR_OUTOFMEMORY;
    }
    copy();
    MarkChanged();
    return DD_OK;
}

int32_t Surface::Blt(const SurfaceRect* dstRect, Surface* src, const SurfaceRect* srcRect)
{
    SurfaceRect dst;
    SurfaceRect from;
    const int32_t check = CheckBltArgs(dstRect, src, srcRect, dst, from);
    if (check != DD_OK)
    {
        return check;
    }
    // Rows are moved as raw bytes, so both formats must be the same; BltConverted handles a 32-bit
    // source for another format.
    if (src->mFormat != mFormat)
    {
        return E_NOTIMPL;
    }
    const size_t bpp = static_cast<size_t>(BytesPerPixel(mDesc));
    const size_t rowBytes = static_cast<size_t>(dst.right - dst.left) * bpp;
    const int32_t rows = dst.bottom - dst.top;
    auto copy = [&]
    {
        // Rows in an order that survives an overlapping copy within one surface.
        const bool upward = src == this && dst.top > from.top;
        uint8_t* const to = Bytes();
        const uint8_t* const in = src->Bytes();
        for (int32_t i = 0; i < rows; ++i)
        {
            // Moving rows 0 to 2 down by one goes 2 to 3, 1 to 2, 0 to 1, so no row is overwritten
            // before it is read. Overlap within a row is left to memmove.
            const int32_t k = upward ? rows - 1 - i : i;
            uint8_t* d = to + static_cast<size_t>(dst.top + k) * static_cast<size_t>(mDesc.pitch) +
                         static_cast<size_t>(dst.left) * bpp;
            const uint8_t* s = in +
                               static_cast<size_t>(from.top + k) * static_cast<size_t>(src->mDesc.pitch) +
                               static_cast<size_t>(from.left) * bpp;
            std::memmove(d, s, rowBytes);
        }
    };
    return RunCopy(src, copy);
}

// Copies from a 32-bit surface into any of the formats, packing pixels when the destination has 16
// bits. Other sources are turned down with E_NOTIMPL after the common checks.
int32_t Surface::BltConverted(const SurfaceRect* dstRect, Surface* src, const SurfaceRect* srcRect)
{
    SurfaceRect dst;
    SurfaceRect from;
    const int32_t check = CheckBltArgs(dstRect, src, srcRect, dst, from);
    if (check != DD_OK)
    {
        return check;
    }
    if (src->mDesc.bitCount != 32)
    {
        return E_NOTIMPL;
    }
    // Within one surface the format is the same on both sides, and Blt picks a row order that
    // copes with overlap, which the memcpy below does not.
    if (src == this)
    {
        return Blt(dstRect, src, srcRect);
    }
    const int32_t width = dst.right - dst.left;
    const int32_t rows = dst.bottom - dst.top;
    auto copy = [&]
    {
        uint8_t* const to = Bytes();
        const uint8_t* const in = src->Bytes();
        for (int32_t k = 0; k < rows; ++k)
        {
            uint8_t* d = to + static_cast<size_t>(dst.top + k) * static_cast<size_t>(mDesc.pitch);
            const uint8_t* s = in +
                               static_cast<size_t>(from.top + k) * static_cast<size_t>(src->mDesc.pitch) +
                               static_cast<size_t>(from.left) * 4;
            if (mDesc.bitCount == 32)
            {
                // Between 32-bit formats the bytes go over unchanged, the top one included.
                std::memcpy(d + static_cast<size_t>(dst.left) * 4, s, static_cast<size_t>(width) * 4);
                continue;
            }
            for (int32_t x = 0; x < width; ++x)
            {
                uint32_t argb;
                std::memcpy(&argb, s + static_cast<size_t>(x) * 4, 4);
                // The source alpha is dropped. Into Rgb565, 0xFF8040C0 becomes 0x8000 for red,
                // 0x0200 for green and 0x18 for blue, together 0x8218.
                const uint16_t p = static_cast<uint16_t>(
                    PackRgb(mDesc, (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF));
                std::memcpy(d + static_cast<size_t>(dst.left + x) * 2, &p, 2);
            }
        }
    };
    return RunCopy(src, copy);
}

// Produces tightly packed rows of width pixels, whatever the surface's pitch. It works inside
// Inspect, so it returns false when another thread holds the lock or the memory cannot be made,
// and out is then not resized.
bool SurfaceToArgb(const Surface& surface, std::vector<uint32_t>& out)
{
    const SurfaceDesc& desc = surface.Desc();
    const PixelFormat format = surface.Format();
    return surface.Inspect(
               [&](const uint8_t* pixels)
               {
                   out.resize(static_cast<size_t>(desc.width) * static_cast<size_t>(desc.height));
                   for (int32_t y = 0; y < desc.height; ++y)
                   {
                       const uint8_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(desc.pitch);
                       uint32_t* dst = out.data() + static_cast<size_t>(y) * static_cast<size_t>(desc.width);
                       for (int32_t x = 0; x < desc.width; ++x)
                       {
                           if (desc.bitCount == 32)
                           {
                               uint32_t p;
                               std::memcpy(&p, row + static_cast<size_t>(x) * 4, 4);
                               // The top byte of an Xrgb8888 pixel carries no alpha, so it is
                               // forced to opaque; Argb8888 keeps its own.
                               dst[x] = format == PixelFormat::Argb8888 ? p : p | 0xFF000000u;
                               continue;
                           }
                           uint16_t p;
                           std::memcpy(&p, row + static_cast<size_t>(x) * 2, 2);
                           const bool is565 = format == PixelFormat::Rgb565;
                           // Red sits at bit 11 in Rgb565 and at bit 10 in Rgb555, and green has 6
                           // or 5 bits. A 5-bit value of 16 widens to (16 << 3) | (16 >> 2) = 132.
                           uint32_t r = (p >> (is565 ? 11 : 10)) & 0x1F;
                           uint32_t g = is565 ? (p >> 5) & 0x3F : (p >> 5) & 0x1F;
                           uint32_t b = p & 0x1F;
                           // Widen by repeating the top bits, so full channels stay full.
                           r = (r << 3) | (r >> 2);
                           g = is565 ? (g << 2) | (g >> 4) : (g << 3) | (g >> 2);
                           b = (b << 3) | (b >> 2);
                           dst[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
                       }
                   }
               }) == DD_OK;
}

// ---- Display modes -------------------------------------------------------------------------------------

void DescribeSdlFormat(uint32_t sdlFormat, SurfaceDesc& desc)
{
    desc.flags |= DDSD_PIXELFORMAT;
    int bpp = 0;
    Uint32 r = 0, g = 0, b = 0, a = 0;
    if (SDL_PixelFormatEnumToMasks(sdlFormat, &bpp, &r, &g, &b, &a) != SDL_TRUE)
    {
        bpp = 0;
    }
    desc.redMask = r;
    desc.greenMask = g;
    desc.blueMask = b;
    desc.alphaMask = a;
    // SDL counts the used bits (24 for XRGB, 15 for RGB555); a surface counts the stored ones.
    const int bytes = SDL_BYTESPERPIXEL(sdlFormat);
    // When SDL gives no whole bytes per pixel, its own bit count is used instead.
    desc.bitCount = bytes > 0 ? static_cast<uint32_t>(bytes) * 8u : static_cast<uint32_t>(bpp);
}

namespace
{
std::optional<DisplayModeInfo> gInjectedDesktop;
std::optional<std::vector<DisplayModeInfo>> gInjectedModes;
} // namespace

// Each call replaces both injected answers with copies, and null returns that one to SDL. The
// globals have no lock, so set them while no other thread queries modes.
void InjectDisplayModes(const DisplayModeInfo* desktop, const std::vector<DisplayModeInfo>* modes)
{
    gInjectedDesktop.reset();
    gInjectedModes.reset();
    if (desktop != nullptr)
    {
        gInjectedDesktop = *desktop;
    }
    if (modes != nullptr)
    {
        gInjectedModes = *modes;
    }
}

bool GetDesktopMode(SurfaceDesc& out)
{
    // The output is reset before anything can fail, so the caller must go by the return value.
    out = SurfaceDesc();
    out.flags = DDSD_WIDTH | DDSD_HEIGHT;
    if (gInjectedDesktop)
    {
        out.width = gInjectedDesktop->width;
        out.height = gInjectedDesktop->height;
        PixelFormat f = PixelFormat::Xrgb8888;
        if (gInjectedDesktop->bitCount == 16)
        {
            f = PixelFormat::Rgb565;
        }
        DescribeFormat(f, out);
        // Depths other than 16 and 32 keep the Xrgb8888 masks but report their own count: an
        // injected 24 comes back as 24.
        if (gInjectedDesktop->bitCount != 16 && gInjectedDesktop->bitCount != 32)
        {
            out.bitCount = gInjectedDesktop->bitCount;
        }
        return true;
    }
    SDL_DisplayMode mode;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetDesktopDisplayMode(0, &mode) != 0)
    {
        return false;
    }
    out.width = mode.w;
    out.height = mode.h;
    DescribeSdlFormat(mode.format, out);
    return true;
}

// Reduces the list to one entry per width and height, keeping the order. The first entry of a size
// wins, whatever its bit count, and sizes of zero or less are dropped.
std::vector<DisplayModeInfo> DistinctModeSizes(const std::vector<DisplayModeInfo>& modes,
                                               const DisplayModeInfo& desktop)
{
    std::vector<DisplayModeInfo> out;
    auto add = [&out](const DisplayModeInfo& m)
    {
        if (m.width <= 0 || m.height <= 0)
        {
            return;
        }
        for (const DisplayModeInfo& have : out)
        {
            if (have.width == m.width && have.height == m.height)
            {
                return;
            }
        }
        out.push_back(m);
    };
    for (const DisplayModeInfo& m : modes)
    {
        add(m);
    }
    // Added last, so the desktop appears only if no listed mode has its size, and a listed entry
    // keeps its own bit count.
    add(desktop);
    return out;
}

std::vector<DisplayModeInfo> ListDisplayModes()
{
    SurfaceDesc desk;
    DisplayModeInfo desktop;
    if (GetDesktopMode(desk))
    {
        desktop = {desk.width, desk.height, desk.bitCount};
    }
    // An injected list counts even when empty; the result can then hold only the desktop.
    if (gInjectedModes)
    {
        return DistinctModeSizes(*gInjectedModes, desktop);
    }
    std::vector<DisplayModeInfo> modes;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
    {
        const int count = SDL_GetNumDisplayModes(0);
        // SDL reports an error as a negative count, which simply skips the loop.
        for (int i = 0; i < count; ++i)
        {
            SDL_DisplayMode mode;
            if (SDL_GetDisplayMode(0, i, &mode) == 0)
            {
                SurfaceDesc d;
                DescribeSdlFormat(mode.format, d);
                modes.push_back({mode.w, mode.h, d.bitCount});
            }
        }
    }
    return DistinctModeSizes(modes, desktop);
}

// Clamps instead of cutting off high bits: 5 GiB would otherwise shrink to 1 GiB, while here it
// reads as 4294967295.
uint32_t CapVideoMemory(uint64_t bytes)
{
    return static_cast<uint32_t>(std::min<uint64_t>(bytes, UINT32_MAX));
}

int32_t VideoMemoryMB(uint64_t desktopBytes, uint64_t freeBytes)
{
    // The sum stops at UINT64_MAX instead of wrapping round to a small number. The shift by 20
    // turns bytes into megabytes: 64 MB and 448 MB give 512. The result is then held to INT32_MAX.
    const uint64_t sum = desktopBytes > UINT64_MAX - freeBytes ? UINT64_MAX : desktopBytes + freeBytes;
    return static_cast<int32_t>(std::min<uint64_t>(sum >> 20, INT32_MAX));
}

// ---- The display ----------------------------------------------------------------------------------------

namespace
{
const DeviceFacts& SoftwareFacts()
{
    // Built on first use and kept for the life of the program, so Facts can return it by
    // reference.
    static const DeviceFacts facts = []
    {
        DeviceFacts f;
        f.description = "Software renderer";
        f.driverVersion = "Software renderer 1.0";
        f.identifier = DeviceIdentifier("software", "Software renderer", "1.0");
        f.freeVideoMemory = ChooseFreeVideoMemory(-1, -1, -1);
        f.maxTextureWidth = 32767;
        f.maxTextureHeight = 32767;
        f.maxTextureAspect = 2048;
        return f;
    }();
    return facts;
}

// Sets no pixel format flag, so CreateSurface takes the format given as its default. All of its
// error codes become null here.
Surface* MakeSurface(int32_t width, int32_t height, PixelFormat format, uint32_t caps)
{
    SurfaceDesc want;
    want.flags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_CAPS;
    want.width = width;
    want.height = height;
    want.caps = caps;
    Surface* s = nullptr;
    return CreateSurface(want, format, &s) == DD_OK ? s : nullptr;
}

} // namespace

// In DisplayConnection.cpp, apart from the X headers' names.
void CoverDisplayWithoutWindowManager(SDL_Window* window);

namespace
{
bool IsListedMode(int32_t width, int32_t height)
{
    // ListDisplayModes also includes the desktop size and follows injected modes, so both affect
    // whether a real mode change is tried.
    for (const DisplayModeInfo& mode : ListDisplayModes())
        if (mode.width == width && mode.height == height)
            return true;
    return false;
}

// Puts the SDL window into the mode: a real mode change to a mode the display lists (the list the engine
// is given) when SDL gives it, else a desktop-sized window that the picture is scaled into (FitPicture),
// which is what it returns. Some drivers take any size as a mode without listing it.
bool ApplyWindowMode(SDL_Window* sdl, const DisplayOptions& o)
{
    if (!o.fullscreen)
    {
        // Leaves fullscreen before resizing, since SDL sizes a fullscreen window by its display
        // mode.
        SDL_SetWindowFullscreen(sdl, 0);
        SDL_SetWindowSize(sdl, o.width, o.height);
        return false;
    }
    SDL_DisplayMode want{};
    want.w = o.width;
    want.h = o.height;
    SDL_DisplayMode got;
    // SDL may answer with a larger mode than the one asked for, such as 1024x768 for 800x600, so
    // the size is compared again.
    if (IsListedMode(o.width, o.height) && SDL_GetClosestDisplayMode(0, &want, &got) != nullptr &&
        got.w == o.width && got.h == o.height)
    {
        // The mode has to be set first, because going fullscreen switches to the window's stored
        // mode. If that switch fails, control falls through to the desktop-sized window.
        SDL_SetWindowDisplayMode(sdl, &got);
        if (SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN) == 0)
        {
            CoverDisplayWithoutWindowManager(sdl);
            return false;
        }
    }
    SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN_DESKTOP);
    CoverDisplayWithoutWindowManager(sdl);
    return true;
}
} // namespace

namespace
{
std::atomic<int32_t> gInjectedOpenFailure{DD_OK};
} // namespace

void InjectOpenFailure(int32_t code)
{
    // Stays in force for each later Open until DD_OK is injected.
    gInjectedOpenFailure = code;
}

Display::Display() = default;

Display::~Display()
{
    Close();
}

// Brings the display back to having no device, presenter or surfaces, and can be called again
// without harm. mWindow and mOptions are kept; Close also forgets the window.
void Display::ReleaseAll()
{
    mDevice.reset();
    mPresenter.reset();
    mScaledToDesktop = false;
    if (mRender != nullptr)
    {
        mRender->Release();
        mRender = nullptr;
    }
    if (mPrimary != nullptr)
    {
        mPrimary->Release();
        mPrimary = nullptr;
    }
    mLost = false;
}

void Display::Close()
{
    ReleaseAll();
    mWindow = WindowHandle::None;
}

// Tears down the old display first, so a failed Open leaves neither the old surfaces nor new ones.
// A hardware request without a usable device is not a failure: the display carries on in software,
// with mDeviceError there to hold the reason.
int32_t Display::Open(WindowHandle window, const DisplayOptions& options)
{
    ReleaseAll();
    mDeviceError.clear();
    if (const int32_t failure = gInjectedOpenFailure.load(); failure != DD_OK)
    {
        return failure;
    }
    if (options.width <= 0 || options.height <= 0 || options.width > 16384 || options.height > 16384)
    {
        return DDERR_INVALIDPARAMS;
    }
    SDL_Window* sdl = static_cast<SDL_Window*>(NativeWindow(window));
    // Only a recorder display may do without a real window.
    if (sdl == nullptr && !options.recorder)
    {
        return DDERR_INVALIDPARAMS;
    }
    mWindow = window;
    mOptions = options;
    // Done before any device is made, so the device is created on a window that is already in its
    // mode.
    mScaledToDesktop = sdl != nullptr && ApplyWindowMode(sdl, options);
    const bool glWindow = sdl != nullptr && (SDL_GetWindowFlags(sdl) & SDL_WINDOW_OPENGL) != 0;
    if (options.hardware)
    {
        if (options.recorder)
        {
            auto recorder = std::make_unique<Device3DRecorder>(options.width, options.height);
            if (options.recorderMaxTextureSize >= 0)
                recorder->SetMaxTextureSize(options.recorderMaxTextureSize);
            mDevice = std::move(recorder);
        }
        else
        {
            mDevice = Device3D::CreateGl(window, options.width, options.height, mDeviceError);
        }
    }
    if (mDevice != nullptr)
    {
        // With a device, mRender receives 32-bit pixels from ReadPixels, so the requested format
        // is overridden. Software displays keep the format they were asked for.
        mOptions.format = PixelFormat::Xrgb8888;
        if (!options.recorder)
            NoteDriverVersion(mDevice->Facts().driverVersion);
    }
    else
    {
        // The stored options tell what was obtained, not what was requested.
        mOptions.hardware = false;
        if (glWindow && !options.recorder)
        {
            // A window made for OpenGL shows pictures through it; its own surface is not to be mixed in.
            std::string ignored;
            // The second error text goes into a throwaway string, so mDeviceError keeps the
            // message of the first attempt. A null presenter is accepted.
            mPresenter = Device3D::CreateGl(window, options.width, options.height, ignored);
            if (mPresenter != nullptr)
                NoteDriverVersion(mPresenter->Facts().driverVersion);
        }
    }
    mPrimary = MakeSurface(mOptions.width, mOptions.height, mOptions.format, DDSCAPS_PRIMARYSURFACE);
    mRender = MakeSurface(mOptions.width, mOptions.height, mOptions.format,
                          DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
    if (mPrimary == nullptr || mRender == nullptr)
    {
        // Frees whichever surface was made, and the device with it.
        ReleaseAll();
        return DDERR_OUTOFMEMORY;
    }
    return DD_OK;
}

const DeviceFacts& Display::Facts() const
{
    return mDevice != nullptr ? mDevice->Facts() : SoftwareFacts();
}

// Copies the device's picture into mRender, so it needs a device. The writable lock gives mRender
// a new generation on Unlock, also when the read failed. If the calling thread already has mRender
// locked, the busy code is returned.
int32_t Display::ReadBack()
{
    if (mDevice == nullptr || mRender == nullptr)
    {
        return DDERR_GENERIC;
    }
    if (mLost)
    {
        return DDERR_SURFACELOST;
    }
    void* pixels = nullptr;
    int32_t result = mRender->Lock(&pixels, DDLOCK_WAIT);
    if (result != DD_OK)
    {
        return result;
    }
    result = mDevice->ReadPixels(nullptr, static_cast<uint32_t*>(pixels), mRender->Desc().pitch);
    mRender->Unlock();
    return result;
}

int32_t Display::Present()
{
    if (!IsOpen())
    {
        return DDERR_GENERIC;
    }
    if (mLost)
    {
        return DDERR_SURFACELOST;
    }
    // The device shows its own target here, and mRender is not looked at.
    if (mDevice != nullptr)
    {
        return mDevice->Present();
    }
    // Any failure to read mRender is reported as busy, including memory that could not be made.
    if (!SurfaceToArgb(*mRender, mScratch))
    {
        return DDERR_SURFACEBUSY;
    }
    return PresentPicture(mScratch.data(), mOptions.width * 4);
}

// The picture is taken to have the display's own size, and pitchBytes must cover a full row: at
// least 2560 for a width of 640. Software presents come through here as well.
int32_t Display::PresentPicture(const uint32_t* pixels, int32_t pitchBytes)
{
    if (!IsOpen() || pixels == nullptr || pitchBytes < mOptions.width * 4)
    {
        return DDERR_INVALIDPARAMS;
    }
    if (mLost)
    {
        return DDERR_SURFACELOST;
    }
    // Counted before sending, so a picture that then fails to show is included. A device's own
    // Present does not count.
    ++mPicturesSent;
    if (mDevice != nullptr)
    {
        return mDevice->PresentPicture(pixels, mOptions.width, mOptions.height, pitchBytes);
    }
    // Tried first when there is no device; if the presenter is absent or fails, the picture goes
    // on to PresentPixels.
    if (mPresenter != nullptr &&
        mPresenter->PresentPicture(pixels, mOptions.width, mOptions.height, pitchBytes) == DD_OK)
    {
        return DD_OK;
    }
    if (mWindow == WindowHandle::None)
    {
        return DD_OK; // a recorder display has nowhere to show
    }
    return PresentPixels(mWindow, pixels, mOptions.width, mOptions.height, pitchBytes) ? DD_OK
                                                                                       : DDERR_GENERIC;
}

bool Display::ShownArea(PictureArea& out) const
{
    return IsOpen() && WindowPictureArea(mWindow, mOptions.width, mOptions.height, out);
}

// Marks the display, both surfaces and whichever device or presenter exists, so that a direct use
// of a surface is refused too, not only calls through the display.
void Display::MarkLost()
{
    mLost = true;
    for (Surface* s : {mPrimary, mRender})
    {
        if (s != nullptr)
        {
            s->MarkLost();
        }
    }
    if (mDevice != nullptr)
    {
        mDevice->MarkLost();
    }
    if (mPresenter != nullptr)
    {
        mPresenter->MarkLost();
    }
}

// Clears the surfaces' marks first, then recovers the devices, and clears mLost only once all of
// that has worked. After a failure the display still counts as lost and Restore can be called
// again.
int32_t Display::Restore()
{
    for (Surface* s : {mPrimary, mRender})
    {
        if (s != nullptr)
        {
            s->Restore();
        }
    }
    for (Device3D* d : {mDevice.get(), mPresenter.get()})
    {
        // Devices that are not lost are skipped, so their contents are not thrown away by a
        // needless recovery.
        if (d != nullptr && d->IsLost() && d->Recover() != DD_OK)
        {
            return DDERR_GENERIC;
        }
    }
    mLost = false;
    return DD_OK;
}

} // namespace plat
