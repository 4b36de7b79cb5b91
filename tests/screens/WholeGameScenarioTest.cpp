// The whole game over the real loaded game, in safe and in hardware mode, with trophies earned by real
// play. One profile: Classic from the menu, the trophy for ten thousand pops with its popup, the room over
// the game with the trophy flying in and the way back; on to game over without a hint or a bad move, its
// two trophies through the room and back, the name and the tables. Speed with a slow bar, whose two clean
// levels give their trophies before the level-up. The menu's room with them in place, hover texts and a
// zoom with its date. Vaze Rarudu from a save with one puzzle of levels 1-10 left, solved by drags.
// Then a profile holding every trophy: the secret clicks, the menu's reveal and a bonus game left through
// its menu, which earns nothing and saves nothing. In safe mode the main steps write pictures
// (wholegame-*.png beside the test binary).
#include "engine/files/Registry.h"
#include "game/GameApp.h"
#include "game/board/Mopplet.h"
#include "game/dialogs/DifficultyDialog.h"
#include "game/dialogs/GameMenu.h"
#include "game/dialogs/GameWillBeSaved.h"
#include "game/dialogs/HighScoreDialog.h"
#include "game/dialogs/TrophyPopup.h"
#include "game/screens/GameInterface_Rarudu.h"
#include "game/screens/GameOver.h"
#include "game/screens/HighScores.h"
#include "game/screens/MainMenu.h"
#include "game/screens/TrophyRoom.h"
#include "platform/Files.h"
#include "screens/RaruduSolver.h"
#include "screens/ScreenDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

using screen_driver::Centre;
using screen_driver::Live;

// Short levels and no scramble; the Speed bar crawls.
std::string ShortLevels()
{
    return screen_driver::ShortLevelTuning(0, 16, "0.00001");
}

// What came up while the player played: each award, and whether a level-up stood open meanwhile.
struct Award
{
    int trophy;
    bool levelupOpen;
};

// Lives among the application's objects, which keep updating inside every modal run: it clicks each award
// popup once it waits, lets the room it opens fly its trophy in and goes back, and takes the answers the
// test queued for the modal dialogs, one after another.
class Pilot : public Object
{
public:
    using Answer = std::function<bool()>;
    void Update() override
    {
        ++mUpdates;
        AnswerAward();
        AnswerRoom();
        if (!mAnswers.empty() && mAnswers.front()())
            mAnswers.erase(mAnswers.begin());
    }
    void AnswerAward()
    {
        auto* popup = Live<TrophyPopup>(mApp);
        if (popup == nullptr || popup->mState != 5 || popup->mClicked)
        {
            mWaited = 0;
            return;
        }
        if (++mWaited != 20)
            return;
        const GameInterface* screen = mApp->mGameScreen;
        mAwards.push_back({popup->mTrophy, screen != nullptr && screen->mLevelupPopup != nullptr});
        mShot("award-" + std::to_string(popup->mTrophy));
        screen_driver::Click(*mScenario, 400.0f, 300.0f);
    }
    // Only the rooms over a held game: the menu's room is the test's.
    void AnswerRoom()
    {
        TrophyRoom* room = Live<TrophyRoom>(mApp);
        if (room == nullptr)
            mLeaving = false;
        if (room == nullptr || mApp->mGameScreen == nullptr || mApp->mTransition != nullptr || mLeaving)
        {
            mInRoom = 0;
            return;
        }
        if (mInRoom++ == 0)
            mFlights.push_back(room->mFlying + 1);
        if (room->mAnimating && room->mPathT > 14.0f && !mFlightShown)
        {
            mShot("room-flight");
            mFlightShown = true;
        }
        if (!room->mAnimating && mInRoom > 200)
        {
            mShot("room-over-game");
            screen_driver::Click(*mScenario, Centre(room->mBackButton).x, Centre(room->mBackButton).y);
            mLeaving = true;
            ++mRoomsLeft;
        }
    }
    std::vector<int> Trophies() const
    {
        std::vector<int> out;
        for (const Award& a : mAwards)
            out.push_back(a.trophy);
        return out;
    }

    GameApp* mApp = nullptr;
    testing_support::Scenario* mScenario = nullptr;
    std::function<void(const std::string&)> mShot;
    std::vector<Answer> mAnswers;
    std::vector<Award> mAwards;
    // The trophy each room over the game flew in (0 for none).
    std::vector<int> mFlights;
    int mUpdates = 0;
    int mWaited = 0;
    int mInRoom = 0;
    bool mFlightShown = false;
    // The back button was clicked in the room standing now.
    bool mLeaving = false;
    int mRoomsLeft = 0;
};

