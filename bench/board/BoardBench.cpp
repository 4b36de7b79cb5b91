// The board in the optimised build: a plain update of a resting board, the move search on a board without
// a move, the worst update (a landing pass popping a group with a super blast, then a refill whose eleven
// colour attempts all search in vain) and Save plus Load. The board stands on its host inside a bare game
// object (no window, no device) in a folder of its own, where the game's pictures are loaded for the effects'
// frame. The frames and the update with every mood running are MoodBench.cpp.
#include "bench/board/EffectsBench.h"
#include "bench/board/MoodBench.h"
#include "engine/App.h"
#include "engine/base/Random.h"
#include "engine/files/IOBuffer.h"
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/board/Board.h"
#include "game/board/Mopplet.h"
#include "game/screens/GameInterface.h"
#include "platform/Files.h"
#include "platform/System.h"
#include "platform/Window.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace
{

plat::ManualClock gClock(5000);
GameApp* gGame = nullptr;

// No rotation of one line makes a group: colour (x + 3y) mod 7.
void NoMove(Board& board)
{
    for (int x = 0; x < Board::kSize; ++x)
        for (int y = 0; y < Board::kSize; ++y)
        {
            Mopplet* p = board.PieceAt(x, y);
            p->ResetState(false);
            p->mAnchorOffset = Point();
            p->mColor = (x + 3 * y) % 7;
        }
}

struct Host
{
    Host()
    {
        gRandom.Seed(7);
        screen = std::make_unique<GameInterface>(gGame);
        gGame->mGameScreen = screen.get();
        board = screen->mBoard;
        gApp->mUpdateCount++;
        screen->Tick();
        NoMove(*board);
    }
    ~Host() { gGame->mGameScreen = nullptr; }
    void Update()
    {
        gApp->mUpdateCount++;
        board->Tick();
    }
    std::unique_ptr<GameInterface> screen;
    Board* board = nullptr;
};

void PlainUpdate(benchmark::State& state)
{
    Host host;
    for (int i = 0; i < 50; ++i)
        host.Update();
    for (auto _ : state)
        host.Update();
    if (host.board->BusyCount() != 0)
        state.SkipWithError("the board did not stay at rest");
}

void MoveSearchWithoutAMove(benchmark::State& state)
{
    Host host;
    for (auto _ : state)
    {
        const Line move = host.board->FindHintMove();
        benchmark::DoNotOptimize(move);
    }
    if (host.board->HasPossibleMove())
        state.SkipWithError("the board has a move");
}

// The state of the worst update: a group of three holding a super piece stands at the bottom, the last
// falling piece lands into column 4; the landing pass pops the group, the super blasts its neighbours,
// the lock roll and the refill follow (mRandom seeded by seed).
void BuildWorst(Host& host, int seed)
{
    Board& b = *host.board;
    for (int x = 0; x < 3; ++x)
        b.PieceAt(x, 5)->mColor = 7;
    b.PieceAt(1, 5)->mSuper = true;
    Mopplet* falling = b.PieceAt(4, 0);
    b.mGrid[Board::Index(4, 0)] = nullptr;
    FallingPiece f;
    f.x = 320.0f;
    f.y = 1.0f;
    f.speed = 1.0f;
    f.acceleration = 0.06f;
    f.piece = falling;
    b.mFalling.push_back(f);
    b.mNeedRefill = false;
    b.mRandom.Seed(seed);
    gRandom.Seed(seed);
}

void WorstUpdate(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto host = std::make_unique<Host>();
        BuildWorst(*host, 11);
        state.ResumeTiming();
        host->Update();
        state.PauseTiming();
        if (host->board->mFalling.empty())
            state.SkipWithError("the refill made nothing fall");
        host.reset();
        state.ResumeTiming();
    }
}

