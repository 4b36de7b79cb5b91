// The game screen over the real loaded game, built by its builders: Classic and Speed mid-game (the speed
// warning going off) and colour-blind symbols, in both display modes. In safe mode each writes a picture
// (gamescreen-*.png beside the test binary). The builders' tables, a continued Speed game and the
// application's pause on focus loss and save at shutdown ride along.
#include "engine/graphics/Graphics.h"
#include "engine/gui/GadgetManager.h"
#include "game/GameApp.h"
#include "game/board/Board.h"
#include "game/board/Mopplet.h"
#include "game/dialogs/PauseScreen.h"
#include "game/screens/GameInterface.h"
#include "platform/Files.h"
#include "screens/ScreenDriver.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using screen_driver::GameMode;

class GameScreenShots : public screen_driver::LoadedGameTest<testing::TestWithParam<bool>>
{
protected:
    void SetUp() override { StartGame(GetParam()); }
    void Shot(const char* name)
    {
        Pass();
        LoadedGameTest::Shot(std::string("gamescreen-") + name);
    }
};

TEST_P(GameScreenShots, ClassicMidGame)
{
    GameInterface* screen = Open(GameMode::kClassic);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(mGame->mCurrentHighScores, &mGame->mPuzzleHighScores);
    EXPECT_TRUE(mGame->mGadgets.mList.Find(screen) >= 0);
    Pass(250);
    screen->AddScore(12345);
    screen->mFill = screen->mCapacity * 0.6f;
    screen->mScrambles = 2;
    screen->mLevel = 3;
    screen->RenderLevelNumber(3, &screen->mLevelNumber);
    screen->mScoreAnimTimer = 0;
    Shot("classic");

    // Losing the focus pauses the game once; regaining it leaves it paused.
    mGame->SetActive(false);
    EXPECT_TRUE(screen->IsPaused());
    mGame->SetActive(false);
    EXPECT_EQ(screen->mPauseCount, 1);
    mGame->SetActive(true);
    EXPECT_TRUE(screen->IsPaused());
    // The player closes the one pause screen.
    PauseScreen* pause = nullptr;
    int pauseScreens = 0;
    for (int i = 0; i < mGame->mGadgets.mList.mCount; ++i)
    {
        auto* g = mGame->mGadgets.mList.Get<Gadget>(i);
        if (!g->mKilled && std::string(g->mTypeName) == "PauseScreen")
        {
            pause = static_cast<PauseScreen*>(g);
            pauseScreens++;
        }
    }
    ASSERT_EQ(pauseScreens, 1);
    pause->Resume();
    EXPECT_FALSE(screen->IsPaused());

    // The bonus game is built by the same builder and keeps no table.
    Open(GameMode::kBonus);
    EXPECT_EQ(mGame->mCurrentHighScores, nullptr);
    Pass(250);
    // The Classic screen it replaced has gone without taking the new backdrop with it.
    EXPECT_TRUE(mGame->mBackdrops[4].IsReady());
    Shot("bonus");
    mGame->mGlimmerjigMode = false;
}

TEST_P(GameScreenShots, SpeedMidGameWithTheWarning)
{
    GameInterface* screen = Open(GameMode::kSpeed);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(mGame->mCurrentHighScores, &mGame->mSpeedHighScores);
    Pass(250);
    screen->AddScore(2500);
    screen->mScoreAnimTimer = 0;
    screen->mFill = screen->mCapacity * 0.3f;
    screen->mBoard->mDragStarted = true;
    screen->mSpeedBar = 0.66f;
    screen->mSpeedIncrement = 0.001f;
    Pass(25);
    EXPECT_TRUE(screen->mWarningShown);
    Shot("speed");

    // Left mid-game, the Speed game saves at shutdown and continues from its file.
    screen->mBoard->mMovesMade = 1;
    mGame->SaveGameAtShutdown();
    const int score = screen->mScore;
    ASSERT_TRUE(plat::Exists("Profiles/Nobody/SAVEGAME-SPEEDMOPPLET.DAT"));
    mGame->mContinueSavedGame = true;
    GameInterface* again = Open(GameMode::kSpeed);
    mGame->mContinueSavedGame = false;
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->mScore, score);
    EXPECT_EQ(mGame->mCurrentHighScores, &mGame->mSpeedHighScores);
}

TEST_P(GameScreenShots, ColourBlindSymbols)
{
    mGame->mColorBlind = true;
    GameInterface* screen = Open(GameMode::kClassic);
    ASSERT_NE(screen, nullptr);
    Pass(250);
    Shot("colourblind");
    mGame->mColorBlind = false;
}

INSTANTIATE_TEST_SUITE_P(Modes, GameScreenShots, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info)
                         { return info.param ? "Safe" : "Hardware"; });

} // namespace
