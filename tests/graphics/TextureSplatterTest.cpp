#include "engine/graphics/TextureSplatter.h"
#include "engine/graphics/Graphics.h"

#include <gtest/gtest.h>

namespace
{

// Atlases on the process-wide device, with atlas use on and 2048-texel limits; restored afterwards.
class TextureSplatterTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mSavedUse = gGraphics.mUseSplatter;
        mSavedMax = gGraphics.mMaxTextureSize;
        gGraphics.mUseSplatter = true;
        gGraphics.mMaxTextureSize = Point(2048, 2048);
    }
    void TearDown() override
    {
        gGraphics.mUseSplatter = mSavedUse;
        gGraphics.mMaxTextureSize = mSavedMax;
    }
    bool mSavedUse = false;
    Point mSavedMax;
};

TEST_F(TextureSplatterTest, PacksWithAOneTexelGapAndOpensPagesOnDemand)
{
    TextureSplatter atlas;
    atlas.Reset(256, 256);
    ASSERT_TRUE(atlas.IsValid());
    Rect r;
    plat::SurfaceDesc desc;
    plat::Surface* first = atlas.Insert(64, 32, &r, &desc);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(r, Rect(0.0f, 0.0f, 0.25f, 0.125f));
    EXPECT_EQ(desc.width, 256);
    EXPECT_EQ(atlas.Insert(64, 32, &r, nullptr), first);
    EXPECT_EQ(atlas.mPlaced.x, 65.0f);
    EXPECT_EQ(atlas.mPlaced.y, 0.0f);
    EXPECT_EQ(atlas.mPages.mCount, 1);

    // 255 x 255 with its gap takes a whole page: the next image needs another.
    TextureSplatter full;
    full.Reset(256, 256);
    plat::Surface* page = full.Insert(255, 255, nullptr, nullptr);
    ASSERT_NE(page, nullptr);
    plat::Surface* next = full.Insert(10, 10, nullptr, nullptr);
    EXPECT_NE(next, page);
    EXPECT_EQ(full.mPages.mCount, 2);

    // An image that can never fit adds no page and gets nothing.
    EXPECT_EQ(full.Insert(256, 10, nullptr, nullptr), nullptr);
    EXPECT_EQ(full.mPages.mCount, 2);
}

TEST_F(TextureSplatterTest, APageTooSmallForAnImageGoesOnToANormalPage)
{
    TextureSplatter atlas;
    atlas.Reset(256, 256);
    atlas.SetPageSize(1, 64, 64);
    atlas.SetPageSize(2, 32, 32);
    ASSERT_NE(atlas.Insert(200, 200, nullptr, nullptr), nullptr);
    // Neither page 0's rest nor the small pages 1 and 2 take 100 x 100: page 3 has the normal size.
    Rect r;
    plat::Surface* surface = atlas.Insert(100, 100, &r, nullptr);
    ASSERT_EQ(atlas.mPages.mCount, 4);
    const SplatterPage* page = atlas.mPages.Get<SplatterPage>(3);
    EXPECT_EQ(page->mDesc.width, 256);
    EXPECT_EQ(surface, page->mSurface);
    EXPECT_EQ(r, Rect(0.0f, 0.0f, 100.0f / 256.0f, 100.0f / 256.0f));
    // The earlier pages still take what fits them, before any new page is made.
    EXPECT_EQ(atlas.Insert(30, 30, nullptr, nullptr), atlas.mPages.Get<SplatterPage>(0)->mSurface);
    EXPECT_EQ(atlas.Insert(60, 60, nullptr, nullptr), atlas.mPages.Get<SplatterPage>(1)->mSurface);
    EXPECT_EQ(atlas.mPages.mCount, 4);
}

TEST_F(TextureSplatterTest, SizeOverridesNameThePageTheyApplyTo)
{
    TextureSplatter atlas;
    atlas.Reset(1024, 1024);
    atlas.SetPageSize(5, 512, 512);
    atlas.SetPageSize(6, 256, 256);
    atlas.SetPageSize(7, 128, 128);
    for (int i = 0; i < 9; ++i)
        ASSERT_TRUE(atlas.AddPage());
    const int want[] = {1024, 1024, 1024, 1024, 1024, 512, 256, 128, 1024};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(atlas.mPages.Get<SplatterPage>(i)->mDesc.width, want[i]) << i;
}

TEST_F(TextureSplatterTest, RefusesWhenOffOrAboveTheDeviceLimits)
{
    TextureSplatter atlas;
    atlas.Reset(4096, 256);
    EXPECT_FALSE(atlas.IsValid());
    EXPECT_EQ(atlas.Insert(8, 8, nullptr, nullptr), nullptr);
    gGraphics.mUseSplatter = false;
    atlas.Reset(256, 256);
    EXPECT_FALSE(atlas.IsValid());
    EXPECT_TRUE(atlas.mRegistered);

    // Forcing turns atlas use on once and gives the saved flag back.
    gGraphics.PushForceSplatter(true);
    gGraphics.PushForceSplatter(true);
    EXPECT_TRUE(gGraphics.mUseSplatter);
    gGraphics.PushForceSplatter(false);
    EXPECT_FALSE(gGraphics.mUseSplatter);
    gGraphics.PushForceSplatter(false);
    EXPECT_FALSE(gGraphics.mUseSplatter);
}

} // namespace
