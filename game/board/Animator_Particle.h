// A tinted sprite particle: it moves, grows or shrinks and fades, optionally after a start delay, and
// ends when its alpha or its scale runs out. Animator_WobbleParticle sways sideways as it goes (the Z
// puffs of a sleeping piece); its sway runs during the delay too.
#pragma once

#include "engine/Object.h"
#include "engine/base/Color.h"
#include "engine/base/Point.h"

class Sprite;

class Animator_Particle : public Object
{
public:
    // The sprite is borrowed; the tint's alpha is the particle's alpha.
    Animator_Particle(Sprite* sprite, const Color& tint, float scale, float fade, Point position);
    ~Animator_Particle() override;

    void Update() override;
    void Draw() override;

    Sprite* mSprite = nullptr;
    Point mPosition;
    Point mVelocity;
    Color mTint;
    float mFade = 0.0f;
    float mScale = 1.0f;
    float mScaleStep = 0.0f;
    // Degrees.
    float mRotation = 0.0f;
    // Ticks before the particle starts; it is neither moved nor drawn until then.
    int32_t mStartDelay = 0;
};

class Animator_WobbleParticle : public Animator_Particle
{
public:
    Animator_WobbleParticle(Sprite* sprite, const Color& tint, float scale, float fade, Point position);
    ~Animator_WobbleParticle() override;

    void Update() override;

    float mWobblePhase = 0.0f;
};
