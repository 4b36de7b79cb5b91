/*
 * Shows the profile list through a window of four rows and changes it by way of the shared
 * ProfileManager. RunModal adds the gadget, waits, and kills it. Meanwhile Notify moves mSelected
 * or calls on the manager, and Update picks up the manager's mChanged flag and runs the fade that
 * ends the modal run. ClampScroll derives mTopRow from the selection, and RefreshRows then sets
 * which row buttons can be pressed, so they are called in that order.
 */
#include "game/dialogs/ProfilesDialog.h"

#include "engine/files/ProfileManager.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Sprite.h"
#include "game/GameApp.h"
#include "game/dialogs/DialogLook.h"
#include "game/dialogs/NewProfileDialog.h"
#include "game/dialogs/OKDialog.h"
#include "game/dialogs/YesNoDialog.h"
#include "platform/Messages.h"

#include <algorithm>

namespace
{

void SetupFramed(Button& button, Gadget* owner, GameApp* app, int x, int y)
{
    button.SetRect(x, y, 108, 41);
    button.SetOwner(owner, true);
    button.SetClickSound(&app->mSoundGameSelect);
}

void SetupScroll(Button& button, Gadget* owner, GameApp* app, int y)
{
    button.SetRect(510, y, 40, 30);
    button.mClickOnPress = true;
    button.SetOwner(owner, true);
    button.SetClickSound(&app->mSoundClick);
}

// Draw hangs the title, the heading and the list's box on this value, while the buttons and names
// have fixed coordinates. A dialog picture of another height would move them apart.
int HalfBoxHeight(GameApp* app)
{
    return app->mDialogBox.mHeight / 2;
}

} // namespace

ProfilesDialog::ProfilesDialog(GameApp* app) : mApp(app), mProfiles(app->mProfiles)
{
    app->mProfilesDialog = this;
    mTypeName = "ProfilesDialog";
    SetFullScreen();
    SetupFramed(mNewButton, this, app, 285, 372);
    SetupFramed(mDeleteButton, this, app, 397, 372);
    SetupFramed(mAcceptButton, this, app, 285, 415);
    SetupFramed(mCancelButton, this, app, 397, 415);
    for (int i = 0; i < kRows; ++i)
    {
        Button& row = mRowButtons[i];
        row.SetRect(277, 273 + 20 * i, 222, 20);
        row.mClickOnPress = true;
        row.SetOwner(this, true);
    }
    SetupScroll(mScrollUpButton, this, app, 259);
    SetupScroll(mScrollDownButton, this, app, 336);
    // May be -1 when no profile is current. mTopRow is still 0 here; a selection further down is
    // brought into view by the ClampScroll call in Draw.
    mSelected = mProfiles.GetCurrentIndex();
    RefreshRows();
}

ProfilesDialog::~ProfilesDialog()
{
    // The entry is cleared just when it still points here, so that another dialog registered since
    // then keeps its place.
    if (mApp->mProfilesDialog == this)
        mApp->mProfilesDialog = nullptr;
    mProfiles.Save();
    // A dialog put up while the application goes would never be deleted.
    if (mProfiles.GetCurrentIndex() < 0 && !mApp->mQuit)
        mApp->mGadgets.Add(new NewProfileDialog(mApp));
}

// The run ends through EndModal in Update, which passes 0 in both places, so the result does not
// tell Accept from Cancel.
int ProfilesDialog::RunModal()
{
    mApp->mGadgets.Add(this);
    const int result = DoModal();
    Kill();
    return result;
}

void ProfilesDialog::RefreshRows()
{
    const int count = mProfiles.GetCount();
    for (int i = 0; i < kRows; ++i)
    {
        Button& row = mRowButtons[i];
        if (mTopRow + i < count)
        {
            row.mDisabled = false;
        }
        else
        {
            // Draw highlights a row under the mouse without asking whether it is disabled, so the
            // hover is ended before the row is switched off.
            row.HandleMouseLeave();
            row.mDisabled = true;
        }
    }
}

