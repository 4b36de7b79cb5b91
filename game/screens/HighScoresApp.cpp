/*
 * Closes whichever screens are open, then shows a fresh high-score table.
 */
#include "engine/gui/GadgetManager.h"
#include "game/GameApp.h"
#include "game/screens/HighScores.h"

void GameApp::OpenHighScores()
{
    CloseAllScreens();
    mHighScoresScreen = new HighScores(this);
    mGadgets.Add(mHighScoresScreen);
}
