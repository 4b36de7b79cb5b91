// The soak: the real loaded game in safe mode played round after round in every mode. Classic, Speed and
// the bonus game are played by the board's hints to their game over and the name entry, Zen through its
// level-ups and charms, Vaze Rarudu by dragging each scramble undone, the dance from a level-20 save;
// between them the Trophy Room, the menu, the options and the high scores take random clicks and keys, and
// now and then the game restarts. The resident set is sampled into a CSV every 30 s and at the start of
// every round, at the main menu at rest: the round-start samples compare like with like.
//
// MOPPLET_SOAK_SECONDS (default 4: the smoke), MOPPLET_SOAK_SAMPLE_SECONDS (30), MOPPLET_SOAK_CSV (none);
// MOPPLET_SOAK_HEAP_PROFILE (set: at every round-start sample the live heap by allocation stack and the
// application's gadgets go to stderr, to see what differs between rounds).
#include "engine/base/Random.h"
#include "engine/graphics/Graphics.h"
#include "engine/gui/GadgetManager.h"
#include "game/GameApp.h"
#include "game/Transition.h"
#include "game/board/Board.h"
#include "game/board/Board_Rarudu.h"
#include "game/board/Mopplet.h"
#include "game/dialogs/HighScoreDialog.h"
#include "game/dialogs/NoMoves.h"
#include "game/dialogs/TrophyPopup.h"
#include "game/screens/Dance.h"
#include "game/screens/GameInterface.h"
#include "game/screens/GameInterface_Rarudu.h"
#include "game/screens/GameInterface_Zen.h"
#include "game/screens/MainMenu.h"
#include "game/screens/PuzzleFile.h"
#include "game/screens/TrophyRoom.h"
#include "platform/Messages.h"
#include "screens/ScreenDriver.h"
#include "support/GameTree.h"
#include "support/Scenario.h"
#include "tools/assetgen/PuzzleScramble.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#if defined(MOPPLET_SANITIZED)
// The sanitizer's allocator statistics (its header does not ship with every compiler).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
extern "C" void __sanitizer_print_memory_profile(size_t, size_t);
#endif

using testing_support::Scenario;
using SteadyClock = std::chrono::steady_clock;
using screen_driver::Centre;
using screen_driver::Live;
using screen_driver::WindowPoint;

namespace
{

// Game time per pass: twenty updates to a drawn frame. Drawing in safe mode under the sanitizers is most
// of a pass, so this lets a game reach its end within minutes of real time.
constexpr uint32_t kPassMs = 200;
// Pictures loaded on demand unload 75 s after their last draw and sounds 150 s after their last play: the
// main menu rests past both before a round-start sample, so what the round before used is gone alike.
constexpr int kRestPasses = 160000 / kPassMs;
// A Zen level of a few groups' eyes.
constexpr float kShortZenLevel = 8.0f;

double EnvSeconds(const char* name, double fallback)
{
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0' ? std::atof(v) : fallback;
}

long ResidentKb()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The bytes the program holds on the heap, as the sanitizer's allocator counts them; -1 without it. The
// resident set also holds what that allocator keeps of freed memory, which grows toward the peaks of every
// size class seen: a leak while running shows here first.
long LiveHeapKb()
{
#if defined(MOPPLET_SANITIZED)
    return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    return -1;
#endif
}

// The player's hand: lives among the application's objects, so it goes on inside every modal run (dialogs,
// popups, the in-game menu). It answers what a game puts up (awards, the room, the no-moves sign, the name
// entry), plays the board's hints when asked to, clicks and types at random otherwise, ends a modal run
// that has outlasted its patience and, once the soak's time is up, every one still running.
class Hand : public Object
{
public:
    enum class Mode
    {
        Random, // clicks, keys and drags anywhere
        Play,   // the board's hints, with a random drag now and then
        Watch,  // answers what comes up and nothing else
    };

    Hand(GameApp* app, Scenario& scenario, uint32_t seed, SteadyClock::time_point end)
        : mApp(app), mScenario(scenario), mEnd(end)
    {
        mRandom.Seed(seed);
    }
    void Update() override
    {
        ++mUpdates;
        if (mTick)
            mTick();
        if (SteadyClock::now() >= mEnd)
        {
            // Time is up: no modal run may hold the soak past its end.
            mSteps.clear();
            EndEveryModal();
            return;
        }
        EndStaleModals();
        if (mSteps.empty())
            Answer();
        if (mSteps.empty())
        {
            if (mMode == Mode::Play && BoardReady())
            {
                // Late in a game stop the board is laid stuck, so no-moves, the scrambles and game over come
                // within the stop (played out, a game lasts far longer than a round).
                if (mLayStuck)
                    screen_driver::LayStuckBoard(*mApp->mGameScreen->mBoard);
                else if (mRandom.Get(10) == 0 || !DragHint())
                    RandomDrag();
                mLastDrag = mUpdates;
            }
            else if (mMode == Mode::Random && mRandom.Get(6) == 0)
                Plan();
        }
        if (!mSteps.empty())
        {
            const Step s = mSteps.front();
            mSteps.erase(mSteps.begin());
            mScenario.Post(s.msg, s.wParam, s.lParam);
        }
    }

