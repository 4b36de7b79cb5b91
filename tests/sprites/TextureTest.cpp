// Texture uploads without an application: fitted sizes, region cuts, translucency and atlas mapping.
#include "engine/graphics/Texture.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"

#include <gtest/gtest.h>

namespace
{

// Each test runs with the aspect limit at 8; the old value is put back because gGraphics is shared
// with other tests.
class TextureTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mSavedAspect = gGraphics.mMaxTextureAspect;
        gGraphics.mMaxTextureAspect = 8.0f;
    }
    void TearDown() override { gGraphics.mMaxTextureAspect = mSavedAspect; }

    // Each pixel holds its own position, x in the low byte and y in the next, so a misplaced copy
    // shows: (99, 59) at alpha 255 is 0xFF003B63. Sides over 256 would let x run into y's byte.
    static Image Pattern(int w, int h, uint32_t alpha)
    {
        Image image;
        image.Create(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                *image.GetPixelPtr(x, y) = (alpha << 24) | static_cast<uint32_t>(y << 8 | x);
        return image;
    }

    static uint32_t Texel(const Texture& t, int x, int y)
    {
        const uint8_t* m = t.mSurface->Memory();
        // The pitch counts bytes and may be wider than the row's texels, so rows step by it and
        // not by width * 4.
        return *reinterpret_cast<const uint32_t*>(m + static_cast<size_t>(y) * t.mDesc.pitch + x * 4);
    }

    float mSavedAspect = 1.0f;
};

// Both sides grow to a power of two, 100 to 128 and 60 to 64, and the picture is not stretched:
// its last pixel is still at (99, 59).
TEST_F(TextureTest, OwnSurfaceIsFittedAndHoldsThePictureTopLeft)
{
    const Image image = Pattern(100, 60, 255);
    Texture t(image);
    ASSERT_NE(t.mSurface, nullptr);
    EXPECT_EQ(t.mWidth, 128);
    EXPECT_EQ(t.mHeight, 64);
    EXPECT_FALSE(t.mInAtlas);
    EXPECT_EQ(t.mUV, Rect(0, 0, 1, 1));
    EXPECT_EQ(Texel(t, 0, 0), image.GetPixel(0, 0));
    EXPECT_EQ(Texel(t, 99, 59), image.GetPixel(99, 59));
    EXPECT_FALSE(t.mHasAlpha);
}

TEST_F(TextureTest, RegionCopiesOneMoreColumnAndRowWhereTheTextureHasRoom)
{
    const Image image = Pattern(64, 64, 200);
    struct Case
    {
        int size;
        uint32_t at16;
    };
    // At size 32, texel (16, 16) takes the picture's pixel just past the region; at size 16 there
    // is no such texel, so the 0 is never compared.
    const Case cases[] = {{32, image.GetPixel(16, 16)}, {16, 0u}};
    for (const Case& c : cases)
    {
        Texture t;
        t.SetSize(c.size, c.size);
        t.Upload(image, Rect(0, 0, 16, 16));
        ASSERT_NE(t.mSurface, nullptr);
        EXPECT_EQ(t.mDesc.width, c.size);
        EXPECT_EQ(Texel(t, 15, 15), image.GetPixel(15, 15));
        if (c.size > 16)
        {
            EXPECT_EQ(Texel(t, 16, 16), c.at16);
            EXPECT_EQ(Texel(t, 17, 17), 0u);
        }
        EXPECT_TRUE(t.mHasAlpha);
    }
}

TEST_F(TextureTest, RegionsOutsideThePictureCopyNothing)
{
    const Image image = Pattern(8, 8, 255);
    const Rect regions[] = {Rect(8, 0, 4, 4), Rect(0, 9, 4, 4), Rect(-10, -10, 4, 4)};
    for (const Rect& r : regions)
    {
        Texture t;
        t.SetSize(8, 8);
        t.Upload(image, r);
        // Either no surface or a zero texel counts as nothing copied.
        EXPECT_EQ(t.mSurface == nullptr ? 0u : Texel(t, 0, 0), 0u);
    }
}

TEST_F(TextureTest, OpaquePictureReadsFullAlphaWithoutTheSurface)
{
    Texture t(Pattern(16, 8, 255));
    ASSERT_FALSE(t.mHasAlpha);
    // Zeroed alpha in the surface must not show through.
    uint8_t* m = t.mSurface->Memory();
    // Byte 3 is the alpha of texel (0, 0), as the low byte comes first in memory.
    m[3] = 0;
    int w = 0;
    int h = 0;
    uint8_t* alpha = t.ReadAlpha(Rect(0, 0, 0.5f, 1), &w, &h);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 8);
    EXPECT_EQ(alpha[0], 255);
    // The caller owns the array ReadAlpha returns.
    delete[] alpha;

    Texture translucent(Pattern(16, 8, 77));
    alpha = translucent.ReadAlpha(Rect(0, 0, 1, 1), &w, &h);
    EXPECT_EQ(alpha[w * h - 1], 77);
    delete[] alpha;
}

TEST_F(TextureTest, AtlasPlacementMapsWholeTextureCoordinates)
{
    Texture t;
    t.mInAtlas = true;
    t.mUV = Rect(0.25f, 0.0f, 0.5f, 0.125f);
    EXPECT_EQ(t.MapUV(Rect(0, 0, 1, 1)), Rect(0.25f, 0.0f, 0.5f, 0.125f));
    // Halfway between the atlas edges: 0.25 + 0.5 * (0.5 - 0.25) = 0.375 across and 0.5 * 0.125 =
    // 0.0625 down.
    EXPECT_EQ(t.MapUV(Rect(0.5f, 0.5f, 1, 1)), Rect(0.375f, 0.0625f, 0.5f, 0.125f));
    t.mInAtlas = false;
    EXPECT_EQ(t.MapUV(Rect(0.5f, 0.5f, 1, 1)), Rect(0.5f, 0.5f, 1, 1));
}

} // namespace
