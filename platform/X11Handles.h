// The X connection and window behind an SDL window, for the layer's own requests beside SDL's. Apart from
// the X headers' names (the connection is an Xlib Display*, the window an XID); never included outside
// platform/.
#pragma once

struct SDL_Window;

namespace plat
{

struct X11Handles
{
    void* display = nullptr;
    unsigned long window = 0;
};

// False for no window, or one on another driver than x11.
bool X11HandlesOf(SDL_Window* window, X11Handles& out);

} // namespace plat