    GameApp* mApp;
    Scenario& mScenario;
    SteadyClock::time_point mEnd;
    Random mRandom;
    Mode mMode = Mode::Random;
    bool mLayStuck = false;
    std::function<void()> mTick;
    int mUpdates = 0;
    int mModalEnds = 0;
    int mAwards = 0;
    int mNames = 0;
    int mScrambles = 0;
    // The modal runs the bot had to end, by type.
    std::map<std::string, int> mEnded;

private:
    using Step = screen_driver::Message;

    void Click(Point p)
    {
        mSteps.push_back({plat::WM_MOUSEMOVE, 0, WindowPoint(p.x, p.y)});
        mSteps.push_back({plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, WindowPoint(p.x, p.y)});
        mSteps.push_back({plat::WM_LBUTTONUP, 0, WindowPoint(p.x, p.y)});
    }

    // What a game puts up is answered after a look, as a player would.
    void Answer()
    {
        const auto after = [this](const void* seen, int updates)
        {
            if (seen != mAnswering)
            {
                mAnswering = seen;
                mAnsweringSince = mUpdates;
            }
            return mUpdates - mAnsweringSince == updates;
        };
        if (auto* award = Live<TrophyPopup>(mApp); award != nullptr && award->mState == 5 && !award->mClicked)
        {
            if (after(award, 20))
            {
                Click(Point(400.0f, 300.0f));
                ++mAwards;
            }
            return;
        }
        if (mMode != Mode::Random && mApp->mTrophyRoom != nullptr && mApp->mTransition == nullptr)
        {
            if (after(mApp->mTrophyRoom, 60))
                Click(Centre(mApp->mTrophyRoom->mBackButton));
            return;
        }
        if (auto* dialog = Live<HighScoreDialog>(mApp); dialog != nullptr && !dialog->mIntro)
        {
            if (after(dialog, 20))
            {
                static const char* const names[] = {"Ann", "Bo", "Cyrus", "Dee Dee", "Ede"};
                for (int i = 0; i < 12; ++i)
                    mSteps.push_back({plat::WM_CHAR, plat::VK_BACK, 0});
                for (const char* c = names[mRandom.Get(5)]; *c != '\0'; ++c)
                    mSteps.push_back({plat::WM_CHAR, static_cast<uint32_t>(*c), 0});
                mSteps.push_back({plat::WM_CHAR, plat::VK_RETURN, 0});
                ++mNames;
            }
            return;
        }
        GameInterface* s = mApp->mGameScreen;
        if (NoMoves* sign = s != nullptr ? s->mNoMovesPopup : nullptr; sign != nullptr && sign->mState == 3)
        {
            if (after(sign, 10))
            {
                Click(Centre(sign->mScrambleButton));
                ++mScrambles;
            }
            return;
        }
        mAnswering = nullptr;
    }

