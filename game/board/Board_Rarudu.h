// The Vaze Rarudu board: a puzzle in place of the matching game. A target layout (with fat pieces among
// the plain ones) is shown, scrambled by a seeded, reproducible series of row and column rotations, and
// the player turns rows and columns back until the grid shows the target again. Nothing pops, falls or
// scores; after each drag the grid is compared with the target and a solved puzzle is told to the game
// screen (GameInterface_Rarudu::PuzzleSolved).
//
// A layout may hold several fat pieces. A drag or a scramble step moves every line of each fat piece that
// has a cell in a moved line, until no more join, so every fat piece moves whole. A drag goes as far as
// the first fat piece of the pressed line stays on the board; others may pass the edge on the way, and
// like a scramble's move the release turns the lines on while a fat piece is left split across it.
#pragma once

#include "game/board/Board.h"

#include <cstdint>

class Board_Rarudu : public Board
{
public:
    explicit Board_Rarudu(GameInterface* gameScreen);
    ~Board_Rarudu() override;

    void Update() override;
    void DragEnd(int x, int y) override;
    void DragStart(int x, int y) override;
    void Save(IOBuffer& buffer) override;
    // The board's record (several fat pieces allowed, each whole), the 36 targets and the flag; false,
    // with one log line and the board left as it was, for a record the game never writes.
    bool Load(IOBuffer& buffer) override;
    // No hint is ever shown in this mode.
    void ShowHint() override;

    // Sets the pieces and the target from a layout text and shows it: six rows of six cell characters,
    // each row followed by one separator, 41 characters read ("0".."8" a colour, "A".."H" the top-left
    // cell of a fat piece of colour letter - "A", "I".."Q" a colour letter - "I"). False, with a log line
    // and nothing changed, for a text outside that format: another character, a text that ends before
    // its 41st character, a fat letter in the last row or column, or fat pieces that overlap. Never reads
    // past the text's end.
    bool LoadLayout(const char* text);
    // LoadLayout's check without a board: null for a text it takes, with each cell's colour and whether
    // it is a fat piece's top-left cell (index x * 6 + y); otherwise the fault, and the outputs are partial.
    static const char* CheckLayout(const char* text, int colours[kCells], bool anchors[kCells]);
    // Scrambles the shown layout by that many moves from a generator of its own seeded with seed, so one
    // seed and count always give the same grid; then play begins.
    using Board::Scramble;
    void Scramble(int seed, int moves);
    // Every cell shows its target colour; fat flags are not compared.
    bool IsSolved() const;

    // The colour each cell must show, index x * 6 + y.
    int8_t mTarget[kCells] = {};
    // A fixed layout shows (the target before its scramble, or the solved puzzle): drags are refused.
    bool mShowingLayout = false;

protected:
    void JoinFatLines(bool rows) override;

private:
    // The lines a move of one line carries along the axis (rows or columns): it and every line of each fat
    // piece with a cell in a carried line.
    void CarriedLines(bool rows, bool lines[kSize]) const;
    // One single scramble step of a row to the left or a column upwards, with the lines it carries.
    void ScrambleStep(bool rows, int line);
    bool AnchorOnEdge() const;
    int CountFatPieces() const;
};
