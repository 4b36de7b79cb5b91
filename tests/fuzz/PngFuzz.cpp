// Bytes as a picture file: decoding either fails with an empty image or gives an allowed size whose every
// pixel can be read.
#include "engine/graphics/Image.h"
#include "engine/graphics/PngLoader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    Image image;
    if (!PngLoader::Decode(data, size, image))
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
