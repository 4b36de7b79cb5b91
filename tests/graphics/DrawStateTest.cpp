// Drawing state on a safe-mode display: packing, the material's binding and blending, fills.
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureSplatter.h"
#include "platform/Files.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

#include <cstdint>

using testing_support::Scenario;
using testing_support::ScriptedApp;

namespace
{

class DrawStateTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mScenario.Folder().WriteText("Profiles/CONFIG.CFG", "DX::SafeMode=1\r\n");
        ASSERT_TRUE(mScenario.Start(new ScriptedApp()));
        ASSERT_TRUE(gGraphics.mSafeMode);
        gGraphics.BeginFrame();
    }
    void TearDown() override
    {
        gGraphics.EndFrame();
        gGraphics.mDisplayFormatForced = false;
        mScenario.Finish();
    }
    Texture* MakeTexture(uint32_t texel)
    {
        Texture* t = new Texture();
        t->mSurface = gGraphics.CreateTexture(4, 4, &t->mDesc);
        t->mSurface->Fill(texel, nullptr);
        t->mHasAlpha = (texel >> 24) != 0xFF;
        return t;
    }
    void Drop(Texture* t)
    {
        gGraphics.mSoftwareDevice.UnsetTexture();
        t->mSurface->Release();
        t->mSurface = nullptr;
        delete t;
    }
    Scenario mScenario;
};

TEST_F(DrawStateTest, PackingTruncatesAndFollowsTheDisplayFormat)
{
    gGraphics.SetColor(1.0f, 0.5f, 0.25f, 1.0f);
    gGraphics.FillRect(0, 0, 10, 10);
    EXPECT_EQ(gGraphics.mFillQuad[0].color, 0xFFFF7F3Fu);

    gGraphics.EndFrame();
    gGraphics.mDisplayFormatForced = true;
    gGraphics.mForcedDisplayFormat = plat::PixelFormat::Rgb565;
    gGraphics.CreateDisplay();
    EXPECT_EQ(gGraphics.PackColor(255, 128, 64), 0xFC08u);
    EXPECT_EQ(gGraphics.mSoftwareDevice.mSurfaceDesc.bitCount, 16u);
    gGraphics.BeginFrame();
}

TEST_F(DrawStateTest, FillsSkipTransparentAndBlendTranslucent)
{
    gGraphics.SetDefaultStates();
    gGraphics.SetColor(1.0f, 1.0f, 1.0f, 0.0f);
    gGraphics.FillRect(0, 0, 10, 10);
    EXPECT_EQ(gGraphics.mAlphaBlendState, 0);
    EXPECT_EQ(gGraphics.m2DState, 0);
    gGraphics.SetColor(1.0f, 1.0f, 1.0f, 0.5f);
    gGraphics.FillRect(0, 0, 10, 10);
    EXPECT_EQ(gGraphics.mAlphaBlendState, 1);
    EXPECT_EQ(gGraphics.m2DState, 1);
}

TEST_F(DrawStateTest, TexturesBindOnceAndBlendingFollowsEachDraw)
{
    Texture* opaque = MakeTexture(0xFF808080u);
    Material m(Color(1, 1, 1, 1));
    m.mTexture = opaque;
    gGraphics.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    gGraphics.SetMaterial(m);
    EXPECT_EQ(gGraphics.mCurrentTexture, opaque->mSurface);
    EXPECT_EQ(gGraphics.mAlphaBlendState, 2);
    EXPECT_TRUE(opaque->mSurface->IsLocked());
    // The same texture again: still bound, blending decided by this draw's colour.
    gGraphics.SetColor(1.0f, 1.0f, 1.0f, 0.99f);
    gGraphics.SetMaterial(m);
    EXPECT_EQ(gGraphics.mAlphaBlendState, 1);
    // The applied colour is the material's times the current colour.
    EXPECT_FLOAT_EQ(gGraphics.MaterialColor().a, 0.99f);
    // An untextured draw between makes the next textured one bind again.
    gGraphics.SetMaterial(Material(gGraphics.mColor));
    EXPECT_EQ(gGraphics.mCurrentTexture, nullptr);
    EXPECT_FALSE(opaque->mSurface->IsLocked());
    gGraphics.SetMaterial(m);
    EXPECT_TRUE(opaque->mSurface->IsLocked());
    Drop(opaque);
}

