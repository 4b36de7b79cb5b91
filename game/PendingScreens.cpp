// Screens whose classes are not part of the game yet: switching to one shows the main menu, so a menu that
// disabled itself for the switch is never left on screen. Each builder leaves this file when its screen
// arrives.
#include "game/GameApp.h"

void GameApp::OpenZenGame()
{
    OpenMainMenu();
}
void GameApp::OpenRaruduGame()
{
    OpenMainMenu();
}
void GameApp::OpenTrophyRoom()
{
    OpenMainMenu();
}
void GameApp::OpenTrophyRoomOverGame()
{
    OpenMainMenu();
}
void GameApp::ReturnToGame()
{
    OpenMainMenu();
}
void GameApp::OpenDance()
{
    OpenMainMenu();
}
