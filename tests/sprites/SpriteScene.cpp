/*
 * Paints small test pictures pixel by pixel and draws them at fixed places. Both members of the
 * scene are cut from Quadrants in the constructor, and Draw only reads them, so it can run again
 * for each frame.
 */
#include "sprites/SpriteScene.h"

#include "engine/graphics/Graphics.h"

namespace sprites_test
{

Image Quadrants(int w, int h)
{
    Image image;
    image.Create(w, h);
    // The outermost pixels are skipped and keep what Create left there.
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x)
        {
            const bool right = x >= w / 2;
            const bool bottom = y >= h / 2;
            *image.GetPixelPtr(x, y) =
                bottom ? (right ? 0x80FFFFFFu : 0xFF0000FFu) : (right ? 0xFF00FF00u : 0xFFFF0000u);
        }
    return image;
}

Image Solid(int w, int h, uint32_t color)
{
    Image image;
    image.Create(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            *image.GetPixelPtr(x, y) = color;
    return image;
}

SpriteScene::SpriteScene()
{
    mQuads.SetImage(Quadrants(64, 48));
    // The colours split at x = 60, inside the middle frame (40 to 79), so only that frame shows
    // all four.
    mStrip.FromImageHorizontal(Quadrants(120, 30), 3);
}

void SpriteScene::Draw()
{
    mQuads.Draw(20, 20);
    mQuads.DrawCentered(200, 60);
    mQuads.DrawRotated(320, 60, 30.0f, 1.0f);
    mQuads.DrawRotated(460, 60, 0.0f, 1.5f);
    mQuads.DrawRotated(620, 60, -45.0f, 0.5f);
    gGraphics.SetColor(1.0f, 1.0f, 0.0f, 0.5f);
    mQuads.Draw(20, 160);
    // The tint stays set in gGraphics and would colour the clipped sprites below.
    gGraphics.ResetColor();
    mQuads.DrawClippedX(120, 160, 0.25f, 1);
    mQuads.DrawClippedX(220, 160, 0.25f, -1);
    mQuads.DrawClippedY(320, 160, 0.5f, 1);
    mQuads.DrawClippedY(420, 160, 0.5f, -1);
    for (int k = 0; k < mStrip.mFrameCount; ++k)
        mStrip.GetFrame(k)->Draw(20.0f + 60.0f * static_cast<float>(k), 300);
}

} // namespace sprites_test
