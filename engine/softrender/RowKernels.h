// The row loops every drawing path ends in, as one table per instruction set: the span routines by layout
// and kind, and the constant rows of flat triangles and of gradients where their colour holds. Every table
// gives the scalar table's pixels; the fastest one the processor runs is chosen once, in ActiveRows.
#pragma once

#include "engine/softrender/SoftwareTypes.h"

#include <cstddef>

using SpanRoutine = void (*)(void* dst, const uint32_t* src, int count, DrawColor color);
// Stores one packed pixel of the layout count times.
using FillRoutine = void (*)(void* dst, int count, uint32_t pixel);
// Blends the 0x00RRGGBB colour with weight 0..255 into count pixels.
using BlendRoutine = void (*)(void* dst, int count, uint32_t rgb, uint32_t weight);
// Fetches count texels along a row, texel i at (u + i × du, v + i × dv) in 16.16, wrapped and addressed
// by the sampler as the scan converters address it.
using FetchRoutine = void (*)(uint32_t* out, int count, const TextureSampler& sampler, uint32_t u, uint32_t v,
                              uint32_t du, uint32_t dv);
// Texture coordinates along a row in 16.16, stepping modulo 2^32 as the fetch steps them.
struct TexelWalk
{
    uint32_t u, v, du, dv;
};
// Draws count pixels of a textured row: pixel i does what the span routine of its kind does with the texel
// the fetch gives for it. Pixels before split walk first from pixel 0; those from split on walk second from
// pixel split, so the rows of two triangles that meet go in one call. split = count draws first alone.
using TexturedRoutine = void (*)(void* dst, int count, const TextureSampler& sampler, const TexelWalk& first,
                                 int split, const TexelWalk& second, DrawColor color);

enum class SpanKind
{
    Copy,
    Modulate,
    Alpha,
    AlphaModulate,
};

struct RowKernels
{
    const char* name;
    SpanRoutine span[3][4]; // by PixelFamilyId, then SpanKind
    FillRoutine fill[3];
    BlendRoutine blend[3];
    FetchRoutine fetch;
    TexturedRoutine textured[3][4]; // by PixelFamilyId, then SpanKind

    SpanRoutine Span(PixelFamilyId family, SpanKind kind) const
    {
        return span[static_cast<int>(family)][static_cast<int>(kind)];
    }
    TexturedRoutine Textured(PixelFamilyId family, SpanKind kind) const
    {
        return textured[static_cast<int>(family)][static_cast<int>(kind)];
    }
};

// The scalar fetch, pixel by pixel.
void FetchTexels(uint32_t* out, int count, const TextureSampler& sampler, uint32_t u, uint32_t v, uint32_t du,
                 uint32_t dv);

// A textured row as the fetch into a chunk on the stack and the span routine over it, for tables without a
// row routine of their own; a copy into a 32-bit row fetches straight into it.
template <FetchRoutine kFetch, SpanRoutine kSpan, int kPixelBytes, bool kFetchIntoRow>
void FetchThenSpan(void* dst, int count, const TextureSampler& sampler, const TexelWalk& first, int split,
                   const TexelWalk& second, DrawColor color)
{
    split = split < 0 ? 0 : split > count ? count : split;
    if constexpr (kFetchIntoRow)
    {
        kFetch(static_cast<uint32_t*>(dst), split, sampler, first.u, first.v, first.du, first.dv);
        kFetch(static_cast<uint32_t*>(dst) + split, count - split, sampler, second.u, second.v, second.du,
               second.dv);
    }
    else
    {
        constexpr int kChunk = 128;
        uint32_t texels[kChunk];
        char* p = static_cast<char*>(dst);
        for (int at = 0; at < count;)
        {
            const int n = count - at < kChunk ? count - at : kChunk;
            // The chunk's pixels before the split, then those after it.
            const int before = split <= at ? 0 : split - at < n ? split - at : n;
            const uint32_t fromFirst = static_cast<uint32_t>(at);
            kFetch(texels, before, sampler, first.u + fromFirst * first.du, first.v + fromFirst * first.dv,
                   first.du, first.dv);
            const uint32_t fromSecond = static_cast<uint32_t>(at + before - split);
            kFetch(texels + before, n - before, sampler, second.u + fromSecond * second.du,
                   second.v + fromSecond * second.dv, second.du, second.dv);
            kSpan(p, texels, n, color);
            p += static_cast<ptrdiff_t>(n) * kPixelBytes;
            at += n;
        }
    }
}

const RowKernels& ScalarRows();
// Null where the build or the processor lacks the instruction set.
const RowKernels* Sse2Rows();
const RowKernels* Avx2Rows();
const RowKernels& ActiveRows();
