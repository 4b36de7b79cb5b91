// The hint marker (its bars as filled rectangles, the big hint's stretch, the wrapping hint clipped to the
// board, the labels' places and fade-in) and the score effects: the sprite cache's generations and
// entries, score numbers across a rebuild, and the score-up's placement and kinds.
#include "EffectsFixture.h"

#include "engine/base/Random.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Texture.h"
#include "game/board/Animator.h"
#include "game/board/Animator_Hint.h"
#include "game/board/Animator_ScorePop.h"
#include "game/board/Animator_ScoreUp.h"
#include "game/board/Board.h"
#include "game/board/ScoreSpriteCache.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using effects_test::EffectsFixture;

namespace
{

// A filled rectangle as Graphics::FillRect was asked for it (x, y, w, h in the drawing space), with its
// vertex colour; or, for CPU-clipped drawing, the screen box of what was left of it.
struct Fill
{
    float x, y, w, h;
    uint32_t colour;
};

std::vector<Fill> Fills(const plat::Device3DRecorder& device, bool clipped)
{
    std::vector<Fill> out;
    for (const auto& draw : device.Draws())
    {
        if (draw.texture != nullptr || draw.fvf != kVertexFormat2D)
            continue;
        std::vector<Vertex2D> v(draw.count);
        std::memcpy(v.data(), draw.vertices.data(), draw.count * sizeof(Vertex2D));
        if (!clipped)
        {
            out.push_back({draw.world.at(3, 0), draw.world.at(3, 1), v[1].x, v[2].y, v[0].color});
            continue;
        }
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const Vertex2D& p : v)
        {
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
        out.push_back({x0, y0, x1 - x0, y1 - y0, v[0].color});
    }
    return out;
}

} // namespace

class HintMarkerTest : public EffectsFixture
{
protected:
    void SetUp() override
    {
        EffectsFixture::SetUp();
        GiveImage(mGame->mHintCircle, 100, 100);
        GiveImage(mGame->mHintCircleBig, 180, 180);
        GiveStrip(mGame->mHintArrow, 4, 60, 60);
        GiveImage(mGame->mDragFrom, 100, 40);
        GiveImage(mGame->mDragTo, 100, 40);
    }
};

TEST_F(HintMarkerTest, OneCellRightDrawsShadowThenMarkerWithTheBarBetween)
{
    Animator_Hint hint(mGame, Point(295, 97), Point(375, 97), false);
    EXPECT_EQ(hint.mDirection, 1);
    EXPECT_EQ(hint.mStep, Point(1, 0));
    ClearDrawn();
    hint.Draw();
    const auto fills = Fills(mDevice, false);
    ASSERT_EQ(fills.size(), 2u);
    // 64 right of the circle less 5, to 32 left of the arrow plus 5: x 354, width 375 - 32 - 359 + 10.
    EXPECT_FLOAT_EQ(fills[0].x, 358.0f);
    EXPECT_FLOAT_EQ(fills[0].y, 92.0f);
    EXPECT_FLOAT_EQ(fills[0].w, -6.0f);
    EXPECT_FLOAT_EQ(fills[0].h, 20.0f);
    EXPECT_EQ(fills[0].colour, 0xFF000000u) << "the shadow, 4 px down and right, black";
    EXPECT_FLOAT_EQ(fills[1].x, 354.0f);
    EXPECT_FLOAT_EQ(fills[1].y, 88.0f);
    EXPECT_EQ(fills[1].colour, 0xFFFFFF00u) << "yellow while the blink is off";
    const auto drawn = Drawn();
    // Shadow circle, arrow, bar; circle, arrow, bar; the two labels.
    ASSERT_EQ(drawn.size(), 8u);
    EXPECT_EQ(drawn[4].position, Point(375, 97));
    EXPECT_EQ(drawn[4].texture, TextureOf(*mGame->mHintArrow.GetFrame(1)));
    EXPECT_EQ(gGraphics.mOffsetX, 0.0f) << "the shadow's offset is taken back";

    // Paused or blinking: red.
    hint.Pause();
    ClearDrawn();
    hint.Draw();
    EXPECT_EQ(Fills(mDevice, false)[1].colour, 0xFFFF0000u);
    hint.Resume();
    hint.mBlink.mState = true;
    ClearDrawn();
    hint.Draw();
    EXPECT_EQ(Fills(mDevice, false)[1].colour, 0xFFFF0000u);
}