TEST_F(DrawStateTest, SurfaceSavedAsBitmapHasItsHeaderAndBottomUpRows)
{
    plat::Surface* surface = gGraphics.CreateTexture(100, 60, nullptr);
    ASSERT_NE(surface, nullptr);
    surface->Fill(0xFF102030u, nullptr);
    const plat::SurfaceRect top{0, 0, 100, 1};
    surface->Fill(0xFFFFFFFFu, &top);
    ASSERT_TRUE(gGraphics.SaveSurfaceBMP("shot.bmp", surface));
    surface->Release();
    std::vector<uint8_t> file;
    ASSERT_TRUE(plat::ReadWholeFile("shot.bmp", file, SIZE_MAX));
    ASSERT_EQ(file.size(), 54u + 300u * 60u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[10], 54);
    EXPECT_EQ(file[28], 24);
    // The last row in the file is the top row of the picture.
    EXPECT_EQ(file[54], 0x30);
    EXPECT_EQ(file[56], 0x10);
    EXPECT_EQ(file[54 + 300 * 59], 0xFF);
}

TEST_F(DrawStateTest, TextureThatCannotBeMadeIsLoggedAndEndsTheLadder)
{
    // Safe mode: every attempt fails, the ladder ends with a log line and no surface, no restart.
    EXPECT_EQ(gGraphics.CreateTexture(0, 16, nullptr), nullptr);
    EXPECT_FALSE(gGraphics.mPendingModeChange);
    EXPECT_FALSE(mScenario.Get().mQuit);

    // Hardware mode: the second failure asks for safe mode at the current size and a restart.
    gGraphics.mSafeMode = false;
    EXPECT_EQ(gGraphics.CreateTexture(0, 16, nullptr), nullptr);
    EXPECT_TRUE(gGraphics.mPendingModeChange);
    EXPECT_TRUE(gGraphics.mPendingSafeMode);
    EXPECT_EQ(gGraphics.mPendingWidth, 640.0f);
    EXPECT_TRUE(mScenario.Get().mRestart);
    gGraphics.mSafeMode = true;
    gGraphics.mPendingModeChange = false;
}

TEST_F(DrawStateTest, AtlasOfAnEarlierApplicationObjectIsRefusedUntilReset)
{
    TextureSplatter atlas;
    atlas.Reset(256, 256);
    ASSERT_TRUE(atlas.IsValid());
    ASSERT_NE(atlas.Insert(8, 8, nullptr, nullptr), nullptr);
    // A restart builds a new application object with a new stamp.
    ++mScenario.Get().mInstanceStamp;
    EXPECT_FALSE(atlas.IsValid());
    EXPECT_EQ(atlas.Insert(8, 8, nullptr, nullptr), nullptr);
    atlas.Reset(256, 256);
    EXPECT_TRUE(atlas.IsValid());
    EXPECT_EQ(atlas.mPages.mCount, 0);
    --mScenario.Get().mInstanceStamp;
}

TEST_F(DrawStateTest, ClipStackRestoresTheScreenRectangleAcrossOffsets)
{
    gGraphics.Translate(3, 0);
    gGraphics.SetClipRect(10.5f, 20, 30, 40);
    gGraphics.PushClipRect();
    gGraphics.Translate(-3, 0);
    gGraphics.SetClipRect(0, 0, 1, 1);
    gGraphics.PopClipRect();
    EXPECT_EQ(gGraphics.mClipRect, Rect(13.0f, 20.0f, 30.0f, 40.0f));
    gGraphics.PopClipRect();
    EXPECT_EQ(gGraphics.mClipRect, Rect(13.0f, 20.0f, 30.0f, 40.0f));
}

} // namespace

TEST_F(DrawStateTest, MovingToSystemMemoryKeepsSurfacesItDoesNotOwn)
{
    // A lent surface is copied and stays its lender's; the texture owns the copy.
    Texture* lent = MakeTexture(0xFF204060u);
    plat::Surface* original = lent->mSurface;
    original->AddRef();
    lent->mOwnsSurface = false;
    gGraphics.MoveToSystemMemory(*lent);
    ASSERT_NE(lent->mSurface, original);
    EXPECT_TRUE(lent->mOwnsSurface);
    EXPECT_EQ(original->Release(), 1u); // only the lender's own reference is left
    original->Release();
    Drop(lent);

    // An atlas page is shared by every sprite on it and is not moved.
    Texture* page = MakeTexture(0xFF204060u);
    plat::Surface* shared = page->mSurface;
    page->mInAtlas = true;
    gGraphics.MoveToSystemMemory(*page);
    EXPECT_EQ(page->mSurface, shared);
    Drop(page);
}
