/*
 * Fits a CPU-drawn picture into a window and copies it there through SDL's window surface.
 * FitPicture does the arithmetic alone; WindowPictureArea applies it to the window's size and
 * PresentPixels to the surface's size. No state is kept here between calls.
 */
#include "platform/Present.h"

#include "platform/Window.h"

#include <SDL2/SDL.h>

namespace plat
{

PictureArea FitPicture(int32_t pictureWidth, int32_t pictureHeight, int32_t windowWidth, int32_t windowHeight)
{
    if (pictureWidth <= 0 || pictureHeight <= 0 || windowWidth <= 0 || windowHeight <= 0)
        return PictureArea{};
    if (pictureWidth == windowWidth && pictureHeight == windowHeight)
        return PictureArea{0, 0, windowWidth, windowHeight};
    // The product of two 32-bit sizes needs 64 bits.
    const int64_t pw = pictureWidth;
    const int64_t ph = pictureHeight;
    const int64_t ww = windowWidth;
    const int64_t wh = windowHeight;
    PictureArea area;
    // The window is narrower than the picture's shape: the width fills, bars above and below.
    if (ww * ph <= wh * pw)
    {
        area.width = windowWidth;
        // Adding half the divisor rounds to nearest: a 640x480 picture in an 800x800 window gets
        // (480 * 800 + 320) / 640 = 600 rows, so y becomes 100.
        area.height = static_cast<int32_t>((ph * ww + pw / 2) / pw);
    }
    else
    {
        area.height = windowHeight;
        area.width = static_cast<int32_t>((pw * wh + ph / 2) / ph);
    }
    // A very flat or thin picture can round to nothing: 1000x1 in a 100x100 window gives a height
    // of (100 + 500) / 1000 = 0, raised to 1 here.
    area.width = area.width < 1 ? 1 : area.width;
    area.height = area.height < 1 ? 1 : area.height;
    area.x = (windowWidth - area.width) / 2;
    area.y = (windowHeight - area.height) / 2;
    return area;
}

bool WindowPictureArea(WindowHandle window, int32_t pictureWidth, int32_t pictureHeight, PictureArea& out)
{
    SDL_Window* sdl = static_cast<SDL_Window*>(NativeWindow(window));
    if (!sdl)
        return false;
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl, &w, &h);
    if (w <= 0 || h <= 0)
        return false;
    // A picture size of 0 or less leaves an empty area in out and returns false.
    out = FitPicture(pictureWidth, pictureHeight, w, h);
    return out.width > 0 && out.height > 0;
}

bool PresentPixels(WindowHandle window, const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch)
{
    if (!pixels || width <= 0 || height <= 0 || pitch < width * 4)
        return false;
    SDL_Window* sdl = static_cast<SDL_Window*>(NativeWindow(window));
    if (!sdl)
        return false;
    // The driver's own framebuffer: an accelerated one would start a GL renderer behind our back.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The window owns this surface and a resize invalidates it, so it is fetched for each frame
    // and not freed here.
    SDL_Surface* target = SDL_GetWindowSurface(sdl);
    if (!target)
        return false;
    // SDL only reads through this pointer; the surface is freed before returning.
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), width, height, 32,
                                                             pitch, SDL_PIXELFORMAT_RGB888);
    if (!source)
        return false;
    int result;
    if (source->w == target->w && source->h == target->h)
    {
        result = SDL_BlitSurface(source, nullptr, target, nullptr);
    }
    else
    {
        const PictureArea area = FitPicture(width, height, target->w, target->h);
        SDL_Rect to{area.x, area.y, area.width, area.height};
        // The surface keeps its pixels between frames, so without the fill old ones would stay in
        // the bars.
        result = SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
        if (result == 0)
            result = SDL_BlitScaled(source, nullptr, target, &to);
    }
    SDL_FreeSurface(source);
    if (result != 0)
        return false;
    return SDL_UpdateWindowSurface(sdl) == 0;
}

} // namespace plat
