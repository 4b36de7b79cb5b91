/*
 * Rolls a star's place, size and tilt once, then runs a phase from 0 to 180 degrees whose sine
 * scales the star as it is drawn.
 */
#include "game/board/Animator_Star.h"

#include "engine/base/Random.h"
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/board/Animator.h"

Animator_Star::Animator_Star(GameApp* app, Point position) : mApp(app)
{
    mTypeName = animator::kStar;
    // 0.5 to 0.95, the scale at the peak of the swell.
    mSize = 0.5f + static_cast<float>(gRandom.Get(10)) * 0.05f;
    const float dx = static_cast<float>(gRandom.Get(60, true));
    const float dy = static_cast<float>(gRandom.Get(60, true));
    mPosition = Point(position.x + dx, position.y + dy);
    mRotation = static_cast<float>(gRandom.Get(25, true));
}

Animator_Star::~Animator_Star() = default;

void Animator_Star::Update()
{
    mPhase += 5.0f;
    if (mPhase >= 180.0f)
        Kill();
}

void Animator_Star::Draw()
{
    if (mApp == nullptr)
        return;
    gGraphics.PushColor();
    gGraphics.SetColor(1.0f, 1.0f, 0.0f, 1.0f);
    // The sine is 0 at both ends and 1 at 90 degrees, so a star of size 0.8 is drawn at 0.4 at 30
    // degrees and at 0.8 on tick 18.
    animator::DrawTransformed(
        &mApp->mStar, animator::RotateScaleTranslate(mRotation, animator::SinDeg(mPhase) * mSize, mPosition));
    gGraphics.PopColor();
}
