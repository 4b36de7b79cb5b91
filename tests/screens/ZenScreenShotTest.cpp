// The Zen screen over the real game in safe mode, built by its builder: pictures (zen-*.png next to the
// test binary) of the picture of landed pieces, the boil, the light bars, the trail and charm rows. The
// level-up and a piece in flight are pictured with the level-up's own tests.
#include "engine/gui/GadgetManager.h"
#include "game/GameApp.h"
#include "game/screens/GameInterface_Zen.h"
#include "game/screens/Levelup_Zen.h"
#include "screens/ScreenDriver.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

class ZenScreenShots : public screen_driver::LoadedGameTest<>
{
protected:
    void SetUp() override
    {
        StartGame(true);
        mZen = dynamic_cast<GameInterface_Zen*>(Open(screen_driver::GameMode::kZen));
        ASSERT_NE(mZen, nullptr);
        Pass(60);
    }
    void Shot(const std::string& name) { LoadedGameTest::Shot("zen-" + name); }
    // A landing with a real piece's tints and eyes.
    void Land(float x, float y, int kind)
    {
        auto* piece = new ZenFallingPiece(mZen, Point(0.0f, -7.0f), 20, kind);
        mZen->mFallingPiece = piece;
        mZen->AddLandedPiece(x, y, kind);
        delete piece;
    }

    GameInterface_Zen* mZen = nullptr;
};

TEST_F(ZenScreenShots, PictureOfLandedPieces)
{
    Land(70.0f, 560.0f, 1);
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
