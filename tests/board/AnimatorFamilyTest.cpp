// The whole effect family: every class built from a seeded generator and updated until it ends, its type
// name, tag and lifetime; then the members' own cases: start delays, strips, speeders, fuzz, banners,
// shockwaves, halos, bubbles and spiral trails, read back from what they drew on the recording device.
#include "EffectsFixture.h"

#include "engine/base/Random.h"
#include "engine/graphics/Graphics.h"
#include "game/board/Animator.h"
#include "game/board/Animator_BoomHalo.h"
#include "game/board/Animator_Burst.h"
#include "game/board/Animator_EscapingEye.h"
#include "game/board/Animator_FreeEye.h"
#include "game/board/Animator_Fuzz.h"
#include "game/board/Animator_Hint.h"
#include "game/board/Animator_Light.h"
#include "game/board/Animator_Particle.h"
#include "game/board/Animator_PathStar.h"
#include "game/board/Animator_RetroCircle.h"
#include "game/board/Animator_RetroCircle2.h"
#include "game/board/Animator_ScorePop.h"
#include "game/board/Animator_ScoreUp.h"
#include "game/board/Animator_Shockwave.h"
#include "game/board/Animator_SpiralTrail.h"
#include "game/board/Animator_SpriteFade.h"
#include "game/board/Animator_SpriteStrip.h"
#include "game/board/Animator_Star.h"
#include "game/board/Animator_StarSpeeder.h"
#include "game/board/Animator_Warning.h"
#include "game/board/Board.h"
#include "game/board/Mopplet.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

using effects_test::DrawnSprite;
using effects_test::EffectsFixture;

