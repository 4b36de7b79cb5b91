// The board over the real loaded game in both display modes: its host added as a gadget, the mouse driven
// through the window's messages, the board drawn by the game's own frame. In safe mode each step writes a
// picture (board-*.png beside the test binary): the settled board with its panel, a row dragged 40 px,
// the lock's flash, fat and rainbow pieces with a lock landing, the doors half open and shut, pieces falling
// after a pop, the scramble mid-spin and the bonus game's tokens.
#include "LoadedGameFixture.h"

#include "game/GameApp.h"
#include "game/board/Board.h"
#include "game/board/Mopplet.h"
#include "game/board/Scrambler.h"
#include "game/dialogs/NoMoves.h"
#include "game/screens/GameInterface.h"
#include "platform/Messages.h"

#include <gtest/gtest.h>

namespace
{

class BoardScenario : public loaded_test::LoadedGameFixture, public testing::WithParamInterface<bool>
{
protected:
    void SetUp() override { StartGame(GetParam(), GetParam() ? "board-" : nullptr); }

    void MakeHost(bool bonus = false)
    {
        DropHost();
        mGame->mClassicMode = !bonus;
        mGame->mGlimmerjigMode = bonus;
        AddHost(new loaded_test::BackdropHost(mGame));
        CatchUp(2);
        ASSERT_FALSE(mBoard->mSettling);
        KnownColours();
    }

    // Press on the cell, move 5 px (the drag starts) and then by (dx, dy) more; the button stays down.
    void Hold(int cx, int cy, float dx, float dy)
    {
        // The known boards hold no move: the no-moves sign the board asks for would take the presses.
        if (mHost->mNoMovesPopup != nullptr)
        {
            mHost->mNoMovesPopup->Kill();
            Pass();
        }
        mLast = PressAndDrag(cx, cy, dx, dy);
        Pass();
    }
    void Release()
    {
        mScenario.Post(plat::WM_LBUTTONUP, 0, mLast);
        Pass();
    }

    int32_t mLast = 0;
};

TEST_P(BoardScenario, TheBoardPlaysAndDraws)
{
    MakeHost();
    mHost->mScrambles = 3;
    Shot("settled");
    EXPECT_EQ(mHost->mScramblesShown, 3);

    // A row held 40 px to the right: the piece of column 5 shows at both ends, under the highlight.
    Hold(1, 2, 40.0f, 0.0f);
    EXPECT_TRUE(mBoard->mDraggingRows);
    EXPECT_EQ(mBoard->mDragIndex[0], 2);
    EXPECT_EQ(mBoard->mRowOffset[2], 40.0f);
    Mopplet* end = mBoard->PieceAt(5, 2);
    ASSERT_EQ(end->mDrawPositions.size(), 2u);
    EXPECT_EQ(end->mDrawPositions[0].x, -40.0f);
    EXPECT_EQ(end->mDrawPositions[1].x, 440.0f);
    Shot("row-dragged");
    Release();
    EXPECT_TRUE(mBoard->mRowsSettling);
    CatchUp(60);
    EXPECT_EQ(mBoard->mRowOffset[2], 0.0f);

    // A lock on row 3: the drag stops at 10 px, clanks and flashes the row.
    mBoard->PieceAt(2, 3)->Lock();
    CatchUp(60);
    EXPECT_EQ(mBoard->PieceAt(2, 3)->mLockZoom, 1.0f);
    Hold(0, 3, 40.0f, 0.0f);
    EXPECT_TRUE(mBoard->mLockBump);
    EXPECT_EQ(mBoard->mRowOffset[3], 10.0f);
    CatchUp(8);
    EXPECT_GT(mBoard->mLockFlashTimer % 40, 20);
    Shot("lock-flash");
    Release();
    CatchUp(60);

    // Fat and rainbow pieces, a lock landing on a third.
    MakeFat(3, 0, 7);
    mBoard->PieceAt(0, 4)->mColor = 8;
    mBoard->PieceAt(5, 5)->mColor = 8;
    mBoard->PieceAt(1, 1)->Lock();
    CatchUp(30);
    EXPECT_GT(mBoard->PieceAt(1, 1)->mLockZoom, 1.0f);
    Shot("fat-rainbow-lock");
    CatchUp(30);

    // The doors: half open, then shut (the level-up popup keeps them from opening).
    int popup = 0;
    mHost->mLevelupPopup = reinterpret_cast<Levelup*>(&popup);
    mBoard->mDoorGap = 102.0f;
    mBoard->mDoorsClosing = true;
    Shot("doors-100");
    EXPECT_EQ(mBoard->mDoorGap, 100.0f);
    CatchUp(60);
    Shot("doors-shut");
    EXPECT_EQ(mBoard->mDoorGap, 0.0f);
    mHost->mLevelupPopup = nullptr;
    CatchUp(60);
    EXPECT_EQ(mBoard->mDoorGap, 265.0f);

    // A move that pops three rainbow pieces: the refill falls in over the next updates.
    mBoard->PieceAt(1, 3)->mColor = 8;
    mBoard->PieceAt(1, 5)->mColor = 8;
    ASSERT_FALSE(mBoard->FindMatches(nullptr, true));
    const int score = mHost->mScore;
    Hold(0, 4, 80.0f, 0.0f);
    Release();
    EXPECT_GT(mHost->mScore, score);
    CatchUp(24);
    EXPECT_FALSE(mBoard->mFalling.empty());
    Shot("falling");
    for (int i = 0; i < 30 && mBoard->BusyCount() != 0; ++i)
        CatchUp(10);
    EXPECT_EQ(mBoard->BusyCount(), 0);
    EXPECT_FALSE(mBoard->HasEmptyCell());

    // A scramble mid-spin.
    mHost->ScrambleBoard();
    CatchUp(40);
    ASSERT_NE(mBoard->mScrambler, nullptr);
    Shot("scramble");
    for (int i = 0; i < 40 && mBoard->mScrambler != nullptr; ++i)
        CatchUp(10);
    EXPECT_EQ(mBoard->mScrambler, nullptr);
    EXPECT_FALSE(mBoard->FindMatches(nullptr, true));
}

// The bonus game: the pieces are its tokens, the board's input stays frozen, no panel is drawn.
TEST_P(BoardScenario, TheBonusGameShowsTokens)
{
    MakeHost(true);
    EXPECT_TRUE(mBoard->mInputFrozen);
    EXPECT_TRUE(mBoard->mFreeColors);
    Shot("bonus-tokens");
    Hold(1, 1, 0.0f, 40.0f);
    EXPECT_TRUE(mBoard->mDraggingColumns);
    Release();
}

INSTANTIATE_TEST_SUITE_P(Modes, BoardScenario, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info)
                         { return info.param ? "Safe" : "Hardware"; });

} // namespace