    // The application's gadgets, with those a screen that isolates itself has set aside (a modal run may
    // wait among them).
    template <typename F> void EachGadget(F f) const
    {
        for (List* list : {&mApp->mGadgets.mList, &mApp->mGadgets.mSaved})
            for (int i = 0; i < list->mCount; ++i)
                f(list->Get<Gadget>(i));
    }
    bool AnyModal() const
    {
        bool any = false;
        EachGadget([&any](Gadget* g) { any = any || g->mInModal; });
        return any;
    }
    // The board is the player's: at rest, nothing over it, no drag in hand.
    bool BoardReady() const
    {
        GameInterface* s = mApp->mGameScreen;
        if (s == nullptr || s->mBoard == nullptr || mApp->mTransition != nullptr || s->IsPaused() ||
            s->mLevelupPopup != nullptr || s->mNoMovesPopup != nullptr || s->mTrophyPopup != nullptr ||
            mApp->mGameOverScreen != nullptr || mApp->mTrophyRoom != nullptr || AnyModal())
            return false;
        const Board& b = *s->mBoard;
        return b.BusyCount() == 0 && !b.mIntroActive && !b.mEvaluatingMove && b.mScrambler == nullptr &&
               mApp->mCaptureGadget == nullptr && mUpdates - mLastDrag > 30;
    }
    bool DragHint()
    {
        const auto drag = screen_driver::HintDrag(*mApp->mGameScreen->mBoard);
        mSteps.insert(mSteps.end(), drag.begin(), drag.end());
        return !drag.empty();
    }
    // A drag of a row or a column of the board by one to three cells either way.
    void RandomDrag()
    {
        const float x = Board::kLeft + 40.0f + 80.0f * static_cast<float>(mRandom.Get(6));
        const float y = Board::kTop + 40.0f + 80.0f * static_cast<float>(mRandom.Get(6));
        const bool row = mRandom.Get(2) == 0;
        const int cells = (1 + mRandom.Get(3)) * (mRandom.Get(2) == 0 ? 1 : -1);
        mSteps.push_back({plat::WM_MOUSEMOVE, 0, WindowPoint(x, y)});
        mSteps.push_back({plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, WindowPoint(x, y)});
        const int sign = cells > 0 ? 1 : -1;
        for (int d = 3; d <= 3 + 80 * std::abs(cells); d += 10)
        {
            const float o = static_cast<float>(d * sign);
            mSteps.push_back(
                {plat::WM_MOUSEMOVE, plat::MK_LBUTTON, row ? WindowPoint(x + o, y) : WindowPoint(x, y + o)});
        }
        const float end = static_cast<float>((3 + 80 * std::abs(cells)) * sign);
        mSteps.push_back({plat::WM_LBUTTONUP, 0, row ? WindowPoint(x + end, y) : WindowPoint(x, y + end)});
    }
    void Plan()
    {
        const int kind = mRandom.Get(10);
        if (kind < 3 && mApp->mGameScreen != nullptr && mApp->mTrophyRoom == nullptr)
            RandomDrag();
        else if (kind < 9)
            // A click anywhere: buttons, dialogs, trophies, empty space.
            Click(Point(static_cast<float>(mRandom.Get(800)), static_cast<float>(mRandom.Get(600))));
        else
        {
            // A typed letter or Return, for the name entry and the dialogs.
            const uint32_t key = mRandom.Get(4) == 0 ? 13u : static_cast<uint32_t>('a' + mRandom.Get(26));
            mSteps.push_back({plat::WM_CHAR, key, 0});
        }
    }

    Gadget* TopModal() const
    {
        Gadget* modal = nullptr;
        EachGadget(
            [&modal](Gadget* g)
            {
                if (g->mInModal && !g->mKilled)
                    modal = g;
            });
        return modal;
    }
    void End(Gadget* modal)
    {
        modal->EndModal(-7);
        ++mModalEnds;
        ++mEnded[modal->mTypeName != nullptr ? modal->mTypeName : "?"];
    }
    void EndStaleModals()
    {
        Gadget* modal = TopModal();
        if (modal != mModal)
        {
            mModal = modal;
            mModalSince = mUpdates;
        }
        else if (modal != nullptr && mUpdates - mModalSince > 3000)
        {
            End(modal);
            mModal = nullptr;
        }
    }
    void EndEveryModal()
    {
        EachGadget(
            [this](Gadget* g)
            {
                if (g->mInModal)
                    End(g);
            });
    }

    std::vector<Step> mSteps;
    Gadget* mModal = nullptr;
    int mModalSince = 0;
    const void* mAnswering = nullptr;
    int mAnsweringSince = 0;
    int mLastDrag = -1000;
};

enum class Visit
{
    Classic,
    TrophyRoom,
    Speed,
    MainMenu,
    Zen,
    Options,
    Rarudu,
    Dance,
    Bonus,
    HighScores,
};

const char* Name(Visit v)
{
    static const char* names[] = {"Classic", "Trophy Room", "Speed", "main menu", "Zen",
                                  "options", "Vaze Rarudu", "dance", "bonus",     "high scores"};
    return names[static_cast<int>(v)];
}

bool IsGame(Visit v)
{
    return v == Visit::Classic || v == Visit::Speed || v == Visit::Zen || v == Visit::Bonus;
}

struct Sample
{
    double at;
    long kb;
    int round;
    long heapKb;
};

class Soak : public testing::Test
{
protected:
    void TearDown() override
    {
        StopHand();
        mScenario.Finish();
    }

    bool StartGame()
    {
        mGame = testing_support::StartLoadedGame(mScenario, true,
                                                 "AllowTrophies=1\r\nProfiles=Ann\r\nCurrentProfile=Ann\r\n");
        if (mGame == nullptr)
            return false;
        mGame->mShowTips = false;
        // Time moves at every reading, so the frame loops of dialogs and popups see it pass too.
        mScenario.Clock().SetStep(1);
        mHand = std::make_unique<Hand>(mGame, mScenario, 1234u + static_cast<uint32_t>(mRestarts), mEnd);
        mHand->mTick = [this] { SampleWhenDue(); };
        mGame->mObjects.Add(mHand.get());
        return true;
    }
    void StopHand()
    {
        mScenario.Clock().SetStep(0);
        if (mGame != nullptr && mHand != nullptr)
            mGame->mObjects.Remove(mHand.get());
        if (mHand != nullptr)
        {
            mModalEnds += mHand->mModalEnds;
            mAwards += mHand->mAwards;
            mNames += mHand->mNames;
            mScrambles += mHand->mScrambles;
            for (const auto& [type, n] : mHand->mEnded)
                mEnded[type] += n;
        }
        mHand.reset();
    }
    bool Restart()
    {
        StopHand();
        mScenario.Finish();
        mGame = nullptr;
        ++mRestarts;
        return StartGame();
    }

