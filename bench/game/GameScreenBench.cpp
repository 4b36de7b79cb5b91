// The game screen over the loaded game in safe mode on a 32-bit display (640 x 480 for the 800 x 600
// screen): update, drawn frame and present of a busy Classic game (cascades popping after the board's own
// hint moves, the score blinking, a full bottle with its stars) and of the level-up's release with its 300
// free eyes, each beside the safe-mode renderer's representative frame in the same run; one update alone
// of the busy game; a save of a board at rest; and the switch that builds a Classic game. On a busy
// machine, repeat them interleaved: --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true.
// Then the same rows over a second loaded game in hardware mode (the OpenGL device at 800 x 600, llvmpipe
// where there is no GPU), reported beside them.
#include "bench/BenchLoadedGame.h"
#include "engine/App.h"
#include "engine/graphics/Graphics.h"
#include "engine/gui/GadgetManager.h"
#include "game/GameApp.h"
#include "game/Transition.h"
#include "game/board/Board.h"
#include "game/dialogs/Levelup.h"
#include "game/screens/GameInterface.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace
{

constexpr const char* kRepresentative = "GameScreen/RepresentativeSafeModeFrame";
constexpr const char* kSafe = "GameScreen/";
constexpr const char* kHardware = "GameScreenHardware/";
constexpr const char* kBusy = "BusyClassicFrame";
constexpr const char* kRelease = "LevelupReleaseFrame";
constexpr const char* kUpdate = "BusyClassicUpdateOnly";
constexpr const char* kSave = "SaveGameAtRest";
constexpr const char* kSwitch = "SwitchNowToClassic";

// The release lasts a few hundred updates: its run is held to fewer.
constexpr int kReleaseUpdates = 150;

using bench::gClock;
using bench::gGame;
using bench::UpdateAndFrame;
int gMoves = 0;

void UpdateOnly()
{
    gGame->mUpdateCount++;
    gGame->Update();
    gGame->PostUpdate();
}

// A Classic game past its intro, the bottle nearly full of a level that never completes.
GameInterface* OpenClassic()
{
    gGame->mClassicMode = true;
    gGame->mSpeedMode = gGame->mZenMode = gGame->mRaruduMode = gGame->mGlimmerjigMode = false;
    gGame->mContinueSavedGame = false;
    gGame->OpenClassicGame();
    GameInterface* screen = gGame->mGameScreen;
    for (int i = 0; i < 400 && (screen->mBoard->mIntroActive || screen->mBoard->BusyCount() != 0); ++i)
        UpdateOnly();
    screen->mCapacity = 1000000.0f;
    screen->mFill = screen->mCapacity * 0.95f;
    screen->mLevelupAmbience = true;
    return screen;
}

// Keeps the busy game busy: a hint move played as the mouse plays it whenever the board rests, and a
// score that blinks.
void KeepBusy(GameInterface* screen)
{
    Board* board = screen->mBoard;
    if (screen->mScoreAnimTimer == 0)
        screen->AddScore(50);
    if (board->BusyCount() != 0 || board->mEvaluatingMove || board->mScrambler != nullptr)
        return;
    const Line move = board->FindHintMove();
    if (move.first.x < 0.0f)
    {
        board->Scramble();
        return;
    }
    const int x = static_cast<int>(move.first.x) + 40;
    const int y = static_cast<int>(move.first.y) + 40;
    const int dx = static_cast<int>(move.second.x - move.first.x);
    const int dy = static_cast<int>(move.second.y - move.first.y);
    const int sx = dx > 0 ? 1 : (dx < 0 ? -1 : 0);
    const int sy = dy > 0 ? 1 : (dy < 0 ? -1 : 0);
    gGame->mCaptureGadget = nullptr;
    board->HandleMouseDown(x, y, kButtonLeft);
    board->HandleMouseDrag(x + 3 * sx, y + 3 * sy);
    for (int moved = 0; moved < std::abs(dx) + std::abs(dy);)
    {
        moved = std::min(moved + 10, std::abs(dx) + std::abs(dy));
        board->HandleMouseDrag(x + sx * (3 + moved), y + sy * (3 + moved));
    }
    board->HandleMouseUp(x + dx + 3 * sx, y + dy + 3 * sy, kButtonLeft);
    gMoves++;
    gGame->mCaptureGadget = nullptr;
}

// The busy game, drawn or not.
void BusyClassic(benchmark::State& state, bool drawn)
{
    GameInterface* screen = OpenClassic();
    gMoves = 0;
    for (auto _ : state)
    {
        KeepBusy(screen);
        if (drawn)
            UpdateAndFrame();
        else
            UpdateOnly();
    }
    state.counters["moves"] = gMoves;
}

void LevelupReleaseFrame(benchmark::State& state)
{
    GameInterface* screen = OpenClassic();
    screen->mCapacity = 120.0f;
    screen->mFill = 119.0f;
    auto* popup = new Levelup(screen);
    screen->mLevelupPopup = popup;
    gGame->mGadgets.Add(popup);
    for (int i = 0; i < 3000 && popup->mState < 7; ++i)
        UpdateOnly();
    if (popup->mState != 7)
    {
        state.SkipWithError("the level-up never released its eyes");
        return;
    }
    for (auto _ : state)
        UpdateAndFrame();
    state.counters["effects"] = static_cast<double>(screen->mEffects.Count());
}

void SaveGameAtRest(benchmark::State& state)
{
    GameInterface* screen = OpenClassic();
    screen->mBoard->mMovesMade = 1;
    for (auto _ : state)
        screen->SaveGame();
}

// From the main menu, as a player starts a game: the game screen of the round before is gone by then.
void SwitchNowToClassic(benchmark::State& state)
{
    gGame->mClassicMode = true;
    bench::TimeSwitchNow(state, gGame, gClock, kScreenClassicGame, [] { gGame->OpenMainMenu(); });
}

void PrintRatios(bench::RatioReporter& table)
{
    table.SetBeside(kSafe, kHardware, "hardware");
    table.PrintHeading("The game screen, safe mode 640 x 480 32-bit, hardware mode 800 x 600");
    const std::string safe = kSafe;
    table.PrintFrame(safe + kBusy, "at most 3x");
    table.PrintFrame(safe + kRelease, "at most 5x");
    table.PrintMillis(safe + kUpdate, "under 0.5 ms");
    table.PrintMillis(safe + kSave, "under 5 ms");
    table.PrintMillis(safe + kSwitch, "under 100 ms");
}

// Every row under the mode's prefix.
void AddRows(const std::string& prefix)
{
    gGame->mShowTips = false;
    bench::Row(prefix + kBusy, [](benchmark::State& state) { BusyClassic(state, true); });
    bench::Row(prefix + kRelease, LevelupReleaseFrame)->Iterations(kReleaseUpdates);
    bench::Row(prefix + kUpdate, [](benchmark::State& state) { BusyClassic(state, false); });
    bench::Row(prefix + kSave, SaveGameAtRest);
    bench::Row(prefix + kSwitch, SwitchNowToClassic)->UseManualTime();
}

} // namespace

int main(int argc, char** argv)
{
    return bench::RunSafeAndHardware(argc, argv, kRepresentative, 40, kSafe, kHardware, AddRows, PrintRatios);
}
