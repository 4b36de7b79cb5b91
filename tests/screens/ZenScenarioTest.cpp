// Zen over the real loaded game, in safe and in hardware mode, played with real mouse drags (the board's
// own hints): from the menu past the tutorial's button to the first level-up, its eyes and squeeze, the
// piece's flight and landing, out through the in-game menu and back into the continued game with the piece
// in its picture; then a game saved with five bars standing and four pieces landed, loaded through the menu
// and played on to the next landing, which boils the picture away, collapses the bars and sends the trail
// with the first charm. Every trophy is earned beforehand, so no award holds the game (the awards have
// their own scenarios). Each main step writes a picture (zenplay-*.png beside the test binary; hardware
// ones end in "-hardware": the halo and the additive lights show only there).
#include "engine/files/IOBuffer.h"
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/screens/GameInterface_Zen.h"
#include "game/screens/HowToPlay.h"
#include "game/screens/Levelup_Zen.h"
#include "game/screens/MainMenu.h"
#include "game/screens/SavedGame.h"
#include "screens/ScreenDriver.h"
#include "support/GameTree.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>

using testing_support::Scenario;

namespace
{

using screen_driver::gShotFolder;

// The in-game menu's main-menu choice.
const Point kMenuMainMenu(400.0f, 419.0f);
// A level of a few groups' eyes.
constexpr float kShortLevel = 8.0f;

// Leaves the tutorial by its play button once it has stood for a look; it lives among the application's
// objects, which keep updating inside the tutorial's modal run.
class TutorialSkipper : public Object
{
public:
    TutorialSkipper(GameApp* game, testing_support::Scenario& scenario) : mGame(game), mScenario(scenario) {}
    void Update() override
    {
        HowToPlay* tutorial = nullptr;
        for (int i = 0; i < mGame->mGadgets.mList.mCount; ++i)
            if (auto* g = dynamic_cast<HowToPlay*>(mGame->mGadgets.mList.Get<Gadget>(i)))
                tutorial = g;
        if (tutorial == nullptr || !tutorial->mInModal || tutorial->mKilled)
        {
            mShownFor = 0;
            return;
        }
        if (++mShownFor == 40)
        {
            const Rect& r = tutorial->mPlayButton.mRect;
            screen_driver::Click(mScenario, r.x + r.w * 0.5f, r.y + r.h * 0.5f);
            ++mSkipped;
        }
    }
    GameApp* mGame;
    testing_support::Scenario& mScenario;
    int mShownFor = 0;
    int mSkipped = 0;
};

class ZenScenario : public screen_driver::LoadedGameTest<testing::TestWithParam<bool>>
{
protected:
    bool SafeMode() const { return GetParam(); }
    void SetUp() override
    {
        StartGame(SafeMode(), "Profiles=Ann\r\nCurrentProfile=Ann\r\n");
        if (HasFatalFailure())
            return;
        std::string earned;
        for (int n = 1; n <= GameInterface::kTrophies; ++n)
            earned += "T" + std::to_string(n) + "=Received\r\n";
        mScenario.Folder().WriteText("Profiles/Ann/INFO.CFG", earned);
        mProbe = std::make_unique<screen_driver::Probe>(mGame, mScenario);
        AddToGame(mProbe.get());
        mSkipper = std::make_unique<TutorialSkipper>(mGame, mScenario);
        AddToGame(mSkipper.get());
        // Modal runs (the switches' own, the tutorial, the menu) see time pass at every reading of the clock.
        mScenario.Clock().SetStep(5);
    }
    GameInterface_Zen* Zen() const { return dynamic_cast<GameInterface_Zen*>(mGame->mGameScreen); }
    // The player may drag: the board at rest, no level-up, menu or star over it.
    bool BoardReady() const
    {
        GameInterface_Zen* zen = Zen();
        return zen != nullptr && mGame->mTransition == nullptr && !zen->IsPaused() &&
               zen->mLevelup == nullptr && !screen_driver::AnyModal(mGame) &&
               screen_driver::BoardAtRest(mGame);
    }
    // Drags the board's hints, a player's pause after each, until the condition holds.
    bool PlayUntil(const std::function<bool()>& done, int bound)
    {
        int since = 0;
        for (int i = 0; i < bound; ++i)
        {
            if (done())
                return true;
            if (++since > 8 && BoardReady() && screen_driver::DragHint(mScenario, *Zen()->mBoard))
                since = 0;
            Pass(1, 40);
        }
        return done();
    }
    // A press whose modal runs are answered in turn; the clock keeps moving by itself afterwards.
    bool PressAndAnswer(const Gadget& control, const Point& answer)
    {
        const bool answered = screen_driver::PressAndAnswer(mScenario, *mProbe, control, {answer});
        mScenario.Clock().SetStep(5);
        // Later modal runs (the tutorial's) are not the probe's to end.
        mProbe->Arm(1 << 29);
        return answered;
    }
    // The menu's Zen button, the tutorial left by its play button, the board's intro over.
    GameInterface_Zen* PlayFromMainMenu()
    {
        if (!PassUntil([&] { return mGame->mMainMenu != nullptr && mGame->mTransition == nullptr; }, 400))
            return nullptr;
        Pass(60);
        const int skipped = mSkipper->mSkipped;
        const Rect& r = mGame->mMainMenu->mZenButton.mRect;
        screen_driver::Click(mScenario, r.x + r.w * 0.5f, r.y + r.h * 0.5f);
        if (!PassUntil([&] { return BoardReady(); }, 800))
            return nullptr;
        EXPECT_EQ(mSkipper->mSkipped, skipped + 1);
        return Zen();
    }
    void LeaveThroughTheMenu()
    {
        ASSERT_TRUE(PressAndAnswer(Zen()->mMenuButton, kMenuMainMenu));
        ASSERT_TRUE(
            PassUntil([&] { return mGame->mGameScreen == nullptr && mGame->mMainMenu != nullptr; }, 400));
    }
    // The picture's halo shows at its brightest in hardware mode.
    void UntilHaloBright(const GameInterface_Zen& zen)
    {
        PassUntil([&] { return std::abs(std::sin(zen.mClock * std::numbers::pi_v<float> / 180.0f)) > 0.95f; },
                  200);
    }
    void Shot(const std::string& name)
    {
        const std::string file = gShotFolder + "/zenplay-" + name + (SafeMode() ? "" : "-hardware") + ".png";
        EXPECT_TRUE(Scenario::Screenshot(file)) << name;
    }
    // The picture's alpha byte at a screen point.
    static uint32_t PictureAlpha(const GameInterface_Zen& zen, float x, float y)
    {
        return zen.mPicture.GetPixel(static_cast<int>(x),
                                     static_cast<int>(y) - GameInterface_Zen::kPictureTop) >>
               24;
    }

