// Vaze Rarudu over the real loaded game, driven by queued mouse messages: the next-level star's label on a
// new game, the four puzzle trophies reaching their popups, the level-20 star and strip saving and going
// to the dance; and the scenario that plays puzzles by undoing their scrambles with drags (the tool's
// model tells the moves), leaves through the menus and continues, in safe and in hardware mode.
#include "engine/files/IOBuffer.h"
#include "engine/graphics/Graphics.h"
#include "engine/gui/GadgetManager.h"
#include "game/GameApp.h"
#include "game/Transition.h"
#include "game/board/Board_Rarudu.h"
#include "game/board/Mopplet.h"
#include "game/dialogs/GameMenu.h"
#include "game/dialogs/TrophyPopup.h"
#include "game/screens/Dance.h"
#include "game/screens/GameInterface_Rarudu.h"
#include "game/screens/MainMenu.h"
#include "game/screens/SavedGame.h"
#include "platform/Files.h"
#include "screens/RaruduSolver.h"
#include "screens/ScreenDriver.h"
#include "support/GameTree.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using testing_support::Scenario;

namespace
{

// The in-game menu's main-menu choice.
const Point kMenuMainMenu(400.0f, 419.0f);

using screen_driver::Centre;

class RaruduGame : public screen_driver::LoadedGameTest<>
{
protected:
    void Start(bool safeMode)
    {
        // A player of a profile: the menu asks for no name.
        StartGame(safeMode, "Profiles=Ann\r\nCurrentProfile=Ann\r\n");
        if (HasFatalFailure())
            return;
        mProbe = std::make_unique<screen_driver::Probe>(mGame, mScenario);
        AddToGame(mProbe.get());
        // Modal runs (the switches' own, popups, menus) see time pass at every reading of the clock.
        mScenario.Clock().SetStep(5);
    }
    // Straight into a new game, as the menu's button would build it.
    GameInterface_Rarudu* Open()
    {
        mGame->mClassicMode = false;
        mGame->mRaruduMode = true;
        mGame->mContinueSavedGame = false;
        mGame->OpenRaruduGame();
        Pass(2);
        return Screen();
    }
    GameInterface_Rarudu* Screen() const { return dynamic_cast<GameInterface_Rarudu*>(mGame->mGameScreen); }
    void Click(Point p)
    {
        screen_driver::Click(mScenario, p.x, p.y);
        Pass(2);
    }
    // The menu's Vaze Rarudu button, once the menu has come in.
    void PlayFromMainMenu()
    {
        ASSERT_TRUE(
            PassUntil([&] { return mGame->mMainMenu != nullptr && mGame->mTransition == nullptr; }, 1500));
        Pass(60);
        Click(Centre(mGame->mMainMenu->mRaruduButton));
        ASSERT_TRUE(PassUntil([&] { return Screen() != nullptr && mGame->mTransition == nullptr; }, 1500));
        Pass(5);
    }

    void SolveCurrent()
    {
        GameInterface_Rarudu* screen = Screen();
        ASSERT_NE(screen, nullptr);
        screen_driver::SolveByDrags(mScenario, *screen);
        EXPECT_TRUE(screen->mJustSolved);
    }
    // Leaves through the menu button and the in-game menu's main-menu choice.
    void LeaveThroughTheMenu()
    {
        GameInterface_Rarudu* screen = Screen();
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(PressToMainMenu(screen->mMenuButton));
    }
    // The control opens the in-game menu, whose main-menu choice is taken.
    bool PressToMainMenu(const Gadget& control)
    {
        const bool answered = screen_driver::PressAndAnswer(mScenario, *mProbe, control, {kMenuMainMenu});
        mScenario.Clock().SetStep(5);
        return answered;
    }

    std::unique_ptr<screen_driver::Probe> mProbe;
};

// Red, green and blue of the drawn picture at a logical point.
struct Rgb
{
    int r, g, b;
};
Rgb At(float x, float y)
{
    const uint32_t p = gGraphics.PixelAt(static_cast<int>(x * gGraphics.mWidth / 800.0f),
                                         static_cast<int>(y * gGraphics.mHeight / 600.0f));
    return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
            static_cast<int>(p & 0xFF)};
}