    double Elapsed() const { return std::chrono::duration<double>(SteadyClock::now() - mStart).count(); }
    bool TimeUp() const { return SteadyClock::now() >= mEnd; }
    void Record(const Sample& sample, const char* kind)
    {
        if (mCsv != nullptr)
        {
            std::fprintf(mCsv, "%.0f,%ld,%d,%s,%s,%ld\n", sample.at, sample.kb, mRounds, kind, mStop,
                         sample.heapKb);
            std::fflush(mCsv);
        }
    }
    // Called by the hand at every update, so a sample falls due inside a modal run too, wherever the game is.
    void SampleWhenDue()
    {
        if (Elapsed() < mNextSample)
            return;
        mTimed.push_back({Elapsed(), ResidentKb(), mRounds, LiveHeapKb()});
        Record(mTimed.back(), "timed");
        while (mNextSample <= Elapsed())
            mNextSample += mSampleEvery;
    }
    // One pass whether time is up or not.
    void PassPastTime()
    {
        mScenario.Advance(kPassMs);
        ++mPasses;
    }
    // One main-loop pass. False once time is up (the smoke always finishes its one round).
    bool Pass()
    {
        PassPastTime();
        return !mGame->mQuit && (!TimeUp() || (mSmoke && mRounds == 0));
    }
    bool Passes(int n)
    {
        for (int i = 0; i < n; ++i)
            if (!Pass())
                return false;
        return true;
    }
    // Passes until the condition holds; false when it did not within the bound or time ran out.
    template <typename F> bool Until(F done, int bound)
    {
        for (int i = 0; i < bound; ++i)
        {
            if (done())
                return true;
            if (!Pass())
                return false;
        }
        return done();
    }
    // Passes until no switch's star is in flight, within the bound; past the soak's time too when asked.
    bool AwaitTransition(int bound, bool pastTime)
    {
        for (int i = 0; i < bound && mGame->mTransition != nullptr; ++i)
            if (pastTime)
                PassPastTime();
            else if (!Pass())
                return false;
        return mGame->mTransition == nullptr;
    }
    bool Settled() { return AwaitTransition(200, false) && Passes(10); }
    void ClickOn(Point p)
    {
        mScenario.Post(plat::WM_MOUSEMOVE, 0, WindowPoint(p.x, p.y));
        mScenario.Post(plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, WindowPoint(p.x, p.y));
        mScenario.Post(plat::WM_LBUTTONUP, 0, WindowPoint(p.x, p.y));
        Passes(3);
    }

    // A stop cut short may leave a switch's star in flight; its switch would close the screen the bot opens
    // next, even inside a question that screen is asking. So it finishes first, time up or not.
    void FinishTransition() { AwaitTransition(400, true); }
    void Open(Visit v)
    {
        FinishTransition();
        mGame->mClassicMode = v == Visit::Classic;
        mGame->mSpeedMode = v == Visit::Speed;
        mGame->mZenMode = v == Visit::Zen;
        mGame->mRaruduMode = v == Visit::Rarudu || v == Visit::Dance;
        mGame->mGlimmerjigMode = v == Visit::Bonus;
        mGame->mContinueSavedGame = v == Visit::Rarudu;
        switch (v)
        {
        case Visit::Classic:
        case Visit::Bonus:
            mGame->OpenClassicGame();
            break;
        case Visit::Speed:
            mGame->OpenSpeedGame();
            break;
        case Visit::Zen:
            mGame->OpenZenGame();
            break;
        case Visit::Rarudu:
        case Visit::Dance:
            mGame->OpenRaruduGame();
            break;
        case Visit::TrophyRoom:
            mGame->OpenTrophyRoom();
            break;
        case Visit::MainMenu:
        case Visit::Options:
            mGame->OpenMainMenu();
            break;
        case Visit::HighScores:
            mGame->OpenHighScores();
            break;
        }
        ++mVisits[Name(v)];
    }