namespace
{

// One row of the family table: how to build an effect, and the name, tag and range of lifetimes it
// must show whatever the random seed.
struct FamilyCase
{
    const char* name;
    // Null: the class keeps Object's "null object".
    const char* typeName;
    int tag;
    // Ticks to its end; 0 for the hint marker, which its creator ends.
    int minTicks;
    int maxTicks;
    // Returns a heap object that the caller owns. It takes both the application and the host
    // because the constructors differ in which of them they need.
    std::function<Object*(GameApp*, GameInterface*)> make;
};

// The lambdas capture p and white by value, since references to these locals would dangle once the
// table is returned. Where the lifetime is fixed it follows from the arguments: a particle of
// alpha 1.0 fading by 0.05 lasts 20 ticks, and a strip of 8 frames at 0.5 a tick lasts 16.
std::vector<FamilyCase> Family()
{
    const Point p(400, 300);
    const Color white(1, 1, 1, 1);
    return {
        {"EscapingEye", "Animator_EscapingEye", 999, 90, 170,
         [p](GameApp*, GameInterface* host)
         { return new Animator_EscapingEye(host, p, host->mBoard->PieceAt(2, 3), 1); }},
        {"FreeEye", "Animator_FreeEye", 0, 20, 90,
         [](GameApp*, GameInterface* host) { return new Animator_FreeEye(host, false); }},
        {"ScorePop", nullptr, 1001, 121, 122,
         [p](GameApp* app, GameInterface*) { return new Animator_ScorePop(app, 150, p); }},
        {"ScoreUp", "Animator_ScoreUp", 1000, 155, 155,
         [p](GameApp* app, GameInterface*) { return new Animator_ScoreUp(app, p, 3); }},
        {"Hint", "Animator_Hint", 0, 0, 0,
         [](GameApp* app, GameInterface*)
         { return new Animator_Hint(app, Point(295, 97), Point(375, 97), false); }},
        {"Particle", nullptr, 0, 20, 20,
         [p, white](GameApp* app, GameInterface*)
         { return new Animator_Particle(&app->mFizzyStar, white, 1.0f, 0.05f, p); }},
        {"WobbleParticle", nullptr, 0, 20, 20,
         [p, white](GameApp* app, GameInterface*)
         { return new Animator_WobbleParticle(&app->mSleepyZ, white, 1.0f, 0.05f, p); }},
        {"SpriteStrip", "Animator_SpriteStrip", 0, 16, 16,
         [p](GameApp* app, GameInterface*)
         { return new Animator_SpriteStrip(app, p, &app->mMoppletSplode, 0.5f); }},
        {"SpriteFade", nullptr, 0, 15, 15,
         [p](GameApp* app, GameInterface*) { return new Animator_SpriteFade(&app->mStar, p); }},
        {"Star", "Animator_Star", 0, 36, 36,
         [p](GameApp* app, GameInterface*) { return new Animator_Star(app, p); }},
        {"StarSpeeder", "Animator_StarSpeeder", 0, 60, 120,
         [p](GameApp* app, GameInterface*) { return new Animator_StarSpeeder(app, p, 45.0f); }},
        {"Burst", nullptr, 0, 20, 20,
         [p](GameApp* app, GameInterface*) { return new Animator_Burst(app, p); }},
        // Float steps of 0.005 leave a last sliver of alpha: one tick more than the even count.
        {"Fuzz", "Animator_Fuzz", 0, 17 + 173, 17 + 201,
         [p](GameApp* app, GameInterface*) { return new Animator_Fuzz(app, p, Color(1, 0, 0, 1)); }},
        {"Light", "Animator_Light", 0, 90, 90,
         [](GameApp* app, GameInterface*) { return new Animator_Light(app); }},
        {"Warning", "Animator_Warning", 0, 60, 60,
         [](GameApp* app, GameInterface*) { return new Animator_Warning(app); }},
        {"RaruduLevelup", "Animator_Warning", 123456, 180, 180,
         [](GameApp* app, GameInterface*) { return new Animator_RaruduLevelup(app, Color(1, 0.5f, 0, 1)); }},
        {"BoomHalo", "Animator_BoomHalo", 0, 63, 63,
         [](GameApp* app, GameInterface* host)
         { return new Animator_BoomHalo(app, host->mBoard->PieceAt(1, 1)); }},
        {"RetroCircle", "Animator_RetroCircle", 0, 100, 101,
         [p](GameApp* app, GameInterface*) { return new Animator_RetroCircle(app, p); }},
        {"RetroCircle2", "Animator_RetroCircle2", 0, 166, 168,
         [p](GameApp* app, GameInterface*) { return new Animator_RetroCircle2(app, p); }},
        {"TitleCircle", "Animator_RetroCircle2", 0, 499, 501,
         [p](GameApp* app, GameInterface*) { return new Animator_TitleCircle(app, &app->mRetroCircle, p); }},
        {"Shockwave", "Animator_Shockwave", 0, 12, 17,
         [p](GameApp* app, GameInterface*) { return new Animator_Shockwave(app, p); }},
        {"RainbowShockwave", "Animator_Shockwave", 0, 18, 25,
         [p](GameApp* app, GameInterface*) { return new Animator_RainbowShockwave(app, p); }},
        {"PathStar", nullptr, 505050, 175, 270,
         [](GameApp* app, GameInterface* host) { return new Animator_PathStar(app, host); }},
        {"SpiralTrail", nullptr, 0, 39, 42,
         [p](GameApp* app, GameInterface*) { return new Animator_SpiralTrail(app, p, Point(0, -5)); }},
    };
}

} // namespace

using AnimatorFamilyTest = EffectsFixture;

TEST_F(AnimatorFamilyTest, EveryClassHasItsNameAndTagAndEndsWithinItsLifetime)
{
    // The SpriteStrip row counts on these eight frames: 8 / 0.5 = 16 ticks. Another frame count
    // would need another range in the table.
    GiveStrip(mGame->mMoppletSplode, 8);
    MakeHost();
    // A bottle with something in it: free eyes set off.
    mHost->mFill = 50.0f;
    for (const FamilyCase& c : Family())
    {
        int shortest = 1 << 30;
        int longest = 0;
        for (int seed = 1; seed <= 25; ++seed)
        {
            // Seeding before each construction makes the random choices repeatable, so the seed
            // printed by a failure is enough to get the same effect again.
            gRandom.Seed(seed);
            std::unique_ptr<Object> effect(c.make(mGame, mHost));
            ASSERT_NE(effect, nullptr);
            EXPECT_STREQ(effect->mTypeName, c.typeName != nullptr ? c.typeName : "null object") << c.name;
            EXPECT_EQ(effect->mTag, c.tag) << c.name;
            EXPECT_FALSE(effect->mKilled) << c.name << " ended at construction";
            // The limit is far above the longest lifetime in the table, 501 ticks, so -1 means
            // that the effect does not end by itself.
            const int ticks = TicksToDeath(*effect, 3000);
            if (c.maxTicks == 0)
            {
                EXPECT_EQ(ticks, -1) << c.name << " never ends by itself";
                // One seed is enough here, as there are no lifetimes to compare.
                break;
            }
            shortest = std::min(shortest, ticks);
            longest = std::max(longest, ticks);
            EXPECT_GE(ticks, c.minTicks) << c.name << " seed " << seed;
            EXPECT_LE(ticks, c.maxTicks) << c.name << " seed " << seed;
        }
        // Ranges of at most two ticks are not required to vary. A wider one stands for a random
        // lifetime, and 25 seeds giving the same count would mean that the random part is lost.
        if (c.maxTicks > c.minTicks + 2)
        {
            EXPECT_LT(shortest, longest) << c.name << ": the random lifetimes vary";
        }
    }
}

