// The message box window on X11, drawn by the box process with Xlib itself, so that it can be its owner's
// transient and fit its text to the screen. Apart from the X headers' names; never included outside
// platform/.
#pragma once

#include <cstdint>

namespace plat
{

// The X id of an SDL window on the x11 driver; 0 for any other window or driver.
uint64_t X11WindowOf(void* sdlWindow);

struct X11Box
{
    uint64_t owner = 0;     // the X window the box belongs to; 0 for none
    bool overOwner = false; // placed over the owner; else in the screen's middle, still the owner's
    bool yesNo = false;
    const char* caption = ""; // UTF-8
    const char* text = "";
};
// What ShowX11Box answers when no X display, or no font on it, can show the box.
constexpr int kX11BoxUnavailable = -1;
// Shows the box until a button answers it and returns that button's BoxAnswer value; closing the box
// answers as Escape does (OK, or No). Runs in the box process, before any static object of the program is
// built: it touches none.
int ShowX11Box(const X11Box& box);

} // namespace plat
