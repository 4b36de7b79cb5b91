/*
 * Flies a popped piece's eyes along a randomly varied spline and pays their amount into the
 * bottle. The constructor copies the looks it needs from the piece, so the piece may go at once,
 * and lays out the whole path. Update advances mT along that path with slowly rising speed and
 * kills the eye past its end; the destructor then does the delivery. mBonus and mTrail start false
 * and are read on every update, so they can be set after construction.
 */
#include "game/board/Animator_EscapingEye.h"

#include "engine/base/Random.h"
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/board/Animator.h"
#include "game/board/Animator_Particle.h"
#include "game/board/Animator_Star.h"
#include "game/board/Board.h"
#include "game/board/EyeDrawing.h"
#include "game/board/Mopplet.h"
#include "game/screens/GameInterface.h"

#include <algorithm>

Animator_EscapingEye::Animator_EscapingEye(GameInterface* owner, Point position, Mopplet* piece, int amount)
    : mOwner(owner), mAmount(amount)
{
    mApp = owner != nullptr ? owner->mApp : nullptr;
    mTypeName = animator::kEscapingEye;
    mTag = animator::kTagEscapingEye;
    if (piece != nullptr)
    {
        mEyeKind = piece->mEyeKind;
        mPupilKind = piece->mPupilKind;
        if (owner != nullptr && owner->mBoard != nullptr && piece->mColor >= 0 && piece->mColor <= 8)
            mEyeColor = owner->mBoard->mColors[0][piece->mColor];
    }
    mT = 0.0f;

    const float x = position.x;
    const float y = position.y;
    // Repeating the start adds path without distance, so the eye lingers at its cell before it
    // leaves; some eyes get a third copy.
    mPath.AddPoint(position);
    mPath.AddPoint(position);
    if (gRandom.Get(5) == 1)
        mPath.AddPoint(position);
    // From a low cell the rise point lies near y = 80, from a high one about 200 px above the cell.
    const int a = gRandom.Get(20, true);
    const int b = gRandom.Get(20, true);
    // The rolls a and b only blur the choice; the height itself takes a fresh roll. With all rolls
    // 0, y = 400 gives 200 > 80 and so 80, while y = 250 gives 50 and stays 50.
    float riseY = 0.0f;
    if (y - 200.0f + static_cast<float>(a) > 80.0f + static_cast<float>(b))
        riseY = 80.0f + static_cast<float>(gRandom.Get(20, true));
    else
        riseY = y - 200.0f + static_cast<float>(gRandom.Get(20, true));
    const float riseX = x + static_cast<float>(gRandom.Get(100, true));
    mPath.AddPoint(Point(riseX, riseY));
    const float topX = 164.0f + static_cast<float>(gRandom.Get(25, true));
    const float topY = 50.0f + static_cast<float>(gRandom.Get(15, true));
    mPath.AddPoint(Point(topX, topY));
    if (gRandom.Get(5) == 1)
        mPath.AddPoint(Point(124.0f, 150.0f));
    mPath.AddPoint(Point(kBottleX, kBottleY));
    mPath.Make(false);

    mPosition = mPath.GetPoint(0.0f);
    mPrevious = mPosition;
    // The 1.35 multiplies only the random part: a roll of 4 gives 0.027 + 0.0054 = 0.0324.
    mSpeed = 0.027f + static_cast<float>(gRandom.Get(10)) * 0.001f * 1.35f;
    if (gRandom.Get(5) == 0)
    {
        mBlinking = true;
        mBlinkTicks = 60;
        mBlinkToggle.mPeriod = 10;
    }
    if (mApp != nullptr)
        mApp->mEyeChirpLoop.Start();
}

