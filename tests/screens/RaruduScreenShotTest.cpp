// The Vaze Rarudu screen over the real game in safe mode: pictures of a new game, of a solved puzzle
// with its strip, of the slide between levels, of the colour-blind symbols and of the last level, written
// next to the test binary.
#include "engine/graphics/Graphics.h"
#include "engine/gui/GadgetManager.h"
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

TEST(RaruduScreenShots, NewSolvedSlidingColourBlindAndLast)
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

    // Halfway along the slide to level 2.
    screen->mHighestUnlocked = 2;
    screen->UpdateLevelButtons();
    screen->Notify(&screen->mNextLevelButton);
    for (int i = 0; i < 14; ++i)
        scenario.Advance(10);
    EXPECT_TRUE(screen->mSlideForward);
    EXPECT_TRUE(Scenario::Screenshot(gShotFolder + "/RaruduMidSlide.png"));
    for (int i = 0; i < 30; ++i)
        scenario.Advance(10);

    game->mColorBlind = true;
    for (int i = 0; i < 5; ++i)
        scenario.Advance(10);
    EXPECT_TRUE(Scenario::Screenshot(gShotFolder + "/RaruduColorBlind.png"));
    game->mColorBlind = false;

    // The last level, its next star open and labelled "?".
    screen->mLevel = 20;
    screen->ShowLevel(20);
    screen->mHighestUnlocked = 21;
    screen->UpdateLevelButtons();
    for (int i = 0; i < 60; ++i)
        scenario.Advance(10);
    EXPECT_TRUE(Scenario::Screenshot(gShotFolder + "/RaruduLevel20.png"));
    scenario.Finish();
}

} // namespace
