/*
 * Adds the single button to the shared message; its click ends the modal run with 1, and mClosing
 * blocks further clicks during the fade.
 */
#include "game/dialogs/OKDialog.h"

#include "game/GameApp.h"
#include "game/dialogs/DialogLook.h"

OKDialog::OKDialog(GameApp* app, bool dimBackground) : MessageDialog(app, dimBackground, "OKDialog")
{
    DialogLook::SetupButton(mOKButton, this, app, 365, 371, 70);
}

void OKDialog::Notify(Object* sender)
{
    if (!mClosing && sender == &mOKButton)
        EndModal(1);
}

void OKDialog::Draw()
{
    MessageDialog::Draw();
    DialogLook::DrawFrame(mApp->mOKButton, mOKButton, false, 365.0f, 369.0f);
}
