// The Zen level-up and its falling piece inside a bare game object (no window, no pictures): the
// level-up's states with their timings, the eye pairs, the squeeze's drain and spray; the piece's walls,
// flight and landing, and its rolling and settling on the landed pieces by its probes.
#include "BareGameFixture.h"
#include "engine/base/Random.h"
#include "game/board/Animator.h"
#include "game/board/Animator_Fuzz.h"
#include "game/board/Animator_StarSpeeder.h"
#include "game/screens/GameInterface_Zen.h"
#include "game/screens/Levelup_Zen.h"
#include "game/screens/TrophyColors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

// Steps the level-up and its falling piece by hand and compares their fields with exact expected
// values. The fixture owns one screen at a time and hangs a piece and a level-up on it. A test
// then updates the level-up directly, updates a piece created on the stack, or ticks the whole
// game so that the screen drives both. The piece has to be on the screen before the level-up is
// constructed, because the level-up takes its piece from there. Fixed seeding makes the random
// draws repeat from run to run.
class ZenLevelupTest : public BareGameFixture<GameInterface_Zen>
{
protected:
    ZenLevelupTest() : BareGameFixture("ScrambleCount=2\r\n") {}
    void SetUp() override
    {
        BareGameFixture::SetUp();
        // Seeded once per test. Fresh() does not seed again, so a test that loops over several
        // screens goes on through the same random sequence.
        gRandom.Seed(11);
        Fresh();
    }
    void TearDown() override
    {
        // The screen was built on mGame, so it goes before the base class's own tear-down.
        Close();
        BareGameFixture::TearDown();
    }
    // May be called with no screen open, as the first Fresh() does; clearing the pointer keeps a
    // second call from deleting twice.
    void Close()
    {
        if (mScreen == nullptr)
            return;
        delete mScreen;
        mScreen = nullptr;
    }
    // Gives a loop its own screen for each case, so that landed pieces, effects and fill from the
    // last case cannot leak into the next.
    void Fresh()
    {
        Close();
        mScreen = new GameInterface_Zen(mGame);
        mGame->mGameScreen = mScreen;
    }
    // The held piece and its level-up, as a completed level leaves them.
    Levelup_Zen* Open(int kind)
    {
        // The piece comes first: a level-up constructed while the screen holds none is killed from
        // the start. The screen keeps both pointers.
        mScreen->mFallingPiece = new ZenFallingPiece(mScreen, Point(0.5f, -7.2f), 25, kind);
        mScreen->mLevelup = new Levelup_Zen(mGame, mScreen);
        return mScreen->mLevelup;
    }
    // Runs the level-up to its squeeze; the updates begun in each state.
    std::vector<int> RunToSqueeze(Levelup_Zen* levelup)
    {
        // Indexed by state, from 0 up to and including kSqueezeState, hence the extra element.
        std::vector<int> spent(Levelup_Zen::kSqueezeState + 1, 0);
        // The bound ends the loop if a state never finishes. Counting comes before Update(), so an
        // update that changes the state is charged to the state it began in.
        for (int i = 0; i < 2000 && !levelup->mSqueezed; ++i)
        {
            spent[static_cast<size_t>(levelup->mState)]++;
            levelup->Update();
        }
        return spent;
    }
    // Picks the effects of one type out of the overlay, in list order, which the star checks rely
    // on. The pointers still belong to the overlay's manager and last no longer than its objects.
    template <class T> std::vector<T*> Overlay()
    {
        std::vector<T*> found;
        for (int i = 0; i < mScreen->mOverlayEffects.mList.mCount; ++i)
            if (auto* o = dynamic_cast<T*>(mScreen->mOverlayEffects.mList.Get<Object>(i)))
                found.push_back(o);
        return found;
    }
};

