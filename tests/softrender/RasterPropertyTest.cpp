// Properties of the rasteriser on random input: coverage of split quads, writes kept to the clip bounds
// and the triangle's box (slivers whose slopes wrap included), and the span routines agreeing with the
// scan converters of their modes.
#include "TestHost.h"

#include "engine/softrender/SpanBlitters.h"
#include "engine/softrender/TriangleConverters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
using plat::PixelFormat;

// Logical units are display pixels: no scale, the projection alone maps to -1..1.
void UnitScale(TestHost& host)
{
    host.view = Matrix();
    host.scaleX = 1.0f;
    host.scaleY = 1.0f;
}

// Rounds a 16.16 fixed-point value up to a whole number: 1.5 is 98304, plus 65535 gives 163839,
// which shifts down to 2, while exactly 1.0 stays 1. The sum is unsigned because signed overflow
// would be undefined.
int32_t Ceil16(int32_t v)
{
    return static_cast<int32_t>(static_cast<uint32_t>(v) + 65535u) >> 16;
}

struct P
{
    double x, y;
};

// Signed distance of c from the line a->b, positive on the left.
double Side(P a, P b, P c)
{
    // Dividing the cross product by the edge length turns it into pixels: for (0,0) to (2,0) and
    // the point (5,3) it is 6 / 2 = 3. An edge without length gives 0 instead of dividing by zero.
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    return len == 0 ? 0 : ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / len;
}
} // namespace

// Draws half-transparent white, which leaves 0x007F7F7F where it lands once on black. A second
// write over the shared diagonal would leave another value, and a gap would leave 0, so both
// errors can be seen in the final pixels.
TEST(RasterProperties, SplitQuadWritesEachPixelOnce)
{
    // The constant seed makes a failing trial number reproducible with the same standard library.
    std::mt19937 rng(1234);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double kPi = 3.14159265358979323846;
    int tested = 0;
    for (int trial = 0; trial < 250; ++trial)
    {
        Rig rig;
        UnitScale(rig.host);
        // Left, top, width and height, not right and bottom. Negative origins are included on
        // purpose of the range: left and top start at -50.
        const float clip[4] = {
            static_cast<float>(unit(rng) * 250 - 50), static_cast<float>(unit(rng) * 200 - 50),
            static_cast<float>(200 + unit(rng) * 500), static_cast<float>(150 + unit(rng) * 400)};
        std::copy(std::begin(clip), std::end(clip), rig.host.clip);

        // A convex quad on an ellipse; a quarter of them flattened into slivers.
        const P centre{unit(rng) * 640, unit(rng) * 480};
        const double rx = 2 + unit(rng) * 350;
        const double ry = trial % 4 == 0 ? 0.01 + unit(rng) * 0.8 : 2 + unit(rng) * 300;
        const double turn = unit(rng) * 2 * kPi;
        double angles[4];
        for (double& a : angles)
        {
            a = unit(rng) * 2 * kPi;
        }
        // Sorted angles put the corners in order around the ellipse, so the outline can't cross
        // itself.
        std::sort(std::begin(angles), std::end(angles));
        P quad[4];
        for (int i = 0; i < 4; ++i)
        {
            const double ex = rx * std::cos(angles[i]);
            const double ey = ry * std::sin(angles[i]);
            quad[i] = {centre.x + ex * std::cos(turn) - ey * std::sin(turn),
                       centre.y + ex * std::sin(turn) + ey * std::cos(turn)};
        }
        // The viewport mapping moves each vertex half a pixel away from the display's centre, which can fold
        // a thin quad across it; only quads still convex on the display are split cleanly.
        P shown[4];
        for (int i = 0; i < 4; ++i)
        {
            shown[i] = {quad[i].x + (quad[i].x > 320 ? 0.5 : -0.5),
                        quad[i].y + (quad[i].y > 240 ? 0.5 : -0.5)};
        }
        bool convex = true;
        // The quad may wind either way on the display. Multiplying by this sign makes the inner
        // side positive for both the convexity test and the interior test below.
        const double turnSign = Side(shown[0], shown[1], shown[2]) >= 0 ? 1 : -1;
        for (int i = 0; i < 4; ++i)
        {
            // Each next corner must lie more than 0.01 pixel to the inner side, which also drops
            // quads with nearly coinciding corners.
            convex = convex && turnSign * Side(shown[i], shown[(i + 1) % 4], shown[(i + 2) % 4]) > 0.01;
        }
        if (!convex)
        {
            // All random numbers of the trial are drawn by now, so skipping doesn't shift the
            // sequence for later trials.
            continue;
        }
        const uint32_t c = 0x80FFFFFF;
        auto v = [&](const P& p)
        { return Vertex2D{static_cast<float>(p.x), static_cast<float>(p.y), 0, c, 0, 0}; };
        // Strip order swaps the last two corners: the triangles are then 0, 1, 3 and 1, 3, 2,
        // which share the diagonal from 1 to 3. In outline order they would overlap.
        const Vertex2D strip[4] = {v(quad[0]), v(quad[1]), v(quad[3]), v(quad[2])};
        rig.device.UpdateTransform();
        rig.device.DrawPrimitive(strip, 4, SoftwareDevice::kFormatVertex2D);

        // The area tested for holes is pulled in by one pixel on each side, so rounding at the
        // clip edges doesn't count as a hole. Double writes are looked for on the full display.
        const double loX = std::max(0.0, double(clip[0])) + 1, loY = std::max(0.0, double(clip[1])) + 1;
        const double hiX = std::min(639.0, double(clip[0] + clip[2])) - 1;
        const double hiY = std::min(479.0, double(clip[1] + clip[3])) - 1;
        int drawn = 0;
        int doubled = 0;
        int holes = 0;
        for (int y = 0; y < 480; ++y)
        {
            for (int x = 0; x < 640; ++x)
            {
                const uint32_t px = rig.At(x, y);
                doubled += px != 0 && px != 0x007F7F7F;
                bool interior = x >= loX && x <= hiX && y >= loY && y <= hiY;
                for (int e = 0; e < 4 && interior; ++e)
                {
                    // At least one whole pixel inside each edge, where coverage doesn't depend on
                    // how edges are rounded.
                    interior = turnSign * Side(shown[e], shown[(e + 1) % 4], P{double(x), double(y)}) >= 1.0;
                }
                holes += interior && px != 0x007F7F7F;
                drawn += px != 0;
            }
        }
        ASSERT_EQ(doubled, 0) << "trial " << trial;
        ASSERT_EQ(holes, 0) << "trial " << trial;
        tested += drawn > 0;
    }
    // Guards against a test that passes because nearly all quads were skipped or clipped away.
    EXPECT_GT(tested, 150);
}

