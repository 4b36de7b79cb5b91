// The front end over the loaded game in safe mode on a 32-bit display (640 x 480 for the 800 x 600
// screen): one update, drawn frame and present of the title while loading, of the main menu, of the
// tutorial mid-drag, of the options dialog over the menu and of a transition closing over the menu, each
// beside the safe-mode renderer's representative frame in the same run (on a busy machine, repeat them
// interleaved: --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true); and the switch
// that builds the main menu. Then the same rows over a second loaded game in hardware mode (the OpenGL
// device at 800 x 600, llvmpipe where there is no GPU), reported beside them.
#include "bench/BenchLoadedGame.h"
#include "bench/BenchMedians.h"
#include "bench/softrender/RepresentativeFrame.h"
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/Transition.h"
#include "game/dialogs/Options.h"
#include "game/screens/HowToPlay.h"
#include "game/screens/MainMenu.h"
#include "game/screens/TitleScreen.h"
#include "platform/Display.h"
#include "platform/Files.h"
#include "platform/Sound.h"
#include "platform/System.h"
#include "platform/Window.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace
{

constexpr const char* kRepresentative = "Game/RepresentativeSafeModeFrame";
constexpr const char* kSafe = "Game/";
constexpr const char* kHardware = "GameHardware/";
constexpr const char* kTitle = "TitleWhileLoading";
constexpr const char* kMenu = "MainMenu";
constexpr const char* kTutorial = "TutorialMidDrag";
constexpr const char* kOptions = "OptionsOverMenu";
constexpr const char* kStar = "TransitionOverMenu";
constexpr const char* kSwitch = "SwitchNowToMainMenu";

plat::ManualClock gClock{1000};
GameApp* gGame = nullptr;

// One pass as the main loop makes it when an update is due: the update and its drawn, presented frame.
void UpdateAndFrame()
{
    bench::UpdateAndFrame(*gGame);
}

void TitleWhileLoading(benchmark::State& state)
{
    if (gGame->mTitleScreen == nullptr)
    {
        state.SkipWithError("no title screen");
        return;
    }
    // The bar half full while the loader is still flagged.
    gGame->mLoading = true;
    gGame->mLoadDone = gGame->mLoadTotal / 2;
    for (auto _ : state)
        UpdateAndFrame();
    gGame->mLoading = false;
}

void MainMenuFrame(benchmark::State& state)
{
    if (gGame->mMainMenu == nullptr)
        gGame->OpenMainMenu();
    for (int i = 0; i < 5; ++i)
        UpdateAndFrame();
    for (auto _ : state)
        UpdateAndFrame();
}

void TutorialMidDrag(benchmark::State& state)
{
    auto* tutorial = new HowToPlay(gGame, false, false);
    gGame->mGadgets.Add(tutorial);
    gGame->mGadgets.SetModal(tutorial);
    // The first drag, column 1 halfway up, its top piece showing again at the bottom.
    for (int i = 0; i < 20000 && !(tutorial->mDragSteps == 40 && tutorial->mDragLine == 1); ++i)
        UpdateAndFrame();
    if (tutorial->mDragSteps != 40)
    {
        state.SkipWithError("the tutorial never dragged");
        return;
    }
    DemoPiece* column[HowToPlay::kSize];
    std::copy(std::begin(tutorial->mDragPieces), std::end(tutorial->mDragPieces), column);
    const Point pointer = tutorial->mCursorPos;
    for (auto _ : state)
    {
        // Held halfway: every update would carry it one unit further.
        tutorial->mDragSteps = 40;
        tutorial->mCursorPos = pointer;
        for (DemoPiece* piece : column)
            piece->mDragOffset = Point(0.0f, -40.0f);
        UpdateAndFrame();
    }
    tutorial->Kill();
    gGame->mGadgets.UpdateAll();
    gGame->mGadgets.UpdateAll();
}

void OptionsOverMenu(benchmark::State& state)
{
    if (gGame->mMainMenu == nullptr)
        gGame->OpenMainMenu();
    auto* options = new Options(gGame);
    gGame->mGadgets.Add(options);
    // Faded in with its veil at full strength.
    for (int i = 0; i < 30; ++i)
        UpdateAndFrame();
    for (auto _ : state)
        UpdateAndFrame();
    // Gone without applying anything: its choices are the ones in force.
    options->Kill();
    gGame->mGadgets.UpdateAll();
    gGame->mGadgets.UpdateAll();
}

void TransitionOverMenu(benchmark::State& state)
{
    if (gGame->mMainMenu == nullptr)
        gGame->OpenMainMenu();
    // Nowhere to go, so the star stays closing; its size is held halfway.
    gGame->Goto(kScreenNone);
    auto* star = static_cast<TransitionStar*>(gGame->mTransition);
    for (auto _ : state)
    {
        star->mScale = 2.0f;
        UpdateAndFrame();
    }
    delete gGame->mTransition;
    gGame->mTransition = nullptr;
}

void SwitchToMainMenu(benchmark::State& state)
{
    for (auto _ : state)
    {
        TransitionStar star(gGame, kScreenMainMenu);
        // The covered frame waits for an update to be due.
        gClock.Advance(20);
        const auto start = std::chrono::steady_clock::now();
        star.SwitchNow();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // The old menus go as the manager's updates would take them.
        gGame->mGadgets.UpdateAll();
        gGame->mGadgets.UpdateAll();
    }
}

class RatioReporter : public bench::TimesReporter
{
public:
    void PrintRatios() const
    {
        const bench::RunTimes* base = mTimes.Find(kRepresentative);
        std::printf("\nThe front end, safe mode 640 x 480 32-bit, hardware mode 800 x 600 (%s):\n",
                    mTimes.AnyMedian() ? "medians of the repetitions" : "one run each");
        if (base != nullptr && base->real > 0)
            std::printf("  representative frame %8.1f us\n", base->real);
        std::printf("  %-22s %10s %28s %12s\n", "", "safe", "", "hardware");
        for (const char* name : {kTitle, kMenu, kTutorial, kOptions, kStar})
        {
            const bench::RunTimes* safe = mTimes.Find(std::string(kSafe) + name);
            const bench::RunTimes* hardware = mTimes.Find(std::string(kHardware) + name);
            std::printf("  %-22s", name);
            if (safe != nullptr && base != nullptr && base->real > 0)
                std::printf(" %8.1f us, ratio %5.2fx (at most 3x)", safe->real, safe->real / base->real);
            else
                std::printf(" %38s", "-");
            if (hardware != nullptr)
                std::printf(" %9.1f us", hardware->real);
            std::printf("\n");
        }
        const bench::RunTimes* safe = mTimes.Find(std::string(kSafe) + kSwitch + "/manual_time");
        const bench::RunTimes* hardware = mTimes.Find(std::string(kHardware) + kSwitch + "/manual_time");
        if (safe != nullptr || hardware != nullptr)
            std::printf("  %-22s %8.2f ms (under 30 ms) %18s %9.2f ms\n", kSwitch,
                        safe != nullptr ? safe->real / 1000.0 : 0.0, "",
                        hardware != nullptr ? hardware->real / 1000.0 : 0.0);
    }
};

// Runs every row over a game loaded in a folder of its own; false when it did not load in that mode.
bool RunRows(RatioReporter& reporter, bool safeMode)
{
    char pattern[] = "/tmp/mopplet-bench-game-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return false;
    gGame = bench::StartLoadedGame(pattern, gClock, "Profiles=Ann\r\nCurrentProfile=Ann\r\n", safeMode);
    const bool loaded = gGame != nullptr && gGame->mLoaded && gGraphics.mSafeMode == safeMode;
    if (loaded)
    {
        const std::string prefix = safeMode ? kSafe : kHardware;
        auto add = [&](const char* name, void (*run)(benchmark::State&))
        { return benchmark::RegisterBenchmark((prefix + name).c_str(), run)->Unit(benchmark::kMicrosecond); };
        if (safeMode)
            benchmark::RegisterBenchmark(kRepresentative, bench::RepresentativeFrame)
                ->Unit(benchmark::kMicrosecond);
        add(kTitle, TitleWhileLoading);
        add(kMenu, MainMenuFrame);
        add(kTutorial, TutorialMidDrag);
        add(kOptions, OptionsOverMenu);
        add(kStar, TransitionOverMenu);
        add(kSwitch, SwitchToMainMenu)->UseManualTime();
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::ClearRegisteredBenchmarks();
    }
    else
        std::fprintf(stderr, "the game did not load in %s mode\n", safeMode ? "safe" : "hardware");
    bench::StopLoadedGame(gGame);
    gGame = nullptr;
    std::filesystem::remove_all(pattern);
    return loaded;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    const bool safe = RunRows(reporter, true);
    const bool hardware = RunRows(reporter, false);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return safe && hardware ? 0 : 1;
}
