// Reading back what the X server shows of a window, to check presented frames against the real screen,
// and what other programs show on a server, for tests that watch a started program from outside.
#pragma once

#include "platform/Messages.h"

#include <cstdint>
#include <string>
#include <vector>

namespace plat
{

// The window's client area as the X server shows it, as 32-bit XRGB rows, top row first. False on any
// video driver other than x11, for a window that is not mapped and fully on its screen, or when the
// server refuses the read; out, width and height are then left alone.
bool CaptureWindowPixels(WindowHandle window, std::vector<uint32_t>& out, int32_t& width, int32_t& height);

// A window that is a direct child of the root of an X server's first screen (with no window manager,
// every program's top-level window is).
struct ShownWindow
{
    uint64_t id = 0;
    std::string title; // UTF-8, "" when it has none
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool viewable = false;
    uint64_t transientFor = 0; // the window its WM_TRANSIENT_FOR names, 0 for none
};
// The top-level windows of the server named by display (":N"), bottom first; empty when it cannot be
// reached.
std::vector<ShownWindow> ListShownWindows(const std::string& display);
// Sends the window what its close box would (WM_DELETE_WINDOW). False when the server or window is gone.
bool AskShownWindowToClose(const std::string& display, uint64_t id);
// Raises the window above its siblings, as a click on it would with no window manager to say otherwise.
bool RaiseShownWindow(const std::string& display, uint64_t id);
// The X id of a top-level window of ours on the x11 driver; 0 for any other.
uint64_t X11WindowId(WindowHandle window);
// Where a window's client area lies on the screen, as the server has it now (a window manager's frame
// round it left out). False when the server or window is gone.
bool ShownClientArea(const std::string& display, uint64_t id, ShownWindow& out);
// Where the server has the pointer, on the screen and relative to the window's client area.
bool ShownPointer(const std::string& display, uint64_t id, int32_t& screenX, int32_t& screenY, int32_t& x,
                  int32_t& y);
// Moves the pointer to a screen position, as the player's mouse would.
bool MoveShownPointer(const std::string& display, int32_t x, int32_t y);
// Asks for a window to be moved to a screen position, as the player dragging it would (a window manager
// takes the position for its frame's).
bool MoveShownWindow(const std::string& display, uint64_t id, int32_t x, int32_t y);
// The whole first screen as 32-bit XRGB rows, top row first.
bool CaptureScreenPixels(const std::string& display, std::vector<uint32_t>& out, int32_t& width,
                         int32_t& height);

} // namespace plat
