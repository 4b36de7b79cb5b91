// Switching screens over the loaded game: the star's timing, the covered frame before the build, the old
// screen's deletion, starters that replace a running transition; and the application's own rules around
// it: the screen shake.
#include "game/Transition.h"
#include "engine/base/Random.h"
#include "engine/files/Registry.h"
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/dialogs/NewProfileDialog.h"
#include "game/screens/GameInterface_Zen.h"
#include "game/screens/MainMenu.h"
#include "game/screens/TitleScreen.h"
#include "support/GameTree.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

using testing_support::Scenario;

namespace
{

const std::string gShotFolder = std::filesystem::current_path().string();

// Lies in the application's gadgets and watches what each pass updates and draws.
class Watcher : public Gadget
{
public:
    explicit Watcher(GameApp* app) : mApp(app) { mNoHitTest = true; }
    void Update() override
    {
        if (mApp->mTransition == nullptr || !mApp->mTransition->mSwitching)
            ++mUpdates;
        if (mOnUpdate)
            mOnUpdate();
    }
    void Draw() override
    {
        if (mApp->mTransition != nullptr && mApp->mTransition->mSwitching)
        {
            ++mCoveredFrames;
            mMenuWhenCovered = mApp->mMainMenu != nullptr;
        }
    }

    GameApp* mApp;
    // Updates outside a switch's nested passes.
    int mUpdates = 0;
    int mCoveredFrames = 0;
    bool mMenuWhenCovered = false;
    std::function<void()> mOnUpdate;
};

class TransitionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A profile exists, so the menu comes without the name question.
        mGame = testing_support::StartLoadedGame(mScenario, true, "Profiles=Ann\r\nCurrentProfile=Ann\r\n");
        ASSERT_NE(mGame, nullptr);
        mWatcher = new Watcher(mGame);
        mGame->mGadgets.Add(mWatcher);
        // Nested passes only read the clock; it must move for them too, but by less than an update a pass.
        mScenario.Clock().SetStep(1);
    }
    void TearDown() override
    {
        if (mGame != nullptr)
        {
            mWatcher->Kill();
            mScenario.Finish();
        }
    }
    // Passes until n more updates have run outside a switch.
    void Passes(int n)
    {
        const int target = mWatcher->mUpdates + n;
        for (int guard = 0; mWatcher->mUpdates < target && guard < 20 * n; ++guard)
            mScenario.Advance(2);
    }
    TransitionStar* Star() const { return dynamic_cast<TransitionStar*>(mGame->mTransition); }
    // The title's destructor marks the main loop to sleep while inactive: a sign it was deleted.
    bool TitleDeleted() const { return mGame->mSuspendWhenInactive; }

    Scenario mScenario;
    GameApp* mGame = nullptr;
    Watcher* mWatcher = nullptr;
};

TEST_F(TransitionTest, TheStarClosesCoversOnceForTheBuildAndOpens)
{
    const Gadget* title = mGame->mTitleScreen;
    const int channel = mGame->mSoundTransition.mNextChannel;
    mGame->GotoMainMenu();
    ASSERT_NE(Star(), nullptr);
    EXPECT_NE(mGame->mSoundTransition.mNextChannel, channel);
    const int played = mGame->mSoundTransition.mNextChannel;

    Passes(47);
    EXPECT_EQ(Star()->mPhase, 0);
    EXPECT_EQ(mGame->mMainMenu, nullptr);
    EXPECT_NE(mGame->mTitleScreen, nullptr);
    ASSERT_TRUE(Scenario::Screenshot(gShotFolder + "/Transition_Closing.png"));

    Passes(1);
    ASSERT_NE(Star(), nullptr);
    EXPECT_EQ(Star()->mPhase, 1);
    EXPECT_FLOAT_EQ(Star()->mScale, TransitionStar::kOpenStart);
    EXPECT_FALSE(Star()->mSwitching);
    EXPECT_FALSE(mGame->mGadgets.Holds(Star()));
    EXPECT_EQ(mWatcher->mCoveredFrames, 1);
    EXPECT_FALSE(mWatcher->mMenuWhenCovered);
    EXPECT_NE(mGame->mMainMenu, nullptr);
    EXPECT_EQ(mGame->mTitleScreen, nullptr);
    EXPECT_FALSE(TitleDeleted());
    EXPECT_TRUE(mGame->mGadgets.Holds(title));

    // Counted from the build: the killed title goes at the manager's next updates, the star in its 34th.
    const int built = mWatcher->mUpdates;
    int titleGone = 0;
    int starGone = 0;
    for (int guard = 0; guard < 1000 && starGone == 0; ++guard)
    {
        mScenario.Advance(2);
        if (mWatcher->mUpdates - built == 1)
        {
            EXPECT_FALSE(mGame->mGadgets.Holds(title));
        }
        if (titleGone == 0 && TitleDeleted())
            titleGone = mWatcher->mUpdates - built;
        if (mGame->mTransition == nullptr)
            starGone = mWatcher->mUpdates - built;
        if (mWatcher->mUpdates - built == 20)
        {
            ASSERT_TRUE(Scenario::Screenshot(gShotFolder + "/Transition_Opening.png"));
        }
    }
    // Out of the list at once, deleted after the manager's graveyard has held it.
    EXPECT_GE(titleGone, 1);
    EXPECT_LE(titleGone, 3);
    EXPECT_EQ(starGone, 34);
    EXPECT_EQ(mGame->mSoundTransition.mNextChannel, played);
    EXPECT_EQ(mWatcher->mCoveredFrames, 1);
}

