// Every row table against the scalar reference on random input: span routines, constant rows and whole
// triangles, in all three layouts, every mode, draw colour, alpha and clip. The seed is random and printed;
// MOPPLET_SEED replays one.
#include "engine/softrender/RowKernels.h"
#include "engine/softrender/TriangleConverters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace
{
// Checks optimised pixel rows by drawing the same input twice, once with the reference and once
// with the table under test, onto two copies of one random background. The whole buffers are then
// compared byte by byte, so a stray write shows up as well as a wrong colour. The tests climb from
// single rows of given texels, through constant and textured rows, to whole triangles and pairs of
// triangles. Each loops over the pixel layouts here, whose enum values also index the fill and
// blend arrays of a table.
const PixelFamilyId kFamilies[] = {PixelFamilyId::Family32, PixelFamilyId::Family565,
                                   PixelFamilyId::Family555};

// The static is initialised once per process, so the tests that call this share one seed and it is
// printed a single time. Each of them builds its own Rand from it, which lets a test run alone
// replay the same cases.
uint32_t Seed()
{
    static const uint32_t seed = []
    {
        const char* given = std::getenv("MOPPLET_SEED");
        // Text that does not start with a number parses as 0, which is then used as the seed.
        const uint32_t s = given != nullptr ? static_cast<uint32_t>(std::strtoul(given, nullptr, 10))
                                            : std::random_device{}();
        std::printf("row tables tested with MOPPLET_SEED=%u\n", s);
        return s;
    }();
    return seed;
}

// The tables that must match the reference: the vector ones the build and processor have, and for
// triangles the scalar table too (its rows take the same flat and chunked paths).
std::vector<const RowKernels*> VectorTables()
{
    std::vector<const RowKernels*> tables;
    for (const RowKernels* t : {Sse2Rows(), Avx2Rows()})
    {
        // A null pointer means that table cannot be used here. The list may come back empty, and
        // the tests that add the scalar table to it still have that one to run.
        if (t != nullptr)
        {
            tables.push_back(t);
        }
    }
    return tables;
}

int PixelBytes(PixelFamilyId f)
{
    return f == PixelFamilyId::Family32 ? 4 : 2;
}

// One stream of random numbers feeds a whole test. Each draw moves it on, so adding, removing or
// reordering draws changes the later cases that a given seed produces. The distribution is left at
// its default range, 0 to the largest uint32_t.
class Rand
{
public:
    explicit Rand(uint32_t seed) : mRng(seed) {}
    uint32_t Word() { return mWord(mRng); }
    // Gives 0 to n - 1. The count must be positive, as zero would divide by zero.
    int Below(int n) { return static_cast<int>(Word() % static_cast<uint32_t>(n)); }
    // Bytes at and around every threshold come up often.
    int Byte()
    {
        static const int kEdges[] = {0, 1, 7, 8, 9, 10, 127, 128, 238, 239, 240, 241, 242, 254, 255};
        // Half the draws pick one of the 15 edge values and half are uniform, so an edge turns up
        // about 3.5 percent of the time instead of 0.4.
        return Below(2) == 0 ? kEdges[Below(static_cast<int>(std::size(kEdges)))] : Below(256);
    }
    // The alpha byte gets the edge-heavy draw and the colour bits are uniform, because alpha is
    // what the thresholds are about.
    uint32_t Texel() { return (static_cast<uint32_t>(Byte()) << 24) | (Word() & 0xFFFFFF); }
    DrawColor Colour() { return DrawColor{Byte(), Byte(), Byte(), Byte()}; }

private:
    std::mt19937 mRng;
    std::uniform_int_distribution<uint32_t> mWord;
};

// Used for destination buffers: over a random background a blend that misreads the old pixel, or a
// write outside the row, almost surely changes some byte.
std::vector<uint8_t> RandomBytes(Rand& rand, size_t n)
{
    std::vector<uint8_t> bytes(n);
    for (uint8_t& b : bytes)
    {
        b = static_cast<uint8_t>(rand.Word());
    }
    return bytes;
}

// The first byte where two pictures differ, -1 when none does.
long FirstDifference(const std::vector<uint8_t>& want, const std::vector<uint8_t>& got)
{
    // The second range has no end iterator here, so got must be at least as long as want. The
    // result is a byte offset: 1000 in a 32-bit picture 96 pixels wide is pixel 250, at row 2,
    // column 58.
    const auto at = std::mismatch(want.begin(), want.end(), got.begin());
    return at.first == want.end() ? -1 : static_cast<long>(at.first - want.begin());
}

// A power-of-two texture of random texels, its rows 1 << rowBits texels apart, and its sampler.
TextureSampler RandomTexture(Rand& rand, int uBits, int vBits, int rowBits, std::vector<uint32_t>& texels)
{
    // Storage covers the full row distance, including texels the u mask cannot reach: uBits 5,
    // vBits 3 and rowBits 6 give 8 rows of 64 texels with 32 of each in use.
    texels.assign(static_cast<size_t>(1) << (rowBits + vBits), 0);
    for (uint32_t& t : texels)
    {
        t = rand.Texel();
    }
    TextureSampler sampler;
    // The sampler points into the caller's vector, which must outlive it and keep its size.
    sampler.texels = texels.data();
    // A masked v holds its texel row from bit 16 up, so this shift turns it straight into a row
    // offset. With rowBits 6 the shift is 10, and row 3 gives (3 << 16) >> 10 = 192 = 3 * 64.
    sampler.shift = 16 - rowBits;
    // The masks drop the fraction and wrap whole texels, so coordinates outside the texture,
    // negative ones too, repeat it. rowBits must be no smaller than uBits or columns would run
    // into the next row.
    sampler.uMask = ((1 << uBits) - 1) << 16;
    sampler.vMask = ((1 << vBits) - 1) << 16;
    return sampler;
}

// The order must follow the values of SpanKind, since the tests cast the same integer to that
// enum. Valid for 0 to 3.
const char* KindName(int kind)
{
    static const char* const kNames[] = {"copy", "modulate", "alpha", "alpha with modulation"};
    return kNames[kind];
}
} // namespace