// Deletion counts as arrival, whatever caused it: only mClosing or a missing app or owner keeps
// the amount from the bottle.
Animator_EscapingEye::~Animator_EscapingEye()
{
    if (mApp == nullptr)
        return;
    mApp->mEyeChirpLoop.Stop();
    const GameInterface* screen = mApp->mGameScreen;
    if (screen != nullptr)
    {
        const float f = screen->mCapacity != 0.0f ? screen->mFill / screen->mCapacity : 0.0f;
        // The pitch climbs gently with the fill and steeply above 80%: 0.5 gives 1.09, 0.9 gives 1
        // + 0.162 + 0.2 = 1.362. A capacity of 0 counts as empty.
        const float rate = 1.0f + f * 0.18f + (f > 0.8f ? (f - 0.8f) * 2.0f : 0.0f);
        mApp->mSoundBottled.PlayAtRate(rate, 1.0f);
    }
    if (mOwner == nullptr)
        return;
    // Eyes landing close together add up only to the cap: from 0 the bounce goes to 3, then 5.
    mOwner->mBottleBounce = std::min(mOwner->mBottleBounce + 3.0f, 5.0f);
    if (mOwner->mClosing)
        return;
    mOwner->AddToBottle(static_cast<float>(mBonus ? mAmount * 10 : mAmount));
    if (mBonus)
        mApp->mSoundEyeBonus.Play(1.0f);
}

void Animator_EscapingEye::Update()
{
    mT += mSpeed;
    mSpeed += 0.0001f;
    mPrevious = mPosition;
    mPosition = mPath.GetPoint(mT);
    // Without movement there is no direction to compute, so a waiting eye keeps its last look
    // angle and drops no trail.
    if (!(mPosition == mPrevious))
    {
        mLookAngle = animator::DirectionAngle(mPrevious, mPosition);
        mLookAmount += 0.01f;
        if (mTrail && mApp != nullptr && mOwner != nullptr)
        {
            auto* particle = new Animator_Particle(&mApp->mRainbowBonus, Color(1.0f, 1.0f, 1.0f, 1.0f), 1.0f,
                                                   0.05f, mPosition);
            particle->mPosition.y += 20.0f;
            // The trail fades in over the first three path units: at mT = 1.5 a particle starts at
            // half alpha.
            if (mT < 3.0f)
                particle->mTint.a = mT / 3.0f;
            particle->mRotation = mLookAngle;
            // First in the list: drawn beneath every other effect.
            mOwner->mEffects.mList.Insert(particle, 0);
            mGlareAlpha = 0.25f + gRandom.GetFloat() * 0.75f;
        }
    }
    if (mT > static_cast<float>(mPath.GetMaxT()))
        Kill();
    mBlinkTicks -= 1;
    if (mBonus)
    {
        // The countdown starts at 0, so a bonus eye drops a star on its first update and then on
        // every tenth.
        mStarCountdown -= 1;
        if (mStarCountdown <= 0 && mOwner != nullptr)
        {
            const float dx = static_cast<float>(gRandom.Get(20, true));
            const float dy = static_cast<float>(gRandom.Get(20, true));
            auto* star = new Animator_Star(mApp, Point(mPosition.x + dx, mPosition.y + dy));
            star->mSize *= 0.25f;
            mOwner->mEffects.Add(star);
            mStarCountdown = 10;
        }
        mGlareAlpha = 0.25f + gRandom.GetFloat() * 0.75f;
    }
}

void Animator_EscapingEye::Draw()
{
    if (mApp == nullptr)
        return;
    if (mBonus || mTrail)
    {
        gGraphics.SetColor(1.0f, 1.0f, 1.0f, mGlareAlpha);
        mApp->mWonderGlare.DrawCentered(mPosition);
        gGraphics.ResetColor();
    }
    if (mBlinking && mBlinkTicks > 0 && mBlinkToggle.mState)
    {
        Sprite* eyes = mApp->mEyeFrames.GetFrame(mEyeKind);
        if (eyes == nullptr)
            return;
        // The lit half of a blink shows the eye frame in the piece's colour, without pupils.
        gGraphics.PushColor();
        gGraphics.SetColor(mEyeColor);
        eyes->DrawCentered(mPosition);
        gGraphics.PopColor();
        return;
    }
    animator::DrawEyesWithPupils(mApp, mEyeKind, mPupilKind, mPosition, mLookAngle, mLookAmount);
}
