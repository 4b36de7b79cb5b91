// Reading back what the X server shows of a window, to check presented frames against the real screen.
#pragma once

#include "platform/Messages.h"

#include <cstdint>
#include <vector>

namespace plat
{

// The window's client area as the X server shows it, as 32-bit XRGB rows, top row first. False on any
// video driver other than x11, for a window that is not mapped and fully on its screen, or when the
// server refuses the read; out, width and height are then left alone.
bool CaptureWindowPixels(WindowHandle window, std::vector<uint32_t>& out, int32_t& width, int32_t& height);

} // namespace plat
