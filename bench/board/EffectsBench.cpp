// The board's effects in the optimised build: the burst of one super explosion made, 2,000 live effects
// updated once, a score number rendered on a cache miss, and the board frame 20 updates after a super
// piece exploded beside a popped group, drawn through Graphics in safe mode at 640 x 480 32-bit over the
// game's own loaded pictures. The representative frame of bench/softrender is drawn in the same run, so
// that the frame and the other times can be printed as ratios to it.
#include "bench/board/EffectsBench.h"

#include "engine/App.h"
#include "engine/base/Random.h"
#include "engine/graphics/Graphics.h"
#include "engine/gui/GadgetManager.h"
#include "game/GameApp.h"
#include "game/board/Board.h"
#include "game/board/Mopplet.h"
#include "game/board/ScoreSpriteCache.h"
#include "game/screens/GameInterface.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace
{

GameApp* gGame = nullptr;
bool gFrames = false;

// A game screen with a board at rest, its pieces without moves.
struct EffectsHost
{
    EffectsHost()
    {
        gRandom.Seed(7);
        screen = std::make_unique<GameInterface>(gGame);
        gGame->mGameScreen = screen.get();
        board = screen->mBoard;
        gApp->mUpdateCount++;
        screen->Tick();
        Reset();
    }
    ~EffectsHost()
    {
        Clear();
        gGame->mGameScreen = nullptr;
    }
    // Every effect goes; the eyes deliver nothing, as when the screen closes.
    void Clear()
    {
        board->KillHint();
        board->mGroupEyes.clear();
        screen->mClosing = true;
        screen->mEffects.DeleteAll();
        screen->mClosing = false;
    }
    void Reset()
    {
        Clear();
        for (int x = 0; x < Board::kSize; ++x)
            for (int y = 0; y < Board::kSize; ++y)
            {
                Mopplet*& p = board->mGrid[Board::Index(x, y)];
                if (p == nullptr)
                {
                    p = new Mopplet(board, -1);
                    board->mPieces.Add(p);
                }
                p->ResetState(false);
                p->mAnchorOffset = Point();
                p->mColor = (x + 3 * y) % 7;
            }
        for (const FallingPiece& f : board->mFalling)
            board->ForgetPiece(f.piece, true);
        board->mFalling.clear();
        board->mNeedRefill = false;
        board->mChain = 0;
        board->mSupersExploded = 0;
        screen->mFill = 0.0f;
    }
    void Tick()
    {
        gApp->mUpdateCount++;
        screen->Tick();
        board->BuildDrawPositions();
    }
    std::unique_ptr<GameInterface> screen;
    Board* board = nullptr;
};

void SuperExplosionMade(benchmark::State& state)
{
    EffectsHost host;
    int made = 0;
    for (auto _ : state)
    {
        host.board->ExplodeSuper(Point(2, 2));
        state.PauseTiming();
        made = host.screen->mEffects.Count();
        host.Clear();
        host.board->mSupersExploded = 0;
        state.ResumeTiming();
    }
    state.counters["effects"] = made;
}

// Four super explosions and the eyes of two groups, 20 updates on: about 2,000 effects of every kind
// made by the board, most of the puffs past their start delay.
void FillLiveEffects(EffectsHost& host)
{
    host.Reset();
    for (int i = 0; i < 4; ++i)
        host.board->ExplodeSuper(Point(static_cast<float>(i), static_cast<float>(i % 3)));
    for (int i = 0; i < 6; ++i)
        host.board->MatchEffect(Point(static_cast<float>(i), 5.0f));
    for (int i = 0; i < 20; ++i)
        host.screen->mEffects.UpdateAll();
}

void UpdateLiveEffects(benchmark::State& state)
{
    EffectsHost host;
    FillLiveEffects(host);
    int live = host.screen->mEffects.Count();
    int updates = 0;
    for (auto _ : state)
    {
        host.screen->mEffects.UpdateAll();
        if (++updates == 10)
        {
            state.PauseTiming();
            FillLiveEffects(host);
            updates = 0;
            state.ResumeTiming();
        }
    }
    live = host.screen->mEffects.Count();
    state.counters["live"] = live;
}

void ScoreNumberOnACacheMiss(benchmark::State& state)
{
    if (!gFrames)
    {
        state.SkipWithError("needs the display and the loaded score font");
        return;
    }
    EffectsHost host;
    gScoreSpriteCache.ReleaseMe();
    gScoreSpriteCache.GetSprite(gGame, 500);
    int points = 1000;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(gScoreSpriteCache.GetSprite(gGame, points));
        points += 5;
        if (points % 200 == 0)
        {
            state.PauseTiming();
            gScoreSpriteCache.ReleaseMe();
            gScoreSpriteCache.GetSprite(gGame, 500);
            state.ResumeTiming();
        }
    }
    gScoreSpriteCache.ReleaseMe();
}

