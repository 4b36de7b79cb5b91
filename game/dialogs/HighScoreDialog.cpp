/*
 * Takes the player's name for a new high score. Update first spins the panel in and only then adds
 * the name box; OK or the box itself reports to Notify, which enters the score and ends the modal
 * loop. The score is read from the game screen twice, for the message and again for the table, so
 * it must not change while the dialog is open.
 */
#include "game/dialogs/HighScoreDialog.h"

#include "engine/files/HighScoreTable.h"
#include "engine/graphics/Graphics.h"
#include "engine/gui/GadgetManager.h"
#include "game/GameApp.h"
#include "game/dialogs/DialogLook.h"
#include "game/screens/GameInterface.h"

namespace
{

int ScoreOf(GameApp* app)
{
    // Without a game screen the score counts as 0.
    return app->mGameScreen != nullptr ? app->mGameScreen->mScore : 0;
}

} // namespace

HighScoreDialog::HighScoreDialog(GameApp* app) : mApp(app)
{
    mTypeName = "HighScoreDialog";
    SetFullScreen();
    DialogLook::SetupButton(mOKButton, this, app, 365, 371, 70);

    String text;
    text.Format("Congratulations!  %d is a high score!  Enter your name!", ScoreOf(app));
    mText = app->mBauhaus9316.WrapText(text, 275.0f);

    mNameBox.SetRect(298, 320, 204, 34);
    mNameBox.mBackColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
    mNameBox.mTextColor = Color(0.0f, 0.0f, 1.0f, 1.0f);
    mNameBox.mFont = &app->mBauhaus9316;
    mNameBox.mTextOffset = Point(0.0f, 3.0f);
    mNameBox.mCaretSize = Point(4.0f, 27.0f);
    // Only the owner is set here, so that the box can notify the dialog. It becomes a child when
    // the spin-in ends, in Update.
    mNameBox.mOwner = this;
    mNameBox.mLimitWidth = true;
    mNameBox.mMaxWidth = 195;
    mNameBox.mCentered = true;
    mNameBox.SetText(app->mProfiles.mCurrent);
    mNameBox.TakeKeyboardFocus();

    mSound.Load("Sounds\\HighScore", 5);
    mSound.Play(1.0f);
    app->ResetTimer();
}

HighScoreDialog::~HighScoreDialog() = default;

int HighScoreDialog::RunModal()
{
    mApp->mGadgets.Add(this);
    const int result = DoModal();
    // Notify has set this already after an answer; setting it here lets the dialog fade even if
    // the loop ended without one.
    mClosing = true;
    return result;
}

String HighScoreDialog::GetName() const
{
    return mNameBox.mText;
}

void HighScoreDialog::Notify(Object* sender)
{
    // One answer only: a second OK during the fade would enter the score twice.
    if (mClosing || (sender != &mOKButton && sender != &mNameBox))
        return;
    const String name = GetName();
    if (!name.IsNull() && name.Length() > 0 && mApp->mCurrentHighScores != nullptr)
        mApp->mCurrentHighScores->Insert(name, ScoreOf(mApp));
    // Set before EndModal, so the guard above already holds for whatever the end of the loop sets
    // off.
    mClosing = true;
    EndModal(1);
}

void HighScoreDialog::Update()
{
    if (mClosing && DialogLook::StepFade(mFade))
        Kill();
    // The box is drawn by itself; it fades with the dialog.
    mNameBox.mBackColor.a = mFade;
    mNameBox.mTextColor.a = mFade;
    if (mIntro)
    {
        // Fifty updates turn the panel by 850 degrees, which is not a whole number of turns, so
        // the angle is set to 0 at the end to leave it upright.
        mIntroScale += 0.02f;
        mIntroAngle += 17.0f;
        // Fifty float steps of 0.02 end a hair below 1; the spin-in still ends at the fiftieth.
        if (mIntroScale >= 1.0f - 1.0e-4f)
        {
            mIntroScale = 1.0f;
            mIntroAngle = 0.0f;
            mIntro = false;
            AddChild(&mNameBox);
        }
    }
}

void HighScoreDialog::Draw()
{
    gGraphics.SetColor(mFade);
    Sprite& box = mApp->mDialogBox;
    const float cy = static_cast<float>(box.mHeight / 2 + 30);
    if (mIntro)
    {
        // Until the spin-in is over only the bare panel is drawn, since header, text and button
        // have no turned or scaled form here.
        box.DrawRotated(400.0f, cy, mIntroAngle, mIntroScale);
        gGraphics.ResetColor();
        return;
    }
    box.DrawCentered(400.0f, cy);
    mApp->mHighScoreHeader.DrawCentered(400.0f, 200.0f);
    mApp->mBauhaus9316.DrawCentered(mText, 400.0f, 240.0f);
    DialogLook::DrawFrame(mApp->mOKButton, mOKButton, false, 365.0f, 369.0f);
    gGraphics.ResetColor();
}
