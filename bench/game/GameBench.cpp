// The front end over the loaded game in safe mode on a 32-bit display (640 x 480 for the 800 x 600
// screen): one update, drawn frame and present of the title while loading, of the main menu, of the
// tutorial mid-drag and of a transition closing over the menu, each beside the safe-mode renderer's
// representative frame in the same run (on a busy machine, repeat them interleaved:
// --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true); and the switch that builds
// the main menu; and the Zen screen's update on which a falling piece lands and is painted into the
// picture (its new canvas, two glows and the sprites' upload).
#include "bench/BenchLoadedGame.h"
#include "bench/BenchMedians.h"
#include "bench/softrender/RepresentativeFrame.h"
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/Transition.h"
#include "game/screens/GameInterface_Zen.h"
#include "game/screens/HowToPlay.h"
#include "game/screens/Levelup_Zen.h"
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
constexpr const char* kTitle = "Game/TitleWhileLoading";
constexpr const char* kMenu = "Game/MainMenu";
constexpr const char* kTutorial = "Game/TutorialMidDrag";
constexpr const char* kStar = "Game/TransitionOverMenu";
constexpr const char* kSwitch = "Game/SwitchNowToMainMenu";
constexpr const char* kZenLanding = "Game/ZenUpdateLandingAPiece";

plat::ManualClock gClock{1000};
GameApp* gGame = nullptr;

// One pass as the main loop makes it when an update is due: the update and its drawn, presented frame.
void UpdateAndFrame()
{
    gGame->mUpdateCount++;
    gGame->Update();
    gGame->PostUpdate();
    gGame->BeginFrame();
    gGame->Draw();
    gGame->EndFrame();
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

void ZenLandingUpdate(benchmark::State& state)
{
    gGame->mZenMode = true;
    gGame->mClassicMode = false;
    gGame->OpenZenGame();
    auto* zen = dynamic_cast<GameInterface_Zen*>(gGame->mGameScreen);
    if (zen == nullptr)
    {
        state.SkipWithError("no Zen screen");
        return;
    }
    for (int i = 0; i < 300; ++i)
        UpdateAndFrame();
    // A picture already holding pieces, as after a few levels.
    for (int x : {60, 140, 220})
        zen->AddLandedPiece(static_cast<float>(x), 575.0f, 1);
    for (auto _ : state)
    {
        // One piece an iteration, a step above the bottom line and clear of the others; no boil starts.
        zen->mLandedSinceClear = 0;
        zen->mLandedPieces.resize(3);
        auto* piece = new ZenFallingPiece(zen, Point(0.0f, 0.0f), 25, ZenFallingPiece::kColoured);
        piece->mPos = Point(270.0f, 568.0f);
        piece->mVel = Point(0.0f, 2.0f);
        zen->mFallingPiece = piece;
        zen->mPictureEffects.Add(piece);
        const auto start = std::chrono::steady_clock::now();
        gGame->mUpdateCount++;
        gGame->Update();
        gGame->PostUpdate();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (zen->mFallingPiece != nullptr)
        {
            state.SkipWithError("the piece did not land");
            break;
        }
    }
    gGame->mZenMode = false;
    gGame->OpenMainMenu();
    gGame->mGadgets.UpdateAll();
    gGame->mGadgets.UpdateAll();
}

class RatioReporter : public bench::TimesReporter
{
public:
    void PrintRatios() const
    {
        const bench::RunTimes* base = mTimes.Find(kRepresentative);
        std::printf("\nThe front end, safe mode 640 x 480 32-bit (%s):\n",
                    mTimes.AnyMedian() ? "medians of the repetitions" : "one run each");
        if (base == nullptr || base->real <= 0)
            return;
        std::printf("  representative frame %8.1f us\n", base->real);
        for (const char* name : {kTitle, kMenu, kTutorial, kStar})
        {
            const bench::RunTimes* t = mTimes.Find(name);
            if (t != nullptr)
                std::printf("  %-28s %8.1f us, ratio %.2fx (at most 3x)\n", name, t->real,
                            t->real / base->real);
        }
        if (const bench::RunTimes* t = mTimes.Find(std::string(kSwitch) + "/manual_time"))
            std::printf("  %-28s %8.2f ms (under 30 ms)\n", kSwitch, t->real / 1000.0);
        if (const bench::RunTimes* t = mTimes.Find(std::string(kZenLanding) + "/manual_time"))
            std::printf("  %-28s %8.2f ms (under 10 ms)\n", kZenLanding, t->real / 1000.0);
    }
};

} // namespace

int main(int argc, char** argv)
{
    char pattern[] = "/tmp/mopplet-bench-game-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return 1;
    benchmark::Initialize(&argc, argv);
    gGame = bench::StartLoadedGame(pattern, gClock, "Profiles=Ann\r\nCurrentProfile=Ann\r\n");
    if (gGame == nullptr || !gGame->mLoaded || !gGraphics.mSafeMode)
    {
        std::fprintf(stderr, "the game did not load in safe mode\n");
        return 1;
    }
    RatioReporter reporter;
    benchmark::RegisterBenchmark(kRepresentative, bench::RepresentativeFrame)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(kTitle, TitleWhileLoading)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(kMenu, MainMenuFrame)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(kTutorial, TutorialMidDrag)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(kStar, TransitionOverMenu)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(kSwitch, SwitchToMainMenu)->UseManualTime()->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(kZenLanding, ZenLandingUpdate)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    bench::StopLoadedGame(gGame);
    std::filesystem::remove_all(pattern);
    return 0;
}
