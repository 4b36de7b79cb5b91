// The builders of the game screens the game screen itself plays (Classic with the secret bonus game, and
// Speed), of the Zen screen, and the game screen's part of the application's shutdown and focus loss.
#include "engine/gui/GadgetManager.h"
#include "game/GameApp.h"
#include "game/screens/GameInterface.h"

namespace
{

template <class Screen> Screen* BuildGameScreen(GameApp& app)
{
    const bool gameOpen = app.mGameScreen != nullptr;
    app.CloseAllScreens();
    // A game screen closed just now would, deleted an update later, free this one's backdrops, stop its
    // music and close the profile it reads: it goes first.
    if (gameOpen)
        app.mGadgets.Purge();
    auto* screen = new Screen(&app);
    app.mGameScreen = screen;
    app.mGadgets.Add(screen);
    if (app.mContinueSavedGame)
        screen->LoadGame();
    return screen;
}

} // namespace

void GameApp::OpenClassicGame()
{
    BuildGameScreen<GameInterface>(*this);
    // The secret bonus game keeps no table.
    mCurrentHighScores = mClassicMode ? &mPuzzleHighScores : nullptr;
}

void GameApp::OpenSpeedGame()
{
    BuildGameScreen<GameInterface>(*this);
    mCurrentHighScores = &mSpeedHighScores;
}

void GameApp::OpenZenGame()
{
    BuildGameScreen<GameInterface_Zen>(*this);
    // Zen never ends, so it keeps no table.
    mCurrentHighScores = nullptr;
}

void GameApp::SaveGameAtShutdown()
{
    // Once: a later call, after quitting has begun, finds the quit flag set.
    if (mGameScreen != nullptr && !mQuit)
        mGameScreen->SaveGame();
}

void GameApp::PauseGameOnFocusLoss(bool active)
{
    // Becoming active again leaves the pause screen for the player to close.
    if (!active && mGameScreen != nullptr)
        mGameScreen->SetPaused(1);
}
