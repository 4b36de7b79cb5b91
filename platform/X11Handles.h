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

// Where the pointer is, on the screen and within the window (an XID) on the connection (a Display*). False
// when the pointer is on another screen, where no place within the window exists. The caller traps errors.
bool QueryPointerOn(void* display, unsigned long window, int& screenX, int& screenY, int& windowX,
                    int& windowY);

} // namespace plat
