/*
 * Covers the whole screen, takes the keyboard, and on a click or key goes through Resume, which
 * removes the cover, unpauses the game and gives the keyboard back to it.
 */
#include "game/dialogs/PauseScreen.h"

#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/screens/GameInterface.h"
#include "platform/Window.h"

PauseScreen::PauseScreen(GameApp* app) : mApp(app)
{
    mTypeName = "PauseScreen";
    TakeKeyboardFocus();
    SetFullScreen();
    // Drawn and shown at once, even while the window is inactive and the loop sleeps.
    plat::InvalidateWindow(app->mWindow);
}

PauseScreen::~PauseScreen() = default;

void PauseScreen::Resume()
{
    Kill();
    // Without a game screen there is nothing to unpause and the cover just goes.
    if (GameInterface* screen = mApp->mGameScreen)
    {
        screen->SetPaused(0);
        screen->TakeKeyboardFocus();
    }
}

void PauseScreen::ButtonDown(int, int, int)
{
    Resume();
}

void PauseScreen::KeyChar(int)
{
    Resume();
}

void PauseScreen::Draw()
{
    // Darkens the picture to a quarter of its brightness, then lays the solid band from 225 to 375
    // behind the text.
    gGraphics.SetColor(0.0f, 0.0f, 0.0f, 0.75f);
    gGraphics.FillRect(0.0f, 0.0f, 800.0f, 600.0f);
    gGraphics.SetColor(0.0f, 0.0f, 0.0f, 1.0f);
    gGraphics.FillRect(0.0f, 225.0f, 800.0f, 150.0f);
    gGraphics.ResetColor();
    mApp->mBauhaus9336.DrawCentered("GAME PAUSED", 400.0f, 260.0f);
    mApp->mBauhaus9316.DrawCentered("Click or press any key to resume", 400.0f, 305.0f);
}
