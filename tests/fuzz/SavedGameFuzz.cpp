// A saved game's bytes through the whole reader: the first byte chooses Classic, Speed, Zen or Vaze Rarudu
// (its value mod 4), the rest is the file. The main menu's check and the screen's load must agree; a loaded
// game holds values in the ranges the checks promise and then plays 200 updates clean.
#include "engine/App.h"
#include "engine/files/IOBuffer.h"
#include "game/GameApp.h"
#include "game/board/Board.h"
#include "game/screens/GameInterface.h"
#include "game/screens/GameInterface_Rarudu.h"
#include "game/screens/GameInterface_Zen.h"
#include "game/screens/SavedGame.h"
#include "platform/MessageBox.h"
#include "platform/System.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A Zen save carries its picture: up to 300 x 200 pixels of four bytes.
    if (size < 1 || size > 300000)
        return 0;
    static plat::ManualClock clock(1000);
    plat::SetClock(&clock);
    // The Zen screen's missing pictures are answered, never shown.
    plat::MessageBoxRecorder boxes;
    auto* game = new GameApp();
    game->mRandomGlasses = false;
    const int mode = data[0] % 4;
    game->mClassicMode = mode == 0;
    game->mSpeedMode = mode == 1;
    game->mZenMode = mode == 2;
    game->mRaruduMode = mode == 3;
    Board::ResetSharedState();

    IOBuffer bytes;
    bytes.SetData(data + 1, static_cast<int>(size - 1));
    const SavedGame::Body body = game->mZenMode      ? SavedGame::Body::ZenExtras
                                 : game->mRaruduMode ? SavedGame::Body::RaruduExtras
                                                     : SavedGame::Body::Board;
    const bool examined = SavedGame::Examine(bytes, game->mSaveVersion, body) == SavedGame::Verdict::Good;

    GameInterface* screen = game->mZenMode      ? new GameInterface_Zen(game)
                            : game->mRaruduMode ? new GameInterface_Rarudu(game)
                                                : new GameInterface(game);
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
        if (auto* zen = dynamic_cast<GameInterface_Zen*>(screen))
            if (zen->mBarIndex < 0 || zen->mBarIndex > GameInterface_Zen::kBars || zen->mCharms < 0 ||
                zen->mPicture.mWidth > GameInterface_Zen::kPictureWidth ||
                zen->mPicture.mHeight > GameInterface_Zen::kPictureHeight)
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
