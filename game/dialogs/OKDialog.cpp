#include "game/dialogs/OKDialog.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/Sprite.h"
#include "game/GameApp.h"
#include "game/dialogs/DialogLook.h"

OKDialog::OKDialog(GameApp* app, bool dimBackground) : mApp(app), mDimBackground(dimBackground), mText("")
{
    mTypeName = "OKDialog";
    SetFullScreen();
    DialogLook::SetupButton(mOKButton, this, app, 365, 371, 70);
}

void OKDialog::SetText(const String& text)
{
    mText = mApp->mBauhaus9316.WrapText(text, 275.0f);
}

int OKDialog::RunModal()
{
    mApp->mGadgets.Add(this);
    const int result = DoModal();
    mClosing = true;
    return result;
}

void OKDialog::Notify(Object* sender)
{
    if (!mClosing && sender == &mOKButton)
        EndModal(1);
}

void OKDialog::Update()
{
    DialogLook::RaiseBackdrop(mBackdrop);
    if (mClosing && DialogLook::StepFade(mFade))
        Kill();
}

void OKDialog::Draw()
{
    if (mDimBackground)
        DialogLook::DrawBackdrop(mBackdrop * mFade);
    gGraphics.SetColor(mFade);
    DialogLook::DrawBox(mApp, 0.0f);
    if (mPicture != nullptr)
        mPicture->DrawCentered(400.0f, 200.0f);
    if (mText.Length() > 0)
        mApp->mBauhaus9316.DrawCentered(mText, 400.0f, 240.0f);
    DialogLook::DrawFrame(mApp->mOKButton, mOKButton, false, 365.0f, 369.0f);
}
