// A whole Classic game and a Speed game over the real loaded game, in safe and in hardware mode, played by
// a scripted player with real mouse drags (the board's own hints) and keys: title, menu, difficulty,
// tutorial, two level-ups, the pause, the in-game menu with the save notice, the continued game, no moves,
// the scramble, game over, the name entry and the tables; then Speed to its end. The tuning makes levels
// short and, from level 3, locks certain. In safe mode each main step writes a picture
// (scenario-*.png beside the test binary).
#include "engine/files/Registry.h"
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/board/Board.h"
#include "game/dialogs/ContinueGame.h"
#include "game/dialogs/DifficultyDialog.h"
#include "game/dialogs/GameMenu.h"
#include "game/dialogs/GameWillBeSaved.h"
#include "game/dialogs/HighScoreDialog.h"
#include "game/dialogs/Levelup.h"
#include "game/dialogs/NoMoves.h"
#include "game/dialogs/PauseScreen.h"
#include "game/dialogs/TrophyPopup.h"
#include "game/screens/GameInterface.h"
#include "game/screens/GameOver.h"
#include "game/screens/HighScores.h"
#include "game/screens/HowToPlay.h"
#include "game/screens/MainMenu.h"
#include "game/screens/TitleScreen.h"
#include "game/screens/TrophyRoom.h"
#include "platform/Files.h"
#include "screens/ScreenDriver.h"
#include "support/GameTree.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{

// One scramble; the speed bar overflows within a second.
std::string Tuning()
{
    return screen_driver::ShortLevelTuning(1, 100000, "0.02");
}

using screen_driver::Centre;
using screen_driver::Live;

// The player lives among the application's objects, which keep updating inside every modal run. Each
// task runs once an update until it says it is done; the next one starts at the following update.
class Player : public Object
{
public:
    using Task = std::function<bool()>;
    void Update() override
    {
        ++mUpdates;
        // A modal run nobody answers would hold the pass for ever: past the budget it is ended.
        if (mUpdates > mDeadline)
            for (int i = 0; i < mApp->mGadgets.mList.mCount; ++i)
                if (Gadget* g = mApp->mGadgets.mList.Get<Gadget>(i); g->mInModal)
                {
                    g->EndModal(-7);
                    ++mTimeouts;
                }
        if (mAside)
            mAside();
        if (mNext < mTasks.size() && mTasks[mNext]())
        {
            ++mNext;
            mSince = mUpdates;
        }
    }
    bool Done() const { return mNext == mTasks.size(); }
    // Updates since the current task began.
    int Age() const { return mUpdates - mSince; }
    GameApp* mApp = nullptr;
    // Runs at every update before the task: what may come up at any time.
    std::function<void()> mAside;
    std::vector<Task> mTasks;
    size_t mNext = 0;
    int mUpdates = 0;
    int mSince = 0;
    int mDeadline = 1 << 30;
    int mTimeouts = 0;
};

