// A saved game's bytes through the whole reader: the first byte chooses Classic (even) or Speed (odd), the
// rest is the file. The main menu's check and the screen's load must agree; a loaded game holds values in
// the ranges the checks promise and then plays 200 updates clean.
#include "engine/App.h"
#include "engine/IOBuffer.h"
#include "game/GameApp.h"
#include "game/board/Board.h"
#include "game/screens/GameInterface.h"
#include "game/screens/SavedGame.h"
#include "platform/System.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 8192)
        return 0;
    static plat::ManualClock clock(1000);
    plat::SetClock(&clock);
    auto* game = new GameApp();
    game->mRandomGlasses = false;
    game->mClassicMode = (data[0] & 1) == 0;
    game->mSpeedMode = !game->mClassicMode;
    Board::ResetSharedState();

    IOBuffer bytes;
    bytes.SetData(data + 1, static_cast<int>(size - 1));
    const bool examined =
        SavedGame::Examine(bytes, game->mSaveVersion, SavedGame::Body::Board) == SavedGame::Verdict::Good;

    auto* screen = new GameInterface(game);
    game->mGameScreen = screen;
    bytes.Rewind();
    const bool loaded = screen->LoadFrom(bytes);
    if (loaded != examined)
        std::abort();
    if (loaded)
    {
        if (screen->mLevel < 1 || screen->mScrambles < 0 || screen->mScrambles > 3 ||
            !(screen->mCapacity >= 1.0f) || !std::isfinite(screen->mFill) || screen->mFill < 0.0f)
            std::abort();
        for (int i = 0; i < 200; ++i)
        {
            game->mUpdateCount++;
            screen->Tick();
        }
    }
    delete screen;
    game->mGameScreen = nullptr;
    delete game;
    plat::SetClock(nullptr);
    return 0;
}