TEST_F(RaruduGame, TheNextLevelStarIsDarkRedUntilItOpens)
{
    Start(true);
    GameInterface_Rarudu* screen = Open();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->mNextLevelButton.mDisabled);
    EXPECT_TRUE(screen->mPrevLevelButton.mDisabled);
    // The label's pixels around the star's centre: pure red only once the level is open.
    const auto label = [&]
    {
        int pure = 0, reddish = 0;
        for (float y = 470.0f; y < 500.0f; y += 1.0f)
            for (float x = 185.0f; x < 212.0f; x += 1.0f)
            {
                const Rgb c = At(x, y);
                pure += c.r >= 0xE0 && c.g <= 0x20 && c.b <= 0x20;
                reddish += c.r > c.g + 0x30 && c.r > c.b + 0x30;
            }
        return std::pair<int, int>(pure, reddish);
    };
    const auto locked = label();
    EXPECT_EQ(locked.first, 0);
    EXPECT_GT(locked.second, 0);
    screen->mHighestUnlocked = 2;
    screen->UpdateLevelButtons();
    Pass(2);
    EXPECT_FALSE(screen->mNextLevelButton.mDisabled);
    EXPECT_GT(label().first, 0);
}

// Notes each award popup that runs and, as a player would after a look, ends its run.
class PopupWatcher : public Object
{
public:
    explicit PopupWatcher(GameApp* game) : mGame(game) {}
    void Update() override
    {
        auto* popup = dynamic_cast<TrophyPopup*>(screen_driver::TopOfType(mGame, "TrophyPopup"));
        if (popup == nullptr || !popup->mInModal || popup->mKilled)
            return;
        if (popup != mLast)
        {
            mLast = popup;
            mSeen.push_back(popup->mTrophy);
            mShownFor = 0;
        }
        if (++mShownFor == 20)
        {
            popup->EndModal(0);
            // The ended popup is deleted, and the next one may take its address: it must count as new.
            mLast = nullptr;
        }
    }
    GameApp* mGame;
    TrophyPopup* mLast = nullptr;
    std::vector<int> mSeen;
    int mShownFor = 0;
};

TEST_F(RaruduGame, ThePuzzleTrophiesReachTheirPopups)
{
    Start(true);
    PopupWatcher watcher(mGame);
    mGame->mObjects.Add(&watcher);
    struct Case
    {
        std::vector<int> popups;
        // Puts the screen one step before the award and takes the step.
        std::function<void(GameInterface_Rarudu&)> step;
    };
    const auto slide = [](int from)
    {
        return [from](GameInterface_Rarudu& s)
        {
            s.mLevel = from;
            s.ShowLevel(from);
            s.mHighestUnlocked = from + 1;
            s.UpdateLevelButtons();
            s.Notify(&s.mNextLevelButton);
        };
    };
    // Everything up to the level solved but the current slot, which the board then solves.
    const auto solve = [](int levels)
    {
        return [levels](GameInterface_Rarudu& s)
        {
            s.mLevel = levels;
            s.ShowLevel(levels);
            for (int i = 0; i < GameInterface_Rarudu::kSlots * levels; ++i)
                s.mSolved[i] = true;
            s.mSolved[GameInterface_Rarudu::kSlots * (levels - 1)] = false;
            s.SelectPuzzle(0, false);
            ASSERT_TRUE(s.RaruduBoard()->LoadLayout(s.mPuzzles[s.mSlotPuzzle[0]] + kPuzzleLayoutOffset));
            s.PuzzleSolved();
        };
    };
    // The last solve of all also finishes levels 1 to 10.
    const Case cases[] = {{{21}, slide(9)}, {{23}, slide(19)}, {{22}, solve(10)}, {{22, 24}, solve(20)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.popups.back());
        GameInterface_Rarudu* screen = Open();
        ASSERT_NE(screen, nullptr);
        // Only these are left to earn.
        for (int n = 1; n <= GameInterface::kTrophies; ++n)
            screen->mTrophyEarned[n - 1] = std::find(c.popups.begin(), c.popups.end(), n) == c.popups.end();
        watcher.mSeen.clear();
        c.step(*screen);
        PassUntil([&] { return watcher.mSeen.size() >= c.popups.size(); }, 100);
        Pass(40);
        EXPECT_EQ(watcher.mSeen, c.popups);
        for (int n : c.popups)
            EXPECT_EQ(mGame->mProfileInfo.GetString(("T" + std::to_string(n)).c_str()).Find("Received "), 0);
    }
    mGame->mObjects.Remove(&watcher);
}

