/*
 * Runs the in-game menu as a modal loop over the game. Resume and main menu end the loop through
 * Notify, while the options button leaves it running and puts another gadget on top. After the
 * loop RunModal either kills the menu or sets mClosing, and then Update fades it and kills it.
 */
#include "game/dialogs/GameMenu.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/SpriteStrip.h"
#include "engine/gui/GadgetManager.h"
#include "game/GameApp.h"
#include "game/dialogs/DialogLook.h"
#include "game/dialogs/Options.h"

namespace
{

void SetupMenuButton(Button& button, Gadget* owner, GameApp* app, int y)
{
    // Half of 267 is 133 in whole pixels, which centres the button on x 400.
    button.SetRect(400 - 133, y, 267, 60);
    button.SetOwner(owner, true);
    button.SetHoverSound(&app->mSoundHilite);
    button.SetClickSound(&app->mSoundGameSelect);
}

} // namespace

GameMenu::GameMenu(GameApp* app) : mApp(app)
{
    mTypeName = "GameMenu";
    SetFullScreen();
    SetupMenuButton(mResumeButton, this, app, 247);
    SetupMenuButton(mOptionsButton, this, app, 319);
    SetupMenuButton(mMainMenuButton, this, app, 389);
}

GameMenu::~GameMenu() = default;

int GameMenu::RunModal()
{
    mApp->mGadgets.Add(this);
    const int result = DoModal();
    if (result == 1 && !mApp->mZenMode)
        Kill();
    else
        mClosing = true;
    return result;
}

void GameMenu::Notify(Object* sender)
{
    if (mClosing)
        return;
    if (sender == &mResumeButton)
        EndModal(0);
    else if (sender == &mMainMenuButton)
        EndModal(1);
    else if (sender == &mOptionsButton)
        OpenOptions();
}

void GameMenu::OpenOptions()
{
    // The menu's own veil already darkens the game.
    auto* options = new Options(mApp);
    options->mDimBackground = false;
    // Options is only added, not run modally from here: the menu's own loop goes on and still
    // waits for one of its two ending buttons.
    mApp->mGadgets.Add(options);
}

void GameMenu::Update()
{
    if (DialogLook::StepPanel(mSlide, mFade, mAlpha, mClosing))
        Kill();
}

void GameMenu::Draw()
{
    // mFade carries the rise and mAlpha the closing fade, so their product serves both phases:
    // 0.76 times 0.5 gives 0.38.
    DialogLook::DrawBackdrop(mFade * mAlpha);
    gGraphics.SetColor(mAlpha);
    DialogLook::DrawBox(mApp, mSlide);
    mApp->mMenu.DrawCentered(400.0f, mSlide + 195.0f);
    // The button rectangles stay at their final place; only the drawing carries the slide.
    DialogLook::DrawFrame(mApp->mGMReturnToGame, mResumeButton, true, mResumeButton.mRect.x,
                          mResumeButton.mRect.y + mSlide);
    DialogLook::DrawFrame(mApp->mGMOptions, mOptionsButton, true, mOptionsButton.mRect.x,
                          mOptionsButton.mRect.y + mSlide);
    DialogLook::DrawFrame(mApp->mGMMainMenu, mMainMenuButton, true, mMainMenuButton.mRect.x,
                          mMainMenuButton.mRect.y + mSlide);
    gGraphics.ResetColor();
}
