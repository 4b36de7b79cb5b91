// The game screen over the loaded game in safe mode on a 32-bit display (640 x 480 for the 800 x 600
// screen): update, drawn frame and present of a busy Classic game (cascades popping after the board's own
// hint moves, the score blinking, a full bottle with its stars) and of the level-up's release with its 300
// free eyes, each beside the safe-mode renderer's representative frame in the same run; one update alone
// of the busy game; a save of a board at rest; and the switch that builds a Classic game. On a busy
// machine, repeat them interleaved: --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true.
#include "bench/BenchLoadedGame.h"
#include "bench/BenchMedians.h"
#include "engine/App.h"
#include "engine/GadgetManager.h"
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/Transition.h"
#include "game/board/Board.h"
#include "game/dialogs/Levelup.h"
#include "game/screens/GameInterface.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace
{

constexpr const char* kRepresentative = "GameScreen/RepresentativeSafeModeFrame";
constexpr const char* kBusy = "GameScreen/BusyClassicFrame";
constexpr const char* kRelease = "GameScreen/LevelupReleaseFrame";
constexpr const char* kUpdate = "GameScreen/BusyClassicUpdateOnly";
constexpr const char* kSave = "GameScreen/SaveGameAtRest";
constexpr const char* kSwitch = "GameScreen/SwitchNowToClassic";

// The release lasts a few hundred updates: its run is held to fewer.
constexpr int kReleaseUpdates = 150;

plat::ManualClock gClock{1000};
GameApp* gGame = nullptr;
int gMoves = 0;

void UpdateOnly()
{
    gGame->mUpdateCount++;
    gGame->Update();
    gGame->PostUpdate();
}

void UpdateAndFrame()
{
    UpdateOnly();
    gGame->BeginFrame();
    gGame->Draw();
    gGame->EndFrame();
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

void SwitchNowToClassic(benchmark::State& state)
{
    gGame->mClassicMode = true;
    bench::TimeSwitchNow(state, gGame, gClock, kScreenClassicGame);
}

class RatioReporter : public bench::TimesReporter
{
public:
    // A run held to a count of iterations carries it in its name.
    const bench::RunTimes* Find(const std::string& name) const
    {
        const bench::RunTimes* t = mTimes.Find(name);
        return t != nullptr ? t : mTimes.Find(name + "/iterations:" + std::to_string(kReleaseUpdates));
    }
    void PrintRatios() const
    {
        const bench::RunTimes* base = mTimes.Find(kRepresentative);
        std::printf("\nThe game screen, safe mode 640 x 480 32-bit (%s):\n",
                    mTimes.AnyMedian() ? "medians of the repetitions" : "one run each");
        if (base == nullptr || base->real <= 0)
            return;
        std::printf("  representative frame %8.1f us\n", base->real);
        const struct
        {
            const char* name;
            const char* bound;
        } frames[] = {{kBusy, "at most 3x"}, {kRelease, "at most 5x"}};
        for (const auto& f : frames)
            if (const bench::RunTimes* t = Find(f.name))
                std::printf("  %-34s %8.1f us, ratio %.2fx (%s)\n", f.name, t->real, t->real / base->real,
                            f.bound);
        if (const bench::RunTimes* t = mTimes.Find(kUpdate))
            std::printf("  %-34s %8.3f ms (under 0.5 ms)\n", kUpdate, t->real / 1000.0);
        if (const bench::RunTimes* t = mTimes.Find(kSave))
            std::printf("  %-34s %8.3f ms (under 5 ms)\n", kSave, t->real / 1000.0);
        if (const bench::RunTimes* t = mTimes.Find(std::string(kSwitch) + "/manual_time"))
            std::printf("  %-34s %8.2f ms (under 100 ms)\n", kSwitch, t->real / 1000.0);
    }
};

} // namespace

int main(int argc, char** argv)
{
    char pattern[] = "/tmp/mopplet-bench-gamescreen-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return 1;
    benchmark::Initialize(&argc, argv);
    gGame = bench::StartLoadedGame(pattern, gClock, "Profiles=Ann\r\nCurrentProfile=Ann\r\n");
    if (gGame == nullptr || !gGame->mLoaded || !gGraphics.mSafeMode)
    {
        std::fprintf(stderr, "the game did not load in safe mode\n");
        return 1;
    }
    gGame->mShowTips = false;
    RatioReporter reporter;
    benchmark::RegisterBenchmark(kRepresentative, bench::RepresentativeFrame)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(kBusy, BusyClassic, true)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(kRelease, LevelupReleaseFrame)
        ->Iterations(kReleaseUpdates)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(kUpdate, BusyClassic, false)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(kSave, SaveGameAtRest)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(kSwitch, SwitchNowToClassic)->UseManualTime()->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    bench::StopLoadedGame(gGame);
    std::filesystem::remove_all(pattern);
    return 0;
}