    std::unique_ptr<screen_driver::Probe> mProbe;
    std::unique_ptr<TutorialSkipper> mSkipper;
};

TEST_P(ZenScenario, PlayedToALandingContinuedThenASavedPictureBoilsIntoTheFirstCharm)
{
    mGame->GotoMainMenu();
    GameInterface_Zen* zen = PlayFromMainMenu();
    ASSERT_NE(zen, nullptr);
    EXPECT_TRUE(mGame->mZenMode);
    EXPECT_FALSE(mGame->mContinueSavedGame);
    EXPECT_FLOAT_EQ(zen->mCapacity, 100.0f);
    EXPECT_TRUE(zen->mLandedPieces.empty());
    zen->mCapacity = kShortLevel;

    // Played to the first level-up; the piece is held until the squeeze.
    ASSERT_TRUE(PlayUntil([&] { return zen->mLevelup != nullptr; }, 4000));
    Levelup_Zen* levelup = zen->mLevelup;
    ZenFallingPiece* piece = zen->mFallingPiece;
    ASSERT_NE(piece, nullptr);
    EXPECT_FALSE(zen->mPictureEffects.Holds(piece));
    ASSERT_TRUE(PassUntil([&] { return levelup->mState == 4; }, 600));
    EXPECT_EQ(levelup->mEyePairs.size(), static_cast<size_t>(Levelup_Zen::kEyePairs));
    Shot("eyes");
    const float full = zen->mFill;
    ASSERT_TRUE(PassUntil([&] { return levelup->mState == 5 && levelup->mFrame >= 8.0f; }, 200));
    Shot("squeeze");
    ASSERT_TRUE(PassUntil([&] { return zen->mLevelup == nullptr; }, 200));
    EXPECT_NEAR(zen->mFill, full * 0.04f, full * 0.02f);
    EXPECT_FLOAT_EQ(zen->mCapacity, kShortLevel + 3.0f);
    ASSERT_EQ(zen->mFallingPiece, piece);
    EXPECT_TRUE(zen->mPictureEffects.Holds(piece));
    // Out of the side panel, upwards (how high by a given update depends on the launch path drawn).
    EXPECT_TRUE(PassUntil([&] { return piece->mPos.y < 250.0f; }, 60));
    Shot("flight");

    // With no pile it lands on the bottom, once, into the picture.
    ASSERT_TRUE(PassUntil([&] { return zen->mFallingPiece == nullptr; }, 400, 40));
    ASSERT_EQ(zen->mLandedPieces.size(), 1u);
    const ZenLandedPiece first = zen->mLandedPieces[0];
    EXPECT_GE(first.y, 570.0f);
    EXPECT_LT(first.y, 600.0f);
    EXPECT_EQ(zen->mLandedSinceClear, 1);
    ASSERT_LT(first.x, static_cast<float>(GameInterface_Zen::kPictureWidth));
    EXPECT_GT(PictureAlpha(*zen, first.x, first.y), 0u);
    UntilHaloBright(*zen);
    Shot("landed");

    // Left through the in-game menu, which saves; the menu's Zen button continues without a question.
    LeaveThroughTheMenu();
    ASSERT_TRUE(FileExists(SavedGame::PathFor(*mGame)));
    zen = PlayFromMainMenu();
    ASSERT_NE(zen, nullptr);
    EXPECT_TRUE(mGame->mContinueSavedGame);
    ASSERT_EQ(zen->mLandedPieces.size(), 1u);
    EXPECT_EQ(zen->mLandedPieces[0].x, first.x);
    EXPECT_EQ(zen->mLandedPieces[0].y, first.y);
    EXPECT_EQ(zen->mLandedSinceClear, 1);
    EXPECT_FLOAT_EQ(zen->mCapacity, kShortLevel + 3.0f);
    EXPECT_GT(PictureAlpha(*zen, first.x, first.y), 0u);
    EXPECT_TRUE(zen->mPictureSprite.IsReady());
    Shot("continued");

    // Three more pieces and five bars standing, saved by the screen and loaded through the menu.
    for (int i = 0; i < 3; ++i)
        zen->AddLandedPiece(70.0f + 80.0f * static_cast<float>(i), 575.0f - 30.0f * static_cast<float>(i % 2),
                            i % 2);
    for (int i = 0; i < GameInterface_Zen::kBars * 4; ++i)
    {
        const bool top = i % 4 < 2;
        zen->mBarCorners[i].y = top ? 0.0f : 600.0f;
        zen->mBarColors[i].a = top ? 0.5f : 1.0f;
    }
    zen->mBarIndex = GameInterface_Zen::kBars;
    zen->SaveGame();
    mGame->GotoMainMenu();
    zen = PlayFromMainMenu();
    ASSERT_NE(zen, nullptr);
    ASSERT_EQ(zen->mLandedPieces.size(), 4u);
    EXPECT_EQ(zen->mLandedSinceClear, 4);
    EXPECT_EQ(zen->mBarIndex, GameInterface_Zen::kBars);
    EXPECT_FALSE(zen->mBoiling);
    EXPECT_EQ(zen->mCharms, 0);
    Shot("five-bars");

    // Played on to the next landing, the fifth since the clear: the boil.
    const int backdrop = zen->mBackdrop;
    ASSERT_TRUE(PlayUntil([&] { return zen->mLevelup != nullptr; }, 4000));
    ASSERT_TRUE(
        PassUntil([&] { return zen->mLevelup == nullptr && zen->mFallingPiece == nullptr; }, 800, 40));
    ASSERT_EQ(zen->mLandedPieces.size(), 5u);
    EXPECT_TRUE(zen->mBoiling);
    EXPECT_FALSE(zen->mBoilEnding);
    ASSERT_TRUE(PassUntil([&] { return zen->mBoilLevel >= 0.7f; }, 400));
    Shot("boil");

    // Five bars standing: this boil's turn collapses them, and the backdrop moves on.
    ASSERT_TRUE(PassUntil([&] { return zen->mBoilEnding; }, 200));
    EXPECT_TRUE(zen->mBarsFading);
    EXPECT_FALSE(zen->mBarGrowing);
    EXPECT_EQ(zen->mNewBackdrop, (backdrop + 1) % 9);
    ASSERT_TRUE(PassUntil([&] { return zen->mBarCorners[2].y < 300.0f; }, 200));
    Shot("collapse");

    // The boil's end clears the picture; the bars' end launches the trail.
    ASSERT_TRUE(PassUntil([&] { return !zen->mBoiling; }, 200));
    EXPECT_TRUE(zen->mLandedPieces.empty());
    EXPECT_EQ(zen->mLandedSinceClear, 0);
    ASSERT_TRUE(PassUntil([&] { return zen->mTrailRunning; }, 200));
    EXPECT_EQ(zen->mBarIndex, 0);
    EXPECT_FALSE(zen->mBarsFading);
    for (int i = 0; i < GameInterface_Zen::kBars * 4; ++i)
        EXPECT_EQ(zen->mBarCorners[i].y, 600.0f) << i;
    Pass(30);
    Shot("trail");
    ASSERT_TRUE(PassUntil([&] { return zen->mTrailFrom <= 0.0f; }, 100));
    Pass(8);
    EXPECT_GE(zen->mOverlayEffects.Count(), 72);
    Shot("burst");
    ASSERT_TRUE(PassUntil([&] { return !zen->mTrailRunning; }, 100));
    EXPECT_EQ(zen->mCharms, 1);
    Pass(20);
    Shot("charm");
    EXPECT_EQ(mProbe->mTimeouts, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, ZenScenario, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info)
                         { return info.param ? "Safe" : "Hardware"; });

} // namespace
