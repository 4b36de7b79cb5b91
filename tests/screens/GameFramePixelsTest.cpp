// Safe-mode frames of fixed game scenes over the real loaded game, drawn as the screens draw them and again
// with the board frame drawn whole: leaving out the frame's clear inside must not change what shows. The
// clipped bands step their texture coordinates from other corners, so a pixel sampled on a texel edge may
// take its neighbour: one step a channel, at a few pixels. Each scene also writes its picture
// (frame-*.png).
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/board/Board.h"
#include "game/screens/GameInterface.h"
#include "screens/ScreenDriver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

using screen_driver::GameMode;

class GameFramePixels : public screen_driver::LoadedGameTest<>
{
protected:
    void SetUp() override { StartGame(true); }

    // The frame as drawn, against the same frame with the border whole.
    void ExpectSameFrame(Board* board, const char* name)
    {
        Pass();
        Shot(std::string("frame-") + name);
        const std::vector<uint32_t> banded = Redrawn();
        board->mBorderInBands = false;
        const std::vector<uint32_t> whole = Redrawn();
        board->mBorderInBands = true;
        ASSERT_EQ(banded.size(), static_cast<size_t>(640 * 480)) << name;
        ASSERT_EQ(whole.size(), banded.size()) << name;
        int differing = 0;
        int worst = 0;
        for (size_t i = 0; i < whole.size(); ++i)
        {
            if (whole[i] == banded[i])
                continue;
            differing++;
            for (int shift = 0; shift < 24; shift += 8)
                worst = std::max(worst, std::abs(static_cast<int>((whole[i] >> shift) & 0xFFu) -
                                                 static_cast<int>((banded[i] >> shift) & 0xFFu)));
        }
        EXPECT_LE(worst, 1) << name << ": " << differing << " pixels differ";
        EXPECT_LE(differing, 64) << name;
    }
};

TEST_F(GameFramePixels, ClassicAtRestAndMidDrag)
{
    GameInterface* screen = Open(GameMode::kClassic);
    ASSERT_NE(screen, nullptr);
    Pass(250);
    Board* board = screen->mBoard;
    ASSERT_NE(board, nullptr);
    ExpectSameFrame(board, "classic-rest");

    // A row held a third of a cell along: its end pieces show on both sides, under the frame's edges.
    const int x = 40;
    const int y = 2 * Board::kCell + 40;
    board->HandleMouseDown(x, y, kButtonLeft);
    for (int step = 1; step <= 9; ++step)
        board->HandleMouseDrag(x + 3 * step, y);
    ExpectSameFrame(board, "classic-drag");
    board->HandleMouseUp(x + 27, y, kButtonLeft);
}

TEST_F(GameFramePixels, ZenAtRest)
{
    GameInterface* screen = Open(GameMode::kZen);
    ASSERT_NE(screen, nullptr);
    Pass(250);
    ASSERT_NE(screen->mBoard, nullptr);
    ExpectSameFrame(screen->mBoard, "zen-rest");
}

} // namespace
