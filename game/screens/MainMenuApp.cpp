// Main menu: stand-in starters until the application's screen switching lands.
#include "game/GameApp.h"

void GameApp::GotoClassicGame() {}
void GameApp::GotoZenGame() {}
void GameApp::GotoSpeedGame() {}
void GameApp::GotoRaruduGame() {}
void GameApp::GotoHighScores() {}
void GameApp::GotoTrophyRoom() {}
