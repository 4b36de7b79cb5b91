/*
 * Asks for the difficulty in a modal loop: a button's Notify ends the loop with its number,
 * RunModal then sets mClosing, and Update fades the dialog until it kills itself. The fade
 * therefore plays after RunModal has returned its answer. The slide moves only the drawing,
 * through the graphics offset.
 */
#include "game/dialogs/DifficultyDialog.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/Sprite.h"
#include "game/GameApp.h"
#include "game/dialogs/DialogLook.h"

DifficultyDialog::DifficultyDialog(GameApp* app, bool slideIn)
    : mApp(app), mBackdrop(slideIn ? 0.0f : DialogLook::kBackdropFull),
      mSlide(slideIn ? DialogLook::kSlideStart : 0.0f)
{
    mTypeName = "DifficultyDialog";
    SetFullScreen();
    DialogLook::SetupButton(mCasualButton, this, app, 284, 339, 106);
    DialogLook::SetupButton(mExpertButton, this, app, 410, 339, 106);
    mText = app->mBauhaus9316.WrapText("Choose your game difficulty!", 265.0f);
}

int DifficultyDialog::RunModal()
{
    mApp->mGadgets.Add(this);
    const int result = DoModal();
    mClosing = true;
    return result;
}

void DifficultyDialog::Notify(Object* sender)
{
    // Once the answer is given the modal loop is over, so a click during the fade must not end it
    // again.
    if (mClosing)
        return;
    if (sender == &mCasualButton)
        EndModal(0);
    else if (sender == &mExpertButton)
        EndModal(1);
}

void DifficultyDialog::Update()
{
    DialogLook::RaiseBackdrop(mBackdrop);
    if (mClosing && DialogLook::StepFade(mFade))
        Kill();
    DialogLook::StepSlide(mSlide);
}

void DifficultyDialog::Draw()
{
    if (mDimBackground)
        DialogLook::DrawBackdrop(mBackdrop * mFade);
    // The slide shifts everything drawn below, so the old offset is kept here and put back at the
    // end for whatever is drawn next.
    const float offsetY = gGraphics.mOffsetY;
    gGraphics.Translate(0.0f, mSlide);
    gGraphics.SetColor(mFade);
    DialogLook::DrawBox(mApp, 0.0f);
    mApp->mDifficulty.DrawCentered(400.0f, 200.0f);
    if (mText.Length() > 0)
        mApp->mBauhaus9316.DrawCentered(mText, 400.0f, 250.0f);
    DialogLook::DrawFrameCentered(mApp->mCasualButton, mCasualButton, true, 337.0f, 392.0f);
    DialogLook::DrawFrameCentered(mApp->mExpertButton, mExpertButton, true, 462.0f, 392.0f);
    gGraphics.mOffsetY = offsetY;
}
