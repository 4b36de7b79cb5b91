// Vaze Rarudu over the real loaded game, driven by queued mouse messages: the next-level star's label on a
// new game, the four puzzle trophies reaching their popups, the level-20 star and strip saving and going
// to the dance; and the scenario that plays puzzles by undoing their scrambles with drags (the tool's
// model tells the moves), leaves through the menus and continues, in safe and in hardware mode.
#include "engine/GadgetManager.h"
#include "engine/IOBuffer.h"
#include "engine/graphics/Graphics.h"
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
#include "screens/ScreenDriver.h"
#include "support/GameTree.h"
#include "support/Scenario.h"
#include "tools/assetgen/PuzzleScramble.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using testing_support::Scenario;

namespace
{

// The in-game menu's main-menu choice.
const Point kMenuMainMenu(400.0f, 419.0f);

using screen_driver::Centre;

class RaruduGame : public testing::Test
{
protected:
    void Start(bool safeMode)
    {
        // A player of a profile: the menu asks for no name.
        mGame =
            testing_support::StartLoadedGame(mScenario, safeMode, "Profiles=Ann\r\nCurrentProfile=Ann\r\n");
        ASSERT_NE(mGame, nullptr);
        mProbe = new screen_driver::Probe(mGame, mScenario);
        mGame->mObjects.Add(mProbe);
        // Modal runs (the switches' own, popups, menus) see time pass at every reading of the clock.
        mScenario.Clock().SetStep(5);
    }
    void TearDown() override
    {
        if (mGame != nullptr)
        {
            // An open menu is not deleted with the application; the tests close theirs.
            if (mGame->mMainMenu != nullptr)
                mGame->mMainMenu->Kill();
            Pass(3);
            mGame->mObjects.Remove(mProbe);
        }
        delete mProbe;
        mScenario.Finish();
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
    void Pass(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            mScenario.Advance(10);
    }
    // Passes until the condition holds; false when it did not within the bound.
    bool Until(const std::function<bool()>& done, int bound = 1500)
    {
        for (int i = 0; i < bound; ++i)
        {
            if (done())
                return true;
            Pass();
        }
        return done();
    }
    void Click(Point p)
    {
        screen_driver::Click(mScenario, p.x, p.y);
        Pass(2);
    }
    // The menu's Vaze Rarudu button, once the menu has come in.
    void PlayFromMainMenu()
    {
        ASSERT_TRUE(Until([&] { return mGame->mMainMenu != nullptr && mGame->mTransition == nullptr; }));
        Pass(60);
        Click(Centre(mGame->mMainMenu->mRaruduButton));
        ASSERT_TRUE(Until([&] { return Screen() != nullptr && mGame->mTransition == nullptr; }));
        Pass(5);
    }

    // Undoes the current slot's scramble, last move first, each by one real drag of its line; stops at the
    // board's solve. The board must show the scramble as the model made it.
    void SolveCurrent()
    {
        GameInterface_Rarudu* screen = Screen();
        ASSERT_NE(screen, nullptr);
        Board_Rarudu* board = screen->RaruduBoard();
        const char* record = screen->mPuzzles[screen->mSlotPuzzle[screen->mCurrentSlot]];
        const auto model = assetgen::PuzzleScramble::Run(record + kPuzzleLayoutOffset, PuzzleSeed(record),
                                                         PuzzleMoves(record));
        ASSERT_TRUE(model.whole && model.undoable) << record;
        ASSERT_FALSE(board->mShowingLayout);
        for (int x = 0; x < Board::kSize; ++x)
            for (int y = 0; y < Board::kSize; ++y)
                ASSERT_EQ(board->PieceAt(x, y)->mColor, model.colours[x][y]) << x << "," << y;
        const Rect r = board->mRect;
        for (auto move = model.moves.rbegin(); move != model.moves.rend() && !board->mShowingLayout; ++move)
        {
            const int turn = move->steps % Board::kSize;
            if (turn == 0)
                continue;
            const float half = Board::kCell / 2.0f;
            const Point from(r.x + (move->row ? half : move->line * Board::kCell + half),
                             r.y + (move->row ? move->line * Board::kCell + half : half));
            const Point axis(move->row ? 1.0f : 0.0f, move->row ? 0.0f : 1.0f);
            // Pressed and moved a little, the drag has begun and the board has set how far it may go: one
            // of the two ways round fits.
            screen_driver::MoveTo(mScenario, from.x, from.y);
            mScenario.Post(plat::WM_LBUTTONDOWN, plat::MK_LBUTTON,
                           screen_driver::WindowPoint(from.x, from.y));
            screen_driver::MoveTo(mScenario, from.x + 4.0f * axis.x, from.y + 4.0f * axis.y);
            Pass();
            const auto fits = [&](int cells)
            {
                const float d = static_cast<float>(cells * Board::kCell);
                return d >= board->mDragMin && d <= board->mDragMax;
            };
            const int cells = fits(turn) ? turn : turn - Board::kSize;
            ASSERT_TRUE(fits(cells)) << record << " move " << (model.moves.rend() - move);
            const float sign = cells > 0 ? 1.0f : -1.0f;
            const float length = static_cast<float>(std::abs(cells) * Board::kCell);
            for (float moved = 20.0f; moved < length; moved += 20.0f)
                screen_driver::MoveTo(mScenario, from.x + sign * moved * axis.x,
                                      from.y + sign * moved * axis.y);
            const Point to(from.x + sign * length * axis.x, from.y + sign * length * axis.y);
            screen_driver::MoveTo(mScenario, to.x, to.y);
            mScenario.Post(plat::WM_LBUTTONUP, 0, screen_driver::WindowPoint(to.x, to.y));
            Pass(2);
        }
        ASSERT_TRUE(board->mShowingLayout) << record;
        EXPECT_TRUE(board->IsSolved());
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

    Scenario mScenario;
    GameApp* mGame = nullptr;
    screen_driver::Probe* mProbe = nullptr;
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
            popup->EndModal(0);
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
        Until([&] { return watcher.mSeen.size() >= c.popups.size(); }, 100);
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
        ASSERT_TRUE(Until([&] { return mGame->mDanceScreen != nullptr; }));
        EXPECT_EQ(mGame->mGameScreen, nullptr);
        ASSERT_TRUE(Until([&] { return mGame->mTransition == nullptr; }, 100));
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
    ASSERT_TRUE(Until([&] { return !screen->mSlideForward; }, 60));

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
    ASSERT_TRUE(Until([&] { return mGame->mDanceScreen != nullptr && mGame->mTransition == nullptr; }));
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
