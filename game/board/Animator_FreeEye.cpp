/*
 * Animates a pair of eyes launched upwards from a fixed point after a short random delay. Update
 * first counts the delay down, and on its last tick reads the owner's fill and may restore the
 * score state; later ticks move the eyes and turn their look along the flight. Draw shows nothing
 * until the delay is over.
 */
#include "game/board/Animator_FreeEye.h"

#include "engine/base/Random.h"
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/board/Animator.h"
#include "game/board/EyeDrawing.h"
#include "game/screens/GameInterface.h"

Animator_FreeEye::Animator_FreeEye(GameInterface* owner, bool restore) : mOwner(owner), mRestore(restore)
{
    mApp = owner != nullptr ? owner->mApp : nullptr;
    mTypeName = animator::kFreeEye;
    mEyeKind = gRandom.Get(4);
    mPupilKind = gRandom.Get(6);
    mPosition = Point(113.0f, 316.0f);
    const float s = 4.0f + static_cast<float>(gRandom.Get(20)) * 0.1f;
    mVelocity = Point(0.0f, -2.0f * s);
    // At least 1, since the fill test and the restore sit inside the countdown and a delay of 0
    // would skip both.
    mStartDelay = 1 + gRandom.Get(50);
    mWaiting = true;
    mLookAmount = 1.0f;
}

Animator_FreeEye::~Animator_FreeEye() = default;

void Animator_FreeEye::Update()
{
    if (mStartDelay > 0)
    {
        mStartDelay--;
        if (mWaiting && mStartDelay == 0 && mOwner != nullptr)
        {
            if (mOwner->mFill <= 0.0f)
                Kill();
            if (mRestore)
                mOwner->RestoreScoreState();
        }
        return;
    }
    mPrevious = mPosition;
    mPosition.x += mVelocity.x;
    mPosition.y += mVelocity.y;
    mVelocity.x += static_cast<float>(gRandom.Get(10, true)) * 0.02f;
    // Minus is up, so the climb gets faster: -10 becomes -10.3 after one tick.
    mVelocity.y -= 0.3f;
    if (mPosition.x < -50.0f || mPosition.y < -50.0f)
        Kill();
    if (!(mPosition == mPrevious))
        mLookAngle = animator::DirectionAngle(mPrevious, mPosition);
}

void Animator_FreeEye::Draw()
{
    if (mStartDelay > 0)
        return;
    gGraphics.ResetColor();
    animator::DrawEyesWithPupils(mApp, mEyeKind, mPupilKind, mPosition, mLookAngle, 1.0f);
}
