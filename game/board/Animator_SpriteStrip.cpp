/*
 * Advances a fractional frame position by the creator's step each tick and draws the frame it
 * falls in, ending once the position reaches the strip's frame count.
 */
#include "game/board/Animator_SpriteStrip.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/SpriteStrip.h"
#include "game/board/Animator.h"

#include <cmath>

Animator_SpriteStrip::Animator_SpriteStrip(GameApp* app, Point position, SpriteStrip* strip, float frameStep)
    : mApp(app), mStrip(strip), mPosition(position), mFrameStep(frameStep)
{
    mTypeName = animator::kSpriteStrip;
    if (mStrip != nullptr)
        mStrip->Prepare();
}

Animator_SpriteStrip::~Animator_SpriteStrip() = default;

void Animator_SpriteStrip::Update()
{
    mFrame += mFrameStep;
    // Without a strip there is nothing to play, so the first update ends the object.
    if (mStrip == nullptr || mFrame >= static_cast<float>(mStrip->mFrameCount))
        Kill();
}

void Animator_SpriteStrip::Draw()
{
    if (mStrip == nullptr)
        return;
    // Rounding down lets a step below 1 hold a frame: with 0.5 the positions 1.0 and 1.5 both show
    // frame 1.
    Sprite* frame = mStrip->GetFrame(static_cast<int>(std::floor(mFrame)));
    if (frame == nullptr)
        return;
    gGraphics.PushColor();
    gGraphics.SetColor(mTint);
    if (mScale == 1.0f)
        frame->DrawCentered(mPosition);
    else
        frame->DrawTransformed(animator::ScaleRotateTranslate(mScale, 0.0f, mPosition));
    gGraphics.PopColor();
}
