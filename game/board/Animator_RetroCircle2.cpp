/*
 * Grows and fades rings, in a plain form and a title form that reuses the plain one's step. The
 * base Update changes alpha, scale and colour together; the title ring runs it one or three times
 * a tick and spreads its stars by the same measure. Both Draw methods build their matrices from
 * these values.
 */
#include "game/board/Animator_RetroCircle2.h"

#include "engine/base/Random.h"
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/board/Animator.h"

#include <algorithm>

Animator_RetroCircle2::Animator_RetroCircle2(GameApp* app, Point position) : mApp(app), mPosition(position)
{
    mTypeName = animator::kRetroCircle2;
    mColor = animator::RingColor(++animator::gRetroCircle2Counter);
    // A draw of 2 gives 0.006 a tick, so over the 167 ticks of the fade the ring doubles in size.
    mGrowth = (1.0f + static_cast<float>(gRandom.Get(5)) * 0.1f) * 0.005f;
}

Animator_RetroCircle2::~Animator_RetroCircle2() = default;

void Animator_RetroCircle2::Update()
{
    mAlpha -= mAlphaStep;
    mScale += mGrowth;
    if (mAlpha <= 0.0f)
        Kill();
    mColor.a = mAlpha;
}

void Animator_RetroCircle2::Draw()
{
    if (mApp == nullptr)
        return;
    gGraphics.PushColor();
    gGraphics.SetColor(mColor);
    animator::DrawTransformed(&mApp->mRetroCircle, animator::ScaleRotateTranslate(mScale, 0.0f, mPosition));
    gGraphics.PopColor();
}

// The base constructor still takes a colour and so moves the plain rings' counter on by one; the
// colour itself is replaced below.
Animator_TitleCircle::Animator_TitleCircle(GameApp* app, Sprite* sprite, Point position)
    : Animator_RetroCircle2(app, position), mSprite(sprite)
{
    // 0.001 a step makes 500 steps, in which the scale goes from 1 to 2.25.
    mAlphaStep = 0.003f / 3.0f;
    static const float kTints[5][3] = {
        {1.0f, 0.5f, 0.5f}, {0.5f, 1.0f, 0.5f}, {1.0f, 1.0f, 0.5f}, {1.0f, 0.5f, 1.0f}, {0.5f, 1.0f, 1.0f}};
    const int tint = ++animator::gTitleCircleCounter % 5;
    mColor = Color(kTints[tint][0], kTints[tint][1], kTints[tint][2], 1.0f);
    mGrowth = 0.0025f;
    mScale = 1.0f;
    for (Point& offset : mStarOffsets)
    {
        offset.y = static_cast<float>(gRandom.Get(60, true));
        offset.x = static_cast<float>(gRandom.Get(200, true));
    }
    mSpread = 1.0f;
}

Animator_TitleCircle::~Animator_TitleCircle() = default;

void Animator_TitleCircle::Update()
{
    if (mApp == nullptr || mApp->mUpdateRate == 100)
    {
        Animator_RetroCircle2::Update();
        mSpread += mGrowth * 4.0f;
        return;
    }
    // At the loading rate (a third of the normal one) three steps keep the ring's real-time speed.
    mSpread += mGrowth * 12.0f;
    // The qualified call matters: a plain Update() would enter this override again without end.
    for (int i = 0; i < 3; ++i)
        Animator_RetroCircle2::Update();
}

void Animator_TitleCircle::Draw()
{
    gGraphics.PushColor();
    gGraphics.SetColor(mColor);
    Matrix ring;
    // Height grows twice as fast as width: at scale 2.25 it is 3.5.
    ring.Scale(mScale, 2.0f * mScale - 1.0f, 1.0f);
    ring.Translate(mPosition.x, mPosition.y, 0.0f);
    gGraphics.SetAdditive(true);
    animator::DrawTransformed(mSprite, ring);
    for (const Point& offset : mStarOffsets)
    {
        gGraphics.SetColor(mColor, std::min(2.0f * mAlpha, 1.0f));
        Matrix star;
        star.Scale(0.25f, 0.25f, 1.0f);
        star.Translate(offset.x, offset.y, 0.0f);
        // Scaling after the offset spreads the star's distance as well as its size: at 3, an
        // offset of 40 becomes 120 and the star's scale 0.75.
        star.Scale(mSpread, mSpread, 1.0f);
        star.Translate(mPosition.x, mPosition.y, 0.0f);
        animator::DrawTransformed(mApp != nullptr ? &mApp->mStar : nullptr, star);
    }
    gGraphics.SetAdditive(false);
    gGraphics.PopColor();
}
