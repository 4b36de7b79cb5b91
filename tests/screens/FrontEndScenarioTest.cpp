// The front end played through over the real loaded game, in safe and in hardware mode: a first start in
// a fresh folder (the bar filling, Play, the name, the tutorial, the menu), the options with the credits
// and the help, a new profile, the quit question answered No and then Yes, and a second start that goes
// from Play straight to the menu that welcomes the player back.
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/dialogs/CreditsScreen.h"
#include "game/dialogs/NewProfileDialog.h"
#include "game/dialogs/Options.h"
#include "game/dialogs/ProfilesDialog.h"
#include "game/dialogs/ReallyQuitDialog.h"
#include "game/screens/HowToPlay.h"
#include "game/screens/MainMenu.h"
#include "game/screens/TitleScreen.h"
#include "screens/ScreenDriver.h"
#include "support/GameTree.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using testing_support::Scenario;

namespace
{

using screen_driver::gShotFolder;

using screen_driver::Centre;
using screen_driver::Live;

using Player = screen_driver::StepPlayer;

class FrontEndScenario : public screen_driver::LoadedGameTest<testing::TestWithParam<bool>>
{
protected:
    bool SafeMode() const { return GetParam(); }
    // Starts the game over the folder as it stands and passes until loading is over; the bar's steps seen.
    std::vector<int> StartAndLoad()
    {
        mScenario.Clock().SetStep(5);
        std::vector<int> seen;
        mGame = testing_support::StartGameInFolder(mScenario,
                                                   [&seen](GameApp& game)
                                                   {
                                                       if (game.mTitleScreen != nullptr &&
                                                           game.mTitleScreen->IsLoadingShown())
                                                           seen.push_back(game.mLoadDone);
                                                   });
        if (mGame != nullptr)
        {
            mPlayer.mApp = mGame;
            AddToGame(&mPlayer);
        }
        return seen;
    }
    // Passes until the player has taken every step and nothing modal is left, within a bound.
    void Play(std::vector<Player::Step> steps)
    {
        mPlayer.Begin(std::move(steps));
        for (int i = 0;
             i < 3000 &&
             !(mPlayer.Done() && !screen_driver::AnyModal(mGame) && mGame->mTransition == nullptr) &&
             !mGame->mQuit;
             ++i)
            mScenario.Advance(10);
        EXPECT_TRUE(mPlayer.Done()) << "stuck before step " << mPlayer.mNext;
        // What was closed fades out.
        for (int i = 0; i < 40 && !mGame->mQuit; ++i)
            mScenario.Advance(10);
    }
    void Click(Point p) { screen_driver::Click(mScenario, p.x, p.y); }
    void Type(const char* text)
    {
        for (const char* c = text; *c != 0; ++c)
            mScenario.Post(plat::WM_CHAR, static_cast<uint8_t>(*c));
    }
    // A step that waits for a live gadget of the type, for some updates so it has faded in.
    template <typename T>
    Player::Step When(
        std::function<void(T&)> act, std::function<bool()> also = [] { return true; })
    {
        return mPlayer.When<T>(std::move(act), std::move(also));
    }
    void Shot(const char* name)
    {
        ASSERT_TRUE(
            Scenario::Screenshot(gShotFolder + "/FrontEnd_" + name + (SafeMode() ? "" : "_3D") + ".png"));
    }

