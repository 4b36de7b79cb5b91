// The title over the loaded game: the rings' rhythm before and after loading, the loading and ready
// pictures, and the two ways Play leads on, each taken once.
#include "game/screens/TitleScreen.h"
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/Transition.h"
#include "game/board/Animator_RetroCircle2.h"
#include "game/screens/HowToPlay.h"
#include "game/screens/MainMenu.h"
#include "platform/Display.h"
#include "platform/Messages.h"
#include "support/GameTree.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using testing_support::Scenario;

namespace
{

const std::string gShotFolder = std::filesystem::current_path().string();

constexpr float kPlayX = 400.0f;
constexpr float kPlayY = 476.0f;
// The tutorial's single button on a first start.
constexpr float kTutorialPlayX = 403.0f;
constexpr float kTutorialPlayY = 561.0f;

// Runs in the application's objects, which keep updating under any modal run and its isolation.
class Answerer : public Object
{
public:
    void Update() override
    {
        if (mAnswer)
            mAnswer();
    }
    std::function<void()> mAnswer;
};

class TitleScreenTest : public testing::Test
{
protected:
    void Start(bool safeMode, const std::string& settings)
    {
        if (!safeMode)
            mScenario.UseHardwareMode();
        mGame = testing_support::StartLoadedGame(mScenario, safeMode, settings);
        ASSERT_NE(mGame, nullptr);
        ASSERT_NE(mGame->mTitleScreen, nullptr);
        mTitle = mGame->mTitleScreen;
        // Nested modal runs only read the clock; it must move for them too.
        mScenario.Clock().SetStep(5);
    }
    void TearDown() override
    {
        if (mGame != nullptr)
        {
            mGame->mLoading = false;
            mScenario.Finish();
        }
    }
    static int32_t WindowPoint(float x, float y)
    {
        return plat::PackPoint(static_cast<int32_t>(std::ceil(x * gGraphics.mScaleWidth)),
                               static_cast<int32_t>(std::ceil(y * gGraphics.mScaleHeight)));
    }
    void MoveTo(float x, float y) { mScenario.Post(plat::WM_MOUSEMOVE, 0, WindowPoint(x, y)); }
    void Press(float x, float y)
    {
        MoveTo(x, y);
        mScenario.Post(plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, WindowPoint(x, y));
        mScenario.Post(plat::WM_LBUTTONUP, 0, WindowPoint(x, y));
    }
    void Type(const char* text)
    {
        for (const char* p = text; *p != 0; ++p)
            mScenario.Post(plat::WM_CHAR, static_cast<uint8_t>(*p));
    }
    void Passes(int n)
    {
        for (int i = 0; i < n; ++i)
            mScenario.Advance(10);
    }
    int Count(const char* typeName) const
    {
        int n = 0;
        for (int i = 0; i < mGame->mGadgets.mList.mCount; ++i)
        {
            const Gadget* g = mGame->mGadgets.mList.Get<Gadget>(i);
            n += !g->mKilled && std::strcmp(g->mTypeName, typeName) == 0;
        }
        return n;
    }
    // The updates (counted from 1) on which a fresh title made a ring, driven by hand.
    static std::vector<int> RingUpdates(TitleScreen& title, int updates, int loadingDoneAt)
    {
        std::vector<int> made;
        for (int u = 1; u <= updates; ++u)
        {
            if (u == loadingDoneAt)
                title.LoadingDone();
            const int before = title.mEffects.Count();
            title.mRingTimer.Update();
            title.Update();
            if (title.mEffects.Count() > before)
                made.push_back(u);
        }
        return made;
    }

