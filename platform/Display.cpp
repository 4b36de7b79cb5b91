#include "platform/Display.h"

#include <bit>
#include <cstring>
#include <new>

namespace plat
{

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

uint32_t PackRgb(const SurfaceDesc& desc, int r, int g, int b)
{
    return PackChannel(desc.redMask, r) | PackChannel(desc.greenMask, g) | PackChannel(desc.blueMask, b);
}

int32_t CreateSurface(const SurfaceDesc& want, PixelFormat defaultFormat, Surface** out)
{
    if (out == nullptr)
    {
        return DDERR_INVALIDPARAMS;
    }
    *out = nullptr;
    if ((want.flags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT) || want.width <= 0 ||
        want.height <= 0 || want.width > 16384 || want.height > 16384)
    {
        return DDERR_INVALIDPARAMS;
    }
    PixelFormat format = defaultFormat;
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
    desc.pitch = (rowBytes + 3) & ~3;
    if ((want.flags & DDSD_PITCH) != 0)
    {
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
    try
    {
        surface->mMemory.assign(static_cast<size_t>(desc.pitch) * static_cast<size_t>(desc.height), 0);
    }
    catch (const std::bad_alloc&)
    {
        delete surface;
        return DDERR_OUTOFMEMORY;
    }
    surface->mDesc = desc;
    surface->mFormat = format;
    *out = surface;
    return DD_OK;
}

uint32_t Surface::AddRef()
{
    return ++mRefs;
}

uint32_t Surface::Release()
{
    const uint32_t left = --mRefs;
    if (left == 0)
    {
        delete this;
    }
    return left;
}

int32_t Surface::GetSurfaceDesc(SurfaceDesc& out) const
{
    out = mDesc;
    return DD_OK;
}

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
    if (mLocked && (mLockOwner == self || (flags & DDLOCK_WAIT) == 0))
    {
        return DDERR_SURFACEBUSY;
    }
    mUnlocked.wait(guard, [this] { return !mLocked; });
    mLocked = true;
    mLockOwner = self;
    *pixels = mMemory.data();
    return DD_OK;
}

int32_t Surface::Unlock()
{
    {
        std::lock_guard<std::mutex> guard(mLockMutex);
        if (!mLocked)
        {
            return DDERR_NOTLOCKED;
        }
        mLocked = false;
        mLockOwner = std::thread::id();
    }
    mUnlocked.notify_all();
    return DD_OK;
}

bool Surface::IsLocked() const
{
    std::lock_guard<std::mutex> guard(mLockMutex);
    return mLocked;
}

void Surface::MarkLost()
{
    mLost.store(true);
}

int32_t Surface::Restore()
{
    mLost.store(false);
    return DD_OK;
}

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
    for (int32_t y = r.top; y < r.bottom; ++y)
    {
        uint8_t* row = mMemory.data() + static_cast<size_t>(y) * static_cast<size_t>(mDesc.pitch);
        if (mDesc.bitCount == 32)
        {
            for (int32_t x = r.left; x < r.right; ++x)
            {
                std::memcpy(row + static_cast<size_t>(x) * 4, &color, 4);
            }
        }
        else
        {
            const uint16_t c = static_cast<uint16_t>(color);
            for (int32_t x = r.left; x < r.right; ++x)
            {
                std::memcpy(row + static_cast<size_t>(x) * 2, &c, 2);
            }
        }
    }
    return DD_OK;
}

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
    copy();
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
        for (int32_t i = 0; i < rows; ++i)
        {
            const int32_t k = upward ? rows - 1 - i : i;
            uint8_t* d = mMemory.data() +
                         static_cast<size_t>(dst.top + k) * static_cast<size_t>(mDesc.pitch) +
                         static_cast<size_t>(dst.left) * bpp;
            const uint8_t* s = src->mMemory.data() +
                               static_cast<size_t>(from.top + k) * static_cast<size_t>(src->mDesc.pitch) +
                               static_cast<size_t>(from.left) * bpp;
            std::memmove(d, s, rowBytes);
        }
    };
    return RunCopy(src, copy);
}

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
    if (src == this)
    {
        return Blt(dstRect, src, srcRect);
    }
    const int32_t width = dst.right - dst.left;
    const int32_t rows = dst.bottom - dst.top;
    auto copy = [&]
    {
        for (int32_t k = 0; k < rows; ++k)
        {
            uint8_t* d = mMemory.data() + static_cast<size_t>(dst.top + k) * static_cast<size_t>(mDesc.pitch);
            const uint8_t* s = src->mMemory.data() +
                               static_cast<size_t>(from.top + k) * static_cast<size_t>(src->mDesc.pitch) +
                               static_cast<size_t>(from.left) * 4;
            if (mDesc.bitCount == 32)
            {
                std::memcpy(d + static_cast<size_t>(dst.left) * 4, s, static_cast<size_t>(width) * 4);
                continue;
            }
            for (int32_t x = 0; x < width; ++x)
            {
                uint32_t argb;
                std::memcpy(&argb, s + static_cast<size_t>(x) * 4, 4);
                const uint16_t p = static_cast<uint16_t>(
                    PackRgb(mDesc, (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF));
                std::memcpy(d + static_cast<size_t>(dst.left + x) * 2, &p, 2);
            }
        }
    };
    return RunCopy(src, copy);
}

} // namespace plat
