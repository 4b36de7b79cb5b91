// Vaze Rarudu and the dance over the loaded game: one update, drawn frame and present of the Vaze Rarudu
// screen halfway through a slide between levels and of the dance with 30 dancers, beside the safe-mode
// renderer's representative frame in the same run; and the selection of a puzzle with its scramble. Safe
// mode at 640 x 480 by default; with --hardware the same rows on the OpenGL device at 800 x 600 (the dance
// after 3000 updates, where spawning has no cap).
#include "bench/BenchLoadedGame.h"
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/screens/Dance.h"
#include "game/screens/GameInterface_Rarudu.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace
{

constexpr const char* kRepresentative = "Game/RepresentativeSafeModeFrame";
constexpr const char* kSlide = "Game/RaruduMidSlide";
constexpr const char* kDance = "Game/Dance";
constexpr const char* kSelect = "Game/SelectPuzzle";

using bench::gGame;
using bench::UpdateAndFrame;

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

void PrintRatios(const bench::RatioReporter& table, bool hardware)
{
    table.PrintHeading(hardware ? "Vaze Rarudu and the dance, hardware mode 800 x 600"
                                : "Vaze Rarudu and the dance, safe mode 640 x 480 32-bit");
    for (const char* name : {kSlide, kDance})
        table.PrintFrame(name, hardware ? nullptr : "at most 3x");
    table.PrintMicros(kSelect, "under 1 ms");
}

void AddRows()
{
    bench::Row(kSlide, RaruduMidSlide);
    bench::Row(kDance, DanceFrame);
    bench::Row(kSelect, SelectPuzzle);
}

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
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter(kRepresentative, 28);
    const bool ran = bench::RunOverLoadedGame(reporter, !hardware, kRepresentative, AddRows);
    PrintRatios(reporter, hardware);
    benchmark::Shutdown();
    return ran ? 0 : 1;
}