// A super piece explodes beside a popped group; 20 updates later the game screen's frame (the board with
// its pieces and halos, the effects above) is drawn.
void BoardFrameAfterSuper(benchmark::State& state)
{
    if (!gFrames)
    {
        state.SkipWithError("needs the display and the loaded pictures");
        return;
    }
    EffectsHost host;
    Board& b = *host.board;
    for (int x = 1; x < 4; ++x)
        b.PieceAt(x, 4)->mColor = 7;
    b.PieceAt(2, 3)->mSuper = true;
    b.PieceAt(2, 3)->mColor = 7;
    b.mEvaluatingMove = true;
    b.TestCellMatch(1, 4);
    b.PopPending();
    b.mEvaluatingMove = false;
    b.mNeedRefill = true;
    for (int i = 0; i < 20; ++i)
        host.Tick();
    GadgetManager gadgets;
    gadgets.Add(host.screen.get());
    const auto frame = [&]()
    {
        gGraphics.BeginFrame();
        gGraphics.Clear(0.16f, 0.2f, 0.32f);
        gadgets.DrawAll();
        gGraphics.EndFrame();
    };
    frame();
    // What the frame covers, so that a frame that drew nothing cannot pass for a fast one: the software
    // device's own surface, against the clear colour of its top-left pixel.
    int painted = 0;
    const SoftwareDevice& device = gGraphics.mSoftwareDevice;
    if (device.mSurface != nullptr)
    {
        const uint8_t* memory = device.mSurface->Memory();
        const uint32_t clear = *reinterpret_cast<const uint32_t*>(memory);
        for (int y = 0; y < static_cast<int>(device.mSurfaceDesc.height); ++y)
            for (int x = 0; x < static_cast<int>(device.mSurfaceDesc.width); ++x)
                painted += *reinterpret_cast<const uint32_t*>(memory + y * device.mSurfaceDesc.pitch +
                                                              x * 4) != clear;
    }
    for (auto _ : state)
        frame();
    gadgets.Remove(host.screen.get());
    state.counters["effects"] = host.screen->mEffects.Count();
    state.counters["painted%"] = 100.0 * painted / (640 * 480);
}

} // namespace

namespace effects_bench
{

void Register(GameApp* game, bool frames)
{
    gGame = game;
    gFrames = frames;
    benchmark::RegisterBenchmark("Effects/SuperExplosionMade", SuperExplosionMade)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Effects/UpdateLiveEffects", UpdateLiveEffects)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Effects/ScoreNumberOnACacheMiss", ScoreNumberOnACacheMiss)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Effects/BoardFrameAfterSuper", BoardFrameAfterSuper)
        ->Unit(benchmark::kMicrosecond);
}

void PrintRatios(const bench::MedianTimes& times)
{
    const bench::RunTimes* reference = times.Find("Board/RepresentativeSafeModeFrame");
    if (reference == nullptr || reference->real <= 0.0)
        return;
    std::printf("\nEffects (%s), each as a ratio to bench/softrender's representative frame (%.1f us) in "
                "this run:\n",
                times.AnyMedian() ? "medians of the repetitions" : "one run each", reference->real);
    struct Row
    {
        const char* name;
        const char* what;
        double target;
        bool ratio;
    };
    const Row rows[] = {
        {"Effects/SuperExplosionMade", "one super explosion's effects made", 150.0, false},
        {"Effects/UpdateLiveEffects", "live effects updated once", 200.0, false},
        {"Effects/ScoreNumberOnACacheMiss", "a score number rendered on a miss", 1000.0, false},
        {"Effects/BoardFrameAfterSuper", "the board frame after a super (safe mode)", 4.0, true},
    };
    for (const Row& row : rows)
    {
        const bench::RunTimes* t = times.Find(row.name);
        if (t == nullptr)
            continue;
        const double ratio = t->real / reference->real;
        std::string counters;
        for (const auto& [name, value] : t->counters)
            counters += " " + name + " " + std::to_string(static_cast<int>(value));
        if (row.ratio)
            std::printf("  %-44s %9.1f us  %5.2fx (target <= %.0fx)%s\n", row.what, t->real, ratio,
                        row.target, counters.c_str());
        else
            std::printf("  %-44s %9.1f us  %5.2fx (target < %.0f us)%s\n", row.what, t->real, ratio,
                        row.target, counters.c_str());
    }
}

} // namespace effects_bench
