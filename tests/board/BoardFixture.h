// A board on its host screen inside a bare game object (no window, no device): built, settled and driven
// update by update and by mouse events through the gadget handlers, with a fixed clock and a seeded
// global generator, so a run is a function of its inputs.
#pragma once

#include "engine/base/Random.h"
#include "game/GameApp.h"
#include "game/board/Board.h"
#include "game/board/Mopplet.h"
#include "game/board/Scrambler.h"
#include "game/screens/GameInterface.h"
#include "platform/System.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace board_test
{

struct Modes
{
    bool classic = true;
    bool speed = false;
    bool zen = false;
    bool expert = false;
    bool bonus = false;
    bool showTips = false;
};

class BoardFixture : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A new host and board in those modes (the old ones go); the board is not yet settled.
    void MakeHost(const Modes& modes, int seed = 1);
    // The first update: the board settles.
    void Settle();
    // One pass of the loop for the board: the update count moves, the scrambler (a child) and the board
    // update, the draw positions are built as a frame would.
    void Tick(int n = 1);
    // Updates until nothing falls, nothing waits, no line glides and no scramble runs (bounded).
    bool RunToRest(int limit = 5000);

    // Colours from six rows of six characters, row 0 first: '0'..'7' a colour, 'R' the rainbow piece.
    // Every piece is made plain (no lock, super or fat) first.
    void SetColours(const std::vector<std::string>& rows);
    // A fat piece with its top-left cell at (x, y) in the colour of that cell.
    void MakeFat(int x, int y);
    Mopplet* At(int x, int y) { return mBoard->PieceAt(x, y); }
    // A settled classic board at level 1 at rest, showing the layout; Layout also asserts that no group
    // stands, Groups is for the tests that pop them by hand.
    void Layout(const std::vector<std::string>& rows);
    void Groups(const std::vector<std::string>& rows);
    int Score() const { return mHost->mScore; }

    // A press at board-local (x, y), moves to each point in turn and the release there.
    void DragPath(int x, int y, const std::vector<std::pair<int, int>>& points);
    // A straight drag of a row (dx) or a column (dy) from the middle of the cell, in 10-pixel moves.
    void DragRow(int row, int column, int dx);
    void DragColumn(int column, int row, int dy);

    testing_support::TempFolder mFolder;
    plat::ManualClock mClock{5000};
    GameApp* mGame = nullptr;
    GameInterface* mHost = nullptr;
    Board* mBoard = nullptr;
};

// No rotation of one line makes a group: neighbours differ, and so do cells two apart in a row or a column
// and the two ends of every line. Colour (x + 3y) mod 7 uses 0..6; 7 and the rainbow stay free.
std::vector<std::string> NoMove();
// The rows with single cells replaced: (x, y, character).
std::vector<std::string> With(std::vector<std::string> rows,
                              const std::vector<std::tuple<int, int, char>>& cells);

// The colours of the grid as six rows, 'R' for the rainbow, '.' for an empty cell.
std::vector<std::string> Colours(const Board& board);

} // namespace board_test
