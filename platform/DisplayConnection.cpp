// What the layer asks of the X server itself, apart from the X headers' names.
//
// The X server going away: Xlib's default answer is exit(), which would run the static destructors while
// the loader and cursor threads still use them. The process ends at once instead.
//
// A new window's background: SDL leaves it unset, so until the first picture arrives the window shows
// whatever the server or the window manager's frame had there (white, on many), and so does every part a
// resize uncovers before the next picture. Black instead.
//
// Full screen without a window manager: SDL asks the manager to make the window full screen and takes the
// display's size as the window's; with no manager the window keeps its own size and shows a corner of the
// picture. The window is then placed over the display by hand.
//
// The pointer within a window: the server's own answer, relative to the window where it is now. SDL's is
// the screen position less where it last heard the window was, which a window manager's frame and a move
// still on its way both put out.
#include "platform/Thread.h"
#include "platform/X11Handles.h"
#include "platform/XErrorTrap.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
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

// The window a _NET_SUPPORTING_WM_CHECK property names; false when there is none (or on an X error).
bool CheckWindowOf(::Display* display, ::Window of, Atom check, ::Window& out)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int status =
        XGetWindowProperty(display, of, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data);
    const bool found =
        status == Success && type == XA_WINDOW && format == 32 && count == 1 && data != nullptr;
    if (found)
    {
        // Format 32 comes back as an array of long.
        long value = 0;
        std::memcpy(&value, data, sizeof value);
        out = static_cast<::Window>(value);
    }
    if (data != nullptr)
        XFree(data);
    return found;
}

// An EWMH window manager marks the root with its check window, which names itself; a manager that has
// ended leaves the root's mark behind, so the check window is asked too.
bool HasWindowManager(::Display* display, ::Window root)
{
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    XErrorTrap trap(display);
    ::Window manager = 0;
    ::Window self = 0;
    const bool alive = CheckWindowOf(display, root, check, manager) &&
                       CheckWindowOf(display, manager, check, self) && self == manager;
    return alive && !trap.Failed();
}

} // namespace

void WatchDisplayConnection()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && std::strcmp(driver, "x11") == 0)
        XSetIOErrorHandler(&OnConnectionLost);
}

bool X11HandlesOf(SDL_Window* window, X11Handles& out)
{
    out = X11Handles{};
    if (window == nullptr)
        return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11 ||
        info.info.x11.display == nullptr || info.info.x11.window == 0)
        return false;
    out.display = info.info.x11.display;
    out.window = info.info.x11.window;
    return true;
}

void PaintWindowBackgroundBlack(SDL_Window* window)
{
    X11Handles x;
    if (!X11HandlesOf(window, x))
        return;
    ::Display* display = static_cast<::Display*>(x.display);
    const ::Window xwindow = x.window;
    // A refusal leaves the window as SDL made it.
    XErrorTrap trap(window);
    XSetWindowBackground(display, xwindow, BlackPixel(display, DefaultScreen(display)));
    XClearWindow(display, xwindow);
}

bool HasWindowManagerOnX11(SDL_Window* window)
{
    X11Handles x;
    if (!X11HandlesOf(window, x))
        return false;
    ::Display* display = static_cast<::Display*>(x.display);
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, x.window, &attributes) != 0 &&
           HasWindowManager(display, attributes.root);
}

bool QueryPointerOn(void* display, unsigned long window, int& screenX, int& screenY, int& windowX,
                    int& windowY)
{
    ::Window root = 0;
    ::Window child = 0;
    unsigned int buttons = 0;
    return XQueryPointer(static_cast<::Display*>(display), window, &root, &child, &screenX, &screenY,
                         &windowX, &windowY, &buttons) != False;
}

bool QueryPointerOnX11(SDL_Window* window, int& screenX, int& screenY, int& windowX, int& windowY)
{
    X11Handles x;
    if (!X11HandlesOf(window, x))
        return false;
    XErrorTrap trap(window);
    int rootX = 0;
    int rootY = 0;
    int winX = 0;
    int winY = 0;
    const bool sameScreen = QueryPointerOn(x.display, x.window, rootX, rootY, winX, winY);
    if (trap.Failed() || !sameScreen)
        return false;
    screenX = rootX;
    screenY = rootY;
    windowX = winX;
    windowY = winY;
    return true;
}

void CoverDisplayWithoutWindowManager(SDL_Window* window)
{
    if (window == nullptr || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) == 0)
        return;
    X11Handles x;
    if (!X11HandlesOf(window, x))
        return;
    ::Display* display = static_cast<::Display*>(x.display);
    const ::Window xwindow = x.window;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, xwindow, &attributes) == 0 ||
        HasWindowManager(display, attributes.root))
        return;
    SDL_Rect bounds;
    const int index = SDL_GetWindowDisplayIndex(window);
    if (index < 0 || SDL_GetDisplayBounds(index, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0)
        return;
    if (attributes.x == bounds.x && attributes.y == bounds.y && attributes.width == bounds.w &&
        attributes.height == bounds.h)
        return;
    XMoveResizeWindow(display, xwindow, bounds.x, bounds.y, static_cast<unsigned>(bounds.w),
                      static_cast<unsigned>(bounds.h));
    XRaiseWindow(display, xwindow);
    XFlush(display);
}

} // namespace plat