// Feeds both routines the same texels, colour and background, with spare pixels on either side of
// the row.
TEST(VectorRows, SpanRoutinesGiveTheScalarPixels)
{
    Rand rand(Seed());
    // Spare pixels before and after the row. The shift moves the row up to 7 pixels later, which
    // still leaves at least 33 behind it.
    constexpr int kGuard = 40;
    for (const RowKernels* table : VectorTables())
    {
        for (PixelFamilyId family : kFamilies)
        {
            const int bpp = PixelBytes(family);
            for (int kind = 0; kind < 4; ++kind)
            {
                for (int trial = 0; trial < 300; ++trial)
                {
                    // Counts around every group width, starts at every alignment, runs of one alpha.
                    const int count = trial < 70 ? trial - 2 : rand.Below(300);
                    // Moves the destination but not the source, so their alignments vary against
                    // each other.
                    const int shift = rand.Below(8);
                    // The first 70 trials run counts -2 to 67 in order, so empty and negative rows
                    // are covered and must leave the buffer alone. The max keeps a negative count
                    // from shrinking the guards.
                    std::vector<uint32_t> src(static_cast<size_t>(kGuard + std::max(count, 0) + kGuard));
                    const bool runs = rand.Below(3) == 0;
                    uint32_t runTexel = rand.Texel();
                    for (uint32_t& s : src)
                    {
                        // In a third of the trials a texel keeps the previous alpha 19 times out
                        // of 20 and changes its colour bits. This gives long stretches of one
                        // alpha broken by sudden changes, which fully random texels would hardly
                        // produce.
                        runTexel = runs && rand.Below(20) != 0
                                       ? (runTexel & 0xFF000000u) | (rand.Word() & 0xFFFFFF)
                                       : rand.Texel();
                        s = runTexel;
                    }
                    const DrawColor colour = rand.Colour();
                    // Four bytes per source texel whatever the layout, so a 16-bit row has at
                    // least twice the space it needs.
                    std::vector<uint8_t> want = RandomBytes(rand, src.size() * 4);
                    // Copied before the reference draws, since a blend reads the destination and
                    // both must start from the same pixels.
                    std::vector<uint8_t> got = want;
                    const size_t at = static_cast<size_t>((kGuard + shift) * bpp);
                    const auto k = static_cast<SpanKind>(kind);
                    ScalarRows().Span(family, k)(want.data() + at, src.data() + kGuard, count, colour);
                    table->Span(family, k)(got.data() + at, src.data() + kGuard, count, colour);
                    ASSERT_EQ(FirstDifference(want, got), -1)
                        << table->name << " " << KindName(kind) << " layout " << static_cast<int>(family)
                        << " count " << count << " colour " << colour.a << "," << colour.r << "," << colour.g
                        << "," << colour.b;
                }
            }
        }
    }
}

// Covers rows of one colour: fill stores a packed pixel, blend mixes an RGB colour into the
// destination by a weight.
TEST(VectorRows, ConstantRowsGiveTheScalarPixels)
{
    Rand rand(Seed());
    for (const RowKernels* table : VectorTables())
    {
        for (PixelFamilyId family : kFamilies)
        {
            const int f = static_cast<int>(family);
            const int bpp = PixelBytes(family);
            for (int trial = 0; trial < 400; ++trial)
            {
                const int count = trial < 70 ? trial - 2 : rand.Below(300);
                // The row starts 8 to 15 pixels in and the buffer runs 16 pixels past its end, so
                // writes on either side are noticed.
                const size_t at = static_cast<size_t>((8 + rand.Below(8)) * bpp);
                std::vector<uint8_t> want =
                    RandomBytes(rand, at + static_cast<size_t>((std::max(count, 0) + 16) * bpp));
                std::vector<uint8_t> got = want;
                const uint32_t rgb = rand.Word() & 0xFFFFFF;
                const uint32_t weight = static_cast<uint32_t>(rand.Byte());
                // Fill expects a pixel already in the surface's layout, so a 16-bit one keeps the
                // low half of the random bits. Blend takes the 24-bit colour in each layout.
                const uint32_t pixel = bpp == 4 ? rgb : rgb & 0xFFFF;
                // Even trials fill and odd ones blend. Among the first 70 trials the count has the
                // parity of the trial, so fill gets the even lengths there and blend the odd ones;
                // the random counts after that mix both.
                if (trial % 2 == 0)
                {
                    ScalarRows().fill[f](want.data() + at, count, pixel);
                    table->fill[f](got.data() + at, count, pixel);
                }
                else
                {
                    ScalarRows().blend[f](want.data() + at, count, rgb, weight);
                    table->blend[f](got.data() + at, count, rgb, weight);
                }
                ASSERT_EQ(FirstDifference(want, got), -1)
                    << table->name << (trial % 2 == 0 ? " fill" : " blend") << " layout " << f << " count "
                    << count << " weight " << weight;
            }
        }
    }
}

