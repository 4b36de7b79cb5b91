// The message box window on X11, drawn by the box process with Xlib itself, so that it can be its owner's
// transient and fit its text to the screen. Apart from the X headers' names; never included outside
// platform/ (and its tests).
#pragma once

#include <cstdint>
#include <string>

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
// What the box's fonts are known to draw: everything, when the font set has a font for every character set
// of a UTF-8 locale; else ASCII and, with a Latin-1 font, the Latin-1 letters; else ASCII alone.
enum class BoxRepertoire
{
    Unicode,
    Latin1,
    Ascii,
};
// The UTF-8 text as the box draws it: a character outside the repertoire becomes the nearest ASCII ("..."
// for the ellipsis, "-" for dashes, straight quotes for curly ones, "EUR" for the euro, a letter without
// its accent), or "?" where there is none.
std::string DrawableBoxText(const std::string& utf8, BoxRepertoire repertoire);

// What ShowX11Box answers when no X display, or no font on it, can show the box.
constexpr int kX11BoxUnavailable = -1;
// Shows the box until a button answers it and returns that button's BoxAnswer value; closing the box
// answers as Escape does (OK, or No). Runs in the box process, before any static object of the program is
// built: it touches none.
int ShowX11Box(const X11Box& box);

} // namespace plat
