/*
 * Turns a surface's pixels into 32-bit ones in out and reports whether the picture changed.
 * WidenToShown clips the area to the surface and picks the row loop for its pixel layout. The
 * loops compare each widened pixel with the one out already holds, then overwrite it, so the
 * answer is only meaningful if out still holds the previous picture.
 */
#include "engine/softrender/ShownPicture.h"

#include "engine/softrender/PixelFamily.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{

// Rows of one layout; the difference is gathered without a branch so the loop stays a vector loop.
template <typename Family>
uint32_t WidenRows(const uint8_t* from, int pitch, int width, int rows, uint32_t* out, int outWidth)
{
    uint32_t differs = 0;
    for (int y = 0; y < rows; ++y)
    {
        // pitch counts bytes while outWidth counts pixels, so only the source row is stepped on a
        // byte pointer.
        const uint8_t* row = from + static_cast<size_t>(y) * static_cast<size_t>(pitch);
        uint32_t* shown = out + static_cast<size_t>(y) * static_cast<size_t>(outWidth);
        for (int x = 0; x < width; ++x)
        {
            typename Family::Pixel p{};
            std::memcpy(&p, row + static_cast<size_t>(x) * sizeof p, sizeof p);
            const uint32_t wide = Family::Widen(p);
            differs |= wide ^ shown[x];
            shown[x] = wide;
        }
    }
    return differs;
}

#if defined(__SSE2__)
// Four pixels a step: the common display layout, every frame of safe mode.
template <>
uint32_t WidenRows<Family32>(const uint8_t* from, int pitch, int width, int rows, uint32_t* out, int outWidth)
{
    // Clears the top byte, so a change there alone does not count as a difference.
    const __m128i rgb = _mm_set1_epi32(0xFFFFFF);
    __m128i differsWide = _mm_setzero_si128();
    uint32_t differs = 0;
    for (int y = 0; y < rows; ++y)
    {
        const uint8_t* row = from + static_cast<size_t>(y) * static_cast<size_t>(pitch);
        uint32_t* shown = out + static_cast<size_t>(y) * static_cast<size_t>(outWidth);
        int x = 0;
        for (; x + 4 <= width; x += 4)
        {
            const __m128i p = _mm_and_si128(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + static_cast<size_t>(x) * 4)), rgb);
            __m128i* target = reinterpret_cast<__m128i*>(shown + x);
            differsWide = _mm_or_si128(differsWide, _mm_xor_si128(p, _mm_loadu_si128(target)));
            _mm_storeu_si128(target, p);
        }
        // The last width % 4 pixels: a width of 10 takes two vector steps and leaves two here.
        for (; x < width; ++x)
        {
            uint32_t p = 0;
            std::memcpy(&p, row + static_cast<size_t>(x) * 4, 4);
            p &= 0xFFFFFFu;
            differs |= p ^ shown[x];
            shown[x] = p;
        }
    }
    // Equal bytes give set mask bits, so 0xFFFF means no difference and the XOR turns that into 0.
    return differs | static_cast<uint32_t>(
                         _mm_movemask_epi8(_mm_cmpeq_epi8(differsWide, _mm_setzero_si128())) ^ 0xFFFF);
}
#endif

} // namespace

bool WidenToShown(const uint8_t* from, const plat::SurfaceDesc& desc, int width, int height, uint32_t* out,
                  int outWidth)
{
    // The clipped width must not exceed outWidth, or each row would run into the next.
    width = std::min(width, desc.width);
    const int rows = std::min(height, desc.height);
    if (from == nullptr || out == nullptr || width <= 0 || rows <= 0)
        return false;
    if (desc.bitCount == 32)
        return WidenRows<Family32>(from, desc.pitch, width, rows, out, outWidth) != 0;
    // Six green bits, 5 to 10, mark 565; any other mask is read as 555.
    if (desc.greenMask == 0x07E0u)
        return WidenRows<Family565>(from, desc.pitch, width, rows, out, outWidth) != 0;
    return WidenRows<Family555>(from, desc.pitch, width, rows, out, outWidth) != 0;
}