// Random triangles through the clamped converter, where a null table selects the reference and a
// table selects the row routines.
TEST(VectorRows, TrianglesGiveTheReferencePixels)
{
    Rand rand(Seed());
    std::vector<const RowKernels*> tables = VectorTables();
    // The scalar table differs from passing null: it goes through the same choice of row paths as
    // the vector tables, so a mismatch here points at that choice and not at vector code.
    tables.insert(tables.begin(), &ScalarRows());
    constexpr int kWidth = 96;
    constexpr int kHeight = 64;
    for (const RowKernels* table : tables)
    {
        for (PixelFamilyId family : kFamilies)
        {
            const int bpp = PixelBytes(family);
            for (int trial = 0; trial < 600; ++trial)
            {
                // The 600 trials visit each of the 16 modes at least 37 times for each table and
                // layout.
                const int mode = trial % 16;
                // A power-of-two texture up to 64 x 32 whose rows may be longer than its width.
                const int uBits = rand.Below(7);
                const int vBits = rand.Below(6);
                // Rows lie either one texture width apart or two, so code that takes the width for
                // the row distance fails.
                const int rowBits = uBits + rand.Below(2);
                std::vector<uint32_t> texels;
                const TextureSampler sampler = RandomTexture(rand, uBits, vBits, rowBits, texels);

                // Corners over and beyond the surface at any 16.16 position; half the triangles flat, a
                // quarter on one texture row.
                const bool flat = rand.Below(2) == 0;
                const bool oneTextureRow = rand.Below(4) == 0;
                TriangleVertex records[3];
                // A 16.16 channel, a whole number a quarter of the time and otherwise with a
                // random fraction. The largest is just under 256, so the integer part stays within
                // a byte.
                const auto channel = [&]
                { return (rand.Byte() << 16) + (rand.Below(4) == 0 ? 0 : rand.Below(65536)); };
                // Drawn for sloping triangles as well, where the values go unused.
                const int32_t flatChannels[4] = {channel(), channel(), channel(), channel()};
                for (TriangleVertex& t : records)
                {
                    // Positions run from -8 to just under 8 pixels past the far side, so triangles
                    // cross every border.
                    t.x = static_cast<int32_t>(rand.Below((kWidth + 16) * 65536)) - 8 * 65536;
                    t.y = static_cast<int32_t>(rand.Below((kHeight + 16) * 65536)) - 8 * 65536;
                    if (rand.Below(4) == 0)
                    {
                        // Puts the corner on whole pixels, where the rules for which pixels an
                        // edge covers meet exact ties. Clearing the low bits rounds down for
                        // negatives too: -7.5 becomes -8.
                        t.x &= ~0xFFFF, t.y &= ~0xFFFF;
                    }
                    t.a = flat ? flatChannels[0] : channel();
                    t.r = flat ? flatChannels[1] : channel();
                    t.g = flat ? flatChannels[2] : channel();
                    t.b = flat ? flatChannels[3] : channel();
                    // Spans five texture widths starting two before the origin, so u runs from -2
                    // to just under 3 widths and wrapping is exercised on both sides. The next
                    // line does the same for v with the height.
                    t.u = static_cast<int32_t>(rand.Word() % (5u << (uBits + 16))) - (2 << (uBits + 16));
                    t.v = static_cast<int32_t>(rand.Word() % (5u << (vBits + 16))) - (2 << (vBits + 16));
                }
                if (oneTextureRow)
                {
                    // Equal v at the corners means v does not change across the triangle, so its
                    // rows read a single texture row.
                    records[1].v = records[2].v = records[0].v;
                }
                // The order is left, right, top, bottom. Left is at most 19 and right at least 77,
                // top at most 15 and bottom at least 49, so the box is never empty.
                const SpanClamp clamp{rand.Below(20), kWidth - rand.Below(20), rand.Below(16),
                                      kHeight - rand.Below(16)};
                const DrawColor colour = rand.Colour();

                std::vector<uint8_t> want = RandomBytes(rand, static_cast<size_t>(kWidth * kHeight * bpp));
                std::vector<uint8_t> got = want;
                const ClampedTriangleConverter convert = ClampedTriangleConverterFor(family, mode);
                // The row distance is given in pixels, not bytes, and equals the width because the
                // buffer has no padding.
                convert(records, want.data(), kWidth, sampler, colour, clamp, nullptr);
                convert(records, got.data(), kWidth, sampler, colour, clamp, table);
                ASSERT_EQ(FirstDifference(want, got), -1)
                    << table->name << " mode " << mode << " layout " << static_cast<int>(family)
                    << (flat ? " flat" : "") << " trial " << trial;
            }
        }
    }
}

