/*
 * Runs a phase from 0 to 180 degrees and uses its sine as the alpha of a growing banner at a fixed
 * place on the screen. The second banner shares the fields and starting scale but has its own
 * update and drawing, with a slower phase and a constant tint.
 */
#include "game/board/Animator_Warning.h"

#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/board/Animator.h"

Animator_Warning::Animator_Warning(GameApp* app) : mApp(app)
{
    mTypeName = animator::kWarning;
}

Animator_Warning::~Animator_Warning() = default;

void Animator_Warning::Update()
{
    // 60 ticks in all, opaque at 90 degrees on tick 30; by the end the scale has gone from 0.8 to
    // about 1.4.
    mPhase += 3.0f;
    if (mPhase >= 180.0f)
        Kill();
    mGreen += 0.02f;
    mScale += 0.01f;
}

void Animator_Warning::Draw()
{
    if (mApp == nullptr)
        return;
    // Green beyond 1 is passed on as it is.
    gGraphics.SetColor(1.0f, mGreen, 0.0f, animator::SinDeg(mPhase));
    animator::DrawTransformed(&mApp->mSpeedWarning,
                              animator::ScaleRotateTranslate(mScale, 0.0f, Point(489, 572)));
    gGraphics.ResetColor();
}

Animator_RaruduLevelup::Animator_RaruduLevelup(GameApp* app, const Color& tint)
    : Animator_Warning(app), mTint(tint)
{
    // The type name is the base's, so the tag is what tells this banner from a speed warning.
    mTag = animator::kTagRaruduLevelup;
}

Animator_RaruduLevelup::~Animator_RaruduLevelup() = default;

void Animator_RaruduLevelup::Update()
{
    // Replaces the base's step instead of adding to it: at 1 degree a tick the banner lasts 180
    // ticks and grows to about 2.06.
    mPhase += 1.0f;
    if (mPhase >= 180.0f)
        Kill();
    mScale += 0.007f;
}

void Animator_RaruduLevelup::Draw()
{
    if (mApp == nullptr)
        return;
    gGraphics.SetColor(mTint, animator::SinDeg(mPhase));
    animator::DrawTransformed(&mApp->mRaruduLevelUp,
                              animator::ScaleRotateTranslate(mScale, 0.0f, Point(199, 482)));
    gGraphics.ResetColor();
}
