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

    static R Load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
    static void Store(void* p, R v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
    static R Zero() { return _mm256_setzero_si256(); }
    static R Set16(uint16_t v) { return _mm256_set1_epi16(static_cast<short>(v)); }
    static R Set32(uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
    static R Set4x16(uint16_t a, uint16_t b, uint16_t c, uint16_t d)
    {
        const auto s = [](uint16_t v) { return static_cast<short>(v); };
        return _mm256_set_epi16(s(d), s(c), s(b), s(a), s(d), s(c), s(b), s(a), s(d), s(c), s(b), s(a), s(d),
                                s(c), s(b), s(a));
    }
    static R And(R a, R b) { return _mm256_and_si256(a, b); }
    static R Or(R a, R b) { return _mm256_or_si256(a, b); }
    static R AndNot(R mask, R b) { return _mm256_andnot_si256(mask, b); }
    static R Add16(R a, R b) { return _mm256_add_epi16(a, b); }
    static R Sub16(R a, R b) { return _mm256_sub_epi16(a, b); }
    static R Mul16(R a, R b) { return _mm256_mullo_epi16(a, b); }
    static R MulHi16(R a, R b) { return _mm256_mulhi_epu16(a, b); }
    static R Srl16(R a, int n) { return _mm256_srli_epi16(a, n); }
    static R Sll16(R a, int n) { return _mm256_slli_epi16(a, n); }
    static R Srl32(R a, int n) { return _mm256_srli_epi32(a, n); }
    static R CmpGt16(R a, R b) { return _mm256_cmpgt_epi16(a, b); }
    static R CmpGt32(R a, R b) { return _mm256_cmpgt_epi32(a, b); }
    // Unpacking and packing work within each 128-bit half; a pack of an unpacked pair restores it.
    static R UnpackLo8(R a, R b) { return _mm256_unpacklo_epi8(a, b); }
    static R UnpackHi8(R a, R b) { return _mm256_unpackhi_epi8(a, b); }
    static R PackUs16(R lo, R hi) { return _mm256_packus_epi16(lo, hi); }
    // The halves' pack interleaves the inputs' quarters; the permute puts them back in pixel order.
    static R PackDwords(R lo, R hi) { return _mm256_permute4x64_epi64(_mm256_packs_epi32(lo, hi), 0xD8); }
    static R SpreadLane0(R a) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(a, 0), 0); }
    static bool All(R mask) { return _mm256_movemask_epi8(mask) == -1; }
};

// Eight texel addresses a step, fetched with one gather; the coordinates wrap modulo 2^32 as the scalar
// steps do.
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
        if (i + 8 <= count)
        {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                                _mm256_i32gather_epi32(texels, index, 4));
        }
        else
        {
            // The lanes past the row's end neither fetch nor store.
            const __m256i live = _mm256_cmpgt_epi32(_mm256_set1_epi32(count - i), lane);
            const __m256i got = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), texels, index, live, 4);
            _mm256_maskstore_epi32(reinterpret_cast<int*>(out + i), live, got);
        }
        uu = _mm256_add_epi32(uu, du8);
        vv = _mm256_add_epi32(vv, dv8);
    }
}
// A row that stays on one texture row and walks it forwards without wrapping finds each eight texels
// inside the eight (at most a texel a pixel) or sixteen (at most two, a shrunk sprite) from the first
// one's column: loads and permutes. Anything else, and the last columns of the texture, are gathered.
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
} // namespace

const RowKernels* BuiltAvx2Rows()
{
    static const RowKernels kRows = simd_rows::Rows<Avx2>::Table("AVX2", Fetch);
    return &kRows;
}
#else
const RowKernels* BuiltAvx2Rows()
{
    return nullptr;
}
#endif