namespace
{
// A quad drawn as two triangles: a box turned about its centre, its corners coloured (coloured modes) or
// mapped onto texels (textured modes; the ratio of texels to pixels is the sprite's scale).
struct QuadCase
{
    const char* name;
    // In radians. With y pointing down, a positive angle turns the quad clockwise on screen.
    float angle;
    // In pixels. A negative width swaps left and right while u stays with its corner, which
    // mirrors the sprite.
    float width, height;
    // Zero texelsX marks a coloured quad; the tests choose the modes by it.
    float texelsX, texelsY;
    uint32_t corners[4]; // ARGB at top left, top right, bottom left, bottom right
    SpanClamp clamp;
    // The default centre lies near the middle of the 160 x 120 surface, off the pixel grid so that
    // edges fall between pixels.
    float centreX = 80.3f;
    float centreY = 60.7f;
    // With 220 and a 64-texel sprite, u passes the 256-texel width after about 36 texels and
    // wraps.
    float firstTexel = 0.0f; // added to every u
};

// Left, right, top, bottom. The far limits equal the surface size, so they lie one past the last
// pixel.
constexpr SpanClamp kWholeSurface{0, 160, 0, 120};
constexpr SpanClamp kInnerBox{23, 131, 17, 101};

// Equal pairs of corners make a gradient vertical, alternating ones horizontal. The first case
// runs alpha from 244 down to 5 over 110 rows, a little over 2 a row; the horizontal one goes from
// 230 to 250 and meets 240 halfway. Empty corners belong to textured cases, whose scale is texels
// over pixels: 125 texels on 100 pixels step 1.25 texels a pixel.
const QuadCase kQuads[] = {
    {"vertical gradient through both alpha thresholds",
     0.0f,
     150,
     110,
     0,
     0,
     {0xF4204080, 0xF4204080, 0x05FF10C0, 0x05FF10C0},
     kWholeSurface},
    {"opaque vertical gradient",
     0.0f,
     140,
     100,
     0,
     0,
     {0xFF102030, 0xFF102030, 0xFFF0E0D0, 0xFFF0E0D0},
     kInnerBox},
    {"horizontal gradient across the opaque threshold",
     0.0f,
     150,
     90,
     0,
     0,
     {0xE6806040, 0xFA4080C0, 0xE6806040, 0xFA4080C0},
     kWholeSurface},
    {"gentle horizontal gradient on alpha 240",
     0.0f,
     150,
     90,
     0,
     0,
     {0xF0102030, 0xF1112131, 0xF0102030, 0xF1112131},
     kInnerBox},
    // Whole-pixel corners: the left column's alpha is exactly 240 (a blend), the next ones opaque.
    {"gradient starting on alpha 240 exactly",
     0.0f,
     64,
     40,
     0,
     0,
     {0xF0102030, 0xF4102030, 0xF0102030, 0xF4102030},
     kWholeSurface,
     80.0f,
     60.0f},
    {"turned gradient", 0.3f, 120, 80, 0, 0, {0xFF000000, 0xC0FF0000, 0x4000FF00, 0x000000FF}, kInnerBox},
    {"sprite at 1:1", 0.0f, 64, 48, 64, 48, {}, kWholeSurface},
    // Pixel centres a quarter texel past the corner's quarter: every pixel samples a texel edge.
    {"sprite at 1:1 on texel edges", 0.0f, 64, 48, 64, 48, {}, kWholeSurface, 80.25f, 60.25f},
    {"sprite at 1:1 over the texture's right edge",
     0.0f,
     64,
     48,
     64,
     48,
     {},
     kInnerBox,
     80.3f,
     60.7f,
     220.0f},
    {"sprite at 1:1 from left of the texture", 0.0f, 64, 48, 64, 48, {}, kWholeSurface, 80.3f, 60.7f, -20.0f},
    {"mirrored sprite at 1:1", 0.0f, -64, 48, 64, 48, {}, kWholeSurface},
    {"sprite shrunk to 0.8", 0.0f, 100, 80, 125, 100, {}, kInnerBox},
    {"sprite shrunk to half", 0.0f, 60, 50, 120, 100, {}, kWholeSurface},
    {"sprite shrunk past half", 0.0f, 60, 40, 150, 100, {}, kWholeSurface},
    {"sprite enlarged", 0.0f, 150, 110, 75, 55, {}, kInnerBox},
    {"turned sprite", 0.5f, 64, 64, 64, 64, {}, kWholeSurface},
    {"turned shrunk sprite", 2.2f, 90, 70, 110, 90, {}, kInnerBox},
    {"nearly level sprite", 0.002f, 140, 30, 170, 36, {}, kWholeSurface},
};

// Bit 0 of the corner chooses right and bit 1 chooses bottom, which matches the order of
// QuadCase::corners. The corner is turned about the centre first and converted to 16.16 last.
TriangleVertex QuadCorner(const QuadCase& q, int corner)
{
    const float sx = (corner & 1) != 0 ? 0.5f : -0.5f;
    const float sy = (corner & 2) != 0 ? 0.5f : -0.5f;
    const float c = std::cos(q.angle);
    const float s = std::sin(q.angle);
    const float x = q.centreX + sx * q.width * c - sy * q.height * s;
    const float y = q.centreY + sx * q.width * s + sy * q.height * c;
    TriangleVertex v;
    v.x = static_cast<int32_t>(x * 65536.0f);
    v.y = static_cast<int32_t>(y * 65536.0f);
    const uint32_t argb = q.corners[corner];
    v.a = static_cast<int32_t>(argb >> 24) << 16;
    v.r = static_cast<int32_t>((argb >> 16) & 0xFF) << 16;
    v.g = static_cast<int32_t>((argb >> 8) & 0xFF) << 16;
    v.b = static_cast<int32_t>(argb & 0xFF) << 16;
    // u depends on the corner and not on its position on screen, so turning or mirroring the quad
    // carries the texture along. The quarter texel keeps the corners off exact texel edges: a
    // 64-texel sprite runs from 0.25 to 64.25.
    v.u = static_cast<int32_t>(((sx + 0.5f) * q.texelsX + 0.25f + q.firstTexel) * 65536.0f);
    v.v = static_cast<int32_t>(((sy + 0.5f) * q.texelsY + 0.25f) * 65536.0f);
    return v;
}
} // namespace

