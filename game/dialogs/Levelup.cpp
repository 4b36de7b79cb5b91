/*
 * Plays the level-up sequence over the game screen as a state machine: mState runs from 0 to 10,
 * and Update does one step of it at a time, mostly paced by mTimer. The cork closes the bottle,
 * the bottle shakes, the eyes burst out while the fill drains into the bonus, and then the next
 * level is announced and started. Cork, bottle, fill and darkness are fields of the GameInterface,
 * so its drawing follows along. LevelupRecord carries the popup's own values through saving and
 * loading.
 */
#include "game/dialogs/Levelup.h"

#include "engine/base/Random.h"
#include "engine/base/String.h"
#include "engine/files/IOBuffer.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/ImageCanvas.h"
#include "game/GameApp.h"
#include "game/board/Animator.h"
#include "game/board/Animator_FreeEye.h"
#include "game/board/Animator_Light.h"
#include "game/board/Animator_Star.h"
#include "game/board/Board.h"
#include "game/screens/GameInterface.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr float kPi = 3.14159265358979f;

// NaN and the infinities are refused along with values outside the range.
bool Within(float v, float lo, float hi)
{
    return std::isfinite(v) && v >= lo && v <= hi;
}

// No running level-up waits longer than this many updates for its eyes.
constexpr int32_t kLowestTimer = -100000;
// What each step's timer starts at (steps 7 and 8 count down to exactly 0, so they need at least 1).
constexpr int32_t kHighestTimer[Levelup::kLastState + 1] = {0, 0, 0, 50, 155, 25, 25, 450, 150, 0, 0};

} // namespace

// The values are written bare, without tags, so Read must take them in exactly this order; a field
// added here has to be added there at the same place.
void LevelupRecord::Write(IOBuffer& buffer) const
{
    buffer.PutFloat(circleAlpha);
    buffer.PutFloat(displayAlpha);
    buffer.PutFloat(bonusAlpha);
    buffer.PutFloat(readyAlpha);
    buffer.PutInt(state);
    buffer.PutInt(timer);
    buffer.PutFloat(shakeAngle);
    buffer.PutFloat(drainStep);
    buffer.PutFloat(rainbowAlpha);
    buffer.PutInt(rainbowScroll);
    buffer.PutInt(bonus);
    buffer.PutInt(bonusFactor);
    buffer.PutFloat(shownBonus);
    buffer.PutInt(flashTimer);
    buffer.PutInt(dingStep);
}

bool LevelupRecord::Read(IOBuffer& buffer)
{
    circleAlpha = buffer.GetFloat();
    displayAlpha = buffer.GetFloat();
    bonusAlpha = buffer.GetFloat();
    readyAlpha = buffer.GetFloat();
    state = buffer.GetInt();
    timer = buffer.GetInt();
    shakeAngle = buffer.GetFloat();
    drainStep = buffer.GetFloat();
    rainbowAlpha = buffer.GetFloat();
    rainbowScroll = buffer.GetInt();
    bonus = buffer.GetInt();
    bonusFactor = buffer.GetInt();
    shownBonus = buffer.GetFloat();
    flashTimer = buffer.GetInt();
    dingStep = buffer.GetInt();
    // The buffer's failure flag is checked once, after the last value. The fields have been
    // overwritten by then even if the result is false.
    return !buffer.Failed() && IsValid();
}

bool LevelupRecord::IsValid() const
{
    // This has to come first, because state is the index into kHighestTimer below.
    if (state < 0 || state > Levelup::kLastState)
        return false;
    const bool countsToZero = state == 7 || state == 8;
    return Within(circleAlpha, 0.0f, 1.0f) && Within(displayAlpha, 0.0f, 1.0f) &&
           Within(bonusAlpha, 0.0f, 1.0f) && Within(readyAlpha, 0.0f, 1.0f) &&
           timer >= (countsToZero ? 1 : kLowestTimer) && timer <= kHighestTimer[state] &&
           std::isfinite(shakeAngle) && Within(drainStep, 0.0f, 1.0e7f) && Within(rainbowAlpha, 0.0f, 0.5f) &&
           rainbowScroll >= 0 && rainbowScroll <= 100000000 && bonus >= 0 && bonus <= 10000 &&
           bonusFactor >= 1 && bonusFactor <= 10 && Within(shownBonus, -1.0e7f, 1.0e7f) && flashTimer >= 0 &&
           flashTimer <= 100 && dingStep >= 0 && dingStep <= 9;
}