TEST_F(HintMarkerTest, BarsOfEveryDirectionAndTheBigHintStretchedOnce)
{
    struct Case
    {
        Point from, to;
        bool big;
        int direction;
        Fill bar;
    };
    const Case cases[] = {
        {Point(295, 297), Point(615, 297), false, 1, {354, 288, 234, 20, 0}},
        {Point(615, 297), Point(295, 297), false, 3, {322, 288, 234, 20, 0}},
        {Point(295, 97), Point(295, 417), false, 2, {286, 156, 20, 234, 0}},
        {Point(295, 417), Point(295, 97), false, 0, {286, 124, 20, 234, 0}},
        // A fat piece one cell right: the end moves out to 140 px, the bar starts 45 px further out.
        {Point(335, 137), Point(415, 137), true, 1, {439, 128, 9, 20, 0}},
        {Point(335, 137), Point(655, 137), true, 1, {439, 128, 189, 20, 0}},
    };
    for (const Case& c : cases)
    {
        Animator_Hint hint(mGame, c.from, c.to, false);
        hint.mBig = c.big;
        EXPECT_EQ(hint.mDirection, c.direction);
        ClearDrawn();
        hint.Draw();
        const auto fills = Fills(mDevice, false);
        ASSERT_EQ(fills.size(), 2u);
        EXPECT_FLOAT_EQ(fills[1].x, c.bar.x) << c.from.x << " -> " << c.to.x;
        EXPECT_FLOAT_EQ(fills[1].y, c.bar.y) << c.from.y << " -> " << c.to.y;
        EXPECT_FLOAT_EQ(fills[1].w, c.bar.w);
        EXPECT_FLOAT_EQ(fills[1].h, c.bar.h);
    }
    Animator_Hint big(mGame, Point(335, 137), Point(415, 137), false);
    big.mBig = true;
    big.Draw();
    EXPECT_EQ(big.mTo, Point(475, 137));
    big.Draw();
    EXPECT_EQ(big.mTo, Point(475, 137)) << "stretched once";
    const auto drawn = Drawn();
    EXPECT_EQ(drawn[0].texture, TextureOf(mGame->mHintCircleBig));
}

TEST_F(HintMarkerTest, WrappingHintShowsItsTwoBarsOnlyInsideTheBoard)
{
    gGraphics.mHardwareTransform = false;
    gGraphics.mOffsetX = 10.0f;
    gGraphics.mOffsetY = 5.0f;
    const Rect clipBefore = gGraphics.mClipRect;
    // On the top row, out over the left edge and back in at the right: the arrow points left.
    Animator_Hint hint(mGame, Point(325, 92), Point(645, 92), true);
    EXPECT_EQ(hint.mDirection, 3);
    ClearDrawn();
    hint.Draw();
    const auto fills = Fills(mDevice, true);
    ASSERT_EQ(fills.size(), 4u);
    for (const Fill& f : fills)
    {
        EXPECT_GE(f.x, 256.0f);
        EXPECT_LE(f.x + f.w, 736.0f);
        EXPECT_GE(f.y, 57.0f);
    }
    // The marker's own pair (drawn at offset (10, 5)): board edge to 64 left of the circle, and 32 right
    // of the arrow to the board's right edge.
    EXPECT_FLOAT_EQ(fills[2].x, 256.0f);
    EXPECT_FLOAT_EQ(fills[2].x + fills[2].w, 325.0f - 64.0f + 5.0f + 10.0f);
    EXPECT_FLOAT_EQ(fills[3].x, 645.0f + 32.0f - 5.0f + 10.0f);
    EXPECT_FLOAT_EQ(fills[3].x + fills[3].w, 736.0f);
    EXPECT_FLOAT_EQ(fills[3].y, 92.0f - 9.0f + 5.0f);
    EXPECT_EQ(gGraphics.mClipRect, clipBefore);
}

