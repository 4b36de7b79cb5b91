// Showing a CPU-drawn picture in the top-level window.
#pragma once

#include "platform/Messages.h"

#include <cstdint>

namespace plat
{

// Copies a 32-bit XRGB picture (pitch in bytes) into the window's client area, scaled to fit when the
// sizes differ, and shows it. False when the window has no surface to show it on.
bool PresentPixels(WindowHandle window, const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch);

} // namespace plat
