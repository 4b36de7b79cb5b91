/*
 * Fades a ring of fixed size, coloured by a counter that successive rings share.
 */
#include "game/board/Animator_RetroCircle.h"

#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/board/Animator.h"

Animator_RetroCircle::Animator_RetroCircle(GameApp* app, Point position) : mApp(app), mPosition(position)
{
    mTypeName = animator::kRetroCircle;
    mColor = animator::RingColor(++animator::gRetroCircleCounter);
}

Animator_RetroCircle::~Animator_RetroCircle() = default;

void Animator_RetroCircle::Update()
{
    mAlpha -= 0.005f;
    // Draw uses this copy, so it has to follow mAlpha on each tick.
    mColor.a = mAlpha;
    if (mAlpha <= 0.0f)
        Kill();
}

void Animator_RetroCircle::Draw()
{
    if (mApp == nullptr)
        return;
    gGraphics.PushColor();
    gGraphics.SetColor(mColor);
    mApp->mRetroCircle.DrawCentered(mPosition);
    gGraphics.PopColor();
}
