// The board over the real loaded game in both display modes: its host added as a gadget, the mouse driven
// through the window's messages, the board drawn by the game's own frame. In safe mode each step writes a
// picture (board-*.png beside the test binary): the settled board with its panel, a row dragged 40 px,
// the lock's flash, fat and rainbow pieces with a lock landing, the doors half open and shut, pieces falling
// after a pop, the scramble mid-spin and the bonus game's tokens.
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/board/Board.h"
#include "game/board/Mopplet.h"
#include "game/board/Scrambler.h"
#include "game/dialogs/NoMoves.h"
#include "game/screens/GameInterface.h"
#include "platform/Messages.h"
#include "support/GameTree.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

using testing_support::Scenario;

namespace
{

const std::string gShotFolder = std::filesystem::current_path().string();

// The game screen is not drawn yet: a plain backdrop stands in for it behind the board.
class ShotHost : public GameInterface
{
public:
    using GameInterface::GameInterface;
    void Draw() override
    {
        gGraphics.SetColor(0.16f, 0.2f, 0.32f, 1.0f);
        gGraphics.FillRect(0.0f, 0.0f, 800.0f, 600.0f);
        gGraphics.ResetColor();
    }
};

class BoardScenario : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        mGame = testing_support::StartLoadedGame(mScenario, GetParam());
        ASSERT_NE(mGame, nullptr);
        mSafe = GetParam();
    }
    void TearDown() override
    {
        DropHost();
        mScenario.Finish();
    }

    void MakeHost(bool bonus = false)
    {
        DropHost();
        mGame->mClassicMode = !bonus;
        mGame->mGlimmerjigMode = bonus;
        mGame->mShowTips = false;
        mGame->mRandomGlasses = false;
        mHost = new ShotHost(mGame);
        mGame->mGadgets.Add(mHost);
        mGame->mGameScreen = mHost;
        mBoard = mHost->mBoard;
        Pass(2);
        ASSERT_FALSE(mBoard->mSettling);
        // A known board: no two neighbours of one colour.
        for (int x = 0; x < 6; ++x)
            for (int y = 0; y < 6; ++y)
            {
                Mopplet* p = mBoard->PieceAt(x, y);
                p->ResetState(false);
                p->mColor = (x + 3 * y) % 7;
            }
    }
    void DropHost()
    {
        if (mHost == nullptr)
            return;
        mGame->mGadgets.Remove(mHost);
        delete mHost;
        mHost = nullptr;
        mBoard = nullptr;
    }

    // n updates, then one frame (the loop runs every update due before it draws).
    void Pass(int n = 1) { mScenario.Advance(static_cast<uint32_t>(10 * n)); }
    void Shot(const char* name)
    {
        Pass();
        if (mSafe)
        {
            ASSERT_TRUE(Scenario::Screenshot(gShotFolder + "/board-" + name + ".png"));
        }
    }

    // Logical screen point to window pixels.
    static int32_t WindowPoint(float x, float y)
    {
        return plat::PackPoint(static_cast<int32_t>(std::lround(x * gGraphics.mScaleWidth)),
                               static_cast<int32_t>(std::lround(y * gGraphics.mScaleHeight)));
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
        const float x = 255.0f + cx * 80.0f + 40.0f;
        const float y = 57.0f + cy * 80.0f + 40.0f;
        const float sx = dx > 0.0f ? 5.0f : dx < 0.0f ? -5.0f : 0.0f;
        const float sy = dy > 0.0f ? 5.0f : dy < 0.0f ? -5.0f : 0.0f;
        mScenario.Post(plat::WM_MOUSEMOVE, 0, WindowPoint(x, y));
        mScenario.Post(plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, WindowPoint(x, y));
        mScenario.Post(plat::WM_MOUSEMOVE, plat::MK_LBUTTON, WindowPoint(x + sx, y + sy));
        const int steps = 4;
        for (int i = 1; i <= steps; ++i)
            mScenario.Post(plat::WM_MOUSEMOVE, plat::MK_LBUTTON,
                           WindowPoint(x + sx + dx * i / steps, y + sy + dy * i / steps));
        Pass();
        mLast = WindowPoint(x + sx + dx, y + sy + dy);
    }
    void Release()
    {
        mScenario.Post(plat::WM_LBUTTONUP, 0, mLast);
        Pass();
    }

    Scenario mScenario;
    GameApp* mGame = nullptr;
    GameInterface* mHost = nullptr;
    Board* mBoard = nullptr;
    bool mSafe = true;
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
    ASSERT_EQ(end->mDrawPositions.mCount, 2);
    EXPECT_EQ(end->mDrawPositions.Get<Point>(0)->x, -40.0f);
    EXPECT_EQ(end->mDrawPositions.Get<Point>(1)->x, 440.0f);
    Shot("row-dragged");
    Release();
    EXPECT_TRUE(mBoard->mRowsSettling);
    Pass(60);
    EXPECT_EQ(mBoard->mRowOffset[2], 0.0f);

    // A lock on row 3: the drag stops at 10 px, clanks and flashes the row.
    mBoard->PieceAt(2, 3)->Lock();
    Pass(60);
    EXPECT_EQ(mBoard->PieceAt(2, 3)->mLockZoom, 1.0f);
    Hold(0, 3, 40.0f, 0.0f);
    EXPECT_TRUE(mBoard->mLockBump);
    EXPECT_EQ(mBoard->mRowOffset[3], 10.0f);
    Pass(8);
    EXPECT_GT(mBoard->mLockFlashTimer % 40, 20);
    Shot("lock-flash");
    Release();
    Pass(60);

    // Fat and rainbow pieces, a lock landing on a third.
    for (int x = 3; x < 5; ++x)
        for (int y = 0; y < 2; ++y)
            mBoard->PieceAt(x, y)->mColor = 7;
    Mopplet* anchor = mBoard->PieceAt(3, 0);
    anchor->mFatAnchor = true;
    const Point offsets[3] = {Point(-1.0f, 0.0f), Point(0.0f, -1.0f), Point(-1.0f, -1.0f)};
    const int parts[3][2] = {{4, 0}, {3, 1}, {4, 1}};
    for (int k = 0; k < 3; ++k)
    {
        Mopplet* part = mBoard->PieceAt(parts[k][0], parts[k][1]);
        part->mFatPart = true;
        part->mAnchorOffset = offsets[k];
    }
    mBoard->PieceAt(0, 4)->mColor = 8;
    mBoard->PieceAt(5, 5)->mColor = 8;
    mBoard->PieceAt(1, 1)->Lock();
    Pass(30);
    EXPECT_GT(mBoard->PieceAt(1, 1)->mLockZoom, 1.0f);
    Shot("fat-rainbow-lock");
    Pass(30);

    // The doors: half open, then shut (the level-up popup keeps them from opening).
    int popup = 0;
    mHost->mLevelupPopup = reinterpret_cast<Levelup*>(&popup);
    mBoard->mDoorGap = 102.0f;
    mBoard->mDoorsClosing = true;
    Shot("doors-100");
    EXPECT_EQ(mBoard->mDoorGap, 100.0f);
    Pass(60);
    Shot("doors-shut");
    EXPECT_EQ(mBoard->mDoorGap, 0.0f);
    mHost->mLevelupPopup = nullptr;
    Pass(60);
    EXPECT_EQ(mBoard->mDoorGap, 265.0f);

    // A move that pops three rainbow pieces: the refill falls in over the next updates.
    mBoard->PieceAt(1, 3)->mColor = 8;
    mBoard->PieceAt(1, 5)->mColor = 8;
    ASSERT_FALSE(mBoard->FindMatches(nullptr, true));
    const int score = mHost->mScore;
    Hold(0, 4, 80.0f, 0.0f);
    Release();
    EXPECT_GT(mHost->mScore, score);
    Pass(24);
    EXPECT_FALSE(mBoard->mFalling.empty());
    Shot("falling");
    for (int i = 0; i < 30 && mBoard->BusyCount() != 0; ++i)
        Pass(10);
    EXPECT_EQ(mBoard->BusyCount(), 0);
    EXPECT_FALSE(mBoard->HasEmptyCell());

    // A scramble mid-spin.
    mHost->ScrambleBoard();
    Pass(40);
    ASSERT_NE(mBoard->mScrambler, nullptr);
    Shot("scramble");
    for (int i = 0; i < 40 && mBoard->mScrambler != nullptr; ++i)
        Pass(10);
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
