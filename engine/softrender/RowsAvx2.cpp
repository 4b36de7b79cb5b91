// The row table for AVX2, built with AVX2 enabled for this file alone; it runs only where the processor
// has it (see ActiveRows).
#include "engine/softrender/RowKernels.h"

#if defined(__AVX2__)
#include "engine/softrender/SimdRows.h"

#include <immintrin.h>

namespace
{
struct Avx2
{
    using R = __m256i;
    static constexpr int kPixels = 8;
    static constexpr bool kMasked = true;

    [[gnu::always_inline]] static R Load(const void* p)
    {
        return _mm256_loadu_si256(static_cast<const __m256i*>(p));
    }
    static void Store(void* p, R v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
    [[gnu::always_inline]] static R Zero() { return _mm256_setzero_si256(); }
    [[gnu::always_inline]] static R Set16(uint16_t v) { return _mm256_set1_epi16(static_cast<short>(v)); }
    [[gnu::always_inline]] static R Set32(uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
    [[gnu::always_inline]] static R Set4x16(uint16_t a, uint16_t b, uint16_t c, uint16_t d)
    {
        const auto s = [](uint16_t v) { return static_cast<short>(v); };
        return _mm256_set_epi16(s(d), s(c), s(b), s(a), s(d), s(c), s(b), s(a), s(d), s(c), s(b), s(a), s(d),
                                s(c), s(b), s(a));
    }
    [[gnu::always_inline]] static R And(R a, R b) { return _mm256_and_si256(a, b); }
    [[gnu::always_inline]] static R Or(R a, R b) { return _mm256_or_si256(a, b); }
    [[gnu::always_inline]] static R AndNot(R mask, R b) { return _mm256_andnot_si256(mask, b); }
    [[gnu::always_inline]] static R Add16(R a, R b) { return _mm256_add_epi16(a, b); }
    [[gnu::always_inline]] static R Sub16(R a, R b) { return _mm256_sub_epi16(a, b); }
    [[gnu::always_inline]] static R Mul16(R a, R b) { return _mm256_mullo_epi16(a, b); }
    [[gnu::always_inline]] static R MulHi16(R a, R b) { return _mm256_mulhi_epu16(a, b); }
    [[gnu::always_inline]] static R Srl16(R a, int n) { return _mm256_srli_epi16(a, n); }
    [[gnu::always_inline]] static R Sll16(R a, int n) { return _mm256_slli_epi16(a, n); }
    [[gnu::always_inline]] static R Srl32(R a, int n) { return _mm256_srli_epi32(a, n); }
    [[gnu::always_inline]] static R CmpGt16(R a, R b) { return _mm256_cmpgt_epi16(a, b); }
    [[gnu::always_inline]] static R CmpGt32(R a, R b) { return _mm256_cmpgt_epi32(a, b); }
    // Unpacking and packing work within each 128-bit half; a pack of an unpacked pair restores it.
    [[gnu::always_inline]] static R UnpackLo8(R a, R b) { return _mm256_unpacklo_epi8(a, b); }
    [[gnu::always_inline]] static R UnpackHi8(R a, R b) { return _mm256_unpackhi_epi8(a, b); }
    [[gnu::always_inline]] static R PackUs16(R lo, R hi) { return _mm256_packus_epi16(lo, hi); }
    // The halves' pack interleaves the inputs' quarters; the permute puts them back in pixel order.
    [[gnu::always_inline]] static R PackDwords(R lo, R hi)
    {
        return _mm256_permute4x64_epi64(_mm256_packs_epi32(lo, hi), 0xD8);
    }
    [[gnu::always_inline]] static R SpreadLane0(R a)
    {
        return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(a, 0), 0);
    }
    static bool All(R mask) { return _mm256_movemask_epi8(mask) == -1; }

    // The 32-bit lanes below n (none for n of 0 or less, all for 8 or more), and lane n alone.
    [[gnu::always_inline]] static R LanesBelow(int n)
    {
        return _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    }
    [[gnu::always_inline]] static R LaneAt(int n)
    {
        return _mm256_cmpeq_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    }
    // The first n words; the other lanes are 0 and read nothing.
    [[gnu::always_inline]] static R LoadPart32(const uint32_t* p, int n)
    {
        return _mm256_maskload_epi32(reinterpret_cast<const int*>(p), LanesBelow(n));
    }
    // The first n pixels of a register's worth (n below it); 16-bit pixels go as pairs in 32-bit lanes, and
    // an odd last one on its own.
    template <class Pixel> [[gnu::always_inline]] static R LoadPart(const Pixel* p, int n)
    {
        if constexpr (sizeof(Pixel) == 4)
        {
            return LoadPart32(p, n);
        }
        else
        {
            R v = _mm256_maskload_epi32(reinterpret_cast<const int*>(p), LanesBelow(n >> 1));
            if ((n & 1) != 0)
            {
                v = _mm256_blendv_epi8(v, _mm256_set1_epi32(p[n - 1]), LaneAt(n >> 1));
            }
            return v;
        }
    }
    template <class Pixel> [[gnu::always_inline]] static void StorePart(Pixel* p, int n, R v)
    {
        if constexpr (sizeof(Pixel) == 4)
        {
            _mm256_maskstore_epi32(reinterpret_cast<int*>(p), LanesBelow(n), v);
        }
        else
        {
            _mm256_maskstore_epi32(reinterpret_cast<int*>(p), LanesBelow(n >> 1), v);
            if ((n & 1) != 0)
            {
                const R pair = _mm256_permutevar8x32_epi32(v, _mm256_set1_epi32(n >> 1));
                p[n - 1] = static_cast<Pixel>(_mm256_cvtsi256_si32(pair));
            }
        }
    }
};

// Eight texels by index, loaded one by one: where the processor's gather runs under its microcode fix for
// gather data sampling it takes several times as long as eight loads, and eight loads are never far behind
// a fast gather.
[[gnu::always_inline]] inline __m256i LoadTexels(const int* texels, __m256i index)
{
    alignas(32) uint32_t at[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
    __m128i lo = _mm_cvtsi32_si128(texels[at[0]]);
    lo = _mm_insert_epi32(lo, texels[at[1]], 1);
    lo = _mm_insert_epi32(lo, texels[at[2]], 2);
    lo = _mm_insert_epi32(lo, texels[at[3]], 3);
    __m128i hi = _mm_cvtsi32_si128(texels[at[4]]);
    hi = _mm_insert_epi32(hi, texels[at[5]], 1);
    hi = _mm_insert_epi32(hi, texels[at[6]], 2);
    hi = _mm_insert_epi32(hi, texels[at[7]], 3);
    return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
}

// Eight texel addresses a step; the coordinates wrap modulo 2^32 as the scalar steps do. Every index is
// masked into the texture, so the lanes past the row's end load harmlessly and are never stored.
void Gather(uint32_t* out, int count, const TextureSampler& sampler, uint32_t u, uint32_t v, uint32_t du,
            uint32_t dv)
{
    const int* texels = reinterpret_cast<const int*>(sampler.texels);
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i uu = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(u)),
                                  _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int>(du))));
    __m256i vv = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(v)),
                                  _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int>(dv))));
    const __m256i du8 = _mm256_set1_epi32(static_cast<int>(du * 8));
    const __m256i dv8 = _mm256_set1_epi32(static_cast<int>(dv * 8));
    const __m256i uMask = _mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(sampler.uMask) >> 16));
    const __m256i vMask = _mm256_set1_epi32(sampler.vMask);
    const __m128i shift = _mm_cvtsi32_si128(sampler.shift);
    for (int i = 0; i < count; i += 8)
    {
        const __m256i index = _mm256_add_epi32(_mm256_srl_epi32(_mm256_and_si256(vv, vMask), shift),
                                               _mm256_and_si256(_mm256_srli_epi32(uu, 16), uMask));
        const __m256i got = LoadTexels(texels, index);
        if (i + 8 <= count)
        {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), got);
        }
        else
        {
            _mm256_maskstore_epi32(reinterpret_cast<int*>(out + i),
                                   _mm256_cmpgt_epi32(_mm256_set1_epi32(count - i), lane), got);
        }
        uu = _mm256_add_epi32(uu, du8);
        vv = _mm256_add_epi32(vv, dv8);
    }
}
// A row that stays on one texture row and walks it forwards without wrapping finds each eight texels
// inside the eight (at most a texel a pixel) or sixteen (at most two, a shrunk sprite) from the first
// one's column: loads and permutes. Anything else, and the last columns of the texture, are loaded by index.
template <int kWindows>
int FetchWindows(uint32_t* out, int count, const int* row, uint32_t width, uint32_t u, uint32_t du)
{
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i uu = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(u)),
                                  _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int>(du))));
    const __m256i du8 = _mm256_set1_epi32(static_cast<int>(du * 8));
    const __m256i seven = _mm256_set1_epi32(7);
    int i = 0;
    for (; i + 8 <= count; i += 8, u += du * 8)
    {
        const uint32_t first = u >> 16;
        if (first + 8 * kWindows > width)
        {
            break;
        }
        const __m256i index =
            _mm256_sub_epi32(_mm256_srli_epi32(uu, 16), _mm256_set1_epi32(static_cast<int>(first)));
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + first));
        __m256i got = _mm256_permutevar8x32_epi32(low, index);
        if constexpr (kWindows == 2)
        {
            // The permute reads the index's low three bits: the upper window's lanes are those above 7.
            const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + first + 8));
            got = _mm256_blendv_epi8(got, _mm256_permutevar8x32_epi32(high, index),
                                     _mm256_cmpgt_epi32(index, seven));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), got);
        uu = _mm256_add_epi32(uu, du8);
    }
    return i;
}