TEST(RasterProperties, WritesStayInsideClipBoundsAndTriangleBox)
{
    std::mt19937 rng(99);
    std::uniform_int_distribution<int32_t> col(0, 639 << 16);
    std::uniform_int_distribution<int32_t> row(0, 479 << 16);
    // In 1/65536ths of a row, so at most about 0.003 of a pixel.
    std::uniform_int_distribution<int32_t> tiny(0, 200);
    const uint32_t kSentinel = 0x12345678;
    struct Setup
    {
        PixelFormat format;
        int mode;
    };
    // The mode's bits become the four flags of DrawTriangle, highest first: 2 sets only the third,
    // 8 only the first, and 13 = 8 + 4 + 1 all but the third.
    const Setup setups[] = {{PixelFormat::Xrgb8888, 2}, {PixelFormat::Rgb565, 8}, {PixelFormat::Rgb555, 13}};
    for (const Setup& s : setups)
    {
        Rig rig(s.format);
        const Texture* tex = rig.MakeTexture(8, 8, [](int x, int y) { return 0xC0FFFFFFu ^ (x * 8 + y); });
        TextureSampler sampler;
        sampler.texels = reinterpret_cast<const uint32_t*>(tex->mSurface->Memory());
        // Coordinates are 16.16 and the masks keep whole texels 0 to 7. Shifting by 13 turns row
        // 1, which is 65536, into 8, the number of texels in a row.
        sampler.shift = 13;
        sampler.uMask = 7 << 16;
        sampler.vMask = 7 << 16;
        for (int trial = 0; trial < 400; ++trial)
        {
            // The rig is shared by the trials of a format, so earlier triangles must be wiped
            // first.
            rig.Fill(kSentinel);
            // Half of them near-horizontal slivers: rows apart by a few 1/65536ths, columns far apart.
            const bool sliver = trial % 2 == 0;
            const int32_t y0 = row(rng);
            TriangleVertex t[3];
            for (TriangleVertex& v : t)
            {
                v = Fixed(0, 0, 0xFF808080, 0, 0);
                v.x = col(rng);
                // The cap keeps a sliver near the bottom within row 479, since DrawTriangle is
                // called directly here, without the clipping in DrawPrimitive.
                v.y = sliver ? std::min(y0 + tiny(rng), 479 << 16) : row(rng);
                // Texture coordinates run far past the 8 texels, so reads stay in the texture only
                // through the masks.
                v.u = col(rng);
                v.v = row(rng);
            }
            rig.device.DrawTriangle((s.mode & 8) != 0, (s.mode & 4) != 0, (s.mode & 2) != 0,
                                    (s.mode & 1) != 0, t, rig.device.mPixels, rig.Pitch(), sampler,
                                    DrawColor{200, 100, 150, 250});
            // Bounds are half open after rounding up: x from 2.5 to 6.0 may touch columns 3 to 5.
            // A sliver between 10.200 and 10.203 has both row bounds at 11, so there any write at
            // all counts as outside.
            const int32_t minCol = Ceil16(std::min({t[0].x, t[1].x, t[2].x}));
            const int32_t endCol = Ceil16(std::max({t[0].x, t[1].x, t[2].x}));
            const int32_t minRow = Ceil16(std::min({t[0].y, t[1].y, t[2].y}));
            const int32_t endRow = Ceil16(std::max({t[0].y, t[1].y, t[2].y}));
            // A 16-bit target can hold only the low half of the fill value, 0x5678. Pixel (0,0)
            // may have been drawn over, so for the 32-bit format the full value is used whatever
            // it reads.
            const uint32_t sentinel = rig.At(0, 0) == kSentinel || s.format == PixelFormat::Xrgb8888
                                          ? kSentinel
                                          : static_cast<uint16_t>(kSentinel);
            int outside = 0;
            for (int y = 0; y < 480; ++y)
            {
                for (int x = 0; x < 640; ++x)
                {
                    if (rig.At(x, y) != sentinel)
                    {
                        outside += x < minCol || x >= endCol || y < minRow || y >= endRow;
                    }
                }
            }
            ASSERT_EQ(outside, 0) << "mode " << s.mode << " trial " << trial;
        }
    }

    // Through the device: clipping, the strip's box and the clip rectangle, with vertices far outside.
    std::uniform_real_distribution<float> wide(-2000.0f, 2600.0f);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int trial = 0; trial < 300; ++trial)
    {
        Rig rig;
        UnitScale(rig.host);
        rig.Fill(kSentinel);
        const float clip[4] = {unit(rng) * 400 - 40, unit(rng) * 300 - 40, unit(rng) * 500, unit(rng) * 400};
        std::copy(std::begin(clip), std::end(clip), rig.host.clip);
        // Even trials place all three vertices within 0.01 of this height, giving long, nearly
        // flat slivers; odd trials spread them freely.
        const float yBase = wide(rng) / 4;
        Vertex2D strip[3];
        float lo[2] = {1e9f, 1e9f};
        float hi[2] = {-1e9f, -1e9f};
        for (Vertex2D& v : strip)
        {
            v = {wide(rng), trial % 2 == 0 ? yBase + unit(rng) * 0.01f : wide(rng) / 2, 0, 0xFF20A040, 0, 0};
            lo[0] = std::min(lo[0], v.x), hi[0] = std::max(hi[0], v.x);
            lo[1] = std::min(lo[1], v.y), hi[1] = std::max(hi[1], v.y);
        }
        rig.device.UpdateTransform();
        rig.device.DrawPrimitive(strip, 3, SoftwareDevice::kFormatVertex2D);
        int outside = 0;
        for (int y = 0; y < 480; ++y)
        {
            for (int x = 0; x < 640; ++x)
            {
                if (rig.At(x, y) == kSentinel)
                {
                    continue;
                }
                // Besides the clip rectangle, column 639 and row 479 must stay untouched: the
                // drawable area ends one short of the display.
                const bool inClip = x >= clip[0] && x < clip[0] + clip[2] && y >= clip[1] &&
                                    y < clip[1] + clip[3] && x < 639 && y < 479;
                // The viewport mapping moves a vertex by half a pixel away from the centre.
                const bool inBox =
                    x >= lo[0] - 0.5f && x < hi[0] + 0.5f && y >= lo[1] - 0.5f && y < hi[1] + 0.5f;
                outside += !inClip || !inBox;
            }
        }
        ASSERT_EQ(outside, 0) << "trial " << trial;
    }
}

