/*
 * Flattens a picture into one byte block and rebuilds it: three integers frame the pixels and an
 * optional extra block. Decode calls IsWhole before it allocates or copies, so the offsets it
 * works out again stay inside the data. The OSIZ functions read and write the extra block of an
 * image in memory, which Encode and Decode carry as plain bytes.
 */
#include "engine/graphics/ImageCache.h"

#include "engine/graphics/Image.h"

#include <bit>
#include <cstring>

namespace
{

void PutInt(std::vector<uint8_t>& out, int32_t value)
{
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

int32_t GetInt(const uint8_t* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

} // namespace

void ImageCache::Encode(const Image& image, std::vector<uint8_t>& out)
{
    out.clear();
    bool empty = image.IsEmpty();
    int32_t w = empty ? -1 : image.mWidth;
    int32_t h = empty ? -1 : image.mHeight;
    size_t pixelBytes = empty ? 0 : static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    int32_t extra = image.mExtraData != nullptr && image.mExtraSize > 0 ? image.mExtraSize : 0;
    // The 12 bytes are the three integers, so an empty image without extra data becomes just -1,
    // -1, 0.
    out.reserve(12 + pixelBytes + static_cast<size_t>(extra));
    PutInt(out, w);
    PutInt(out, h);
    if (!empty)
    {
        // Whole pictures are written at every start of a fresh folder: the pixels go as one block where
        // memory already holds them in the file's byte order.
        out.resize(8 + pixelBytes);
        // The resize keeps the 8 bytes already written. A 2 x 1 picture fills bytes 8 to 15 and
        // its extra size follows at 16.
        uint8_t* at = out.data() + 8;
        const uint32_t* pixels = image.mPixels;
        if constexpr (std::endian::native == std::endian::little)
            std::memcpy(at, pixels, pixelBytes);
        else
            for (size_t i = 0; i < pixelBytes / 4; ++i, at += 4)
                for (int b = 0; b < 4; ++b)
                    at[b] = static_cast<uint8_t>(pixels[i] >> (8 * b));
    }
    PutInt(out, extra);
    if (extra > 0)
        out.insert(out.end(), image.mExtraData, image.mExtraData + extra);
}

bool ImageCache::IsWhole(const uint8_t* data, size_t size)
{
    if (data == nullptr || size < 12)
        return false;
    int32_t w = GetInt(data);
    int32_t h = GetInt(data + 4);
    if (!Image::IsAllowedSize(w, h))
        return false;
    uint64_t pixelBytes = static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4;
    // Subtracting from the size, which is at least 12 here, cannot wrap, and passing this test
    // puts the extra size field inside the data.
    if (size - 12 < pixelBytes)
        return false;
    int32_t extra = GetInt(data + 8 + pixelBytes);
    // The match must be exact: a 2 x 1 picture with a 12-byte extra block is 12 + 8 + 12 = 32
    // bytes, and one byte more or less is refused.
    return extra >= 0 && size - 12 - pixelBytes == static_cast<uint64_t>(extra);
}

bool ImageCache::Decode(const uint8_t* data, size_t size, Image& out)
{
    // Freed before the check, so a refused file does not leave the previous picture behind.
    out.Free();
    if (!IsWhole(data, size))
        return false;
    int32_t w = GetInt(data);
    int32_t h = GetInt(data + 4);
    uint64_t pixelBytes = static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4;
    int32_t extra = GetInt(data + 8 + pixelBytes);

    uint32_t* pixels = new uint32_t[static_cast<size_t>(w) * static_cast<size_t>(h)];
    const uint8_t* in = data + 8;
    if constexpr (std::endian::native == std::endian::little)
        std::memcpy(pixels, in, pixelBytes);
    else
        for (size_t i = 0; i < pixelBytes / 4; ++i, in += 4)
            pixels[i] = static_cast<uint32_t>(GetInt(in));
    out.Adopt(pixels, w, h);
    if (extra > 0)
        out.SetExtraData(data + 12 + pixelBytes, extra);
    return true;
}

bool IsOSIZBlock(const uint8_t* data, int size)
{
    // The length is tested before the tag, so a short block is not read past its end.
    return data != nullptr && size >= ImageCache::kOSIZSize && std::memcmp(data, "OSIZ", 4) == 0;
}

void SetOSIZBlock(Image& image, int width, int height)
{
    uint8_t block[ImageCache::kOSIZSize];
    std::memcpy(block, "OSIZ", 4);
    for (int i = 0; i < 4; ++i)
    {
        // Low byte first, the order GetInt reads: 300 is stored as 2C 01 00 00.
        block[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(width) >> (8 * i));
        block[8 + i] = static_cast<uint8_t>(static_cast<uint32_t>(height) >> (8 * i));
    }
    image.SetExtraData(block, sizeof block);
}

bool GetOSIZSize(const Image& image, int& width, int& height)
{
    if (!IsOSIZBlock(image.mExtraData, image.mExtraSize))
        return false;
    const int32_t w = GetInt(image.mExtraData + 4);
    const int32_t h = GetInt(image.mExtraData + 8);
    // A sprite takes its logical size from here: a size no picture can have is no size at all.
    if (!Image::IsAllowedSize(w, h))
        return false;
    width = w;
    height = h;
    return true;
}
