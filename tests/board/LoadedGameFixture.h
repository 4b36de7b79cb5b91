// The real loaded game in one display mode with a board's host screen added as a gadget: the mouse driven
// through the window's messages, the board drawn by the game's own frame, and pictures of it written
// beside the test binary.
#pragma once

#include "game/GameApp.h"
#include "game/board/Board.h"
#include "game/board/Mopplet.h"
#include "game/screens/GameInterface.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace loaded_test
{

// The game screens are not drawn yet: a plain backdrop stands in for them behind the board.
void Backdrop();

class BackdropHost : public GameInterface
{
public:
    using GameInterface::GameInterface;
    void Draw() override { Backdrop(); }
};

class LoadedGameFixture : public testing::Test
{
protected:
    // The loaded game, without tips and random glasses. The pictures are named shotPrefix + name; with
    // no prefix none is written.
    void StartGame(bool safe, const char* shotPrefix);
    void TearDown() override;

    // The host added as a gadget and made the game screen, the old one gone; no pass runs.
    void AddHost(GameInterface* host);
    void DropHost();
    Mopplet* At(int x, int y) { return mBoard->PieceAt(x, y); }
    // A known board without groups or moves: colour (x + 3y) mod 7 in every cell, every piece plain (no
    // lock, super or fat), a new one in an empty cell.
    void KnownColours();
    // The four cells from (x, y) rightwards and down one fat piece of that colour.
    void MakeFat(int x, int y, int colour);

    // n passes of the loop, one update and one frame each.
    void Pass(int n = 1);
    // The clock moves on by n updates at once: one pass runs all of them, then draws one frame.
    void CatchUp(int n);
    // One pass, then its picture.
    void Shot(const std::string& name);

    // Logical screen point to window pixels.
    static int32_t WindowPoint(float x, float y);
    void MouseTo(float x, float y);
    // A press on the middle of cell (cx, cy), a move of 5 px that starts the drag, then four moves to
    // (dx, dy) further; the button stays down. Returns the last point in window pixels.
    int32_t PressAndDrag(int cx, int cy, float dx, float dy);

    testing_support::Scenario mScenario;
    GameApp* mGame = nullptr;
    GameInterface* mHost = nullptr;
    Board* mBoard = nullptr;
    bool mSafe = true;

private:
    const char* mShotPrefix = nullptr;
};

} // namespace loaded_test