TEST_F(AnimatorFamilyTest, ADelayedParticleIsFrozenWhileAWobbleParticleStillTurns)
{
    GiveImage(mGame->mFizzyStar);
    const Color tint(1.0f, 0.5f, 0.25f, 0.8f);
    Animator_Particle still(&mGame->mFizzyStar, tint, 1.0f, 0.05f, Point(100, 100));
    Animator_WobbleParticle wobble(&mGame->mFizzyStar, tint, 1.0f, 0.05f, Point(100, 100));
    // Both pointers are cast to the base class because a braced list in a range-for needs one
    // element type.
    for (Animator_Particle* p :
         {static_cast<Animator_Particle*>(&still), static_cast<Animator_Particle*>(&wobble)})
    {
        p->mStartDelay = 10;
        p->mVelocity = Point(1, 2);
        p->mScaleStep = 0.01f;
    }
    // Drawing comes before updating, so all ten ticks of the delay are seen, the first included;
    // the tenth update uses the delay up.
    for (int i = 0; i < 10; ++i)
    {
        ClearDrawn();
        still.Draw();
        wobble.Draw();
        EXPECT_TRUE(Drawn().empty()) << "nothing drawn during the delay, tick " << i;
        still.Update();
        wobble.Update();
    }
    EXPECT_EQ(still.mPosition, Point(100, 100));
    EXPECT_FLOAT_EQ(still.mTint.a, 0.8f);
    EXPECT_FLOAT_EQ(still.mScale, 1.0f);
    // The phase advances by 2 a tick even during the delay, 10 * 2 = 20. Since y is still 100, the
    // velocity of (1, 2) has not been applied, and the shift in x comes from the wobble alone.
    EXPECT_FLOAT_EQ(wobble.mWobblePhase, 20.0f);
    EXPECT_NE(wobble.mPosition.x, 100.0f);
    EXPECT_FLOAT_EQ(wobble.mPosition.y, 100.0f);

    // The eleventh update is the first to take effect: the position moves by (1, 2), alpha drops
    // from 0.8 to 0.75 and the scale grows to 1.01.
    still.Update();
    EXPECT_EQ(still.mPosition, Point(101, 102));
    EXPECT_NEAR(still.mTint.a, 0.75f, 1e-6f);
    still.mRotation = 30.0f;
    ClearDrawn();
    // A colour unlike both the tint and white is set first, so the checks below show that Draw
    // applies its own colour and resets it afterwards.
    gGraphics.SetColor(0.1f, 0.1f, 0.1f, 0.1f);
    still.Draw();
    const auto drawn = Drawn();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_NEAR(drawn[0].colour.a, 0.75f, 1e-5f);
    EXPECT_NEAR(drawn[0].colour.g, 0.5f, 1e-5f);
    EXPECT_NEAR(drawn[0].scaleX, 1.01f, 1e-5f);
    // The colour is reset to opaque white afterwards.
    EXPECT_EQ(gGraphics.mColor, Color(1, 1, 1, 1));
    // The scale running out ends it too.
    Animator_Particle shrinking(&mGame->mFizzyStar, tint, 0.1f, 0.0f, Point());
    // The fade is 0, so alpha cannot end this one. The scale goes from 0.1 to 0.05 and then runs
    // out, which makes two ticks.
    shrinking.mScaleStep = -0.05f;
    EXPECT_EQ(TicksToDeath(shrinking), 2);
}