class GameScenario : public screen_driver::LoadedGameTest<testing::TestWithParam<bool>>
{
protected:
    bool SafeMode() const { return GetParam(); }
    void Start()
    {
        // A table low enough for any finished game.
        std::string table;
        for (int i = 0; i < 5; ++i)
            table += "NAME" + std::to_string(i) + "=Low\r\nSCORE" + std::to_string(i) + "=" +
                     std::to_string(50 - 10 * i) + "\r\n";
        mScenario.Folder().WriteText("Profiles/HSMoppletPuzzle.cfg", table);
        // A known player, so Play leads to the menu.
        StartGame(SafeMode(), "Profiles=Pat\r\nCurrentProfile=Pat\r\n");
        if (HasFatalFailure())
            return;
        // Each game screen reads the tuning when it is built.
        mScenario.Folder().WriteText("data/gamedata.cfg", Tuning());
        mPlayer.mApp = mGame;
        mPlayer.mAside = [this] { AnswerAwards(); };
        AddToGame(&mPlayer);
        // Modal runs only read the clock: it moves by itself.
        mScenario.Clock().SetStep(5);
    }
    // Passes until every task is done, within a bound of updates.
    void Play(std::vector<Player::Task> tasks, int bound)
    {
        mPlayer.mTasks = std::move(tasks);
        mPlayer.mNext = 0;
        mPlayer.mSince = mPlayer.mUpdates;
        mPlayer.mDeadline = mPlayer.mUpdates + bound;
        while (mPlayer.mUpdates < mPlayer.mDeadline && !mPlayer.Done() && !HasFailure())
            mScenario.Advance(80);
        ASSERT_TRUE(mPlayer.Done()) << "stuck at task " << mPlayer.mNext;
        ASSERT_EQ(mPlayer.mTimeouts, 0);
    }
    void Click(Point p) { screen_driver::Click(mScenario, p.x, p.y); }
    void Type(const std::string& text)
    {
        for (char c : text)
            mScenario.Post(plat::WM_CHAR, static_cast<uint8_t>(c));
    }
    void Shot(const std::string& name) { LoadedGameTest::Shot("scenario-" + name); }
    // Once a live gadget of the type has stood for the updates, act on it.
    template <typename T> Player::Task When(std::function<void(T&)> act, int settle = 40)
    {
        auto seen = std::make_shared<int>(-1);
        return [this, act, settle, seen]
        {
            T* g = Live<T>(mGame);
            if (g == nullptr || mGame->mTransition != nullptr)
                return false;
            if (*seen < 0)
                *seen = mPlayer.mUpdates;
            if (mPlayer.mUpdates - *seen < settle)
                return false;
            act(*g);
            return true;
        };
    }
    // An award holds the game until it is clicked; the Trophy Room it opens goes back to the game.
    void AnswerAwards()
    {
        if (auto* award = Live<TrophyPopup>(mGame);
            award != nullptr && award->mState == 5 && !award->mClicked)
        {
            if (++mAwardUpdates == 20)
            {
                Click(Point(400, 300));
                ++mAwards;
            }
        }
        else
        {
            mAwardUpdates = 0;
        }
        if (auto* room = Live<TrophyRoom>(mGame); room != nullptr && mGame->mTransition == nullptr)
        {
            if (++mRoomUpdates == 60)
                Click(Centre(room->mBackButton));
        }
        else
        {
            mRoomUpdates = 0;
        }
    }
    bool BoardReady() const { return screen_driver::BoardAtRest(mGame) && mPlayer.mUpdates - mLastDrag > 30; }
    bool DragHint()
    {
        if (!screen_driver::DragHint(mScenario, *mGame->mGameScreen->mBoard))
            return false;
        mLastDrag = mPlayer.mUpdates;
        ++mDrags;
        return true;
    }
    // Drags hints whenever the board is ready until done() holds; a ready board without a hint waits for
    // the no-moves sign.
    Player::Task PlayUntil(std::function<bool()> done)
    {
        return [this, done]
        {
            if (done())
                return true;
            if (BoardReady())
                DragHint();
            return false;
        };
    }
    // A scramble is spent when the sign offers one; done once the game is over.
    Player::Task ScrambleUntilGameOver(bool drag)
    {
        return [this, drag]
        {
            if (mGame->mGameOverScreen != nullptr)
                return true;
            NoMoves* sign = mGame->mGameScreen != nullptr ? mGame->mGameScreen->mNoMovesPopup : nullptr;
            if (sign != nullptr && sign->mState == 3 && !mScrambleClicked)
            {
                Shot(std::string("nomoves") + (mGame->mSpeedMode ? "-speed" : ""));
                Click(Centre(sign->mScrambleButton));
                mScrambleClicked = true;
                ++mScrambles;
            }
            if (sign == nullptr)
                mScrambleClicked = false;
            else
                mDragsSinceSign = 0;
            if (drag && BoardReady())
            {
                // A random board can play on for many minutes under the sanitizers: after a dozen drags
                // without the sign the board is laid stuck, and the sign comes as play would bring it.
                if (mDragsSinceSign >= 12)
                {
                    screen_driver::LayStuckBoard(*mGame->mGameScreen->mBoard);
                    mDragsSinceSign = 0;
                    mLastDrag = mPlayer.mUpdates;
                }
                else if (DragHint())
                    ++mDragsSinceSign;
            }
            return false;
        };
    }
    // Game over, the name entry when the score enters the table, the tables, back to the menu.
    std::vector<Player::Task> Ending(bool named, const std::string& suffix)
    {
        std::vector<Player::Task> tasks;
        tasks.push_back(
            [this, suffix]
            {
                // The star ring turns once the awards of the game have shown.
                GameInterface* s = mGame->mGameScreen;
                if (mGame->mGameOverScreen == nullptr || (s != nullptr && s->mTrophyPopup != nullptr) ||
                    mGame->mTransition != nullptr || Live<TrophyRoom>(mGame) != nullptr)
                {
                    mRingUpdates = 0;
                    return false;
                }
                if (++mRingUpdates < 150)
                    return false;
                Shot("gameover" + suffix);
                return true;
            });
        if (named)
            tasks.push_back(
                [this]
                {
                    HighScoreDialog* d = Live<HighScoreDialog>(mGame);
                    if (d == nullptr || d->mIntro || ++mNameUpdates < 20)
                        return false;
                    EXPECT_STREQ(d->mNameBox.mText.c_str(), "Pat");
                    Shot("nameentry");
                    for (int i = 0; i < 3; ++i)
                        mScenario.Post(plat::WM_CHAR, plat::VK_BACK);
                    Type("Scout");
                    mScenario.Post(plat::WM_CHAR, plat::VK_RETURN);
                    return true;
                });
        tasks.push_back(When<HighScores>(
            [this, suffix](HighScores& h)
            {
                Shot("highscores" + suffix);
                Click(Centre(h.mMainMenuButton));
            },
            80));
        tasks.push_back(When<MainMenu>([](MainMenu&) {}, 10));
        return tasks;
    }
    std::vector<Player::Task> Join(std::vector<Player::Task> a, const std::vector<Player::Task>& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
    std::string SaveFile(const char* name) const { return std::string("Profiles/Pat/") + name; }

    Player mPlayer;
    int mLastDrag = -1000;
    int mDrags = 0;
    int mScrambles = 0;
    bool mScrambleClicked = false;
    int mDragsSinceSign = 0;
    int mRingUpdates = 0;
    int mAwards = 0;
    int mAwardUpdates = 0;
    int mRoomUpdates = 0;
    int mNameUpdates = 0;
};

TEST_P(GameScenario, ClassicThroughLevelUpsASaveAndNoMovesToTheTablesThenSpeed)
{
    Start();
    if (HasFatalFailure())
        return;
    ASSERT_NE(mGame->mTitleScreen, nullptr);

    // Title, menu, difficulty, tutorial, and the first level's intro.
    Play({[this]
          {
              if (mGame->mTitleScreen == nullptr || mPlayer.Age() < 30)
                  return false;
              Click(Point(400, 476));
              return true;
          },
          When<MainMenu>([this](MainMenu& m) { Click(Centre(m.mClassicButton)); }),
          When<DifficultyDialog>([this](DifficultyDialog& d) { Click(Centre(d.mCasualButton)); }),
          When<HowToPlay>([this](HowToPlay& t) { Click(Centre(t.mPlayButton)); }),
          [this] { return BoardReady(); }},
         3000);
    GameInterface* screen = mGame->mGameScreen;
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(mGame->mClassicMode);
    EXPECT_FALSE(mGame->mExpert);
    EXPECT_EQ(screen->mLevel, 1);

    // Two level-ups, the first one's release pictured.
    bool releaseShown = false;
    int inRelease = 0;
    Play({PlayUntil(
              [&]
              {
                  Levelup* up = mGame->mGameScreen->mLevelupPopup;
                  if (up != nullptr && up->mState == 7 && !releaseShown && mPlayer.Age() > 0)
                  {
                      if (++inRelease == 60)
                      {
                          Shot("levelup");
                          releaseShown = true;
                      }
                  }
                  return mGame->mGameScreen->mLevel == 3 && BoardReady();
              }),
          [this]
          {
              Shot("classic");
              return true;
          }},
         8000);
    EXPECT_TRUE(releaseShown);
    EXPECT_GT(mDrags, 2);
    const int scoreAtThree = screen->mScore;
    EXPECT_GT(scoreAtThree, 0);

    // 'P' pauses behind the pause screen; a key resumes. The menu leaves through the save notice.
    Play({[this]
          {
              mScenario.Post(plat::WM_CHAR, 'P');
              return true;
          },
          When<PauseScreen>(
              [this](PauseScreen&)
              {
                  EXPECT_TRUE(mGame->mGameScreen->IsPaused());
                  Shot("pause");
                  mScenario.Post(plat::WM_CHAR, 'x');
              },
              30),
          [this] { return BoardReady() && Live<PauseScreen>(mGame) == nullptr; },
          [this]
          {
              Click(Centre(mGame->mGameScreen->mMenuButton));
              return true;
          },
          When<GameMenu>(
              [this](GameMenu& m)
              {
                  Shot("gamemenu");
                  Click(Centre(m.mMainMenuButton));
              },
              80),
          When<GameWillBeSaved>(
              [this](GameWillBeSaved& n)
              {
                  Shot("savenotice");
                  Click(Centre(n.mOkButton));
              }),
          When<MainMenu>([](MainMenu&) {}, 10)},
         3000);
    EXPECT_EQ(mGame->mGameScreen, nullptr);
    EXPECT_TRUE(plat::Exists(SaveFile("SAVEGAME-MOPPLETPUZZLE.DAT")));

    // Continued from the menu: the level and the score stand as they were left.
    Play({When<MainMenu>([this](MainMenu& m) { Click(Centre(m.mClassicButton)); }, 1),
          When<ContinueGame>([this](ContinueGame& c) { Click(Centre(c.mContinueButton)); }),
          [this] { return BoardReady(); }},
         3000);
    screen = mGame->mGameScreen;
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->mLevel, 3);
    EXPECT_EQ(screen->mScore, scoreAtThree);
    EXPECT_EQ(screen->mScrambles, 1);