TEST_F(ZenLevelupTest, StatesRunInOrderWithTheirTimingsAndTheSqueezeLeavesAboutFourPercent)
{
    mScreen->mFill = 99.0f;
    Levelup_Zen* levelup = Open(ZenFallingPiece::kColoured);
    ASSERT_FALSE(levelup->mKilled);

    // An eye still in flight holds the level-up in its first state, the ambient stars hurried meanwhile.
    auto* eye = new Object;
    // The tag alone marks an object as an escaping eye, so a plain Object is enough to hold the
    // level-up back.
    eye->mTag = animator::kTagEscapingEye;
    mScreen->mEffects.Add(eye);
    for (int i = 0; i < 30; ++i)
        levelup->Update();
    EXPECT_EQ(levelup->mState, 0);
    EXPECT_TRUE(mScreen->mNoAmbientStars);
    mScreen->mEffects.DeleteAll();

    // The eye pairs open five updates apart in the third state, each from closed.
    std::vector<int> openedAt;
    // Starts at zero after the 30 held updates, which is why state 0 is expected to count a single
    // update.
    std::vector<int> spent(Levelup_Zen::kSqueezeState + 1, 0);
    float fillAtSqueeze = -1.0f;
    bool allOpenBeforeSqueeze = false;
    for (int i = 0; i < 2000 && !levelup->mSqueezed; ++i)
    {
        // Size and state are both taken before the update, so a new pair can be noticed and its
        // opening charged to the state that added it.
        const size_t before = levelup->mEyePairs.size();
        const int state = levelup->mState;
        // True once, before the first update begun in state 4, so it sees the pairs exactly as
        // state 3 left them.
        if (state == 4 && spent[4] == 0)
        {
            allOpenBeforeSqueeze = levelup->mEyePairs.size() == Levelup_Zen::kEyePairs;
            for (const ZenEyePair& pair : levelup->mEyePairs)
                allOpenBeforeSqueeze = allOpenBeforeSqueeze && pair.open == 1.0f;
        }
        // Likewise true once, with the drain of state 5 finished and nothing of state 6 run yet.
        if (state == 6 && spent[6] == 0)
            fillAtSqueeze = mScreen->mFill;
        spent[static_cast<size_t>(state)]++;
        levelup->Update();
        if (levelup->mEyePairs.size() != before)
        {
            // spent[2] already includes this update, so one is taken off to get a count from 0:
            // the first pair opens at 0.
            openedAt.push_back(spent[2] - 1);
            EXPECT_FLOAT_EQ(levelup->mEyePairs.back().open, 0.1f);
        }
        // Shown from the drain's first update; gone on the squeeze's eve.
        EXPECT_EQ(levelup->mSqueezing, state >= 5 && state <= 7) << "state " << state;
    }
    ASSERT_TRUE(levelup->mSqueezed);
    // State 0 left on the update after the eye had gone; state 9 squeezes on its first update.
    const std::vector<int> expected = {1, 1, 51, 60, 25, 48, 1, 1, 1, 1};
    EXPECT_EQ(spent, expected);
    // Ten pairs, the last at update 45 of a state that runs 51, so all are added before state 3
    // begins.
    EXPECT_EQ(openedAt, (std::vector<int>{0, 5, 10, 15, 20, 25, 30, 35, 40, 45}));
    EXPECT_TRUE(allOpenBeforeSqueeze);
    EXPECT_FLOAT_EQ(levelup->mFrame, 12.0f);
    // 2 % of the fill at the squeeze's start, 48 times.
    EXPECT_NEAR(fillAtSqueeze, 99.0f * 0.04f, 0.01f);
    // The drain is a fixed amount taken from the starting fill: 48 times 1.98 is 95.04, leaving
    // 3.96 of 99. Taking 2 % of what remained each time would leave about 37.5. This second check
    // shows that the states after the drain leave the fill alone.
    EXPECT_NEAR(mScreen->mFill, 99.0f * 0.04f, 0.01f);

    // The pairs close during the squeeze: 20 updates from fully open.
    for (const ZenEyePair& pair : levelup->mEyePairs)
        EXPECT_EQ(pair.open, 0.0f);
    // Once squeezed, more updates change nothing of the level.
    const int stars = mScreen->mOverlayEffects.Count();
    levelup->Update();
    EXPECT_EQ(mScreen->mOverlayEffects.Count(), stars);
}

// The drain is a share of the fill at the start, so for an empty bar it is 0 and the repeated
// subtraction cannot take the fill below zero.
TEST_F(ZenLevelupTest, AnEmptyBarStaysEmptyThroughTheSqueeze)
{
    mScreen->mFill = 0.0f;
    Levelup_Zen* levelup = Open(ZenFallingPiece::kRainbow);
    RunToSqueeze(levelup);
    EXPECT_EQ(mScreen->mFill, 0.0f);
    EXPECT_EQ(levelup->mDrain, 0.0f);
}