    Scenario mScenario;
    GameApp* mGame = nullptr;
    TitleScreen* mTitle = nullptr;
};

TEST_F(TitleScreenTest, RingsComeOnTheFirstUpdateThenEvery30AndEvery90AfterLoading)
{
    Start(false, "");
    ASSERT_FALSE(gGraphics.mSafeMode);
    TitleScreen title(mGame);
    // The application's own timer updates meanwhile must not count.
    mGame->mObjects.Remove(&title.mRingTimer);
    title.mPlayButton.mMouseOver = false;
    const std::vector<int> expected = {1, 30, 60, 90, 180, 270};
    EXPECT_EQ(RingUpdates(title, 300, 92), expected);
    EXPECT_NE(dynamic_cast<Animator_TitleCircle*>(title.mEffects.mList.Get<Object>(0)), nullptr);
    mGame->mObjects.Add(&title.mRingTimer);
}

TEST_F(TitleScreenTest, SafeModeMakesNoRings)
{
    Start(true, "");
    TitleScreen title(mGame);
    mGame->mObjects.Remove(&title.mRingTimer);
    EXPECT_TRUE(RingUpdates(title, 200, 50).empty());
    EXPECT_TRUE(title.mBackground.mSoftwareOnly);
    mGame->mObjects.Add(&title.mRingTimer);
}

TEST_F(TitleScreenTest, LoadingThenReadyWhilePlayIsStillParked)
{
    Start(true, "Profiles=Ann\r\nCurrentProfile=Ann\r\n");
    TitleScreen& title = *mTitle;
    // As the title stood before loading ended: the loader still running, Play parked.
    auto* waiting = new TitleScreen(mGame);
    mGame->mGadgets.Add(waiting);
    mTitle->mHidden = true;
    mGame->mLoading = true;
    mGame->mLoadDone = 100;
    Passes(1);
    EXPECT_TRUE(waiting->IsLoadingShown());
    ASSERT_TRUE(Scenario::Screenshot(gShotFolder + "/Title_Loading.png"));

    // Every step done while the loader is still flagged: the ready picture, but Play does not react.
    mGame->mLoadDone = mGame->mLoadTotal.load();
    Passes(1);
    EXPECT_FALSE(waiting->IsLoadingShown());
    ASSERT_TRUE(Scenario::Screenshot(gShotFolder + "/Title_ReadyParked.png"));
    Press(kPlayX, kPlayY);
    Passes(3);
    EXPECT_EQ(mGame->mMainMenu, nullptr);
    EXPECT_FALSE(waiting->mPlayButton.mMouseOver);
    mGame->mLoading = false;
    waiting->Kill();
    mTitle->mHidden = false;

    // The live button: hovering starts the shake, leaving and coming back starts it again.
    MoveTo(kPlayX, kPlayY);
    Passes(1);
    EXPECT_TRUE(title.mPlayButton.mMouseOver);
    // A pass may hold more than one update.
    const float fresh = TitleScreen::kGlowStart - 4.0f * TitleScreen::kGlowStep;
    EXPECT_GE(title.mGlow, fresh);
    Passes(10);
    ASSERT_TRUE(Scenario::Screenshot(gShotFolder + "/Title_ReadyHovered.png"));
    MoveTo(100, 100);
    Passes(1);
    EXPECT_LT(title.mGlow, fresh);
    MoveTo(kPlayX, kPlayY);
    Passes(1);
    EXPECT_GE(title.mGlow, fresh);
    Passes(50);
    EXPECT_FLOAT_EQ(title.mGlow, 0.0f);
}

TEST_F(TitleScreenTest, PlayWithAProfileGoesStraightToTheMenu)
{
    Start(true, "Profiles=Ann\r\nCurrentProfile=Ann\r\n");
    mGame->mExpert = true;
    mGame->mSpeedMode = true;
    mGame->mClassicMode = false;
    Press(kPlayX, kPlayY);
    Passes(1);
    ASSERT_NE(mGame->mMainMenu, nullptr);
    EXPECT_EQ(mGame->mTitleScreen, nullptr);
    EXPECT_EQ(mGame->mTransition, nullptr);
    EXPECT_EQ(mGame->mTutorial, nullptr);
    EXPECT_EQ(Count("NewProfileDialog"), 0);
    EXPECT_TRUE(mGame->mExpert);
    EXPECT_TRUE(mGame->mSpeedMode);
    EXPECT_FALSE(mGame->mClassicMode);
}

// A full screen at a size the display has no mode for fills the desktop, the picture scaled into its
// middle with its shape kept. The display here lists only its desktop mode, 1600 x 1200, so 1280 x 1024
// (and safe mode's 640 x 480) are not modes; the offscreen window fills its own 1024 x 768 desktop. A press
// lands where Play is drawn, in both renderers; one on the black bar beside the picture lands on nothing.
TEST_F(TitleScreenTest, InAScaledFullScreenPlayTakesTheClickWhereItIsDrawn)
{
    const plat::DisplayModeInfo desktop{1600, 1200, 32};
    const std::vector<plat::DisplayModeInfo> modes{desktop};
    plat::InjectDisplayModes(&desktop, &modes);
    struct Restore
    {
        ~Restore() { plat::InjectDisplayModes(nullptr, nullptr); }
    } restore;
    struct Case
    {
        const char* name;
        bool safe;
        int width, height;
        // Logical point to window pixel: left + x * perX, y * perY.
        float left, perX, perY;
    };
    const Case cases[] = {
        // 1280 x 1024 shown at 960 x 768, 32 black columns at each side.
        {"hardware", false, 1280, 1024, 32.0f, 1.2f, 1.28f},
        // 640 x 480 fills the window of its own shape.
        {"safe mode", true, 640, 480, 0.0f, 1.28f, 1.28f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Start(c.safe, "Profiles=Ann\r\nCurrentProfile=Ann\r\nDX::Fullscreen=1\r\nDX::ScreenWidth=1280\r\n"
                      "DX::ScreenHeight=1024\r\n");
        ASSERT_EQ(gGraphics.mSafeMode, c.safe);
        ASSERT_TRUE(gGraphics.mFullscreen);
        ASSERT_EQ(gGraphics.mWidth, c.width);
        ASSERT_EQ(gGraphics.mHeight, c.height);
        EXPECT_TRUE(gGraphics.mDisplay.ScaledToDesktop());
        const auto at = [&](float x, float y)
        {
            return plat::PackPoint(static_cast<int32_t>(std::lround(c.left + x * c.perX)),
                                   static_cast<int32_t>(std::lround(y * c.perY)));
        };
        if (c.left > 0.0f)
        {
            const int32_t bar = plat::PackPoint(10, static_cast<int32_t>(std::lround(kPlayY * c.perY)));
            mScenario.Post(plat::WM_MOUSEMOVE, 0, bar);
            mScenario.Post(plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, bar);
            Passes(1);
            EXPECT_LT(mGame->mMouse.x, 0.0f);
            EXPECT_EQ(mGame->mGadgets.GadgetAt(static_cast<int>(mGame->mMouse.x),
                                               static_cast<int>(mGame->mMouse.y)),
                      nullptr);
            mScenario.Post(plat::WM_LBUTTONUP, 0, bar);
            Passes(3);
            EXPECT_EQ(mGame->mMainMenu, nullptr);
        }
        mScenario.Post(plat::WM_MOUSEMOVE, 0, at(kPlayX, kPlayY));
        Passes(1);
        EXPECT_NEAR(mGame->mMouse.x, kPlayX, 1.0f);
        EXPECT_NEAR(mGame->mMouse.y, kPlayY, 1.0f);
        EXPECT_TRUE(mTitle->mPlayButton.mMouseOver);
        mScenario.Post(plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, at(kPlayX, kPlayY));
        mScenario.Post(plat::WM_LBUTTONUP, 0, at(kPlayX, kPlayY));
        Passes(1);
        EXPECT_NE(mGame->mMainMenu, nullptr);
        mScenario.Finish();
        mGame = nullptr;
    }
}

TEST_F(TitleScreenTest, PlayOnAFirstStartAsksTheNameThenStartsClassicOnce)
{
    Start(true, "");
    mGame->mGlimmerjigMode = true;
    mGame->mExpert = true;
    mGame->mZenMode = true;
    mGame->mContinueSavedGame = true;
    // The tutorial comes up once the name is given; its button is pressed when it has been shown a while.
    Answerer answerer;
    HowToPlay* tutorial = nullptr;
    int shown = 0;
    answerer.mAnswer = [&]
    {
        for (int i = 0; tutorial == nullptr && i < mGame->mGadgets.mList.mCount; ++i)
            tutorial = dynamic_cast<HowToPlay*>(mGame->mGadgets.mList.Get<Gadget>(i));
        if (tutorial != nullptr && ++shown == 50)
            Press(kTutorialPlayX, kTutorialPlayY);
    };
    mGame->mObjects.Add(&answerer);
    Press(kPlayX, kPlayY);
    // The name is typed into the question that the press opens.
    Type("Bob");
    mScenario.Post(plat::WM_CHAR, '\r');
    Passes(1);
    mGame->mObjects.Remove(&answerer);
    ASSERT_GE(shown, 50);
    EXPECT_EQ(mGame->mTutorial, tutorial);
    ASSERT_EQ(mGame->mProfiles.GetCount(), 1);
    EXPECT_STREQ(mGame->mProfiles.mCurrent.c_str(), "Bob");
    ASSERT_NE(mGame->mTransition, nullptr);
    EXPECT_EQ(mGame->mTransition->mTarget, kScreenClassicGame);
    EXPECT_TRUE(mGame->mClassicMode);
    EXPECT_FALSE(mGame->mExpert || mGame->mZenMode || mGame->mSpeedMode || mGame->mRaruduMode ||
                 mGame->mContinueSavedGame);
    EXPECT_TRUE(mGame->mGlimmerjigMode);

    // A second press finds the button down: no second question, the same switch.
    const Transition* switching = mGame->mTransition;
    Press(kPlayX, kPlayY);
    Passes(2);
    EXPECT_EQ(mGame->mTransition, switching);
    EXPECT_EQ(Count("NewProfileDialog"), 0);
    for (int guard = 0; guard < 400 && mGame->mTransition != nullptr; ++guard)
        mScenario.Advance(10);
    EXPECT_EQ(mGame->mTransition, nullptr);
    EXPECT_EQ(mGame->mTitleScreen, nullptr);
    EXPECT_EQ(mGame->mTutorial, nullptr);
    EXPECT_NE(mGame->mGameScreen, nullptr);
    EXPECT_EQ(Count("MainMenu"), 0);
}

} // namespace