// The fast paths (gradient rows constant over a stretch, shrunk sprites on one texture row, rows taking
// consecutive texels straight from the texture) against
// the pixel-by-pixel reference: equal to the byte.
TEST(VectorRows, QuadsGiveTheReferencePixels)
{
    // A fixed seed, so texture and backgrounds are the same in each run and MOPPLET_SEED has no
    // effect on this test.
    Rand rand(7);
    // A 256 x 128 texture with transparent, opaque and edge alphas.
    std::vector<uint32_t> texels(256 * 128);
    for (uint32_t& t : texels)
    {
        t = rand.Texel();
    }
    TextureSampler sampler;
    sampler.texels = texels.data();
    // Rows are 256 = 1 << 8 texels apart, so the shift is 8 and texture row 3 starts at (3 << 16)
    // >> 8 = 768.
    sampler.shift = 16 - 8;
    sampler.uMask = 255 << 16;
    sampler.vMask = 127 << 16;
    std::vector<const RowKernels*> tables = VectorTables();
    tables.insert(tables.begin(), &ScalarRows());
    const DrawColor colours[] = {
        {255, 255, 255, 255}, {200, 255, 128, 64}, {128, 255, 255, 255}, {9, 90, 9, 240}};
    constexpr int kWidth = 160;
    constexpr int kHeight = 120;
    for (const QuadCase& q : kQuads)
    {
        const bool textured = q.texelsX > 0.0f;
        const TriangleVertex corners[4] = {QuadCorner(q, 0), QuadCorner(q, 1), QuadCorner(q, 2),
                                           QuadCorner(q, 3)};
        // The halves share the diagonal from top right to bottom left. Both use the very same
        // corner values, so the edge is identical in each.
        const TriangleVertex halves[2][3] = {{corners[0], corners[1], corners[2]},
                                             {corners[1], corners[3], corners[2]}};
        for (PixelFamilyId family : kFamilies)
        {
            const int bpp = PixelBytes(family);
            for (int mode : textured ? std::vector<int>{8, 9, 12, 13} : std::vector<int>{2, 3})
            {
                for (const DrawColor& colour : colours)
                {
                    // Kept unchanged as the starting point of the reference and of each table in
                    // turn.
                    const std::vector<uint8_t> before =
                        RandomBytes(rand, static_cast<size_t>(kWidth * kHeight * bpp));
                    const ClampedTriangleConverter convert = ClampedTriangleConverterFor(family, mode);
                    std::vector<uint8_t> want = before;
                    for (const auto& half : halves)
                    {
                        convert(half, want.data(), kWidth, sampler, colour, q.clamp, nullptr);
                    }
                    // Guards against an empty comparison: were the quad clipped away or invisible,
                    // the tables would match the reference without drawing. Lower draw alphas are
                    // not held to this.
                    if (colour.a == 255)
                    {
                        ASSERT_NE(FirstDifference(before, want), -1) << q.name << " draws nothing";
                    }
                    for (const RowKernels* table : tables)
                    {
                        std::vector<uint8_t> got = before;
                        for (const auto& half : halves)
                        {
                            convert(half, got.data(), kWidth, sampler, colour, q.clamp, table);
                        }
                        ASSERT_EQ(FirstDifference(want, got), -1)
                            << q.name << ": " << table->name << " mode " << mode << " layout "
                            << static_cast<int>(family) << " draw alpha " << colour.a;
                    }
                }
            }
        }
    }
}

