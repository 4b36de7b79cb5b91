// A picture in straight (not premultiplied) 0xAARRGGBB pixels, the form every writer takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace assetgen
{

struct Picture
{
    int mWidth = 0;
    int mHeight = 0;
    std::vector<uint32_t> mPixels;

    Picture() = default;
    Picture(int w, int h) : mWidth(w), mHeight(h), mPixels(static_cast<size_t>(w) * h, 0) {}
    uint32_t& At(int x, int y) { return mPixels[static_cast<size_t>(y) * mWidth + x]; }
    uint32_t At(int x, int y) const { return mPixels[static_cast<size_t>(y) * mWidth + x]; }
};

} // namespace assetgen
