#include "game/screens/MainMenu.h"

#include "game/GameApp.h"

MainMenu::MainMenu(GameApp* app) : mApp(app)
{
    mTypeName = "MainMenu";
    SetFullScreen();
}

MainMenu::~MainMenu()
{
    mEffects.DeleteAll();
}

void MainMenu::Update() {}

void MainMenu::Draw() {}

void MainMenu::DrawOverlay() {}

void MainMenu::Notify(Object*) {}

bool MainMenu::HasValidSavedGame(const String&)
{
    return false;
}

void MainMenu::UpdateWelcomeText() {}

void MainMenu::UpdateHoverIndex() {}