TEST_F(ZenLevelupTest, WithoutAHeldPieceTheLevelupEndsAtOnce)
{
    mScreen->mLevelup = new Levelup_Zen(mGame, mScreen);
    EXPECT_TRUE(mScreen->mLevelup->mKilled);
    // A level-up that ended at once must not claim the mouse either, here at a point in the middle
    // of the screen.
    EXPECT_FALSE(mScreen->mLevelup->HitTest(400, 300));
}

TEST_F(ZenLevelupTest, TheSqueezeSpraysStarsAndFuzzInThePiecesColours)
{
    for (int kind : {ZenFallingPiece::kRainbow, ZenFallingPiece::kColoured})
    {
        SCOPED_TRACE(kind);
        Fresh();
        Levelup_Zen* levelup = Open(kind);
        // Copied before the squeeze, so the later comparison does not depend on what becomes of
        // the piece.
        const Color body = mScreen->mFallingPiece->mColors[0];
        levelup->Squeeze();
        // The second call must add nothing; otherwise the counts below would be doubled, with 14
        // stars instead of 7.
        levelup->Squeeze();
        EXPECT_TRUE(levelup->mSqueezed);

        const auto stars = Overlay<Animator_StarSpeeder>();
        ASSERT_EQ(stars.size(), 7u);
        for (size_t i = 0; i < stars.size(); ++i)
        {
            const Animator_StarSpeeder& s = *stars[i];
            // Fanned from straight right (90 degrees) down round to straight left (270).
            const Point d = animator::Direction(90.0f + 30.0f * static_cast<float>(i));
            // Star 0 leaves (144, 331) at velocity (3, 0), star 3 leaves (114, 361) straight down
            // at (0, 3), and star 6 leaves (84, 331) at (-3, 0). Seven stars 30 degrees apart span
            // the lower half circle.
            EXPECT_NEAR(s.mVelocity.x, 3.0f * d.x, 1e-4f);
            EXPECT_NEAR(s.mVelocity.y, 3.0f * d.y, 1e-4f);
            EXPECT_NEAR(s.mPosition.x, 114.0f + 30.0f * d.x, 1e-3f);
            EXPECT_NEAR(s.mPosition.y, 331.0f + 30.0f * d.y, 1e-3f);
            EXPECT_EQ(s.mAlpha, 1.0f);
            EXPECT_EQ(s.mFade, 0.04f);
            EXPECT_TRUE(s.mGravity);
            EXPECT_GE(s.mSize, 0.2f);
            EXPECT_LE(s.mSize, 0.65f);
        }

        const auto fuzz = Overlay<Animator_Fuzz>();
        ASSERT_EQ(fuzz.size(), static_cast<size_t>(Levelup_Zen::kFuzzPuffs));
        for (const Animator_Fuzz* f : fuzz)
        {
            EXPECT_EQ(f->mStartDelay, 0);
            const float distance = std::hypot(f->mPosition.x - 114.0f, f->mPosition.y - 316.0f);
            // The puffs start in a ring 61 to 89 from a centre 15 above that of the stars; the
            // extra 0.01 allows for float rounding.
            EXPECT_GE(distance, 60.99f);
            EXPECT_LE(distance, 89.01f);
            if (kind == ZenFallingPiece::kColoured)
                EXPECT_EQ(f->mTint, body);
            else
            {
                const Color five[] = {{1.0f, 0.25f, 0.25f, 1.0f},
                                      {0.25f, 1.0f, 0.25f, 1.0f},
                                      {0.25f, 0.25f, 1.0f, 1.0f},
                                      {1.0f, 1.0f, 0.25f, 1.0f},
                                      {1.0f, 0.25f, 1.0f, 1.0f}};
                bool known = false;
                for (const Color& c : five)
                    known = known || f->mTint == c;
                EXPECT_TRUE(known);
            }
        }
    }
}

TEST_F(ZenLevelupTest, APieceTakesItsTintsFromOneRowOfTheTable)
{
    for (int n = 0; n < 40; ++n)
    {
        ZenFallingPiece piece(mScreen, Point(0.5f, -7.0f), 20, ZenFallingPiece::kColoured);
        bool row = false;
        // Both tints must match at the same index. Looking each one up separately would also
        // accept a body from one row with a light tint from another.
        for (int i = 0; i < 16; ++i)
            row = row || (piece.mColors[0] == TrophyColors.mPieces[i] &&
                          piece.mColors[1] == TrophyColors.mLightPieces[i]);
        EXPECT_TRUE(row);
        EXPECT_GE(piece.mEyeStyle, 0);
        EXPECT_LE(piece.mEyeStyle, 3);
        EXPECT_GE(piece.mPupilStyle, 0);
        EXPECT_LE(piece.mPupilStyle, 5);
    }
}