void Fetch(uint32_t* out, int count, const TextureSampler& sampler, uint32_t u, uint32_t v, uint32_t du,
           uint32_t dv)
{
    const uint32_t uMask = static_cast<uint32_t>(sampler.uMask) >> 16;
    const uint64_t width = uint64_t{uMask} + 1;
    const uint64_t uEnd = u + uint64_t{du} * static_cast<uint64_t>(count > 0 ? count - 1 : 0);
    const int64_t vEnd = int64_t{v} + int64_t{static_cast<int32_t>(dv)} * (count > 0 ? count - 1 : 0);
    const bool oneRow =
        vEnd >= 0 && vEnd < (int64_t{1} << 32) && (v >> 16) == (static_cast<uint64_t>(vEnd) >> 16);
    if (count < 8 || !oneRow || du > 2 * 65536 || (width & (width - 1)) != 0 || uEnd >= width << 16)
    {
        Gather(out, count, sampler, u, v, du, dv);
        return;
    }
    const int* row = reinterpret_cast<const int*>(sampler.texels) +
                     ((v & static_cast<uint32_t>(sampler.vMask)) >> static_cast<uint32_t>(sampler.shift));
    const uint32_t w = static_cast<uint32_t>(width);
    const int i =
        du <= 65536 ? FetchWindows<1>(out, count, row, w, u, du) : FetchWindows<2>(out, count, row, w, u, du);
    if (i < count)
    {
        const uint32_t done = static_cast<uint32_t>(i);
        Gather(out + i, count - i, sampler, u + done * du, v + done * dv, du, dv);
    }
}