    // On until no moves, the scramble, no moves again, and the end. The boards are random: most games
    // end within 20000 updates, a rare one takes several times that.
    Play(Join({ScrambleUntilGameOver(true)}, Ending(true, "")), 80000);
    EXPECT_GE(mScrambles, 1);
    EXPECT_EQ(mGame->mPuzzleHighScores.GetScore(0) > 50, true);
    EXPECT_STREQ(mGame->mPuzzleHighScores.GetName(0).c_str(), "Scout");
    EXPECT_FALSE(plat::Exists(SaveFile("SAVEGAME-MOPPLETPUZZLE.DAT")));

    // Speed: the bar overflows and locks until the board is stuck; its score stays below the table.
    mScrambles = 0;
    mRingUpdates = 0;
    Play(Join({When<MainMenu>([this](MainMenu& m) { Click(Centre(m.mSpeedButton)); }, 1),
               When<DifficultyDialog>([this](DifficultyDialog& d) { Click(Centre(d.mCasualButton)); }),
               [this]
               {
                   if (HowToPlay* t = Live<HowToPlay>(mGame); t != nullptr && mPlayer.Age() > 40)
                       Click(Centre(t->mPlayButton));
                   return mGame->mGameScreen != nullptr && mGame->mSpeedMode;
               },
               // The bar starts with the first drag.
               [this] { return BoardReady() && DragHint(); },
               [this]
               {
                   GameInterface* s = mGame->mGameScreen;
                   if (s == nullptr || !s->mWarningShown)
                       return false;
                   Shot("speed");
                   return true;
               },
               ScrambleUntilGameOver(false)},
              Ending(false, "-speed")),
         80000);
    EXPECT_GE(mScrambles, 1);

    mGame->mObjects.Remove(&mPlayer);
    mScenario.Finish();
    mGame = nullptr;
    Registry table;
    table.Load("Profiles\\HSMoppletPuzzle.cfg");
    EXPECT_STREQ(table.GetString("NAME0").c_str(), "Scout");
    EXPECT_FALSE(plat::Exists(SaveFile("SAVEGAME-MOPPLETPUZZLE.DAT")));
}

INSTANTIATE_TEST_SUITE_P(Modes, GameScenario, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info)
                         { return info.param ? "SafeMode" : "Hardware"; });

} // namespace
