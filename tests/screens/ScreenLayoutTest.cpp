// The game screens' small layout over the real game in both display modes: the level-up's bonus, counted
// and glowing, stands on its disc's centre line; and pictures of the Vaze Rarudu side panel with its
// level star and mode label, the Classic level number beside the board's frame, the Zen pile of landed
// pieces by the menu button and the continue question, written as layout-*-safe.png and layout-*-hw.png
// beside the test binary.
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/dialogs/ContinueGame.h"
#include "game/dialogs/Levelup.h"
#include "game/screens/GameInterface_Rarudu.h"
#include "game/screens/GameInterface_Zen.h"
#include "game/screens/Levelup_Zen.h"
#include "screens/ScreenDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace
{

using screen_driver::GameMode;

class ScreenLayout : public screen_driver::LoadedGameTest<testing::TestWithParam<bool>>
{
protected:
    void SetUp() override { StartGame(GetParam()); }
    void Picture(const std::string& name)
    {
        EXPECT_TRUE(testing_support::Scenario::Screenshot(screen_driver::gShotFolder + "/layout-" + name +
                                                          (GetParam() ? "-safe" : "-hw") + ".png"))
            << name;
    }
    // The middle, in logical x, of the pixels that differ between two frames inside the logical box; -1
    // when none do.
    static float MiddleOfChange(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, float x0,
                                float y0, float x1, float y1)
    {
        const float unit = 800.0f / static_cast<float>(gGraphics.mWidth);
        int left = gGraphics.mWidth;
        int right = -1;
        for (int y = static_cast<int>(y0 / unit); y < static_cast<int>(y1 / unit); ++y)
            for (int x = static_cast<int>(x0 / unit); x < static_cast<int>(x1 / unit); ++x)
            {
                const size_t i = static_cast<size_t>(y) * gGraphics.mWidth + x;
                if (a[i] != b[i])
                {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        return right < 0 ? -1.0f : (static_cast<float>(left + right + 1) * 0.5f) * unit;
    }
};

TEST_P(ScreenLayout, TheLevelupBonusStandsOnItsDiscsCentreLine)
{
    GameInterface* screen = Open(GameMode::kClassic);
    ASSERT_NE(screen, nullptr);
    Pass(60);
    screen->mLevel = 3;
    screen->mCapacity = 120.0f;
    screen->mFill = 119.0f;
    auto* popup = new Levelup(screen);
    screen->mLevelupPopup = popup;
    mGame->mGadgets.Add(popup);
    // The release, just after a ding has built the glowing picture of the bonus so far.
    ASSERT_TRUE(PassUntil([&] { return popup->mState == 7 && popup->mShownBonus >= 1000.0f; }, 2000));
    ASSERT_TRUE(PassUntil([&] { return popup->mFlashTimer > 20; }, 400));
    Picture("levelup-glow");
    ASSERT_TRUE(popup->mBonusPicture.IsReady());

    // Each way of showing the bonus against the same frame without it, the disc's box compared.
    const float shown = popup->mShownBonus;
    const std::vector<uint32_t> glowing = Redrawn();
    popup->mFlashTimer = 0;
    const std::vector<uint32_t> counted = Redrawn();
    popup->mShownBonus = 0.0f;
    const std::vector<uint32_t> none = Redrawn();
    popup->mShownBonus = shown;
    ASSERT_FALSE(none.empty());
    const float glowMiddle = MiddleOfChange(glowing, none, 349.0f, 150.0f, 649.0f, 450.0f);
    const float countMiddle = MiddleOfChange(counted, none, 349.0f, 150.0f, 649.0f, 450.0f);
    ASSERT_GT(glowMiddle, 0.0f);
    ASSERT_GT(countMiddle, 0.0f);
    EXPECT_NEAR(glowMiddle, Levelup::kDiscX, 3.0f);
    EXPECT_NEAR(countMiddle, Levelup::kDiscX, 3.0f);
    Pass();
    Picture("levelup-number");
}

TEST_P(ScreenLayout, PicturesOfThePanelsTheLevelNumberTheZenPileAndTheContinueQuestion)
{
    mGame->mRaruduMode = true;
    mGame->OpenRaruduGame();
    auto* rarudu = dynamic_cast<GameInterface_Rarudu*>(mGame->mGameScreen);
    ASSERT_NE(rarudu, nullptr);
    Pass(60);
    Picture("rarudu-level1");
    rarudu->mLevel = 12;
    rarudu->ShowLevel(12);
    Pass(10);
    Picture("rarudu-level12");
    mGame->mRaruduMode = false;

    GameInterface* classic = Open(GameMode::kClassic);
    ASSERT_NE(classic, nullptr);
    Pass(250);
    classic->mLevel = 12;
    classic->RenderLevelNumber(12, &classic->mLevelNumber);
    Pass(2);
    Picture("classic-level");

    // A piece down each of the three launch paths, flown and landed as the level-up launches it.
    auto* zen = dynamic_cast<GameInterface_Zen*>(Open(GameMode::kZen));
    ASSERT_NE(zen, nullptr);
    Pass(60);
    const Point paths[3] = {Point(-0.7f, -7.3f), Point(0.25f, -7.4f), Point(0.73f, -7.3f)};
    for (int i = 0; i < 3; ++i)
    {
        auto* piece = new ZenFallingPiece(zen, paths[i], 25, i % 2);
        zen->mFallingPiece = piece;
        zen->mPictureEffects.Add(piece);
        ASSERT_TRUE(PassUntil([&] { return zen->mFallingPiece == nullptr; }, 1000)) << i;
    }
    Pass(5);
    Picture("zen-picture");

    mGame->OpenMainMenu();
    Pass(30);
    auto* question = new ContinueGame(mGame);
    mGame->mGadgets.Add(question);
    Pass(60);
    Picture("continue");
    question->Kill();
    Pass(3);
}

INSTANTIATE_TEST_SUITE_P(Modes, ScreenLayout, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info)
                         { return info.param ? "Safe" : "Hardware"; });

} // namespace