TEST_F(HintMarkerTest, LabelsMoveOnScreenAndFadeInLater)
{
    struct Case
    {
        Point from, to;
        Point dragFrom, dragTo;
    };
    // Horizontal: above and below, corrected at the top and the bottom row. Vertical: beside, moved
    // across when off the board's left side or the screen's right.
    const Case cases[] = {
        {Point(295, 297), Point(375, 297), Point(295, 207), Point(375, 342)},
        {Point(295, 97), Point(375, 97), Point(295, 187), Point(375, 142)},
        {Point(295, 537), Point(375, 537), Point(295, 447), Point(375, 492)},
    };
    for (const Case& c : cases)
    {
        Animator_Hint hint(mGame, c.from, c.to, false);
        EXPECT_EQ(hint.mDragFromPosition, c.dragFrom) << c.from.y;
        EXPECT_EQ(hint.mDragToPosition, c.dragTo) << c.from.y;
    }
    for (int seed = 1; seed <= 6; ++seed)
    {
        gRandom.Seed(seed);
        Animator_Hint left(mGame, Point(295, 97), Point(295, 257), false);
        EXPECT_FLOAT_EQ(left.mDragFromPosition.x, 385.0f) << "column 0: never left of the board";
        EXPECT_FLOAT_EQ(left.mDragToPosition.x, 385.0f);
        Animator_Hint right(mGame, Point(695, 97), Point(695, 257), false);
        EXPECT_FLOAT_EQ(right.mDragFromPosition.x, 605.0f) << "column 5: never off the screen";
    }

    struct Fade
    {
        int testId;
        int fromTicks;
        int toTicks;
    };
    MakeHost();
    for (const Fade f : {Fade{5, 250, 375}, Fade{1, 75, 250}})
    {
        mHost->mBoard->mTestId = f.testId;
        Animator_Hint hint(mGame, Point(295, 297), Point(375, 297), false);
        int fromShows = -1;
        int toShows = -1;
        for (int tick = 1; tick <= 400; ++tick)
        {
            hint.Update();
            if (fromShows < 0 && hint.mDragFromAlpha > 0.001f)
                fromShows = tick;
            if (toShows < 0 && hint.mDragToAlpha > 0.001f)
                toShows = tick;
        }
        EXPECT_NEAR(fromShows, f.fromTicks, 1) << f.testId;
        EXPECT_NEAR(toShows, f.toTicks, 1) << f.testId;
        EXPECT_FLOAT_EQ(hint.mDragFromAlpha, 1.0f);
    }
    // Negative alphas draw nothing visible; the bonus mode draws no labels at all.
    Animator_Hint fresh(mGame, Point(295, 297), Point(375, 297), false);
    ClearDrawn();
    fresh.Draw();
    auto drawn = Drawn();
    ASSERT_EQ(drawn.size(), 8u);
    EXPECT_FLOAT_EQ(drawn[6].colour.a, 0.0f);
    mGame->mGlimmerjigMode = true;
    ClearDrawn();
    fresh.Draw();
    EXPECT_EQ(Drawn().size(), 6u);
    mGame->mGlimmerjigMode = false;
}

using ScoreCacheTest = EffectsFixture;

TEST_F(ScoreCacheTest, EachRebuildStartsANewGenerationWithFiveHundredFirst)
{
    MakeHost();
    ScoreSpriteCache cache;
    Sprite* a = cache.GetSprite(mGame, 150);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->IsReady());
    EXPECT_EQ(cache.GetSprite(mGame, 150), a) << "a hit is the same sprite";
    cache.GetSprite(mGame, 40);
    EXPECT_EQ(cache.EntryPoints(), (std::vector<int32_t>{500, 150, 40}));

    const auto before = cache.Current();
    mHost->mLevel = 2;
    cache.GetSprite(mGame, 75);
    EXPECT_EQ(cache.EntryPoints(), (std::vector<int32_t>{500, 75})) << "a level change discards the numbers";
    EXPECT_NE(cache.Current(), before);

    mGame->mExpert = true;
    cache.GetSprite(mGame, 75);
    EXPECT_EQ(cache.EntryPoints(), (std::vector<int32_t>{500, 75})) << "so does the expert setting";
    cache.GetSprite(mGame, 30);
    EXPECT_EQ(cache.EntryPoints(), (std::vector<int32_t>{500, 75, 30}));
    mGame->mExpert = false;
    cache.ReleaseMe();
}

