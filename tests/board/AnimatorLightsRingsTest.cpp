// The light flash and the rings: the lights' border places, their life and look; the title circle's
// tints, its steps at both update rates and its additive ring with three stars.
#include "EffectsFixture.h"

#include "engine/base/Random.h"
#include "engine/graphics/Graphics.h"
#include "game/board/Animator.h"
#include "game/board/Animator_Light.h"
#include "game/board/Animator_RetroCircle2.h"

#include <cmath>

using effects_test::DrawnSprite;
using effects_test::EffectsFixture;

namespace
{

// A position that matches no table entry exactly gives -1, which the caller's ASSERT_GE turns into
// a failure.
int BorderIndex(const Point& p)
{
    for (int i = 0; i < Animator_Light::kBorderPlaces; ++i)
        if (Animator_Light::kBorderPositions[i] == p)
            return i;
    return -1;
}

} // namespace

using LightTest = EffectsFixture;

TEST_F(LightTest, SuccessiveLightsTakeBorderPlacesOneToFiveApartAndWrap)
{
    // The first light is measured from place 0, so the test relies on the shared counter standing
    // at its beginning here.
    int previous = 0;
    int wraps = 0;
    for (int i = 0; i < 60; ++i)
    {
        Animator_Light light(mGame);
        const int index = BorderIndex(light.mPosition);
        ASSERT_GE(index, 0) << "light " << i;
        // Adding the number of places before the remainder keeps a wrapped step positive, since %
        // on a negative int gives a negative result. With N places, going from N - 2 to 1 gives (1
        // - (N - 2) + N) % N = 3. A repeated place gives 0 and fails the lower bound.
        const int step = (index - previous + Animator_Light::kBorderPlaces) % Animator_Light::kBorderPlaces;
        EXPECT_GE(step, 1) << "light " << i;
        EXPECT_LE(step, 5) << "light " << i;
        if (index < previous)
            wraps++;
        previous = index;
        EXPECT_STREQ(light.mTypeName, "Animator_Light");
        EXPECT_EQ(light.mTag, 0);
        EXPECT_GE(light.mBrightness, 0.5f);
        EXPECT_LE(light.mBrightness, 1.0f);
        const Color& t = light.mTint;
        // Just three tints pass: white, (1, 1, 0.75) and (1, 0.75, 0.75). Exact comparison works
        // because 0.75 and 1 have exact float values.
        EXPECT_TRUE((t.r == 1.0f && t.g == 1.0f && (t.b == 1.0f || t.b == 0.75f)) ||
                    (t.r == 1.0f && t.g == 0.75f && t.b == 0.75f));
    }
    EXPECT_GE(wraps, 5);
    // A reset starts again at the counter's beginning: the same seed gives the same first place.
    animator::ResetSharedCounters();
    // The counter and the random seed are both put back, because the first place depends on both.
    gRandom.Seed(7);
    const Point first = Animator_Light(mGame).mPosition;
    animator::ResetSharedCounters();
    gRandom.Seed(7);
    EXPECT_EQ(Animator_Light(mGame).mPosition, first);
}

TEST_F(LightTest, LivesNinetyTicksDriftingToAStopAndDrawsItsPhase)
{
    GiveImage(mGame->mLevelupLight);
    Animator_Light light(mGame);
    light.mPosition = Point(300, 200);
    // The drift sums 2 + 1.9 + 1.805 and so on: the light moves first and then keeps 95% of its
    // speed. After 45 ticks that is about 36 px, so x ends near 336.
    light.mVelocity = Point(2, -1);
    const float spin = light.mSpin;
    // Stops at half the life. The phase gains 2 a tick and reaches 90, and the spin gains 0.1 a
    // tick, 4.5 in all.
    for (int i = 0; i < 45; ++i)
        light.Update();
    EXPECT_FALSE(light.mKilled);
    EXPECT_FLOAT_EQ(light.mPhase, 90.0f);
    EXPECT_NEAR(light.mSpin, spin + 4.5f, 1e-3f);
    // 2 x (1 - 0.95^45) / 0.05 pixels along x.
    EXPECT_NEAR(light.mPosition.x, 300.0f + 2.0f * (1.0f - std::pow(0.95f, 45.0f)) / 0.05f, 0.01f);

    ClearDrawn();
    // Distinctive values, so that a colour left behind by Draw would show in the checks at the
    // end.
    gGraphics.SetColor(0.2f, 0.3f, 0.4f, 0.5f);
    light.Draw();
    const auto drawn = Drawn();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].texture, TextureOf(mGame->mLevelupLight));
    EXPECT_NEAR(drawn[0].colour.a, 1.0f, 1e-5f);
    EXPECT_NEAR(drawn[0].colour.b, light.mTint.b, 1e-5f);
    EXPECT_NEAR(drawn[0].scaleX, light.mBrightness, 1e-4f);
    EXPECT_NEAR(drawn[0].position.x, light.mPosition.x, 1e-3f);
    // The colour the light found is given back.
    EXPECT_FLOAT_EQ(gGraphics.mColor.a, 0.5f);
    EXPECT_FLOAT_EQ(gGraphics.mColor.r, 0.2f);

    // TicksToDeath counts on from the 45 updates already made, so the two parts add up to the
    // whole life.
    EXPECT_EQ(45 + TicksToDeath(light), 90);
}

using TitleCircleTest = EffectsFixture;

