#include "game/dialogs/YesNoDialog.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/Sprite.h"
#include "game/GameApp.h"
#include "game/dialogs/DialogLook.h"

YesNoDialog::YesNoDialog(GameApp* app, bool dimBackground)
    : mApp(app), mDimBackground(dimBackground), mText(""), mYesFrames(&app->mYesButton),
      mNoFrames(&app->mNoButton)
{
    mTypeName = "YesNoDialog";
    SetFullScreen();
    DialogLook::SetupButton(mYesButton, this, app, 288, 371, 70);
    DialogLook::SetupButton(mNoButton, this, app, 442, 371, 70);
}

void YesNoDialog::SetText(const String& text)
{
    mText = mApp->mBauhaus9316.WrapText(text, 275.0f);
}

int YesNoDialog::RunModal()
{
    mApp->mGadgets.Add(this);
    const int result = DoModal();
    mClosing = true;
    return result;
}

void YesNoDialog::Notify(Object* sender)
{
    // The answer is given once: a press during the fade-out must not change what the caller was told.
    if (mClosing)
        return;
    if (sender == &mYesButton)
        EndModal(1);
    else if (sender == &mNoButton)
        EndModal(0);
}

void YesNoDialog::Update()
{
    DialogLook::RaiseBackdrop(mBackdrop);
    if (mClosing && DialogLook::StepFade(mFade))
        Kill();
}

void YesNoDialog::Draw()
{
    if (mDimBackground)
        DialogLook::DrawBackdrop(mBackdrop * mFade);
    gGraphics.SetColor(mFade);
    DialogLook::DrawBox(mApp, 0.0f);
    if (mPicture != nullptr)
        mPicture->DrawCentered(400.0f, static_cast<float>(200 + mPictureOffset));
    if (mText.Length() > 0)
        mApp->mBauhaus9316.DrawCentered(mText, 400.0f, 240.0f);
    DialogLook::DrawFrame(*mYesFrames, mYesButton, false, 289.0f, 369.0f);
    DialogLook::DrawFrame(*mNoFrames, mNoButton, false, 443.0f, 370.0f);
}
