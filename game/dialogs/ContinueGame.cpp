/*
 * Asks a two-button question modally: Notify turns a click into the modal result, RunModal returns
 * it, and Update moves the dialog in and later fades it out.
 */
#include "game/dialogs/ContinueGame.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/Sprite.h"
#include "game/GameApp.h"
#include "game/dialogs/DialogLook.h"

ContinueGame::ContinueGame(GameApp* app) : mApp(app)
{
    mTypeName = "ContinueGame";
    SetFullScreen();
    // Draw centres the pictures on these buttons: 283 + 40 = 323 and 355 + 40 = 395.
    DialogLook::SetupButton(mContinueButton, this, app, 283, 355, 80);
    DialogLook::SetupButton(mNewGameButton, this, app, 437, 355, 80);
    mText = app->mBauhaus9316.WrapText(
        "Continue your last game?  If you don't, your saved game will be lost.", 250.0f);
}

int ContinueGame::RunModal()
{
    mApp->mGadgets.Add(this);
    const int result = DoModal();
    // From here Notify ignores further clicks and Update starts the fade, which ends in Kill
    // unless the answer was 0.
    mClosing = true;
    if (result == 0)
        Kill();
    return result;
}

void ContinueGame::Notify(Object* sender)
{
    if (mClosing)
        return;
    if (sender == &mContinueButton)
        EndModal(1);
    else if (sender == &mNewGameButton)
        EndModal(0);
}

void ContinueGame::Update()
{
    DialogLook::StepSlide(mSlide);
    DialogLook::RaiseBackdrop(mBackdrop);
    if (mClosing && DialogLook::StepFade(mFade))
        Kill();
}

void ContinueGame::Draw()
{
    DialogLook::DrawBackdrop(mBackdrop * mFade);
    gGraphics.SetColor(mFade);
    DialogLook::DrawBox(mApp, mSlide);
    mApp->mContinueDialog.DrawCentered(400.0f, 190.0f + mSlide);
    if (mText.Length() > 0)
        mApp->mBauhaus9316.DrawCentered(mText, 400.0f, 250.0f + mSlide);
    // The saved offset is put back exactly, so the slide does not leak into later drawing.
    const float offsetY = gGraphics.mOffsetY;
    gGraphics.Translate(0.0f, mSlide);
    DialogLook::DrawFrameCentered(mApp->mContinueGameButton, mContinueButton, true, 323.0f, 395.0f);
    DialogLook::DrawFrameCentered(mApp->mNewGameButton, mNewGameButton, true, 477.0f, 395.0f);
    gGraphics.mOffsetY = offsetY;
}
