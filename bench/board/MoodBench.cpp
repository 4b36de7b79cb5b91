// The board with its pieces in every mood. The frame: the loaded game in safe mode on a 32-bit display
// (640 x 480 for the 800 x 600 screen), the game screen with its board drawn through Graphics, 36 pieces
// awake, drowsy with clipped lids, asleep, staring, wincing, sneezing, naked with the fur fading back,
// puffing their cheeks, raised or dizzy; beside it the safe-mode renderer's representative frame, so the
// ratio of the two holds on any machine (on a busy one, repeat them interleaved:
// --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true). The update: one board update
// with every mood running.
#include "bench/board/MoodBench.h"

#include "bench/BenchLoadedGame.h"
#include "bench/softrender/RepresentativeFrame.h"
#include "engine/App.h"
#include "engine/base/Random.h"
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/board/Board.h"
#include "game/board/Mopplet.h"
#include "game/screens/GameInterface.h"
#include "platform/Display.h"
#include "platform/Files.h"
#include "platform/Sound.h"
#include "platform/System.h"
#include "platform/Window.h"

#include <regex.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace board_bench
{
namespace
{

namespace fs = std::filesystem;

constexpr const char* kFrame = "Board/FrameEveryMood";
constexpr const char* kRepresentative = "Board/RepresentativeSafeModeFrame";
constexpr const char* kUpdate = "Board/UpdateEveryMood";

// Puts piece i of the board in the i-th mood of the table; the behaviours start again from their first
// tick, so they keep running.
void SetMoods(Board& board)
{
    for (int i = 0; i < Board::kCells; ++i)
    {
        Mopplet* p = board.mGrid[i];
        p->ResetState(false);
        p->mBusy = false;
        p->mWince = p->mSneezeFace = p->mCheeks = p->mRelief = false;
        p->mColor = i % 8;
        p->mSettleTicks = 0;
        switch (i % 12)
        {
        case 1:
            p->mIdleTicks = 120;
            break;
        case 2:
            p->mIdleTicks = 0;
            break;
        case 3:
            p->StartStaring();
            break;
        case 4:
            p->StartCough();
            break;
        case 5:
            p->StartHugeSneeze();
            break;
        case 6:
            p->mNaked = true;
            p->mNakedTime = 0.5f;
            break;
        case 7:
            p->mCheeks = true;
            p->mCheekScale = 1.0f;
            break;
        case 8:
            p->mRaise = 0.5f;
            break;
        case 9:
            p->MakeDizzy();
            break;
        case 10:
            p->StartOggle();
            break;
        case 11:
            p->mSuper = true;
            break;
        default:
            break;
        }
    }
    board.mHoverPiece = board.mGrid[0];
}

bool Selected(const char* name)
{
    std::string filter = benchmark::GetBenchmarkFilter();
    if (filter.empty() || filter == "all" || filter == ".")
        return true;
    bool negative = false;
    if (filter[0] == '-')
    {
        negative = true;
        filter.erase(0, 1);
    }
    // POSIX extended expressions, as the benchmark library matches its filter.
    regex_t re;
    if (regcomp(&re, filter.c_str(), REG_EXTENDED | REG_NOSUB) != 0)
        return false;
    const bool match = regexec(&re, name, 0, nullptr, 0) == 0;
    regfree(&re);
    return match != negative;
}

// The loaded game in safe mode, headless, in a folder of its own.
class LoadedGame
{
public:
    LoadedGame()
    {
        mOldProgram = plat::ProgramFolder();
        mOldData = plat::DataFolder();
        char pattern[] = "/tmp/mopplet-bench-frame-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            return;
        mFolder = pattern;
        mGame = bench::StartLoadedGame(mFolder, mClock);
        mReady = mGame->mLoaded && gGraphics.mSafeMode;
    }
    ~LoadedGame()
    {
        mHost.reset();
        if (!mFolder.empty())
            bench::StopLoadedGame(mGame);
        plat::SetAudioBackend(plat::AudioBackend::Sdl);
        plat::SetProgramFolder(mOldProgram);
        plat::SetDataFolder(mOldData);
        std::error_code ec;
        if (!mFolder.empty())
            fs::remove_all(mFolder, ec);
    }

    bool Ready() const { return mReady; }

    // The game screen with its settled board, the pieces in their moods and the pointer over the board.
    GameInterface& Host()
    {
        if (!mHost)
        {
            mGame->mShowTips = false;
            mGame->mRandomGlasses = false;
            mGame->mClassicMode = true;
            gRandom.Seed(5);
            mHost = std::make_unique<GameInterface>(mGame);
            mGame->mGameScreen = mHost.get();
            gApp->mUpdateCount++;
            mHost->Tick();
            SetMoods(*mHost->mBoard);
            for (int i = 0; i < 12; ++i)
            {
                gApp->mUpdateCount++;
                mHost->Tick();
            }
            gApp->mMouse = Point(400.0f, 300.0f);
        }
        return *mHost;
    }

private:
    plat::ManualClock mClock{1000};
    std::string mFolder;
    std::string mOldProgram;
    std::string mOldData;
    GameApp* mGame = nullptr;
    std::unique_ptr<GameInterface> mHost;
    bool mReady = false;
};

LoadedGame* gLoaded = nullptr;

void FrameEveryMood(benchmark::State& state)
{
    if (gLoaded == nullptr || !gLoaded->Ready())
    {
        state.SkipWithError("the game did not load in safe mode");
        return;
    }
    GameInterface& host = gLoaded->Host();
    // One frame as the main loop draws it: the screen and its board through Graphics, without the present.
    auto frame = [&host]()
    {
        gGraphics.BeginFrame();
        gGraphics.Clear(0.16f, 0.2f, 0.32f);
        host.Render();
        gGraphics.EndFrame();
    };
    for (int i = 0; i < 5; ++i)
        frame();
    for (auto _ : state)
        frame();
    state.SetLabel(std::to_string(gGraphics.mWidth) + " x " + std::to_string(gGraphics.mHeight) + ", " +
                   std::to_string(host.mBoard->mPieces.Count()) + " pieces");
}

void UpdateEveryMood(benchmark::State& state, GameApp* game)
{
    gRandom.Seed(9);
    GameInterface host(game);
    game->mGameScreen = &host;
    gApp->mUpdateCount++;
    host.Tick();
    Board& board = *host.mBoard;
    for (int x = 0; x < Board::kSize; ++x)
        for (int y = 0; y < Board::kSize; ++y)
            board.PieceAt(x, y)->mColor = (x + 3 * y) % 7;
    SetMoods(board);
    int n = 0;
    for (auto _ : state)
    {
        // The moods start again before the shortest behaviour ends.
        if (++n == 50)
        {
            n = 0;
            SetMoods(board);
        }
        gApp->mUpdateCount++;
        board.Tick();
    }
    if (board.BusyCount() != 0)
        state.SkipWithError("the board did not stay at rest");
    game->mGameScreen = nullptr;
}

} // namespace

void RatioReporter::ReportRuns(const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns(runs);
    mTimes.Take(runs);
}

void RatioReporter::PrintRatios() const
{
    const bench::RunTimes* frame = mTimes.Find(kFrame);
    const bench::RunTimes* representative = mTimes.Find(kRepresentative);
    const bench::RunTimes* update = mTimes.Find(kUpdate);
    std::printf("\nThe board in every mood (%s):\n",
                mTimes.AnyMedian() ? "medians of the repetitions" : "one run each");
    if (frame != nullptr && representative != nullptr && representative->real > 0 && representative->cpu > 0)
        std::printf("  frame through Graphics, safe mode 32-bit: %8.1f us; representative frame %8.1f us; "
                    "ratio %.2fx (at most 1.5x; in CPU time %.2fx)\n",
                    frame->real, representative->real, frame->real / representative->real,
                    frame->cpu / representative->cpu);
    if (update != nullptr)
        std::printf("  plain update with every mood running:     %8.2f us (under 20 us)\n", update->real);
}

void RunFrameBenchmarks(RatioReporter& reporter)
{
    if (!Selected(kFrame) && !Selected(kRepresentative))
        return;
    gLoaded = new LoadedGame();
    benchmark::RegisterBenchmark(kRepresentative, bench::RepresentativeFrame)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(kFrame, FrameEveryMood)->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::ClearRegisteredBenchmarks();
    delete gLoaded;
    gLoaded = nullptr;
}

void RegisterMoodUpdate(GameApp* game)
{
    benchmark::RegisterBenchmark(kUpdate, UpdateEveryMood, game)->Unit(benchmark::kMicrosecond);
}

} // namespace board_bench
