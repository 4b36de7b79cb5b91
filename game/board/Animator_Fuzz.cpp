/*
 * Rocks and sinks a tinted sprite while it fades, with speeds and a starting angle drawn at
 * random. Update works out the alpha and the angle that Draw then uses, and both methods wait for
 * the start delay.
 */
#include "game/board/Animator_Fuzz.h"

#include "engine/base/Random.h"
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/board/Animator.h"

Animator_Fuzz::Animator_Fuzz(GameApp* app, Point position, const Color& tint)
    : mApp(app), mPosition(position), mTint(tint)
{
    mTypeName = animator::kFuzz;
    mDrift = (1.0f + static_cast<float>(gRandom.Get(5)) * 0.2f * 0.2f) * 0.1f;
    // A draw of 4 gives 1.16 * 0.005 = 0.0058 a tick, so the puff is gone in 173 ticks; a draw of
    // 0 takes 200.
    mFade = (1.0f + static_cast<float>(gRandom.Get(5)) * 0.2f * 0.2f) * 0.005f;
    mPhase = static_cast<float>(gRandom.Get(360));
}

Animator_Fuzz::~Animator_Fuzz() = default;

void Animator_Fuzz::Update()
{
    if (mStartDelay > 0)
    {
        mStartDelay--;
        return;
    }
    mAlpha -= mFade;
    if (mAlpha <= 0.0f)
        Kill();
    mPosition.y += mDrift;
    mPhase += 2.0f;
    // Replaces the alpha the creator's tint came with.
    mTint.a = mAlpha;
    mRocking = animator::SinDeg(mPhase) * 40.0f;
}

void Animator_Fuzz::Draw()
{
    if (mStartDelay > 0 || mApp == nullptr)
        return;
    gGraphics.PushColor();
    gGraphics.SetColor(mTint);
    Matrix m;
    m.Rotate(mRocking);
    m.Translate(mPosition.x, mPosition.y, 0.0f);
    animator::DrawTransformed(&mApp->mFuzz, m);
    gGraphics.PopColor();
}