TEST_F(AnimatorFamilyTest, StripAtHalfStepShowsEachFrameTwoTicksAndScaleOneIsUntransformed)
{
    GiveStrip(mGame->mMoppletSplode, 6, 20, 20);
    Animator_SpriteStrip strip(mGame, Point(300.5f, 200.25f), &mGame->mMoppletSplode, 0.5f);
    strip.mTint = Color(0.25f, 0.5f, 1.0f, 1.0f);
    std::vector<int> frames;
    // The frame is noted before the update, so the list starts with frame 0. mFrame runs 0, 0.5,
    // 1, 1.5 and so on, and its floor gives each of the six frames twice before the strip ends
    // itself.
    for (int tick = 0; !strip.mKilled; ++tick)
    {
        ClearDrawn();
        strip.Draw();
        const auto drawn = Drawn();
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_FLOAT_EQ(drawn[0].scaleX, 1.0f);
        EXPECT_NEAR(drawn[0].colour.r, 0.25f, 1e-5f);
        frames.push_back(static_cast<int>(std::floor(strip.mFrame)));
        strip.Update();
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5}));
    // Any other scale goes through the matrix.
    Animator_SpriteStrip big(mGame, Point(300, 200), &mGame->mMoppletSplode, 0.5f);
    big.mScale = 2.5f;
    ClearDrawn();
    big.Draw();
    const auto drawn = Drawn();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_NEAR(drawn[0].scaleX, 2.5f, 1e-5f);
    // Scaling happens about the strip's own position, so the recorded position stays where it was
    // given.
    EXPECT_NEAR(drawn[0].position.x, 300.0f, 1e-4f);
}

TEST_F(AnimatorFamilyTest, SpeederWithGravityCurvesDownwardAndWithoutFliesStraight)
{
    for (bool gravity : {false, true})
    {
        // The same seed gives both passes the same start and speed, leaving gravity as the only
        // difference.
        gRandom.Seed(3);
        Animator_StarSpeeder star(mGame, Point(400, 300), 90.0f);
        // Rightwards from 150 to 1043 px out.
        EXPECT_NEAR(star.mPosition.y, 300.0f, 1e-3f);
        EXPECT_GE(star.mPosition.x, 400.0f + 150.0f);
        EXPECT_LE(star.mPosition.x, 400.0f + 1043.0f);
        EXPECT_FLOAT_EQ(star.mAlpha, 2.0f);
        star.mGravity = gravity;
        const Point start = star.mPosition;
        // At 90 degrees the whole speed lies along x, so this one component predicts the distance
        // covered in 20 ticks.
        const float speed = star.mVelocity.x;
        for (int i = 0; i < 20; ++i)
            star.Update();
        EXPECT_NEAR(star.mPosition.x, start.x + 20.0f * speed, 1e-2f);
        // 0.1 more each tick after the first move: 0 + 0.1 + ... + 1.9.
        EXPECT_NEAR(star.mPosition.y, gravity ? 300.0f + 19.0f : 300.0f, 1e-3f) << gravity;
        // The velocity has received all 20 steps of 0.1, but the position has used only the first
        // 19, because each tick moves before it adds gravity. The other order would put the star
        // 21 lower instead of 19.
        EXPECT_NEAR(star.mVelocity.y, gravity ? 2.0f : 0.0f, 1e-4f);
    }
}

TEST_F(AnimatorFamilyTest, FuzzWaitsThenRocksSinksAndFadesItsTint)
{
    GiveImage(mGame->mFuzz);
    Animator_Fuzz fuzz(mGame, Point(200, 200), Color(0.5f, 0.25f, 1.0f, 1.0f));
    EXPECT_GE(fuzz.mDrift, 0.1f);
    EXPECT_LE(fuzz.mDrift, 0.1161f);
    // The start delay is 17 ticks, the same 17 that the Fuzz row of the table adds to both ends of
    // its range. Nothing is drawn and the position holds until it is over.
    for (int i = 0; i < 17; ++i)
    {
        ClearDrawn();
        fuzz.Draw();
        EXPECT_TRUE(Drawn().empty());
        fuzz.Update();
    }
    EXPECT_EQ(fuzz.mPosition, Point(200, 200));
    // Kept from before the update, because the update moves the phase on before using it.
    const float phase = fuzz.mPhase;
    fuzz.Update();
    EXPECT_FLOAT_EQ(fuzz.mTint.a, 1.0f - fuzz.mFade);
    EXPECT_FLOAT_EQ(fuzz.mPosition.y, 200.0f + fuzz.mDrift);
    // The phase is in degrees and has advanced by 2 when the sine is taken, so the old value plus
    // 2 goes in. The factor 40 keeps the rocking between -40 and 40.
    EXPECT_NEAR(fuzz.mRocking, std::sin((phase + 2.0f) * gMath.pi / 180.0f) * 40.0f, 1e-4f);
    ClearDrawn();
    fuzz.Draw();
    const auto drawn = Drawn();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_NEAR(drawn[0].colour.a, fuzz.mTint.a, 1e-5f);
    EXPECT_NEAR(drawn[0].colour.g, 0.25f, 1e-5f);
    // A creator may start it at once.
    Animator_Fuzz quick(mGame, Point(), Color(1, 1, 1, 1));
    // With no delay the very first update already fades, where the default would still be waiting.
    quick.mStartDelay = 0;
    quick.Update();
    EXPECT_LT(quick.mAlpha, 1.0f);
}

