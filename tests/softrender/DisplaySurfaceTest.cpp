/*
 * Checks the contract of the software surfaces behind CreateSurface: the layout they report, the
 * descriptions they refuse, and what locks, fills, blits and conversions do to their bytes. Most
 * tests build surfaces through one helper, act on them, then read pixels straight out of surface
 * memory, so a wrong pitch or offset shows up as a wrong value. Surfaces are reference counted,
 * and a test gives up its reference with Release when it has finished. Locking is tied to the
 * calling thread, which is why some tests start a second one.
 */
#include "platform/Display.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

namespace
{
using namespace plat;

// The caller owns the one reference on the returned surface. A pitch of 0 leaves DDSD_PITCH out of
// the flags, so CreateSurface picks the row length itself; any other value is requested as given,
// in bytes.
Surface* Make(PixelFormat format, int w, int h, int pitch = 0)
{
    SurfaceDesc want;
    want.flags = DDSD_WIDTH | DDSD_HEIGHT | (pitch != 0 ? DDSD_PITCH : 0);
    want.width = w;
    want.height = h;
    want.pitch = pitch;
    Surface* s = nullptr;
    EXPECT_EQ(CreateSurface(want, format, &s), DD_OK);
    return s;
}

// Reads through Memory() without taking a lock, so it also works while a test holds one. Rows are
// stepped by the pitch, not by width times pixel size, because rows can carry padding.
uint32_t Read(Surface* s, int x, int y)
{
    const uint8_t* row = s->Memory() + static_cast<size_t>(y) * s->Desc().pitch;
    // Must start at zero: a 16-bit pixel fills just two of the four bytes, and on a little-endian
    // machine the upper half then stays 0.
    uint32_t v = 0;
    std::memcpy(&v, row + x * (s->Desc().bitCount / 8), s->Desc().bitCount / 8);
    return v;
}
} // namespace

