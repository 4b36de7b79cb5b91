/*
 * Shows the notice in a modal loop that OK ends with 1. RunModal then sets mClosing, and the
 * following updates fade the panel and kill it.
 */
#include "game/dialogs/GameWillBeSaved.h"

#include "engine/graphics/Graphics.h"
#include "engine/gui/GadgetManager.h"
#include "game/GameApp.h"
#include "game/dialogs/DialogLook.h"

GameWillBeSaved::GameWillBeSaved(GameApp* app) : mApp(app)
{
    mTypeName = "GameWillBeSaved";
    SetFullScreen();
    DialogLook::SetupButton(mOkButton, this, app, 365, 371, 70);
    mText = app->mBauhaus9316.WrapText(
        "Next time you play, you can choose to continue from where you left off.", 250.0f);
}

GameWillBeSaved::~GameWillBeSaved() = default;

int GameWillBeSaved::RunModal()
{
    mApp->mGadgets.Add(this);
    const int result = DoModal();
    mClosing = true;
    return result;
}

void GameWillBeSaved::Notify(Object* sender)
{
    if (!mClosing && sender == &mOkButton)
        EndModal(1);
}

void GameWillBeSaved::Update()
{
    // mSlide starts at 0 and stays there unless the caller sets it. mFade starts at 1, above the
    // veil's limit, so the first step brings it to 0.76.
    if (DialogLook::StepPanel(mSlide, mFade, mAlpha, mClosing))
        Kill();
}

void GameWillBeSaved::Draw()
{
    DialogLook::DrawBackdrop(mFade * mAlpha);
    gGraphics.SetColor(mAlpha);
    DialogLook::DrawBox(mApp, mSlide);
    mApp->mGameSaved.DrawCentered(400.0f, mSlide + 195.0f);
    mApp->mBauhaus9316.DrawCentered(mText, 400.0f, mSlide + 250.0f);
    DialogLook::DrawFrame(mApp->mOKButton, mOkButton, false, 365.0f, mSlide + 369.0f);
    gGraphics.ResetColor();
}