using Rows = simd_rows::Rows<Avx2>;

// The texels of a row by index, eight at a time, addressed as the scalar fetch addresses them. Every index is
// masked into the texture, so the lanes past a row's end fetch harmlessly and are never stored. With kTwo the
// pixels from split on walk the second triangle's coordinates.
template <int kRegs, bool kTwo> struct Gathered
{
    // Turned and scaled rows cross alpha edges at random: a test per group would be mispredicted more often
    // than it saves work.
    static constexpr bool kWholeGroups = false;

    Gathered(const TextureSampler& s, const TexelWalk& a, int split, const TexelWalk& b)
        : texels(reinterpret_cast<const int*>(s.texels)), a(a), split(split),
          uMask(_mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(s.uMask) >> 16))),
          vMask(_mm256_set1_epi32(s.vMask)), shift(_mm_cvtsi32_si128(s.shift))
    {
        const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        aSteps[0] = _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int>(a.du)));
        aSteps[1] = _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int>(a.dv)));
        if constexpr (kTwo)
        {
            // The second walk as if it had started at pixel 0.
            const uint32_t back = static_cast<uint32_t>(split);
            this->b = {b.u - back * b.du, b.v - back * b.dv, b.du, b.dv};
            bSteps[0] = _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int>(b.du)));
            bSteps[1] = _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int>(b.dv)));
        }
    }
    [[gnu::always_inline]] static __m256i At(const TexelWalk& w, const __m256i* steps, uint32_t at, int k)
    {
        const uint32_t start = k == 0 ? w.u + at * w.du : w.v + at * w.dv;
        return _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(start)), steps[k]);
    }
    // Pixels i to i + 7; the coordinates wrap modulo 2^32 as the scalar steps do.
    [[gnu::always_inline]] __m256i Group(int i) const
    {
        const uint32_t at = static_cast<uint32_t>(i);
        __m256i uu = At(a, aSteps, at, 0);
        __m256i vv = At(a, aSteps, at, 1);
        if constexpr (kTwo)
        {
            const __m256i second = _mm256_cmpgt_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7),
                                                      _mm256_set1_epi32(split - i - 1));
            uu = _mm256_blendv_epi8(uu, At(b, bSteps, at, 0), second);
            vv = _mm256_blendv_epi8(vv, At(b, bSteps, at, 1), second);
        }
        const __m256i index = _mm256_add_epi32(_mm256_srl_epi32(_mm256_and_si256(vv, vMask), shift),
                                               _mm256_and_si256(_mm256_srli_epi32(uu, 16), uMask));
        return LoadTexels(texels, index);
    }
    [[gnu::always_inline]] Rows::Src Full(int i) const
    {
        return {Group(i), kRegs == 2 ? Group(i + 8) : _mm256_setzero_si256()};
    }
    [[gnu::always_inline]] Rows::Src Part(int n) const
    {
        return {Group(0), kRegs == 2 && n > 8 ? Group(8) : _mm256_setzero_si256()};
    }

    const int* texels;
    TexelWalk a;
    TexelWalk b{};
    int split;
    __m256i aSteps[2];
    __m256i bSteps[2];
    __m256i uMask, vMask;
    __m128i shift;
};