Levelup::Levelup(GameInterface* screen) : mScreen(screen)
{
    mApp = screen->mApp;
    mBoard = screen->mBoard;
    // A piece being dragged is let go before the board starts to hide.
    if (mBoard != nullptr)
        mBoard->ReleaseDrag();
    mTypeName = "Levelup";
    SetFullScreen();
    mSparkleClock.mPeriod = 5;
    mApp->mSoundLevelUp.Play(1.0f);
    if (mBoard != nullptr)
        mBoard->StartHide();
    mBonusFactor = std::min(screen->mLevel, 10);
    // With an unchanged score factor, level 3 gives 1000 * 3 = 3000. The factor stops at 10 and
    // the bonus at 10000, the same limits that IsValid accepts on loading.
    mBonus = std::min(WholeNumber(mApp->ApplyScoreFactor(1000.0f)) * mBonusFactor, 10000);
}

Levelup::~Levelup()
{
    // Only the popup's own effects are deleted here. Those added to mScreen->mEffects belong to
    // the screen's list and can outlast the popup.
    mEffects.DeleteAll();
}

bool Levelup::Held() const
{
    // While this is true, Update and Draw both return at once: timers stand still and the sequence
    // resumes where it stopped.
    return mApp->mTrophyRoom != nullptr || mScreen->mCreatingTrophyPopup;
}

void Levelup::Kill()
{
    Object::Kill();
    // The screen's pointer is cleared only if it still names this popup, so another one set in the
    // meantime is kept.
    if (mScreen->mLevelupPopup == this)
        mScreen->mLevelupPopup = nullptr;
}

bool Levelup::LeavesToMenuButton(GameInterface* screen, int x, int y)
{
    return screen != nullptr && screen->mMenuButton.HitTest(x, y);
}

bool Levelup::HitTest(int x, int y)
{
    // The popup covers the whole screen, so it must report a miss over the menu button for the
    // click to reach it.
    if (LeavesToMenuButton(mScreen, x, y))
        return false;
    return Gadget::HitTest(x, y);
}

