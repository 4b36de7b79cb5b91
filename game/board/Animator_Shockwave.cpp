/*
 * Steps a ring's scale up and its alpha down by amounts rolled once at construction, until the
 * alpha runs out and the ring kills itself. The rainbow ring inherits that update and changes only
 * the steps, the starting scale and the sprite passed to DrawRing.
 */
#include "game/board/Animator_Shockwave.h"

#include "engine/base/Random.h"
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/board/Animator.h"

#include <algorithm>

Animator_Shockwave::Animator_Shockwave(GameApp* app, Point position) : mPosition(position), mApp(app)
{
    mTypeName = animator::kShockwave;
    mGrowth = (0.05f + static_cast<float>(gRandom.Get(5)) * 0.2f * 0.01f) * 2.0f;
    // Get(5) gives 0 to 4, so the fade is 0.06 to about 0.087 a tick.
    mFade = 0.06f + static_cast<float>(gRandom.Get(5)) * (1.0f / 3.0f) * 0.01f * 2.0f;
}

Animator_Shockwave::~Animator_Shockwave() = default;

void Animator_Shockwave::Update()
{
    mAlpha -= mFade;
    mScale += mGrowth;
    if (mAlpha <= 0.0f)
        Kill();
}

void Animator_Shockwave::Draw()
{
    if (mApp != nullptr)
        DrawRing(&mApp->mShockwave);
}

void Animator_Shockwave::DrawRing(Sprite* sprite)
{
    gGraphics.PushColor();
    gGraphics.SetColor(1.0f, 1.0f, 1.0f, std::min(mAlpha, 1.0f));
    animator::DrawTransformed(sprite, animator::ScaleRotateTranslate(mScale, 0.0f, mPosition));
    gGraphics.PopColor();
}

Animator_RainbowShockwave::Animator_RainbowShockwave(GameApp* app, Point position)
    : Animator_Shockwave(app, position)
{
    // The base constructor has already rolled growth and fade, so scaling them keeps their spread:
    // a fade of 0.06 becomes 0.04.
    mGrowth *= 0.25f;
    mScale = 0.1f;
    mFade *= 2.0f / 3.0f;
}

Animator_RainbowShockwave::~Animator_RainbowShockwave() = default;

void Animator_RainbowShockwave::Draw()
{
    if (mApp != nullptr)
        DrawRing(&mApp->mRainbowSplode);
}