// A row on one texture row walking it forwards without wrapping, at most kWindows texels a pixel: each eight
// texels lie within the kWindows times eight from the first one's column, loaded and permuted. Groups
// within that reach of the texture's right edge are loaded by index.
template <int kRegs, int kWindows> struct Windowed
{
    static constexpr bool kWholeGroups = true;
    [[gnu::always_inline]] __m256i Group(int i) const
    {
        const uint32_t at = u + static_cast<uint32_t>(i) * du;
        const uint32_t first = at >> 16;
        if (first + 8 * kWindows > width)
        {
            return gathered.Group(i);
        }
        const __m256i index = _mm256_sub_epi32(
            _mm256_srli_epi32(_mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(at)), gathered.aSteps[0]),
                              16),
            _mm256_set1_epi32(static_cast<int>(first)));
        __m256i got = _mm256_permutevar8x32_epi32(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + first)), index);
        if constexpr (kWindows == 2)
        {
            // The permute reads the index's low three bits: the upper window's lanes are those above 7.
            const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + first + 8));
            got = _mm256_blendv_epi8(got, _mm256_permutevar8x32_epi32(high, index),
                                     _mm256_cmpgt_epi32(index, _mm256_set1_epi32(7)));
        }
        return got;
    }
    [[gnu::always_inline]] Rows::Src Full(int i) const
    {
        return {Group(i), kRegs == 2 ? Group(i + 8) : _mm256_setzero_si256()};
    }
    [[gnu::always_inline]] Rows::Src Part(int) const { return Full(0); }

    const Gathered<kRegs, false>& gathered;
    const int* row;
    uint32_t width;
    uint32_t u, du;
};

