/*
 * Swells and fades a turning light along half a sine wave. The constructor picks place, tint and
 * size at random, advancing a counter shared by successive lights; Update moves the phase from 0
 * to 180 degrees, and Draw derives both alpha and size from it.
 */
#include "game/board/Animator_Light.h"

#include "engine/base/Random.h"
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/board/Animator.h"

const Point Animator_Light::kBorderPositions[kBorderPlaces] = {
    Point(302, 43),  Point(242, 123), Point(242, 232), Point(242, 340), Point(242, 448), Point(276, 551),
    Point(404, 552), Point(511, 552), Point(617, 552), Point(729, 543), Point(751, 429), Point(751, 302),
    Point(751, 183), Point(748, 74),  Point(644, 43),  Point(530, 43),  Point(422, 43)};

Animator_Light::Animator_Light(GameApp* app) : mApp(app)
{
    mTypeName = animator::kLight;
    // The stride is random: from 15, a draw of 2 adds 3, and 18 % 17 gives place 1.
    animator::gLightCounter += 1 + gRandom.Get(5);
    mPosition = kBorderPositions[animator::gLightCounter % kBorderPlaces];
    mSpin = static_cast<float>(gRandom.Get(360));
    switch (gRandom.Get(3))
    {
    case 0:
        mTint = Color(1.0f, 1.0f, 1.0f, 1.0f);
        break;
    case 1:
        mTint = Color(1.0f, 1.0f, 0.75f, 1.0f);
        break;
    default:
        mTint = Color(1.0f, 0.75f, 0.75f, 1.0f);
        break;
    }
    // Scales the size in Draw, not the colour.
    mBrightness = 0.5f + gRandom.GetFloat() * 0.5f;
}

Animator_Light::~Animator_Light() = default;

void Animator_Light::Update()
{
    mSpin += 0.1f;
    mPhase += 2.0f;
    if (mPhase >= 180.0f)
        Kill();
    mPosition.x += mVelocity.x;
    mPosition.y += mVelocity.y;
    // The steps add up to about 20 times the first: a start of 2 pixels a tick drifts just under
    // 40.
    mVelocity.x *= 0.95f;
    mVelocity.y *= 0.95f;
}

void Animator_Light::Draw()
{
    if (mApp == nullptr)
        return;
    const float s = animator::SinDeg(mPhase);
    gGraphics.PushColor();
    gGraphics.SetColor(mTint, s);
    animator::DrawTransformed(&mApp->mLevelupLight,
                              animator::RotateScaleTranslate(mSpin, s * mBrightness, mPosition));
    gGraphics.PopColor();
}