// What a refill adds when none of its eleven colour attempts leaves a move: eleven searches of a board
// without a move (the attempts of a real board nearly always find one, since from the second on the new
// pieces copy their neighbours' colours).
void ElevenSearchesInVain(benchmark::State& state)
{
    Host host;
    for (auto _ : state)
        for (int i = 0; i < 11; ++i)
            benchmark::DoNotOptimize(host.board->HasPossibleMove());
    if (host.board->HasPossibleMove())
        state.SkipWithError("the board has a move");
}

void SaveAndLoad(benchmark::State& state)
{
    Host host;
    host.board->Scramble();
    for (int i = 0; i < 30; ++i)
    {
        gApp->mUpdateCount++;
        host.screen->Tick();
    }
    IOBuffer buffer;
    for (auto _ : state)
    {
        buffer.mSize = 0;
        buffer.mPosition = 0;
        host.board->Save(buffer);
        buffer.Rewind();
        if (!host.board->Load(buffer))
            state.SkipWithError("the record was refused");
        // The reload adds a new scrambler; the old one goes with the next update of the children.
        host.board->mChildren->Purge();
    }
}

} // namespace

// The safe-mode display (640 x 480, 32-bit) on a window of SDL's offscreen video, and the game's own
// pictures, fonts and strips loaded from the generated tree; false when there is no video.
bool OpenSafeDisplay(plat::WindowHandle& window)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!plat::InitVideo())
        return false;
    plat::WindowOptions options;
    options.width = 800;
    options.height = 600;
    options.openGL = true;
    window = plat::CreateTopLevelWindow(options, nullptr);
    if (window == plat::WindowHandle::None)
        return false;
    gGraphics.Reset();
    gGraphics.mWindow = window;
    gGraphics.mFullscreen = false;
    gGraphics.mDisplayFormatForced = true;
    gGraphics.mForcedDisplayFormat = plat::PixelFormat::Xrgb8888;
    gGraphics.mSafeMode = true;
    gGraphics.mWidth = 640;
    gGraphics.mHeight = 480;
    gGraphics.CreateDisplay();
    gGraphics.SetLogicalSize(800, 600);
    return gGraphics.mSafeMode && plat::SetProgramFolder(MOPPLET_GAME_TREE);
}

int main(int argc, char** argv)
{
    char pattern[] = "/tmp/mopplet-bench-board-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return 1;
    plat::SetProgramFolder(pattern);
    plat::SetDataFolder(pattern);
    benchmark::Initialize(&argc, argv);
    board_bench::RatioReporter reporter;
    // The mood frames run first, over the loaded game, which is gone again before the bare one below is made.
    board_bench::RunFrameBenchmarks(reporter);
    plat::SetClock(&gClock);
    gGame = new GameApp();
    gGame->mRandomGlasses = false;
    gGame->mClassicMode = true;
    // After the application object, which resets the graphics device.
    plat::WindowHandle window = plat::WindowHandle::None;
    const bool frames = OpenSafeDisplay(window);
    if (frames)
        gGame->LoadResources();
    else
        std::fprintf(stderr, "no safe-mode display: the frame and score-number benchmarks are skipped\n");
    benchmark::RegisterBenchmark("Board/PlainUpdateAtRest", PlainUpdate);
    benchmark::RegisterBenchmark("Board/MoveSearchWithoutAMove", MoveSearchWithoutAMove);
    benchmark::RegisterBenchmark("Board/WorstUpdate", WorstUpdate);
    benchmark::RegisterBenchmark("Board/ElevenSearchesInVain", ElevenSearchesInVain);
    benchmark::RegisterBenchmark("Board/SaveAndLoad", SaveAndLoad);
    board_bench::RegisterMoodUpdate(gGame);
    effects_bench::Register(gGame, frames);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    effects_bench::PrintRatios(reporter.Times());
    benchmark::Shutdown();
    delete gGame;
    gGraphics.Shutdown();
    if (window != plat::WindowHandle::None)
        plat::DestroyWindow(window);
    plat::ShutdownVideo();
    std::filesystem::remove_all(pattern);
    return 0;
}