TEST_F(TransitionTest, TheCoveredFrameIsYellow)
{
    // Nothing is built for screen 9, so the last picture is the covered frame itself.
    TransitionStar star(mGame, kScreenNone);
    mGame->mTransition = &star;
    star.SwitchNow();
    mGame->mTransition = nullptr;
    ASSERT_TRUE(Scenario::Screenshot(gShotFolder + "/Transition_Covered.png"));
    EXPECT_EQ(mWatcher->mCoveredFrames, 1);
    EXPECT_NE(mGame->mTitleScreen, nullptr);
    EXPECT_FALSE(mGame->mGadgets.Holds(&star));
}

TEST_F(TransitionTest, ASecondStarterWhileClosingBuildsOnlyItsTarget)
{
    struct Case
    {
        ScreenId first;
        ScreenId second;
        bool menu;
    };
    for (const Case& c :
         {Case{kScreenMainMenu, kScreenNone, false}, Case{kScreenNone, kScreenMainMenu, true}})
    {
        SCOPED_TRACE(c.first);
        mGame->Goto(c.first);
        Passes(30);
        mGame->Goto(c.second);
        // The second star closes from its own start.
        Passes(47);
        EXPECT_EQ(Star()->mPhase, 0);
        Passes(1);
        EXPECT_EQ(Star()->mPhase, 1);
        EXPECT_EQ(mGame->mMainMenu != nullptr, c.menu);
        EXPECT_EQ(mGame->mTitleScreen == nullptr, c.menu);
        EXPECT_EQ(mWatcher->mCoveredFrames, 1);
        Passes(34);
        EXPECT_EQ(mGame->mTransition, nullptr);
        mWatcher->mCoveredFrames = 0;
    }
}

TEST_F(TransitionTest, AStarterDuringTheSwitchReplacesItWithoutBuilding)
{
    bool started = false;
    mWatcher->mOnUpdate = [&]
    {
        if (!started && mGame->mTransition != nullptr && mGame->mTransition->mSwitching)
        {
            started = true;
            mGame->Goto(kScreenNone);
        }
    };
    mGame->GotoMainMenu();
    Passes(47);
    for (int guard = 0; guard < 50 && !started; ++guard)
        mScenario.Advance(2);
    ASSERT_TRUE(started);
    mScenario.Advance(2);
    // The replaced one built nothing; the new one is closing from its start.
    EXPECT_EQ(mGame->mMainMenu, nullptr);
    EXPECT_NE(mGame->mTitleScreen, nullptr);
    ASSERT_NE(Star(), nullptr);
    EXPECT_EQ(Star()->mTarget, kScreenNone);
    EXPECT_EQ(Star()->mPhase, 0);
    Passes(48 + 34);
    EXPECT_EQ(mGame->mTransition, nullptr);
    EXPECT_EQ(mGame->mMainMenu, nullptr);
    mWatcher->mOnUpdate = nullptr;
}

TEST_F(TransitionTest, EachMenuSwitchLeavesOneMenuAndZenReplacesIt)
{
    for (ScreenId target : {kScreenMainMenu, kScreenMainMenu})
    {
        SCOPED_TRACE(target);
        mGame->Goto(target);
        Passes(48 + 34 + 2);
        int menus = 0;
        for (int i = 0; i < mGame->mGadgets.mList.mCount; ++i)
            menus += std::strcmp(mGame->mGadgets.mList.Get<Gadget>(i)->mTypeName, "MainMenu") == 0;
        EXPECT_EQ(menus, 1);
        ASSERT_NE(mGame->mMainMenu, nullptr);
        EXPECT_TRUE(mGame->mGadgets.Holds(mGame->mMainMenu));
    }
    mGame->mZenMode = true;
    mGame->Goto(kScreenZenGame);
    Passes(48 + 34 + 2);
    EXPECT_EQ(mGame->mMainMenu, nullptr);
    auto* zen = dynamic_cast<GameInterface_Zen*>(mGame->mGameScreen);
    ASSERT_NE(zen, nullptr);
    EXPECT_TRUE(mGame->mGadgets.Holds(zen));
    EXPECT_EQ(mGame->mCurrentHighScores, nullptr);
}

TEST_F(TransitionTest, TheMenuWithoutProfilesBringsTheNameQuestion)
{
    mGame->mProfiles.Delete(0);
    ASSERT_EQ(mGame->mProfiles.GetCount(), 0);
    mGame->OpenMainMenu();
    ASSERT_NE(mGame->mMainMenu, nullptr);
    const GadgetManager& gadgets = mGame->mGadgets;
    const Gadget* top = gadgets.mList.Get<Gadget>(gadgets.mList.mCount - 1);
    EXPECT_STREQ(top->mTypeName, "NewProfileDialog");
    EXPECT_LT(gadgets.mList.Find(mGame->mMainMenu), gadgets.mList.Find(top));
    const_cast<Gadget*>(top)->Kill();
}

TEST(ShakeTest, TheTiltStaysWithinItsBoundAndReachesBothEnds)
{
    struct Case
    {
        float shake;
        int bound;
    };
    for (const Case& c :
         {Case{0, 0}, Case{1, 0}, Case{3, 0}, Case{4, 1}, Case{5, 1}, Case{25, 11}, Case{50, 24}})
    {
        SCOPED_TRACE(c.shake);
        Random random(7);
        float low = 0.0f;
        float high = 0.0f;
        for (int i = 0; i < 4000; ++i)
        {
            const float angle = GameApp::ShakeAngle(c.shake, random);
            low = std::min(low, angle);
            high = std::max(high, angle);
        }
        EXPECT_EQ(low, static_cast<float>(-c.bound));
        EXPECT_EQ(high, static_cast<float>(c.bound));
    }
}

} // namespace