// With six profiles, mTopRow 0 and selection 5, the second test gives 5 - 3 = 2 and rows 2 to 5
// are shown. A selection of -1 passes both tests without moving the view.
void ProfilesDialog::ClampScroll()
{
    if (mSelected != -1 && mSelected < mTopRow)
        mTopRow = mSelected;
    if (mSelected > mTopRow + kRows - 1)
        mTopRow = mSelected - (kRows - 1);
    // After a delete the rows must not run past the end of a list that still fills them.
    mTopRow = std::max(0, std::min(mTopRow, mProfiles.GetCount() - kRows));
}

// The upper bound matters after a deletion: mSelected keeps its old value until Update reads the
// current profile again, and may lie past the end by then.
bool ProfilesDialog::HasSelection() const
{
    return mSelected >= 0 && mSelected < mProfiles.GetCount();
}

void ProfilesDialog::ShowOops(const char* text)
{
    auto* message = new OKDialog(mApp, false);
    message->mPicture = &mApp->mOops;
    message->SetText(text);
    message->RunModal();
}

void ProfilesDialog::Notify(Object* sender)
{
    if (mClosing)
        return;
    const int count = mProfiles.GetCount();
    // The arrows move the selection by one and the view follows in ClampScroll. With nothing
    // selected, both give index 0, from max(-2, 0) and min(0, count - 1). An empty list is left
    // out, as count - 1 would be -1.
    if (sender == &mScrollUpButton && count > 0)
        mSelected = std::max(mSelected - 1, 0);
    if (sender == &mScrollDownButton && count > 0)
        mSelected = std::min(mSelected + 1, count - 1);
    if (sender == &mNewButton)
        mApp->mGadgets.Add(new NewProfileDialog(mApp));
    if (sender == &mCancelButton)
    {
        // With no current profile the dialog does not close yet but asks for a new one. mCancelled
        // remembers the wish, and Update ends the run once the profiles have changed.
        if (mProfiles.GetCurrentIndex() < 0)
            mApp->mGadgets.Add(new NewProfileDialog(mApp));
        else
            mClosing = true;
        mCancelled = true;
    }
    if (sender == &mAcceptButton)
    {
        if (HasSelection())
        {
            mProfiles.Select(mSelected);
            // On disk at once: a kill during the fade-out must not lose the choice.
            mProfiles.Save();
            mClosing = true;
        }
        else
        {
            ShowOops("You don't have a profile selected.  Select the profile you want to use before "
                     "clicking the accept button.");
        }
    }
    if (sender == &mDeleteButton)
    {
        if (HasSelection())
        {
            auto* question = new YesNoDialog(mApp, false);
            question->mPicture = &mApp->mAreYouSure;
            question->SetText("All information and saved games associated with this profile will be "
                              "removed!  Really delete this profile?");
            // The rows refresh at the next update; the selection cannot move while the question is up.
            // Saved at once: the folder is gone, so the list must not name the profile after a kill.
            if (question->RunModal() == 1)
            {
                mProfiles.Delete(mSelected);
                mProfiles.Save();
            }
        }
        else
        {
            ShowOops("You don't have a profile selected.  Select the profile you want to remove before "
                     "clicking the delete button.");
        }
    }
    for (int i = 0; i < kRows; ++i)
    {
        if (sender != &mRowButtons[i] || mTopRow + i >= count)
            continue;
        for (int j = 0; j < kRows; ++j)
        {
            if (j != i)
                mRowButtons[j].ClearPressed();
        }
        mSelected = mTopRow + i;
        // Windows sends this message in place of the second button press of a double click. The
        // first press selects the row with a click sound, the second accepts it through the Accept
        // branch, which reads mSelected and so needs it set beforehand.
        if (mApp->mCurrentMessage == plat::WM_LBUTTONDBLCLK)
            Notify(&mAcceptButton);
        else
            mApp->mSoundClick.Play(1.0f);
    }
    // The scroll position comes first, because which rows are enabled depends on mTopRow.
    ClampScroll();
    RefreshRows();
}

