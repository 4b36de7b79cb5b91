// Falling and refilling: the records of a refill, the fall with its landing, the fat piece that pushes
// pieces out, blasts throwing falling pieces up, rainbows and fat pieces forming, and the whole-board
// operations (re-roll, super count and scatter, scramble).
#include "BoardFixture.h"

#include "engine/App.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace board_test
{
namespace
{

using BoardRefill = BoardFixture;

// Every landed piece is in exactly one cell, the manager holds exactly the grid's pieces, fat pieces are
// whole.
void ExpectConsistent(Board& board)
{
    std::set<const Mopplet*> seen;
    for (int i = 0; i < Board::kCells; ++i)
    {
        const Mopplet* p = board.mGrid[i];
        if (p == nullptr)
            continue;
        EXPECT_TRUE(seen.insert(p).second) << "cell " << i;
        EXPECT_TRUE(board.mPieces.Holds(p)) << "cell " << i;
    }
    int falling = static_cast<int>(board.mFalling.size());
    EXPECT_EQ(board.mPieces.Count(), static_cast<int>(seen.size()) + falling);
    for (int x = 0; x < Board::kSize; ++x)
        for (int y = 0; y < Board::kSize; ++y)
        {
            const Mopplet* p = board.PieceAt(x, y);
            if (p == nullptr || !p->mFatAnchor)
                continue;
            ASSERT_LT(x, 5);
            ASSERT_LT(y, 5);
            for (int k = 1; k < 4; ++k)
            {
                const Mopplet* part = board.PieceAt(x + k % 2, y + k / 2);
                ASSERT_NE(part, nullptr);
                EXPECT_TRUE(part->mFatPart);
                EXPECT_EQ(part->mAnchorOffset, Point(-static_cast<float>(k % 2), -static_cast<float>(k / 2)));
            }
        }
}

void FallUntilLanded(Board& board)
{
    for (int i = 0; i < 1000 && !board.mFalling.empty(); ++i)
        board.FallOnce();
}

// Three pieces gone from the bottom of a column: the three above fall from their cells with speeds
// 1 + y / 6, three new ones enter 82 px apart above the board, the lowest at -82.
TEST_F(BoardRefill, APoppedColumnRefillsFromAbove)
{
    Layout(NoMove());
    Mopplet* above[3] = {At(0, 0), At(0, 1), At(0, 2)};
    for (int y = 3; y < 6; ++y)
        mBoard->RemoveCellPiece(0, y, true);
    mBoard->DropAndRefill();
    ASSERT_EQ(mBoard->mFalling.size(), 6u);
    const float enter[3] = {-82.0f, -164.0f, -246.0f};
    for (int i = 0; i < 3; ++i)
    {
        const FallingPiece& f = mBoard->mFalling[i];
        EXPECT_EQ(f.x, 0.0f);
        EXPECT_EQ(f.y, enter[i]);
        EXPECT_FLOAT_EQ(f.speed, 0.9f);
        EXPECT_FLOAT_EQ(f.acceleration, 0.06f);
        EXPECT_EQ(f.kind, 0);
    }
    for (int i = 0; i < 3; ++i)
    {
        const FallingPiece& f = mBoard->mFalling[3 + i];
        const int y = 2 - i;
        EXPECT_EQ(f.piece, above[y]);
        EXPECT_EQ(f.y, y * 80.0f);
        EXPECT_FLOAT_EQ(f.speed, 1.0f + y * 0.16666667f);
    }
    EXPECT_EQ(At(0, 0), nullptr);
    FallUntilLanded(*mBoard);
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(At(0, y + 3), above[y]);
    EXPECT_FALSE(mBoard->HasEmptyCell());
    ExpectConsistent(*mBoard);
}

// A piece that finds no free cell on landing is forgotten and deleted, not left in the manager.
TEST_F(BoardRefill, APieceWithoutAPlaceIsForgotten)
{
    Layout(NoMove());
    auto* stray = new Mopplet(mBoard, 3);
    mBoard->mPieces.Add(stray);
    mBoard->mHoverPiece = stray;
    mBoard->mPreviewPieces.push_back(stray);
    FallingPiece f;
    f.x = 160.0f;
    f.y = -10.0f;
    f.speed = 20.0f;
    f.acceleration = 0.06f;
    f.piece = stray;
    mBoard->mFalling.push_back(f);
    FallUntilLanded(*mBoard);
    EXPECT_EQ(mBoard->mPieces.Count(), 36);
    EXPECT_EQ(mBoard->mHoverPiece, nullptr);
    EXPECT_TRUE(mBoard->mPreviewPieces.empty());
    ExpectConsistent(*mBoard);
}

// A fat piece whose left half stands on pieces and whose right half has two gaps under it pushes the two
// bottom pieces of the left column off the board and sinks two rows.
TEST_F(BoardRefill, ABlockedFatPiecePushesPiecesOut)
{
    Layout(NoMove());
    MakeFat(2, 2);
    Mopplet* fat = At(2, 2);
    Mopplet* pushed[2] = {At(2, 4), At(2, 5)};
    mBoard->RemoveCellPiece(3, 4, true);
    mBoard->RemoveCellPiece(3, 5, true);
    mBoard->DropAndRefill();
    // The outgoing records are the two pushed pieces, asked while they still live: once landed they are
    // deleted, and a new piece may take one of their addresses.
    std::set<const Mopplet*> outgoing;
    for (const FallingPiece& f : mBoard->mFalling)
        if (f.kind == 1)
            outgoing.insert(f.piece);
    EXPECT_EQ(outgoing, (std::set<const Mopplet*>{pushed[0], pushed[1]}));
    FallUntilLanded(*mBoard);
    EXPECT_EQ(At(2, 4), fat);
    EXPECT_TRUE(At(3, 5)->mFatPart);
    // Gone from the manager: it holds the 36 pieces of the grid and nothing else.
    EXPECT_EQ(mBoard->mPieces.Count(), Board::kCells);
    EXPECT_FALSE(mBoard->HasEmptyCell());
    ExpectConsistent(*mBoard);
}

// Pieces falling in the column of an explosion first rise (speed - 4), those beside it less (- 3); the
// whole fat piece takes its anchor's speed.
TEST_F(BoardRefill, ExplosionsThrowFallingPiecesUp)
{
    Layout(NoMove());
    mBoard->mExplodedSupers = {Point(2.0f, 3.0f)};
    const float columns[4] = {1.0f, 2.0f, 3.0f, 5.0f};
    for (float c : columns)
    {
        FallingPiece f;
        f.x = c * 80.0f;
        f.speed = 1.0f;
        f.piece = At(static_cast<int>(c), 0);
        mBoard->mFalling.push_back(f);
    }
    mBoard->BlastFallingPieces();
    EXPECT_FLOAT_EQ(mBoard->mFalling[0].speed, -2.0f);
    EXPECT_FLOAT_EQ(mBoard->mFalling[1].speed, -3.0f);
    EXPECT_FLOAT_EQ(mBoard->mFalling[2].speed, -2.0f);
    EXPECT_FLOAT_EQ(mBoard->mFalling[3].speed, 1.0f);
    EXPECT_TRUE(mBoard->mExplodedSupers.empty());
    mBoard->mFalling.clear();
}

// Rainbows: from level 5 (Zen: two charms), never with three on the board, never in the bonus game.
TEST_F(BoardRefill, RainbowsComeFromLevelFiveAndAtMostThree)
{
    struct Case
    {
        Modes modes;
        int level;
        int charms;
        int onBoard;
        bool expected;
    };
    Modes zen;
    zen.zen = true;
    const Case cases[] = {{Modes(), 4, 0, 0, false},
                          {Modes(), 5, 0, 2, true},
                          {Modes(), 9, 0, 3, false},
                          {zen, 1, 1, 0, false},
                          {zen, 1, 2, 0, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level * 10 + c.charms);
        bool seen = false;
        for (int seed = 1; seed <= 12 && !seen; ++seed)
        {
            MakeHost(c.modes, seed);
            Layout(NoMove());
            mHost->mLevel = c.level;
            if (auto* host = dynamic_cast<GameInterface_Zen*>(mHost))
                host->mCharms = c.charms;
            for (int i = 0; i < c.onBoard; ++i)
                At(5, i * 2)->mColor = 8;
            for (int x = 0; x < 6; ++x)
                for (int y = 0; y < 4; ++y)
                    if (!(x == 5 && y % 2 == 0))
                        mBoard->RemoveCellPiece(x, y, true);
            mBoard->DropAndRefill();
            int rainbows = 0;
            // New pieces enter above the board.
            for (const FallingPiece& f : mBoard->mFalling)
                rainbows += (f.y < 0.0f && f.piece->mColor == 8) ? 1 : 0;
            EXPECT_LE(rainbows, 1);
            seen = rainbows > 0;
        }
        EXPECT_EQ(seen, c.expected);
    }
}

// A refill of a 2 x 2 area forms a fat piece when fat pieces are allowed, none is on the board and nothing
// special popped since the drag began; it is counted once its colours are final and it still stands.
TEST_F(BoardRefill, AFatPieceFormsInANewSquare)
{
    struct Case
    {
        bool allowed;
        bool specialPopped;
        bool fatOnBoard;
        bool forms;
    };
    const Case cases[] = {{true, false, false, true},
                          {false, false, false, false},
                          {true, true, false, false},
                          {true, false, true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.allowed * 100 + c.specialPopped * 10 + c.fatOnBoard);
        MakeHost(Modes(), 21);
        // The row 3 move keeps a move on the board whatever colours come.
        Layout(With(NoMove(), {{0, 3, '7'}, {5, 4, '7'}, {5, 5, '7'}}));
        mBoard->mFatAllowed = c.allowed;
        mBoard->mSpecialPopped = c.specialPopped;
        if (c.fatOnBoard)
            MakeFat(0, 4);
        for (int x = 2; x < 4; ++x)
            for (int y = 0; y < 2; ++y)
                mBoard->RemoveCellPiece(x, y, true);
        mBoard->DropAndRefill();
        FallUntilLanded(*mBoard);
        ExpectConsistent(*mBoard);
        const Mopplet* anchor = At(2, 0);
        ASSERT_NE(anchor, nullptr);
        EXPECT_EQ(anchor->mFatAnchor, c.forms);
        EXPECT_EQ(mHost->mFatState, c.forms ? 1 : 0);
    }
}

// On a board without a move the first colours of a refill may still give none: the next attempt takes
// the fat piece apart again. It counts as having appeared only when it stands at the end.
TEST_F(BoardRefill, AFatPieceCountsOnlyWhenItStands)
{
    int kept = 0;
    int undone = 0;
    for (int seed = 1; seed <= 30; ++seed)
    {
        MakeHost(Modes(), seed);
        Layout(NoMove());
        mBoard->mFatAllowed = true;
        for (int x = 2; x < 4; ++x)
            for (int y = 0; y < 2; ++y)
                mBoard->RemoveCellPiece(x, y, true);
        mBoard->DropAndRefill();
        FallUntilLanded(*mBoard);
        ExpectConsistent(*mBoard);
        const bool fat = At(2, 0)->mFatAnchor;
        EXPECT_EQ(mHost->mFatState, fat ? 1 : 0) << seed;
        (fat ? kept : undone)++;
    }
    EXPECT_GT(kept, 0);
    EXPECT_GT(undone, 0);
}

TEST_F(BoardRefill, RerollLeavesNoGroupAndNothingSpecial)
{
    for (int seed = 1; seed <= 10; ++seed)
    {
        MakeHost(Modes(), seed);
        Groups(std::vector<std::string>(6, "000000"));
        MakeFat(1, 1);
        At(4, 4)->Lock();
        At(5, 0)->mSuper = true;
        mBoard->RerollMatches();
        EXPECT_FALSE(mBoard->FindMatches(nullptr, true)) << seed;
        for (int i = 0; i < Board::kCells; ++i)
        {
            const Mopplet* p = mBoard->mGrid[i];
            EXPECT_FALSE(p->mLocked || p->mSuper || p->mFatAnchor || p->mFatPart) << i;
            EXPECT_LT(p->mColor, 8);
        }
    }
}

// Colouring without groups, what the bounded loops fall back to, leaves no two equal neighbours, fat
// piece included.
TEST_F(BoardRefill, ColouringWithoutGroupsLeavesNoPair)
{
    for (int seed = 1; seed <= 10; ++seed)
    {
        MakeHost(Modes(), seed);
        Groups(std::vector<std::string>(6, "111111"));
        MakeFat(3, 2);
        mBoard->ColourWithoutGroups();
        for (int x = 0; x < 6; ++x)
            for (int y = 0; y < 6; ++y)
            {
                const Mopplet* p = At(x, y);
                const Mopplet* right = x < 5 ? At(x + 1, y) : nullptr;
                const Mopplet* below = y < 5 ? At(x, y + 1) : nullptr;
                auto fat = [](const Mopplet* q) { return q->mFatAnchor || q->mFatPart; };
                if (right != nullptr && !(fat(p) && fat(right)))
                {
                    EXPECT_NE(p->mColor, right->mColor) << x << "," << y;
                }
                if (below != nullptr && !(fat(p) && fat(below)))
                {
                    EXPECT_NE(p->mColor, below->mColor) << x << "," << y;
                }
            }
        EXPECT_EQ(At(4, 3)->mColor, At(3, 2)->mColor);
        EXPECT_FALSE(mBoard->FindMatches(nullptr, true));
    }
}

// Super pieces kept between levels: counted, then scattered by list position; the same piece drawn twice
// leaves one super.
TEST_F(BoardRefill, SuperPiecesAreCountedAndScattered)
{
    Layout(NoMove());
    At(1, 1)->mSuper = true;
    At(4, 2)->mSuper = true;
    mBoard->CountSuperPieces();
    EXPECT_EQ(mBoard->mSuperCount, 2);
    mBoard->RerollMatches();
    // A seed whose two draws coincide.
    int seed = 1;
    for (;; ++seed)
    {
        Random probe(seed);
        if (probe.Get(36) == probe.Get(36))
            break;
    }
    gRandom.Seed(seed);
    mBoard->ScatterSuperPieces();
    int supers = 0;
    for (int i = 0; i < Board::kCells; ++i)
        supers += mBoard->mGrid[i]->mSuper ? 1 : 0;
    EXPECT_EQ(supers, 1);
}

// A scramble fills every empty cell, takes off every lock, eases the lock pressure and, settled, leaves
// no group and nothing special; drags wait for it.
TEST_F(BoardRefill, AScrambleShufflesTheBoard)
{
    Layout(NoMove());
    mBoard->mChanceToLock = 25;
    mBoard->mAllowedLocks = 3;
    At(2, 2)->Lock();
    mBoard->RemoveCellPiece(4, 4, true);
    mBoard->mNeedRefill = false;
    mHost->ScrambleBoard();
    ASSERT_NE(mBoard->mScrambler, nullptr);
    EXPECT_FALSE(mBoard->HasEmptyCell());
    EXPECT_FALSE(At(2, 2)->mLocked);
    EXPECT_EQ(mBoard->mChanceToLock, 13);
    EXPECT_EQ(mBoard->mAllowedLocks, 1);
    EXPECT_EQ(mBoard->mLockFreeMoves, 10);
    EXPECT_TRUE(mBoard->mDraggingColumns);
    mBoard->DragStart(100, 100);
    EXPECT_FALSE(mBoard->mDragActive);
    ASSERT_TRUE(RunToRest(600));
    EXPECT_EQ(mBoard->mScrambler, nullptr);
    EXPECT_FALSE(mBoard->mDraggingColumns);
    EXPECT_FALSE(mBoard->FindMatches(nullptr, true));
    for (float offset : mBoard->mColumnOffset)
        EXPECT_EQ(offset, 0.0f);
    ExpectConsistent(*mBoard);
}

// The board deletes a scramble still running when it goes (the child manager keeps live children).
TEST_F(BoardRefill, TheBoardDeletesARunningScramble)
{
    Layout(NoMove());
    mBoard->Scramble();
    Tick(5);
    ASSERT_NE(mBoard->mScrambler, nullptr);
    MakeHost(Modes(), 2);
    SUCCEED();
}

} // namespace
} // namespace board_test
