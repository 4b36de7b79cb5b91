/*
 * Replaces the question's text with pictures and gives them life from a few counters. Update
 * compares the mouse with its last position on No, counts down the blink and the shudder, and
 * carries out the answer after the fade. Draw lays the creature over the base dialog according to
 * those counters.
 */
#include "game/dialogs/ReallyQuitDialog.h"

#include "engine/base/Math.h"
#include "engine/base/Random.h"
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/dialogs/DialogLook.h"

ReallyQuitDialog::ReallyQuitDialog(GameApp* app, bool dimBackground) : YesNoDialog(app, dimBackground)
{
    mCreature.Load("Textures\\sadsadmopplet");
    mTears.Load("Textures\\sadsadtears");
    mBlink.Load("Textures\\sadsadblink");
    mQuestion.Load("textures\\reallyquit");
    mTearTimer.mPeriod = 10;
}

void ReallyQuitDialog::Update()
{
    // A shudder set to 1 dies away in about 34 updates.
    mShake -= 0.03f;
    if (mShake < 0.0f)
        mShake = 0.0f;

    const bool onNo = mNoButton.mMouseOver;
    // Acts on the change, not on the state, so the sound plays once per visit to No. Leaving No
    // closes the eyes for longer than entering it.
    if (onNo != mOnNo)
    {
        mOnNo = onNo;
        mBlinkTime = 20;
        if (onNo)
        {
            mApp->mSoundMoppled.Play(1.0f);
            mShake = 1.0f;
            mBlinkTime = 5;
        }
    }

    mBlinkTime--;
    if (mBlinkTime < 0)
        mBlinkTime = 0;
    if (mBlinkTime == 0 && !onNo && gRandom.Get(mBlinkChance) == 1)
    {
        mBlinkTime = 20;
        // After the first chance blink the odds drop from 1 in 50 to 1 in 200.
        mBlinkChance = 200;
    }

    DialogLook::RaiseBackdrop(mBackdrop);
    if (mClosing && DialogLook::StepFade(mFade))
    {
        if (mModalResult == 1)
            mApp->Shutdown();
        Kill();
    }
}

void ReallyQuitDialog::Draw()
{
    YesNoDialog::Draw();

    // The offset is kept so that the shudder moves the creature, tears and blink but not the
    // question, which is drawn after it is put back.
    const float offsetX = gGraphics.mOffsetX;
    const float offsetY = gGraphics.mOffsetY;
    Point shake = gMath.RandomVector(10.0f);
    gGraphics.Translate(shake.x * mShake, shake.y * mShake);

    const int halfWidth = mCreature.mWidth / 2;
    mCreature.Draw(static_cast<float>(400 - halfWidth), -50.0f);
    if (!mNoButton.mMouseOver)
    {
        const float step = gGraphics.mSafeMode ? 2.0f : 1.0f;
        const float shift = mTearTimer.mState ? step : 0.0f;
        gGraphics.SetAdditive(true);
        mTears.DrawCentered(400.0f - shift, 295.0f);
        gGraphics.SetAdditive(false);
    }
    if (mBlinkTime > 0)
        mBlink.DrawCentered(400.0f, 287.0f);

    gGraphics.mOffsetX = offsetX;
    gGraphics.mOffsetY = offsetY;
    mQuestion.DrawCentered(400.0f, 190.0f);
}
