// GIF pictures (87a and 89a) with our own LZW decoder. The first image of a file is decoded; the colour
// index a graphic control extension marks transparent becomes 0 (transparent black), every other pixel
// is opaque. Positions, the logical screen, delays and animation data are ignored.
#pragma once

#include <cstddef>
#include <cstdint>

class Image;

class GifDecoder
{
public:
    // On success the image holds the picture; a file that is not a GIF, has no image, an image of width
    // or height 0, an oversized image or a bad code size leaves it empty. Pixels the data does not reach
    // and indices beyond the colour table are transparent black.
    static bool Decode(const uint8_t* data, size_t size, Image& out);
};