    Player mPlayer;
};

TEST_P(FrontEndScenario, FirstStartMenuDialogsQuitAndWelcomeBack)
{
    testing_support::CopyGeneratedTree(mScenario);
    mScenario.Folder().WriteText("Profiles/CONFIG.CFG",
                                 SafeMode() ? "DX::SafeMode=1\r\n" : "DX::SafeMode=0\r\n");
    const std::vector<int> bar = StartAndLoad();
    ASSERT_NE(mGame, nullptr);
    ASSERT_FALSE(bar.empty());
    EXPECT_LT(bar.front(), bar.back());
    ASSERT_EQ(gGraphics.mSafeMode, SafeMode());
    ASSERT_NE(mGame->mTitleScreen, nullptr);

    // Play on a first start: the name, the tutorial's play button, then the switch starts the first game.
    const Point play(400, 476);
    Play({{[] { return true; }, [&] { Click(play); }},
          When<NewProfileDialog>(
              [&](NewProfileDialog& d)
              {
                  Type("Bob");
                  Click(Centre(d.mOKButton));
              }),
          When<HowToPlay>(
              [&](HowToPlay& t)
              {
                  Shot("Tutorial");
                  Click(Centre(t.mPlayButton));
              })});
    // The first game of the new profile is a Classic game; the game's own scenario plays it. Here the
    // player goes on to the menu.
    ASSERT_NE(mGame->mGameScreen, nullptr);
    EXPECT_TRUE(mGame->mClassicMode);
    mGame->GotoMainMenu();
    Play({});
    ASSERT_NE(mGame->mMainMenu, nullptr);
    EXPECT_EQ(mGame->mGameScreen, nullptr);
    EXPECT_STREQ(mGame->mProfiles.mCurrent.c_str(), "Bob");
    EXPECT_EQ(mGame->mTitleScreen, nullptr);
    EXPECT_EQ(mGame->mTutorial, nullptr);
    MainMenu& menu = *mGame->mMainMenu;
    Shot("Menu");

    // Options, its credits and help, then Done.
    Play({{[] { return true; }, [&] { Click(Centre(menu.mOptionsButton)); }},
          When<Options>([&](Options& o) { Click(Centre(o.mCreditsButton)); }),
          When<CreditsScreen>(
              [&](CreditsScreen& c)
              {
                  Shot("Credits");
                  Click(Centre(c.mDoneButton));
              }),
          When<Options>([&](Options& o) { Click(Centre(o.mHelpButton)); },
                        [&] { return Live<CreditsScreen>(mGame) == nullptr; }),
          When<HowToPlay>([&](HowToPlay& t) { Click(Centre(t.mCloseButton)); }),
          When<Options>([&](Options& o) { Click(Centre(o.mDoneButton)); },
                        [&] { return Live<HowToPlay>(mGame) == nullptr; })});
    EXPECT_EQ(Live<Options>(mGame), nullptr);

    // The profile area, New with a name, Accept.
    Play({{[] { return true; }, [&] { Click(Centre(menu.mProfileButton)); }},
          When<ProfilesDialog>([&](ProfilesDialog& p) { Click(Centre(p.mNewButton)); }),
          When<NewProfileDialog>(
              [&](NewProfileDialog& d)
              {
                  Type("Cy");
                  Click(Centre(d.mOKButton));
              }),
          {[&] { return Live<NewProfileDialog>(mGame) == nullptr && Live<ProfilesDialog>(mGame) != nullptr; },
           [&] { Click(Centre(Live<ProfilesDialog>(mGame)->mAcceptButton)); }}});
    EXPECT_EQ(mGame->mProfiles.GetCount(), 2);
    EXPECT_STREQ(mGame->mProfiles.mCurrent.c_str(), "Cy");
    EXPECT_EQ(Live<ProfilesDialog>(mGame), nullptr);

    // Quit: No keeps the game, Yes ends it.
    Play({{[] { return true; }, [&] { Click(Centre(menu.mQuitButton)); }},
          When<ReallyQuitDialog>([&](ReallyQuitDialog& q) { Click(Centre(q.mNoButton)); })});
    EXPECT_FALSE(mGame->mQuit);
    Play({{[] { return true; }, [&] { Click(Centre(menu.mQuitButton)); }},
          When<ReallyQuitDialog>([&](ReallyQuitDialog& q) { Click(Centre(q.mYesButton)); })});
    EXPECT_TRUE(mGame->mQuit);
    FinishGame();

    // A second start: Play goes straight to the menu, which welcomes the current player back.
    StartAndLoad();
    ASSERT_NE(mGame, nullptr);
    ASSERT_NE(mGame->mTitleScreen, nullptr);
    Play({{[] { return true; }, [&] { Click(play); }}});
    ASSERT_NE(mGame->mMainMenu, nullptr);
    EXPECT_EQ(Live<NewProfileDialog>(mGame), nullptr);
    EXPECT_EQ(mGame->mMainMenu->mPanelItem, MainMenu::kPanelWelcome);
    for (int i = 0; i < 60; ++i)
        mScenario.Advance(10);
    Shot("WelcomeBack");
}

INSTANTIATE_TEST_SUITE_P(Modes, FrontEndScenario, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info)
                         { return info.param ? "SafeMode" : "Hardware"; });

} // namespace
