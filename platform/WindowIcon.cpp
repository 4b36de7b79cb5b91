/*
 * Sets a window's icon through SDL and, on X11, through the window's icon property as well, and
 * reads back what was set. Setting checks the whole list first, hands SDL the largest picture,
 * then replaces the X11 property with all of them and records their sizes. One query answers from
 * that record, the other from the X server itself. X requests here run under an error trap, so a
 * refused one doesn't end the process.
 */
#include "platform/WindowIcon.h"

#include "platform/Window.h"
#include "platform/X11Handles.h"
#include "platform/XErrorTrap.h"

#include <SDL2/SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <map>
#include <mutex>

namespace plat
{

namespace
{

std::mutex gGivenMutex;
std::map<WindowHandle, std::vector<IconSize>> gGiven;

// The bounds on the sides also keep later arithmetic in range: at most 256 x 256 = 65536 pixels,
// so width * height fits an int32_t.
bool IsWhole(const IconPicture& p)
{
    return p.width > 0 && p.height > 0 && p.width <= kMaxIconSide && p.height <= kMaxIconSide &&
           p.pixels.size() == static_cast<size_t>(p.width) * static_cast<size_t>(p.height);
}

bool X11WindowOf(SDL_Window* sdl, Display*& display, ::Window& xwindow)
{
    X11Handles x;
    if (!X11HandlesOf(sdl, x))
        return false;
    display = static_cast<Display*>(x.display);
    xwindow = x.window;
    return true;
}

// SDL hands X11 only one picture; the desktop scales it, which blurs a face drawn for 64 pixels at 16.
void ListEverySizeOnX11(SDL_Window* sdl, const std::vector<IconPicture>& pictures)
{
    Display* display = nullptr;
    ::Window xwindow = 0;
    if (!X11WindowOf(sdl, display, xwindow))
        return;
    // Format 32 properties travel as longs, whatever their width.
    std::vector<unsigned long> data;
    for (const IconPicture& p : pictures)
    {
        // A 16 x 16 picture adds 2 + 256 = 258 elements. The insert widens each 32-bit pixel to a
        // long, because Xlib reads the array in steps of a long, 8 bytes on 64-bit Linux.
        data.push_back(static_cast<unsigned long>(p.width));
        data.push_back(static_cast<unsigned long>(p.height));
        data.insert(data.end(), p.pixels.begin(), p.pixels.end());
    }
    XErrorTrap trap(sdl);
    XChangeProperty(display, xwindow, XInternAtom(display, "_NET_WM_ICON", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(data.data()),
                    static_cast<int>(data.size()));
    XFlush(display);
    // Waits for the server's answer: a refused property leaves SDL's one picture, still an icon.
    trap.Failed();
}

} // namespace

bool SetWindowIcon(WindowHandle window, const std::vector<IconPicture>& pictures)
{
    SDL_Window* sdl = static_cast<SDL_Window*>(NativeWindow(window));
    if (sdl == nullptr || pictures.empty())
        return false;
    const IconPicture* largest = &pictures.front();
    for (const IconPicture& p : pictures)
    {
        if (!IsWhole(p))
            return false;
        // Compares areas, so of equally large pictures the earlier one stays.
        if (p.width * p.height > largest->width * largest->height)
            largest = &p;
    }
    // SDL copies the pixels into the window's own icon.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(largest->pixels.data()), largest->width,
                                           largest->height, 32, largest->width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr)
        return false;
    SDL_SetWindowIcon(sdl, surface);
    // The surface only borrowed the picture's pixels; freeing it leaves the caller's vector
    // intact.
    SDL_FreeSurface(surface);
    // Must follow SDL_SetWindowIcon, which on X11 writes the same property with its single picture
    // and would replace the full list.
    ListEverySizeOnX11(sdl, pictures);
    std::vector<IconSize> sizes;
    for (const IconPicture& p : pictures)
        sizes.push_back({p.width, p.height});
    std::lock_guard<std::mutex> lock(gGivenMutex);
    gGiven[window] = std::move(sizes);
    return true;
}

std::vector<IconSize> WindowIconSizes(WindowHandle window)
{
    // Keeps the record of a destroyed window from being reported.
    if (!IsWindow(window))
        return {};
    std::lock_guard<std::mutex> lock(gGivenMutex);
    const auto it = gGiven.find(window);
    return it == gGiven.end() ? std::vector<IconSize>{} : it->second;
}

std::vector<IconSize> ShownWindowIconSizes(WindowHandle window)
{
    std::vector<IconSize> sizes;
    SDL_Window* sdl = static_cast<SDL_Window*>(NativeWindow(window));
    Display* display = nullptr;
    ::Window xwindow = 0;
    if (sdl == nullptr || !X11WindowOf(sdl, display, xwindow))
        return sizes;
    XErrorTrap trap(sdl);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* raw = nullptr;
    // The length counts 32-bit units: 1 << 20 holds 15 pictures of 256 x 256 (65538 units each),
    // not 16. A longer property comes back cut short, and the loop below stops at the picture that
    // no longer fits.
    const int got = XGetWindowProperty(display, xwindow, XInternAtom(display, "_NET_WM_ICON", False), 0,
                                       1 << 20, False, XA_CARDINAL, &type, &format, &count, &after, &raw);
    const bool failed = trap.Failed();
    if (got == Success && !failed && raw != nullptr && type == XA_CARDINAL && format == 32)
    {
        const unsigned long* data = reinterpret_cast<const unsigned long*>(raw);
        // Each picture: its width, its height, then that many pixels; a size that overruns ends the list.
        for (unsigned long i = 0; i + 2 <= count;)
        {
            const unsigned long w = data[i], h = data[i + 1];
            // The sides are bounded before they are multiplied, so w * h can't overflow, and the
            // loop condition keeps count - i - 2 from wrapping below zero. With 16 x 16 and 32 x
            // 32 stored, count is 1284 and i goes 0, 258, 1284.
            if (w == 0 || h == 0 || w > kMaxIconSide || h > kMaxIconSide || w * h > count - i - 2)
                break;
            sizes.push_back({static_cast<int32_t>(w), static_cast<int32_t>(h)});
            i += 2 + w * h;
        }
    }
    // Xlib allocated the buffer, so it is released even when its contents were rejected.
    if (raw != nullptr)
        XFree(raw);
    return sizes;
}

} // namespace plat
