// Locks and graces, the slots' counters and shake, hints (the move search with and without locks, the
// edge a fat piece may not cross, HintWraps, a standing group), the idle prompts, the move preview with
// its hold, and the doors.
#include "BoardFixture.h"
#include "screens/ScreenDriver.h"

#include "engine/App.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

namespace board_test
{
namespace
{

using BoardLocks = BoardFixture;
using BoardHints = BoardFixture;
using BoardPreview = BoardFixture;

// The draws the next call of gRandom.Get(n) will give, without moving the generator.
int NextDraw(int n)
{
    Random probe = gRandom;
    return probe.Get(n);
}

// In the classic game a grace shields the next lock roll; a released drag uses it up.
TEST_F(BoardLocks, AGraceShieldsTheClassicGame)
{
    Layout(NoMove());
    mBoard->mChanceToLock = 100;
    mBoard->mAllowedLocks = 5;
    mHost->mFill = 60.0f;
    mBoard->AddLockGrace(1);
    mBoard->MaybeLockPiece();
    EXPECT_EQ(mBoard->CountLockedPieces(), 0);
    DragRow(1, 0, 20);
    EXPECT_EQ(mBoard->mLockGrace, 0);
    mBoard->MaybeLockPiece();
    // The roll came; with only one draw a lock may still miss a fat piece, never here.
    EXPECT_EQ(mBoard->CountLockedPieces(), 1);
    EXPECT_TRUE(mHost->mLockedThisGame);
    EXPECT_EQ(mHost->mLevelsWithoutLock, 0);
}

// In the speed game graces never stop the roll; every grace given, the hint's -3 too, holds the bar.
TEST_F(BoardLocks, TheSpeedGameHoldsItsBarOnEveryGrace)
{
    Modes speed;
    speed.speed = true;
    MakeHost(speed);
    Layout(NoMove());
    mBoard->mChanceToLock = 100;
    mBoard->mAllowedLocks = 5;
    mHost->mFill = 60.0f;
    mBoard->AddLockGrace(1);
    EXPECT_EQ(mHost->mSpeedBarHold, 100);
    mHost->mSpeedBarHold = 0;
    mBoard->AddLockGrace(-3);
    EXPECT_EQ(mHost->mSpeedBarHold, 100);
    EXPECT_EQ(mBoard->mLockGrace, 0);
    mBoard->mLockGrace = 1;
    mBoard->MaybeLockPiece();
    EXPECT_EQ(mBoard->CountLockedPieces(), 1);
}

// The chance grows with the bar below 50: 20 percent at a fill of 25 locks on draws 0..10.
TEST_F(BoardLocks, TheChanceGrowsWithTheBar)
{
    bool seenLock = false;
    bool seenMiss = false;
    for (int seed = 1; seed < 400 && !(seenLock && seenMiss); ++seed)
    {
        MakeHost(Modes(), seed);
        Layout(NoMove());
        mBoard->mChanceToLock = 20;
        mBoard->mAllowedLocks = 5;
        mHost->mFill = 25.0f;
        const int draw = NextDraw(100);
        if (draw != 10 && draw != 11)
            continue;
        mBoard->MaybeLockPiece();
        EXPECT_EQ(mBoard->CountLockedPieces(), draw <= 10 ? 1 : 0) << draw;
        (draw <= 10 ? seenLock : seenMiss) = true;
    }
    EXPECT_TRUE(seenLock && seenMiss);
}

// At the limit no roll adds a lock; the speed bar's persistent lock comes regardless. A board of only fat
// and locked pieces: the plain lock gives up after one draw, the persistent one after 151.
TEST_F(BoardLocks, LimitsAndDraws)
{
    Layout(NoMove());
    mBoard->mChanceToLock = 100;
    mBoard->mAllowedLocks = 1;
    mHost->mFill = 60.0f;
    At(0, 0)->Lock();
    mBoard->MaybeLockPiece();
    EXPECT_EQ(mBoard->CountLockedPieces(), 1);
    mBoard->LockRandomPiece(true);
    EXPECT_EQ(mBoard->CountLockedPieces(), 2);

    MakeFat(2, 2);
    for (int i = 0; i < Board::kCells; ++i)
        if (!mBoard->mGrid[i]->mFatAnchor && !mBoard->mGrid[i]->mFatPart)
            mBoard->mGrid[i]->Lock();
    for (bool persistent : {false, true})
    {
        Random expected = gRandom;
        for (int i = 0; i < (persistent ? 302 : 2); ++i)
            expected.Next();
        mBoard->LockRandomPiece(persistent);
        EXPECT_EQ(gRandom.Next(), expected.Next()) << persistent;
    }
}

// The grace a lock brings: always below level 8, with chance (n - 1) / n from 8 to 16, never above.
TEST_F(BoardLocks, TheGraceOfALockFollowsTheLevel)
{
    for (int level : {3, 9, 17})
    {
        SCOPED_TRACE(level);
        MakeHost(Modes(), level);
        Layout(NoMove());
        mHost->mLevel = level;
        mHost->mLockChanceFactor = 0;
        mBoard->mLockGrace = 0;
        // The lock's own draws (cell, sound rate), the second roll's, then the grace's.
        Random probe = gRandom;
        probe.Get(6);
        probe.Get(6);
        // The lock restarts the piece's idle time.
        probe.Get(60000);
        probe.GetFloat();
        if (level > 6)
            probe.Get(100);
        const bool expected = level < 8 || (level <= 16 && probe.Get(18 - level) > 0);
        mBoard->LockRandomPiece(true);
        EXPECT_EQ(mBoard->mLockGrace, expected ? 1 : 0);
    }
}

// Three locked pieces popped by one move pay 250, 500 and 750 and trophy 14; each matched or fat lock
// bursts (a grace and, at the lock limit, lock-free moves), a blasted one only counts.
TEST_F(BoardLocks, LockedPopsPayAndBurst)
{
    Groups(With(NoMove(), {{0, 5, '7'}, {1, 5, '7'}, {2, 5, '7'}}));
    mHost->mTrophiesAllowed = true;
    mBoard->mAllowedLocks = 1;
    for (int x = 0; x < 3; ++x)
        At(x, 5)->Lock();
    mBoard->mEvaluatingMove = true;
    EXPECT_TRUE(mBoard->TestCellMatch(0, 5));
    EXPECT_EQ(Score(), 30 + 250 + 500 + 750);
    EXPECT_EQ(mHost->mPendingTrophies, std::vector<int>({14}));
    EXPECT_GE(mBoard->mLockFreeMoves, 4);
    EXPECT_LE(mBoard->mLockFreeMoves, 7);
    EXPECT_EQ(mHost->mTotalPopped, 3);

    // A locked plain piece in a blast counts, without a burst.
    MakeHost(Modes(), 4);
    Groups(With(NoMove(), {{0, 0, '7'}, {1, 0, '7'}, {2, 0, '7'}}));
    At(1, 0)->mSuper = true;
    At(1, 1)->Lock();
    mBoard->mAllowedLocks = 0;
    mBoard->mEvaluatingMove = true;
    EXPECT_TRUE(mBoard->TestCellMatch(0, 0));
    mBoard->mLockFreeMoves = 0;
    mBoard->PopPending();
    EXPECT_EQ(mBoard->mLockedPops, 1);
    EXPECT_EQ(mBoard->mLockFreeMoves, 0);
    EXPECT_EQ(Score(), 30 + 250);
}

// Two supers in one pass shake the screen for 25 below cascade 5, a third raises it to 50; from cascade
// 5 nothing shakes.
TEST_F(BoardLocks, SupersShakeTheScreen)
{
    struct Case
    {
        int chain;
        int supers;
        float shake;
    };
    const Case cases[] = {{4, 1, 0.0f}, {4, 2, 25.0f}, {4, 3, 50.0f}, {5, 3, 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.chain * 10 + c.supers);
        MakeHost(Modes(), 9);
        Layout(NoMove());
        mGame->mScreenShake = 0.0f;
        mBoard->mChain = c.chain;
        mBoard->mSupersExploded = 0;
        // The profile's total goes on from the earlier games.
        const int before = mHost->mTotalPoppedSupers;
        for (int i = 0; i < c.supers; ++i)
            mBoard->ExplodeSuper(Point(static_cast<float>(i), 0.0f));
        EXPECT_EQ(mGame->mScreenShake, c.shake);
        EXPECT_EQ(mHost->mTotalPoppedSupers - before, c.supers);
    }
}

// A board whose only move runs through a locked row: the hint search finds nothing, the refill's search
// finds the move, and the move check asks for the no-moves handling.
TEST_F(BoardHints, LocksHideMovesFromHintsOnly)
{
    Layout(NoMove());
    EXPECT_FALSE(mBoard->HasPossibleMove());
    EXPECT_EQ(mBoard->FindHintMove().first.x, -1.0f);

    SetColours(With(NoMove(), {{0, 3, '7'}, {5, 4, '7'}, {5, 5, '7'}}));
    const Line move = mBoard->FindHintMove();
    EXPECT_EQ(move.first, Point(0.0f, 240.0f));
    EXPECT_EQ(move.second, Point(400.0f, 240.0f));
    At(2, 3)->Lock();
    EXPECT_EQ(mBoard->FindHintMove().first.x, -1.0f);
    EXPECT_TRUE(mBoard->HasPossibleMove());
    mBoard->mMoveCheckPending = true;
    mBoard->mLockBump = true;
    mBoard->CheckForMoves();
    EXPECT_FALSE(mBoard->mMoveCheckPending);
    EXPECT_FALSE(mBoard->mLockBump);
    // The no-moves handling: a grace, the preview stopped.
    EXPECT_EQ(mBoard->mLockGrace, 1);
}

// A group already standing has no piece to move: the search looks past it, whatever the order of its
// lines; a line through it that keeps it is a move. With that line locked the move check waits.
TEST_F(BoardHints, AStandingGroupIsNoMove)
{
    for (int seed = 1; seed <= 10; ++seed)
    {
        MakeHost(Modes(), seed);
        Groups(With(NoMove(), {{0, 0, '7'}, {0, 1, '7'}, {0, 2, '7'}}));
        const Line move = mBoard->FindHintMove();
        ASSERT_NE(move.first.x, -1.0f) << seed;
        EXPECT_EQ(move.first.x, 0.0f);
        EXPECT_EQ(move.second.x, 0.0f);
        const Mopplet* piece = At(0, static_cast<int>(move.first.y) / 80);
        EXPECT_EQ(piece->mColor, 7);
    }
    At(0, 3)->Lock();
    const Line locked = mBoard->FindHintMove();
    EXPECT_EQ(locked.first.x, -1.0f) << locked.first.x << "," << locked.first.y << " -> " << locked.second.x
                                     << "," << locked.second.y;
    mBoard->mMoveCheckPending = true;
    mBoard->CheckForMoves();
    EXPECT_TRUE(mBoard->mMoveCheckPending);
    EXPECT_EQ(mBoard->mLockGrace, 0);
}

// Stepping the fat piece's rows left from column 1, the first position with a group has it across the edge
// (anchor in column 5): the hint offers the next one, anchor in column 4.
TEST_F(BoardHints, AFatPieceNeverCrossesTheEdge)
{
    Groups(With(NoMove(), {{1, 2, '7'}, {2, 2, '7'}, {1, 3, '7'}, {2, 3, '7'}, {4, 1, '7'}, {5, 1, '7'}}));
    MakeFat(1, 2);
    ASSERT_FALSE(mBoard->FindMatches(nullptr, true));
    // Row 1 would carry the pair over the fat piece.
    At(0, 1)->Lock();
    mBoard->RotateRow(-1, 2);
    mBoard->RotateRow(-1, 3);
    mBoard->RotateRow(-1, 2);
    mBoard->RotateRow(-1, 3);
    ASSERT_TRUE(mBoard->FindMatches(nullptr, true));
    mBoard->RotateRow(2, 2);
    mBoard->RotateRow(2, 3);
    for (int seed = 1; seed <= 5; ++seed)
    {
        gRandom.Seed(seed);
        const Line move = mBoard->FindHintMove();
        EXPECT_EQ(move.first, Point(120.0f, 200.0f));
        EXPECT_EQ(move.second, Point(360.0f, 200.0f));
        EXPECT_TRUE(mBoard->mHintIsFat);
        EXPECT_FALSE(mBoard->HintWraps(move.first, move.second));
    }
}

// A fat piece's hint starts and ends at the centre of its 2 x 2 area.
TEST_F(BoardHints, AFatHintPointsAtTheMiddleOfThePiece)
{
    Groups(With(NoMove(), {{2, 2, '7'}, {3, 2, '7'}, {2, 3, '7'}, {3, 3, '7'}, {0, 4, '7'}, {1, 4, '7'}}));
    MakeFat(2, 2);
    ASSERT_FALSE(mBoard->FindMatches(nullptr, true));
    // Row 4 would move the pair under the fat piece.
    At(4, 4)->Lock();
    const Line move = mBoard->FindHintMove();
    ASSERT_NE(move.first.x, -1.0f);
    EXPECT_TRUE(mBoard->mHintIsFat);
    EXPECT_EQ(move.first, Point(200.0f, 200.0f));
    EXPECT_EQ(static_cast<int>(move.second.x) % 80, 40);
}

// HintWraps: the fat piece along the move's line, by its anchor's cell, would leave the board.
TEST_F(BoardHints, HintWrapsTellsWhetherAFatPieceCrossesTheEdge)
{
    Layout(NoMove());
    MakeFat(1, 2);
    struct Case
    {
        Point from;
        Point to;
        bool wraps;
    };
    const Case cases[] = {
        {Point(120.0f, 200.0f), Point(280.0f, 200.0f), false}, // anchor 1 -> 3
        {Point(120.0f, 200.0f), Point(-120.0f, 200.0f), true}, // anchor 1 -> -2
        {Point(0.0f, 160.0f), Point(400.0f, 160.0f), true},    // a piece in front: anchor 1 + 5 = 6
        {Point(0.0f, 160.0f), Point(160.0f, 160.0f), false},   // anchor 1 + 2 = 3
        {Point(400.0f, 240.0f), Point(240.0f, 240.0f), true},  // a part's row, walking left from column 5
        {Point(0.0f, 0.0f), Point(160.0f, 0.0f), false},       // no fat piece on the line
        {Point(120.0f, 200.0f), Point(120.0f, -120.0f), true}, // up by 4 from row 2
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.from.x + c.to.x + c.from.y);
        EXPECT_EQ(mBoard->HintWraps(c.from, c.to), c.wraps);
    }
}

// The scripted players drag the hint as a mouse would. Rows 2 and 3 carry a fat piece on their left edge;
// the 1s of column 2 meet the column's 1s only four steps right, which the hint names as two steps left,
// where the fat piece cannot go: the drag takes the way round, and every seed's hint is kept.
TEST_F(BoardHints, TheHintDraggedAsTheMouseDoesIsKept)
{
    bool wrapped = false;
    for (int seed = 1; seed <= 6; ++seed)
    {
        SCOPED_TRACE(seed);
        Groups(With(NoMove(), {{0, 2, '7'}, {2, 3, '1'}, {0, 4, '1'}}));
        MakeFat(0, 2);
        ASSERT_FALSE(mBoard->FindMatches(nullptr, true));
        gRandom.Seed(seed);
        const Line hint = mBoard->FindHintMove();
        wrapped = wrapped || mBoard->HintWraps(hint.first, hint.second);
        gRandom.Seed(seed);
        const std::vector<screen_driver::Message> drag = screen_driver::HintDrag(*mBoard);
        ASSERT_FALSE(drag.empty());
        const auto local = [](int32_t l, int32_t (*axis)(int32_t), float scale, int origin)
        { return static_cast<int>(std::floor(static_cast<float>(axis(l)) / scale)) - origin; };
        gApp->mCaptureGadget = nullptr;
        const int movesBefore = mBoard->mMovesMade;
        for (const screen_driver::Message& m : drag)
        {
            const int x = local(m.lParam, plat::PointX, gGraphics.mScaleWidth, Board::kLeft);
            const int y = local(m.lParam, plat::PointY, gGraphics.mScaleHeight, Board::kTop);
            if (m.msg == plat::WM_LBUTTONDOWN)
                mBoard->HandleMouseDown(x, y, kButtonLeft);
            else if (m.msg == plat::WM_LBUTTONUP)
                mBoard->HandleMouseUp(x, y, kButtonLeft);
            else if (m.wParam == plat::MK_LBUTTON)
                mBoard->HandleMouseDrag(x, y);
        }
        gApp->mCaptureGadget = nullptr;
        EXPECT_EQ(mBoard->mMovesMade, movesBefore + 1);
        ASSERT_TRUE(RunToRest());
    }
    EXPECT_TRUE(wrapped);
}

// Showing the hint again after a failed move repeats the stored one without a new search.
TEST_F(BoardHints, ShowHintAgainRepeatsTheStoredHint)
{
    Layout(With(NoMove(), {{0, 3, '7'}, {5, 4, '7'}, {5, 5, '7'}}));
    mBoard->ShowHint();
    const Line stored = mBoard->mStoredHint;
    EXPECT_EQ(stored.first, Point(0.0f, 240.0f));
    const Random before = gRandom;
    mBoard->ShowHintAgain();
    Random after = gRandom;
    Random expected = before;
    EXPECT_EQ(after.Next(), expected.Next());
    EXPECT_EQ(mBoard->mStoredHint.first, stored.first);
    // A matching move forgets it.
    DragRow(3, 0, -80);
    EXPECT_EQ(mBoard->mStoredHint.first.x, -1.0f);
    EXPECT_EQ(mBoard->mMovesMade, 1);
}

// Idle prompts: the hint button flashes at 15, 25 and 45 seconds, a piece with a move rolls its eyes at
// 20 seconds; the count starts again after 5000.
TEST_F(BoardHints, IdlePromptsFollowTheIdleCount)
{
    Modes tips;
    tips.showTips = true;
    MakeHost(tips);
    Layout(With(NoMove(), {{0, 3, '7'}, {5, 4, '7'}, {5, 5, '7'}}));
    mBoard->mIdleCount = 0;
    Tick(1500);
    EXPECT_EQ(mBoard->mIdleCount, 1500);
    EXPECT_EQ(mHost->mHintFlashTimer, 199);
    Tick(500);
    EXPECT_EQ(mBoard->mHintPiece, At(0, 3));
    EXPECT_EQ(mBoard->mHintPieceTimer, 120);
    const float angle = At(0, 3)->mLookAngle;
    Tick(10);
    EXPECT_FLOAT_EQ(At(0, 3)->mLookAngle, angle + 30.0f);
    Tick(110);
    EXPECT_EQ(mBoard->mHintPiece, nullptr);
    mBoard->mIdleCount = 4999;
    Tick(2);
    EXPECT_EQ(mBoard->mIdleCount, 0);

    // Not in an expert game.
    Modes expert;
    expert.expert = true;
    expert.showTips = true;
    MakeHost(expert);
    Settle();
    Tick(10);
    EXPECT_EQ(mBoard->mIdleCount, 0);
}

class PreviewHost : public BoardFixture
{
protected:
    // Row 1 held at dx: a move of one cell to the right there makes a group of three.
    void HoldRow(int dx)
    {
        Layout(With(NoMove(), {{0, 1, '7'}, {1, 2, '7'}, {1, 3, '7'}}));
        gApp->mCaptureGadget = nullptr;
        mBoard->HandleMouseDown(40, 120, kButtonLeft);
        mBoard->HandleMouseDrag(43, 120);
        for (int x = 43 + 10; x <= 43 + dx; x += 10)
            mBoard->HandleMouseDrag(x, 120);
        if ((dx % 10) != 0)
            mBoard->HandleMouseDrag(43 + dx, 120);
        ASSERT_EQ(mBoard->mRowOffset[1], static_cast<float>(dx));
    }
    void Release() { mBoard->HandleMouseUp(0, 0, kButtonLeft); }
};

// Held 20 px past a cell (assistance off) the preview comes 29 updates after the last move; 45 px past
// it never does.
TEST_F(PreviewHost, ThePreviewWaitsForAStillLine)
{
    for (int dx : {100, 125})
    {
        SCOPED_TRACE(dx);
        MakeHost(Modes(), 8);
        mBoard->mAssist = false;
        HoldRow(dx);
        mBoard->mBeginnerMoves = 0;
        mBoard->mRowSparkleTimer = 30;
        Tick(28);
        EXPECT_TRUE(mBoard->mPreviewPieces.empty());
        Tick(1);
        EXPECT_EQ(mBoard->mPreviewPieces.size(), dx == 100 ? 3u : 0u);
        if (dx == 100)
        {
            EXPECT_GT(At(0, 1)->mJiggle, 0.9f);
            EXPECT_GT(At(1, 2)->mRaise, 0.0f);
        }
        Release();
    }
}

// With assistance the preview comes after one update, clicks the line to the exact cell and holds the
// cursor 40 updates during the first three matching moves, 2 afterwards; drag steps meanwhile put the
// pointer back.
TEST_F(PreviewHost, AssistanceClicksIntoPlaceAndHoldsTheCursor)
{
    for (int beginner : {3, 0})
    {
        SCOPED_TRACE(beginner);
        MakeHost(Modes(), 8);
        mBoard->mAssist = true;
        HoldRow(90);
        mBoard->mBeginnerMoves = beginner;
        mBoard->mRowSparkleTimer = beginner > 0 ? 2 : 30;
        mBoard->mRowReactTimer = 2;
        mBoard->mHeldCursor = {400, 300};
        Tick(1);
        EXPECT_EQ(mBoard->mPreviewPieces.size(), 3u);
        if (beginner > 0)
        {
            EXPECT_EQ(mBoard->mRowOffset[1], 80.0f);
            EXPECT_EQ(mBoard->mCursorHold, 40);
            plat::OverridePointerPosition(true, 0, 0);
            mBoard->HandleMouseDrag(43 + 100, 120);
            const auto warps = plat::TakePointerWarps();
            ASSERT_EQ(warps.size(), 1u);
            EXPECT_EQ(warps[0].screenX, 400);
            EXPECT_EQ(warps[0].screenY, 300);
            plat::OverridePointerPosition(false);
            EXPECT_EQ(mBoard->mRowOffset[1], 80.0f);
        }
        else
            EXPECT_EQ(mBoard->mCursorHold, 0);
        Release();
    }
    // Without beginner moves but with assistance the hold is 2.
    MakeHost(Modes(), 8);
    mBoard->mAssist = true;
    HoldRow(90);
    mBoard->mBeginnerMoves = 0;
    mBoard->mRowSparkleTimer = 2;
    Tick(1);
    EXPECT_EQ(mBoard->mCursorHold, 2);
    Release();
}

// A drag step more than 25 px from where the sparkle started kills the sparkles (tag 1002).
TEST_F(PreviewHost, MovingAwayKillsTheSparkles)
{
    MakeHost(Modes(), 8);
    HoldRow(100);
    auto* sparkle = new Object();
    sparkle->mTag = 1002;
    auto* other = new Object();
    mHost->mEffects.Add(sparkle);
    mHost->mEffects.Add(other);
    mBoard->mSparklePoint = mBoard->mLastDragPoint;
    mBoard->HandleMouseDrag(static_cast<int>(mBoard->mLastDragPoint.x) + 20, 120);
    EXPECT_FALSE(sparkle->mKilled);
    mBoard->HandleMouseDrag(static_cast<int>(mBoard->mSparklePoint.x) + 26, 120);
    EXPECT_TRUE(sparkle->mKilled);
    EXPECT_FALSE(other->mKilled);
    Release();
}

// The doors: closing by 2 an update while the level-up popup is open, reopening by 5 once it is gone;
// no group is tested while they are not open.
TEST_F(BoardLocks, DoorsCloseForTheLevelUpAndOpenAfterIt)
{
    Groups(With(NoMove(), {{0, 0, '7'}, {1, 0, '7'}, {2, 0, '7'}}));
    int popup = 0;
    mHost->mLevelupPopup = reinterpret_cast<Levelup*>(&popup);
    const float idle = At(3, 3)->mIdleTicks;
    mBoard->StartHide();
    EXPECT_TRUE(mBoard->mDoorsClosing);
    EXPECT_NE(At(3, 3)->mIdleTicks, idle);
    Tick();
    EXPECT_EQ(mBoard->mDoorGap, 263.0f);
    EXPECT_FALSE(mBoard->TestCellMatch(0, 0));
    Tick(200);
    EXPECT_EQ(mBoard->mDoorGap, 0.0f);
    EXPECT_FALSE(mBoard->mDoorsClosing);
    mHost->mLevelupPopup = nullptr;
    Tick();
    EXPECT_EQ(mBoard->mDoorGap, 5.0f);
    Tick(60);
    EXPECT_EQ(mBoard->mDoorGap, 265.0f);
    EXPECT_TRUE(mBoard->TestCellMatch(0, 0));

    mBoard->StartReveal();
    EXPECT_TRUE(mBoard->mIntroActive);
    Tick(13);
    EXPECT_EQ(mBoard->mIntroState, 1);
    EXPECT_EQ(mBoard->mIntroTimer, 100);
    Tick(100);
    EXPECT_EQ(mBoard->mIntroState, 2);
    Tick(30);
    EXPECT_FALSE(mBoard->mIntroActive);
    EXPECT_EQ(mBoard->mIntroAlpha, 0.0f);
}

} // namespace
} // namespace board_test
