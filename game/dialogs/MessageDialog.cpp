/*
 * Runs a text box modally and fades it away afterwards. RunModal hands the dialog to the
 * application's gadgets and blocks in DoModal, while Update raises the veil and Draw paints.
 */
#include "game/dialogs/MessageDialog.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/Sprite.h"
#include "game/GameApp.h"
#include "game/dialogs/DialogLook.h"

MessageDialog::MessageDialog(GameApp* app, bool dimBackground, const char* typeName)
    : mApp(app), mDimBackground(dimBackground), mText("")
{
    mTypeName = typeName;
    SetFullScreen();
}

void MessageDialog::SetText(const String& text)
{
    mText = mApp->mBauhaus9316.WrapText(text, 275.0f);
}

int MessageDialog::RunModal()
{
    mApp->mGadgets.Add(this);
    const int result = DoModal();
    // Set only once the answer is in, so the fade runs in later updates and does not hold up the
    // caller.
    mClosing = true;
    return result;
}

void MessageDialog::Update()
{
    DialogLook::RaiseBackdrop(mBackdrop);
    if (mClosing && DialogLook::StepFade(mFade))
        Kill();
}

void MessageDialog::Draw()
{
    if (mDimBackground)
        DialogLook::DrawBackdrop(mBackdrop * mFade);
    gGraphics.SetColor(mFade);
    DialogLook::DrawBox(mApp, 0.0f);
    if (mPicture != nullptr)
        mPicture->DrawCentered(400.0f, static_cast<float>(200 + mPictureOffset));
    if (mText.Length() > 0)
        mApp->mBauhaus9316.DrawCentered(mText, 400.0f, 240.0f);
}
