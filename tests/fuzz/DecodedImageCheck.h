// What every picture decoder must give for any bytes: a failure with an empty image, or an allowed size
// whose every pixel can be read.
#pragma once

#include "engine/graphics/Image.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

template <typename Decode> int CheckDecodedImage(const uint8_t* data, size_t size, Decode decode)
{
    if (size > (1u << 20))
        return 0;
    Image image;
    if (!decode(data, size, image))
    {
        if (!image.IsEmpty() || image.mWidth != -1 || image.mHeight != -1)
            std::abort();
        return 0;
    }
    if (!Image::IsAllowedSize(image.mWidth, image.mHeight))
        std::abort();
    uint32_t sum = 0;
    for (int64_t i = 0; i < static_cast<int64_t>(image.mWidth) * image.mHeight; ++i)
        sum += image.mPixels[i];
    return static_cast<int>(sum & 0);
}
