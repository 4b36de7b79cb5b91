// The dance scene: the one batch of ten after the text's 700 updates, dancers deleted the update they
// leave the keep rectangle, spawning by display mode, eyes shut in the body colour without pupils, the
// in-game menu pausing, resuming and quitting to the main menu, and a picture written next to the binary.
#include "game/screens/Dance.h"

#include "engine/base/Random.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"
#include "engine/gui/GadgetManager.h"
#include "game/GameApp.h"
#include "game/Transition.h"
#include "game/dialogs/GameMenu.h"
#include "platform/System.h"
#include "support/GameTree.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

using testing_support::Scenario;

namespace
{

const std::string gShotFolder = std::filesystem::current_path().string();

int NonStars(const Dance& dance)
{
    return static_cast<int>(std::count_if(dance.mDancers.begin(), dance.mDancers.end(),
                                          [](const Dance::Dancer& d) { return !d.mStar; }));
}

// A bare game (nothing loaded, no display) under a fixed clock: the scene's updates only.
class DanceLogic : public testing::Test
{
protected:
    void SetUp() override
    {
        plat::SetClock(&mClock);
        mGame = std::make_unique<GameApp>();
        gRandom.Seed(5);
        mDance = std::make_unique<Dance>(mGame.get());
    }
    void TearDown() override
    {
        mDance.reset();
        mGame.reset();
        gGraphics.mSafeMode = false;
        plat::SetClock(nullptr);
    }
    // Dancers at rest in the middle: at their home they never move.
    void Still(int count)
    {
        mDance->mDancers.clear();
        for (int i = 0; i < count; ++i)
        {
            Dance::Dancer d;
            d.mPosition = d.mHome = Point(400.0f, 300.0f);
            mDance->mDancers.push_back(d);
        }
    }

    plat::ManualClock mClock{1000};
    std::unique_ptr<GameApp> mGame;
    std::unique_ptr<Dance> mDance;
};

TEST_F(DanceLogic, TheTextEndsOnceWithTenDancersAt700Updates)
{
    EXPECT_EQ(NonStars(*mDance), 3);
    EXPECT_EQ(mDance->mPhaseB - mDance->mPhaseA, 1.0f);
    for (size_t i = 0; i < mDance->mSparkles.size(); ++i)
    {
        const Dance::Sparkle& s = mDance->mSparkles[i];
        EXPECT_GE(s.mScale, i < 10 ? 0.1f : 0.05f);
        EXPECT_LE(s.mScale, i < 10 ? 0.3f : 0.15f);
        if (i < 10)
        {
            EXPECT_EQ(s.mBrightness, 1.0f);
        }
    }
    for (int u = 1; u < 700; ++u)
        mDance->Update();
    EXPECT_EQ(NonStars(*mDance), 3);
    EXPECT_GT(mDance->mTextTimer, 0.0f);
    EXPECT_LE(mDance->mTextTimer, 0.1f);
    mDance->Update();
    // Spawning goes on from here, one more at most this update.
    EXPECT_GE(NonStars(*mDance), 13);
    EXPECT_LE(NonStars(*mDance), 14);
    EXPECT_EQ(mDance->mTextTimer, 0.0f);
    EXPECT_FALSE(mDance->mTextPicture.IsReady());
    // Spawning only: five at a time at most and never the batch again.
    Still(3);
    for (int u = 0; u < 2000; ++u)
        mDance->Update();
    EXPECT_EQ(mDance->mDancers.size(), 3u);
    EXPECT_EQ(mDance->mTextTimer, 0.0f);
}

TEST_F(DanceLogic, ADancerLeavingTheKeepRectangleGoesThatUpdate)
{
    struct Case
    {
        Point position;
        bool kept;
    };
    // Spin 0 and a pulse at its peak: every dancer moves straight out from (400, 300) by 0.35 %.
    const Case cases[] = {
        {{1199.0f, 300.0f}, false}, {{1190.0f, 300.0f}, true},  {{-398.0f, 300.0f}, false},
        {{-390.0f, 300.0f}, true},  {{400.0f, -399.0f}, false}, {{400.0f, -390.0f}, true},
        {{400.0f, 999.0f}, false},  {{400.0f, 990.0f}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.position.x << "," << c.position.y);
        mDance->mDancers.clear();
        Dance::Dancer d;
        d.mPosition = c.position;
        d.mHome = Point(400.0f, 300.0f);
        mDance->mDancers.push_back(d);
        mDance->mSpin = 0.0f;
        mDance->mPulse = 89.0f;
        mDance->UpdateDancer();
        EXPECT_EQ(NonStars(*mDance), c.kept ? 1 : 0);
    }
}

TEST_F(DanceLogic, NewDancersComeByDisplayMode)
{
    struct Case
    {
        bool safe;
        int start;
        bool grows;
        size_t most;
    };
    const Case cases[] = {
        {true, 5, false, 5},     {true, 6, true, 30 + Dance::kMaxChainedStars},
        {true, 30, false, 30},   {false, 10, false, 10},
        {false, 11, true, 1000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.safe ? "safe " : "hardware ") << c.start);
        gGraphics.mSafeMode = c.safe;
        Still(c.start);
        size_t most = 0;
        for (int u = 0; u < 600; ++u)
        {
            mDance->UpdateDancer();
            most = std::max(most, mDance->mDancers.size());
        }
        EXPECT_EQ(mDance->mDancers.size() > static_cast<size_t>(c.start), c.grows);
        EXPECT_LE(most, c.most);
        if (c.grows)
        {
            EXPECT_GE(most, c.safe ? 30u : 41u);
        }
    }
}

