// The piece: the order of its construction draws, colours, resets and locks, the animation steps (lock
// landing, stretches and their frames, breathing, the eyes, dizziness, staring, the halo's count, decay),
// what its destruction tells the board, and its pictures over the loaded game in safe mode.
#include "game/board/Mopplet.h"

#include "engine/base/Random.h"
#include "game/GameApp.h"
#include "game/board/Board.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

using testing_support::Scenario;

namespace
{

// Drives single pieces on a bare Board: a test writes a Mopplet's fields directly, calls Update a
// known number of times and reads the fields back. Expected random values come from a second
// Random given the same seed as gRandom, so those checks depend on the order and ranges of the
// draws as much as on their results. The piece's colour is the exception, as it is drawn from the
// board's own generator. Movement is simulated by replacing the draw position while the remembered
// last position stays behind. kSpeeds holds the breathing speeds that a draw of 0, 1 or 2 selects.
constexpr float kSpeeds[3] = {0.2f * 0.5714286f, 0.22f * 0.5714286f, 0.18f * 0.5714286f};

// A bare game object for the resources' flags and a board for the colours and the generator; nothing is
// loaded and no device exists, so nothing sounds.
class PieceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The board is built without a game and only then pointed at the bare one.
        mBoard = std::make_unique<Board>(nullptr);
        mBoard->mApp = &mGame;
    }

    // A piece at rest: settled, stretches 0, standing at the given draw position since the last tick.
    std::unique_ptr<Mopplet> Resting(int colour, Point at = Point(80.0f, 80.0f))
    {
        // A new piece starts with 50 settle ticks, which would suppress its stretches, so they are
        // cleared here. The last position is set equal to the draw position so that the first
        // Update sees no travel.
        auto piece = std::make_unique<Mopplet>(mBoard.get(), colour);
        piece->mSettleTicks = 0;
        piece->AddDrawPosition(at);
        piece->mLastPos = at;
        return piece;
    }

    // Leaves mLastPos alone, so the next Update takes the difference between the two positions as
    // the distance travelled.
    static void MoveTo(Mopplet& piece, Point at)
    {
        piece.ClearDrawPositions();
        piece.AddDrawPosition(at);
    }

    // Members are destroyed in reverse order, so the board goes before the game it points to.
    Scenario mScenario;
    GameApp mGame;
    std::unique_ptr<Board> mBoard;
};

// Every replay.Get below consumes a number, so the expectations must stay in the order in which
// the constructor draws. Moving one line shifts all the later values.
TEST_F(PieceTest, ConstructionDrawsInItsOrder)
{
    for (int seed : {1, 77, 4242, 900001})
    {
        SCOPED_TRACE(seed);
        gRandom.Seed(seed);
        Random replay(seed);
        // A copy of the board's generator taken before construction. The colour comes from there
        // and takes nothing from gRandom's sequence.
        Random boardReplay = mBoard->mRandom;
        Mopplet piece(mBoard.get(), -1);

        replay.Get(60000); // the reset's stare stop restarts the idle time
        replay.Get(60000); // and the reset itself
        EXPECT_EQ(piece.mPupilKind, replay.Get(6));
        EXPECT_EQ(piece.mLookAngle, static_cast<float>(replay.Get(360)));
        EXPECT_EQ(piece.mColor, boardReplay.Get(8));
        EXPECT_EQ(piece.mPhase, static_cast<float>(replay.Get(11)));
        EXPECT_EQ(piece.mPhaseDir, replay.Get(2) == 0 ? 1.0f : -1.0f);
        EXPECT_FLOAT_EQ(piece.mPhaseSpeed, kSpeeds[replay.Get(3)]);
        EXPECT_EQ(piece.mEyeKind, replay.Get(4));
        EXPECT_EQ(piece.mFaceY, static_cast<float>(replay.Get(3)));
        // One roll in 10000 gives glasses. The roll is made before the idle time, so it must be
        // consumed here even though its result is not wanted.
        const bool glasses = replay.Get(10000) == 1;
        ASSERT_FALSE(glasses) << "pick another seed";
        EXPECT_EQ(piece.mIdleTicks, 30000 + replay.Get(60000));
        // Equal next numbers show that both generators have advanced by the same number of draws.
        EXPECT_EQ(gRandom.Next(), replay.Next()) << "no draw more, none less";

        EXPECT_EQ(piece.mSettleTicks, 50);
        EXPECT_EQ(piece.mLockZoom, 1.0f);
        EXPECT_FALSE(piece.mEyesShut || piece.mLocked || piece.mSuper || piece.mFatAnchor || piece.mFatPart ||
                     piece.mWearsGlasses || piece.mStaring || piece.mBusy);
        EXPECT_TRUE(piece.mDrawPositions.empty());
        EXPECT_STREQ(piece.mTypeName, "Mopplet");
    }

    // Without the glasses option no glasses roll is drawn.
    mGame.mRandomGlasses = false;
    gRandom.Seed(5);
    Random replay(5);
    Mopplet plain(mBoard.get(), 2);
    // Ten draws instead of eleven: the 10000 of the glasses roll is missing between the 3 and the
    // last 60000.
    for (int n : {60000, 60000, 6, 360, 11, 2, 3, 4, 3, 60000})
        replay.Get(n);
    EXPECT_EQ(gRandom.Next(), replay.Next());
    EXPECT_EQ(plain.mColor, 2);
}