void Levelup::Update()
{
    if (Held())
        return;
    mEffects.UpdateAll();
    if (gRandom.Get(5) == 3)
        mScreen->mEffects.Add(new Animator_Light(mApp));
    mSpin -= 5.0f;
    mRainbowScroll += 20;
    if (mSparkleClock.mChanged)
    {
        mSparkleClock.mChanged = false;
        if (mScreen->mDarkness != 0.0f)
        {
            const int w = mApp->mReleaseRainbow.mWidth;
            mScreen->mEffects.Add(new Animator_Star(
                mApp, Point(static_cast<float>(81 + gRandom.Get(w)), static_cast<float>(gRandom.Get(312)))));
        }
    }
    if (mState < 4)
    {
        mCircleAlpha = std::min(mCircleAlpha + 0.02f, 1.0f);
        mDisplayAlpha = std::min(mDisplayAlpha + 0.02f, 1.0f);
    }

    GameInterface& s = *mScreen;
    switch (mState)
    {
    case 0:
        mTimer--;
        // The timer may run below 0 here while eyes are still escaping; the step ends only when
        // both conditions hold.
        if (mTimer <= 0 && s.mEffects.CountByTag(animator::kTagEscapingEye) == 0)
            mState = 1;
        break;
    case 1:
        s.mCorkOffset += 12.0f;
        // The cork comes down from above, with negative offsets, and is set to exactly -5 whatever
        // the last step overshot.
        if (s.mCorkOffset > -5.0f)
        {
            mApp->mSoundBottled.Play(1.0f);
            mApp->mSoundPlugBottle.Play(1.0f);
            s.mCorkOffset = -5.0f;
            s.mBottleBounce = 5.0f;
            mState = 2;
        }
        break;
    case 2:
        // The last bit is pressed in by 5 percent an update: from -5 it takes 45 updates to pass
        // -0.5, and then the offset becomes 0.
        s.mCorkOffset *= 0.95f;
        if (s.mCorkOffset > -0.5f)
        {
            s.mCorkOffset = 0.0f;
            mTimer = 50;
            mState = 3;
        }
        break;
    case 3:
        mTimer--;
        if (mTimer <= 0)
        {
            mApp->mSoundShakeBottle.Play(1.0f);
            mTimer = 155;
            s.mLevelupAmbience = true;
            mState = 4;
        }
        break;
    case 4:
    {
        mShakeAngle += 20.0f;
        // The angle is in degrees; at 20 per update a full swing takes 18 updates.
        const float wave = 25.0f * std::sin(mShakeAngle * kPi / 180.0f);
        s.mBottleOffset = Point(static_cast<float>(gRandom.Get(2, true)), wave + 0.04f * mShakeAngle);
        s.mLevelupSweep = std::min(s.mLevelupSweep + 2.0f, 361.0f);
        mBonusAlpha = std::min(mBonusAlpha + 0.01f, 1.0f);
        mTimer--;
        // The shake ends only near the middle of a swing, so the bottle does not stop at an
        // extreme. Counted from angle 0, the timer runs out at update 155 with the wave near 16;
        // the step then waits until update 162, where the angle is 3240 and the wave 0.
        if (mTimer <= 0 && std::fabs(wave) < 5.0f)
        {
            mBonusAlpha = 1.0f;
            mTimer = 25;
            mState = 5;
        }
        break;
    }
    case 5:
        s.mBottleOffset.y += 0.25f;
        mTimer--;
        if (mTimer <= 0)
            mState = 6;
        break;
    case 6:
        // The bottle shoots up 25 a step from where the shake left it, and the burst starts once
        // it is above its resting place.
        s.mBottleOffset.y -= 25.0f;
        if (s.mBottleOffset.y < 0.0f)
        {
            s.mBottleOffset.y = -10.0f;
            // It must not be 0, since ReleaseBody doubles the offset to throw the cork out: -1,
            // -2, -4 and so on down to -600.
            s.mCorkOffset = -1.0f;
            mApp->mSoundLevelUpPop.Play(1.0f);
            mApp->mSoundReleaseMopplets.Play(1.0f);
            ReleaseEyes();
            mTimer = 450;
            mFlashTimer = 0;
            // One 450th of the fill per count, so that the bottle is empty when the timer set
            // above reaches 0.
            mDrainStep = s.mFill / 450.0f;
            mState = 7;
        }
        break;
    case 7:
        StepRelease();
        break;
    case 8:
        StepReady();
        break;
    case 9:
        mReadyAlpha = std::max(mReadyAlpha - 0.03f, 0.0f);
        mCircleAlpha -= 0.02f;
        if (mCircleAlpha <= 0.0f)
        {
            mCircleAlpha = 0.0f;
            mState = 10;
        }
        break;
    default:
        // The closing step runs for a single update. mLevel was already raised in StepReady, so
        // the trophy test sees the new level.
        s.mLevelupSweep = 226.0f;
        s.mFill = 0.0f;
        if (s.mLevel >= 10)
            s.AwardTrophy(12);
        Kill();
        break;
    }

    if (mState >= 4)
        mDisplayAlpha = std::max(mDisplayAlpha - 0.01f, 0.0f);
}