    // A game played until it leaves its screen (game over, names, the high scores), Zen until its charms.
    void PlayGame(Visit v)
    {
        mHand->mMode = Hand::Mode::Play;
        const int budget = mSmoke ? 20 : 2000;
        bool over = false;
        const int firstLevel = mGame->mGameScreen != nullptr ? mGame->mGameScreen->mLevel : 1;
        int level = firstLevel;
        int charms = 0;
        bool shortened = false;
        bool nearCharm = false;
        // Zen keeps its level number: its level-ups are counted as they come.
        int zenLevelups = 0;
        bool levelingUp = false;
        for (int i = 0; i < budget; ++i)
        {
            // Speed is played a while, then left to its bar, which ends it.
            if (v == Visit::Speed && i == 300)
                mHand->mMode = Hand::Mode::Watch;
            if (v != Visit::Zen && i == budget / 2)
            {
                mHand->mMode = Hand::Mode::Play;
                mHand->mLayStuck = true;
            }
            if (!Pass())
                break;
            over = over || mGame->mGameOverScreen != nullptr;
            GameInterface* s = mGame->mGameScreen;
            if (s == nullptr && mGame->mTransition == nullptr)
                break;
            if (s != nullptr)
                level = std::max(level, static_cast<int>(s->mLevel));
            if (auto* zen = dynamic_cast<GameInterface_Zen*>(s))
            {
                charms = std::max(charms, static_cast<int>(zen->mCharms));
                // Past the first charm the picture only goes on alike.
                if (charms >= 1)
                    break;
                zenLevelups += zen->mLevelup != nullptr && !levelingUp ? 1 : 0;
                levelingUp = zen->mLevelup != nullptr;
                ShortenZen(*zen, shortened, nearCharm);
            }
        }
        mHand->mLayStuck = false;
        mLevelups[Name(v)] += level - firstLevel + zenLevelups;
        mGamesOver[Name(v)] += over ? 1 : 0;
        mCharms += charms;
    }

    // A charm comes at the sixth boil, a boil at every fifth landing and a landing at every level-up: thirty
    // whole levels, far more than a stop. The levels are made short, and after the first landing by play the
    // picture and the bars are brought to where a long game has them one landing before the charm's boil.
    void ShortenZen(GameInterface_Zen& zen, bool& shortened, bool& nearCharm)
    {
        if (!shortened)
        {
            zen.mCapacity = std::min(zen.mCapacity, kShortZenLevel);
            shortened = true;
        }
        if (nearCharm || zen.mLandedSinceClear != 1 || zen.mFallingPiece != nullptr || zen.mBoiling ||
            zen.mBarGrowing || zen.mBarsFading)
            return;
        for (int i = 0; i < 3; ++i)
            zen.AddLandedPiece(70.0f + 80.0f * static_cast<float>(i),
                               575.0f - 30.0f * static_cast<float>(i % 2), i % 2);
        for (int i = 0; i < GameInterface_Zen::kBars * 4; ++i)
        {
            const bool top = i % 4 < 2;
            zen.mBarCorners[i].y = top ? 0.0f : 600.0f;
            zen.mBarColors[i].a = top ? 0.5f : 1.0f;
        }
        zen.mBarIndex = GameInterface_Zen::kBars;
        nearCharm = true;
    }

    // Why the drags gave up on a puzzle, for the log: the slot, the puzzle and where the solving stood.
    bool GaveUp(GameInterface_Rarudu& screen, const char* why, int move = -1, int moves = 0)
    {
        const Board_Rarudu& board = *screen.RaruduBoard();
        std::printf("soak: puzzle not solved (level %d, slot %d, puzzle %d): %s", screen.mLevel,
                    screen.mCurrentSlot, screen.mSlotPuzzle[screen.mCurrentSlot], why);
        if (move >= 0)
            std::printf(" at move %d of %d, drag %.0f..%.0f", move, moves, board.mDragMin, board.mDragMax);
        std::printf("; busy %d, showing the layout %d\n", board.BusyCount(), board.mShowingLayout ? 1 : 0);
        return false;
    }

