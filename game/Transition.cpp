/*
 * Wipes one screen away and the next one in by scaling star pictures about the screen's centre.
 * Each Update multiplies the scale; when the closing star has passed its limit, SwitchNow builds
 * the target inside that same Update call, and later updates open the second star until Kill.
 * mSwitching marks the nested stretch for both Update and Draw.
 */
#include "game/Transition.h"

#include "engine/base/Matrix.h"
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"

namespace
{

constexpr float kCentreX = 400.0f;
constexpr float kCentreY = 300.0f;

void DrawStar(Sprite& star, float scale)
{
    Matrix m;
    m.Identity();
    m.Scale(scale, scale, 1.0f);
    m.Translate(kCentreX, kCentreY, 0.0f);
    star.DrawTransformed(m);
}

} // namespace

Transition::Transition(GameApp* app, ScreenId target) : mApp(app), mTarget(target)
{
    mTypeName = "Transition";
    SetRect(0, 0, 800, 600);
}

void Transition::SwitchNow()
{
    // Set before RunUntilDrawn, whose nested run draws this gadget: Draw must then fill the screen
    // with yellow, and a nested Update must not advance the wipe.
    mSwitching = true;
    mApp->mGadgets.Add(this);
    // The covered screen is on display before the slow build starts.
    RunUntilDrawn();
    if (!mReplaced)
        mApp->OpenScreen(mTarget);
    mApp->ResetTimer();
    // The application deletes this object, so the list must not keep a pointer to it.
    mApp->mGadgets.Remove(this);
    mSwitching = false;
}

TransitionStar::TransitionStar(GameApp* app, ScreenId target) : Transition(app, target)
{
    mTypeName = "TransitionStar";
    app->mSoundTransition.Play(1.0f);
}

TransitionStar::~TransitionStar() = default;

void TransitionStar::Update()
{
    if (mSwitching)
        return;
    if (mPhase == 0)
    {
        // From 0.1 at 1.08 a tick the star passes 4.0 on the 48th update; the opening one needs 34
        // to get from 0.2 past 5.0.
        mScale *= kCloseGrowth;
        if (mScale > kCloseEnd)
        {
            mScale = kOpenStart;
            mPhase = 1;
            mApp->ResetTimer();
            SwitchNow();
        }
    }
    else if (mPhase == 1)
    {
        mScale *= kOpenGrowth;
        if (mScale > kOpenEnd)
            Kill();
    }
}

void TransitionStar::Draw()
{
    if (mSwitching)
    {
        gGraphics.SetColor(1.0f, 1.0f, 0.0f, 1.0f);
        gGraphics.FillRect(0.0f, 0.0f, 800.0f, 600.0f);
        return;
    }
    if (mPhase == 0)
    {
        DrawStar(mApp->mTransitionStars[0], mScale);
        return;
    }
    if (mPhase != 1)
        return;
    DrawStar(mApp->mTransitionStars[1], mScale);
    // Star 0's size also stands for star 1, so the bands fit only while both pictures are equally
    // large.
    const float w = static_cast<float>(mApp->mTransitionStars[0].mWidth) * mScale;
    const float h = static_cast<float>(mApp->mTransitionStars[0].mHeight) * mScale;
    const float x = kCentreX - w * 0.5f;
    const float y = kCentreY - h * 0.5f;
    // Each band overlaps the star's box by a unit, so no seam shows between them (the software device
    // may leave the picture's first row undrawn).
    gGraphics.SetColor(1.0f, 1.0f, 0.0f, 1.0f);
    gGraphics.FillRect(0.0f, 0.0f, 800.0f, y + 1.0f);
    gGraphics.FillRect(0.0f, y + h - 1.0f, 800.0f, 600.0f);
    gGraphics.FillRect(0.0f, y, x + 1.0f, h);
    gGraphics.FillRect(x + w - 1.0f, y, 800.0f, h);
}