void Levelup::ReleaseEyes()
{
    for (int i = 0; i < kReleasedEyes; ++i)
    {
        auto* eye = new Animator_FreeEye(mScreen, false);
        // The delays are spread over the 225 updates that the release lasts.
        eye->mStartDelay = gRandom.Get(225);
        eye->mVelocity.y = -20.0f;
        eye->mPosition.y -= 10.0f;
        eye->mWaiting = false;
        mScreen->mEffects.Add(eye);
    }
}

// Runs two counts per update, but skips the second once the first has ended the release; it would
// otherwise drain and ring again in state 8.
void Levelup::StepRelease()
{
    // The drain runs at double speed: 450 counts in 225 updates.
    if (ReleaseBody())
        ReleaseBody();
}

bool Levelup::ReleaseBody()
{
    GameInterface& s = *mScreen;
    s.mFill -= mDrainStep;
    s.mDarkness = std::min(s.mDarkness + 0.02f, 0.65f);
    mRainbowAlpha = std::min(mRainbowAlpha + 0.02f, 0.5f);
    s.mCorkOffset = std::max(s.mCorkOffset * 2.0f, -600.0f);

    const int t = mTimer;
    // Pays the bonus out in small parts on even counts. From 450 down to 402 that is 25 times 8,
    // from 400 down to 2 it is 200 times 4, together 1000 times mBonusFactor.
    if (t % 2 == 0 && mBonus != 0)
        s.AddScore((t > 400 ? 8 : 4) * mBonusFactor);

    mTimer--;
    if (mTimer <= 0)
    {
        mShownBonus = static_cast<float>(mBonus);
        mState = 8;
        mTimer = 150;
    }

    // The part below 1000 is remembered to notice a passed thousand: going from 990 to 1003 it
    // drops from 990 to 3, and the bell rings. The last count rings in any case.
    const int old = WholeNumber(mShownBonus) % 1000;
    // At least 1, so that the division below cannot be by 0.
    const float capacity = std::max(s.mCapacity, 1.0f);
    mShownBonus = (1.0f - s.mFill / capacity) * static_cast<float>(mBonus);
    if (WholeNumber(mShownBonus) % 1000 < old || mState == 8)
        Ding();
    // This runs once per count, not per update, so a flash of 30 lasts about fifteen updates
    // during the release.
    mFlashTimer = std::max(0, mFlashTimer - 1);
    return mState != 8;
}

void Levelup::Ding()
{
    // Each bell is a little higher than the one before, from the normal rate at step 0 to about
    // double at step 9, where it stays.
    mApp->mSoundBonusTing.PlayAtRate(1.0f + 0.111111f * static_cast<float>(mDingStep));
    mDingStep = std::min(mDingStep + 1, 9);
    // Wide: a damaged record's drain can run the bar far below empty and the shown bonus to the int limit.
    mShownBonus = static_cast<float>((static_cast<int64_t>(WholeNumber(mShownBonus)) + 500) / 1000 * 1000);
    mFlashTimer = 30;
    BuildBonusPicture();
    if (mState == 8)
        mFlashTimer = 100;
}