class WholeGame : public screen_driver::LoadedGameTest<testing::TestWithParam<bool>>
{
protected:
    // The profile's files stand before the start; the tuning is read by each game screen.
    void StartAs(const std::string& player, const std::string& info)
    {
        mPlayer = player;
        mScenario.Folder().WriteText("Profiles/" + player + "/INFO.CFG", info);
        std::string table;
        for (int i = 0; i < 5; ++i)
            table += "NAME" + std::to_string(i) + "=Low\r\nSCORE" + std::to_string(i) + "=" +
                     std::to_string(5 - i) + "\r\n";
        mScenario.Folder().WriteText("Profiles/HSMoppletPuzzle.cfg", table);
        StartGame(GetParam(),
                  "Profiles=" + player + "\r\nCurrentProfile=" + player + "\r\nSkipTutorial=1\r\n");
        if (HasFatalFailure())
            return;
        // Boards are seeded from the clock, which loading moved by however long it took: from one fixed time
        // every run deals the same boards, so a rare deal (a triple combo before the ten-thousandth pop)
        // cannot come first on a slow machine.
        constexpr uint32_t kDealtAt = 100000000;
        ASSERT_LT(mScenario.Clock().Now(), kDealtAt);
        mScenario.Clock().Advance(kDealtAt - mScenario.Clock().Now());
        mGame->ResetTimer();
        mScenario.Folder().WriteText("data/gamedata.cfg", ShortLevels());
        mPilot.mApp = mGame;
        mPilot.mScenario = &mScenario;
        mPilot.mShot = [this](const std::string& name) { Shot("wholegame-" + name); };
        AddToGame(&mPilot);
        // Modal runs only read the clock: it moves by itself.
        mScenario.Clock().SetStep(5);
        mGame->GotoMainMenu();
        ASSERT_TRUE(Until([this] { return AtMenu(); }, 400));
    }
    // Passes of eight updates until the condition holds; false when it did not within the bound.
    bool Until(const std::function<bool()>& done, int passes)
    {
        for (int i = 0; i < passes && !HasFailure(); ++i)
        {
            if (done())
                return true;
            mScenario.Advance(80);
        }
        return done();
    }
    bool AtMenu() const { return mGame->mMainMenu != nullptr && mGame->mTransition == nullptr; }
    // Drags the board's hints whenever it is the player's, until done holds.
    bool PlayUntil(const std::function<bool()>& done, int passes)
    {
        int rest = 0;
        return Until(
            [&]
            {
                if (done())
                    return true;
                rest = screen_driver::BoardAtRest(mGame) ? rest + 1 : 0;
                if (rest >= 3 && screen_driver::DragHint(mScenario, *mGame->mGameScreen->mBoard))
                    rest = 0;
                return false;
            },
            passes);
    }
    void Click(const Gadget& g) { screen_driver::Click(mScenario, Centre(g).x, Centre(g).y); }
    void Click(Point p) { screen_driver::Click(mScenario, p.x, p.y); }
    // Once a live gadget of the class has stood for a while, the pilot acts on it.
    template <typename T> Pilot::Answer When(std::function<void(T&)> act)
    {
        auto seen = std::make_shared<int>(-1);
        return [this, act, seen]
        {
            T* g = Live<T>(mGame);
            if (g == nullptr || mGame->mTransition != nullptr)
                return false;
            if (*seen < 0)
                *seen = mPilot.mUpdates;
            if (mPilot.mUpdates - *seen < 40)
                return false;
            act(*g);
            return true;
        };
    }
    template <typename T> Pilot::Answer ClickWhen(Button T::*button)
    {
        return When<T>([this, button](T& g) { Click(g.*button); });
    }
    // The in-game menu's main-menu choice, and the save notice when one comes.
    void LeaveThroughTheMenu()
    {
        ASSERT_NE(mGame->mGameScreen, nullptr);
        const Pilot::Answer notice = ClickWhen<GameWillBeSaved>(&GameWillBeSaved::mOkButton);
        mPilot.mAnswers = {ClickWhen<GameMenu>(&GameMenu::mMainMenuButton),
                           [this, notice] { return mGame->mGameScreen == nullptr || notice(); }};
        Click(mGame->mGameScreen->mMenuButton);
        ASSERT_TRUE(Until([this] { return AtMenu() && mGame->mGameScreen == nullptr; }, 400));
        mPilot.mAnswers.clear();
    }
    // A menu button that leads to a game (through the difficulty question for Classic and Speed).
    GameInterface* PlayFromMenu(Button MainMenu::*button, bool asksDifficulty)
    {
        if (!AtMenu())
        {
            ADD_FAILURE() << "not at the menu";
            return nullptr;
        }
        if (asksDifficulty)
            mPilot.mAnswers = {ClickWhen<DifficultyDialog>(&DifficultyDialog::mCasualButton)};
        Click(mGame->mMainMenu->*button);
        EXPECT_TRUE(Until([this] { return screen_driver::BoardAtRest(mGame); }, 400));
        return mGame->mGameScreen;
    }
    TrophyRoom* OpenRoomFromMenu()
    {
        if (!AtMenu())
        {
            ADD_FAILURE() << "not at the menu";
            return nullptr;
        }
        Click(mGame->mMainMenu->mTrophyRoomButton);
        EXPECT_TRUE(Until(
            [this] { return Live<TrophyRoom>(mGame) != nullptr && mGame->mTransition == nullptr; }, 400));
        Pass(5);
        return Live<TrophyRoom>(mGame);
    }
    // The pointer over trophy n's place.
    void Hover(TrophyRoom& room, int n)
    {
        const Point c = room.PlaceCentre(n - 1);
        screen_driver::MoveTo(mScenario, c.x, c.y);
        Pass(2);
    }
    bool Earned(int n) const
    {
        return mGame->mProfileInfo.GetString(FormatString("T%d", n).c_str()).Find("Received ") == 0;
    }
    // How long the steps take, for whoever keeps the run time in check.
    void Mark(const char* step)
    {
        std::printf("[whole game] %s at %.1f s\n", step,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - mStarted).count());
        std::fflush(stdout);
    }
    bool AnySave() const
    {
        for (const char* file :
             {"SAVEGAME-MOPPLETPUZZLE.DAT", "SAVEGAME-SPEEDMOPPLET.DAT", "SAVEGAME-RARUDU.DAT"})
            if (plat::Exists("Profiles/" + mPlayer + "/" + file))
                return true;
        return false;
    }

    Pilot mPilot;
    std::string mPlayer;
    std::chrono::steady_clock::time_point mStarted = std::chrono::steady_clock::now();
};

