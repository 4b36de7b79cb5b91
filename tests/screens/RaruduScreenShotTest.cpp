// The Vaze Rarudu screen over the real game in safe mode: pictures of a new game and of a solved puzzle
// with its strip, written next to the test binary.
#include "engine/GadgetManager.h"
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/board/Board_Rarudu.h"
#include "game/screens/GameInterface_Rarudu.h"
#include "support/GameTree.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using testing_support::Scenario;

namespace
{

const std::string gShotFolder = std::filesystem::current_path().string();

TEST(RaruduScreenShots, NewAndSolved)
{
    Scenario scenario;
    GameApp* game = testing_support::StartLoadedGame(scenario, true);
    ASSERT_NE(game, nullptr);
    game->mRaruduMode = true;
    game->mClassicMode = false;
    game->OpenRaruduGame();
    auto* screen = dynamic_cast<GameInterface_Rarudu*>(game->mGameScreen);
    ASSERT_NE(screen, nullptr);
    for (int i = 0; i < 60; ++i)
        scenario.Advance(10);
    EXPECT_TRUE(Scenario::Screenshot(gShotFolder + "/RaruduNew.png"));
    auto* board = screen->RaruduBoard();
    ASSERT_TRUE(board->LoadLayout(screen->mPuzzles[0] + kPuzzleLayoutOffset));
    screen->PuzzleSolved();
    for (int i = 0; i < 60; ++i)
        scenario.Advance(10);
    EXPECT_TRUE(Scenario::Screenshot(gShotFolder + "/RaruduSolved.png"));
    scenario.Finish();
}

} // namespace