// Renders the rounded bonus as a glowing picture and scatters up to three stars on it. Ding calls
// it after rounding mShownBonus, so the picture shows full thousands.
void Levelup::BuildBonusPicture()
{
    ImageCanvas canvas;
    canvas.CreateFromText(NumberString(WholeNumber(mShownBonus), true), mApp->mBauhaus9348, 8, false);
    canvas.FillGradient(Color(1.0f, 1.0f, 0.0f, 1.0f), Color(1.0f, 0.5f, 0.0f, 1.0f), false);
    canvas.Glow(Color(1.0f, 1.0f, 1.0f, 0.5f), 6, 0.01f, true);
    canvas.Glow(Color(1.0f, 1.0f, 1.0f, 0.25f), 1, 0.01f, true);

    // Sparkles sit on the glow: pure white, faint. A picture without such a pixel gets fewer sparkles.
    for (int sparkle = 0; sparkle < 3 && canvas.mWidth > 0 && canvas.mHeight > 0; ++sparkle)
        for (int tries = 0; tries < kSparkleTries; ++tries)
        {
            const int x = gRandom.Get(canvas.mWidth);
            const int y = gRandom.Get(canvas.mHeight);
            const uint32_t p = canvas.GetPixel(x, y);
            // The low 24 bits are the colour and the top byte the alpha, so this passes over
            // pixels that are not white or have an alpha of 100 or more.
            if ((p & 0xFFFFFFu) != 0xFFFFFFu || (p >> 24) >= 100)
                continue;
            auto* star = new Animator_Star(
                mApp, Point(kDiscX - static_cast<float>(canvas.mWidth / 2) + static_cast<float>(x),
                            345.0f - static_cast<float>(canvas.mHeight / 2) + static_cast<float>(y)));
            star->mSize *= 0.5f;
            mEffects.Add(star);
            break;
        }
    mBonusPicture.SetImage(canvas);
    mApp->ResetTimer();
}

void Levelup::StepReady()
{
    GameInterface& s = *mScreen;
    s.mLevelupAmbience = false;
    mRainbowAlpha = std::max(mRainbowAlpha - 0.05f, 0.0f);
    s.mDarkness = std::max(s.mDarkness - 0.02f, 0.0f);
    // The final flash starts at 100, so the bottle hangs in the air for a moment before it sinks
    // back towards 0.
    if (mFlashTimer <= 90)
    {
        s.mBottleOffset.y *= 0.96f;
        if (s.mBottleOffset.y > -0.5f)
            s.mBottleOffset.y = 0.0f;
    }
    mFlashTimer = std::max(0, mFlashTimer - 1);
    if (mFlashTimer != 0)
        return;
    mBonusAlpha = std::max(mBonusAlpha - 0.02f, 0.0f);
    if (mBonusAlpha < 0.25f)
    {
        // A zero alpha marks the first pass: it is raised in the same update, so sound and level
        // increase happen once. The alpha is part of the record, which keeps a loaded game from
        // raising the level again.
        if (mReadyAlpha == 0.0f)
        {
            mApp->mSoundReady.Play(1.0f);
            s.mLevel += 1;
            s.mLevelFade = 0.0f;
        }
        mReadyAlpha = std::min(mReadyAlpha + 0.05f, 1.0f);
    }
    // The timer counts only after the flash has ended, and the cap shortens its 150 to 125
    // updates. The bonus needs about 38 of them to fade below 0.25, so the level goes up well
    // before StartNextLevel.
    mTimer = std::min(mTimer, 125);
    mTimer--;
    if (mTimer <= 0)
    {
        // The board has been hiding since the constructor; its pieces are changed first and
        // revealed afterwards.
        if (mBoard != nullptr)
        {
            mBoard->RerollMatches();
            mBoard->ScatterSuperPieces();
            mBoard->StartReveal();
        }
        s.StartNextLevel();
        mState = 9;
    }
}