TEST_F(AnimatorFamilyTest, BannersFadeInAndOutWhileGrowing)
{
    GiveImage(mGame->mSpeedWarning, 64, 32);
    GiveImage(mGame->mRaruduLevelUp, 64, 32);
    Animator_Warning warning(mGame);
    // Thirty ticks are half of this banner's 60, the point where it has reached full alpha.
    for (int i = 0; i < 30; ++i)
        warning.Update();
    ClearDrawn();
    warning.Draw();
    auto drawn = Drawn();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_NEAR(drawn[0].position.x, 489.0f, 1e-3f);
    EXPECT_NEAR(drawn[0].position.y, 572.0f, 1e-3f);
    EXPECT_NEAR(drawn[0].scaleX, 1.1f, 1e-4f);
    EXPECT_NEAR(drawn[0].colour.a, 1.0f, 1e-5f);
    EXPECT_NEAR(drawn[0].colour.g, 0.6f, 1e-4f);
    EXPECT_EQ(gGraphics.mColor, Color(1, 1, 1, 1));

    Animator_RaruduLevelup banner(mGame, Color(0.5f, 1.0f, 0.25f, 1.0f));
    // The same 30 ticks are only a sixth of this banner's 180, so its alpha is just 0.5. The scale
    // starts at 0.8 and gains 0.007 a tick: 0.8 + 0.21 = 1.01.
    for (int i = 0; i < 30; ++i)
        banner.Update();
    ClearDrawn();
    banner.Draw();
    drawn = Drawn();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_NEAR(drawn[0].position.x, 199.0f, 1e-3f);
    EXPECT_NEAR(drawn[0].position.y, 482.0f, 1e-3f);
    EXPECT_NEAR(drawn[0].scaleX, 0.8f + 30 * 0.007f, 1e-4f);
    EXPECT_NEAR(drawn[0].colour.a, 0.5f, 1e-4f);
    EXPECT_NEAR(drawn[0].colour.b, 0.25f, 1e-5f);
}

