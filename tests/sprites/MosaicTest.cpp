// Mosaic division: the tile-length rule, the device's limits and full, non-overlapping cover.
#include "engine/base/Rect.h"
#include "engine/graphics/TextureMosaic.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

TEST(MosaicTest, TileLengthKeepsPaddingSmall)
{
    const int cases[][2] = {{0, 1},     {1, 1},     {100, 128}, {500, 512},  {600, 64},
                            {700, 128}, {768, 512}, {1500, 64}, {1024, 1024}};
    for (const auto& c : cases)
        EXPECT_EQ(TextureMosaic::TileLength(c[0]), c[1]) << c[0];
}

TEST(MosaicTest, LargePictureSplitsIntoTextureSizedRows)
{
    TextureMosaic m;
    m.mMaxWidth = 1024;
    m.mMinWidth = 1;
    m.mMaxAspect = 8.0f;
    m.Build(1024, 768);
    ASSERT_EQ(m.mTiles.mCount, 2);
    EXPECT_EQ(*m.mTiles.Get<Rect>(0), Rect(0, 0, 1024, 512));
    EXPECT_EQ(*m.mTiles.Get<Rect>(1), Rect(0, 512, 1024, 256));
}

// Limits far below any usable device would cut a picture into a tile per texel: the mosaic stays empty.
// A large picture of many small tiles is divided and merged in time linear in its tiles.
TEST(MosaicTest, TheWorkIsBounded)
{
    const int limits[][2] = {{1, 1}, {0, 0}, {-5, 1}};
    for (const auto& limit : limits)
    {
        TextureMosaic m;
        m.mMaxWidth = limit[0];
        m.mMinWidth = limit[1];
        m.Build(532, 536);
        EXPECT_EQ(m.mTiles.mCount, 0) << limit[0];
    }

    // 6000 = 93 x 64 + 48: 94 x 94 tiles of 64 (the last ones padded), joined in pairs along the rows, then
    // down each column while the height stays within the aspect of 8: 6016 = 5 x 1024 + 512 + 256 + 128.
    TextureMosaic m;
    m.mMaxWidth = 8192;
    m.mMaxAspect = 8.0f;
    m.Build(6000, 6000);
    ASSERT_EQ(m.mTiles.mCount, 47 * 8);
    std::vector<float> column;
    for (int i = 0; i < m.mTiles.mCount; ++i)
    {
        const Rect& t = *m.mTiles.Get<Rect>(i);
        EXPECT_EQ(t.w, 128.0f);
        if (t.x == 0.0f)
            column.push_back(t.h);
    }
    EXPECT_EQ(column, (std::vector<float>{1024, 1024, 1024, 1024, 1024, 512, 256, 128}));
}

bool PowerOfTwo(int v)
{
    return v > 0 && (v & (v - 1)) == 0;
}

TEST(MosaicTest, TilesCoverThePictureOnceWithinTheLimits)
{
    struct Case
    {
        int w, h, maxWidth, minWidth;
        float aspect;
    };
    const Case cases[] = {{600, 100, 1024, 1, 8},  {1024, 768, 512, 1, 8}, {801, 601, 256, 8, 2},
                          {2000, 30, 1024, 16, 8}, {513, 513, 1024, 1, 1}, {64, 1500, 512, 1, 4}};
    for (const Case& c : cases)
    {
        TextureMosaic m;
        m.mMaxWidth = c.maxWidth;
        m.mMinWidth = c.minWidth;
        m.mMaxAspect = c.aspect;
        m.Build(c.w, c.h);
        std::vector<int> cover(static_cast<size_t>(c.w) * c.h, 0);
        for (int i = 0; i < m.mTiles.mCount; ++i)
        {
            const Rect& t = *m.mTiles.Get<Rect>(i);
            const int tw = static_cast<int>(t.w);
            const int th = static_cast<int>(t.h);
            EXPECT_TRUE(PowerOfTwo(tw) && PowerOfTwo(th)) << c.w << "x" << c.h << " tile " << i;
            EXPECT_LE(tw, c.maxWidth);
            EXPECT_LE(th, c.maxWidth);
            EXPECT_LE(static_cast<float>(tw), c.aspect * static_cast<float>(th));
            EXPECT_LE(static_cast<float>(th), c.aspect * static_cast<float>(tw));
            for (int y = static_cast<int>(t.y); y < static_cast<int>(t.y) + th && y < c.h; ++y)
                for (int x = static_cast<int>(t.x); x < static_cast<int>(t.x) + tw && x < c.w; ++x)
                    cover[static_cast<size_t>(y) * c.w + x]++;
        }
        int wrong = 0;
        for (int v : cover)
            wrong += v != 1;
        EXPECT_EQ(wrong, 0) << c.w << "x" << c.h << " max " << c.maxWidth;
    }
}

} // namespace
