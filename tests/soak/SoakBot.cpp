// The soak: the real loaded game in safe mode played game after game in every mode by random drags,
// clicks and keys, with Trophy Room, menu, options and high-score visits and a restart now and then. The
// resident set is sampled into a CSV; after the first full round it must stay level.
//
// MOPPLET_SOAK_SECONDS (default 4: the smoke), MOPPLET_SOAK_SAMPLE_SECONDS (30), MOPPLET_SOAK_CSV (none).
#include "engine/GadgetManager.h"
#include "engine/Random.h"
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/board/Board.h"
#include "game/screens/GameInterface.h"
#include "platform/Messages.h"
#include "support/GameTree.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using testing_support::Scenario;
using SteadyClock = std::chrono::steady_clock;

namespace
{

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

int32_t At(float x, float y)
{
    return plat::PackPoint(static_cast<int32_t>(std::ceil(x * gGraphics.mScaleWidth)),
                           static_cast<int32_t>(std::ceil(y * gGraphics.mScaleHeight)));
}

// The player's hand: lives among the application's objects, so it goes on inside every modal run (dialogs,
// popups, the in-game menu) and ends one that has outlasted its patience.
class Hand : public Object
{
public:
    Hand(GameApp* app, Scenario& scenario, uint32_t seed) : mApp(app), mScenario(scenario)
    {
        mRandom.Seed(seed);
    }
    void Update() override
    {
        ++mUpdates;
        EndStaleModals();
        if (mSteps.empty() && mRandom.Get(6) == 0)
            Plan();
        if (!mSteps.empty())
        {
            const Step s = mSteps.front();
            mSteps.erase(mSteps.begin());
            mScenario.Post(s.msg, s.wParam, s.lParam);
        }
    }

    GameApp* mApp;
    Scenario& mScenario;
    Random mRandom;
    int mUpdates = 0;
    int mModalEnds = 0;

private:
    struct Step
    {
        uint32_t msg, wParam;
        int32_t lParam;
    };

    void Plan()
    {
        const int kind = mRandom.Get(10);
        if (kind < 7 && mApp->mGameScreen != nullptr && mApp->mTrophyRoom == nullptr)
        {
            // A drag of a row or a column of the board by one to three cells either way.
            const float x = Board::kLeft + 40.0f + 80.0f * static_cast<float>(mRandom.Get(6));
            const float y = Board::kTop + 40.0f + 80.0f * static_cast<float>(mRandom.Get(6));
            const bool row = mRandom.Get(2) == 0;
            const int cells = (1 + mRandom.Get(3)) * (mRandom.Get(2) == 0 ? 1 : -1);
            mSteps.push_back({plat::WM_MOUSEMOVE, 0, At(x, y)});
            mSteps.push_back({plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, At(x, y)});
            const int sign = cells > 0 ? 1 : -1;
            for (int d = 3; d <= 3 + 80 * std::abs(cells); d += 10)
            {
                const float o = static_cast<float>(d * sign);
                mSteps.push_back({plat::WM_MOUSEMOVE, plat::MK_LBUTTON, row ? At(x + o, y) : At(x, y + o)});
            }
            const float end = static_cast<float>((3 + 80 * std::abs(cells)) * sign);
            mSteps.push_back({plat::WM_LBUTTONUP, 0, row ? At(x + end, y) : At(x, y + end)});
        }
        else if (kind < 9)
        {
            // A click anywhere: buttons, dialogs, trophies, empty space.
            const float x = static_cast<float>(mRandom.Get(800));
            const float y = static_cast<float>(mRandom.Get(600));
            mSteps.push_back({plat::WM_MOUSEMOVE, 0, At(x, y)});
            mSteps.push_back({plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, At(x, y)});
            mSteps.push_back({plat::WM_LBUTTONUP, 0, At(x, y)});
        }
        else
        {
            // A typed letter or Return, for the name entry and the dialogs.
            const uint32_t key = mRandom.Get(4) == 0 ? 13u : static_cast<uint32_t>('a' + mRandom.Get(26));
            mSteps.push_back({plat::WM_CHAR, key, 0});
        }
    }

    void EndStaleModals()
    {
        Gadget* modal = nullptr;
        GadgetManager& gadgets = mApp->mGadgets;
        for (int i = 0; i < gadgets.mList.mCount; ++i)
        {
            Gadget* g = gadgets.mList.Get<Gadget>(i);
            if (g->mInModal && !g->mKilled)
                modal = g;
        }
        if (modal != mModal)
        {
            mModal = modal;
            mModalSince = mUpdates;
        }
        else if (modal != nullptr && mUpdates - mModalSince > 3000)
        {
            modal->EndModal(-7);
            ++mModalEnds;
            mModal = nullptr;
        }
    }

