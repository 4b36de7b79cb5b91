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
#include <vector>

namespace
{
const PixelFamilyId kFamilies[] = {PixelFamilyId::Family32, PixelFamilyId::Family565,
                                   PixelFamilyId::Family555};

uint32_t Seed()
{
    static const uint32_t seed = []
    {
        const char* given = std::getenv("MOPPLET_SEED");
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

class Rand
{
public:
    explicit Rand(uint32_t seed) : mRng(seed) {}
    uint32_t Word() { return mWord(mRng); }
    int Below(int n) { return static_cast<int>(Word() % static_cast<uint32_t>(n)); }
    // Bytes at and around every threshold come up often.
    int Byte()
    {
        static const int kEdges[] = {0, 1, 7, 8, 9, 10, 127, 128, 238, 239, 240, 241, 242, 254, 255};
        return Below(2) == 0 ? kEdges[Below(static_cast<int>(std::size(kEdges)))] : Below(256);
    }
    uint32_t Texel() { return (static_cast<uint32_t>(Byte()) << 24) | (Word() & 0xFFFFFF); }
    DrawColor Colour() { return DrawColor{Byte(), Byte(), Byte(), Byte()}; }

private:
    std::mt19937 mRng;
    std::uniform_int_distribution<uint32_t> mWord;
};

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
    const auto at = std::mismatch(want.begin(), want.end(), got.begin());
    return at.first == want.end() ? -1 : static_cast<long>(at.first - want.begin());
}

const char* KindName(int kind)
{
    static const char* const kNames[] = {"copy", "modulate", "alpha", "alpha with modulation"};
    return kNames[kind];
}
} // namespace

TEST(VectorRows, SpanRoutinesGiveTheScalarPixels)
{
    Rand rand(Seed());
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
                    const int shift = rand.Below(8);
                    std::vector<uint32_t> src(static_cast<size_t>(kGuard + std::max(count, 0) + kGuard));
                    const bool runs = rand.Below(3) == 0;
                    uint32_t runTexel = rand.Texel();
                    for (uint32_t& s : src)
                    {
                        runTexel = runs && rand.Below(20) != 0
                                       ? (runTexel & 0xFF000000u) | (rand.Word() & 0xFFFFFF)
                                       : rand.Texel();
                        s = runTexel;
                    }
                    const DrawColor colour = rand.Colour();
                    std::vector<uint8_t> want = RandomBytes(rand, src.size() * 4);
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
                const size_t at = static_cast<size_t>((8 + rand.Below(8)) * bpp);
                std::vector<uint8_t> want =
                    RandomBytes(rand, at + static_cast<size_t>((std::max(count, 0) + 16) * bpp));
                std::vector<uint8_t> got = want;
                const uint32_t rgb = rand.Word() & 0xFFFFFF;
                const uint32_t weight = static_cast<uint32_t>(rand.Byte());
                const uint32_t pixel = bpp == 4 ? rgb : rgb & 0xFFFF;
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

TEST(VectorRows, TrianglesGiveTheReferencePixels)
{
    Rand rand(Seed());
    std::vector<const RowKernels*> tables = VectorTables();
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
                const int mode = trial % 16;
                // A power-of-two texture up to 64 x 32 whose rows may be longer than its width.
                const int uBits = rand.Below(7);
                const int vBits = rand.Below(6);
                const int rowBits = uBits + rand.Below(2);
                std::vector<uint32_t> texels(static_cast<size_t>(1) << (rowBits + vBits));
                for (uint32_t& t : texels)
                {
                    t = rand.Texel();
                }
                TextureSampler sampler;
                sampler.texels = texels.data();
                sampler.shift = 16 - rowBits;
                sampler.uMask = ((1 << uBits) - 1) << 16;
                sampler.vMask = ((1 << vBits) - 1) << 16;

                // Corners over and beyond the surface at any 16.16 position; half the triangles flat, a
                // quarter on one texture row.
                const bool flat = rand.Below(2) == 0;
                const bool oneTextureRow = rand.Below(4) == 0;
                TriangleVertex records[3];
                const auto channel = [&]
                { return (rand.Byte() << 16) + (rand.Below(4) == 0 ? 0 : rand.Below(65536)); };
                const int32_t flatChannels[4] = {channel(), channel(), channel(), channel()};
                for (TriangleVertex& t : records)
                {
                    t.x = static_cast<int32_t>(rand.Below((kWidth + 16) * 65536)) - 8 * 65536;
                    t.y = static_cast<int32_t>(rand.Below((kHeight + 16) * 65536)) - 8 * 65536;
                    if (rand.Below(4) == 0)
                    {
                        t.x &= ~0xFFFF, t.y &= ~0xFFFF;
                    }
                    t.a = flat ? flatChannels[0] : channel();
                    t.r = flat ? flatChannels[1] : channel();
                    t.g = flat ? flatChannels[2] : channel();
                    t.b = flat ? flatChannels[3] : channel();
                    t.u = static_cast<int32_t>(rand.Word() % (5u << (uBits + 16))) - (2 << (uBits + 16));
                    t.v = static_cast<int32_t>(rand.Word() % (5u << (vBits + 16))) - (2 << (vBits + 16));
                }
                if (oneTextureRow)
                {
                    records[1].v = records[2].v = records[0].v;
                }
                const SpanClamp clamp{rand.Below(20), kWidth - rand.Below(20), rand.Below(16),
                                      kHeight - rand.Below(16)};
                const DrawColor colour = rand.Colour();

                std::vector<uint8_t> want = RandomBytes(rand, static_cast<size_t>(kWidth * kHeight * bpp));
                std::vector<uint8_t> got = want;
                const ClampedTriangleConverter convert = ClampedTriangleConverterFor(family, mode);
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
    float angle;
    float width, height;
    float texelsX, texelsY;
    uint32_t corners[4]; // ARGB at top left, top right, bottom left, bottom right
    SpanClamp clamp;
    float centreX = 80.3f;
    float centreY = 60.7f;
    float firstTexel = 0.0f; // added to every u
};

constexpr SpanClamp kWholeSurface{0, 160, 0, 120};
constexpr SpanClamp kInnerBox{23, 131, 17, 101};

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
    Rand rand(7);
    // A 256 x 128 texture with transparent, opaque and edge alphas.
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
    const DrawColor colours[] = {
        {255, 255, 255, 255}, {200, 255, 128, 64}, {128, 255, 255, 255}, {9, 90, 9, 240}};
    constexpr int kWidth = 160;
    constexpr int kHeight = 120;
    for (const QuadCase& q : kQuads)
    {
        const bool textured = q.texelsX > 0.0f;
        const TriangleVertex corners[4] = {QuadCorner(q, 0), QuadCorner(q, 1), QuadCorner(q, 2),
                                           QuadCorner(q, 3)};
        const TriangleVertex halves[2][3] = {{corners[0], corners[1], corners[2]},
                                             {corners[1], corners[3], corners[2]}};
        for (PixelFamilyId family : kFamilies)
        {
            const int bpp = PixelBytes(family);
            for (int mode : textured ? std::vector<int>{8, 9, 12, 13} : std::vector<int>{2, 3})
            {
                for (const DrawColor& colour : colours)
                {
                    const std::vector<uint8_t> before =
                        RandomBytes(rand, static_cast<size_t>(kWidth * kHeight * bpp));
                    const ClampedTriangleConverter convert = ClampedTriangleConverterFor(family, mode);
                    std::vector<uint8_t> want = before;
                    for (const auto& half : halves)
                    {
                        convert(half, want.data(), kWidth, sampler, colour, q.clamp, nullptr);
                    }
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
