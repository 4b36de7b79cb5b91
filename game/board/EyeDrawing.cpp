/*
 * Draws a pair of eyes centred on a point, then one pupil frame twice, each shifted from its place
 * in the eye toward the look direction; a missing app or frame ends the drawing there.
 */
#include "game/board/EyeDrawing.h"

#include "engine/graphics/Sprite.h"
#include "game/GameApp.h"
#include "game/board/Animator.h"
#include "game/board/Mopplet.h"

#include <algorithm>

namespace animator
{

void DrawEyesWithPupils(GameApp* app, int eyeKind, int pupilKind, const Point& centre, float lookAngle,
                        float lookAmount)
{
    if (app == nullptr)
        return;
    Sprite* eyes = app->mEyeFrames.GetFrame(eyeKind);
    if (eyes == nullptr)
        return;
    eyes->DrawCentered(centre);
    Sprite* pupil = app->mPupilFrames.GetFrame(pupilKind);
    if (pupil == nullptr)
        return;
    // PupilOffsets counts from the frame's top-left corner, not from its centre.
    const Point origin(centre.x - static_cast<float>(eyes->mWidth / 2),
                       centre.y - static_cast<float>(eyes->mHeight / 2));
    const Point v = Direction(lookAngle);
    // Keeps the table index within 0..3, whatever frame was asked for.
    const int kind = std::clamp(eyeKind, 0, 3);
    for (int side = 0; side < 2; ++side)
    {
        const float reach = EyeLookRadii[kind][side] * lookAmount;
        pupil->DrawCentered(origin.x + PupilOffsets[kind][side].x + v.x * reach,
                            origin.y + PupilOffsets[kind][side].y + v.y * reach);
    }
}

} // namespace animator
