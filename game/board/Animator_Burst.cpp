/*
 * Shows one still picture at a fixed place and size, with only its alpha falling until it kills
 * itself.
 */
#include "game/board/Animator_Burst.h"

#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/board/Animator.h"

#include <algorithm>

Animator_Burst::Animator_Burst(GameApp* app, Point position) : mApp(app), mPosition(position) {}

Animator_Burst::~Animator_Burst() = default;

void Animator_Burst::Update()
{
    mAlpha -= 0.05f;
    if (mAlpha <= 0.0f)
        Kill();
}

void Animator_Burst::Draw()
{
    if (mApp == nullptr)
        return;
    // An alpha set above 1 holds full strength first: 1.5 stays opaque for about 10 ticks.
    gGraphics.SetColor(1.0f, 1.0f, 1.0f, std::min(mAlpha, 1.0f));
    animator::DrawTransformed(&mApp->mBurst, animator::ScaleRotateTranslate(mScale, 0.0f, mPosition));
    gGraphics.ResetColor();
}
