// The Zen screen over the loaded game in safe mode on a 32-bit display (640 x 480 for the 800 x 600
// screen): one update, drawn frame and present of a full Zen frame (a picture of landed pieces, five light
// bars standing, the trail's burst, the level-up's eye pairs open) beside the safe-mode renderer's
// representative frame in the same run; and the update that paints a landed piece into the picture (the
// canvas, its two glows and the upload). Then the same rows over a second loaded game in hardware mode (the
// OpenGL device, llvmpipe where there is no GPU, at 800 x 600).
#include "bench/BenchLoadedGame.h"
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/screens/GameInterface_Zen.h"
#include "game/screens/Levelup_Zen.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{

constexpr const char* kRepresentative = "Zen/RepresentativeSafeModeFrame";
constexpr const char* kSafe = "Zen/";
constexpr const char* kHardware = "ZenHardware/";
constexpr const char* kFrame = "FullFrame";
constexpr const char* kPaint = "PaintLandedPiece";

using bench::gGame;
using bench::UpdateAndFrame;

GameInterface_Zen* OpenZen()
{
    gGame->mZenMode = true;
    gGame->mClassicMode = false;
    gGame->OpenZenGame();
    for (int i = 0; i < 100; ++i)
        UpdateAndFrame();
    return dynamic_cast<GameInterface_Zen*>(gGame->mGameScreen);
}

void Land(GameInterface_Zen* zen, float x, float y, int kind)
{
    auto* piece = new ZenFallingPiece(zen, Point(0.0f, -7.0f), 20, kind);
    zen->mFallingPiece = piece;
    zen->AddLandedPiece(x, y, kind);
    delete piece;
}

void FullFrame(benchmark::State& state)
{
    GameInterface_Zen* zen = OpenZen();
    if (zen == nullptr)
    {
        state.SkipWithError("no Zen screen");
        return;
    }
    for (int i = 0; i < 4; ++i)
        Land(zen, 50.0f + 55.0f * static_cast<float>(i), 560.0f - 25.0f * static_cast<float>(i % 2), i % 2);
    for (int k = 0; k < GameInterface_Zen::kBars; ++k)
        for (int c = 0; c < 4; ++c)
        {
            zen->mBarCorners[4 * k + c].y = c < 2 ? 0.0f : 600.0f;
            zen->mBarColors[4 * k + c].a = c < 2 ? 0.5f : 1.0f;
        }
    zen->mBarIndex = GameInterface_Zen::kBars;
    // The level-up's eye pairs open.
    zen->AddToBottle(zen->mCapacity);
    for (int i = 0; i < 2000 && zen->mLevelup != nullptr && zen->mLevelup->mState < 4; ++i)
        UpdateAndFrame();
    zen->mCharms = 9;
    for (auto _ : state)
    {
        state.PauseTiming();
        // The trail just burst: its ring and lights fly.
        if (!zen->mTrailRunning)
        {
            zen->mOverlayEffects.DeleteAll();
            zen->LaunchTrail();
            zen->mTrailFrom = 0.02f;
            UpdateAndFrame();
        }
        if (zen->mLevelup != nullptr)
        {
            zen->mLevelup->mState = 4;
            zen->mLevelup->mTimer = 25;
        }
        state.ResumeTiming();
        UpdateAndFrame();
    }
}

void PaintLandedPiece(benchmark::State& state)
{
    GameInterface_Zen* zen = OpenZen();
    if (zen == nullptr)
    {
        state.SkipWithError("no Zen screen");
        return;
    }
    for (int i = 0; i < 4; ++i)
        Land(zen, 50.0f + 55.0f * static_cast<float>(i), 560.0f, i % 2);
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        Land(zen, 150.0f, 520.0f, 1);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.PauseTiming();
        // Never reaching the fifth landing, so no boil starts.
        zen->mLandedSinceClear = 1;
        zen->mLandedPieces.resize(4);
        state.ResumeTiming();
    }
}

void PrintRatios(bench::RatioReporter& table)
{
    table.SetBeside(kSafe, kHardware, "hardware");
    table.PrintHeading("Zen, safe mode 640 x 480 32-bit, hardware mode 800 x 600");
    const std::string safe = kSafe;
    table.PrintFrame(safe + kFrame, "at most 3x");
    table.PrintMillis(safe + kPaint, "under 10 ms");
}

// Every row under the mode's prefix.
void AddRows(const std::string& prefix)
{
    bench::Row(prefix + kFrame, FullFrame);
    bench::Row(prefix + kPaint, PaintLandedPiece)->UseManualTime();
}

} // namespace

int main(int argc, char** argv)
{
    return bench::RunSafeAndHardware(argc, argv, kRepresentative, 28, kSafe, kHardware, AddRows, PrintRatios);
}