TEST_F(ZenLevelupTest, OnlyTheTopLeftAndTheRightSideAreWalls)
{
    struct Case
    {
        const char* name;
        Point pos;
        Point vel;
        Point expectPos;
        Point expectVel;
    };
    // A bounce puts the piece back at the edge, turns its x speed inwards and stops its y speed,
    // then the ordinary step follows: move by the velocity, then add 0.25 of gravity. From x 800
    // at 0.5 it goes to 799, turns to -0.5 and ends at 798.5 with y unchanged. A piece already
    // heading inwards keeps its direction, so the speed is not simply negated.
    const Case cases[] = {
        {"left, above the picture: bounced", {-1.0f, 200.0f}, {-0.5f, 3.0f}, {0.5f, 200.0f}, {0.5f, 0.25f}},
        {"left, at y 300: open", {-1.0f, 300.0f}, {-0.5f, 3.0f}, {-1.5f, 303.0f}, {-0.5f, 3.25f}},
        {"right edge: bounced", {800.0f, 400.0f}, {0.5f, 3.0f}, {798.5f, 400.0f}, {-0.5f, 0.25f}},
        {"right, moving back already", {805.0f, 100.0f}, {-0.5f, -2.0f}, {798.5f, 100.0f}, {-0.5f, 0.25f}},
        {"inside", {400.0f, 100.0f}, {-0.5f, -2.0f}, {399.5f, 98.0f}, {-0.5f, -1.75f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The launch arguments do not matter here; position and velocity are both overwritten
        // before the single update.
        ZenFallingPiece piece(mScreen, Point(0.5f, -7.0f), 20, ZenFallingPiece::kRainbow);
        piece.mPos = c.pos;
        piece.mVel = c.vel;
        piece.Update();
        EXPECT_NEAR(piece.mPos.x, c.expectPos.x, 1e-4f);
        EXPECT_NEAR(piece.mPos.y, c.expectPos.y, 1e-4f);
        EXPECT_NEAR(piece.mVel.x, c.expectVel.x, 1e-4f);
        EXPECT_NEAR(piece.mVel.y, c.expectVel.y, 1e-4f);
    }
}

TEST_F(ZenLevelupTest, ALaunchedPiecePopsOpenRisesThenLandsAtTheBottom)
{
    ZenFallingPiece piece(mScreen, Point(0.5f, -7.2f), 25, ZenFallingPiece::kColoured);
    EXPECT_EQ(piece.mPos, Point(115.0f, 290.0f));
    float top = piece.mPos.y;
    int updates = 0;
    int flashPeak = -1;
    int flashGone = -1;
    int popped = -1;
    // Landing marks the piece killed without deleting it, so a piece on the stack can be read
    // after the loop.
    while (!piece.mKilled && updates < 1000)
    {
        piece.Update();
        ++updates;
        top = std::min(top, piece.mPos.y);
        if (flashPeak < 0 && piece.mFlash == 1.0f)
            flashPeak = updates;
        // Waits for the peak first, since a flash of 0 before the peak would otherwise be taken
        // for its end.
        if (flashGone < 0 && flashPeak > 0 && piece.mFlash == 0.0f)
            flashGone = updates;
        if (popped < 0 && piece.mPop == 3.0f)
            popped = updates;
        // Left out for the update that lands, which is the one that carries the piece to 570 or
        // beyond.
        if (!piece.mKilled)
        {
            EXPECT_LT(piece.mPos.y, 570.0f);
        }
    }
    ASSERT_TRUE(piece.mKilled);
    // y grows downwards, so top is the smallest y seen. A rise starting at 7.2 and losing 0.25 an
    // update adds up to about 107, which clears the 90 asked for.
    EXPECT_LT(top, 290.0f - 90.0f);
    EXPECT_GE(piece.mPos.y, 570.0f);
    EXPECT_EQ(flashPeak, 10);
    EXPECT_NEAR(flashGone, 60, 1);
    EXPECT_EQ(popped, 20);
    ASSERT_EQ(mScreen->mLandedPieces.size(), 1u);
    EXPECT_EQ(mScreen->mLandedPieces[0].y, piece.mPos.y);
    // A piece that has landed lands no more.
    piece.Land();
    EXPECT_EQ(mScreen->mLandedPieces.size(), 1u);
}

struct Landed
{
    float x, y;
};

TEST_F(ZenLevelupTest, OnALandedPieceItSettlesOrRollsByItsProbes)
{
    // The table separates rolling from landing. A probe is blocked when it lies near a landed
    // centre: 32 away still blocks (20 across, 25 down), while about 35 does not. The wedged case
    // and the open one have that same footing under LI and RI. They differ in the pieces at (95,
    // 510) and (205, 510), which block L and R 25 away and so leave no side to roll to.
    struct Case
    {
        const char* name;
        std::vector<Landed> landed;
        Point pos;
        Point vel;
        // How far below the centre the four lower probes sit. In the first case the piece is at
        // (180, 520) with reach 20, so LL is (140, 540) and LI (160, 540), both about 22 from the
        // landed centre, while RI and RL are over 50 away.
        int reach;
        // A landing leaves velocity and spin as they were, so those cases expect the values they
        // started with.
        bool lands;
        // An inner probe pushes by 0.1 and an outer one by 0.2, so LL and LI together give 0.3.
        // From 0.6 that would make 0.9, which is held to the launch's 0.7; from -0.5 the drift is
        // dropped first, giving 0.3 and not -0.2.
        Point expectVel;
        float expectSpin;
    };
    // Launched at x 0.7: the size of the rolling speed. Probes: L, R at the centre's height 40 to
    // each side, B 30 below; LL, LI, RI, RL 40 and 20 to each side at the reach's depth.
    const Case cases[] = {
        {"right of the touched centre: rolls right, pushed by LL and LI",
         {{150, 560}},
         {180, 520},
         {0, 1},
         20,
         false,
         {0.3f, 2},
         1.5f},
        {"rolling right at most at the launch's x",
         {{150, 560}},
         {180, 520},
         {0.6f, 1},
         20,
         false,
         {0.7f, 2},
         1.5f},
        {"a leftward drift turned right starts from 0",
         {{150, 560}},
         {180, 520},
         {-0.5f, 1},
         20,
         false,
         {0.3f, 2},
         1.5f},
        {"left of it with RI and RL blocked: rolls left",
         {{150, 560}},
         {120, 520},
         {0, 1},
         20,
         false,
         {-0.3f, 2},
         -1.5f},
        {"rolling left at most at the launch's x",
         {{150, 560}},
         {120, 520},
         {-0.6f, 1},
         20,
         false,
         {-0.7f, 2},
         -1.5f},
        {"right above its centre with no right-hand lower probe: falls on",
         {{150, 560}},
         {150, 511},
         {0.2f, 1},
         20,
         false,
         {0.2f, 1},
         0.0f},
        {"moving up it touches nothing", {{150, 560}}, {180, 520}, {0, -1}, 20, false, {0, -1}, 0.0f},
        {"footing under all four lower probes: lands",
         {{100, 560}, {200, 560}},
         {150, 525},
         {0, 1},
         25,
         true,
         {0, 1},
         0.0f},
        {"wedged between two with footing under LI and RI only: lands",
         {{95, 510}, {205, 510}, {150, 575}},
         {150, 530},
         {0, 1},
         20,
         true,
         {0, 1},
         0.0f},
        {"the same footing in the open: rolls off to the left by RI",
         {{150, 575}},
         {150, 530},
         {0, 1},
         20,
         false,
         {-0.1f, 2},
         -1.5f},
        {"left of x 0 the edge blocks the probes: lands",
         {{20, 560}},
         {-10, 520},
         {-0.5f, 1},
         20,
         true,
         {-0.5f, 1},
         0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Fresh();
        // Only the centres differ between cases; kind and last field are the same for every landed
        // piece.
        for (const Landed& l : c.landed)
            mScreen->mLandedPieces.push_back({l.x, l.y, ZenFallingPiece::kColoured, 1.0f});
        ZenFallingPiece piece(mScreen, Point(0.7f, -7.0f), c.reach, ZenFallingPiece::kColoured);
        piece.mPos = c.pos;
        piece.mVel = c.vel;
        // Called without Update(), so no movement or gravity mixes into the expected values.
        piece.Collide();
        EXPECT_EQ(piece.mKilled, c.lands);
        EXPECT_EQ(mScreen->mLandedPieces.size(), c.landed.size() + (c.lands ? 1u : 0u));
        EXPECT_NEAR(piece.mVel.x, c.expectVel.x, 1e-5f);
        EXPECT_NEAR(piece.mVel.y, c.expectVel.y, 1e-5f);
        EXPECT_EQ(piece.mSpin, c.expectSpin);
        // The landed piece is recorded where it stopped, not moved to fit against its neighbours.
        if (c.lands)
        {
            EXPECT_EQ(mScreen->mLandedPieces.back().x, c.pos.x);
            EXPECT_EQ(mScreen->mLandedPieces.back().y, c.pos.y);
        }
    }
}

TEST_F(ZenLevelupTest, APieceSettlingBelowTheBottomLineLandsOnce)
{
    // With reach 25 the lower probes end up at y 596, close to these two centres, so in one update
    // the piece both settles on them and passes the bottom line at 570. Either is a reason to
    // land, but just one new entry may appear.
    mScreen->mLandedPieces.push_back({100.0f, 600.0f, ZenFallingPiece::kRainbow, 1.0f});
    mScreen->mLandedPieces.push_back({200.0f, 600.0f, ZenFallingPiece::kRainbow, 1.0f});
    // On the heap, unlike the pieces above, because the picture's effect manager takes it over and
    // removes it after the landing.
    auto* piece = new ZenFallingPiece(mScreen, Point(0.5f, -7.0f), 25, ZenFallingPiece::kRainbow);
    mScreen->mFallingPiece = piece;
    mScreen->mPictureEffects.Add(piece);
    piece->mPos = Point(150.0f, 568.0f);
    piece->mVel = Point(0.0f, 3.0f);
    piece->Update();
    EXPECT_TRUE(piece->mKilled);
    ASSERT_EQ(mScreen->mLandedPieces.size(), 3u);
    // 568 plus the speed of 3: the landing keeps the y reached and does not pull it back to 570.
    EXPECT_EQ(mScreen->mLandedPieces.back().y, 571.0f);
    // The landing clears the screen's pointer itself, before the manager drops the piece, so the
    // screen is never left pointing at a removed object.
    EXPECT_EQ(mScreen->mFallingPiece, nullptr);
    // Its manager lets it go at its next update.
    mScreen->mPictureEffects.UpdateAll();
    EXPECT_EQ(mScreen->mPictureEffects.Count(), 0);
}

// Through the screen's own update: the level-up and the piece end with the screen at every stage.
TEST_F(ZenLevelupTest, TheScreenClosesCleanlyAtEveryStageOfTheLevelup)
{
    enum Stage
    {
        // Numbered on from the level-up's own states, so that one loop can run through 0 to 9 as
        // mState values and then 10 and 11 for the flight and the landing.
        kFlying = Levelup_Zen::kSqueezeState + 1,
        kLanded,
    };
    for (int stage = 0; stage <= kLanded; ++stage)
    {
        SCOPED_TRACE(stage);
        // This is also where the previous stage's screen is deleted, in whatever state it had
        // reached; TearDown() does the same for the last stage.
        Fresh();
        mScreen->mFill = mScreen->mCapacity - 1.0f;
        mScreen->LevelComplete();
        ASSERT_NE(mScreen->mLevelup, nullptr);
        const auto reached = [&]
        {
            if (stage <= Levelup_Zen::kSqueezeState)
                return mScreen->mLevelup != nullptr && mScreen->mLevelup->mState == stage;
            // No frame is drawn here, so the squeezed level-up stays until the screen goes.
            if (stage == kFlying)
                return mScreen->mFallingPiece != nullptr &&
                       mScreen->mPictureEffects.Holds(mScreen->mFallingPiece);
            // A null pointer can stand for the landing because LevelComplete() has already set the
            // held piece before this is first asked.
            return mScreen->mFallingPiece == nullptr;
        };
        // The condition is tested before the first tick, so stage 0 closes a screen whose level-up
        // has not been updated at all.
        for (int i = 0; i < 2000 && !reached(); ++i)
            Tick();
        ASSERT_TRUE(reached());
        if (stage == kLanded)
        {
            EXPECT_EQ(mScreen->mLandedPieces.size(), 1u);
            EXPECT_GE(mScreen->mLandedPieces[0].y, 570.0f);
        }
    }
}

} // namespace
