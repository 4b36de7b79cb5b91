// Bytes as a ".cached" file: either the image stays empty, or it has an allowed size and writes back to
// exactly the same bytes.
#include "engine/graphics/Image.h"
#include "engine/graphics/ImageCache.h"
#include "tests/fuzz/FuzzInput.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

int FuzzInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    Image image;
    if (!ImageCache::Decode(data, size, image))
    {
        if (!image.IsEmpty() || image.mWidth != -1 || image.mExtraSize != 0)
            std::abort();
        return 0;
    }
    if (!Image::IsAllowedSize(image.mWidth, image.mHeight))
        std::abort();
    std::vector<uint8_t> again;
    ImageCache::Encode(image, again);
    if (again.size() != size || std::memcmp(again.data(), data, size) != 0)
        std::abort();
    int w = 0;
    int h = 0;
    (void)GetOSIZSize(image, w, h);
    return 0;
}
