// The sprite scene of the sprite drawing tests: one picture drawn plain, centred, rotated, scaled, tinted and
// clipped, and the frames of a strip. Made in the mode that is current when it is built, since safe mode
// shrinks pictures as they are set.
#pragma once

#include "engine/graphics/Image.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteStrip.h"

#include <cstdint>

namespace sprites_test
{

// Quadrants red, green, blue and half-transparent white, with a transparent one-pixel frame.
Image Quadrants(int w, int h);
Image Solid(int w, int h, uint32_t color);

class SpriteScene
{
public:
    SpriteScene();

    // Draws inside an open frame; leaves the colour reset.
    void Draw();

    // 64 x 48 quadrants.
    Sprite mQuads;
    // Three 40 x 30 frames cut from a 120 x 30 quadrants picture.
    SpriteStrip mStrip;
};

} // namespace sprites_test
