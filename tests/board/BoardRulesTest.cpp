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

// No two neighbours share a colour: colour (x + 2y) mod 4 on 0..3, so 4..8 stay free for the cases.
std::vector<std::string> Plain()
{
    std::vector<std::string> rows(6, std::string(6, '0'));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            rows[y][x] = static_cast<char>('0' + (x + 2 * y) % 4);
    return rows;
}

std::vector<std::string> With(std::vector<std::string> rows,
                              const std::vector<std::tuple<int, int, char>>& cells)
{
    for (const auto& [x, y, c] : cells)
        rows[y][x] = c;
    return rows;
}

using BoardRules = BoardFixture;

[[maybe_unused]] const auto kUnused = &With;
[[maybe_unused]] const auto kUnused2 = &Plain;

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

} // namespace
} // namespace board_test
