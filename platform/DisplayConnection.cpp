// The X server going away: Xlib's default answer is exit(), which would run the static destructors while
// the loader and cursor threads still use them. The process ends at once instead.
#include "platform/Thread.h"

#include <SDL2/SDL.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>

namespace plat
{

namespace
{

int OnConnectionLost(::Display*)
{
    std::fputs("The connection to the display was lost; the program ends.\n", stderr);
    ExitProcess(1);
}

} // namespace

void WatchDisplayConnection()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && std::strcmp(driver, "x11") == 0)
        XSetIOErrorHandler(&OnConnectionLost);
}

} // namespace plat
