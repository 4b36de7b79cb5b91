// Encoders for the three picture formats the game's loader reads.
#pragma once

#include "tools/assetgen/Picture.h"

#include <vector>

namespace assetgen
{

class ImageFiles
{
public:
    // 8-bit RGBA, no time or text chunks.
    static std::vector<unsigned char> EncodePng(const Picture& pic);
    // Three components; alpha is dropped (a companion picture carries it).
    static std::vector<unsigned char> EncodeJpeg(const Picture& pic, int quality);
    // GIF89a with a 6x6x6 colour cube plus one transparent index for alpha below 128.
    static std::vector<unsigned char> EncodeGif(const Picture& pic);
    // The "_alpha" companion: opaque grey whose red channel is the picture's alpha.
    static Picture AlphaCompanion(const Picture& pic);
};

} // namespace assetgen
