// Solving the current Vaze Rarudu puzzle as a player would who knew its scramble: the tool's model tells
// the moves, and each is undone, last first, by one real drag of its line.
#pragma once

#include "game/board/Board_Rarudu.h"
#include "game/board/Mopplet.h"
#include "game/screens/GameInterface_Rarudu.h"
#include "game/screens/PuzzleFile.h"
#include "screens/ScreenDriver.h"
#include "support/Scenario.h"
#include "tools/assetgen/PuzzleScramble.h"

#include <gtest/gtest.h>

#include <cmath>

namespace screen_driver
{

// Stops at the board's solve. The board must show the scramble as the model made it.
inline void SolveByDrags(testing_support::Scenario& scenario, GameInterface_Rarudu& screen)
{
    Board_Rarudu* board = screen.RaruduBoard();
    const char* record = screen.mPuzzles[screen.mSlotPuzzle[screen.mCurrentSlot]];
    const auto model =
        assetgen::PuzzleScramble::Run(record + kPuzzleLayoutOffset, PuzzleSeed(record), PuzzleMoves(record));
    ASSERT_TRUE(model.whole && model.undoable) << record;
    ASSERT_FALSE(board->mShowingLayout);
    for (int x = 0; x < Board::kSize; ++x)
        for (int y = 0; y < Board::kSize; ++y)
            ASSERT_EQ(board->PieceAt(x, y)->mColor, model.colours[x][y]) << x << "," << y;
    const Rect r = board->mRect;
    for (auto move = model.moves.rbegin(); move != model.moves.rend() && !board->mShowingLayout; ++move)
    {
        const int turn = move->steps % Board::kSize;
        if (turn == 0)
            continue;
        const float half = Board::kCell / 2.0f;
        const Point from(r.x + (move->row ? half : move->line * Board::kCell + half),
                         r.y + (move->row ? move->line * Board::kCell + half : half));
        const Point axis(move->row ? 1.0f : 0.0f, move->row ? 0.0f : 1.0f);
        // Pressed and moved a little, the drag has begun and the board has set how far it may go: one
        // of the two ways round fits.
        MoveTo(scenario, from.x, from.y);
        scenario.Post(plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, WindowPoint(from.x, from.y));
        MoveTo(scenario, from.x + 4.0f * axis.x, from.y + 4.0f * axis.y);
        scenario.Advance(10);
        const auto fits = [&](int cells)
        {
            const float d = static_cast<float>(cells * Board::kCell);
            return d >= board->mDragMin && d <= board->mDragMax;
        };
        const int cells = fits(turn) ? turn : turn - Board::kSize;
        ASSERT_TRUE(fits(cells)) << record << " move " << (model.moves.rend() - move);
        const float sign = cells > 0 ? 1.0f : -1.0f;
        const float length = static_cast<float>(std::abs(cells) * Board::kCell);
        for (float moved = 20.0f; moved < length; moved += 20.0f)
            MoveTo(scenario, from.x + sign * moved * axis.x, from.y + sign * moved * axis.y);
        const Point to(from.x + sign * length * axis.x, from.y + sign * length * axis.y);
        MoveTo(scenario, to.x, to.y);
        scenario.Post(plat::WM_LBUTTONUP, 0, WindowPoint(to.x, to.y));
        scenario.Advance(10);
        scenario.Advance(10);
    }
    ASSERT_TRUE(board->mShowingLayout) << record;
    EXPECT_TRUE(board->IsSolved());
}

} // namespace screen_driver
