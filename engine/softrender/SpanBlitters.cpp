#include "engine/softrender/SpanBlitters.h"

#include "engine/softrender/PixelFamily.h"

#include <cstring>

namespace
{
template <class F> void Copy(void* dst, const uint32_t* src, int count)
{
    using Pixel = typename F::Pixel;
    if constexpr (sizeof(Pixel) == 4)
    {
        if (count > 0)
        {
            std::memcpy(dst, src, static_cast<size_t>(count) * 4);
        }
    }
    else
    {
        Pixel* d = static_cast<Pixel*>(dst);
        for (int i = 0; i < count; ++i)
        {
            d[i] = F::Texel(src[i]);
        }
    }
}

template <class F> void Modulate(void* dst, const uint32_t* src, int count, DrawColor c)
{
    using Pixel = typename F::Pixel;
    Pixel* d = static_cast<Pixel*>(dst);
    const uint32_t cr = static_cast<uint32_t>(c.r) & 0xFF;
    const uint32_t cg = static_cast<uint32_t>(c.g) & 0xFF;
    const uint32_t cb = static_cast<uint32_t>(c.b) & 0xFF;
    const uint32_t alpha = ((static_cast<uint32_t>(c.a) & 0xFF) * 255) >> 8;
    if (alpha >= 240)
    {
        for (int i = 0; i < count; ++i)
        {
            d[i] = F::Pack(ModulateRgb(src[i], cr, cg, cb));
        }
        return;
    }
    for (int i = 0; i < count; ++i)
    {
        d[i] = F::Blend(d[i], ModulateRgb(src[i], cr, cg, cb), alpha);
    }
}

template <class F> void Alpha(void* dst, const uint32_t* src, int count)
{
    using Pixel = typename F::Pixel;
    Pixel* d = static_cast<Pixel*>(dst);
    for (int i = 0; i < count; ++i)
    {
        const uint32_t s = src[i];
        const uint32_t sa = s >> 24;
        if (sa >= 240)
        {
            d[i] = F::Texel(s);
        }
        else if (sa > 8)
        {
            d[i] = F::Blend(d[i], s & 0xFFFFFF, sa);
        }
    }
}

template <class F> void AlphaModulate(void* dst, const uint32_t* src, int count, DrawColor c)
{
    using Pixel = typename F::Pixel;
    Pixel* d = static_cast<Pixel*>(dst);
    const uint32_t ca = static_cast<uint32_t>(c.a) & 0xFF;
    const uint32_t cr = static_cast<uint32_t>(c.r) & 0xFF;
    const uint32_t cg = static_cast<uint32_t>(c.g) & 0xFF;
    const uint32_t cb = static_cast<uint32_t>(c.b) & 0xFF;
    for (int i = 0; i < count; ++i)
    {
        const uint32_t s = src[i];
        const uint32_t sa = s >> 24;
        if (sa <= 8)
        {
            continue;
        }
        const uint32_t w = (sa * ca) >> 8;
        const uint32_t m = ModulateRgb(s, cr, cg, cb);
        d[i] = w >= 240 ? F::Pack(m) : F::Blend(d[i], m, w);
    }
}
} // namespace

#define MOPPLET_DEFINE_SPANS(prefix, family)                                                                 \
    void Span##prefix##Copy(void* dst, const uint32_t* src, int count, DrawColor)                            \
    {                                                                                                        \
        Copy<family>(dst, src, count);                                                                       \
    }                                                                                                        \
    void Span##prefix##Modulate(void* dst, const uint32_t* src, int count, DrawColor color)                  \
    {                                                                                                        \
        Modulate<family>(dst, src, count, color);                                                            \
    }                                                                                                        \
    void Span##prefix##Alpha(void* dst, const uint32_t* src, int count, DrawColor)                           \
    {                                                                                                        \
        Alpha<family>(dst, src, count);                                                                      \
    }                                                                                                        \
    void Span##prefix##AlphaModulate(void* dst, const uint32_t* src, int count, DrawColor color)             \
    {                                                                                                        \
        AlphaModulate<family>(dst, src, count, color);                                                       \
    }

MOPPLET_DEFINE_SPANS(32, Family32)
MOPPLET_DEFINE_SPANS(565, Family565)
MOPPLET_DEFINE_SPANS(555, Family555)

#undef MOPPLET_DEFINE_SPANS
