// The board's rules over built boards: cells and wrap, the first settling, dragging with its snap and
// limits, worked scores, cascades and combinations, trophies, supers, refills and fat pieces.
#include "BoardFixture.h"

#include "engine/App.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace board_test
{
namespace
{

using BoardRules = BoardFixture;

TEST_F(BoardRules, WrapTakesEveryIntegerIntoTheBoard)
{
    const std::pair<int, int> cases[] = {{-1, 5}, {6, 0}, {-7, 5}, {12, 0}, {-6, 0}, {3, 3}, {11, 5}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(Board::Wrap(in), out) << in;
}

TEST_F(BoardRules, ConstructionPlacesTheBoardWithOpenDoors)
{
    EXPECT_EQ(mBoard->mRect, Rect(255.0f, 57.0f, 480.0f, 480.0f));
    EXPECT_EQ(mBoard->mDoorGap, 265.0f);
    EXPECT_TRUE(mBoard->mSettling);
    EXPECT_TRUE(mBoard->mNeedRefill);
    EXPECT_EQ(mBoard->mPieces.Count(), 36);
    EXPECT_STREQ(mBoard->mTypeName, "Board");
    EXPECT_EQ(mBoard->mBeginnerMoves, 3);
    EXPECT_EQ(mBoard->mStoredHint.first.x, -1.0f);
    EXPECT_EQ(mBoard->mParent, mHost);
    // Bank 1 of colour 3, bank 2 of colour 7.
    EXPECT_EQ(mBoard->mColors[1][3], Color(1.0f, 0.75f, 0.1f, 1.0f));
    EXPECT_EQ(mBoard->mColors[2][7], Color(0.65f, 1.0f, 1.0f, 1.0f));
}

// Over many seeds the first update ends with a full grid, nothing falling and no group, and the busy
// count 0; the pieces manager holds exactly the grid's pieces.
TEST_F(BoardRules, FirstSettlingLeavesAFullBoardWithoutGroups)
{
    for (int seed = 1; seed <= 40; ++seed)
    {
        MakeHost(Modes(), seed);
        Settle();
        EXPECT_TRUE(mBoard->mFalling.empty()) << seed;
        EXPECT_FALSE(mBoard->HasEmptyCell()) << seed;
        EXPECT_FALSE(mBoard->FindMatches(nullptr, true)) << seed;
        EXPECT_EQ(mBoard->BusyCount(), 0) << seed;
        EXPECT_EQ(mBoard->mPieces.Count(), 36) << seed;
        EXPECT_EQ(mHost->mScore, 0) << seed;
    }
}

// With tips on, the settled board holds the planted move: the pair, and a third piece of its colour
// whose row dragged to the stored column makes a group.
TEST_F(BoardRules, ThePlantedFirstHintIsAMove)
{
    for (int seed = 1; seed <= 20; ++seed)
    {
        Modes modes;
        modes.showTips = true;
        MakeHost(modes, seed);
        Settle();
        const Line hint = mBoard->mStoredHint;
        ASSERT_NE(hint.first.x, -1.0f) << seed;
        EXPECT_EQ(hint.first.y, hint.second.y);
        EXPECT_FALSE(mBoard->FindMatches(nullptr, true));
        const int row = static_cast<int>(hint.first.y) / 80;
        const int steps = (static_cast<int>(hint.second.x) - static_cast<int>(hint.first.x)) / 80;
        ASSERT_GT(steps, 0);
        for (int i = 0; i < steps; ++i)
            mBoard->RotateRow(1, row);
        EXPECT_TRUE(mBoard->FindMatches(nullptr, true)) << seed;
    }
}

// Offsets snap to the nearest whole cell, a half cell rounding away from 0; a rotation that makes a group
// stays with its offset 0 at once, any other glides back to the old cells.
TEST_F(BoardRules, ReleaseSnapsToTheNearestCell)
{
    struct Case
    {
        int dx;
        bool matched;
    };
    const Case cases[] = {{39, false}, {40, true}, {-39, false}, {-40, true}, {119, true}, {120, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dx);
        MakeHost(Modes(), 3);
        Layout(With(NoMove(), {{0, 0, '7'}, {1, 1, '7'}, {1, 2, '7'}, {5, 1, '7'}, {5, 2, '7'}}));
        const auto before = Colours(*mBoard);
        DragRow(0, 0, c.dx);
        EXPECT_EQ(mBoard->mMovesMade, c.matched ? 1 : 0);
        EXPECT_EQ(Score(), c.matched ? 30 : 0);
        if (c.matched)
        {
            EXPECT_EQ(mBoard->mRowOffset[0], 0.0f);
            EXPECT_FALSE(mBoard->mRowsSettling);
            EXPECT_TRUE(mBoard->mNeedRefill);
            EXPECT_TRUE(mBoard->HasEmptyCell());
        }
        else
        {
            EXPECT_EQ(Colours(*mBoard), before);
            EXPECT_TRUE(mBoard->mRowsSettling);
            EXPECT_EQ(mBoard->mRowOffset[0], static_cast<float>(c.dx));
            EXPECT_FALSE(mHost->mNoBadMove);
            // 0.9 an update until below one pixel.
            Tick();
            EXPECT_FLOAT_EQ(mBoard->mRowOffset[0], c.dx * 0.9f);
            ASSERT_TRUE(RunToRest(200));
            EXPECT_EQ(mBoard->mRowOffset[0], 0.0f);
            EXPECT_EQ(mHost->mScoreStates.size(), 0u);
        }
    }
}

TEST_F(BoardRules, ATieStartsAColumnDragAndMoreSideways)
{
    Layout(NoMove());
    DragPath(200, 200, {{203, 203}});
    EXPECT_FALSE(mBoard->mDraggingRows);
    EXPECT_EQ(mBoard->mDragIndex[0], 2);
    EXPECT_TRUE(mBoard->mColumnsSettling || mBoard->mColumnOffset[2] == 0.0f);
    ASSERT_TRUE(RunToRest());
    gApp->mCaptureGadget = nullptr;
    mBoard->HandleMouseDown(200, 200, kButtonLeft);
    mBoard->HandleMouseDrag(204, 203);
    EXPECT_TRUE(mBoard->mDraggingRows);
    EXPECT_EQ(mBoard->mDragIndex[0], 2);
    mBoard->HandleMouseUp(204, 203, kButtonLeft);
}

// A fat piece drags both its lines within the range that keeps it whole; a lock limits a line to 10 px,
// the first step at the limit clanks and flashes, pushing on does nothing more.
TEST_F(BoardRules, DragLimitsComeFromFatPiecesAndLocks)
{
    struct Case
    {
        int anchorX;
        int pressRow;
        float min;
        float max;
        int second;
    };
    const Case cases[] = {{2, 2, -160.0f, 160.0f, 3},
                          {2, 3, -160.0f, 160.0f, 2},
                          {0, 2, 0.0f, 320.0f, 3},
                          {4, 3, -320.0f, 0.0f, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.anchorX);
        MakeHost(Modes(), 5);
        Layout(NoMove());
        MakeFat(c.anchorX, 2);
        gApp->mCaptureGadget = nullptr;
        const int y = c.pressRow * 80 + 40;
        mBoard->HandleMouseDown(100, y, kButtonLeft);
        mBoard->HandleMouseDrag(104, y);
        EXPECT_TRUE(mBoard->mDraggingRows);
        EXPECT_EQ(mBoard->mDragCount, 2);
        EXPECT_EQ(mBoard->mDragIndex[1], c.second);
        EXPECT_EQ(mBoard->mDragMin, c.min);
        EXPECT_EQ(mBoard->mDragMax, c.max);
        for (int x = 114; x < 600; x += 10)
            mBoard->HandleMouseDrag(x, y);
        EXPECT_EQ(mBoard->mRowOffset[2], c.max);
        EXPECT_EQ(mBoard->mRowOffset[3], c.max);
        mBoard->ReleaseDrag();
        mBoard->HandleMouseUp(0, 0, kButtonLeft);
    }

    MakeHost(Modes(), 6);
    Layout(NoMove());
    At(3, 1)->Lock();
    gApp->mCaptureGadget = nullptr;
    mBoard->HandleMouseDown(40, 120, kButtonLeft);
    mBoard->HandleMouseDrag(43, 120);
    EXPECT_EQ(mBoard->mLockFlashTimer, 160);
    EXPECT_EQ(mBoard->mLockFlashKind, 1);
    EXPECT_EQ(mBoard->mLockFlashCell, Point(3.0f, 1.0f));
    mBoard->HandleMouseDrag(50, 120);
    EXPECT_FALSE(mBoard->mLockBump);
    mBoard->HandleMouseDrag(60, 120);
    EXPECT_EQ(mBoard->mRowOffset[1], 10.0f);
    EXPECT_TRUE(mBoard->mLockBump);
    EXPECT_EQ(mBoard->mLockFlashTimer, 40);
    mBoard->mLockFlashTimer = 7;
    mBoard->HandleMouseDrag(90, 120);
    EXPECT_EQ(mBoard->mRowOffset[1], 10.0f);
    EXPECT_EQ(mBoard->mLockFlashTimer, 7);
    mBoard->HandleMouseUp(90, 120, kButtonLeft);
}

TEST_F(BoardRules, ALineWithAnEmptyCellNeverDrags)
{
    Layout(NoMove());
    mBoard->RemoveCellPiece(4, 1, true);
    gApp->mCaptureGadget = nullptr;
    mBoard->HandleMouseDown(40, 120, kButtonLeft);
    for (int x = 43; x < 200; x += 10)
        mBoard->HandleMouseDrag(x, 120);
    EXPECT_FALSE(mBoard->mDraggingRows);
    EXPECT_EQ(mBoard->mRowOffset[1], 0.0f);
    mBoard->HandleMouseUp(200, 120, kButtonLeft);
    EXPECT_EQ(mBoard->mMovesMade, 0);
}

// More than five quick reversals make every piece of the dragged line dizzy; five do not.
TEST_F(BoardRules, ShakingALineMakesItsPiecesDizzy)
{
    for (int reversals : {5, 6})
    {
        SCOPED_TRACE(reversals);
        MakeHost(Modes(), 7);
        Layout(NoMove());
        std::vector<std::pair<int, int>> path = {{43, 200}, {53, 200}};
        for (int i = 0; i < reversals; ++i)
            path.emplace_back(i % 2 == 0 ? 43 : 53, 200);
        DragPath(40, 200, path);
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(At(x, 2)->mDizzyTicks > 0, reversals == 6) << x;
        EXPECT_EQ(At(0, 1)->mDizzyTicks, 0);
    }
}

// A press made while cells are empty still counts as the place a turning drag restarts from.
TEST_F(BoardRules, ADragThatTurnsRestartsAtThePress)
{
    Layout(NoMove());
    gApp->mCaptureGadget = nullptr;
    mBoard->HandleMouseDown(130, 210, kButtonLeft);
    mBoard->HandleMouseDrag(134, 210);
    ASSERT_TRUE(mBoard->mDraggingRows);
    EXPECT_EQ(mBoard->mDragIndex[0], 2);
    mBoard->HandleMouseDrag(135, 240);
    EXPECT_TRUE(mBoard->mDraggingColumns);
    EXPECT_EQ(mBoard->mDragIndex[0], 1);
    EXPECT_EQ(mBoard->mRowOffset[2], 0.0f);
    EXPECT_EQ(mBoard->mColumnOffset[1], 30.0f);
    mBoard->ReleaseDrag();
    mBoard->HandleMouseUp(135, 240, kButtonLeft);
}

// The worked scores of a group at the moment it pops (the move's own groups count at chain 0).
TEST_F(BoardRules, GroupScores)
{
    struct Case
    {
        const char* name;
        std::vector<std::tuple<int, int, char>> cells;
        int fatX;
        int level;
        int chainBefore;
        bool move;
        int points;
    };
    const Case cases[] = {
        {"three", {{0, 5, '7'}, {1, 5, '7'}, {2, 5, '7'}}, -1, 1, 0, true, 30},
        {"four", {{0, 5, '7'}, {1, 5, '7'}, {2, 5, '7'}, {3, 5, '7'}}, -1, 1, 0, true, 65},
        {"fat with two",
         {{1, 2, '7'}, {2, 2, '7'}, {3, 2, '7'}, {2, 3, '7'}, {3, 3, '7'}, {4, 3, '7'}},
         2,
         1,
         0,
         true,
         60},
        {"five", {{0, 5, '7'}, {1, 5, '7'}, {2, 5, '7'}, {3, 5, '7'}, {4, 5, '7'}}, -1, 1, 0, true, 100},
        {"five at level 3, chain 2",
         {{0, 5, '7'}, {1, 5, '7'}, {2, 5, '7'}, {3, 5, '7'}, {4, 5, '7'}},
         -1,
         3,
         1,
         false,
         330},
        {"rainbow four", {{0, 5, 'R'}, {1, 5, 'R'}, {2, 5, 'R'}, {3, 5, 'R'}}, -1, 1, 0, true, 6000},
        {"rainbow three", {{0, 0, 'R'}, {0, 1, 'R'}, {0, 2, 'R'}}, -1, 1, 0, true, 3000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MakeHost(Modes(), 11);
        Groups(With(NoMove(), c.cells));
        if (c.fatX >= 0)
            MakeFat(c.fatX, 2);
        mHost->mLevel = c.level;
        mBoard->mChain = c.chainBefore;
        mBoard->mEvaluatingMove = c.move;
        const auto [x, y, colour] = c.cells.front();
        (void)colour;
        EXPECT_TRUE(mBoard->TestCellMatch(x, y));
        EXPECT_EQ(Score(), c.points);
    }
}

// Cascade steps: once an update, and only outside the move itself.
TEST_F(BoardRules, CascadesMultiplyByTheirStep)
{
    Groups(With(NoMove(), {{0, 5, '7'},
                           {1, 5, '7'},
                           {2, 5, '7'},
                           {4, 0, '7'},
                           {4, 1, '7'},
                           {4, 2, '7'},
                           {2, 0, 'R'},
                           {2, 1, 'R'},
                           {2, 2, 'R'}}));
    gApp->mUpdateCount = 100;
    EXPECT_TRUE(mBoard->TestCellMatch(0, 5));
    EXPECT_EQ(Score(), 60);
    EXPECT_TRUE(mBoard->TestCellMatch(4, 0));
    EXPECT_EQ(Score(), 120);
    EXPECT_EQ(mBoard->mChain, 1);
    EXPECT_EQ(mBoard->mMatchSoundIndex, 1);
    gApp->mUpdateCount = 101;
    EXPECT_TRUE(mBoard->TestCellMatch(2, 0));
    EXPECT_EQ(mBoard->mChain, 2);
    EXPECT_EQ(mBoard->mMatchSoundIndex, 2);
    EXPECT_EQ(Score(), 120 + 3000 * 3);
    // Chain 1 and above show the cascade label, and may give a grace.
    EXPECT_TRUE(mBoard->mPlayMatchSound);
    Tick();
    EXPECT_FALSE(mBoard->mPlayMatchSound);
}

// The combination bonus of a move, its trophies, and the trophies of big groups.
TEST_F(BoardRules, CombinationsAndGroupTrophies)
{
    struct Case
    {
        int groups;
        int points;
        std::vector<int> trophies;
    };
    const Case cases[] = {{1, 30, {}}, {2, 560, {}}, {3, 590, {16}}, {4, 620, {17}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.groups);
        MakeHost(Modes(), 13);
        mHost->mTrophiesAllowed = true;
        // Groups of three: two of colour 7 apart, then two more made of other free colours.
        std::vector<std::tuple<int, int, char>> cells;
        const std::vector<std::vector<std::tuple<int, int, char>>> all = {
            {{0, 5, '7'}, {1, 5, '7'}, {2, 5, '7'}},
            {{4, 0, '7'}, {4, 1, '7'}, {4, 2, '7'}},
            {{0, 0, 'R'}, {1, 0, 'R'}, {2, 0, 'R'}},
            {{5, 3, '7'}, {5, 4, '7'}, {4, 4, '7'}}};
        for (int g = 0; g < c.groups; ++g)
            cells.insert(cells.end(), all[g].begin(), all[g].end());
        Groups(With(NoMove(), cells));
        mBoard->mEvaluatingMove = true;
        int found = 0;
        for (int x = 0; x < 6; ++x)
            for (int y = 0; y < 6; ++y)
                found += mBoard->TestCellMatch(x, y) ? 1 : 0;
        mBoard->PopPending();
        mBoard->ScoreCombination(found);
        EXPECT_EQ(found, c.groups);
        const int rainbow = c.groups >= 3 ? 3000 - 30 : 0;
        EXPECT_EQ(Score(), c.points + rainbow);
        EXPECT_EQ(mHost->mPendingTrophies, c.trophies);
        EXPECT_EQ(mHost->mComboCount, c.groups >= 2 ? 1 : 0);
        mHost->mPendingTrophies.clear();
    }

    // Three columns wide; a row of six touches every column.
    const std::pair<int, std::vector<int>> sizes[] = {{6, {}}, {7, {1}}, {8, {2}}, {9, {2}}, {-6, {3}}};
    for (const auto& [size, trophies] : sizes)
    {
        SCOPED_TRACE(size);
        MakeHost(Modes(), 14);
        mHost->mTrophiesAllowed = true;
        std::vector<std::tuple<int, int, char>> cells;
        for (int i = 0; i < std::abs(size); ++i)
            cells.emplace_back(size < 0 ? i : i % 3, size < 0 ? 5 : 5 - i / 3, '7');
        Groups(With(NoMove(), cells));
        mBoard->mEvaluatingMove = true;
        EXPECT_TRUE(mBoard->TestCellMatch(0, 5));
        EXPECT_EQ(mHost->mPendingTrophies, trophies);
        // A screen going with awards still queued stores them as earned; each case starts unearned.
        mHost->mPendingTrophies.clear();
    }
}

// A group of five leaves a super piece in its cell nearest the centre; with a super among it, the super
// explodes instead and takes its eight neighbours; a super made in the same pass survives a neighbouring
// explosion; supers set each other off.
TEST_F(BoardRules, SuperPieces)
{
    Groups(With(NoMove(), {{0, 5, '7'}, {1, 5, '7'}, {2, 5, '7'}, {3, 5, '7'}, {4, 5, '7'}}));
    mBoard->mEvaluatingMove = true;
    EXPECT_TRUE(mBoard->TestCellMatch(0, 5));
    ASSERT_NE(At(2, 5), nullptr);
    EXPECT_TRUE(At(2, 5)->mSuper);
    EXPECT_EQ(At(2, 5)->mColor, 7);
    EXPECT_EQ(At(1, 5), nullptr);
    EXPECT_TRUE(mBoard->mBigGroup);
    mBoard->PopPending();
    EXPECT_TRUE(At(2, 5)->mSuper);
    mBoard->ScoreCombination(1);
    EXPECT_EQ(Score(), 100 + 250);

    // A group holding a super: it explodes, its neighbours go, no new super.
    MakeHost(Modes(), 15);
    Groups(With(NoMove(), {{1, 2, '7'}, {2, 2, '7'}, {3, 2, '7'}, {4, 2, '7'}, {5, 2, '7'}}));
    At(3, 2)->mSuper = true;
    mBoard->mEvaluatingMove = true;
    EXPECT_TRUE(mBoard->TestCellMatch(1, 2));
    EXPECT_NE(At(3, 2), nullptr);
    mBoard->PopPending();
    for (int x = 1; x <= 5; ++x)
        for (int y = 1; y <= 3; ++y)
            EXPECT_EQ(At(x, y) == nullptr, y == 2 || (x >= 2 && x <= 4)) << x << "," << y;
    EXPECT_NE(At(0, 2), nullptr);
    EXPECT_EQ(mBoard->mExplodedSupers.size(), 1u);
    EXPECT_EQ(mBoard->mSupersExploded, 1);
    EXPECT_EQ(Score(), 100);

    // Chain reaction: a super next to the exploding one goes too; the new super of the pass stays.
    MakeHost(Modes(), 16);
    mHost->mTrophiesAllowed = true;
    Groups(With(NoMove(), {{0, 0, '7'},
                           {0, 1, '7'},
                           {0, 2, '7'},
                           {2, 5, '7'},
                           {3, 5, '7'},
                           {4, 5, '7'},
                           {5, 5, '7'},
                           {1, 5, '7'}}));
    At(0, 1)->mSuper = true;
    At(1, 2)->mSuper = true;
    At(2, 3)->mSuper = true;
    mBoard->mEvaluatingMove = true;
    EXPECT_TRUE(mBoard->TestCellMatch(0, 0));
    EXPECT_TRUE(mBoard->TestCellMatch(1, 5));
    ASSERT_NE(At(3, 5), nullptr);
    EXPECT_TRUE(At(3, 5)->mSuper);
    mBoard->PopPending();
    EXPECT_EQ(mBoard->mSupersExploded, 3);
    EXPECT_EQ(mHost->mPendingTrophies, std::vector<int>({18}));
    EXPECT_NE(At(3, 5), nullptr);
    EXPECT_EQ(At(2, 4), nullptr);
}
} // namespace
} // namespace board_test
