// The stored puzzles on the real board: each record read by the game's reader, scrambled by the board,
// shows the grid of the tool's model that chose its seed (and differs from its target); undoing the
// model's moves one by one with real drags (a fat line dragged the way that keeps it whole) solves it.
#include "BoardFixture.h"

#include "assets/AssetTree.h"
#include "engine/App.h"
#include "engine/files/IOBuffer.h"
#include "game/board/Board_Rarudu.h"
#include "game/screens/PuzzleFile.h"
#include "tools/assetgen/PuzzleScramble.h"

#include <gtest/gtest.h>

#include <string>

namespace board_test
{
namespace
{

class CountingHost : public GameInterface_Rarudu
{
public:
    using GameInterface_Rarudu::GameInterface_Rarudu;
    void PuzzleSolved() override { mSolved++; }
    int mSolved = 0;
};

class StoredPuzzles : public BoardFixture
{
protected:
    void SetUp() override
    {
        BoardFixture::SetUp();
        const std::string text = assets_test::AssetTree::Shared().ReadText("data\\rarudus.txt");
        IOBuffer buffer;
        buffer.SetData(text.data(), static_cast<int>(text.size()));
        PuzzleFileFault fault;
        ASSERT_TRUE(ReadPuzzles(buffer, mRecords, fault)) << fault.mLine << ": " << fault.mReason.c_str();
    }
    // A fresh screen and board showing record i scrambled, and the model's replay of the same record.
    assetgen::PuzzleScramble::Replay Start(int i)
    {
        delete mHost;
        mGame->mClassicMode = false;
        mGame->mRaruduMode = true;
        gRandom.Seed(i + 1);
        mCounting = new CountingHost(mGame);
        mHost = mCounting;
        mGame->mGameScreen = mHost;
        mBoard = mHost->mBoard;
        mRarudu = static_cast<Board_Rarudu*>(mBoard);
        const char* record = mRecords[i];
        EXPECT_TRUE(mRarudu->LoadLayout(record + kPuzzleLayoutOffset));
        mRarudu->Scramble(PuzzleSeed(record), PuzzleMoves(record));
        return assetgen::PuzzleScramble::Run(record + kPuzzleLayoutOffset, PuzzleSeed(record),
                                             PuzzleMoves(record));
    }
    PuzzleRecords mRecords = {};
    CountingHost* mCounting = nullptr;
    Board_Rarudu* mRarudu = nullptr;
};

TEST_F(StoredPuzzles, TheBoardScramblesEachAsTheModelDoesAwayFromItsTarget)
{
    int fatPuzzles = 0;
    for (int i = 0; i < kPuzzleCount; ++i)
    {
        SCOPED_TRACE(mRecords[i]);
        const auto model = Start(i);
        ASSERT_TRUE(model.whole);
        EXPECT_TRUE(model.differs);
        EXPECT_FALSE(mRarudu->IsSolved());
        EXPECT_FALSE(mRarudu->mShowingLayout);
        bool fat = false;
        for (int x = 0; x < Board::kSize; ++x)
            for (int y = 0; y < Board::kSize; ++y)
            {
                EXPECT_EQ(At(x, y)->mColor, model.colours[x][y]) << x << "," << y;
                EXPECT_EQ(At(x, y)->mFatAnchor, model.anchors[x][y]) << x << "," << y;
                fat = fat || model.anchors[x][y];
            }
        fatPuzzles += fat ? 1 : 0;
    }
    EXPECT_GT(fatPuzzles, 0);
}

TEST_F(StoredPuzzles, UndoingTheModelsMovesWithDragsSolvesEachOne)
{
    for (int i = 0; i < kPuzzleCount; ++i)
    {
        SCOPED_TRACE(mRecords[i]);
        const auto model = Start(i);
        ASSERT_TRUE(model.undoable);
        Tick();
        for (auto move = model.moves.rbegin(); move != model.moves.rend() && !mRarudu->mShowingLayout; ++move)
        {
            const int turn = move->steps % Board::kSize;
            if (turn == 0)
                continue;
            // Pressed on the line and moved 3 pixels, the drag has started and the board has set how far
            // its fat pieces let it go: one of the two ways round must fit.
            const int px = move->row ? 40 : move->line * Board::kCell + 40;
            const int py = move->row ? move->line * Board::kCell + 40 : 40;
            const int ax = move->row ? 1 : 0;
            const int ay = move->row ? 0 : 1;
            gApp->mCaptureGadget = nullptr;
            mBoard->HandleMouseDown(px, py, kButtonLeft);
            mBoard->HandleMouseDrag(px + 3 * ax, py + 3 * ay);
            const auto fits = [&](int cells)
            {
                const float d = static_cast<float>(cells * Board::kCell);
                return d >= mBoard->mDragMin && d <= mBoard->mDragMax;
            };
            const int cells = fits(turn) ? turn : turn - Board::kSize;
            ASSERT_TRUE(fits(cells)) << "move " << (model.moves.rend() - move) << " steps " << move->steps;
            for (int moved = 10; moved < std::abs(cells) * Board::kCell; moved += 10)
                mBoard->HandleMouseDrag(px + (3 + moved * (cells > 0 ? 1 : -1)) * ax,
                                        py + (3 + moved * (cells > 0 ? 1 : -1)) * ay);
            const int end = 3 + cells * Board::kCell;
            mBoard->HandleMouseDrag(px + end * ax, py + end * ay);
            mBoard->HandleMouseUp(px + end * ax, py + end * ay, kButtonLeft);
            gApp->mCaptureGadget = nullptr;
            Tick();
            // The grid the scramble showed before this move.
            const int before = static_cast<int>(model.moves.rend() - move) - 1;
            const char* record = mRecords[i];
            const auto earlier =
                assetgen::PuzzleScramble::Run(record + kPuzzleLayoutOffset, PuzzleSeed(record), before);
            for (int x = 0; x < Board::kSize; ++x)
                for (int y = 0; y < Board::kSize; ++y)
                    ASSERT_EQ(At(x, y)->mColor, earlier.colours[x][y])
                        << "move " << before << " at " << x << "," << y;
        }
        EXPECT_TRUE(mRarudu->IsSolved());
        EXPECT_TRUE(mRarudu->mShowingLayout);
        EXPECT_EQ(mCounting->mSolved, 1);
        if (HasFailure())
            return;
    }
}

} // namespace
} // namespace board_test