TEST_P(WholeGame, ClassicAndSpeedEarnTheirTrophiesAndTheRoomShowsThem)
{
    StartAs("Pat", "TotalPopped=9990\r\n");
    if (HasFatalFailure())
        return;

    // Classic: a few pops pass ten thousand; the award, the room over the game, the flight, back.
    GameInterface* screen = PlayFromMenu(&MainMenu::mClassicButton, true);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(mGame->mClassicMode);
    EXPECT_TRUE(screen->mTrophiesAllowed);
    ASSERT_TRUE(PlayUntil([this] { return !mPilot.mAwards.empty(); }, 600));
    EXPECT_EQ(mPilot.mAwards.front().trophy, 4);
    ASSERT_TRUE(Until([this] { return screen_driver::BoardAtRest(mGame) && mPilot.mRoomsLeft == 1; }, 600));
    EXPECT_EQ(mGame->mGameScreen, screen);
    EXPECT_EQ(mPilot.mFlights, std::vector<int>({4}));
    EXPECT_TRUE(Earned(4));
    Mark("trophy 4");
    EXPECT_LT(screen->mTotalPopped, 10100);

    // On to level 3, never a hint nor a bad move; a few moves there, then the board runs out of them and,
    // with no scramble, the game ends: 26 and 20 through the room and back.
    ASSERT_TRUE(PlayUntil([&] { return screen->mLevel == 3 && screen_driver::BoardAtRest(mGame); }, 3000));
    Mark("level 3");
    const int moves = screen->mBoard->mMovesMade;
    ASSERT_TRUE(PlayUntil(
        [&] { return screen->mBoard->mMovesMade >= moves + 3 && screen_driver::BoardAtRest(mGame); }, 1000));
    screen_driver::LayStuckBoard(*screen->mBoard);
    ASSERT_TRUE(Until([this] { return mGame->mGameOverScreen != nullptr; }, 1000));
    EXPECT_GE(screen->mLevel, 3);
    EXPECT_TRUE(screen->mNoHintUsed);
    EXPECT_TRUE(screen->mNoBadMove);
    mPilot.mAnswers = {[this]
                       {
                           // The name once the game's awards have shown.
                           HighScoreDialog* d = Live<HighScoreDialog>(mGame);
                           if (d == nullptr || d->mIntro)
                               return false;
                           Shot("wholegame-name");
                           for (size_t i = 0; i < mPlayer.size(); ++i)
                               mScenario.Post(plat::WM_CHAR, plat::VK_BACK);
                           for (char c : std::string("Whole"))
                               mScenario.Post(plat::WM_CHAR, static_cast<uint8_t>(c));
                           mScenario.Post(plat::WM_CHAR, plat::VK_RETURN);
                           return true;
                       },
                       When<HighScores>(
                           [this](HighScores& h)
                           {
                               Shot("wholegame-highscores");
                               Click(h.mMainMenuButton);
                           })};
    ASSERT_TRUE(Until([this] { return AtMenu() && mPilot.mAnswers.empty(); }, 3000));
    std::vector<int> gameOver = mPilot.Trophies();
    gameOver.erase(gameOver.begin(), std::find(gameOver.begin(), gameOver.end(), 26));
    gameOver.erase(std::remove_if(gameOver.begin(), gameOver.end(), [](int n) { return n != 26 && n != 20; }),
                   gameOver.end());
    EXPECT_EQ(gameOver, std::vector<int>({26, 20}));
    EXPECT_EQ(mPilot.mFlights, mPilot.Trophies());
    EXPECT_STREQ(mGame->mPuzzleHighScores.GetName(0).c_str(), "Whole");
    EXPECT_FALSE(plat::Exists("Profiles/Pat/SAVEGAME-MOPPLETPUZZLE.DAT"));

    Mark("classic over");
    // Speed with a bar that never warns: the second clean level gives 11 and 13, then its level-up.
    const size_t before = mPilot.mAwards.size();
    screen = PlayFromMenu(&MainMenu::mSpeedButton, true);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(PlayUntil([&] { return screen->mLevel == 3 && screen_driver::BoardAtRest(mGame); }, 3000));
    // Play may earn a shape or a combination meanwhile; the two of the streaks come together.
    std::vector<Award> speed(mPilot.mAwards.begin() + static_cast<std::ptrdiff_t>(before),
                             mPilot.mAwards.end());
    const auto streak =
        std::find_if(speed.begin(), speed.end(), [](const Award& a) { return a.trophy == 11; });
    ASSERT_LT(streak + 1, speed.end());
    EXPECT_EQ(streak[1].trophy, 13);
    EXPECT_FALSE(streak[0].levelupOpen);
    EXPECT_FALSE(streak[1].levelupOpen);
    EXPECT_FALSE(screen->mWarningShown);
    Shot("wholegame-speed");
    LeaveThroughTheMenu();
    if (HasFatalFailure())
        return;
    Mark("speed over");

    // The menu's room: every trophy of the day at its place, none flying; hover texts and a zoom.
    TrophyRoom* room = OpenRoomFromMenu();
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->mFlying, -1);
    EXPECT_FALSE(room->mAnimating);
    for (int n : {4, 26, 20, 11, 13})
        EXPECT_TRUE(room->mEarned[n - 1]) << n;
    Shot("wholegame-room");
    Hover(*room, 13);
    EXPECT_EQ(room->mHover, 12);
    Shot("wholegame-room-hover");
    // A place not earned shows its texts too.
    Hover(*room, 24);
    EXPECT_EQ(room->mHover, 23);
    EXPECT_FALSE(room->mEarned[23]);
    Hover(*room, 4);
    ASSERT_EQ(room->mHover, 3);
    Click(room->PlaceCentre(3));
    Pass(30);
    EXPECT_EQ(room->mZoomed, 3);
    EXPECT_EQ(room->mInfo.GetString("T4").Find("Received "), 0);
    EXPECT_GT(room->mReceivedPicture.mWidth, 0);
    Shot("wholegame-room-zoom");
    Click(Point(400.0f, 300.0f));
    Pass(5);
    EXPECT_EQ(room->mZoomed, -1);
    Click(room->mBackButton);
    ASSERT_TRUE(Until([this] { return AtMenu(); }, 400));
}

