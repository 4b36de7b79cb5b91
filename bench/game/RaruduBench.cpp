// Vaze Rarudu and the dance over the loaded game: one update, drawn frame and present of the Vaze Rarudu
// screen halfway through a slide between levels and of the dance with 30 dancers, beside the safe-mode
// renderer's representative frame in the same run; and the selection of a puzzle with its scramble. Safe
// mode at 640 x 480 by default; with --hardware the same rows on the OpenGL device at 800 x 600 (the dance
// after 3000 updates, where spawning has no cap).
#include "bench/BenchLoadedGame.h"
#include "bench/BenchMedians.h"
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/screens/Dance.h"
#include "game/screens/GameInterface_Rarudu.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace
{

constexpr const char* kRepresentative = "Game/RepresentativeSafeModeFrame";
constexpr const char* kSlide = "Game/RaruduMidSlide";
constexpr const char* kDance = "Game/Dance";
constexpr const char* kSelect = "Game/SelectPuzzle";

plat::ManualClock gClock{1000};
GameApp* gGame = nullptr;

void UpdateAndFrame()
{
    bench::UpdateAndFrame(*gGame);
}

GameInterface_Rarudu* OpenRarudu()
{
    gGame->mClassicMode = false;
    gGame->mRaruduMode = true;
    gGame->mContinueSavedGame = false;
    gGame->OpenRaruduGame();
    return dynamic_cast<GameInterface_Rarudu*>(gGame->mGameScreen);
}

void RaruduMidSlide(benchmark::State& state)
{
    GameInterface_Rarudu* screen = OpenRarudu();
    if (screen == nullptr)
    {
        state.SkipWithError("no Vaze Rarudu screen");
        return;
    }
    for (int i = 0; i < 50; ++i)
        UpdateAndFrame();
    screen->mHighestUnlocked = 3;
    screen->Notify(&screen->mNextLevelButton);
    for (auto _ : state)
    {
        // Held halfway, the stars and the level number between their places.
        screen->mSlideProgress = 0.5f;
        UpdateAndFrame();
    }
}

void SelectPuzzle(benchmark::State& state)
{
    GameInterface_Rarudu* screen = OpenRarudu();
    if (screen == nullptr)
    {
        state.SkipWithError("no Vaze Rarudu screen");
        return;
    }
    // The last level's puzzles: the most moves, fat pieces in each.
    screen->mLevel = 20;
    screen->ShowLevel(20);
    int slot = 0;
    for (auto _ : state)
    {
        screen->SelectPuzzle(slot, true);
        slot = (slot + 1) % GameInterface_Rarudu::kSlots;
        state.PauseTiming();
        screen->mEffects.DeleteAll();
        state.ResumeTiming();
    }
}

void DanceFrame(benchmark::State& state)
{
    gGame->OpenDance();
    Dance* dance = gGame->mDanceScreen;
    if (dance == nullptr)
    {
        state.SkipWithError("no dance");
        return;
    }
    // Safe mode: spawning stops at 30 dancers; hardware: 3000 updates in.
    for (int i = 0; i < 3000 && (!gGraphics.mSafeMode || dance->mDancers.size() < 30); ++i)
    {
        gGame->mUpdateCount++;
        gGame->Update();
        gGame->PostUpdate();
    }
    state.counters["dancers"] = static_cast<double>(dance->mDancers.size());
    for (auto _ : state)
        UpdateAndFrame();
    gGame->OpenMainMenu();
    gGame->mGadgets.UpdateAll();
    gGame->mGadgets.UpdateAll();
}

class RatioReporter : public bench::TimesReporter
{
public:
    void PrintRatios(bool hardware) const
    {
        const bench::RunTimes* base = mTimes.Find(kRepresentative);
        std::printf("\nVaze Rarudu and the dance, %s (%s):\n",
                    hardware ? "hardware mode 800 x 600" : "safe mode 640 x 480 32-bit",
                    mTimes.AnyMedian() ? "medians of the repetitions" : "one run each");
        if (base == nullptr || base->real <= 0)
            return;
        std::printf("  representative frame %8.1f us\n", base->real);
        for (const char* name : {kSlide, kDance})
            if (const bench::RunTimes* t = mTimes.Find(name))
                std::printf("  %-28s %8.1f us, ratio %.2fx%s\n", name, t->real, t->real / base->real,
                            hardware ? "" : " (at most 3x)");
        if (const bench::RunTimes* t = mTimes.Find(kSelect))
            std::printf("  %-28s %8.1f us (under 1 ms)\n", kSelect, t->real);
    }
};

} // namespace

int main(int argc, char** argv)
{
    bool hardware = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--hardware") == 0)
        {
            hardware = true;
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            break;
        }
    char pattern[] = "/tmp/mopplet-bench-rarudu-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return 1;
    benchmark::Initialize(&argc, argv);
    gGame = bench::StartLoadedGame(pattern, gClock, "Profiles=Ann\r\nCurrentProfile=Ann\r\n", !hardware);
    if (gGame == nullptr || !gGame->mLoaded || gGraphics.mSafeMode == hardware)
    {
        std::fprintf(stderr, "the game did not load in %s mode\n", hardware ? "hardware" : "safe");
        return 1;
    }
    RatioReporter reporter;
    benchmark::RegisterBenchmark(kRepresentative, bench::RepresentativeFrame)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(kSlide, RaruduMidSlide)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(kDance, DanceFrame)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(kSelect, SelectPuzzle)->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios(hardware);
    benchmark::Shutdown();
    bench::StopLoadedGame(gGame);
    std::filesystem::remove_all(pattern);
    return 0;
}
