// The real game loaded headless for a benchmark: the generated tree copied into a folder of its own,
// the offscreen display in safe mode at 32 bits, the null sound output and a manual clock; the loader run
// to its end.
#pragma once

#include "bench/BenchMedians.h"
#include "bench/softrender/RepresentativeFrame.h"
#include "engine/DebugLog.h"
#include "engine/graphics/Graphics.h"
#include "engine/gui/GadgetManager.h"
#include "game/GameApp.h"
#include "game/Transition.h"
#include "platform/Device3D.h"
#include "platform/Display.h"
#include "platform/Files.h"
#include "platform/Sound.h"
#include "platform/System.h"
#include "platform/Window.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>

namespace bench
{

// Null when the game did not load within two minutes. moreSettings follow the display mode in the settings
// file; without safeMode the game runs on the OpenGL device (llvmpipe where there is no GPU).
inline GameApp* StartLoadedGame(const std::string& folder, plat::ManualClock& clock,
                                const std::string& moreSettings = "", bool safeMode = true)
{
    namespace fs = std::filesystem;
    for (const char* part : {"Textures", "Sounds", "Fonts", "music", "data", "properties"})
    {
        std::error_code ec;
        fs::copy(fs::path(MOPPLET_GAME_TREE) / part, fs::path(folder) / part, fs::copy_options::recursive,
                 ec);
    }
    fs::create_directories(fs::path(folder) / "Profiles");
    std::ofstream(fs::path(folder) / "Profiles" / "CONFIG.CFG")
        << (safeMode ? "DX::SafeMode=1\r\n" : "DX::SafeMode=0\r\n") << moreSettings;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    plat::SetProgramFolder(folder);
    plat::SetDataFolder(folder);
    plat::SetAudioBackend(plat::AudioBackend::Null);
    plat::SetClock(&clock);
    plat::InitVideo();
    gGraphics.mDisplayFormatForced = true;
    gGraphics.mForcedDisplayFormat = plat::PixelFormat::Xrgb8888;
    auto* game = new GameApp();
    game->Init(nullptr);
    game->BeginRun();
    const auto start = std::chrono::steady_clock::now();
    while (game->mLoading || !game->mLoaded || game->mJustLoaded)
    {
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(120))
            return game;
        clock.Advance(10);
        game->RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return game;
}

// One update and one frame of the loaded game, as its loop runs them.
inline void UpdateAndFrame(GameApp& game)
{
    game.mUpdateCount++;
    game.Update();
    game.PostUpdate();
    game.BeginFrame();
    game.Draw();
    game.EndFrame();
}

// Quits and deletes the game, waiting for its loader, and lets go of the display.
inline void StopLoadedGame(GameApp* game)
{
    if (game != nullptr)
    {
        game->Shutdown();
        for (int i = 0; i < 1000 && game->mLoading; ++i)
            game->RunFrame();
        game->Shutdown();
        delete game;
    }
    gGraphics.mDisplayFormatForced = false;
    plat::ShutdownVideo();
}

// The safe-mode renderer's representative frame, timed in the same run as the game's frames beside it.
inline void RepresentativeFrame(benchmark::State& state)
{
    frame::SoftScene scene(plat::PixelFormat::Xrgb8888);
    const auto quads = frame::MakeFrame(false);
    scene.Draw(quads);
    for (auto _ : state)
    {
        scene.Draw(quads);
        benchmark::ClobberMemory();
    }
}

// A switch by the star to the screen, its own time only (the benchmark uses manual time); the screens it
// closed go as the manager's next updates take them. Each switch leaves from what `from` opens, untimed.
inline void TimeSwitchNow(benchmark::State& state, GameApp* game, plat::ManualClock& clock, ScreenId screen,
                          const std::function<void()>& from = {})
{
    for (auto _ : state)
    {
        if (from)
        {
            from();
            game->mGadgets.UpdateAll();
            game->mGadgets.UpdateAll();
        }
        TransitionStar star(game, screen);
        // The covered frame waits for an update to be due.
        clock.Advance(20);
        const auto start = std::chrono::steady_clock::now();
        star.SwitchNow();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        game->mGadgets.UpdateAll();
        game->mGadgets.UpdateAll();
    }
}

// The game a bench program's rows run over, and its clock.
inline plat::ManualClock gClock{1000};
inline GameApp* gGame = nullptr;

inline void UpdateAndFrame()
{
    UpdateAndFrame(*gGame);
}

// A row timed in microseconds.
template <class Fn> benchmark::internal::Benchmark* Row(const std::string& name, Fn fn)
{
    return benchmark::RegisterBenchmark(name.c_str(), fn)->Unit(benchmark::kMicrosecond);
}

// Loads the game in a folder of its own with a profile already chosen, registers the representative frame
// under that name (none when empty) and the program's rows, runs them into the reporter and stops the game.
// False when the game did not load in that mode.
inline bool RunOverLoadedGame(TimesReporter& reporter, bool safeMode, const std::string& representative,
                              const std::function<void()>& addRows)
{
    char folder[] = "/tmp/mopplet-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return false;
    // Each game logs into its own folder, which goes with it.
    gDebugLog.mEnabled = true;
    gDebugLog.MoveTo((std::filesystem::path(folder) / "DEBUG.TXT").string());
    gGame = StartLoadedGame(folder, gClock, "Profiles=Ann\r\nCurrentProfile=Ann\r\n", safeMode);
    const bool loaded = gGame != nullptr && gGame->mLoaded && gGraphics.mSafeMode == safeMode;
    if (loaded)
    {
        // Each timed frame is drawn whole, also where it equals the one before.
        gGraphics.mSoftwareDevice.SetHoldFrames(false);
        if (gGraphics.mDevice != nullptr)
            gGraphics.mDevice->SetHoldScenes(false);
        if (!representative.empty())
            Row(representative, RepresentativeFrame);
        addRows();
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::ClearRegisteredBenchmarks();
    }
    else
        std::fprintf(stderr, "the game did not load in %s mode\n", safeMode ? "safe" : "hardware");
    StopLoadedGame(gGame);
    gGame = nullptr;
    // Off before the folder goes, so the closing banner does not report the file gone.
    gDebugLog.mEnabled = false;
    std::filesystem::remove_all(folder);
    return loaded;
}

// The table after the runs: frames as their ratio to the representative frame of the same run, steps in
// their unit, each with its bound; a row that did not run is left out.
class RatioReporter : public TimesReporter
{
public:
    RatioReporter(std::string representative, int nameWidth)
        : mRepresentative(std::move(representative)), mWidth(nameWidth)
    {
    }
    // The run of that name, or else the one named on from it after a "/" (manual time, a held count).
    const RunTimes* Find(const std::string& name) const { return mTimes.FindRow(name); }
    // Null when the representative frame did not run.
    const RunTimes* Base() const
    {
        const RunTimes* base = Find(mRepresentative);
        return base != nullptr && base->real > 0 ? base : nullptr;
    }
    void PrintHeading(const char* what) const
    {
        std::printf("\n%s (%s):\n", what, mTimes.AnyMedian() ? "medians of the repetitions" : "one run each");
        if (const RunTimes* base = Base())
            std::printf("  representative frame %8.1f us\n", base->real);
    }
    // Without a bound the ratio stands alone.
    // Each row then shows beside it the run of the same name under the other prefix (the same rows over the
    // game in hardware mode).
    void SetBeside(std::string prefix, std::string besidePrefix, std::string label)
    {
        mPrefix = std::move(prefix);
        mBesidePrefix = std::move(besidePrefix);
        mBesideLabel = std::move(label);
    }
    void PrintFrame(const std::string& name, const char* bound = nullptr) const
    {
        const RunTimes* base = Base();
        const RunTimes* t = Find(name);
        if (base == nullptr || t == nullptr)
            return;
        std::printf("  %-*s %8.1f us, ratio %5.2fx", mWidth, name.c_str(), t->real, t->real / base->real);
        if (bound != nullptr)
            std::printf(" (%s)", bound);
        PrintBeside(name, 1.0, "us");
    }
    void PrintMillis(const std::string& name, const char* bound) const
    {
        if (const RunTimes* t = Find(name))
        {
            std::printf("  %-*s %8.3f ms (%s)", mWidth, name.c_str(), t->real / 1000.0, bound);
            PrintBeside(name, 1000.0, "ms");
        }
    }
    void PrintMicros(const std::string& name, const char* bound) const
    {
        if (const RunTimes* t = Find(name))
        {
            std::printf("  %-*s %8.1f us (%s)", mWidth, name.c_str(), t->real, bound);
            PrintBeside(name, 1.0, "us");
        }
    }

private:
    // Ends the row.
    void PrintBeside(const std::string& name, double divisor, const char* unit) const
    {
        const RunTimes* t = nullptr;
        if (!mPrefix.empty() && name.compare(0, mPrefix.size(), mPrefix) == 0)
            t = Find(mBesidePrefix + name.substr(mPrefix.size()));
        if (t != nullptr)
            std::printf(", %s %9.*f %s", mBesideLabel.c_str(), divisor > 1.0 ? 3 : 1, t->real / divisor,
                        unit);
        std::printf("\n");
    }

    std::string mRepresentative;
    int mWidth;
    std::string mPrefix;
    std::string mBesidePrefix;
    std::string mBesideLabel;
};

// The whole program of a bench with safe and hardware rows: every row under each mode's prefix over a game
// loaded in that mode, then the table. Non-zero when the game did not load in either mode.
inline int RunSafeAndHardware(int argc, char** argv, const std::string& representative, int nameWidth,
                              const std::string& safePrefix, const std::string& hardwarePrefix,
                              const std::function<void(const std::string&)>& addRows,
                              const std::function<void(RatioReporter&)>& printRatios)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(representative, nameWidth);
    const bool safe = RunOverLoadedGame(reporter, true, representative, [&] { addRows(safePrefix); });
    const bool hardware = RunOverLoadedGame(reporter, false, "", [&] { addRows(hardwarePrefix); });
    printRatios(reporter);
    benchmark::Shutdown();
    return safe && hardware ? 0 : 1;
}

} // namespace bench
