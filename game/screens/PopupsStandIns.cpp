// Stand-ins for what the popups and the high-score screens use of the game screen and the application
// before those declare it themselves. Each does the least that keeps the callers' contracts.
#include "engine/Audio.h"
#include "engine/DebugLog.h"
#include "engine/GadgetManager.h"
#include "game/GameApp.h"
#include "game/board/Board.h"
#include "game/dialogs/Levelup.h"
#include "game/dialogs/NoMoves.h"
#include "game/dialogs/PauseScreen.h"
#include "game/screens/GameInterface.h"
#include "game/screens/HighScores.h"

void GameInterface::StartNextLevel()
{
    mScoreStates.clear();
}

void GameInterface::SetPaused(int mode)
{
    const bool pause = mode == -1 ? !IsPaused() : mode != 0;
    if (mBoard != nullptr)
        mBoard->SetHoverPiece(nullptr);
    if (pause == IsPaused())
        return;
    gAudio.Activate(!pause);
    Object* parts[3] = {this, mNoMovesPopup, mLevelupPopup};
    for (Object* o : parts)
        if (o != nullptr)
        {
            if (pause)
                o->Pause();
            else
                o->Resume();
        }
    if (pause && mApp != nullptr)
        mApp->mGadgets.Add(new PauseScreen(mApp));
}

void GameApp::GotoHighScores()
{
    gDebugLog.Log("GameApp: no transition to the high scores yet");
}

void GameApp::GotoMainMenu()
{
    gDebugLog.Log("GameApp: no transition to the main menu yet");
}

void GameApp::CloseAllScreens()
{
    Gadget* screens[3] = {mGameOverScreen, mGameScreen, mHighScoresScreen};
    for (Gadget* g : screens)
        if (g != nullptr)
            g->Kill();
    mGameOverScreen = nullptr;
    mGameScreen = nullptr;
    mHighScoresScreen = nullptr;
    mCurrentHighScores = nullptr;
}