// Over the real game in safe mode.
class DanceScreen : public testing::Test
{
protected:
    void Start(bool safeMode = true)
    {
        mGame = testing_support::StartLoadedGame(mScenario, safeMode);
        ASSERT_NE(mGame, nullptr);
        gRandom.Seed(11);
        mGame->OpenDance();
        mDance = mGame->mDanceScreen;
        ASSERT_NE(mDance, nullptr);
    }
    void TearDown() override
    {
        if (mGame != nullptr && mGame->mDanceScreen != nullptr)
        {
            mGame->mDanceScreen->Kill();
            mGame->mDanceScreen = nullptr;
            mScenario.Advance(10);
            mScenario.Advance(10);
        }
        mScenario.Finish();
    }

    Scenario mScenario;
    GameApp* mGame = nullptr;
    Dance* mDance = nullptr;
};

GameMenu* FindMenu(GameApp* game)
{
    for (int i = 0; i < game->mGadgets.mList.mCount; ++i)
    {
        auto* object = static_cast<Object*>(game->mGadgets.mList.Get(i));
        if (std::string(object->mTypeName) == "GameMenu" && !object->mKilled)
            return static_cast<GameMenu*>(object);
    }
    return nullptr;
}

// Ends the menu's run from inside it, as its buttons do, after a few updates, noting whether the scene
// was paused meanwhile.
class MenuAnswer : public Gadget
{
public:
    MenuAnswer(GameApp* game, Dance* dance, int answer) : mGame(game), mDance(dance), mAnswer(answer) {}
    void Update() override
    {
        GameMenu* menu = FindMenu(mGame);
        if (menu == nullptr || ++mUpdates < 30)
            return;
        mSawPaused = mSawPaused || mDance->IsPaused();
        menu->Notify(mAnswer == 1 ? &menu->mMainMenuButton : &menu->mResumeButton);
    }
    GameApp* mGame;
    Dance* mDance;
    int mAnswer;
    int mUpdates = 0;
    bool mSawPaused = false;
};

TEST_F(DanceScreen, TheMenuPausesThenResumesOrLeavesForTheMainMenu)
{
    Start();
    for (int answer : {0, 1})
    {
        SCOPED_TRACE(answer);
        auto* probe = new MenuAnswer(mGame, mDance, answer);
        mGame->mGadgets.Add(probe);
        const float rotation = mDance->mFieldRotation;
        mScenario.Clock().SetStep(5);
        mDance->Notify(&mDance->mMenuButton);
        mScenario.Clock().SetStep(0);
        EXPECT_TRUE(probe->mSawPaused);
        // Not one update of the scene while the menu ran.
        EXPECT_EQ(mDance->mFieldRotation, rotation);
        probe->Kill();
        EXPECT_EQ(mDance->IsPaused(), answer == 1);
        EXPECT_EQ(mGame->mTransition != nullptr, answer == 1);
    }
    ASSERT_NE(mGame->mTransition, nullptr);
    EXPECT_EQ(mGame->mTransition->mTarget, kScreenMainMenu);
    // Quitting, the scene takes no more presses while the transition runs.
    mDance->Notify(&mDance->mMenuButton);
    EXPECT_EQ(FindMenu(mGame), nullptr);
}

