// On-demand sprites and strips: loaded by the first draw, registered once, unloaded after the idle time
// counted in updates, reloaded by the next draw; a missing picture reports once.
#include "engine/App.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/OnDemandSprite.h"
#include "engine/graphics/OnDemandSpriteStrip.h"
#include "engine/graphics/Texture.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

using testing_support::Scenario;
using testing_support::ScriptedApp;

namespace
{

class OnDemandTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mScenario.Folder().WriteText("Profiles/CONFIG.CFG", "DX::SafeMode=1\r\n");
        ASSERT_TRUE(mScenario.Start(new ScriptedApp()));
        gGraphics.BeginFrame();
    }
    void TearDown() override
    {
        gGraphics.EndFrame();
        mScenario.Finish();
    }
    static void WritePicture(const char* name, int w, int h)
    {
        Image image;
        image.Create(w, h);
        for (int i = 0; i < w * h; ++i)
            image.mPixels[i] = 0xFF336699u;
        ASSERT_TRUE(image.SaveCached(FormatString("%s.cached", name).c_str()));
    }
    static void Updates(int n)
    {
        for (int i = 0; i < n; ++i)
            gApp->mObjects.UpdateAll();
    }
    size_t LoadErrors() const
    {
        size_t n = 0;
        for (const auto& r : const_cast<Scenario&>(mScenario).Boxes().Records())
            n += r.caption == "Image Load Error";
        return n;
    }
    Scenario mScenario;
};

TEST_F(OnDemandTest, UnloadsAfterTheIdleTimeAndReloadsOnTheNextDraw)
{
    WritePicture("Pics\\ball", 20, 10);
    OnDemandSprite sprite;
    sprite.SetName("Pics\\ball");
    EXPECT_FALSE(sprite.IsReady());
    EXPECT_FALSE(gApp->mObjects.Holds(&sprite));
    sprite.DrawCentered(100, 100);
    EXPECT_TRUE(sprite.IsReady());
    EXPECT_EQ(sprite.mWidth, 20);
    EXPECT_TRUE(gApp->mObjects.Holds(&sprite));

    Updates(75 * 100 - 1);
    EXPECT_TRUE(sprite.IsReady());
    Updates(1);
    EXPECT_FALSE(sprite.IsReady());
    EXPECT_FALSE(gApp->mObjects.Holds(&sprite));

    sprite.Draw(0, 0);
    EXPECT_TRUE(sprite.IsReady());
    EXPECT_TRUE(gApp->mObjects.Holds(&sprite));
}

TEST_F(OnDemandTest, DrawnEveryUpdateStaysLoadedAndRegisteredOnce)
{
    WritePicture("Pics\\ball", 8, 8);
    OnDemandSprite sprite;
    sprite.SetName("Pics\\ball");
    const int before = gApp->mObjects.Count();
    for (int i = 0; i < 8000; ++i)
    {
        sprite.Draw(0, 0);
        Updates(1);
    }
    EXPECT_TRUE(sprite.IsReady());
    EXPECT_EQ(gApp->mObjects.Count(), before + 1);
}

TEST_F(OnDemandTest, MissingPictureReportsOnceAndLoadsWhenItAppears)
{
    OnDemandSprite sprite;
    sprite.SetName("Pics\\late");
    for (int i = 0; i < 3; ++i)
        sprite.Draw(0, 0);
    EXPECT_FALSE(sprite.IsReady());
    EXPECT_EQ(LoadErrors(), 1u);
    WritePicture("Pics\\late", 4, 4);
    sprite.Draw(0, 0);
    EXPECT_TRUE(sprite.IsReady());
    EXPECT_EQ(LoadErrors(), 1u);
    // A second object reports for itself.
    OnDemandSprite other;
    other.SetName("Pics\\gone");
    other.Draw(0, 0);
    other.Draw(0, 0);
    EXPECT_EQ(LoadErrors(), 2u);
}

TEST_F(OnDemandTest, PrecachedSpriteKeepsItsLogicalSize)
{
    WritePicture("Pics\\wide", 100, 50);
    OnDemandSprite sprite;
    sprite.Precache("Pics\\wide", nullptr);
    EXPECT_TRUE(mScenario.Folder().Has("cached/safemode/Pics/wide.cached"));
    sprite.Draw(0, 0);
    ASSERT_TRUE(sprite.IsReady());
    EXPECT_EQ(sprite.mWidth, 100);
    EXPECT_EQ(sprite.mHeight, 50);
    EXPECT_NEAR((sprite.mUV.w - sprite.mUV.x) * static_cast<float>(sprite.mTexture->mWidth), 80.0f, 0.01f);
}

TEST_F(OnDemandTest, StripLoadsAllFramesOnFirstUseAndUnloads)
{
    WritePicture("Pics\\strip", 99, 30);
    OnDemandSpriteStrip strip;
    strip.Precache("Pics\\strip", 3);
    EXPECT_EQ(strip.mFrameCount, 0);
    Sprite* frame = strip.GetFrame(2);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(strip.mFrameCount, 3);
    EXPECT_TRUE(frame->IsReady());
    EXPECT_EQ(frame->mWidth, 33);
    EXPECT_EQ(frame->mHeight, 30);
    EXPECT_TRUE(gApp->mObjects.Holds(&strip));
    Updates(75 * 100);
    EXPECT_EQ(strip.mFrameCount, 0);
    EXPECT_FALSE(gApp->mObjects.Holds(&strip));
    EXPECT_NE(strip.GetFrame(0), nullptr);
}

} // namespace
