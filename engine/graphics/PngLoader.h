// PNG pictures through libpng, decoded from a block of bytes into an Image.
#pragma once

#include <cstddef>
#include <cstdint>

class Image;

class PngLoader
{
public:
    // On success the image holds the picture as 0xAARRGGBB (alpha 0xFF where the file has none); on any
    // failure it is left empty, with the library's message or the reason in the debug log. 16-bit channels
    // are stripped to 8 and interlaced files are combined.
    static bool Decode(const uint8_t* data, size_t size, Image& out);
    // The same, with the file the bytes come from named in every message (source may be null).
    static bool DecodeNamed(const uint8_t* data, size_t size, const char* source, Image& out);
};
