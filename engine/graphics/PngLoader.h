// PNG pictures through libpng, decoded from a block of bytes into an Image.
#pragma once

#include <cstddef>
#include <cstdint>

class Image;

class PngLoader
{
public:
    // On success the image holds the picture as 0xAARRGGBB (alpha 0xFF where the file has none); on any
    // failure it is left empty. 16-bit channels are stripped to 8 and interlaced files are combined.
    static bool Decode(const uint8_t* data, size_t size, Image& out);
};