// Rows of every length up to two groups at every alignment, each ending where its buffers end, so a lane
// mask that lets one pixel or word too many through is read or written out of bounds (the sanitizer
// build stops there) or changes a pixel the row does not cover.
TEST(VectorRows, ShortRowsTouchOnlyTheirOwnPixels)
{
    Rand rand(Seed());
    for (const RowKernels* table : VectorTables())
    {
        for (PixelFamilyId family : kFamilies)
        {
            const int bpp = PixelBytes(family);
            for (int kind = 0; kind < 4; ++kind)
            {
                for (int count = 1; count <= 33; ++count)
                {
                    for (int shift = 0; shift < 16; ++shift)
                    {
                        // Holds nothing past the row, unlike the guarded buffers above; the pixels
                        // before it come from the shift alone.
                        std::vector<uint32_t> src(static_cast<size_t>(shift + count));
                        for (uint32_t& s : src)
                        {
                            s = rand.Texel();
                        }
                        const DrawColor colour = rand.Colour();
                        // Sized with the layout's own pixel width, so the destination ends exactly
                        // with the last pixel in 16-bit layouts as well.
                        std::vector<uint8_t> want = RandomBytes(rand, src.size() * static_cast<size_t>(bpp));
                        std::vector<uint8_t> got = want;
                        const size_t at = static_cast<size_t>(shift * bpp);
                        const auto k = static_cast<SpanKind>(kind);
                        ScalarRows().Span(family, k)(want.data() + at, src.data() + shift, count, colour);
                        table->Span(family, k)(got.data() + at, src.data() + shift, count, colour);
                        ASSERT_EQ(FirstDifference(want, got), -1)
                            << table->name << " " << KindName(kind) << " layout " << static_cast<int>(family)
                            << " count " << count << " at pixel " << shift;
                    }
                }
            }
            for (int count = 1; count <= 33; ++count)
            {
                for (int shift = 0; shift < 16; ++shift)
                {
                    const int f = static_cast<int>(family);
                    std::vector<uint8_t> want = RandomBytes(rand, static_cast<size_t>((shift + count) * bpp));
                    std::vector<uint8_t> got = want;
                    const size_t at = static_cast<size_t>(shift * bpp);
                    const uint32_t rgb = rand.Word() & 0xFFFFFF;
                    const uint32_t weight = static_cast<uint32_t>(rand.Byte());
                    ScalarRows().blend[f](want.data() + at, count, rgb, weight);
                    table->blend[f](got.data() + at, count, rgb, weight);
                    // Fills the first half of the row just blended, leaving the second half to
                    // show the blend. A count of 1 gives an empty fill, and 33 gives one of 16
                    // pixels.
                    ScalarRows().fill[f](want.data() + at, count / 2, bpp == 4 ? rgb : rgb & 0xFFFF);
                    table->fill[f](got.data() + at, count / 2, bpp == 4 ? rgb : rgb & 0xFFFF);
                    ASSERT_EQ(FirstDifference(want, got), -1)
                        << table->name << " blend and fill, layout " << f << " count " << count
                        << " at pixel " << shift;
                }
            }
        }
    }
}

namespace
{
// How a textured row walks its texture.
struct WalkCase
{
    const char* name;
    // Steps along a screen row. Nonzero dv means the row crosses texture rows, as on a turned
    // sprite.
    double du, dv;         // texels a pixel
    bool mirrored = false; // du taken backwards
};

// Consecutive and mirrored walks both move one texel a pixel but in opposite directions, so a
// shortcut that copies texels in order must take the first and not the second.
const WalkCase kWalks[] = {
    {"consecutive texels", 1.0, 0.0},      {"upright, enlarged", 0.37, 0.0},
    {"upright, shrunk to 0.8", 1.25, 0.0}, {"upright, shrunk past half", 2.3, 0.0},
    {"upright, mirrored", 1.0, 0.0, true}, {"turned", 0.83, 0.41},
    {"turned steeply", -0.2, -1.3},        {"turned and shrunk", 1.7, -1.1},
};

// Turns a case into 16.16 starting points and steps. A third of the starts lie within 12 texels of
// the right edge, where a row soon wraps; the others fall anywhere in four texture widths.
TexelWalk RandomWalk(Rand& rand, const WalkCase& w, int uBits, int vBits)
{
    // Shifts the step by -32 to 31 units, under a two-thousandth of a texel, so trials do not
    // repeat one exact ratio. Negative steps pass through int32_t and become large unsigned values
    // that count backwards by wrapping: -0.2 is -13107 before the shift.
    const auto step = [&](double texels)
    { return static_cast<uint32_t>(static_cast<int32_t>(texels * 65536.0) + rand.Below(64) - 32); };
    TexelWalk walk;
    // Anywhere in or around the texture, near its right edge often.
    walk.u = rand.Below(3) == 0
                 ? static_cast<uint32_t>(((1 << uBits) - rand.Below(12)) << 16) + rand.Word() % 65536
                 : rand.Word() % (4u << (uBits + 16));
    walk.v = rand.Word() % (4u << (vBits + 16));
    // One texel a pixel stays at exactly 65536, as the slightest offset would in time skip or
    // repeat a texel and the walk would no longer be consecutive.
    walk.du = w.du == 1.0 && !w.mirrored ? 65536 : step(w.mirrored ? -w.du : w.du);
    // Zero is kept exact too, so that upright walks stay on one texture row.
    walk.dv = w.dv == 0.0 ? 0 : step(w.dv);
    return walk;
}
} // namespace