// The closing comparison works both ways: a missing colour fails it, and so does an 8. With 3300
// samples over eight colours, missing one by chance is practically impossible.
TEST_F(PieceTest, RandomColoursAreNeverTheRainbow)
{
    std::set<int> seen;
    for (int i = 0; i < 300; ++i)
    {
        Mopplet piece(mBoard.get(), -1);
        seen.insert(piece.mColor);
    }
    // Colour 8 is kept when it is asked for by number; only the random choice leaves it out.
    Mopplet piece(mBoard.get(), 8);
    EXPECT_EQ(piece.mColor, 8);
    Random rng(31);
    for (int i = 0; i < 3000; ++i)
    {
        piece.PickColor(rng);
        seen.insert(piece.mColor);
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(PieceTest, ResetsClearWhatTheyShould)
{
    struct Case
    {
        bool keepFat;
        bool anchor;
        bool part;
    };
    // The first two cases drop the fat flags, the last two keep them. Anchor and part are tested
    // apart, so a reset that mixed them up would fail.
    for (const Case& c : {Case{false, true, false}, Case{false, false, true}, Case{true, true, false},
                          Case{true, false, true}})
    {
        Mopplet piece(mBoard.get(), 3);
        piece.mFatAnchor = c.anchor;
        piece.mFatPart = c.part;
        piece.mLocked = true;
        piece.mSuper = true;
        piece.mNaked = true;
        piece.mNakedTime = 2.5f;
        piece.mStaring = true;
        piece.mIdleTicks = 12;
        piece.ResetState(c.keepFat);
        EXPECT_FALSE(piece.mLocked || piece.mSuper || piece.mNaked || piece.mStaring);
        EXPECT_EQ(piece.mNakedTime, 0.0f);
        EXPECT_EQ(piece.mFatAnchor, c.keepFat && c.anchor);
        EXPECT_EQ(piece.mFatPart, c.keepFat && c.part);
        // The idle time is 30000 plus a draw below 60000, so it runs from 30000 to 89999.
        EXPECT_GE(piece.mIdleTicks, 30000);
        EXPECT_LT(piece.mIdleTicks, 90000);
        EXPECT_FALSE(piece.mEyesShut);
    }

    Mopplet piece(mBoard.get(), 1);
    // A value far below the 30000 minimum, so that the restart made by Lock shows.
    piece.mIdleTicks = 7;
    piece.Lock();
    EXPECT_TRUE(piece.mLocked);
    EXPECT_EQ(piece.mLockZoom, 60.0f);
    EXPECT_GE(piece.mIdleTicks, 30000);
}

TEST_F(PieceTest, ALockShrinksInAndLandsOnTick50)
{
    auto piece = Resting(2);
    piece->Lock();
    // Cleared after locking, so that from here on only the landing can raise it.
    mBoard->mMoveCheckPending = false;
    std::vector<float> zooms;
    int landed = 0;
    for (int tick = 1; tick <= 60; ++tick)
    {
        piece->Update();
        zooms.push_back(piece->mLockZoom);
        if (mBoard->mMoveCheckPending)
        {
            EXPECT_EQ(landed, 0) << "one re-test only";
            landed = tick;
            // Lowered again so that a second request in a later tick would be noticed.
            mBoard->mMoveCheckPending = false;
        }
    }
    // Each tick multiplies the zoom by 0.92: 60 becomes 55.2, then 50.784. After 49 ticks it is
    // about 1.009, and the 50th would take it to about 0.93, so it snaps to 1 and the lock has
    // landed.
    EXPECT_NEAR(zooms[0], 55.2f, 1e-4f);
    EXPECT_NEAR(zooms[1], 50.784f, 1e-4f);
    EXPECT_GT(zooms[48], 1.0f);
    EXPECT_EQ(zooms[49], 1.0f);
    EXPECT_EQ(landed, 50);

    // A lock loaded at rest never asks for the re-test.
    auto loaded = Resting(4);
    loaded->mLocked = true;
    loaded->mLockZoom = 1.0f;
    for (int tick = 0; tick < 100; ++tick)
        loaded->Update();
    EXPECT_FALSE(mBoard->mMoveCheckPending);
}

TEST_F(PieceTest, ALandedLockHoldsThePieceStillOnlyWhileTheDoorsAreOpen)
{
    auto piece = Resting(5);
    piece->mLocked = true;
    // Construction draws the phase and its direction at random. Fixing both makes "greater than 4"
    // a certain sign of one tick's breathing, with no wrap or turn in the way.
    piece->mPhaseDir = 1.0f;
    piece->mPhase = 4.0f;
    MoveTo(*piece, Point(80.0f, 140.0f));
    for (int tick = 0; tick < 30; ++tick)
        piece->Update();
    EXPECT_EQ(piece->mPhase, 4.0f);
    EXPECT_EQ(piece->mMoveDown, 0.0f) << "no stretch either";

    // Doors closed to 100 or less: it breathes and stretches again.
    mBoard->mDoorGap = 100.0f;
    piece->Update();
    EXPECT_GT(piece->mPhase, 4.0f);
    // The piece has not been moved since the doors closed, so this stretch comes from the 60
    // pixels it travelled while held. Its last position was therefore not advanced during those
    // ticks.
    EXPECT_GT(piece->mMoveDown, 0.0f);

    // Still shrinking in (zoom 10 or more): the piece moves on its own.
    auto landing = Resting(5);
    landing->mLocked = true;
    // One tick shrinks 12 to 11.04, which is still above 10, so the case does not hang on whether
    // the limit is tested before or after the shrink.
    landing->mLockZoom = 12.0f;
    // The doors are opened again so that only the zoom can be what lets the piece move.
    mBoard->mDoorGap = Board::kDoorsOpen;
    landing->mPhaseDir = 1.0f;
    landing->mPhase = 4.0f;
    landing->Update();
    EXPECT_GT(landing->mPhase, 4.0f);
}

// A stretch is a fifth of the distance, at most 9: 30 pixels give 6, while 60 would give 12 and
// are cut to 9. The frame is the whole stretch plus 20 for down, 30 for left, 40 for right or 50
// for up. A fat piece halves the sum, so 45 pixels right give 49 / 2 = 24.
TEST_F(PieceTest, StretchesFollowTheMoveAndPickTheirFrames)
{
    struct Case
    {
        const char* name;
        Point to;
        int settle;
        bool fat;
        float down, left, right, up;
        // -1 stands for no stretch frame: the breathing frame is expected, worked out from the
        // phase after the update.
        int frame;
    };
    const Point from(80.0f, 80.0f);
    const Case cases[] = {
        {"30 px down", Point(80, 110), 0, false, 6, 0, 0, 0, 26},
        {"60 px down is capped", Point(80, 140), 0, false, 9, 0, 0, 0, 29},
        {"15 px up", Point(80, 65), 0, false, 0, 0, 0, 3, 53},
        {"10 px left", Point(70, 80), 0, false, 0, 2, 0, 0, 32},
        {"10 px right", Point(90, 80), 0, false, 0, 0, 2, 0, 42},
        {"down wins over left", Point(60, 100), 0, false, 4, 4, 0, 0, 24},
        {"left wins over up", Point(60, 60), 0, false, 0, 4, 0, 4, 34},
        {"settling shows none", Point(80, 110), 50, false, 0, 0, 0, 0, -1},
        {"fat piece, 30 px down", Point(80, 110), 0, true, 6, 0, 0, 0, 13},
        {"fat piece, 45 px right", Point(125, 80), 0, true, 0, 0, 9, 0, 24},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto piece = Resting(1, from);
        piece->mSettleTicks = c.settle;
        piece->mFatAnchor = c.fat;
        MoveTo(*piece, c.to);
        piece->Update();
        EXPECT_FLOAT_EQ(piece->mMoveDown, c.down);
        EXPECT_FLOAT_EQ(piece->mMoveLeft, c.left);
        EXPECT_FLOAT_EQ(piece->mMoveRight, c.right);
        EXPECT_FLOAT_EQ(piece->mMoveUp, c.up);
        const int breathing = c.fat ? static_cast<int>(piece->mPhase) / 2 : static_cast<int>(piece->mPhase);
        EXPECT_EQ(piece->BodyFrame(), c.frame < 0 ? breathing : c.frame);
        // The last position follows even while the piece settles, so the suppressed travel does
        // not turn into a stretch later.
        EXPECT_EQ(piece->mLastPos, c.to);
        if (c.settle > 0)
        {
            EXPECT_EQ(piece->mSettleTicks, c.settle - 1);
        }
    }

    // The board's 20 for the stretch down runs through the later frames as it decays.
    auto squished = Resting(1);
    squished->mMoveDown = 20.0f;
    EXPECT_EQ(squished->BodyFrame(), 40);
    squished->Update();
    // A stretch keeps 0.93 of itself each tick: 20 becomes 18.6, and the frame is 20 + 18 = 38, or
    // 19 for a fat piece.
    EXPECT_FLOAT_EQ(squished->mMoveDown, 18.6f);
    EXPECT_EQ(squished->BodyFrame(), 38);
    squished->mFatAnchor = true;
    EXPECT_EQ(squished->BodyFrame(), 19);

    // A decay below one pixel ends the stretch and starts the breathing over.
    auto ending = Resting(1);
    // 1.05 x 0.93 is about 0.98, below one pixel, so the stretch becomes 0.
    ending->mMoveUp = 1.05f;
    ending->mPhase = 13.0f;
    ending->mPhaseDir = 1.0f;
    ending->Update();
    EXPECT_EQ(ending->mMoveUp, 0.0f);
    // The phase goes from 13 back to 0 and then takes this tick's breathing step, which leaves
    // exactly one step.
    EXPECT_FLOAT_EQ(ending->mPhase, ending->mPhaseSpeed);

    // A piece with no draw position keeps its stretches and its last position.
    Mopplet unplaced(mBoard.get(), 1);
    // Settling is ruled out, so the missing draw position is the only reason the stretch neither
    // decays nor changes.
    unplaced.mSettleTicks = 0;
    unplaced.mMoveLeft = 5.0f;
    unplaced.Update();
    EXPECT_EQ(unplaced.mMoveLeft, 5.0f);
    EXPECT_EQ(unplaced.mLastPos, Point());
}

// The phase moves by speed x direction. Upwards it wraps and keeps the excess, 19.95 + 0.1 - 20 =
// 0.05; downwards it stops at 0 and turns. With the idle count at 0 the step is a quarter, 0.2 / 4
// = 0.05, while at 150 it is still whole.
TEST_F(PieceTest, BreathingWrapsTurnsAndSlowsInSleep)
{
    struct Case
    {
        const char* name;
        float phase, speed, dir;
        int idle;
        float phaseAfter, dirAfter;
    };
    const Case cases[] = {
        {"wraps at 20", 19.95f, 0.1f, 1.0f, 40000, 0.05f, 1.0f},
        {"turns below 0", 0.05f, 0.1f, -1.0f, 40000, 0.0f, 1.0f},
        {"goes down", 6.0f, 0.1f, -1.0f, 40000, 5.9f, -1.0f},
        {"asleep at a quarter", 5.0f, 0.2f, 1.0f, 0, 5.05f, 1.0f},
        {"drowsy at full speed", 5.0f, 0.2f, 1.0f, 150, 5.2f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mopplet piece(mBoard.get(), 0);
        piece.mPhase = c.phase;
        piece.mPhaseSpeed = c.speed;
        piece.mPhaseDir = c.dir;
        piece.mIdleTicks = c.idle;
        piece.Update();
        // Compared with a tolerance because subtracting 20 from a float near 20 loses the lowest
        // digits.
        EXPECT_NEAR(piece.mPhase, c.phaseAfter, 1e-5f);
        EXPECT_EQ(piece.mPhaseDir, c.dirAfter);
    }
}

TEST_F(PieceTest, EyesOpenWhenTheirCountRunsOut)
{
    Mopplet piece(mBoard.get(), 0);
    piece.mEyesShut = true;
    // A count of 3 keeps the eyes shut through two updates and opens them in the third.
    piece.mEyesShutTicks = 3;
    piece.Update();
    piece.Update();
    EXPECT_TRUE(piece.mEyesShut);
    piece.Update();
    EXPECT_FALSE(piece.mEyesShut);

    // A new idle time opens shut eyes at once, unless a behaviour runs.
    piece.mEyesShut = true;
    piece.ResetIdleTimer();
    EXPECT_FALSE(piece.mEyesShut);
    piece.mBusy = true;
    piece.mEyesShut = true;
    piece.ResetIdleTimer();
    EXPECT_TRUE(piece.mEyesShut);
}

// The count drops before the pupils turn, so the first tick works with 124. The angle is not
// wrapped at 360: 45 ticks of 10 degrees and 8 ticks each of 9 down to 1 add up to 810.
TEST_F(PieceTest, DizzyPupilsWhirlAndSlowToAStop)
{
    // A blink turns the pupils too (one tick in 3500): this seed draws none in these ticks.
    gRandom.Seed(1);
    Mopplet piece(mBoard.get(), 0);
    piece.mLookAngle = 0.0f;
    piece.MakeDizzy();
    EXPECT_EQ(piece.mDizzyTicks, 125);
    std::vector<float> angles;
    for (int tick = 0; tick < 130; ++tick)
    {
        piece.Update();
        angles.push_back(piece.mLookAngle);
    }
    // d = 124 .. 1: min(d / 8, 10) a tick.
    float total = 0.0f;
    for (int d = 124; d >= 1; --d)
        total += static_cast<float>(std::min(d / 8, 10));
    EXPECT_EQ(angles[0], 10.0f);
    EXPECT_EQ(angles[123], total);
    EXPECT_EQ(angles[129], total);
    EXPECT_EQ(piece.mDizzyTicks, 0);
    // Index i belongs to d = 124 - i, so 116 is d = 8. Whole-number division makes the last seven
    // ticks turn nothing.
    EXPECT_EQ(angles[116] - angles[115], 1.0f) << "d = 8 turns one degree";
    EXPECT_EQ(angles[117] - angles[116], 0.0f) << "d = 7 turns none";

    // Shaken again while dizzy: the count starts over.
    piece.MakeDizzy();
    piece.Update();
    piece.MakeDizzy();
    // The count returns to 125 and is not added to the 124 left over.
    EXPECT_EQ(piece.mDizzyTicks, 125);
}

TEST_F(PieceTest, StaringBlinksAndRestartsTheIdleTime)
{
    for (bool busy : {false, true})
    {
        SCOPED_TRACE(busy);
        Mopplet piece(mBoard.get(), 0);
        piece.mBusy = busy;
        piece.mIdleTicks = 10;
        piece.StartStaring();
        EXPECT_TRUE(piece.mStaring);
        EXPECT_GE(piece.mIdleTicks, 30000);
        EXPECT_EQ(piece.mEyesShut, busy) << "a new idle time opens the eyes unless a behaviour runs";
        // The blink is set first and the idle restart follows. For an idle piece the restart opens
        // the eyes at once, yet the count of 25 stays behind.
        EXPECT_EQ(piece.mEyesShutTicks, 25);
        // Lowered again so that StopStaring has to show its own restart.
        piece.mIdleTicks = 10;
        piece.StopStaring();
        EXPECT_FALSE(piece.mStaring);
        EXPECT_GE(piece.mIdleTicks, 30000);
        EXPECT_EQ(piece.mEyesShut, busy);
    }
}

TEST_F(PieceTest, TheHaloCountsFortyTicksAndValuesDecay)
{
    Mopplet piece(mBoard.get(), 0);
    piece.mSuper = true;
    piece.Update();
    EXPECT_EQ(piece.mHaloTicks, 40) << "the first halo comes on the first tick";
    for (int tick = 0; tick < 39; ++tick)
        piece.Update();
    // The count runs from 40 to 1 and is back at 40 in the next tick, so the value 0 is never seen
    // between updates and halos come 40 ticks apart.
    EXPECT_EQ(piece.mHaloTicks, 1);
    piece.Update();
    EXPECT_EQ(piece.mHaloTicks, 40);

    piece.mRaise = 0.5f;
    piece.mMark = 0.015f;
    piece.mJiggle = 1.0f;
    piece.Update();
    // Raise and mark lose 0.01 a tick, the jiggle 0.02. The mark stops at 0 where 0.005 - 0.01
    // would be negative.
    EXPECT_FLOAT_EQ(piece.mRaise, 0.49f);
    EXPECT_FLOAT_EQ(piece.mMark, 0.005f);
    EXPECT_FLOAT_EQ(piece.mJiggle, 0.98f);
    piece.Update();
    EXPECT_EQ(piece.mMark, 0.0f);
}

TEST_F(PieceTest, AFatPartNeverUpdates)
{
    auto piece = Resting(3);
    // Each field set below would change in an ordinary piece's update: the zoom would shrink, the
    // dizziness count down and the move cause a stretch.
    piece->mFatPart = true;
    piece->mLockZoom = 60.0f;
    piece->mDizzyTicks = 100;
    piece->mJiggle = 1.0f;
    const float phase = piece->mPhase;
    MoveTo(*piece, Point(80.0f, 160.0f));
    piece->Update();
    EXPECT_EQ(piece->mLockZoom, 60.0f);
    EXPECT_EQ(piece->mDizzyTicks, 100);
    EXPECT_EQ(piece->mJiggle, 1.0f);
    EXPECT_EQ(piece->mPhase, phase);
    EXPECT_EQ(piece->mMoveDown, 0.0f);
}

// Records who the board's under-effects were told of.
class HaloProbe : public Object
{
public:
    explicit HaloProbe(std::vector<Object*>& told) : mTold(told) {}
    void Notify(Object* sender) override { mTold.push_back(sender); }
    // A reference to the test's own vector, which must outlive the probe.
    std::vector<Object*>& mTold;
};

TEST_F(PieceTest, ADeletedPieceLeavesNoHoverAndEndsItsHalos)
{
    std::vector<Object*> told;
    mBoard->mUnderEffects.Add(new HaloProbe(told));
    auto* piece = new Mopplet(mBoard.get(), 6);
    piece->AddDrawPosition(Point(0, 0));
    // Two draw positions, yet one notice is expected: the board's effects are told once for the
    // piece, not once for each place it is drawn.
    piece->AddDrawPosition(Point(480, 0));
    mBoard->mHoverPiece = piece;
    delete piece;
    EXPECT_EQ(mBoard->mHoverPiece, nullptr);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], piece);

    // Another piece's end leaves the hover piece alone.
    Mopplet hovered(mBoard.get(), 1);
    mBoard->mHoverPiece = &hovered;
    delete new Mopplet(mBoard.get(), 2);
    EXPECT_EQ(mBoard->mHoverPiece, &hovered);
    // Both lines undo what would outlast the test body: the hover pointer to a local piece, and
    // the probe that writes into the local vector.
    mBoard->mHoverPiece = nullptr;
    mBoard->mUnderEffects.DeleteAll();
}

} // namespace