// The span routine of family and kind over any source of texels.
template <PixelFamilyId kFamily, SpanKind kKind, class Source>
void DrawFrom(void* dst, int count, const Source& src, DrawColor c)
{
    constexpr bool k565 = kFamily == PixelFamilyId::Family565;
    if constexpr (kFamily == PixelFamilyId::Family32)
    {
        if constexpr (kKind == SpanKind::Copy)
        {
            Rows::Copy32From(dst, count, src, c);
        }
        else if constexpr (kKind == SpanKind::Modulate)
        {
            Rows::Modulate32From(dst, count, src, c);
        }
        else
        {
            Rows::Alpha32From<kKind == SpanKind::AlphaModulate>(dst, count, src, c);
        }
    }
    else if constexpr (kKind == SpanKind::Copy)
    {
        Rows::Copy16From<k565>(dst, count, src, c);
    }
    else if constexpr (kKind == SpanKind::Modulate)
    {
        Rows::Modulate16From<k565>(dst, count, src, c);
    }
    else
    {
        Rows::Alpha16From<k565, kKind == SpanKind::AlphaModulate>(dst, count, src, c);
    }
}

// A textured row with its texels fetched into registers, no copy between the fetch and the pixels.
template <PixelFamilyId kFamily, SpanKind kKind>
void TexturedRow(void* dst, int count, const TextureSampler& sampler, const TexelWalk& first, int split,
                 const TexelWalk& second, DrawColor color)
{
    if (count <= 0)
    {
        return;
    }
    constexpr int kRegs = kFamily == PixelFamilyId::Family32 ? 1 : 2;
    if (split > 0 && split < count)
    {
        DrawFrom<kFamily, kKind>(dst, count, Gathered<kRegs, true>(sampler, first, split, second), color);
        return;
    }
    const TexelWalk& w = split <= 0 ? second : first;
    const Gathered<kRegs, false> gathered(sampler, w, count, w);
    const uint32_t u = w.u;
    const uint32_t v = w.v;
    const uint32_t du = w.du;
    const uint32_t uMask = static_cast<uint32_t>(sampler.uMask) >> 16;
    const uint64_t width = uint64_t{uMask} + 1;
    const uint64_t uEnd = u + uint64_t{du} * static_cast<uint64_t>(count - 1);
    const int64_t vEnd = int64_t{v} + int64_t{static_cast<int32_t>(w.dv)} * (count - 1);
    const bool oneRow =
        vEnd >= 0 && vEnd < (int64_t{1} << 32) && (v >> 16) == (static_cast<uint64_t>(vEnd) >> 16);
    if (!oneRow || du > 2 * 65536 || (width & (width - 1)) != 0 || uEnd >= width << 16)
    {
        DrawFrom<kFamily, kKind>(dst, count, gathered, color);
        return;
    }
    const int* row = reinterpret_cast<const int*>(sampler.texels) +
                     ((v & static_cast<uint32_t>(sampler.vMask)) >> static_cast<uint32_t>(sampler.shift));
    const uint32_t rowWidth = static_cast<uint32_t>(width);
    if (du <= 65536)
    {
        DrawFrom<kFamily, kKind>(dst, count, Windowed<kRegs, 1>{gathered, row, rowWidth, u, du}, color);
    }
    else
    {
        DrawFrom<kFamily, kKind>(dst, count, Windowed<kRegs, 2>{gathered, row, rowWidth, u, du}, color);
    }
}

template <PixelFamilyId kFamily> void PutTexturedRows(RowKernels& rows)
{
    TexturedRoutine* out = rows.textured[static_cast<int>(kFamily)];
    out[0] = TexturedRow<kFamily, SpanKind::Copy>;
    out[1] = TexturedRow<kFamily, SpanKind::Modulate>;
    out[2] = TexturedRow<kFamily, SpanKind::Alpha>;
    out[3] = TexturedRow<kFamily, SpanKind::AlphaModulate>;
}
} // namespace

const RowKernels* BuiltAvx2Rows()
{
    static const RowKernels kRows = []
    {
        RowKernels rows = Rows::Table<Fetch>("AVX2");
        PutTexturedRows<PixelFamilyId::Family32>(rows);
        PutTexturedRows<PixelFamilyId::Family565>(rows);
        PutTexturedRows<PixelFamilyId::Family555>(rows);
        return rows;
    }();
    return &kRows;
}
#else
const RowKernels* BuiltAvx2Rows()
{
    return nullptr;
}
#endif