TEST_F(ScoreCacheTest, WithAtlasUseOffTheFirstNumberStillRendersOnce)
{
    MakeHost();
    // No device atlas here: the cache forces its own, and never rebuilds inside the call for 500.
    ASSERT_FALSE(gGraphics.mUseSplatter);
    ScoreSpriteCache cache;
    ASSERT_NE(cache.GetSprite(mGame, 20), nullptr);
    EXPECT_EQ(cache.EntryPoints(), (std::vector<int32_t>{500, 20}));
    EXPECT_TRUE(cache.Current()->mAtlas.IsValid());
    EXPECT_TRUE(cache.Current()->mEntries[1]->sprite.mTexture->mInAtlas);
    EXPECT_FALSE(gGraphics.mUseSplatter) << "the forced use is given back";
    EXPECT_EQ(gGraphics.mTextureSplatter, nullptr);
    cache.ReleaseMe();

    // An atlas that cannot be made even so: every number gets a texture of its own, and later numbers
    // join the same generation.
    gGraphics.mMaxTextureSize = Point(128.0f, 128.0f);
    ScoreSpriteCache small;
    Sprite* first = small.GetSprite(mGame, 20);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(small.Current()->mAtlas.IsValid());
    EXPECT_FALSE(first->mTexture->mInAtlas);
    EXPECT_TRUE(first->IsReady());
    small.GetSprite(mGame, 60);
    EXPECT_EQ(small.EntryPoints(), (std::vector<int32_t>{500, 20, 60}));
    small.ReleaseMe();
}

TEST_F(ScoreCacheTest, APopAliveAcrossARebuildStillDrawsItsOwnNumber)
{
    MakeHost();
    auto old = std::make_unique<Animator_ScorePop>(mGame, 150, Point(400, 300));
    ASSERT_NE(old->mSprite, nullptr);
    const plat::Surface* oldTexture = old->mSprite->mTexture->mSurface;
    const auto oldGeneration = gScoreSpriteCache.Current();
    for (int i = 0; i < 20; ++i)
        old->Update();
    // A level change and an expert change each rebuild while the pop is on screen.
    mHost->mLevel = 3;
    Animator_ScorePop newer(mGame, 150, Point(400, 200));
    mGame->mExpert = true;
    Animator_ScorePop newest(mGame, 150, Point(400, 100));
    mGame->mExpert = false;
    EXPECT_NE(gScoreSpriteCache.Current(), oldGeneration);
    EXPECT_NE(newer.mSprite, old->mSprite);
    ClearDrawn();
    old->Draw();
    const auto drawn = Drawn();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].texture, oldTexture);
    EXPECT_TRUE(old->mSprite->IsReady());

    // When the device lets go of its resources the old number goes blank instead of dangling.
    gScoreSpriteCache.ReleaseMe();
    EXPECT_FALSE(old->mSprite->IsReady());
    ClearDrawn();
    old->Draw();
    EXPECT_TRUE(Drawn().empty());
    old.reset();
    Animator_ScorePop again(mGame, 150, Point(400, 300));
    EXPECT_EQ(gScoreSpriteCache.EntryPoints(), (std::vector<int32_t>{500, 150}));
    gScoreSpriteCache.ReleaseMe();
}

