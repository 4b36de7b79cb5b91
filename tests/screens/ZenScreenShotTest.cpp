// The Zen screen over the real game in safe mode, built by its builder: pictures (zen-*.png next to the
// test binary) of the level-up's eyes, a piece in flight, the picture of landed pieces, the boil, the
// light bars, the trail and charm rows.
#include "engine/GadgetManager.h"
#include "game/GameApp.h"
#include "game/screens/GameInterface_Zen.h"
#include "game/screens/Levelup_Zen.h"
#include "support/GameTree.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using testing_support::Scenario;

namespace
{

const std::string gShotFolder = std::filesystem::current_path().string();

class ZenScreenShots : public testing::Test
{
protected:
    void SetUp() override
    {
        mGame = testing_support::StartLoadedGame(mScenario, true);
        ASSERT_NE(mGame, nullptr);
        mGame->mShowTips = false;
        mGame->mRandomGlasses = false;
        mGame->mZenMode = true;
        mGame->mClassicMode = false;
        mGame->OpenZenGame();
        mZen = dynamic_cast<GameInterface_Zen*>(mGame->mGameScreen);
        ASSERT_NE(mZen, nullptr);
        Pass(60);
    }
    void TearDown() override { mScenario.Finish(); }
    void Pass(int n)
    {
        for (int i = 0; i < n; ++i)
            mScenario.Advance(10);
    }
    void Shot(const char* name) { EXPECT_TRUE(Scenario::Screenshot(gShotFolder + "/zen-" + name + ".png")); }
    // A landing with a real piece's tints and eyes.
    void Land(float x, float y, int kind)
    {
        auto* piece = new ZenFallingPiece(mZen, Point(0.0f, -7.0f), 20, kind);
        mZen->mFallingPiece = piece;
        mZen->AddLandedPiece(x, y, kind);
        delete piece;
    }

    Scenario mScenario;
    GameApp* mGame = nullptr;
    GameInterface_Zen* mZen = nullptr;
};

TEST_F(ZenScreenShots, LevelupFlightAndPicture)
{
    Land(70.0f, 560.0f, 1);
    mZen->AddToBottle(mZen->mCapacity);
    ASSERT_NE(mZen->mLevelup, nullptr);
    // All ten pairs open, before the squeeze.
    for (int i = 0; i < 600 && mZen->mLevelup->mState < 4; ++i)
        Pass(1);
    EXPECT_EQ(mZen->mLevelup->mState, 4);
    Shot("levelup-eyes");
    // The squeeze launches the piece.
    for (int i = 0; i < 600 && mZen->mLevelup != nullptr; ++i)
        Pass(1);
    ASSERT_EQ(mZen->mLevelup, nullptr);
    Pass(25);
    Shot("flight");
    for (int i = 0; i < 600 && mZen->mFallingPiece != nullptr; ++i)
        Pass(1);
    EXPECT_EQ(mZen->mFallingPiece, nullptr);
    Land(200.0f, 565.0f, 0);
    Land(140.0f, 530.0f, 1);
    Pass(5);
    Shot("picture");
}

TEST_F(ZenScreenShots, BoilBarsTrailAndCharms)
{
    for (int i = 0; i < 5; ++i)
        Land(50.0f + 45.0f * static_cast<float>(i), 565.0f - 20.0f * static_cast<float>(i % 2), i % 2);
    ASSERT_TRUE(mZen->mBoiling);
    Pass(120);
    Shot("boil");
    Pass(250);
    Shot("boil-ending");

    // Four bars standing and the fifth half grown.
    for (int k = 0; k < 4; ++k)
        for (int c = 0; c < 4; ++c)
        {
            mZen->mBarCorners[4 * k + c].y = c < 2 ? 0.0f : 600.0f;
            mZen->mBarColors[4 * k + c].a = c < 2 ? 0.5f : 1.0f;
        }
    mZen->mBarIndex = 4;
    mZen->mBarGrowing = true;
    Pass(150);
    Shot("bars");

    mZen->mBarGrowing = false;
    mZen->mCharms = 7;
    mZen->LaunchTrail();
    Pass(35);
    Shot("trail");
    Pass(20);
    Shot("trail-burst");
    Pass(50);
    EXPECT_FALSE(mZen->mTrailRunning);
    EXPECT_EQ(mZen->mCharms, 8);
    for (int charms : {5, 13, 17})
    {
        mZen->mCharms = charms;
        Pass(2);
        Shot(("charms-" + std::to_string(charms)).c_str());
    }
}

} // namespace