TEST_F(AnimatorFamilyTest, ShockwaveSetToAlphaTwoIsDrawnOpaqueUntilBelowOne)
{
    GiveImage(mGame->mShockwave);
    GiveImage(mGame->mRainbowSplode);
    Animator_Shockwave wave(mGame, Point(300, 300));
    wave.mAlpha = 2.0f;
    wave.mFade = 0.1f;
    std::vector<float> alphas;
    for (int i = 0; i < 14; ++i)
    {
        ClearDrawn();
        wave.Draw();
        // at() throws if nothing was drawn, where plain indexing would read past an empty list.
        alphas.push_back(Drawn().at(0).colour.a);
        EXPECT_EQ(Drawn().at(0).texture, TextureOf(mGame->mShockwave));
        wave.Update();
    }
    // Ten fades of 0.1 bring alpha from 2.0 down to 1.0, so the draws numbered 0 to 10 are all
    // opaque. Only then does the drawn alpha follow: 0.9 at draw 11 and 0.7 at draw 13.
    for (int i = 0; i <= 10; ++i)
        EXPECT_FLOAT_EQ(alphas[i], 1.0f) << i;
    EXPECT_NEAR(alphas[11], 0.9f, 1e-4f);
    EXPECT_NEAR(alphas[13], 0.7f, 1e-4f);

    // Seeding again before the second wave gives both the same random growth and fade, so the
    // ratios between them can be compared directly. Fading at two thirds of the rate lasts half as
    // long again, which fits the table: 12 to 17 ticks for the plain wave, 18 to 25 for the
    // rainbow one.
    gRandom.Seed(5);
    Animator_Shockwave plain(mGame, Point(300, 300));
    gRandom.Seed(5);
    Animator_RainbowShockwave rainbow(mGame, Point(300, 300));
    EXPECT_FLOAT_EQ(rainbow.mGrowth, plain.mGrowth * 0.25f);
    EXPECT_FLOAT_EQ(rainbow.mFade, plain.mFade * 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(rainbow.mScale, 0.1f);
    ClearDrawn();
    rainbow.Draw();
    EXPECT_EQ(Drawn().at(0).texture, TextureOf(mGame->mRainbowSplode));
}

TEST_F(AnimatorFamilyTest, HaloFollowsEveryDrawPositionAndEndsWithItsPiece)
{
    GiveImage(mGame->mRetroCircle);
    MakeHost();
    Mopplet* piece = mHost->mBoard->PieceAt(2, 2);
    // The piece's colour number is the index into mColors[0] below, and it has to be set before
    // the halo is built, because the halo's colour is checked without any update in between.
    piece->mColor = 3;
    Animator_BoomHalo halo(mGame, piece);
    // During a game the halo has the board's colour for the piece, dimmed by its brightness.
    const Color& board = mHost->mBoard->mColors[0][3];
    // The brightness is random, so it is worked out from the red channel and then used to predict
    // green and blue. This needs a board colour whose red is not 0.
    const float k = halo.mColor.r / board.r;
    EXPECT_GE(k, 0.75f);
    EXPECT_LE(k, 1.0f);
    EXPECT_NEAR(halo.mColor.g, board.g * k, 1e-5f);
    EXPECT_NEAR(halo.mColor.b, board.b * k, 1e-5f);

    // Clears any positions the piece already has, so that exactly the two added here are drawn.
    piece->ClearDrawPositions();
    piece->AddDrawPosition(Point(440, 160));
    piece->AddDrawPosition(Point(-40, 160));
    halo.Update();
    ClearDrawn();
    halo.Draw();
    const auto drawn = Drawn();
    ASSERT_EQ(drawn.size(), 2u) << "a piece wrapping round the edge is drawn twice, and so is its halo";
    // The halo is centred on the piece by adding 40 to both coordinates: (440, 160) becomes (480,
    // 200), and (-40, 160) becomes (0, 200), right on the edge.
    EXPECT_EQ(drawn[0].position, Point(480, 200));
    EXPECT_EQ(drawn[1].position, Point(0, 200));
    EXPECT_NEAR(drawn[0].scaleX, halo.mScale, 1e-5f);
    // One update takes 0.016 off the alpha. From 1.0 that needs 1 / 0.016 = 62.5 ticks, hence the
    // 63 in the table.
    EXPECT_NEAR(drawn[0].colour.a, 1.0f - 0.016f, 1e-5f);

    // The halo takes its draw positions from its piece, so it must end when told of that piece.
    // News of any other object has to leave it running.
    Mopplet other(mHost->mBoard, 1);
    halo.Notify(&other);
    EXPECT_FALSE(halo.mKilled);
    halo.Notify(piece);
    EXPECT_TRUE(halo.mKilled);
}

TEST_F(AnimatorFamilyTest, HaloWithoutGameScreenTakesTheNextRingColour)
{
    MakeHost();
    Mopplet* piece = mHost->mBoard->PieceAt(0, 0);
    // Without a game screen there are no board colours to take, so the halo falls back on a fixed
    // cycle of six.
    mGame->mGameScreen = nullptr;
    const float rings[6][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}};
    for (int n = 1; n <= 8; ++n)
    {
        Animator_BoomHalo halo(mGame, piece);
        // The first halo takes entry 1, green, not entry 0. Red comes up at n = 6, and n = 8 is
        // back at entry 2, blue.
        const float* want = rings[n % 6];
        // Each ring colour has a channel at 1, so the largest channel of the dimmed colour is the
        // brightness itself.
        const float k = std::max({halo.mColor.r, halo.mColor.g, halo.mColor.b});
        EXPECT_GE(k, 0.75f);
        EXPECT_NEAR(halo.mColor.r, want[0] * k, 1e-6f) << n;
        EXPECT_NEAR(halo.mColor.g, want[1] * k, 1e-6f) << n;
        EXPECT_NEAR(halo.mColor.b, want[2] * k, 1e-6f) << n;
    }
    // Puts the host back for whatever runs afterwards. The checks above are all EXPECT, which do
    // not leave the test, so a failure there still reaches this line.
    mGame->mGameScreen = mHost;
}