TEST_F(TitleCircleTest, ConsecutiveCirclesTakeConsecutiveTintsAndKeepTheBaseTypeName)
{
    // The loop starts at 1 because the first circle takes the second tint. Circle 5 wraps to the
    // first entry and circle 7 takes tints[2].
    const Color tints[5] = {Color(1, 0.5f, 0.5f), Color(0.5f, 1, 0.5f), Color(1, 1, 0.5f), Color(1, 0.5f, 1),
                            Color(0.5f, 1, 1)};
    for (int i = 1; i <= 7; ++i)
    {
        Animator_TitleCircle circle(mGame, &mGame->mRetroCircle, Point(400, 300));
        const Color& want = tints[i % 5];
        EXPECT_EQ(circle.mColor.r, want.r) << i;
        EXPECT_EQ(circle.mColor.g, want.g) << i;
        EXPECT_EQ(circle.mColor.b, want.b) << i;
        EXPECT_STREQ(circle.mTypeName, "Animator_RetroCircle2");
        EXPECT_FLOAT_EQ(circle.mGrowth, 0.0025f);
        for (const Point& offset : circle.mStarOffsets)
        {
            EXPECT_LE(std::fabs(offset.x), 199.0f);
            EXPECT_LE(std::fabs(offset.y), 59.0f);
        }
    }
    // The plain ring's counter is its own.
    EXPECT_EQ(animator::gRetroCircle2Counter, 7);
    // Both counters must start at 0. Building a title circle moves the plain ring's counter as
    // well as its own, so seven circles leave 7 in each.
    EXPECT_EQ(animator::gTitleCircleCounter, 7);
}

TEST_F(TitleCircleTest, OneStepAtTheFullRateAndThreeAtTheLoadingRate)
{
    struct Case
    {
        int rate;
        int steps;
        // In updates, not steps: 500 steps at three per update take 166.7, so 167 updates.
        int lifetime;
    };
    // Alpha 0.5 falls by 0.001 a step: 500 steps, whatever the rate, give the same five seconds.
    for (const Case c : {Case{100, 1, 500}, Case{33, 3, 167}})
    {
        mGame->mUpdateRate = c.rate;
        Animator_TitleCircle circle(mGame, &mGame->mRetroCircle, Point(400, 300));
        circle.Update();
        EXPECT_NEAR(circle.mAlpha, 0.5f - 0.001f * static_cast<float>(c.steps), 1e-6f) << c.rate;
        EXPECT_NEAR(circle.mScale, 1.0f + 0.0025f * static_cast<float>(c.steps), 1e-6f) << c.rate;
        EXPECT_NEAR(circle.mSpread, 1.0f + 0.01f * static_cast<float>(c.steps), 1e-6f) << c.rate;
        EXPECT_FLOAT_EQ(circle.mColor.a, circle.mAlpha);
        // The leading 1 is the update already made above. The tolerance of 2 below leaves room for
        // rounding when 0.001 is subtracted hundreds of times.
        const int ticks = 1 + TicksToDeath(circle);
        EXPECT_NEAR(ticks, c.lifetime, 2) << c.rate;
    }
}

TEST_F(TitleCircleTest, DrawsItsPictureAdditivelyStretchedUpwardThenThreeStars)
{
    GiveImage(mGame->mStar);
    // The ring gets a sprite of its own so that its texture can be told from the star's. It is
    // declared before the circle that takes its address, and so outlives it.
    Sprite ring;
    GiveImage(ring, 32, 32);
    Animator_TitleCircle circle(mGame, &ring, Point(400, 300));
    // At one step per update this leaves alpha 0.3, scale 1.5 and spread 3, well before the alpha
    // runs out.
    for (int i = 0; i < 200; ++i)
        circle.Update();
    ASSERT_FALSE(circle.mKilled);
    ClearDrawn();
    circle.Draw();
    const auto drawn = Drawn();
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(drawn[0].texture, TextureOf(ring));
    EXPECT_TRUE(drawn[0].additive);
    EXPECT_NEAR(drawn[0].scaleX, circle.mScale, 1e-4f);
    // The height grows twice as fast as the width from the same start of 1: at scale 1.5 the
    // picture is drawn 2.0 high.
    EXPECT_NEAR(drawn[0].scaleY, 2.0f * circle.mScale - 1.0f, 1e-4f);
    EXPECT_NEAR(drawn[0].colour.a, circle.mAlpha, 1e-5f);
    for (int k = 0; k < 3; ++k)
    {
        // Entry 0 is the ring, so star k is entry 1 + k and must sit at offset k, scaled by the
        // spread.
        const DrawnSprite& star = drawn[1 + k];
        EXPECT_EQ(star.texture, TextureOf(mGame->mStar));
        EXPECT_TRUE(star.additive);
        EXPECT_NEAR(star.colour.a, std::fmin(2.0f * circle.mAlpha, 1.0f), 1e-5f);
        EXPECT_NEAR(star.scaleX, 0.25f * circle.mSpread, 1e-4f);
        const Point& offset = circle.mStarOffsets[k];
        EXPECT_NEAR(star.position.x, 400.0f + offset.x * circle.mSpread, 1e-2f);
        EXPECT_NEAR(star.position.y, 300.0f + offset.y * circle.mSpread, 1e-2f);
    }
    // Blending is back to normal for whatever draws next.
    EXPECT_EQ(gGraphics.mAdditiveState, 2);
}
