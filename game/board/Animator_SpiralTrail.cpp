/*
 * Lays out the whole spiral as a ribbon once, at construction; afterwards only two positions along
 * it and an alpha change. Update slides tail and head together, and Draw shows the stretch between
 * them that lies on the curve.
 */
#include "game/board/Animator_SpiralTrail.h"

#include "engine/base/Random.h"
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/board/Animator.h"

#include <algorithm>
#include <cmath>

Animator_SpiralTrail::Animator_SpiralTrail(GameApp* app, Point centre, Point direction) : mApp(app)
{
    mRibbon.mSpline.Clear();
    mRibbon.mSprite = app != nullptr ? &app->mRainbowChaser : nullptr;
    // Degrees clockwise from straight up, raised by 360 so that the angle is positive: a direction
    // of (1, 0) gives 90 + 360 = 450.
    float a = std::atan2(direction.x, -direction.y) * 180.0f / gMath.pi + 360.0f;
    float r = 1.0f;
    // 1.25 degrees of turn for every 10 px outward, until 50 px beyond the screen on any side.
    for (;;)
    {
        const Point d = animator::Direction(a);
        const Point p(centre.x + d.x * r, centre.y + d.y * r);
        mRibbon.mSpline.AddPoint(p);
        // Tested after the point is added, so the curve's last point lies off the screen.
        if (p.y < -50.0f || p.y >= 650.0f || p.x < -50.0f || p.x > 850.0f)
            break;
        a += 1.25f;
        r += 10.0f;
    }
    mRibbon.mTolerance = 1.0f;
    mRibbon.Build(40.0f, 200.0f);
    mTail = -0.5f;
    mHead = 0.0f;
    mAlpha = 1.15f + gRandom.GetFloat() * 0.1f;
}

Animator_SpiralTrail::~Animator_SpiralTrail() = default;

void Animator_SpiralTrail::Update()
{
    mTail += 0.035f;
    mHead += 0.035f;
    mAlpha -= 0.03f;
    if (mAlpha <= 0.0f || mTail >= 1.0f)
        Kill();
}

void Animator_SpiralTrail::Draw()
{
    // The tail starts half a length behind the head, so the comet first grows out of the centre;
    // after 10 ticks the tail is at -0.15 and the head at 0.35, and 0 to 0.35 is drawn.
    const float from = std::max(mTail, 0.0f);
    const float to = std::min(mHead, 1.0f);
    if (from == to)
        return;
    gGraphics.PushColor();
    gGraphics.SetColor(1.0f, 1.0f, 1.0f, std::min(mAlpha, 1.0f));
    mRibbon.DrawRange(from, to);
    gGraphics.PopColor();
}