void ProfilesDialog::Update()
{
    DialogLook::RaiseBackdrop(mBackdrop);
    if (mProfiles.mChanged)
    {
        // The flag is used up here, so one change is handled once. The selection goes to the
        // current profile, whatever row was marked before.
        mProfiles.mChanged = false;
        mSelected = mProfiles.GetCurrentIndex();
        ClampScroll();
        RefreshRows();
        if (mCancelled)
        {
            // A cancelled dialog closes without the fade. The return keeps the closing branch
            // below from ending the same run a second time.
            EndModal(0);
            return;
        }
    }
    if (mClosing)
    {
        mFade -= DialogLook::kFadeStep;
        if (mFade <= 0.0f)
        {
            // Keeps a negative value away from Draw, which multiplies its colours by mFade.
            mFade = 0.0f;
            EndModal(0);
        }
    }
}

void ProfilesDialog::Draw()
{
    DialogLook::DrawBackdrop(mBackdrop * mFade);
    gGraphics.SetColor(mFade);
    const float h = static_cast<float>(HalfBoxHeight(mApp));
    DialogLook::DrawBox(mApp, 0.0f);
    mApp->mProfilesTitle.DrawCentered(390.0f, h - 80.0f);
    mApp->mBauhaus9316.DrawCentered("Choose a Profile", 400.0f, h - 45.0f);
    mApp->mProfileBox.Draw(267.0f, h - 20.0f);

    struct
    {
        SpriteStrip& strip;
        Button& button;
    } const framed[] = {
        {mApp->mProfilesNew, mNewButton},       {mApp->mProfilesDelete, mDeleteButton},
        {mApp->mProfilesAccept, mAcceptButton}, {mApp->mProfilesCancel, mCancelButton},
        {mApp->mScrollUp, mScrollUpButton},     {mApp->mScrollDown, mScrollDownButton},
    };
    for (const auto& f : framed)
        DialogLook::DrawFrame(f.strip, f.button, true, f.button.mRect.x, f.button.mRect.y);

    auto fillRow = [](const Button& row)
    {
        const Rect& r = row.mRect;
        // The first row's area at 277, 273, sized 222 x 20, is painted from 272, 269 at 232 x 23,
        // so the bar begins at the height where the name is drawn.
        gGraphics.FillRect(r.x - 5.0f, r.y - 4.0f, r.w + 10.0f, r.h + 3.0f);
    };
    gGraphics.SetColor(0.0f, 0.0f, 0.5f, mFade * 0.5f);
    for (const Button& row : mRowButtons)
    {
        if (row.mMouseOver)
            fillRow(row);
    }
    // Update or a deletion may have changed the list since the last notice, so the view is put
    // right before rows are matched with the selection and the names are read.
    ClampScroll();
    gGraphics.SetColor(1.0f, 1.0f, 1.0f, mFade * 0.5f);
    for (int i = 0; i < kRows; ++i)
    {
        if (mTopRow + i == mSelected)
            fillRow(mRowButtons[i]);
    }

    gGraphics.SetColor(mFade);
    gGraphics.PushClipRect();
    // Names are cut off at 272 + 230 = 502, so a long one does not run into the scroll arrows at
    // 510. The push and pop bring back the earlier clipping.
    gGraphics.SetClipRect(272.0f, 0.0f, 230.0f, 600.0f);
    const int count = mProfiles.GetCount();
    for (int i = 0; i < kRows && mTopRow + i < count; ++i)
        mApp->mBauhaus9316.Draw(mProfiles.GetName(mTopRow + i), 277.0f, static_cast<float>(269 + 20 * i));
    gGraphics.PopClipRect();
}
