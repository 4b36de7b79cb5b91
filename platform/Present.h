// Showing a CPU-drawn picture in the top-level window, and where in the window a picture shows.
#pragma once

#include "platform/Messages.h"

#include <cstdint>

namespace plat
{

// The part of a window a picture is shown in, in the window's pixels.
struct PictureArea
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// Where a picture shows in a window of the given size: the whole window when the sizes are equal, else as
// large as fits with its shape kept, centred, the rest of the window black. Every presenter and the mouse
// use this, so a click lands where its point is drawn. Empty for sizes of 0 or less.
PictureArea FitPicture(int32_t pictureWidth, int32_t pictureHeight, int32_t windowWidth,
                       int32_t windowHeight);
// The same in the window's client area as its mouse positions count it. False without an SDL window.
bool WindowPictureArea(WindowHandle window, int32_t pictureWidth, int32_t pictureHeight, PictureArea& out);

// Copies a 32-bit XRGB picture (pitch in bytes) into the window's client area, scaled into FitPicture's
// area when the sizes differ, and shows it. False when the window has no surface to show it on.
bool PresentPixels(WindowHandle window, const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch);

} // namespace plat
