#include "game/dialogs/YesNoDialog.h"

#include "game/GameApp.h"
#include "game/dialogs/DialogLook.h"

YesNoDialog::YesNoDialog(GameApp* app, bool dimBackground)
    : MessageDialog(app, dimBackground, "YesNoDialog"), mYesFrames(&app->mYesButton),
      mNoFrames(&app->mNoButton)
{
    DialogLook::SetupButton(mYesButton, this, app, 288, 371, 70);
    DialogLook::SetupButton(mNoButton, this, app, 442, 371, 70);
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

void YesNoDialog::Draw()
{
    MessageDialog::Draw();
    DialogLook::DrawFrame(*mYesFrames, mYesButton, false, 289.0f, 369.0f);
    DialogLook::DrawFrame(*mNoFrames, mNoButton, false, 443.0f, 370.0f);
}
