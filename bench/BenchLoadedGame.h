// The real game loaded headless for a benchmark: the generated tree copied into a folder of its own,
// the offscreen display in safe mode at 32 bits, the null sound output and a manual clock; the loader run
// to its end.
#pragma once

#include "bench/softrender/RepresentativeFrame.h"
#include "engine/GadgetManager.h"
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/Transition.h"
#include "platform/Display.h"
#include "platform/Files.h"
#include "platform/Sound.h"
#include "platform/System.h"
#include "platform/Window.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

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

// Quits and deletes the game, waiting for its loader, and lets go of the display.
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
// closed go as the manager's next updates take them.
inline void TimeSwitchNow(benchmark::State& state, GameApp* game, plat::ManualClock& clock, ScreenId screen)
{
    for (auto _ : state)
    {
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

} // namespace bench
