// The award popup and the Trophy Room over the loaded game in safe mode on a 32-bit display (640 x 480 for
// the 800 x 600 screen): one update, drawn frame and present of the popup over a Classic game with its
// bands turning (state 4) and waiting with the prompt (state 5), and of the room with all 26 trophies
// while the newest flies in with its lights, each beside the representative frame in the same run (on a
// busy machine: --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true); and the times of
// the popup's start (up to its own frame loop), the room's build and a zoom.
#include "bench/BenchLoadedGame.h"
#include "engine/gui/GadgetManager.h"
#include "game/GameApp.h"
#include "game/dialogs/TrophyPopup.h"
#include "game/screens/GameInterface.h"
#include "game/screens/TrophyRoom.h"
#include "game/screens/TrophyTable.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <utility>

namespace
{

constexpr const char* kRepresentative = "Game/RepresentativeSafeModeFrame";
constexpr const char* kBands = "Game/TrophyPopupBands";
constexpr const char* kWaiting = "Game/TrophyPopupWaiting";
constexpr const char* kFlight = "Game/TrophyRoomFlight";
constexpr const char* kStart = "Game/TrophyPopupStart";
constexpr const char* kBuild = "Game/TrophyRoomBuild";
constexpr const char* kZoom = "Game/TrophyRoomZoom";

using bench::gGame;
using bench::UpdateAndFrame;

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

void PrintRatios(const bench::RatioReporter& table)
{
    table.PrintHeading("The trophy screens, safe mode 640 x 480 32-bit");
    for (const char* name : {kBands, kWaiting, kFlight})
        table.PrintFrame(name, "at most 3x");
    const std::pair<const char*, const char*> timed[] = {
        {kStart, "under 50 ms"}, {kBuild, "under 50 ms"}, {kZoom, "under 30 ms"}};
    for (const auto& [name, bound] : timed)
        table.PrintMillis(name, bound);
}

void AddRows()
{
    gGame->mShowTips = false;
    bench::Row(kBands, PopupBands);
    bench::Row(kWaiting, PopupWaiting);
    bench::Row(kFlight, RoomFlight);
    bench::Row(kStart, PopupStart)->UseManualTime();
    bench::Row(kBuild, RoomBuild)->UseManualTime();
    bench::Row(kZoom, RoomZoom)->UseManualTime();
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter(kRepresentative, 28);
    const bool ran = bench::RunOverLoadedGame(reporter, true, kRepresentative, AddRows);
    PrintRatios(reporter);
    benchmark::Shutdown();
    return ran ? 0 : 1;
}