TEST(DisplaySurface, DescribesEachFormatWithItsPitch)
{
    const struct
    {
        PixelFormat format;
        uint32_t bits, red, green, blue, alpha;
        // pitch is the row length expected when none is asked for, and padded is the one
        // requested, with 0 meaning none. Default rows round up to four bytes: three 16-bit pixels
        // take 6 bytes and get a pitch of 8, while three 32-bit pixels need exactly 12.
        int pitch, padded;
    } cases[] = {
        {PixelFormat::Argb8888, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 12, 0},
        {PixelFormat::Xrgb8888, 32, 0xFF0000, 0xFF00, 0xFF, 0, 12, 64},
        {PixelFormat::Rgb565, 16, 0xF800, 0x07E0, 0x001F, 0, 8, 0},
        {PixelFormat::Rgb555, 16, 0x7C00, 0x03E0, 0x001F, 0, 8, 20},
    };
    for (const auto& c : cases)
    {
        Surface* s = Make(c.format, 3, 2, c.padded);
        ASSERT_NE(s, nullptr);
        SurfaceDesc d;
        EXPECT_EQ(s->GetSurfaceDesc(d), DD_OK);
        EXPECT_EQ(d.width, 3);
        EXPECT_EQ(d.height, 2);
        EXPECT_EQ(d.pitch, c.padded != 0 ? c.padded : c.pitch);
        EXPECT_EQ(d.bitCount, c.bits);
        EXPECT_EQ(d.redMask, c.red);
        EXPECT_EQ(d.greenMask, c.green);
        EXPECT_EQ(d.blueMask, c.blue);
        EXPECT_EQ(d.alphaMask, c.alpha);
        EXPECT_EQ(d.caps, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
        // Release returns the count left, so 0 shows that GetSurfaceDesc took no reference of its
        // own.
        EXPECT_EQ(s->Release(), 0u);
    }
}

TEST(DisplaySurface, RefusesBadDescriptions)
{
    SurfaceDesc want;
    // A non-null start value proves that a refused call resets the output pointer instead of
    // leaving it alone.
    Surface* s = reinterpret_cast<Surface*>(1);
    EXPECT_EQ(CreateSurface(want, PixelFormat::Argb8888, &s), DDERR_INVALIDPARAMS);
    EXPECT_EQ(s, nullptr);
    want.flags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH;
    want.width = 10;
    want.height = 10;
    // Ten pixels of four bytes need 40.
    want.pitch = 39; // shorter than a row
    EXPECT_EQ(CreateSurface(want, PixelFormat::Argb8888, &s), DDERR_INVALIDPARAMS);
    want.flags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    // A 24-bit request contradicts the 32-bit format argument, and this has its own error code.
    // The stale pitch of 39 plays no part, as DDSD_PITCH is no longer in the flags.
    want.bitCount = 24;
    EXPECT_EQ(CreateSurface(want, PixelFormat::Argb8888, &s), DDERR_INVALIDPIXELFORMAT);
    want.flags = DDSD_WIDTH | DDSD_HEIGHT;
    want.width = -4;
    EXPECT_EQ(CreateSurface(want, PixelFormat::Argb8888, &s), DDERR_INVALIDPARAMS);
}

// Each channel keeps its top bits and moves to its mask. For 255, 128, 64 in 565 that is 31 << 11,
// 32 << 5 and 8, together 0xFC08; in 555 green has five bits, so 16 << 5 gives 0x7E08.
TEST(DisplaySurface, PacksByMasks)
{
    SurfaceDesc d;
    DescribeFormat(PixelFormat::Rgb565, d);
    EXPECT_EQ(PackRgb(d, 255, 128, 64), 0xFC08u);
    DescribeFormat(PixelFormat::Rgb555, d);
    EXPECT_EQ(PackRgb(d, 255, 128, 64), 0x7E08u);
    DescribeFormat(PixelFormat::Xrgb8888, d);
    EXPECT_EQ(PackRgb(d, 255, 128, 64), 0x00FF8040u);
}

TEST(DisplaySurface, LockIsExclusiveAcrossThreads)
{
    Surface* s = Make(PixelFormat::Argb8888, 4, 4);
    void* p = nullptr;
    ASSERT_EQ(s->Lock(&p, DDLOCK_WAIT), DD_OK);
    EXPECT_EQ(p, s->Memory());
    void* again = nullptr;
    EXPECT_EQ(s->Lock(&again, DDLOCK_WAIT), DDERR_SURFACEBUSY); // same thread never deadlocks
    EXPECT_EQ(again, nullptr);

    int32_t tried = DD_OK;
    // Without DDLOCK_WAIT another thread is turned away at once. The join comes before tried is
    // read, so a plain integer is enough.
    std::thread([&] { tried = s->Lock(&again, 0); }).join();
    EXPECT_EQ(tried, DDERR_SURFACEBUSY);

    std::atomic<bool> got{false};
    std::thread waiter(
        [&]
        {
            void* q = nullptr;
            if (s->Lock(&q, DDLOCK_WAIT) == DD_OK)
            {
                got = true;
                s->Unlock();
            }
        });
    // Gives the waiter time to reach its Lock. If it starts late, got is still false and the check
    // holds, so a slow machine can't fail the test here.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(got.load());
    EXPECT_EQ(s->Unlock(), DD_OK);
    waiter.join();
    EXPECT_TRUE(got.load());
    // The waiter released its own lock before it ended, so nobody holds the surface now.
    EXPECT_EQ(s->Unlock(), DDERR_NOTLOCKED);
    s->Release();
}

TEST(DisplaySurface, FillsAndCopiesRectangles)
{
    Surface* a = Make(PixelFormat::Rgb565, 8, 8, 32);
    Surface* b = Make(PixelFormat::Rgb565, 8, 8);
    EXPECT_EQ(a->Fill(0x1234, nullptr), DD_OK);
    // Right and bottom are exclusive: this covers columns 2 to 4 and rows 3 to 5, so (4,5) is its
    // last pixel and (5,3) lies just outside.
    const SurfaceRect inner{2, 3, 5, 6};
    EXPECT_EQ(a->Fill(0xBEEF, &inner), DD_OK);
    EXPECT_EQ(Read(a, 2, 3), 0xBEEFu);
    EXPECT_EQ(Read(a, 5, 3), 0x1234u);
    EXPECT_EQ(Read(a, 4, 5), 0xBEEFu);

    const SurfaceRect to{0, 0, 3, 3};
    EXPECT_EQ(b->Blt(&to, a, &inner), DD_OK);
    EXPECT_EQ(Read(b, 0, 0), 0xBEEFu);
    EXPECT_EQ(Read(b, 2, 2), 0xBEEFu);
    EXPECT_EQ(Read(b, 3, 0), 0u);

    // Overlapping copy within one surface.
    const SurfaceRect up{2, 2, 5, 5};
    EXPECT_EQ(a->Blt(&up, a, &inner), DD_OK);
    EXPECT_EQ(Read(a, 2, 2), 0xBEEFu);
    EXPECT_EQ(Read(a, 4, 4), 0xBEEFu);

    // Four columns against a source of three: Blt doesn't stretch, so sizes must match. The other
    // rectangle ends at 9 on a surface of 8 and is refused, not clipped.
    const SurfaceRect wider{0, 0, 4, 3};
    const SurfaceRect outside{6, 6, 9, 9};
    EXPECT_EQ(b->Blt(&wider, a, &inner), DDERR_INVALIDRECT);
    EXPECT_EQ(b->Blt(&outside, a, &inner), DDERR_INVALIDRECT);
    EXPECT_EQ(b->Fill(0, &outside), DDERR_INVALIDRECT);

    Surface* c = Make(PixelFormat::Rgb555, 8, 8);
    Surface* d = Make(PixelFormat::Xrgb8888, 8, 8);
    Surface* e = Make(PixelFormat::Argb8888, 8, 8);
    // Blt needs identical formats, not just equal pixel sizes: 555 and 565 are both 16 bits wide,
    // and the two 32-bit formats differ only in alpha.
    EXPECT_EQ(c->Blt(nullptr, a, nullptr), E_NOTIMPL);
    EXPECT_EQ(d->Blt(nullptr, e, nullptr), E_NOTIMPL);
    for (Surface* s : {a, b, c, d, e})
    {
        s->Release();
    }
}

// A surface's pixels are made at its first access: whichever way in comes first (from either of two threads
// at once), every byte, padding too, reads 0, and both threads see the same pixels.
TEST(DisplaySurface, NewSurfaceReadsZeroWhicheverAccessComesFirst)
{
    Surface* source = Make(PixelFormat::Rgb565, 8, 4);
    const struct
    {
        const char* name;
        std::function<const uint8_t*(Surface*)> first;
    } cases[] = {
        {"memory", [](Surface* s) { return static_cast<const uint8_t*>(s->Memory()); }},
        {"lock",
         [](Surface* s)
         {
             void* pixels = nullptr;
             EXPECT_EQ(s->Lock(&pixels, DDLOCK_READONLY), DD_OK);
             EXPECT_EQ(s->Unlock(), DD_OK);
             return static_cast<const uint8_t*>(pixels);
         }},
        {"inspect",
         [](Surface* s)
         {
             const uint8_t* seen = nullptr;
             EXPECT_EQ(s->Inspect([&](const uint8_t* pixels) { seen = pixels; }), DD_OK);
             return seen;
         }},
        {"blit source",
         [&](Surface* s)
         {
             // Filling with ones first means that zeros found afterwards must have come from the
             // new surface.
             EXPECT_EQ(source->Fill(0xFFFF, nullptr), DD_OK);
             EXPECT_EQ(source->Blt(nullptr, s, nullptr), DD_OK);
             for (int x = 0; x < 8; ++x)
                 EXPECT_EQ(Read(source, x, 3), 0u);
             return static_cast<const uint8_t*>(s->Memory());
         }},
        {"two threads",
         [](Surface* s)
         {
             const uint8_t* other = nullptr;
             // Both threads race for the first access; equal pointers show that the pixels were
             // made once.
             std::thread t([&] { other = s->Memory(); });
             const uint8_t* mine = s->Memory();
             t.join();
             EXPECT_EQ(mine, other);
             return mine;
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Eight 16-bit pixels take 16 bytes, so a pitch of 20 leaves four padding bytes per row
        // for the loop below to check.
        Surface* s = Make(PixelFormat::Rgb565, 8, 4, 20);
        const uint8_t* pixels = c.first(s);
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(pixels, s->Memory());
        for (int i = 0; i < 20 * 4; ++i)
            EXPECT_EQ(pixels[i], 0u) << i;
        s->Release();
    }
    source->Release();
}

TEST(DisplaySurface, FillReachesEveryPixelOfItsRectangleAndNoOther)
{
    const struct
    {
        PixelFormat format;
        int pitch;
        uint32_t before, color;
    } formats[] = {
        {PixelFormat::Xrgb8888, 48, 0x00112233u, 0xFFA0B0C0u},
        {PixelFormat::Rgb565, 24, 0x1234u, 0xBEEFu},
    };
    // The whole surface, an inner block, a single row, a single column, an empty rectangle and the
    // last corner pixel. The empty one must succeed and change nothing.
    const SurfaceRect rects[] = {{0, 0, 9, 7}, {2, 3, 6, 6}, {1, 4, 8, 5},
                                 {5, 0, 6, 7}, {3, 3, 3, 3}, {8, 6, 9, 7}};
    for (const auto& f : formats)
    {
        for (const SurfaceRect& r : rects)
        {
            Surface* s = Make(f.format, 9, 7, f.pitch);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->Fill(f.before, nullptr), DD_OK);
            EXPECT_EQ(s->Fill(f.color, &r), DD_OK);
            for (int y = 0; y < 7; ++y)
            {
                for (int x = 0; x < 9; ++x)
                {
                    const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                    EXPECT_EQ(Read(s, x, y), inside ? f.color : f.before)
                        << "pixel " << x << "," << y << " of " << r.left << "," << r.top << "-" << r.right
                        << "," << r.bottom << " at " << s->Desc().bitCount << " bits";
                }
            }
            s->Release();
        }
    }
}

TEST(DisplaySurface, LockedAndLostSurfacesRefuseBlits)
{
    Surface* a = Make(PixelFormat::Argb8888, 4, 4);
    Surface* b = Make(PixelFormat::Argb8888, 4, 4);
    void* p = nullptr;
    a->Lock(&p, DDLOCK_WAIT);
    EXPECT_EQ(a->Fill(1, nullptr), DDERR_SURFACEBUSY);
    EXPECT_EQ(a->Blt(nullptr, b, nullptr), DDERR_SURFACEBUSY);
    EXPECT_EQ(b->Blt(nullptr, a, nullptr), DD_OK); // a source this thread holds may be read
    a->Unlock();

    // Once lost, the surface refuses locks, fills and use as a blit source until Restore is
    // called.
    a->MarkLost();
    EXPECT_EQ(a->Lock(&p, DDLOCK_WAIT), DDERR_SURFACELOST);
    EXPECT_EQ(a->Fill(1, nullptr), DDERR_SURFACELOST);
    EXPECT_EQ(b->Blt(nullptr, a, nullptr), DDERR_SURFACELOST);
    EXPECT_EQ(a->Restore(), DD_OK);
    EXPECT_EQ(a->Lock(&p, DDLOCK_WAIT), DD_OK);
    a->Unlock();
    a->Release();
    b->Release();
}

TEST(DisplaySurface, ConvertsFromArgbIntoEachFormat)
{
    Surface* src = Make(PixelFormat::Argb8888, 2, 1);
    const uint32_t pixels[2] = {0x80FF8040, 0xFF0000FF};
    std::memcpy(src->Memory(), pixels, sizeof(pixels));
    const struct
    {
        PixelFormat format;
        uint32_t first, second;
    } cases[] = {
        {PixelFormat::Argb8888, 0x80FF8040, 0xFF0000FF},
        {PixelFormat::Xrgb8888, 0x80FF8040, 0xFF0000FF},
        {PixelFormat::Rgb565, 0xFC08, 0x001F},
        {PixelFormat::Rgb555, 0x7E08, 0x001F},
    };
    for (const auto& c : cases)
    {
        Surface* dst = Make(c.format, 4, 4);
        const SurfaceRect to{1, 2, 3, 3};
        EXPECT_EQ(dst->BltConverted(&to, src, nullptr), DD_OK);
        EXPECT_EQ(Read(dst, 1, 2), c.first);
        EXPECT_EQ(Read(dst, 2, 2), c.second);
        EXPECT_EQ(Read(dst, 0, 2), 0u);
        // The way back works from 32-bit surfaces only. Where it succeeds it writes into src,
        // which later cases read again, so the colours must survive the round trip.
        EXPECT_EQ(src->BltConverted(nullptr, dst, &to), dst->Desc().bitCount == 32 ? DD_OK : E_NOTIMPL);
        dst->Release();
    }
    src->AddRef();
    EXPECT_EQ(src->Release(), 1u);
    EXPECT_EQ(src->Release(), 0u);
}