TEST_F(RaruduGame, AtLevelTwentyTheStarAndTheStripSaveAndGoToTheDance)
{
    Start(true);
    for (bool strip : {false, true})
    {
        SCOPED_TRACE(strip ? "strip" : "star");
        GameInterface_Rarudu* screen = Open();
        ASSERT_NE(screen, nullptr);
        screen->mLevel = 20;
        screen->ShowLevel(20);
        if (strip)
        {
            for (int k = 1; k < GameInterface_Rarudu::kSlots; ++k)
                screen->mSolved[95 + k] = true;
            ASSERT_TRUE(screen->RaruduBoard()->LoadLayout(screen->mPuzzles[95] + kPuzzleLayoutOffset));
            screen->PuzzleSolved();
        }
        else
        {
            screen->mHighestUnlocked = 21;
            screen->UpdateLevelButtons();
        }
        const String save = SavedGame::PathFor(*mGame);
        plat::DeleteFile(save.c_str());
        const Gadget& control = strip ? static_cast<const Gadget&>(screen->mClickHereButton)
                                      : static_cast<const Gadget&>(screen->mNextLevelButton);
        const Point press = Centre(control);
        Click(press);
        ASSERT_TRUE(FileExists(save));
        ASSERT_NE(mGame->mTransition, nullptr);
        EXPECT_EQ(mGame->mTransition->mTarget, kScreenDance);
        EXPECT_EQ(screen->mLevel, 20);
        // A second press while the star closes neither saves nor starts it again.
        const Transition* transition = mGame->mTransition;
        plat::DeleteFile(save.c_str());
        Click(press);
        EXPECT_FALSE(FileExists(save));
        EXPECT_EQ(mGame->mTransition, transition);
        ASSERT_TRUE(PassUntil([&] { return mGame->mDanceScreen != nullptr; }, 1500));
        EXPECT_EQ(mGame->mGameScreen, nullptr);
        ASSERT_TRUE(PassUntil([&] { return mGame->mTransition == nullptr; }, 100));
    }
}

// The whole way through, in safe mode (true) and in hardware mode.
class RaruduScenario : public RaruduGame, public testing::WithParamInterface<bool>
{
};

TEST_P(RaruduScenario, PuzzlesSolvedByDraggingLevelsKeptAndTheDance)
{
    Start(GetParam());
    ASSERT_EQ(gGraphics.mSafeMode, GetParam());
    mGame->GotoMainMenu();
    PlayFromMainMenu();
    GameInterface_Rarudu* screen = Screen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->mLevel, 1);

    // Three puzzles of level 1, each next one chosen by the strip.
    for (int solved = 0; solved < 3; ++solved)
    {
        SCOPED_TRACE(solved);
        EXPECT_EQ(screen->mCurrentSlot, solved);
        SolveCurrent();
        if (HasFatalFailure())
            return;
        Click(Centre(screen->mClickHereButton));
    }
    EXPECT_EQ(screen->mHighestUnlocked, 2);
    EXPECT_EQ(screen->mCurrentSlot, 3);
    Click(Centre(screen->mNextLevelButton));
    EXPECT_EQ(screen->mLevel, 2);
    ASSERT_TRUE(PassUntil([&] { return !screen->mSlideForward; }, 60));

    LeaveThroughTheMenu();
    PlayFromMainMenu();
    screen = Screen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->mLevel, 2);
    EXPECT_EQ(screen->mHighestUnlocked, 2);
    EXPECT_TRUE(screen->mSolved[0] && screen->mSolved[1] && screen->mSolved[2]);
    EXPECT_FALSE(screen->mSolved[3]);

    // A save at level 20 with two solved, its current puzzle scrambled and untouched.
    screen->mLevel = 20;
    screen->ShowLevel(20);
    screen->mHighestUnlocked = 20;
    screen->mSolved[95] = screen->mSolved[96] = true;
    screen->SelectPuzzle(2, false);
    screen->SaveGame();
    mGame->GotoMainMenu();
    PlayFromMainMenu();
    screen = Screen();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->mLevel, 20);
    ASSERT_EQ(screen->mCurrentSlot, 2);
    SolveCurrent();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(screen->mHighestUnlocked, 21);
    Click(Centre(screen->mNextLevelButton));
    ASSERT_TRUE(
        PassUntil([&] { return mGame->mDanceScreen != nullptr && mGame->mTransition == nullptr; }, 1500));
    Dance* dance = mGame->mDanceScreen;
    Pass(100);
    EXPECT_FALSE(dance->mDancers.empty());

    ASSERT_TRUE(PressToMainMenu(dance->mMenuButton));
    PlayFromMainMenu();
    screen = Screen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->mLevel, 20);
    EXPECT_EQ(screen->mHighestUnlocked, 21);
    EXPECT_TRUE(screen->mSolved[95] && screen->mSolved[96] && screen->mSolved[97]);
}

INSTANTIATE_TEST_SUITE_P(Modes, RaruduScenario, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info)
                         { return info.param ? "Safe" : "Hardware"; });

} // namespace