    std::vector<Step> mSteps;
    Gadget* mModal = nullptr;
    int mModalSince = 0;
};

enum class Visit
{
    Classic,
    Speed,
    Zen,
    Rarudu,
    Bonus,
    TrophyRoom,
    MainMenu,
    HighScores,
};

const char* Name(Visit v)
{
    static const char* names[] = {"Classic", "Speed",       "Zen",       "Vaze Rarudu",
                                  "bonus",   "Trophy Room", "main menu", "high scores"};
    return names[static_cast<int>(v)];
}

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
        mGame = testing_support::StartLoadedGame(mScenario, true, "AllowTrophies=1\r\n");
        if (mGame == nullptr)
            return false;
        mGame->mShowTips = false;
        // Time moves at every reading, so the frame loops of dialogs and popups see it pass too.
        mScenario.Clock().SetStep(1);
        mHand = std::make_unique<Hand>(mGame, mScenario, 1234u + static_cast<uint32_t>(mRestarts));
        mGame->mObjects.Add(mHand.get());
        return true;
    }
    void StopHand()
    {
        mScenario.Clock().SetStep(0);
        if (mGame != nullptr && mHand != nullptr)
            mGame->mObjects.Remove(mHand.get());
        if (mHand != nullptr)
            mModalEnds += mHand->mModalEnds;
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

    void Open(Visit v)
    {
        mGame->mClassicMode = v == Visit::Classic;
        mGame->mSpeedMode = v == Visit::Speed;
        mGame->mZenMode = v == Visit::Zen;
        mGame->mRaruduMode = v == Visit::Rarudu;
        mGame->mGlimmerjigMode = v == Visit::Bonus;
        mGame->mContinueSavedGame = false;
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
            mGame->OpenRaruduGame();
            break;
        case Visit::TrophyRoom:
            mGame->OpenTrophyRoom();
            break;
        case Visit::MainMenu:
            mGame->OpenMainMenu();
            break;
        case Visit::HighScores:
            mGame->OpenHighScores();
            break;
        }
        ++mVisits[Name(v)];
    }

    Scenario mScenario;
    GameApp* mGame = nullptr;
    std::unique_ptr<Hand> mHand;
    int mRestarts = 0;
    int mModalEnds = 0;
    std::map<std::string, int> mVisits;
    Random mRandomRestart;
};

TEST_F(Soak, EveryModeByRandomPlayKeepsItsMemoryLevel)
{
    const double seconds = EnvSeconds("MOPPLET_SOAK_SECONDS", 4.0);
    const double sampleEvery = EnvSeconds("MOPPLET_SOAK_SAMPLE_SECONDS", 30.0);
    const char* csvPath = std::getenv("MOPPLET_SOAK_CSV");
    // A smoke gives each stop a short stay; the soak plays each game for minutes of game time.
    const bool smoke = seconds < 120.0;
    const int stay = smoke ? 20 : 600;
    ASSERT_TRUE(StartGame());

    const std::vector<Visit> round = {Visit::Classic, Visit::TrophyRoom, Visit::Speed, Visit::MainMenu,
                                      Visit::Zen,     Visit::Rarudu,     Visit::Bonus, Visit::HighScores};
    std::FILE* csv = csvPath != nullptr ? std::fopen(csvPath, "w") : nullptr;
    if (csv != nullptr)
        std::fprintf(csv, "seconds,rss_kb,round\n");
    struct Sample
    {
        double at;
        long kb;
        int round;
    };
    std::vector<Sample> samples;
    const auto start = SteadyClock::now();
    const auto elapsed = [&start]()
    { return std::chrono::duration<double>(SteadyClock::now() - start).count(); };
    double nextSample = 0.0;
    int rounds = 0;
    long passes = 0;
    size_t stop = 0;
    while (elapsed() < seconds || (smoke && rounds == 0))
    {
        const Visit v = round[stop];
        Open(v);
        for (int i = 0; i < stay && (elapsed() < seconds || (smoke && rounds == 0)); ++i)
        {
            mScenario.Advance(10);
            ++passes;
            if (mGame->mQuit)
                break;
            // A game over left to itself takes the game on to the high scores; the next stop follows.
            if (v <= Visit::Bonus && mGame->mGameScreen == nullptr && mGame->mTransition == nullptr)
                break;
            if (elapsed() >= nextSample)
            {
                samples.push_back({elapsed(), ResidentKb(), rounds});
                if (csv != nullptr)
                {
                    std::fprintf(csv, "%.0f,%ld,%d\n", samples.back().at, samples.back().kb, rounds);
                    std::fflush(csv);
                }
                nextSample += sampleEvery;
            }
        }
        // A random click may have quit through the main menu; now and then the bot restarts on purpose.
        if (mGame->mQuit || (!smoke && mRandomRestart.Get(40) == 0))
        {
            ASSERT_TRUE(Restart());
        }
        stop = (stop + 1) % round.size();
        if (stop == 0)
            ++rounds;
    }
    if (csv != nullptr)
        std::fclose(csv);

    int trophies = 0;
    for (int n = 1; n <= 26; ++n)
        trophies += mGame->mProfileInfo.Find(FormatString("T%d", n).c_str()) != nullptr ? 1 : 0;
    std::printf("soak: %.0f s, %ld passes, %d full rounds, %d restarts, %d modal runs ended by the bot\n",
                elapsed(), passes, rounds, mRestarts, mModalEnds);
    for (const auto& [name, count] : mVisits)
        std::printf("soak: %-12s %d\n", name.c_str(), count);
    std::printf("soak: trophies held by the profile: %d\n", trophies);

    // After the first full round every cache and pool is at size: the last ten minutes' mean stays within
    // 5 % of the first sample taken after it.
    const Sample* first = nullptr;
    for (const Sample& s : samples)
        if (s.round >= 1)
        {
            first = &s;
            break;
        }
    if (first == nullptr)
        return;
    const double tail = std::min(600.0, (elapsed() - first->at) / 2.0);
    double sum = 0.0;
    int n = 0;
    for (const Sample& s : samples)
        if (s.at >= elapsed() - tail && s.at > first->at)
        {
            sum += static_cast<double>(s.kb);
            ++n;
        }
    std::printf(
        "soak: RSS %ld kB at %.0f s (after the first round); %d samples of the last %.0f s: mean %.0f kB\n",
        first->kb, first->at, n, tail, n > 0 ? sum / n : 0.0);
    if (n > 0)
    {
        EXPECT_LE(sum / n, 1.05 * static_cast<double>(first->kb));
    }
}

} // namespace
