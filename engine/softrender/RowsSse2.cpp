// The row table for SSE2, the baseline of every x86-64 processor.
#include "engine/softrender/RowKernels.h"

#if defined(__SSE2__)
#include "engine/softrender/SimdRows.h"

#include <emmintrin.h>

namespace
{
struct Sse2
{
    using R = __m128i;
    static constexpr int kPixels = 4;
    // No masked loads and stores: rows shorter than a group run in a copy.
    static constexpr bool kMasked = false;

    static R Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
    static void Store(void* p, R v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
    static R Zero() { return _mm_setzero_si128(); }
    static R Set16(uint16_t v) { return _mm_set1_epi16(static_cast<short>(v)); }
    static R Set32(uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
    // Lanes a, b, c, d repeated for each pixel.
    static R Set4x16(uint16_t a, uint16_t b, uint16_t c, uint16_t d)
    {
        const auto s = [](uint16_t v) { return static_cast<short>(v); };
        return _mm_set_epi16(s(d), s(c), s(b), s(a), s(d), s(c), s(b), s(a));
    }
    static R And(R a, R b) { return _mm_and_si128(a, b); }
    static R Or(R a, R b) { return _mm_or_si128(a, b); }
    static R AndNot(R mask, R b) { return _mm_andnot_si128(mask, b); }
    static R Add16(R a, R b) { return _mm_add_epi16(a, b); }
    static R Sub16(R a, R b) { return _mm_sub_epi16(a, b); }
    static R Mul16(R a, R b) { return _mm_mullo_epi16(a, b); }
    static R MulHi16(R a, R b) { return _mm_mulhi_epu16(a, b); }
    static R Srl16(R a, int n) { return _mm_srli_epi16(a, n); }
    static R Sll16(R a, int n) { return _mm_slli_epi16(a, n); }
    static R Srl32(R a, int n) { return _mm_srli_epi32(a, n); }
    static R CmpGt16(R a, R b) { return _mm_cmpgt_epi16(a, b); }
    static R CmpGt32(R a, R b) { return _mm_cmpgt_epi32(a, b); }
    static R UnpackLo8(R a, R b) { return _mm_unpacklo_epi8(a, b); }
    static R UnpackHi8(R a, R b) { return _mm_unpackhi_epi8(a, b); }
    static R PackUs16(R lo, R hi) { return _mm_packus_epi16(lo, hi); }
    static R PackDwords(R lo, R hi) { return _mm_packs_epi32(lo, hi); }
    static R SpreadLane0(R a) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(a, 0), 0); }
    static bool All(R mask) { return _mm_movemask_epi8(mask) == 0xFFFF; }
};
} // namespace

const RowKernels* BuiltSse2Rows()
{
    // Without a gather instruction the scalar fetch is as fast as any.
    static const RowKernels kRows = simd_rows::Rows<Sse2>::Table<FetchTexels>("SSE2");
    return &kRows;
}
#else
const RowKernels* BuiltSse2Rows()
{
    return nullptr;
}
#endif
