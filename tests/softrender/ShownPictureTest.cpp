#include "engine/softrender/ShownPicture.h"
#include "engine/softrender/PixelFamily.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

plat::SurfaceDesc Desc(int width, int height, int bitCount, uint32_t greenMask)
{
    plat::SurfaceDesc d{};
    d.width = width;
    d.height = height;
    d.bitCount = bitCount;
    d.greenMask = greenMask;
    // Rows padded past their pixels, so a row read from the wrong place shows.
    d.pitch = width * bitCount / 8 + 12;
    return d;
}

// Every width across the vector steps and their tails; each layout against its pixel family, with the top
// byte of 32-bit pixels set (it is never shown), and a change in any single pixel reported.
TEST(ShownPicture, EveryWidthWidensEachLayoutAndReportsAnyChangedPixel)
{
    const struct
    {
        int bitCount;
        uint32_t greenMask;
    } layouts[] = {{32, 0xFF00u}, {16, 0x07E0u}, {16, 0x03E0u}};
    for (const auto& layout : layouts)
        for (int width = 1; width <= 13; ++width)
        {
            const int height = 3;
            const plat::SurfaceDesc desc = Desc(width, height, layout.bitCount, layout.greenMask);
            std::vector<uint8_t> surface(static_cast<size_t>(desc.pitch) * height, 0xA5);
            uint32_t seed = 12345u + static_cast<uint32_t>(width);
            for (auto& b : surface)
                b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
            std::vector<uint32_t> expected(static_cast<size_t>(width + 2) * height, 0x77777777u);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    const uint8_t* at = surface.data() + static_cast<size_t>(y) * desc.pitch +
                                        static_cast<size_t>(x) * (layout.bitCount / 8);
                    uint32_t wide = 0;
                    if (layout.bitCount == 32)
                    {
                        std::memcpy(&wide, at, 4);
                        wide = Family32::Widen(wide);
                    }
                    else
                    {
                        uint16_t p = 0;
                        std::memcpy(&p, at, 2);
                        wide = layout.greenMask == 0x07E0u ? Family565::Widen(p) : Family555::Widen(p);
                    }
                    expected[static_cast<size_t>(y) * (width + 2) + x] = wide;
                }
            // Two spare pixels a row in the picture: they stay as they were.
            std::vector<uint32_t> shown(expected.size(), 0x77777777u);
            EXPECT_TRUE(WidenToShown(surface.data(), desc, width + 5, height + 1, shown.data(), width + 2))
                << layout.bitCount << " bits, width " << width;
            EXPECT_EQ(shown, expected) << layout.bitCount << " bits, width " << width;
            EXPECT_FALSE(WidenToShown(surface.data(), desc, width, height, shown.data(), width + 2))
                << layout.bitCount << " bits, width " << width;
            for (int x = 0; x < width; ++x)
            {
                shown[static_cast<size_t>(height - 1) * (width + 2) + x] ^= 0x010000u;
                EXPECT_TRUE(WidenToShown(surface.data(), desc, width, height, shown.data(), width + 2))
                    << layout.bitCount << " bits, width " << width << ", pixel " << x;
                EXPECT_EQ(shown, expected);
            }
        }
}

} // namespace
