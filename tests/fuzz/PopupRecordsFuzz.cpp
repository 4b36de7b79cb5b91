// Bytes as the level-up's and the no-moves popup's parts of a saved game, each loaded into a fresh popup
// over a game screen: a record that is taken saves back to the same bytes, and the popup then runs its
// course (or 600 updates) clean.
#include "engine/App.h"
#include "engine/files/IOBuffer.h"
#include "engine/gui/GadgetManager.h"
#include "game/GameApp.h"
#include "game/board/Board.h"
#include "game/dialogs/Levelup.h"
#include "game/dialogs/NoMoves.h"
#include "game/screens/GameInterface.h"
#include "platform/System.h"
#include "tests/fuzz/BareGame.h"
#include "tests/fuzz/FuzzInput.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{

template <class Popup> void Check(GameInterface* host, const uint8_t* data, size_t size, int recordSize)
{
    auto* popup = new Popup(host);
    IOBuffer in;
    in.SetData(data, static_cast<int>(size));
    if (popup->LoadState(in))
    {
        IOBuffer out;
        popup->SaveState(out);
        if (out.mSize != recordSize || std::memcmp(out.mData, data, static_cast<size_t>(recordSize)) != 0)
            std::abort();
        for (int i = 0; i < 600 && !popup->mKilled; ++i)
        {
            gApp->mUpdateCount++;
            host->Tick();
            popup->Update();
        }
    }
    delete popup;
}

} // namespace

int FuzzInput(const uint8_t* data, size_t size)
{
    if (size > 256)
        return 0;
    GameApp* game = fuzz_support::FreshBareGame(static_cast<int>(size));
    game->mClassicMode = true;
    // The first byte chooses the scrambles held, so both of the no-moves popup's roads are taken.
    const int scrambles = size > 0 ? data[0] % 3 : 0;
    auto* host = new GameInterface(game);
    game->mGameScreen = host;
    host->mScrambles = scrambles;
    host->mFill = 60.0f;
    Check<Levelup>(host, data, size, LevelupRecord::kSize);
    Check<NoMoves>(host, data, size, NoMovesRecord::kSize);
    // A game-over screen the no-moves popup may have opened.
    while (game->mGadgets.mList.mCount > 0)
    {
        auto* g = game->mGadgets.mList.Get<Gadget>(0);
        game->mGadgets.Remove(g);
        delete g;
    }
    game->mGameOverScreen = nullptr;
    delete host;
    game->mGameScreen = nullptr;
    plat::SetClock(nullptr);
    return 0;
}
