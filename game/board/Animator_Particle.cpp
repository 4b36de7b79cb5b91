/*
 * Moves, scales and fades a sprite by steps that its creator sets. The tint's alpha doubles as the
 * remaining life, and the swaying variant adds a sideways step after the base update.
 */
#include "game/board/Animator_Particle.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/Sprite.h"
#include "game/board/Animator.h"

Animator_Particle::Animator_Particle(Sprite* sprite, const Color& tint, float scale, float fade,
                                     Point position)
    : mSprite(sprite), mPosition(position), mTint(tint), mFade(fade), mScale(scale)
{
}

Animator_Particle::~Animator_Particle() = default;

void Animator_Particle::Update()
{
    if (mStartDelay > 0)
    {
        mStartDelay--;
        return;
    }
    mScale += mScaleStep;
    mPosition.x += mVelocity.x;
    mPosition.y += mVelocity.y;
    mTint.a -= mFade;
    // A scale below 0 would draw the sprite mirrored, so it ends the particle too.
    if (mTint.a <= 0.0f || mScale <= 0.0f)
        Kill();
}

void Animator_Particle::Draw()
{
    if (mStartDelay > 0)
        return;
    gGraphics.SetColor(mTint);
    Matrix m;
    m.Scale(mScale, mScale, 1.0f);
    if (mRotation != 0.0f)
        m.Rotate(mRotation);
    m.Translate(mPosition.x, mPosition.y, 0.0f);
    animator::DrawTransformed(mSprite, m);
    gGraphics.ResetColor();
}

Animator_WobbleParticle::Animator_WobbleParticle(Sprite* sprite, const Color& tint, float scale, float fade,
                                                 Point position)
    : Animator_Particle(sprite, tint, scale, fade, position)
{
}

Animator_WobbleParticle::~Animator_WobbleParticle() = default;

// Half a sine cycle takes 90 ticks and carries the particle about 3.8 pixels to the right; the
// next half brings it back.
void Animator_WobbleParticle::Update()
{
    Animator_Particle::Update();
    mWobblePhase += 2.0f;
    mPosition.x += animator::SinDeg(mWobblePhase) / 15.0f;
}
