// A saved game's bytes through the whole reader: the first byte chooses Classic, Speed, Zen or Vaze Rarudu
// (its value mod 4), the rest is the file. The main menu's check and the screen's load must agree; a loaded
// game holds values in the ranges the checks promise and then plays clean until its board has been at rest a
// while (200 updates at most).
#include "engine/App.h"
#include "engine/files/IOBuffer.h"
#include "game/GameApp.h"
#include "game/board/Board.h"
#include "game/screens/GameInterface.h"
#include "game/screens/GameInterface_Rarudu.h"
#include "game/screens/GameInterface_Zen.h"
#include "game/screens/SavedGame.h"
#include "platform/System.h"
#include "tests/fuzz/BareGame.h"
#include "tests/fuzz/FuzzInput.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

int FuzzInput(const uint8_t* data, size_t size)
{
    // A Zen save carries its picture: up to 300 x 200 pixels of four bytes.
    if (size < 1 || size > 300000)
        return 0;
    GameApp* game = fuzz_support::FreshBareGame(1);
    const int mode = data[0] % 4;
    game->mClassicMode = mode == 0;
    game->mSpeedMode = mode == 1;
    game->mZenMode = mode == 2;
    game->mRaruduMode = mode == 3;

    IOBuffer bytes;
    bytes.SetData(data + 1, static_cast<int>(size - 1));
    const SavedGame::Body body = game->mZenMode      ? SavedGame::Body::ZenExtras
                                 : game->mRaruduMode ? SavedGame::Body::RaruduExtras
                                                     : SavedGame::Body::Board;
    const bool examined = SavedGame::Examine(bytes, game->mSaveVersion, body) == SavedGame::Verdict::Good;

    // A screen for each mode (Classic and Speed screens are set up for their mode when made).
    static fuzz_support::SpareScreen<GameInterface> classic;
    static fuzz_support::SpareScreen<GameInterface> speed;
    static fuzz_support::SpareScreen<GameInterface_Zen> zen;
    static fuzz_support::SpareScreen<GameInterface_Rarudu> rarudu;
    GameInterface* spare = mode == 0   ? classic.Get(game)
                           : mode == 1 ? speed.Get(game)
                           : mode == 2 ? static_cast<GameInterface*>(zen.Get(game))
                                       : rarudu.Get(game);
    bytes.Rewind();
    const bool loaded = spare->LoadFrom(bytes);
    if (loaded != examined)
        std::abort();
    game->mGameScreen = nullptr;
    if (loaded)
    {
        GameInterface* screen = mode == 0   ? classic.Take()
                                : mode == 1 ? speed.Take()
                                : mode == 2 ? static_cast<GameInterface*>(zen.Take())
                                            : rarudu.Take();
        game->mGameScreen = screen;
        gRandom.Seed(static_cast<int>(size));
        if (screen->mLevel < 1 || screen->mScrambles < 0 || screen->mScrambles > 3 ||
            !(screen->mCapacity >= 1.0f) || !std::isfinite(screen->mFill) || screen->mFill < 0.0f)
            std::abort();
        if (auto* zen = dynamic_cast<GameInterface_Zen*>(screen))
            if (zen->mBarIndex < 0 || zen->mBarIndex > GameInterface_Zen::kBars || zen->mCharms < 0 ||
                zen->mPicture.mWidth > GameInterface_Zen::kPictureWidth ||
                zen->mPicture.mHeight > GameInterface_Zen::kPictureHeight)
                std::abort();
        fuzz_support::RunUntilAtRest(*screen->mBoard, 200, [&] { screen->Tick(); });
        delete screen;
        game->mGameScreen = nullptr;
        fuzz_support::DeleteOpenedGadgets(game);
    }
    plat::SetClock(nullptr);
    return 0;
}