// The textured rows, one walk or two split anywhere, against the scalar fetch followed by the scalar span
// routine: equal to the byte, and nothing written past the row.
TEST(VectorRows, TexturedRowsGiveTheScalarPixels)
{
    Rand rand(Seed());
    std::vector<const RowKernels*> tables = VectorTables();
    tables.insert(tables.begin(), &ScalarRows());
    for (const RowKernels* table : tables)
    {
        for (PixelFamilyId family : kFamilies)
        {
            const int bpp = PixelBytes(family);
            for (int kind = 0; kind < 4; ++kind)
            {
                for (const WalkCase& w : kWalks)
                {
                    for (int trial = 0; trial < 60; ++trial)
                    {
                        // Textures are 8 to 64 texels wide and 1 to 32 high, small enough that
                        // longer rows wrap several times.
                        const int uBits = 3 + rand.Below(4);
                        const int vBits = rand.Below(6);
                        const int rowBits = uBits + rand.Below(2);
                        std::vector<uint32_t> texels;
                        const TextureSampler sampler = RandomTexture(rand, uBits, vBits, rowBits, texels);

                        const int count = trial < 40 ? 1 + trial : 1 + rand.Below(200);
                        const TexelWalk first = RandomWalk(rand, w, uBits, vBits);
                        // The second triangle's walk barely differs from the first's, as across a quad's
                        // diagonal, or not at all.
                        TexelWalk second = first;
                        // Pixels before the split follow the first walk and the others the second.
                        // Every third trial leaves the second walk empty; a random split may be 0,
                        // which leaves the first one empty.
                        const int split = trial % 3 == 0 ? count : rand.Below(count + 1);
                        // Unsigned, so that the products below wrap modulo 2^32 like the walk
                        // itself.
                        const uint32_t s = static_cast<uint32_t>(split);
                        if (trial % 2 == 0)
                        {
                            // Starts where the first walk would have arrived, moved by at most
                            // 1024 / 65536, a sixty-fourth of a texel. Code that carried on with
                            // the first walk past the split would therefore often look right and
                            // now and then pick a neighbouring texel.
                            second.u =
                                first.u + s * first.du + static_cast<uint32_t>(rand.Below(2048)) - 1024;
                            second.v =
                                first.v + s * first.dv + static_cast<uint32_t>(rand.Below(2048)) - 1024;
                            second.du = first.du + static_cast<uint32_t>(rand.Below(64)) - 32;
                            // A zero dv stays zero, so an upright pair remains on a texture row in
                            // both walks.
                            second.dv =
                                first.dv + (first.dv == 0 ? 0 : static_cast<uint32_t>(rand.Below(64)) - 32);
                        }
                        else
                        {
                            // Continues the first walk exactly, so the split should leave no trace
                            // in the pixels.
                            second.u = first.u + s * first.du;
                            second.v = first.v + s * first.dv;
                        }
                        std::vector<uint32_t> fetched(static_cast<size_t>(count));
                        // Builds the expected row in two plain steps, fetching both parts into one
                        // array and then drawing it with the scalar span. The table under test
                        // does both at once from the walks.
                        FetchTexels(fetched.data(), split, sampler, first.u, first.v, first.du, first.dv);
                        FetchTexels(fetched.data() + split, count - split, sampler, second.u, second.v,
                                    second.du, second.dv);
                        const DrawColor colour = rand.Colour();
                        const auto k = static_cast<SpanKind>(kind);
                        // There is no spare space after the row, so an overrun leaves the
                        // allocation instead of landing in compared bytes.
                        std::vector<uint8_t> want = RandomBytes(rand, static_cast<size_t>(count * bpp));
                        std::vector<uint8_t> got = want;
                        ScalarRows().Span(family, k)(want.data(), fetched.data(), count, colour);
                        table->Textured(family, k)(got.data(), count, sampler, first, split, second, colour);
                        ASSERT_EQ(FirstDifference(want, got), -1)
                            << table->name << " " << KindName(kind) << " layout " << static_cast<int>(family)
                            << " " << w.name << " count " << count << " split " << split << " trial "
                            << trial;
                    }
                }
            }
        }
    }
}