TEST_P(WholeGame, VazeRarudusLastPuzzleOfTheFirstTenLevelsGivesItsTrophy)
{
    StartAs("Pat", "");
    if (HasFatalFailure())
        return;
    // Vaze Rarudu saved with 49 of the 50 puzzles of levels 1-10 solved; the last, by drags, gives 22.
    auto* rarudu = dynamic_cast<GameInterface_Rarudu*>(PlayFromMenu(&MainMenu::mRaruduButton, false));
    ASSERT_NE(rarudu, nullptr);
    rarudu->mLevel = 10;
    rarudu->ShowLevel(10);
    rarudu->mHighestUnlocked = 10;
    for (int i = 0; i < GameInterface_Rarudu::kSlots * 10; ++i)
        rarudu->mSolved[i] = i != 47;
    rarudu->SelectPuzzle(2, false);
    rarudu->SaveGame();
    mGame->GotoMainMenu();
    ASSERT_TRUE(Until([this] { return AtMenu() && mGame->mGameScreen == nullptr; }, 400));
    rarudu = dynamic_cast<GameInterface_Rarudu*>(PlayFromMenu(&MainMenu::mRaruduButton, false));
    ASSERT_NE(rarudu, nullptr);
    ASSERT_EQ(rarudu->mLevel, 10);
    ASSERT_EQ(rarudu->mCurrentSlot, 2);
    const size_t beforeRarudu = mPilot.mAwards.size();
    const int roomsBefore = mPilot.mRoomsLeft;
    screen_driver::SolveByDrags(mScenario, *rarudu);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(Until(
        [&]
        {
            return mPilot.mAwards.size() > beforeRarudu && mPilot.mRoomsLeft > roomsBefore &&
                   Live<TrophyRoom>(mGame) == nullptr && screen_driver::BoardAtRest(mGame);
        },
        1500));
    EXPECT_EQ(mPilot.mAwards[beforeRarudu].trophy, 22);
    Shot("wholegame-rarudu");
    // Its own scenario leaves through its menu.
    LeaveThroughTheMenu();
}

