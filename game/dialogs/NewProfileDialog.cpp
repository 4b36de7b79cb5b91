/*
 * Asks for a name and turns it into a profile. The buttons and the name box report to Notify,
 * which either closes the dialog or lets TakeName check the name; a refused name leaves the dialog
 * open. Once mClosing is set, Notify ignores everything and Update fades the dialog out, ends the
 * modal run if there is one and kills it.
 */
#include "game/dialogs/NewProfileDialog.h"

#include "engine/files/ProfileManager.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Sprite.h"
#include "game/GameApp.h"
#include "game/dialogs/DialogLook.h"
#include "game/dialogs/OKDialog.h"
#include "platform/MessageBox.h"

const char NewProfileDialog::kRefusedChars[] = "~/\\:*?\"<>|.";

NewProfileDialog::NewProfileDialog(GameApp* app) : mApp(app), mProfiles(app->mProfiles)
{
    mTypeName = "NewProfileDialog";
    SetFullScreen();
    mOKButton.SetRect(280, 405, 108, 41);
    mOKButton.SetOwner(this, true);
    mOKButton.SetClickSound(&app->mSoundGameSelect);
    mCancelButton.SetRect(417, 405, 108, 41);
    mCancelButton.SetOwner(this, true);
    mCancelButton.SetClickSound(&app->mSoundGameSelect);

    mNameBox.SetRect(280, 323, 246, 37);
    mNameBox.mBackColor = Color(0.0f, 0.0f, 0.0f, 1.0f);
    mNameBox.mTextColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
    mNameBox.mFont = &app->mBauhaus9316;
    mNameBox.mMargin = 6;
    mNameBox.mCaretSize = Point(4.0f, 25.0f);
    mNameBox.mLimitWidth = true;
    mNameBox.mMaxWidth = kMaxNameWidth;
    mNameBox.SetForbiddenChars(kRefusedChars);
    mNameBox.mOwner = this;
    AddChild(&mNameBox);
    mNameBox.TakeKeyboardFocus();

    // The first profile must be made: there is nothing to go back to.
    if (mProfiles.GetCount() == 0)
    {
        // Disabled, Cancel is also skipped by Draw. OK moves to the middle of the screen: 348 plus
        // half of 104 is 400.
        mCancelButton.mDisabled = true;
        mCancelButton.HandleMouseLeave();
        mCancelButton.SetRect(-1, -1, 0, 0);
        mOKButton.SetRect(348, 405, 104, 31);
    }
}

int NewProfileDialog::RunModal()
{
    mApp->mGadgets.Add(this);
    return DoModal();
}

void NewProfileDialog::ShowOops(const char* text)
{
    mNameBox.DropKeyboardFocus();
    auto* message = new OKDialog(mApp, false);
    message->mPicture = &mApp->mOops;
    message->SetText(text);
    message->RunModal();
    // The modal run above blocks, and the dialog may have begun to close meanwhile; a closing box
    // must not get the keys back.
    if (!mClosing)
        mNameBox.TakeKeyboardFocus();
}

void NewProfileDialog::TakeName()
{
    // Works on a trimmed copy, so " Ann " becomes "Ann" while the box keeps what was typed. A name
    // of blanks alone ends up empty and is refused with a beep.
    String name = mNameBox.mText;
    name.TrimLeft();
    name.TrimRight();
    if (name.Length() == 0)
    {
        plat::Beep();
        mNameBox.SetText("");
        mNameBox.TakeKeyboardFocus();
        return;
    }
    if (mProfiles.Exists(name))
    {
        ShowOops("A profile with this name already exists!  Please choose another name!");
        return;
    }
    // The manager refuses what would break its list or leave the profile's folder (a ',' gets past
    // the box).
    if (!mProfiles.Add(name))
    {
        ShowOops("This name cannot be used for a profile!  Please choose another name!");
        return;
    }
    // On disk before the fade-out: the saved games made under the name must not be orphaned by a crash.
    mProfiles.Save();
    mClosing = true;
}

void NewProfileDialog::Notify(Object* sender)
{
    if (mClosing)
        return;
    if (sender == &mCancelButton)
        mClosing = true;
    else if (sender == &mOKButton || sender == &mNameBox)
        TakeName();
}

void NewProfileDialog::Update()
{
    DialogLook::RaiseBackdrop(mBackdrop);
    if (!mClosing)
        return;
    // The box has its own colours, which the dialog's SetColor does not change, so the fade is
    // written into their alpha.
    mNameBox.mBackColor.a = mFade;
    mNameBox.mTextColor.a = mFade;
    mFade -= DialogLook::kFadeStep;
    if (mFade <= 0.0f)
    {
        // The dialog may also have been added without RunModal, and then there is no modal run to
        // end.
        if (mInModal)
            EndModal(0);
        Kill();
    }
}

void NewProfileDialog::Draw()
{
    if (mApp->mProfilesDialog == nullptr)
        DialogLook::DrawBackdrop(mBackdrop * mFade);
    gGraphics.SetColor(mFade);
    const float h = static_cast<float>(mApp->mDialogBox.mHeight / 2);
    DialogLook::DrawBox(mApp, 0.0f);
    mApp->mNewProfile.DrawCentered(400.0f, h - 80.0f);
    mApp->mBauhaus9316.DrawCentered("Enter your name to\ncreate a new profile", 400.0f, h - 25.0f);
    const Rect& box = mNameBox.mRect;
    // A border of four pixels: the box at 280, 323 of 246 by 37 gets a rectangle from 276, 319 to
    // 530, 364.
    gGraphics.FillRect(box.x - 4.0f, box.y - 4.0f, box.w + 8.0f, box.h + 8.0f);
    DialogLook::DrawFrame(mApp->mProfilesAccept, mOKButton, true, mOKButton.mRect.x, mOKButton.mRect.y);
    if (!mCancelButton.mDisabled)
        DialogLook::DrawFrame(mApp->mProfilesCancel, mCancelButton, true, mCancelButton.mRect.x,
                              mCancelButton.mRect.y);
}
