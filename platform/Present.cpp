#include "platform/Present.h"

#include "platform/Window.h"

#include <SDL2/SDL.h>

namespace plat
{

bool PresentPixels(WindowHandle window, const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch)
{
    if (!pixels || width <= 0 || height <= 0 || pitch < width * 4)
        return false;
    SDL_Window* sdl = static_cast<SDL_Window*>(NativeWindow(window));
    if (!sdl)
        return false;
    // The driver's own framebuffer: an accelerated one would start a GL renderer behind our back.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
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
        result = SDL_BlitSurface(source, nullptr, target, nullptr);
    else
        result = SDL_BlitScaled(source, nullptr, target, nullptr);
    SDL_FreeSurface(source);
    if (result != 0)
        return false;
    return SDL_UpdateWindowSurface(sdl) == 0;
}

} // namespace plat
