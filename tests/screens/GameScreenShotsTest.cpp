// The game screen over the real loaded game, built by its builders: Classic and Speed mid-game (the speed
// warning going off) and colour-blind symbols, in both display modes. In safe mode each writes a picture
// (gamescreen-*.png beside the test binary). The builders' tables, a continued Speed game and the
// application's pause on focus loss and save at shutdown ride along.
#include "engine/GadgetManager.h"
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/board/Board.h"
#include "game/board/Mopplet.h"
#include "game/dialogs/PauseScreen.h"
#include "game/screens/GameInterface.h"
#include "platform/Files.h"
#include "support/GameTree.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using testing_support::Scenario;

namespace
{

const std::string gShotFolder = std::filesystem::current_path().string();

class GameScreenShots : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        mGame = testing_support::StartLoadedGame(mScenario, GetParam());
        ASSERT_NE(mGame, nullptr);
        mGame->mShowTips = false;
        mGame->mRandomGlasses = false;
    }
    void TearDown() override { mScenario.Finish(); }

    GameInterface* Open(bool speed)
    {
        mGame->mClassicMode = !speed;
        mGame->mSpeedMode = speed;
        mGame->mGlimmerjigMode = false;
        if (speed)
            mGame->OpenSpeedGame();
        else
            mGame->OpenClassicGame();
        return mGame->mGameScreen;
    }
    void Pass(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            mScenario.Advance(10);
    }
    void Shot(const char* name)
    {
        Pass();
        if (GetParam())
        {
            ASSERT_TRUE(Scenario::Screenshot(gShotFolder + "/gamescreen-" + name + ".png"));
        }
    }

    Scenario mScenario;
    GameApp* mGame = nullptr;
};

TEST_P(GameScreenShots, ClassicMidGame)
{
    GameInterface* screen = Open(false);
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
    mGame->mClassicMode = false;
    mGame->mGlimmerjigMode = true;
    mGame->OpenClassicGame();
    EXPECT_EQ(mGame->mCurrentHighScores, nullptr);
    Pass(250);
    // The Classic screen it replaced has gone without taking the new backdrop with it.
    EXPECT_TRUE(mGame->mBackdrops[4].IsReady());
    Shot("bonus");
    mGame->mGlimmerjigMode = false;
}

TEST_P(GameScreenShots, SpeedMidGameWithTheWarning)
{
    GameInterface* screen = Open(true);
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
    GameInterface* again = Open(true);
    mGame->mContinueSavedGame = false;
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->mScore, score);
    EXPECT_EQ(mGame->mCurrentHighScores, &mGame->mSpeedHighScores);
}

TEST_P(GameScreenShots, ColourBlindSymbols)
{
    mGame->mColorBlind = true;
    GameInterface* screen = Open(false);
    ASSERT_NE(screen, nullptr);
    Pass(250);
    Shot("colourblind");
    mGame->mColorBlind = false;
}

INSTANTIATE_TEST_SUITE_P(Modes, GameScreenShots, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info)
                         { return info.param ? "Safe" : "Hardware"; });

} // namespace
