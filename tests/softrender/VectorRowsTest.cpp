// Every row table against the scalar reference on random input: span routines, constant rows and whole
// triangles, in all three layouts, every mode, draw colour, alpha and clip. The seed is random and printed;
// MOPPLET_SEED replays one.
#include "engine/softrender/RowKernels.h"
#include "engine/softrender/TriangleConverters.h"

#include <gtest/gtest.h>

#include <algorithm>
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