    // Undoes the current slot's scramble, last move first, each by one real drag of its line, as the
    // puzzle tool's model made it; false when the board did not follow the model.
    bool SolveCurrent()
    {
        auto* screen = dynamic_cast<GameInterface_Rarudu*>(mGame->mGameScreen);
        if (screen == nullptr)
            return false;
        Board_Rarudu* board = screen->RaruduBoard();
        if (board->mShowingLayout)
            return true;
        const char* record = screen->mPuzzles[screen->mSlotPuzzle[screen->mCurrentSlot]];
        const auto model = assetgen::PuzzleScramble::Run(record + kPuzzleLayoutOffset, PuzzleSeed(record),
                                                         PuzzleMoves(record));
        if (!model.whole || !model.undoable)
            return GaveUp(*screen, "the model cannot undo its scramble");
        const auto asModelled = [&]
        {
            for (int x = 0; x < Board::kSize; ++x)
                for (int y = 0; y < Board::kSize; ++y)
                    if (board->PieceAt(x, y)->mColor != model.colours[x][y])
                        return false;
            return true;
        };
        // A saved game keeps the moves made on its puzzle: random play in another stop may have dragged it
        // before it was saved. Chosen again, the puzzle is laid and scrambled afresh.
        if (!asModelled())
        {
            screen->SelectPuzzle(screen->mCurrentSlot, false);
            // One solved before is laid out solved, and its button scrambles it again.
            if (board->mShowingLayout)
                ClickOn(Centre(screen->mClickHereButton));
            if (Rarudu() != screen)
                return false;
            ++mRelaid;
        }
        if (!asModelled())
            return GaveUp(*screen, "the board differs from the model");
        const Rect r = board->mRect;
        const float half = Board::kCell / 2.0f;
        for (auto move = model.moves.rbegin(); move != model.moves.rend() && !board->mShowingLayout; ++move)
        {
            const int turn = move->steps % Board::kSize;
            if (turn == 0)
                continue;
            const Point from(r.x + (move->row ? half : move->line * Board::kCell + half),
                             r.y + (move->row ? move->line * Board::kCell + half : half));
            const Point axis(move->row ? 1.0f : 0.0f, move->row ? 0.0f : 1.0f);
            // Pressed and moved a little, the drag has begun and the board has set how far it may go: one
            // of the two ways round fits.
            mScenario.Post(plat::WM_MOUSEMOVE, 0, WindowPoint(from.x, from.y));
            mScenario.Post(plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, WindowPoint(from.x, from.y));
            mScenario.Post(plat::WM_MOUSEMOVE, plat::MK_LBUTTON,
                           WindowPoint(from.x + 4.0f * axis.x, from.y + 4.0f * axis.y));
            if (!Pass())
                return false;
            const auto fits = [&](int cells)
            {
                const float d = static_cast<float>(cells * Board::kCell);
                return d >= board->mDragMin && d <= board->mDragMax;
            };
            const int cells = fits(turn) ? turn : turn - Board::kSize;
            if (!fits(cells))
                return GaveUp(*screen, "neither way round fits", static_cast<int>(model.moves.rend() - move),
                              static_cast<int>(model.moves.size()));
            const float sign = cells > 0 ? 1.0f : -1.0f;
            const float length = static_cast<float>(std::abs(cells) * Board::kCell);
            for (float moved = 20.0f; moved < length; moved += 20.0f)
                mScenario.Post(plat::WM_MOUSEMOVE, plat::MK_LBUTTON,
                               WindowPoint(from.x + sign * moved * axis.x, from.y + sign * moved * axis.y));
            const Point to(from.x + sign * length * axis.x, from.y + sign * length * axis.y);
            mScenario.Post(plat::WM_MOUSEMOVE, plat::MK_LBUTTON, WindowPoint(to.x, to.y));
            mScenario.Post(plat::WM_LBUTTONUP, 0, WindowPoint(to.x, to.y));
            if (!Passes(2))
                return false;
        }
        if (!board->mShowingLayout || !board->IsSolved())
            return GaveUp(*screen,
                          board->mShowingLayout ? "shown solved but not" : "every move undone, no solve");
        return true;
    }
    GameInterface_Rarudu* Rarudu() const { return dynamic_cast<GameInterface_Rarudu*>(mGame->mGameScreen); }
    // The current puzzle solved by dragging and counted: the screen once it has shown the solve, or null.
    GameInterface_Rarudu* SolveCounted()
    {
        if (!SolveCurrent())
        {
            ++mUnsolved;
            return nullptr;
        }
        ++mSolved;
        Passes(20);
        return Rarudu();
    }
    // Puzzles of the saved level solved in turn, each next one chosen by the strip.
    void PlayRarudu()
    {
        mHand->mMode = Hand::Mode::Watch;
        for (int puzzle = 0; puzzle < (mSmoke ? 1 : 3) && Settled(); ++puzzle)
        {
            GameInterface_Rarudu* screen = Rarudu() != nullptr ? SolveCounted() : nullptr;
            if (screen == nullptr)
                break;
            if (screen->mHighestUnlocked > screen->mLevel && !screen->mNextLevelButton.mDisabled &&
                std::all_of(screen->mSolved + GameInterface_Rarudu::kSlots * (screen->mLevel - 1),
                            screen->mSolved + GameInterface_Rarudu::kSlots * screen->mLevel,
                            [](bool b) { return b; }))
                ClickOn(Centre(screen->mNextLevelButton));
            else
                ClickOn(Centre(screen->mClickHereButton));
        }
    }
    // A save at level 20 with its last open puzzle left: solved by dragging, the next-level star leads to
    // the dance, which is watched a while.
    void PlayDance()
    {
        mHand->mMode = Hand::Mode::Watch;
        GameInterface_Rarudu* screen = Rarudu();
        if (!Settled() || (screen = Rarudu()) == nullptr)
            return;
        screen->mLevel = 20;
        screen->ShowLevel(20);
        screen->mHighestUnlocked = 20;
        for (int k = 0; k < GameInterface_Rarudu::kSlots; ++k)
            screen->mSolved[95 + k] = k != 2;
        screen->SelectPuzzle(2, false);
        screen->SaveGame();
        mGame->mContinueSavedGame = true;
        mGame->OpenRaruduGame();
        if (!Settled() || (screen = Rarudu()) == nullptr || screen->mLevel != 20)
            return;
        if ((screen = SolveCounted()) == nullptr)
            return;
        ClickOn(Centre(screen->mNextLevelButton));
        if (Until([this] { return mGame->mDanceScreen != nullptr && mGame->mTransition == nullptr; }, 400))
        {
            ++mDances;
            Passes(mSmoke ? 20 : 150);
        }
    }