TEST_F(AnimatorFamilyTest, RingsTakeTheirOwnCountersColours)
{
    GiveImage(mGame->mRetroCircle);
    Animator_RetroCircle first(mGame, Point(100, 100));
    Animator_RetroCircle second(mGame, Point(100, 100));
    Animator_RetroCircle2 other(mGame, Point(100, 100));
    // As with the halos, the first instance takes the second colour of the cycle, green, and the
    // next one blue.
    EXPECT_EQ(first.mColor, Color(0, 1, 0, 1));
    EXPECT_EQ(second.mColor, Color(0, 0, 1, 1));
    EXPECT_EQ(other.mColor, Color(0, 1, 0, 1)) << "each class counts its own instances";
    first.Update();
    ClearDrawn();
    first.Draw();
    const auto drawn = Drawn();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_FLOAT_EQ(drawn[0].scaleX, 1.0f);
    EXPECT_NEAR(drawn[0].colour.a, 0.495f, 1e-5f);
}

TEST_F(AnimatorFamilyTest, BubblesShareOnePathAndPopOnceCrossingTheSurface)
{
    GiveImage(mGame->mFizzyStar);
    MakeHost();
    // The path is one global Spline for all bubbles. Emptying it makes the first bubble build it
    // here, so the checks see a fresh path of nine points, t from 0 to 8.
    gPathStarPath.Clear();
    Animator_PathStar first(mGame, mHost);
    ASSERT_EQ(gPathStarPath.GetMaxT(), 8);
    EXPECT_NEAR(gPathStarPath.GetX(0.0f), 61.0f, 1e-3f);
    EXPECT_NEAR(gPathStarPath.GetY(0.0f), 489.0f, 1e-3f);
    EXPECT_NEAR(gPathStarPath.GetX(8.0f), 7.0f, 1e-3f);
    EXPECT_NEAR(gPathStarPath.GetY(8.0f), 265.0f, 1e-3f);
    // Held by value, so a rebuild by the second bubble would show up as a difference.
    const std::vector<float> coefficients = gPathStarPath.mCoefX;
    Animator_PathStar second(mGame, mHost);
    EXPECT_EQ(gPathStarPath.mCoefX, coefficients) << "later bubbles use the path unchanged";
    EXPECT_LE(std::fabs(first.mWidthFactor), 0.5f) << "a still bottle halves the width";

    // The surface at y 400, the cork far away: the bubble rises blue, arms, pops once above it.
    mHost->mBottleSurfaceY = 400.0f;
    mHost->mCorkOffset = -600.0f;
    Animator_PathStar bubble(mGame, mHost);
    int pops = 0;
    int bigFrames = 0;
    bool blueBelow = true;
    for (int tick = 0; tick < 400 && !bubble.mKilled; ++tick)
    {
        // Screen y grows downwards, so being in the liquid means y of at least 400. This is read
        // before the update, so the colour is judged by the mLastY with which the tick began.
        const bool below = !(bubble.mLastY < 400.0f);
        bubble.Update();
        if (bubble.mPopFrame)
            pops++;
        ClearDrawn();
        // Saved before drawing, because Draw clears the flag and the scale check below still needs
        // it.
        const bool popFrame = bubble.mPopFrame;
        bubble.Draw();
        const auto drawn = Drawn();
        ASSERT_EQ(drawn.size(), 1u);
        if (popFrame)
        {
            bigFrames++;
            // The one frame of the pop is drawn at twice the bubble's size, and the next frame is
            // back to normal.
            EXPECT_NEAR(drawn[0].scaleX, bubble.mSize * 2.0f, 1e-4f);
        }
        else
            EXPECT_NEAR(drawn[0].scaleX, bubble.mSize, 1e-4f);
        if (below)
            blueBelow = blueBelow && drawn[0].colour.r == 0.0f && drawn[0].colour.b == 1.0f;
        EXPECT_LE(bubble.mAlpha, 0.5f);
    }
    EXPECT_TRUE(bubble.mKilled);
    EXPECT_EQ(pops, 1);
    EXPECT_EQ(bigFrames, 1);
    EXPECT_TRUE(blueBelow);
    EXPECT_FALSE(bubble.mPopFrame) << "cleared by the frame that drew it";

    // While the bottle shakes: faster, larger, full width, white in the liquid too.
    mHost->mLevelupAmbience = true;
    // With the surface at the top of the screen the path lies in the liquid, where a calm bubble
    // would be blue. The red of 1 checked below therefore comes from the shaking.
    mHost->mBottleSurfaceY = 0.0f;
    gRandom.Seed(11);
    Animator_PathStar shaken(mGame, mHost);
    // Switched off before calm is built. The shaken bubble keeps the mShaking it took at
    // construction, so its later updates and draws still run the fast way.
    mHost->mLevelupAmbience = false;
    // The same seed as for the shaken bubble, so both have the same random width and speed and
    // differ only by the shaking.
    gRandom.Seed(11);
    Animator_PathStar calm(mGame, mHost);
    EXPECT_TRUE(shaken.mShaking);
    EXPECT_FLOAT_EQ(calm.mWidthFactor, shaken.mWidthFactor * 0.5f);
    shaken.Update();
    calm.Update();
    // A tick moves t on by 0.08 times the speed when shaking and 0.03 times when calm, so with
    // equal speeds the ratio is 8 to 3.
    EXPECT_NEAR(shaken.mT, calm.mT * (0.08f / 0.03f), 1e-5f);
    ClearDrawn();
    shaken.Draw();
    const auto drawn = Drawn();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_NEAR(drawn[0].scaleX, shaken.mSize * 1.2f, 1e-4f);
    EXPECT_EQ(drawn[0].colour.r, 1.0f);

    // With the cork on the bubble ends three points early, under the cork.
    mHost->mCorkOffset = 0.0f;
    Animator_PathStar corked(mGame, mHost);
    while (!corked.mKilled)
        corked.Update();
    // The path has nine points, and three fewer puts the end at t = 6. The bubble stops on the
    // first tick that reaches it, so it can overshoot by less than one step of mSpeed * 0.03.
    EXPECT_GE(corked.mT, 6.0f);
    EXPECT_LT(corked.mT, 6.0f + corked.mSpeed * 0.03f + 1e-4f);
}

