/*
 * Rolls a star's speed, size, tilt and fade at construction and sets it well out along its angle.
 * Each update then fades it and moves it by its velocity, until the alpha is used up.
 */
#include "game/board/Animator_StarSpeeder.h"

#include "engine/base/Random.h"
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/board/Animator.h"

Animator_StarSpeeder::Animator_StarSpeeder(GameApp* app, Point position, float angle) : mApp(app)
{
    mTypeName = animator::kStarSpeeder;
    mSize = 1.0f + gRandom.GetFloat() * 0.5f;
    const Point d = animator::Direction(angle);
    const float speed = static_cast<float>(3 + gRandom.Get(5));
    mVelocity = Point(d.x * speed, d.y * speed);
    mRotation = static_cast<float>(gRandom.Get(25, true));
    mAlpha = 2.0f;
    // Between 1/60 and 1/30 a tick, taken from a starting alpha of 2.
    mFade = (gRandom.GetFloat() + 1.0f) * 0.5f / 30.0f;
    const float out = static_cast<float>(50 + gRandom.Get(100));
    // The distance is counted in ticks of travel, not pixels: 100 ticks at speed 5 put the star
    // 500 px out.
    mPosition = Point(position.x + mVelocity.x * out, position.y + mVelocity.y * out);
}

Animator_StarSpeeder::~Animator_StarSpeeder() = default;

void Animator_StarSpeeder::Update()
{
    mAlpha -= mFade;
    if (mAlpha <= 0.0f)
        Kill();
    mPosition.x += mVelocity.x;
    mPosition.y += mVelocity.y;
    // Applied after the move, so the added speed shows from the next tick.
    if (mGravity)
        mVelocity.y += 0.1f;
}

void Animator_StarSpeeder::Draw()
{
    if (mApp == nullptr)
        return;
    gGraphics.PushColor();
    gGraphics.SetColor(1.0f, 1.0f, 0.0f, mAlpha);
    animator::DrawTransformed(&mApp->mStar, animator::RotateScaleTranslate(mRotation, mSize, mPosition));
    gGraphics.PopColor();
}
