// The safe-mode render surface turned into the 32-bit picture that is shown (and read back by PixelAt).
#pragma once

#include "platform/Display.h"

#include <cstdint>

// Rows of the surface into out (outWidth pixels a row), at most width x height of them; 16-bit surfaces are
// widened to 8 bits a channel by repeating the top bits. True when any pixel written differs from what out
// held.
bool WidenToShown(const uint8_t* from, const plat::SurfaceDesc& desc, int width, int height, uint32_t* out,
                  int outWidth);