TEST_F(DanceScreen, ShutEyesTakeTheBodyColourAndHideThePupils)
{
    Start();
    // Pure white eyes and pure green pupils tell them apart from everything else on screen.
    Image white, green;
    white.Create(4 * 40, 40);
    green.Create(6 * 8, 8);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 160; ++x)
            *white.GetPixelPtr(x, y) = 0xFFFFFFFFu;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 48; ++x)
            *green.GetPixelPtr(x, y) = 0xFF00FF00u;
    mGame->mEyeFrames.FromImageHorizontal(white, 4);
    mGame->mPupilFrames.FromImageHorizontal(green, 6);
    mDance->Pause();
    mDance->mTextTimer = 0.0f;
    mDance->mSparkles.clear();
    struct Seen
    {
        int white = 0, green = 0, body = 0;
    };
    const auto look = [&](int blink)
    {
        mDance->mDancers.clear();
        Dance::Dancer d;
        d.mPosition = Point(400.0f, 100.0f);
        d.mHome = d.mPosition;
        d.mDistanceScale = 1.0f;
        d.mGrow = 1.0f;
        d.mColor = 2;
        d.mAlpha = 0.75f;
        d.mBlink = blink;
        mDance->mDancers.push_back(d);
        mScenario.Advance(10);
        mScenario.Advance(10);
        Seen seen;
        // The dancer's middle, in the 640 x 480 picture.
        for (int y = 40; y < 120; ++y)
            for (int x = 280; x < 360; ++x)
            {
                // Any display format: full and empty channels within the 16-bit formats' steps.
                const uint32_t p = gGraphics.PixelAt(x, y);
                const int r = static_cast<int>((p >> 16) & 0xFF), g = static_cast<int>((p >> 8) & 0xFF),
                          b = static_cast<int>(p & 0xFF);
                seen.white += r >= 0xF0 && g >= 0xF0 && b >= 0xF0;
                seen.green += r <= 0x10 && g >= 0xF0 && b <= 0x10;
                seen.body += r <= 0x10 && g <= 0x10 && b >= 0xF0;
            }
        return seen;
    };
    const Seen open = look(0);
    EXPECT_GT(open.white, 0);
    EXPECT_GT(open.green, 0);
    const Seen shut = look(15);
    EXPECT_EQ(shut.white, 0);
    EXPECT_EQ(shut.green, 0);
    EXPECT_GT(shut.body, open.body);
}

TEST_F(DanceScreen, APictureAfterTheTextHasGone)
{
    Start();
    // Undrawn until the last few: only the picture at the end is looked at.
    for (int i = 0; i < 1490; ++i)
        mDance->Update();
    for (int i = 0; i < 10; ++i)
        mScenario.Advance(10);
    EXPECT_GT(mDance->mDancers.size(), 10u);
    ASSERT_TRUE(Scenario::Screenshot(gShotFolder + "/Dance.png"));
}

// The spiral and the additive dancers show in hardware mode only; spawning goes on past 30 there.
TEST_F(DanceScreen, AHardwarePictureAfter3000Updates)
{
    Start(false);
    ASSERT_FALSE(gGraphics.mSafeMode);
    // Undrawn until the last few.
    for (int i = 0; i < 2990; ++i)
        mDance->Update();
    for (int i = 0; i < 10; ++i)
        mScenario.Advance(10);
    EXPECT_GT(mDance->mDancers.size(), 30u);
    ASSERT_TRUE(Scenario::Screenshot(gShotFolder + "/DanceHardware.png"));
}

TEST_F(DanceScreen, APictureWithTheText)
{
    Start();
    for (int i = 0; i < 390; ++i)
        mDance->Update();
    for (int i = 0; i < 10; ++i)
        mScenario.Advance(10);
    ASSERT_TRUE(Scenario::Screenshot(gShotFolder + "/DanceText.png"));
}

} // namespace