// The two halves of a quad walked together against each half converted whole, pixel by pixel, one after
// the other; and pairs of unrelated triangles, whose spans overlap or lie apart, drawn in the same order.
TEST(VectorRows, QuadHalvesWalkedTogetherGiveTheReferencePixels)
{
    // Backgrounds, texture and the unrelated triangles follow the shared seed; the quads
    // themselves are fixed.
    Rand rand(Seed());
    std::vector<uint32_t> texels(256 * 128);
    for (uint32_t& t : texels)
    {
        t = rand.Texel();
    }
    TextureSampler sampler;
    sampler.texels = texels.data();
    sampler.shift = 16 - 8;
    sampler.uMask = 255 << 16;
    sampler.vMask = 127 << 16;
    std::vector<const RowKernels*> tables = VectorTables();
    tables.insert(tables.begin(), &ScalarRows());
    constexpr int kWidth = 160;
    constexpr int kHeight = 120;
    struct Pair
    {
        std::string name;
        TriangleVertex halves[2][3];
        // Each half has its own box, so the two may be cut differently on the same row.
        SpanClamp clamps[2];
        // Chooses between the textured and the coloured modes further down.
        bool textured;
    };
    std::vector<Pair> pairs;
    for (const QuadCase& q : kQuads)
    {
        const TriangleVertex c[4] = {QuadCorner(q, 0), QuadCorner(q, 1), QuadCorner(q, 2), QuadCorner(q, 3)};
        pairs.push_back(
            {q.name, {{c[0], c[1], c[2]}, {c[1], c[3], c[2]}}, {q.clamp, q.clamp}, q.texelsX > 0});
    }
    // Sparkle-sized quads at many turns and sizes.
    for (int i = 0; i < 24; ++i)
    {
        // Sizes go from 12 to 30 pixels in steps of 2 while the texture part stays 16 x 16, so
        // some are shrunk and others enlarged. The turns reach 23 * 0.37 = 8.51 radians, more than
        // a full circle.
        QuadCase q{"small turned quad", i * 0.37f, 12.0f + i % 10 * 2, 12.0f + i % 10 * 2, 16, 16, {},
                   kWholeSurface};
        q.centreX = 20.0f + i * 5.3f;
        q.centreY = 20.0f + i * 3.1f;
        const TriangleVertex c[4] = {QuadCorner(q, 0), QuadCorner(q, 1), QuadCorner(q, 2), QuadCorner(q, 3)};
        // The second half gets the smaller box, so rows near the border show the first half alone.
        pairs.push_back({q.name + std::to_string(i),
                         {{c[0], c[1], c[2]}, {c[1], c[3], c[2]}},
                         {kWholeSurface, kInnerBox},
                         true});
    }
    for (int i = 0; i < 40; ++i)
    {
        // One pair in four is coloured and the others are textured. These halves share no edge, so
        // nothing may be assumed about which lies to the left.
        Pair p{"unrelated triangles " + std::to_string(i), {}, {kWholeSurface, kInnerBox}, i % 4 != 0};
        for (auto& half : p.halves)
        {
            for (TriangleVertex& t : half)
            {
                t.x = rand.Below((kWidth + 16) * 65536) - 8 * 65536;
                t.y = rand.Below((kHeight + 16) * 65536) - 8 * 65536;
                t.a = rand.Byte() << 16, t.r = rand.Byte() << 16, t.g = rand.Byte() << 16,
                t.b = rand.Byte() << 16;
                // u covers -256 to just under 768 and v -128 to just under 384, from one texture
                // size before the origin to three past it.
                t.u = static_cast<int32_t>(rand.Word() % (1024u << 16)) - (256 << 16);
                t.v = static_cast<int32_t>(rand.Word() % (512u << 16)) - (128 << 16);
            }
        }
        pairs.push_back(p);
    }
    const DrawColor colours[] = {{255, 255, 255, 255}, {200, 255, 128, 64}, {9, 90, 9, 240}};
    for (const Pair& pair : pairs)
    {
        for (PixelFamilyId family : kFamilies)
        {
            const int bpp = PixelBytes(family);
            for (int mode : pair.textured ? std::vector<int>{8, 9, 12, 13} : std::vector<int>{2, 3})
            {
                for (const DrawColor& colour : colours)
                {
                    const std::vector<uint8_t> before =
                        RandomBytes(rand, static_cast<size_t>(kWidth * kHeight * bpp));
                    std::vector<uint8_t> want = before;
                    const ClampedTriangleConverter convert = ClampedTriangleConverterFor(family, mode);
                    // The order of the halves matters: where they overlap, the second blends over
                    // what the first has left.
                    for (int h = 0; h < 2; ++h)
                    {
                        convert(pair.halves[h], want.data(), kWidth, sampler, colour, pair.clamps[h],
                                nullptr);
                    }
                    for (const RowKernels* table : tables)
                    {
                        std::vector<uint8_t> got = before;
                        // Takes both halves with their boxes in one call and must give the bytes
                        // of the two separate calls above, overlaps included.
                        ClampedPairConverterFor(family, mode)(pair.halves[0], pair.clamps[0], pair.halves[1],
                                                              pair.clamps[1], got.data(), kWidth, sampler,
                                                              colour, table);
                        ASSERT_EQ(FirstDifference(want, got), -1)
                            << pair.name << ": " << table->name << " mode " << mode << " layout "
                            << static_cast<int>(family) << " draw alpha " << colour.a;
                    }
                }
            }
        }
    }
}