    void Stop(Visit v)
    {
        mStop = Name(v);
        mHand->mMode = Hand::Mode::Random;
        Open(v);
        if (IsGame(v))
            PlayGame(v);
        else if (mSmoke && (v == Visit::Rarudu || v == Visit::Dance))
            // The solving and the dance have their own scenario; the smoke stays short.
            Passes(20);
        else if (v == Visit::Rarudu)
            PlayRarudu();
        else if (v == Visit::Dance)
            PlayDance();
        else
        {
            if (v == Visit::Options && Settled() && mGame->mMainMenu != nullptr)
                ClickOn(Centre(mGame->mMainMenu->mOptionsButton));
            Passes(mSmoke ? 20 : 150);
        }
    }

    // The main menu at rest after the round before: the one point every round passes alike.
    void RoundSample(const char* kind)
    {
        mStop = "main menu";
        // At rest: a random click would start a game or open a dialog before the sample. Those the hand has
        // posted already land on the screen they were meant for, and any switch they start ends, first.
        mHand->mMode = Hand::Mode::Watch;
        for (int i = 0; i < 3; ++i)
            PassPastTime();
        FinishTransition();
        // The program-drawn cursor keeps two frames of its own from the first time it is on, and random
        // clicks in the options turn it on and off: on for every sample, it weighs the same in each.
        gGraphics.SetUseCustomCursors(true);
        mGame->OpenMainMenu();
        if (!mSmoke)
        {
            Settled();
            Passes(kRestPasses);
        }
        const Sample sample{Elapsed(), ResidentKb(), mRounds, LiveHeapKb()};
        Record(sample, kind);
#if defined(MOPPLET_SANITIZED)
        if (std::getenv("MOPPLET_SOAK_HEAP_PROFILE") != nullptr)
        {
            std::fprintf(stderr, "=== heap profile round %d at %.0f s\n", mRounds, sample.at);
            __sanitizer_print_memory_profile(100, 2000);
            std::fprintf(stderr, "=== gadgets: game screen %p\n", static_cast<void*>(mGame->mGameScreen));
            for (List* list : {&mGame->mGadgets.mList, &mGame->mGadgets.mSaved, &mGame->mGadgets.mGraveyard})
            {
                std::fprintf(stderr, "  list:");
                for (int i = 0; i < list->mCount; ++i)
                    std::fprintf(stderr, " %s@%p", list->Get<Gadget>(i)->mTypeName,
                                 static_cast<void*>(list->Get<Gadget>(i)));
                std::fprintf(stderr, "\n");
            }
        }
#endif
        // The end comes inside a round cut short, still holding that stop's screens: written, not judged.
        if (std::string(kind) != "end")
            mAligned.push_back(sample);
    }