TEST_F(ScoreCacheTest, PopsLeftOfTheBarOrWithoutGameScreenEndAtOnce)
{
    MakeHost();
    gScoreSpriteCache.ReleaseMe();
    Animator_ScorePop at99(mGame, 30, Point(99, 300));
    Animator_ScorePop at100(mGame, 30, Point(100, 300));
    EXPECT_TRUE(at99.mKilled);
    EXPECT_FALSE(at100.mKilled);
    EXPECT_EQ(at100.mTag, 1001);
    mGame->mGameScreen = nullptr;
    Animator_ScorePop lone(mGame, 45, Point(300, 300));
    EXPECT_TRUE(lone.mKilled);
    EXPECT_EQ(lone.mSprite, nullptr);
    EXPECT_EQ(gScoreSpriteCache.EntryPoints(), (std::vector<int32_t>{500, 30})) << "the cache was not asked";
    Animator_ScoreUp loneUp(mGame, Point(300, 300), 2);
    EXPECT_TRUE(loneUp.mKilled);
    mGame->mGameScreen = mHost;

    // Grows in ten ticks, pulses while it holds, drifts up.
    for (int i = 0; i < 10; ++i)
        at100.Update();
    EXPECT_FLOAT_EQ(at100.mScale, 1.0f);
    EXPECT_NEAR(at100.mPosition.y, 299.0f, 1e-4f);
    ClearDrawn();
    at100.Draw();
    EXPECT_NEAR(Drawn().at(0).scaleX, 1.0f + std::sin(50.0f * gMath.pi / 180.0f) * 0.15f, 1e-4f);
    gScoreSpriteCache.ReleaseMe();
}

TEST_F(ScoreCacheTest, ScoreUpKeepsClearOfScoreNumbersAndShowsItsKind)
{
    GiveImage(mGame->mCombo, 120, 60);
    GiveImage(mGame->mChaboom, 120, 60);
    GiveImage(mGame->mMatched, 120, 60);
    GiveStrip(mGame->mScoreUp, 10, 80, 40);
    MakeHost();
    const Point asked(400, 300);
    {
        Animator_ScoreUp alone(mGame, asked, -1);
        EXPECT_EQ(alone.mPosition, asked) << "with nothing else there it stays where asked";
        EXPECT_EQ(alone.mSprite, &mGame->mCombo);
    }
    // Two score numbers overlapping the asked place (a pop without a sprite takes no room).
    auto* first = new Animator_ScorePop(mGame, 100, Point(400, 300));
    auto* second = new Animator_ScorePop(mGame, 200, Point(410, 305));
    mHost->mEffects.Add(first);
    mHost->mEffects.Add(second);
    for (int seed = 1; seed <= 10; ++seed)
    {
        gRandom.Seed(seed);
        Animator_ScoreUp moved(mGame, asked, 4);
        const float d = std::hypot(moved.mPosition.x - asked.x, moved.mPosition.y - asked.y);
        EXPECT_GE(d, 50.0f - 1e-3f) << seed;
        const Rect mine = Animator_ScoreUp::SpriteRect(moved.mSprite, moved.mPosition);
        EXPECT_FALSE(mine.Intersects(Animator_ScoreUp::SpriteRect(first->mSprite, first->mPosition)));
        EXPECT_FALSE(mine.Intersects(Animator_ScoreUp::SpriteRect(second->mSprite, second->mPosition)));
    }

    struct Kind
    {
        int kind;
        Sprite* sprite;
    };
    for (const Kind k :
         {Kind{1, mGame->mScoreUp.GetFrame(0)}, Kind{10, mGame->mScoreUp.GetFrame(9)},
          Kind{12, mGame->mScoreUp.GetFrame(9)}, Kind{-2, &mGame->mChaboom}, Kind{-3, &mGame->mMatched}})
    {
        Animator_ScoreUp up(mGame, Point(700, 100), k.kind);
        EXPECT_EQ(up.mSprite, k.sprite) << k.kind;
    }

    // 45 ticks make one turn while it grows; it holds to tick 80 and fades over 75 more.
    Animator_ScoreUp spin(mGame, Point(700, 500), 5);
    for (int i = 0; i < 45; ++i)
        spin.Update();
    EXPECT_FLOAT_EQ(spin.mSpin, -360.0f);
    ClearDrawn();
    spin.Draw();
    EXPECT_NEAR(Drawn().at(0).scaleX, 1.0f, 1e-5f);
    EXPECT_NEAR(Drawn().at(0).colour.a, 1.0f, 1e-5f);
    Animator_ScoreUp left(mGame, Point(99, 500), 5);
    EXPECT_TRUE(left.mKilled);
    gScoreSpriteCache.ReleaseMe();
}
