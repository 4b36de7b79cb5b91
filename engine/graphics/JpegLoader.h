// JPEG pictures through libjpeg, decoded from a block of bytes into an Image.
#pragma once

#include <cstddef>
#include <cstdint>

class Image;

class JpegLoader
{
public:
    // On success the image holds opaque 0xFFRRGGBB pixels (greyscale files come out as equal R, G, B); on
    // any failure it is left empty, with the library's message or the reason in the debug log. CMYK and
    // YCCK files are refused.
    static bool Decode(const uint8_t* data, size_t size, Image& out);
    // The same, with the file the bytes come from named in every message (source may be null).
    static bool DecodeNamed(const uint8_t* data, size_t size, const char* source, Image& out);
};