    Scenario mScenario;
    GameApp* mGame = nullptr;
    std::unique_ptr<Hand> mHand;
    SteadyClock::time_point mStart;
    SteadyClock::time_point mEnd;
    bool mSmoke = true;
    double mSampleEvery = 30.0;
    double mNextSample = 0.0;
    std::FILE* mCsv = nullptr;
    const char* mStop = "start";
    int mRounds = 0;
    long mPasses = 0;
    std::vector<Sample> mTimed;
    std::vector<Sample> mAligned;
    int mRestarts = 0;
    int mModalEnds = 0;
    int mAwards = 0;
    int mNames = 0;
    int mScrambles = 0;
    int mCharms = 0;
    int mSolved = 0;
    int mUnsolved = 0;
    int mRelaid = 0;
    int mDances = 0;
    std::map<std::string, int> mEnded;
    std::map<std::string, int> mVisits;
    std::map<std::string, int> mGamesOver;
    std::map<std::string, int> mLevelups;
    Random mRandomRestart;
};

TEST_F(Soak, EveryModeByRandomPlayKeepsItsMemoryLevel)
{
    const double seconds = EnvSeconds("MOPPLET_SOAK_SECONDS", 4.0);
    mSampleEvery = EnvSeconds("MOPPLET_SOAK_SAMPLE_SECONDS", 30.0);
    const char* csvPath = std::getenv("MOPPLET_SOAK_CSV");
    mSmoke = seconds < 120.0;
    mStart = SteadyClock::now();
    mEnd = mStart + std::chrono::milliseconds(static_cast<long>(seconds * 1000.0));
    ASSERT_TRUE(StartGame());

    const std::vector<Visit> round = {Visit::Classic, Visit::TrophyRoom, Visit::Speed,  Visit::MainMenu,
                                      Visit::Zen,     Visit::Options,    Visit::Rarudu, Visit::Dance,
                                      Visit::Bonus,   Visit::HighScores};
    mCsv = csvPath != nullptr ? std::fopen(csvPath, "w") : nullptr;
    if (mCsv != nullptr)
        std::fprintf(mCsv, "seconds,rss_kb,round,kind,stop,heap_kb\n");
    while (!TimeUp() || (mSmoke && mRounds == 0))
    {
        RoundSample("round");
        for (const Visit v : round)
        {
            if (TimeUp() && !(mSmoke && mRounds == 0))
                break;
            Stop(v);
            // A random click may have quit through the main menu; now and then the bot restarts on purpose.
            if (mGame->mQuit || (!mSmoke && mRandomRestart.Get(15) == 0))
            {
                ASSERT_TRUE(Restart());
            }
        }
        // A round cut short by the time is no full round.
        if (TimeUp() && !(mSmoke && mRounds == 0))
            break;
        ++mRounds;
    }
    // The end at the same point as every round's start.
    mHand->mEnd = SteadyClock::time_point::max();
    RoundSample("end");
    if (mCsv != nullptr)
        std::fclose(mCsv);

    int trophies = 0;
    for (int n = 1; n <= 26; ++n)
        trophies += mGame->mProfileInfo.Find(FormatString("T%d", n).c_str()) != nullptr ? 1 : 0;
    StopHand();
    std::printf("soak: %.0f s, %ld passes, %d full rounds, %d restarts\n", Elapsed(), mPasses, mRounds,
                mRestarts);
    for (const auto& [name, count] : mVisits)
        std::printf("soak: %-12s %3d visits, %3d to game over, %3d level-ups\n", name.c_str(), count,
                    mGamesOver[name], mLevelups[name]);
    std::printf(
        "soak: %d names entered, %d scrambles, %d Zen charms, %d puzzles solved by dragging (%d not), "
        "%d dances; %d dragged puzzles laid afresh\n",
        mNames, mScrambles, mCharms, mSolved, mUnsolved, mDances, mRelaid);
    std::printf("soak: %d awards shown; trophies held by the profile: %d of 26\n", mAwards, trophies);
    std::printf("soak: %d modal runs ended by the bot", mModalEnds);
    for (const auto& [type, n] : mEnded)
        std::printf(" %s %d", type.c_str(), n);
    std::printf("\n");
    long lo = 0;
    long hi = 0;
    for (const Sample& s : mTimed)
    {
        lo = lo == 0 ? s.kb : std::min(lo, s.kb);
        hi = std::max(hi, s.kb);
    }
    std::printf("soak: %zu timed samples, RSS %ld..%ld kB\n", mTimed.size(), lo, hi);
    for (const Sample& s : mAligned)
        std::printf("soak: round %d starts at %.0f s: RSS %ld kB, live heap %ld kB\n", s.round, s.at, s.kb,
                    s.heapKb);

    // After the first full round every cache and pool is at size: the mean of the round-start samples of
    // the last ten minutes (the last one at least) stays within 5 % above the first round-start sample after
    // it. Judged on the live heap: the resident set also grows with the freed memory the sanitizer's
    // allocator keeps per size class (an hour's run: live heap flat at 55 MB while the set grew 20 %), so it
    // is printed beside it, not judged.
    const auto first =
        std::find_if(mAligned.begin(), mAligned.end(), [](const Sample& s) { return s.round >= 1; });
    if (first == mAligned.end() || first + 1 == mAligned.end())
    {
        // The smoke never gets this far; a soak that does not is too short to say anything.
        if (!mSmoke)
            ADD_FAILURE() << "no round-start sample after the first full round and a later one: run longer";
        return;
    }
    const double from = mAligned.back().at - 600.0;
    double heapSum = 0.0;
    double rssSum = 0.0;
    int n = 0;
    for (auto s = first + 1; s != mAligned.end(); ++s)
        if (s->at >= from)
        {
            heapSum += static_cast<double>(s->heapKb);
            rssSum += static_cast<double>(s->kb);
            ++n;
        }
    const double heap = heapSum / n;
    const double rss = rssSum / n;
    std::printf("soak: first after round 1 at %.0f s: live heap %ld kB, RSS %ld kB; last ten minutes: %d "
                "round-start samples, live heap mean %.0f kB (%+.1f %%), RSS mean %.0f kB (%+.1f %%)\n",
                first->at, first->heapKb, first->kb, n, heap,
                100.0 * (heap / static_cast<double>(first->heapKb) - 1.0), rss,
                100.0 * (rss / static_cast<double>(first->kb) - 1.0));
    if (first->heapKb < 0)
    {
        ADD_FAILURE() << "no live heap figure: the soak runs in the sanitizer build";
        return;
    }
    EXPECT_LE(heap, 1.05 * static_cast<double>(first->heapKb));
}

} // namespace
