// The award popup and the Trophy Room over the loaded game in safe mode on a 32-bit display (640 x 480 for
// the 800 x 600 screen): one update, drawn frame and present of the popup over a Classic game with its
// bands turning (state 4) and waiting with the prompt (state 5), and of the room with all 26 trophies
// while the newest flies in with its lights, each beside the representative frame in the same run (on a
// busy machine: --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true); and the times of
// the popup's start (up to its own frame loop), the room's build and a zoom.
#include "bench/BenchLoadedGame.h"
#include "bench/BenchMedians.h"
#include "engine/GadgetManager.h"
#include "game/GameApp.h"
#include "game/dialogs/TrophyPopup.h"
#include "game/screens/GameInterface.h"
#include "game/screens/TrophyRoom.h"
#include "game/screens/TrophyTable.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace
{

constexpr const char* kRepresentative = "Game/RepresentativeSafeModeFrame";
constexpr const char* kBands = "Game/TrophyPopupBands";
constexpr const char* kWaiting = "Game/TrophyPopupWaiting";
constexpr const char* kFlight = "Game/TrophyRoomFlight";
constexpr const char* kStart = "Game/TrophyPopupStart";
constexpr const char* kBuild = "Game/TrophyRoomBuild";
constexpr const char* kZoom = "Game/TrophyRoomZoom";

plat::ManualClock gClock{1000};
GameApp* gGame = nullptr;

void UpdateAndFrame()
{
    bench::UpdateAndFrame(*gGame);
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void EnsureGame()
{
    if (gGame->mGameScreen != nullptr)
        return;
    gGame->mClassicMode = true;
    gGame->OpenClassicGame();
    for (int i = 0; i < 150; ++i)
        UpdateAndFrame();
}

void PopupFrame(benchmark::State& state, int heldState)
{
    EnsureGame();
    auto* popup = new TrophyPopup(gGame, 12);
    popup->LoadPictures();
    gGame->mGadgets.Add(popup);
    for (int i = 0; i < 2000 && popup->mState < heldState; ++i)
        UpdateAndFrame();
    if (popup->mState != heldState)
    {
        state.SkipWithError("the popup did not reach its state");
        return;
    }
    for (auto _ : state)
    {
        popup->mState = heldState;
        popup->mCounter = 100;
        UpdateAndFrame();
    }
    popup->Kill();
    UpdateAndFrame();
}

void PopupBands(benchmark::State& state)
{
    PopupFrame(state, 4);
}

void PopupWaiting(benchmark::State& state)
{
    PopupFrame(state, 5);
}

TrophyRoom* MakeRoom()
{
    auto* room = new TrophyRoom(gGame);
    for (bool& earned : room->mEarned)
        earned = true;
    return room;
}

void RoomFlight(benchmark::State& state)
{
    EnsureGame();
    gGame->mGameScreen->mShownTrophy = 25;
    TrophyRoom* room = MakeRoom();
    gGame->mGameScreen->mShownTrophy = -1;
    // As over a real held game: the game is out while the room shows (GameApp::OpenTrophyRoomOverGame).
    gGame->mGadgets.Remove(gGame->mGameScreen);
    gGame->mGadgets.Add(room);
    for (int i = 0; i < 60; ++i)
        UpdateAndFrame();
    if (!room->mAnimating)
    {
        state.SkipWithError("no flight");
        gGame->mGadgets.Add(gGame->mGameScreen);
        return;
    }
    const float t = room->mPathT;
    for (auto _ : state)
    {
        // Held mid-flight: the lights keep coming and fading.
        room->mPathT = t;
        UpdateAndFrame();
    }
    room->Kill();
    gGame->mGadgets.Add(gGame->mGameScreen);
    UpdateAndFrame();
}

// What Start does before its own frame loop: the award stored, its first frame drawn, the pictures loaded
// and the title rendered.
void PopupStart(benchmark::State& state)
{
    EnsureGame();
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        auto* popup = new TrophyPopup(gGame, 1 + static_cast<int>(state.iterations() % 26));
        gGame->mGadgets.Add(popup);
        UpdateAndFrame();
        popup->LoadPictures();
        state.SetIterationTime(Seconds(start));
        popup->Kill();
        gGame->mGadgets.UpdateAll();
        gGame->mGadgets.UpdateAll();
    }
}

void RoomBuild(benchmark::State& state)
{
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        TrophyRoom* room = MakeRoom();
        state.SetIterationTime(Seconds(start));
        delete room;
    }
}

void RoomZoom(benchmark::State& state)
{
    TrophyRoom* room = MakeRoom();
    int i = 0;
    for (auto _ : state)
    {
        room->mHover = i++ % kTrophyCount;
        const auto start = std::chrono::steady_clock::now();
        room->ButtonDown(0, 0, 0);
        state.SetIterationTime(Seconds(start));
        // The click after it un-zooms.
        room->ButtonDown(0, 0, 0);
        room->mEffects.DeleteAll();
    }
    delete room;
}

class RatioReporter : public bench::TimesReporter
{
public:
    void PrintRatios() const
    {
        const bench::RunTimes* base = mTimes.Find(kRepresentative);
        std::printf("\nThe trophy screens, safe mode 640 x 480 32-bit (%s):\n",
                    mTimes.AnyMedian() ? "medians of the repetitions" : "one run each");
        if (base == nullptr || base->real <= 0)
            return;
        std::printf("  representative frame %8.1f us\n", base->real);
        for (const char* name : {kBands, kWaiting, kFlight})
            if (const bench::RunTimes* t = mTimes.Find(name))
                std::printf("  %-28s %8.1f us, ratio %.2fx (at most 3x)\n", name, t->real,
                            t->real / base->real);
        const std::pair<const char*, const char*> timed[] = {
            {kStart, "under 50 ms"}, {kBuild, "under 50 ms"}, {kZoom, "under 30 ms"}};
        for (const auto& [name, bound] : timed)
            if (const bench::RunTimes* t = mTimes.Find(std::string(name) + "/manual_time"))
                std::printf("  %-28s %8.2f ms (%s)\n", name, t->real / 1000.0, bound);
    }
};

} // namespace

int main(int argc, char** argv)
{
    char pattern[] = "/tmp/mopplet-bench-trophies-XXXXXX";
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
    benchmark::RegisterBenchmark(kBands, PopupBands)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(kWaiting, PopupWaiting)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(kFlight, RoomFlight)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(kStart, PopupStart)->UseManualTime()->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(kBuild, RoomBuild)->UseManualTime()->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(kZoom, RoomZoom)->UseManualTime()->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    bench::StopLoadedGame(gGame);
    std::filesystem::remove_all(pattern);
    return 0;
}