// Draws the same texels twice, with a span routine on row 0 and a triangle converter on row 1,
// over identical backgrounds. The two rows must then agree bit for bit.
TEST(RasterProperties, SpanRoutinesMatchTheConvertersOfTheirModes)
{
    struct Family
    {
        PixelFormat format;
        PixelFamilyId id;
        SpanRoutine spans[4];
    };
    const Family families[] = {
        {PixelFormat::Xrgb8888,
         PixelFamilyId::Family32,
         {Span32Copy, Span32Modulate, Span32Alpha, Span32AlphaModulate}},
        {PixelFormat::Rgb565,
         PixelFamilyId::Family565,
         {Span565Copy, Span565Modulate, Span565Alpha, Span565AlphaModulate}},
        {PixelFormat::Rgb555,
         PixelFamilyId::Family555,
         {Span555Copy, Span555Modulate, Span555Alpha, Span555AlphaModulate}},
    };
    // Index for index with the spans above: copy, modulate, alpha, and both together. Bit 1 goes
    // with modulate and bit 4 with alpha, so reordering one list alone would compare unlike
    // routines.
    const int modes[4] = {8, 9, 12, 13};
    std::mt19937 rng(7);
    std::uniform_int_distribution<uint32_t> word;
    // Alphas near the thresholds come up often.
    const uint32_t alphas[] = {0, 7, 8, 9, 10, 100, 128, 238, 239, 240, 241, 254, 255};
    for (const Family& f : families)
    {
        Rig rig(f.format);
        const Texture* tex = rig.MakeTexture(
            64, 4,
            [&](int, int) { return (alphas[word(rng) % std::size(alphas)] << 24) | (word(rng) & 0xFFFFFF); });
        const uint32_t* texels = reinterpret_cast<const uint32_t*>(tex->mSurface->Memory());
        TextureSampler sampler;
        sampler.texels = texels;
        // As the texture is 64 wide, row 1 has to become 64, and 65536 >> 10 does that.
        sampler.shift = 10;
        sampler.uMask = 63 << 16;
        sampler.vMask = 3 << 16;
        for (int kind = 0; kind < 4; ++kind)
        {
            for (int trial = 0; trial < 150; ++trial)
            {
                // Lengths 1 to 64, so a span starting at texel 0 never runs past its texture row.
                // As powers of two they also divide without rounding.
                const int n = 1 << (word(rng) % 7);
                // At most 499, so x0 + n stays within 563 and there are untouched columns to the
                // right on both rows.
                const int x0 = static_cast<int>(word(rng) % 500);
                const int texRow = static_cast<int>(word(rng) % 4);
                const DrawColor colour{static_cast<int32_t>(alphas[word(rng) % std::size(alphas)]),
                                       static_cast<int32_t>(word(rng) & 0xFF),
                                       static_cast<int32_t>(word(rng) & 0xFF),
                                       static_cast<int32_t>(word(rng) & 0xFF)};
                for (int x = 0; x < 640; ++x)
                {
                    // One random value goes to both rows, so blending starts from equal pixels and
                    // a write beyond the span shows up as a difference.
                    const uint32_t d = word(rng);
                    if (f.format == PixelFormat::Xrgb8888)
                    {
                        std::memcpy(rig.Address(x, 0), &d, 4), std::memcpy(rig.Address(x, 1), &d, 4);
                    }
                    else
                    {
                        const uint16_t h = static_cast<uint16_t>(d);
                        std::memcpy(rig.Address(x, 0), &h, 2), std::memcpy(rig.Address(x, 1), &h, 2);
                    }
                }
                f.spans[kind](rig.Address(x0, 0), texels + texRow * 64, n, colour);
                // Row 1: a flat-topped triangle whose only row is [x0, x0 + n) with u running 0..n.
                const float r = static_cast<float>(texRow);
                // Height runs from 1 to 2 with the lower bound excluded, so only row 1 is covered,
                // at its full width. u grows by one texel per column and v stays constant,
                // matching the span's walk along the texture row.
                const TriangleVertex t[3] = {Fixed(float(x0), 1, 0, 0, r),
                                             Fixed(float(x0 + n), 1, 0, float(n), r),
                                             Fixed(float(x0), 2, 0, 0, r)};
                TriangleConverterFor(f.id, modes[kind])(t, rig.device.mPixels, rig.Pitch(), sampler, colour);
                for (int x = 0; x < 640; ++x)
                {
                    // Compares the whole row, not just the span, to catch writes on either side of
                    // it.
                    ASSERT_EQ(rig.At(x, 0), rig.At(x, 1)) << "mode " << modes[kind] << " column " << x;
                }
            }
        }
    }
}