void Levelup::Draw()
{
    if (Held())
        return;
    if (mState >= 4)
    {
        gGraphics.SetColor(mCircleAlpha);
        mApp->mGameOverCircle.DrawCentered(kDiscX, 300.0f);
        gGraphics.SetColor(mBonusAlpha);
        mApp->mLevelupBonus.DrawCentered(482.0f, 298.0f);
        gGraphics.ResetColor();
        mEffects.DrawAll();
        // The picture is not saved, so after loading it may not be ready; the plain number is then
        // drawn instead.
        if ((mFlashTimer > 0 || (mState == 8 && mReadyAlpha < 0.25f)) && mBonusPicture.IsReady())
        {
            gGraphics.ResetColor();
            mBonusPicture.DrawCentered(kDiscX, 355.0f);
        }
        else if (WholeNumber(mShownBonus) != 0)
        {
            gGraphics.SetColor(mBonusAlpha);
            mApp->mBauhaus9348.DrawCentered(NumberString(WholeNumber(mShownBonus), true), kDiscX, 320.0f);
        }
    }
    if (mDisplayAlpha != 0.0f)
    {
        gGraphics.SetColor(mDisplayAlpha);
        mApp->mLevelupDisplay.DrawCentered(480.0f, 300.0f);
    }
    if (mReadyAlpha != 0.0f)
    {
        gGraphics.SetColor(mReadyAlpha);
        mApp->mReady.DrawCentered(497.0f, 300.0f);
    }

    Sprite& rainbow = mApp->mReleaseRainbow;
    // The height test also protects the remainder below from a division by 0.
    if (mRainbowAlpha != 0.0f && rainbow.mHeight > 0)
    {
        gGraphics.PushClipRect();
        gGraphics.SetClipRect(0.0f, 0.0f, 800.0f, 314.0f);
        const int h = rainbow.mHeight;
        // Two copies, one below the other, make the scroll endless. With a height of 600 and a
        // scroll of 620 the offset is 20, and they start at -20 and 578; the overlap of two pixels
        // covers the seam.
        const int o = mRainbowScroll % h;
        gGraphics.SetColor(mRainbowAlpha);
        rainbow.Draw(81.0f, static_cast<float>(-o));
        rainbow.Draw(81.0f, static_cast<float>(h - 2 - o));
        // Draw can still run during a pause, so the flicker is then held at a steady half.
        const float flicker = IsPaused() ? 0.5f : 0.5f + 0.5f * gRandom.GetFloat();
        gGraphics.SetColor(flicker * mRainbowAlpha);
        mApp->mSodaPop.Draw(52.0f, 45.0f);
        gGraphics.PopClipRect();
    }
    gGraphics.ResetColor();
}

// Effects, bonus picture, sparkle clock and mSpin are left out. The values kept on the screen,
// such as fill and cork offset, are not part of this record either.
LevelupRecord Levelup::Record() const
{
    LevelupRecord r;
    r.circleAlpha = mCircleAlpha;
    r.displayAlpha = mDisplayAlpha;
    r.bonusAlpha = mBonusAlpha;
    r.readyAlpha = mReadyAlpha;
    r.state = mState;
    r.timer = mTimer;
    r.shakeAngle = mShakeAngle;
    r.drainStep = mDrainStep;
    r.rainbowAlpha = mRainbowAlpha;
    r.rainbowScroll = mRainbowScroll;
    r.bonus = mBonus;
    r.bonusFactor = mBonusFactor;
    r.shownBonus = mShownBonus;
    r.flashTimer = mFlashTimer;
    r.dingStep = mDingStep;
    return r;
}

// Copies without checking, so the record must have passed IsValid, as it has when it comes from
// LoadState.
void Levelup::Apply(const LevelupRecord& r)
{
    mCircleAlpha = r.circleAlpha;
    mDisplayAlpha = r.displayAlpha;
    mBonusAlpha = r.bonusAlpha;
    mReadyAlpha = r.readyAlpha;
    mState = r.state;
    mTimer = r.timer;
    mShakeAngle = r.shakeAngle;
    mDrainStep = r.drainStep;
    mRainbowAlpha = r.rainbowAlpha;
    mRainbowScroll = r.rainbowScroll;
    mBonus = r.bonus;
    mBonusFactor = r.bonusFactor;
    mShownBonus = r.shownBonus;
    mFlashTimer = r.flashTimer;
    mDingStep = r.dingStep;
}

void Levelup::SaveState(IOBuffer& buffer) const
{
    Record().Write(buffer);
}

bool Levelup::LoadState(IOBuffer& buffer)
{
    // Reading into a local record leaves the popup unchanged when the data is refused.
    LevelupRecord r;
    if (!r.Read(buffer))
        return false;
    Apply(r);
    return true;
}
