/*
 * Plain C++ row loops, one template for each way of drawing a run of pixels, instantiated for the
 * three layouts and gathered by ScalarRows into one table of function pointers. The exported Span
 * functions at the end do no pixel work: they look up a routine in whichever table ActiveRows
 * gives and pass their arguments on. The thresholds 8 and 240 match those of PixelOp in the
 * triangle converters, so a textured row looks the same through either path; change them together.
 */
#include "engine/softrender/SpanBlitters.h"

#include "engine/softrender/PixelFamily.h"

#include <algorithm>
#include <cstring>

namespace
{
// With four-byte pixels the source words go over unchanged, alpha byte included; the other layouts
// convert each texel.
template <class F> void Copy(void* dst, const uint32_t* src, int count)
{
    using Pixel = typename F::Pixel;
    if constexpr (sizeof(Pixel) == 4)
    {
        // A negative count cast to size_t would become a huge length, so it has to stop here.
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
    // The weight is constant for the run, so opaque or blended is decided once. Draw alpha 241
    // gives 240 and is written opaque; 240 gives 239 and still blends. There is no lower cutoff
    // here: even weight 0 goes through Blend.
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
        // Texel alpha 240 and up replaces the pixel, 9 to 239 blends, and 8 or less leaves the
        // destination untouched.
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
        // The cutoff tests the texel's own alpha, before the draw alpha scales it: texel alpha 100
        // with draw alpha 20 gives weight 7 and is still blended.
        if (sa <= 8)
        {
            continue;
        }
        const uint32_t w = (sa * ca) >> 8;
        const uint32_t m = ModulateRgb(s, cr, cg, cb);
        d[i] = w >= 240 ? F::Pack(m) : F::Blend(d[i], m, w);
    }
}

// The pixel value must already be packed in the layout, unlike the 0x00RRGGBB colour BlendConstant
// takes.
template <class F> void Fill(void* dst, int count, uint32_t pixel)
{
    using Pixel = typename F::Pixel;
    if (count > 0)
    {
        std::fill_n(static_cast<Pixel*>(dst), count, static_cast<Pixel>(pixel));
    }
}

template <class F> void BlendConstant(void* dst, int count, uint32_t rgb, uint32_t weight)
{
    using Pixel = typename F::Pixel;
    Pixel* d = static_cast<Pixel*>(dst);
    for (int i = 0; i < count; ++i)
    {
        d[i] = F::Blend(d[i], rgb, weight);
    }
}

} // namespace

// Coordinates and steps are unsigned 16.16, so a negative step works by wrapping modulo 2^32 and
// the masks repeat the texture.
void FetchTexels(uint32_t* out, int count, const TextureSampler& sampler, uint32_t u, uint32_t v, uint32_t du,
                 uint32_t dv)
{
    const uint32_t shift = static_cast<uint32_t>(sampler.shift);
    const uint32_t uMask = static_cast<uint32_t>(sampler.uMask) >> 16;
    const uint32_t vMask = static_cast<uint32_t>(sampler.vMask);
    for (int i = 0; i < count; ++i, u += du, v += dv)
    {
        // The masked v is the row times 65536, so shifting it right by shift gives the row's first
        // texel directly. With shift 8 (256 texels a row), v = 0x38000 masks to 0x30000 and gives
        // 768, row 3; u = 0x58000 adds column 5, index 773.
        out[i] = sampler.texels[((v & vMask) >> shift) + ((u >> 16) & uMask)];
    }
}

namespace
{
// Copy and alpha have no use for the draw colour; these wrappers accept and drop it so that all
// four kinds share one signature.
template <class F> void CopyRow(void* dst, const uint32_t* src, int count, DrawColor)
{
    Copy<F>(dst, src, count);
}
template <class F> void AlphaRow(void* dst, const uint32_t* src, int count, DrawColor)
{
    Alpha<F>(dst, src, count);
}
} // namespace

// Built on the first call and kept for the program's life, so the reference stays valid. Families
// must stand in PixelFamilyId order, as callers index fill and blend by its value. Only the 32-bit
// copy passes true to FetchThenSpan: it is the span that leaves the texels' bytes as they are.
const RowKernels& ScalarRows()
{
    static const RowKernels kRows = {
        "scalar",
        {{CopyRow<Family32>, Modulate<Family32>, AlphaRow<Family32>, AlphaModulate<Family32>},
         {CopyRow<Family565>, Modulate<Family565>, AlphaRow<Family565>, AlphaModulate<Family565>},
         {CopyRow<Family555>, Modulate<Family555>, AlphaRow<Family555>, AlphaModulate<Family555>}},
        {Fill<Family32>, Fill<Family565>, Fill<Family555>},
        {BlendConstant<Family32>, BlendConstant<Family565>, BlendConstant<Family555>},
        FetchTexels,
        {{FetchThenSpan<FetchTexels, CopyRow<Family32>, 4, true>,
          FetchThenSpan<FetchTexels, Modulate<Family32>, 4, false>,
          FetchThenSpan<FetchTexels, AlphaRow<Family32>, 4, false>,
          FetchThenSpan<FetchTexels, AlphaModulate<Family32>, 4, false>},
         {FetchThenSpan<FetchTexels, CopyRow<Family565>, 2, false>,
          FetchThenSpan<FetchTexels, Modulate<Family565>, 2, false>,
          FetchThenSpan<FetchTexels, AlphaRow<Family565>, 2, false>,
          FetchThenSpan<FetchTexels, AlphaModulate<Family565>, 2, false>},
         {FetchThenSpan<FetchTexels, CopyRow<Family555>, 2, false>,
          FetchThenSpan<FetchTexels, Modulate<Family555>, 2, false>,
          FetchThenSpan<FetchTexels, AlphaRow<Family555>, 2, false>,
          FetchThenSpan<FetchTexels, AlphaModulate<Family555>, 2, false>}},
    };
    return kRows;
}

// The table is looked up on every call, not stored.
#define MOPPLET_DEFINE_SPAN(name, family, kind)                                                              \
    void name(void* dst, const uint32_t* src, int count, DrawColor color)                                    \
    {                                                                                                        \
        ActiveRows().Span(PixelFamilyId::family, SpanKind::kind)(dst, src, count, color);                    \
    }
#define MOPPLET_DEFINE_SPANS(prefix, family)                                                                 \
    MOPPLET_DEFINE_SPAN(Span##prefix##Copy, family, Copy)                                                    \
    MOPPLET_DEFINE_SPAN(Span##prefix##Modulate, family, Modulate)                                            \
    MOPPLET_DEFINE_SPAN(Span##prefix##Alpha, family, Alpha)                                                  \
    MOPPLET_DEFINE_SPAN(Span##prefix##AlphaModulate, family, AlphaModulate)

MOPPLET_DEFINE_SPANS(32, Family32)
MOPPLET_DEFINE_SPANS(565, Family565)
MOPPLET_DEFINE_SPANS(555, Family555)

#undef MOPPLET_DEFINE_SPANS
#undef MOPPLET_DEFINE_SPAN