TEST_F(AnimatorFamilyTest, SpiralTrailSpiralsOutwardAndDrawsAFadingHalfOfItsCurve)
{
    GiveImage(mGame->mRainbowChaser);
    Animator_SpiralTrail trail(mGame, Point(400, 300), Point(5, 0));
    const Spline& curve = trail.mRibbon.mSpline;
    // GetMaxT is the index of the last point, so one more gives the number of points.
    const int n = curve.GetMaxT() + 1;
    ASSERT_GT(n, 10);
    // Points 10 px further out each, turning by 1.25 degrees, the last beyond the screen.
    EXPECT_NEAR(curve.mX[1] - 400.0f, 11.0f * std::sin((91.25f) * gMath.pi / 180.0f), 1e-3f);
    // Points are added until one leaves the area bounded by x = 850, y = -50 and y = 650, so their
    // number depends on where the trail starts and which way it heads. Starting at x = 780 leaves
    // only 70 to the right-hand limit, hence the shorter curve below.
    EXPECT_TRUE(curve.mX.back() > 850.0f || curve.mY.back() >= 650.0f || curve.mY.back() < -50.0f);
    EXPECT_FLOAT_EQ(trail.mRibbon.mTolerance, 1.0f);
    // Alpha starts above 1 and is capped when drawn, so the trail stays opaque for a while before
    // its fading can be seen.
    EXPECT_GE(trail.mAlpha, 1.15f);
    EXPECT_LE(trail.mAlpha, 1.25f);
    // A trail towards a near edge has fewer points.
    Animator_SpiralTrail shortTrail(mGame, Point(780, 300), Point(5, 0));
    EXPECT_LT(shortTrail.mRibbon.mSpline.GetMaxT(), curve.GetMaxT());

    ClearDrawn();
    trail.Draw();
    EXPECT_TRUE(Drawn().empty()) << "head and tail both at 0";
    // The first draw gave nothing because the visible stretch between tail and head was empty;
    // these updates open it, and the ribbon is then recorded as a single textured draw.
    for (int i = 0; i < 20; ++i)
        trail.Update();
    ClearDrawn();
    trail.Draw();
    const auto drawn = Drawn();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].texture, TextureOf(mGame->mRainbowChaser));
    EXPECT_NEAR(drawn[0].colour.a, std::min(trail.mAlpha, 1.0f), 1e-5f);
}
