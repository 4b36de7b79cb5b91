// The builders of the game screens the game screen itself plays (Classic with the secret bonus game, and
// Speed) and the game screen's part of the application's shutdown, focus loss and destruction.
#include "engine/GadgetManager.h"
#include "game/GameApp.h"
#include "game/screens/GameInterface.h"

namespace
{

GameInterface* BuildGameScreen(GameApp& app)
{
    app.CloseAllScreens();
    auto* screen = new GameInterface(&app);
    app.mGameScreen = screen;
    app.mGadgets.Add(screen);
    if (app.mContinueSavedGame)
        screen->LoadGame();
    return screen;
}

} // namespace

void GameApp::OpenClassicGame()
{
    BuildGameScreen(*this);
    // The secret bonus game keeps no table.
    mCurrentHighScores = mClassicMode ? &mPuzzleHighScores : nullptr;
}

void GameApp::OpenSpeedGame()
{
    BuildGameScreen(*this);
    mCurrentHighScores = &mSpeedHighScores;
}

void GameApp::CloseAllScreens()
{
    if (mGameOverScreen != nullptr)
    {
        mGameOverScreen->Kill();
        mGameOverScreen = nullptr;
    }
    if (mGameScreen != nullptr)
    {
        mGameScreen->Kill();
        mGameScreen = nullptr;
    }
    mCurrentHighScores = nullptr;
}

void GameApp::GotoMainMenu() {}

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

void GameApp::HandBackGameScreen()
{
    // The game screen's effects reach this object's sounds and pictures as they are deleted (a flying eye
    // stops the chirp loop and plays the bottle sound): the screen goes while those still exist, not with
    // the engine's gadgets after them. One set aside for the Trophy Room is handed back first.
    if (mGameScreen == nullptr)
        return;
    if (mGadgets.mList.Find(mGameScreen) < 0)
        mGadgets.Add(mGameScreen);
    mGameScreen->Kill();
    mGameScreen = nullptr;
    mGadgets.Purge();
}
