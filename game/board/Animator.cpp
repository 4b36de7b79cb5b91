/*
 * Places the effects' sprites, picks ring colours and holds the counters that the instances of a
 * class share.
 */
#include "game/board/Animator.h"

#include "engine/graphics/Sprite.h"

namespace animator
{

int32_t gLightCounter = 0;
int32_t gHaloCounter = 0;
int32_t gRetroCircleCounter = 0;
int32_t gRetroCircle2Counter = 0;
int32_t gTitleCircleCounter = 0;

Matrix ScaleRotateTranslate(float scale, float degrees, const Point& position)
{
    Matrix m;
    m.Scale(scale, scale, 1.0f);
    m.Rotate(degrees);
    m.Translate(position.x, position.y, 0.0f);
    return m;
}

// Since the scale is the same on both axes, this order places a sprite as ScaleRotateTranslate
// does, apart from rounding.
Matrix RotateScaleTranslate(float degrees, float scale, const Point& position)
{
    Matrix m;
    m.Rotate(degrees);
    m.Scale(scale, scale, 1.0f);
    m.Translate(position.x, position.y, 0.0f);
    return m;
}

void DrawTransformed(Sprite* sprite, const Matrix& matrix)
{
    if (sprite != nullptr)
        sprite->DrawTransformed(matrix);
}

Color RingColor(int32_t count)
{
    static const float kColours[6][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}};
    // % keeps the sign of a negative count, so 6 is added before the second %: -1 becomes 5, the
    // last colour.
    const int i = ((count % 6) + 6) % 6;
    return Color(kColours[i][0], kColours[i][1], kColours[i][2], 1.0f);
}

void ResetSharedCounters()
{
    gLightCounter = 0;
    gHaloCounter = 0;
    gRetroCircleCounter = 0;
    gRetroCircle2Counter = 0;
    gTitleCircleCounter = 0;
}

} // namespace animator
