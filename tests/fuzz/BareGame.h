// What the targets that build a game screen share: one bare game object for the process (no window, no
// device, as the board tests run it), put back before each input to what its screens can tell apart, so an
// input's outcome never hangs on the inputs before it.
#pragma once

#include "engine/App.h"
#include "engine/base/Point.h"
#include "engine/base/Random.h"
#include "engine/graphics/Graphics.h"
#include "engine/gui/GadgetManager.h"
#include "game/GameApp.h"
#include "game/board/Board.h"
#include "platform/System.h"
#include "tests/fuzz/FuzzInput.h"

namespace fuzz_support
{

// The texture limits Graphics gives CPU surfaces when a display opens without a device. A bare game opens
// none, and with its limits of 0 every texel of a picture a screen composes (the level number) became a
// texture of its own.
inline void UseSurfaceTextureLimits()
{
    gGraphics.mMinTextureSize = Point(1.0f, 1.0f);
    gGraphics.mMaxTextureSize = Point(32767.0f, 32767.0f);
    gGraphics.mMaxTextureAspect = 2048.0f;
}

// The game, with no screen, no mode, the clock at 1000 ms, the generator seeded with seed and no file in the
// data folder (a game screen keeps the profile's totals and trophies there when it closes). Made at the
// first call and kept to the end: the engine's singletons it reaches in its destructor go first.
inline GameApp* FreshBareGame(int seed)
{
    static plat::ManualClock clock(1000);
    static GameApp* game = nullptr;
    clock.Set(1000);
    plat::SetClock(&clock);
    UseSurfaceTextureLimits();
    ClearDataFolder();
    if (game == nullptr)
        game = new GameApp();
    game->mRandomGlasses = false;
    game->mClassicMode = false;
    game->mSpeedMode = false;
    game->mZenMode = false;
    game->mRaruduMode = false;
    game->mGlimmerjigMode = false;
    game->mExpert = false;
    game->mGameScreen = nullptr;
    game->mGameOverScreen = nullptr;
    game->mScreenShake = 0.0f;
    game->mUpdateCount = 0;
    gRandom.Seed(seed);
    Board::ResetSharedState();
    return game;
}

// A screen of one kind kept from input to input while it refuses what it is asked to load: a refused load
// changes nothing, so it stays as good as new, and most inputs are refused. It is made with the generator
// seeded 1, the same whichever input makes it; the input that takes it seeds the generator itself.
template <class Screen> class SpareScreen
{
public:
    // The spare, made now when there is none (the modes it is for set).
    Screen* Get(GameApp* game)
    {
        if (mScreen == nullptr)
        {
            gRandom.Seed(1);
            mScreen = new Screen(game);
        }
        game->mGameScreen = mScreen;
        return mScreen;
    }
    // The spare took its load: it is the input's to play and delete; the next input gets a new one.
    Screen* Take()
    {
        Screen* screen = mScreen;
        mScreen = nullptr;
        return screen;
    }

private:
    Screen* mScreen = nullptr;
};

// Deletes what a screen opened over itself once the screen is gone: its popups, killed with it, and a
// game-over screen. The bare game's gadget manager never runs to delete them, so they would pile up from
// input to input, and every input that left one behind would send libFuzzer into a leak check.
inline void DeleteOpenedGadgets(GameApp* game)
{
    game->mGadgets.Purge();
    while (game->mGadgets.mList.mCount > 0)
    {
        auto* gadget = game->mGadgets.mList.Get<Gadget>(0);
        game->mGadgets.Remove(gadget);
        delete gadget;
    }
    game->mGameOverScreen = nullptr;
}

// Nothing falls, glides, settles or waits, no scramble runs and no cell is empty.
inline bool AtRest(const Board& board)
{
    return board.BusyCount() == 0 && board.mScrambler == nullptr && !board.mRowsSettling &&
           !board.mColumnsSettling && board.mFalling.empty() && !board.HasEmptyCell();
}

// Updates a loaded game on: until its board has been at rest for 20 updates (timers the record set, such
// as the moods', run on that long), at most limit. Past that a settled board only repeats itself, and the
// search is better spent on the next input.
template <class Update> void RunUntilAtRest(const Board& board, int limit, Update update)
{
    int calm = 0;
    for (int i = 0; i < limit && calm < 20; ++i)
    {
        gApp->mUpdateCount++;
        update();
        calm = AtRest(board) ? calm + 1 : 0;
    }
}

} // namespace fuzz_support
