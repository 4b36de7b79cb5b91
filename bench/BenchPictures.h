// The pictures of the representative frame both renderer benchmarks draw: a gradient backdrop and
// round soft-edged blobs, as ARGB pixels.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace bench
{

struct Picture
{
    int w = 0, h = 0;
    std::vector<uint32_t> argb;
};

inline Picture MakeBackdrop(int width, int height)
{
    Picture p{width, height, {}};
    p.argb.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.argb[y * width + x] =
                0xFF000000u | ((x * 255 / width) << 16) | ((y * 255 / height) << 8) | 0x60;
    return p;
}

// A round blob: opaque inside, soft edge, transparent corners.
inline Picture MakeBlob(int size, uint32_t rgb, float softness)
{
    Picture p{size, size, {}};
    p.argb.resize(static_cast<size_t>(size) * size);
    const float r = size * 0.5f;
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            const float d = std::hypot(x + 0.5f - r, y + 0.5f - r) / r;
            float a = (1.0f - d) / softness;
            a = a < 0 ? 0 : (a > 1 ? 1 : a);
            const uint32_t shade = static_cast<uint32_t>(255 * (1.0f - 0.4f * d * d));
            const uint32_t c = ((((rgb >> 16) & 0xFF) * shade / 255) << 16) |
                               ((((rgb >> 8) & 0xFF) * shade / 255) << 8) | ((rgb & 0xFF) * shade / 255);
            p.argb[y * size + x] = (static_cast<uint32_t>(a * 255) << 24) | c;
        }
    }
    return p;
}

} // namespace bench
