// Storing and blending one pixel in each of the three surface layouts the renderer draws. Colours come in
// as 0x00RRGGBB words; blending weighs the destination with 255 - w (32-bit) or with its top 5 bits
// (16-bit) and the source with w, truncating after each product. Red and blue share one multiplication.
#pragma once

#include <cstdint>

// Each channel of a 0x00RRGGBB word times w, shifted down by 8.
inline uint32_t ScaleRgb(uint32_t rgb, uint32_t w)
{
    const uint32_t rb = (((rgb & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
    const uint32_t g = (((rgb & 0x00FF00u) * w) >> 8) & 0x00FF00u;
    return rb | g;
}

struct Family32
{
    using Pixel = uint32_t;
    static Pixel Pack(uint32_t rgb) { return rgb & 0xFFFFFFu; }
    static Pixel Texel(uint32_t argb) { return argb; }
    static Pixel Blend(Pixel d, uint32_t rgb, uint32_t w) { return ScaleRgb(d, 255 - w) + ScaleRgb(rgb, w); }
    static uint32_t Widen(Pixel p) { return p & 0xFFFFFFu; }
};

struct Family565
{
    using Pixel = uint16_t;
    static Pixel Pack(uint32_t rgb)
    {
        return static_cast<Pixel>(((rgb >> 8) & 0xF800u) | ((rgb >> 5) & 0x07E0u) | ((rgb >> 3) & 0x001Fu));
    }
    static Pixel Texel(uint32_t argb) { return Pack(argb); }
    static Pixel Blend(Pixel d, uint32_t rgb, uint32_t w)
    {
        const uint32_t v = (255 - w) >> 3;
        const uint32_t dst = ((((d & 0xF81Fu) * v) >> 5) & 0xF81Fu) | ((((d & 0x07E0u) * v) >> 5) & 0x07E0u);
        return static_cast<Pixel>(dst + Pack(ScaleRgb(rgb, w)));
    }
    // To 8 bits a channel by repeating each field's top bits, so that Pack gives the pixel back.
    static uint32_t Widen(Pixel p)
    {
        const uint32_t r = (p >> 11) & 0x1Fu, g = (p >> 5) & 0x3Fu, b = p & 0x1Fu;
        return (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | (b << 3) | (b >> 2);
    }
};

struct Family555
{
    using Pixel = uint16_t;
    static Pixel Pack(uint32_t rgb)
    {
        return static_cast<Pixel>(((rgb >> 9) & 0x7C00u) | ((rgb >> 6) & 0x03E0u) | ((rgb >> 3) & 0x001Fu));
    }
    static Pixel Texel(uint32_t argb) { return Pack(argb); }
    static Pixel Blend(Pixel d, uint32_t rgb, uint32_t w)
    {
        const uint32_t v = (255 - w) >> 3;
        const uint32_t dst = ((((d & 0x7C1Fu) * v) >> 5) & 0x7C1Fu) | ((((d & 0x03E0u) * v) >> 5) & 0x03E0u);
        return static_cast<Pixel>(dst + Pack(ScaleRgb(rgb, w)));
    }
    static uint32_t Widen(Pixel p)
    {
        const uint32_t r = (p >> 10) & 0x1Fu, g = (p >> 5) & 0x1Fu, b = p & 0x1Fu;
        return (((r << 3) | (r >> 2)) << 16) | (((g << 3) | (g >> 2)) << 8) | (b << 3) | (b >> 2);
    }
};

// A texel's colour times the draw colour, channel by channel, shifted down by 8.
inline uint32_t ModulateRgb(uint32_t argb, uint32_t red, uint32_t green, uint32_t blue)
{
    const uint32_t r = (((argb >> 16) & 0xFFu) * red) >> 8;
    const uint32_t g = (((argb >> 8) & 0xFFu) * green) >> 8;
    const uint32_t b = ((argb & 0xFFu) * blue) >> 8;
    return (r << 16) | (g << 8) | b;
}
