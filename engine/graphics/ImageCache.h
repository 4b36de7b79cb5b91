// The raw picture dump in ".cached" files: int32 width, int32 height, width x height pixels (bytes blue,
// green, red, alpha), int32 extra size and that many extra bytes; all integers little-endian. The one
// extra block the engine writes is "OSIZ" with the picture's unscaled width and height.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class Image;

class ImageCache
{
public:
    // The whole file for an image (an empty image is written as -1 x -1 with no pixels).
    static void Encode(const Image& image, std::vector<uint8_t>& out);
    // Only a file whose counts fit its length exactly and whose size is an allowed picture size loads;
    // anything else leaves the image empty.
    static bool Decode(const uint8_t* data, size_t size, Image& out);
    // Whether Decode would load the file, without decoding it.
    static bool IsWhole(const uint8_t* data, size_t size);

    static constexpr int kOSIZSize = 12;
};

// True when the block is a whole "OSIZ" block (the tag and both sizes).
bool IsOSIZBlock(const uint8_t* data, int size);
// Attaches an "OSIZ" block with the given unscaled size.
void SetOSIZBlock(Image& image, int width, int height);
// The unscaled size from the image's "OSIZ" block; false (sizes untouched) when it has none, or one whose
// size no picture can have (Image::IsAllowedSize).
bool GetOSIZSize(const Image& image, int& width, int& height);