TEST_P(WholeGame, EveryTrophyTheSecretClicksAndABonusGameThatKeepsNothing)
{
    std::string info;
    for (int n = 1; n <= 26; ++n)
        info += "T" + std::to_string(n) + "=Received March 3rd, 2025 at 4:05pm\r\n";
    StartAs("Ivy", info);
    if (HasFatalFailure())
        return;
    ASSERT_FALSE(mGame->mGlimmerjigUnlocked);

    // Each trophy of the sequence zoomed by a click, the next click un-zooming it; the fifth unlocks.
    TrophyRoom* room = OpenRoomFromMenu();
    ASSERT_NE(room, nullptr);
    const std::vector<int> sequence(TrophyRoom::kUnlockSequence,
                                    TrophyRoom::kUnlockSequence + TrophyRoom::kUnlockLength);
    for (size_t k = 0; k < sequence.size(); ++k)
    {
        SCOPED_TRACE(sequence[k]);
        if (k > 0)
        {
            Click(Point(400.0f, 300.0f));
            Pass(5);
            ASSERT_EQ(room->mZoomed, -1);
        }
        Hover(*room, sequence[k]);
        ASSERT_EQ(room->mHover, sequence[k] - 1);
        Click(room->PlaceCentre(sequence[k] - 1));
        Pass(5);
        EXPECT_EQ(room->mZoomed, sequence[k] - 1);
        if (k + 1 < sequence.size())
        {
            EXPECT_EQ(room->mProgress, static_cast<int>(k + 1));
        }
        if (k == 3)
            Shot("wholegame-progress");
    }
    EXPECT_TRUE(mGame->mGlimmerjigUnlocked);
    EXPECT_GT(room->mUnlockMessage, 0);
    Pass(20);
    Shot("wholegame-unlocked");

    // A click leaves for the menu, which reveals the secret button.
    Click(Point(400.0f, 300.0f));
    ASSERT_TRUE(Until([this] { return AtMenu(); }, 400));
    Pass(20);
    EXPECT_FALSE(mGame->mGlimmerjigJustUnlocked);
    EXPECT_FALSE(mGame->mMainMenu->mGlimmerjigButton.mHidden);
    Shot("wholegame-reveal");

    // The bonus game plays, earns nothing, and goes without a save.
    GameInterface* screen = PlayFromMenu(&MainMenu::mGlimmerjigButton, false);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(mGame->mGlimmerjigMode);
    EXPECT_FALSE(screen->mTrophiesAllowed);
    int drags = 0;
    PlayUntil([&] { return screen->mScore > 0 && ++drags > 60; }, 400);
    EXPECT_GT(screen->mScore, 0);
    Shot("wholegame-bonus");
    LeaveThroughTheMenu();
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(mPilot.mAwards.empty());
    EXPECT_FALSE(AnySave());
    Registry config;
    config.Load(GameApp::kConfigFile);
    EXPECT_TRUE(config.GetBool("Glimmerjig"));
}

INSTANTIATE_TEST_SUITE_P(Modes, WholeGame, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info)
                         { return info.param ? "Safe" : "Hardware"; });

} // namespace
