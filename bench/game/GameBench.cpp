// The front end over the loaded game in safe mode on a 32-bit display (640 x 480 for the 800 x 600
// screen): one update, drawn frame and present of the title while loading, of the main menu, of the
// tutorial mid-drag, of the options dialog over the menu and of a transition closing over the menu, each
// beside the safe-mode renderer's representative frame in the same run (on a busy machine, repeat them
// interleaved: --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true); and the switch
// that builds the main menu. Then the same rows over a second loaded game in hardware mode (the OpenGL
// device at 800 x 600, llvmpipe where there is no GPU), reported beside them.
#include "bench/BenchLoadedGame.h"
#include "game/dialogs/Options.h"
#include "game/screens/HowToPlay.h"
#include "game/screens/MainMenu.h"
#include "game/screens/TitleScreen.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iterator>
#include <string>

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

using bench::gClock;
using bench::gGame;
using bench::UpdateAndFrame;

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
    bench::TimeSwitchNow(state, gGame, gClock, kScreenMainMenu);
}

void PrintRatios(bench::RatioReporter& table)
{
    table.SetBeside(kSafe, kHardware, "hardware");
    table.PrintHeading("The front end, safe mode 640 x 480 32-bit, hardware mode 800 x 600");
    for (const char* name : {kTitle, kMenu, kTutorial, kOptions, kStar})
        table.PrintFrame(std::string(kSafe) + name, "at most 3x");
    table.PrintMillis(std::string(kSafe) + kSwitch, "under 30 ms");
}

// Every row under the mode's prefix.
void AddRows(const std::string& prefix)
{
    bench::Row(prefix + kTitle, TitleWhileLoading);
    bench::Row(prefix + kMenu, MainMenuFrame);
    bench::Row(prefix + kTutorial, TutorialMidDrag);
    bench::Row(prefix + kOptions, OptionsOverMenu);
    bench::Row(prefix + kStar, TransitionOverMenu);
    bench::Row(prefix + kSwitch, SwitchToMainMenu)->UseManualTime();
}

} // namespace

int main(int argc, char** argv)
{
    return bench::RunSafeAndHardware(argc, argv, kRepresentative, 28, kSafe, kHardware, AddRows, PrintRatios);
}
