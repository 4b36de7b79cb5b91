// The row routines written once over a register type V and built once per instruction set. Channels
// are worked in 16-bit lanes, where every 8-bit product and shift of the scalar routines is exact, so
// the pixels are the scalar ones; the alpha thresholds become lane masks, and a group whose texels are
// all opaque or all skipped is stored or passed whole.
//
// Include this only inside one source file per instruction set, with V a type local to that file: the
// templates then stay local too and no code built for a wider instruction set leaks into shared symbols.
//
// V provides the register type R, kPixels (32-bit pixels a register holds) and the operations below
// (MulHi16 unsigned); UnpackLo8/UnpackHi8/PackUs16 pair the same pixels however the instruction set
// orders its halves, and PackDwords keeps the order of its two inputs' lanes.
#pragma once

#include "engine/softrender/RowKernels.h"

#include <cstdint>
#include <cstring>

// Each group's operation is folded into its row loop whatever the optimisation level.
#define MOPPLET_GROUP_OP __attribute__((always_inline))

namespace simd_rows
{

template <class V> struct Rows
{
    using R = typename V::R;
    static constexpr int kPixels = V::kPixels;

    // ---- 32-bit layout: channels interleaved, two pixels' four channels a 128-bit half ----

    // Each pixel's low byte spread to its four 16-bit lanes, for the unpacked lower and upper halves.
    [[gnu::always_inline]] static R WeightLo(R w32) { return V::SpreadLane0(V::UnpackLo8(w32, V::Zero())); }
    [[gnu::always_inline]] static R WeightHi(R w32) { return V::SpreadLane0(V::UnpackHi8(w32, V::Zero())); }

    // (x × w) >> 8 for bytes x unpacked into the high byte of each 16-bit lane (x × 256), which the high
    // half of the product gives without a shift.
    [[gnu::always_inline]] static R Lo8High(R x) { return V::UnpackLo8(V::Zero(), x); }
    [[gnu::always_inline]] static R Hi8High(R x) { return V::UnpackHi8(V::Zero(), x); }

    // (d × (255 − w)) >> 8 + (m × w) >> 8 per channel; alpha byte 0.
    [[gnu::always_inline]] static R Blend32(R d, R m, R wl, R wh)
    {
        const R k255 = V::Set16(255);
        const R lo = V::Add16(V::MulHi16(Lo8High(d), V::Sub16(k255, wl)), V::MulHi16(Lo8High(m), wl));
        const R hi = V::Add16(V::MulHi16(Hi8High(d), V::Sub16(k255, wh)), V::MulHi16(Hi8High(m), wh));
        return V::And(V::PackUs16(lo, hi), V::Set32(0xFFFFFFu));
    }

    // (channel × colour channel) >> 8 with cl the colour as 16-bit lanes b, g, r, 0; alpha byte 0.
    [[gnu::always_inline]] static R Modulate32(R s, R cl)
    {
        return V::PackUs16(V::MulHi16(Lo8High(s), cl), V::MulHi16(Hi8High(s), cl));
    }

    [[gnu::always_inline]] static R ColourLanes(DrawColor c)
    {
        return V::Set4x16(static_cast<uint16_t>(c.b & 0xFF), static_cast<uint16_t>(c.g & 0xFF),
                          static_cast<uint16_t>(c.r & 0xFF), 0);
    }

    [[gnu::always_inline]] static R Select(R mask, R a, R b)
    {
        return V::Or(V::And(mask, a), V::AndNot(mask, b));
    }

    // ---- 16-bit layouts: channels planar, one pixel a 16-bit lane ----

    template <bool k565> [[gnu::always_inline]] static R Pack16(R r, R g, R b)
    {
        const R red = V::Sll16(V::Srl16(r, 3), k565 ? 11 : 10);
        const R green = k565 ? V::Sll16(V::Srl16(g, 2), 5) : V::Sll16(V::Srl16(g, 3), 5);
        return V::Or(V::Or(red, green), V::Srl16(b, 3));
    }

    // The destination's fields each times v (0..31), shifted down by 5.
    template <bool k565> [[gnu::always_inline]] static R Kept16(R d, R v)
    {
        const R low5 = V::Set16(31);
        const R dr = k565 ? V::Srl16(d, 11) : V::And(V::Srl16(d, 10), low5);
        const R dg = V::And(V::Srl16(d, 5), V::Set16(k565 ? 63 : 31));
        const R db = V::And(d, low5);
        return V::Or(V::Or(V::Sll16(V::Srl16(V::Mul16(dr, v), 5), k565 ? 11 : 10),
                           V::Sll16(V::Srl16(V::Mul16(dg, v), 5), 5)),
                     V::Srl16(V::Mul16(db, v), 5));
    }

    // The destination weighed with (255 − w) >> 3 over 32 plus the source weighed with w, added as
    // 16-bit numbers.
    template <bool k565> [[gnu::always_inline]] static R Blend16(R d, R r, R g, R b, R w)
    {
        const R v = V::Srl16(V::Sub16(V::Set16(255), w), 3);
        const R src = Pack16<k565>(Times(r, w), Times(g, w), Times(b, w));
        return V::Add16(Kept16<k565>(d, v), src);
    }

    // The draw colour's bytes, each in every 16-bit lane.
    struct Lanes16
    {
        explicit Lanes16(DrawColor c)
            : a(V::Set16(static_cast<uint16_t>(c.a & 0xFF))), r(V::Set16(static_cast<uint16_t>(c.r & 0xFF))),
              g(V::Set16(static_cast<uint16_t>(c.g & 0xFF))), b(V::Set16(static_cast<uint16_t>(c.b & 0xFF)))
        {
        }
        R a, r, g, b;
    };

    // (x × y) >> 8 for 8-bit values in 16-bit lanes.
    [[gnu::always_inline]] static R Times(R x, R y) { return V::Srl16(V::Mul16(x, y), 8); }

    // One channel of two registers of ARGB words as 16-bit lanes, in pixel order.
    [[gnu::always_inline]] static R Channel(R s0, R s1, int shift)
    {
        const R ff = V::Set32(0xFFu);
        return V::PackDwords(V::And(V::Srl32(s0, shift), ff), V::And(V::Srl32(s1, shift), ff));
    }

    // ---- Group loops ----

    // A group's source words: one register of them for a 32-bit group, two for a 16-bit one.
    struct Src
    {
        R a;
        R b;
    };

    // Source words read from memory. Part gives the first n of a row shorter than a group and reads no word
    // past them; CopyOut copies them for instruction sets without masked moves.
    template <int kRegs> struct Words
    {
        // Sprite rows run through wide transparent and opaque stretches: whole groups are passed or stored.
        static constexpr bool kWholeGroups = true;
        [[gnu::always_inline]] Src Full(int i) const
        {
            return {V::Load(p + i), kRegs == 2 ? V::Load(p + i + kPixels) : V::Zero()};
        }
        [[gnu::always_inline]] Src Part(int n) const
        {
            return {V::LoadPart32(p, n), kRegs == 2 ? V::LoadPart32(p + kPixels, n - kPixels) : V::Zero()};
        }
        void CopyOut(uint32_t* out, int n) const
        {
            std::memcpy(out, p, sizeof(uint32_t) * static_cast<size_t>(n));
        }
        const uint32_t* p;
    };

    // Runs op (the old destination register and the group's source words to the new register) over a
    // row of count pixels, the source words taken from src. The last group overlaps the one before it but
    // starts from the destination as it was, so the pixels both cover get the same values twice. A row
    // shorter than a group is loaded and stored under a lane mask, so no pixel or word past it is touched;
    // where the instruction set has no masked moves it runs in a copy.
    template <class Pixel, int kGroup, class Source, class Op>
    MOPPLET_GROUP_OP static void Drive(void* dst, int count, const Source& src, Op op)
    {
        Pixel* d = static_cast<Pixel*>(dst);
        if (count >= kGroup)
        {
            const int last = count - kGroup;
            const R lastOld = V::Load(d + last);
            int i = 0;
            for (; i + kGroup <= count; i += kGroup)
            {
                V::Store(d + i, op(V::Load(d + i), src.Full(i)));
            }
            if (i < count)
            {
                V::Store(d + last, op(lastOld, src.Full(last)));
            }
        }
        else if (count > 0)
        {
            if constexpr (V::kMasked)
            {
                const R old = V::template LoadPart<Pixel>(d, count);
                V::template StorePart<Pixel>(d, count, op(old, src.Part(count)));
            }
            else
            {
                Pixel dt[kGroup] = {};
                uint32_t st[2 * kPixels] = {};
                std::memcpy(dt, d, sizeof(Pixel) * static_cast<size_t>(count));
                src.CopyOut(st, count);
                V::Store(dt, op(V::Load(dt), Words<2>{st}.Full(0)));
                std::memcpy(d, dt, sizeof(Pixel) * static_cast<size_t>(count));
            }
        }
    }

    struct NoWords
    {
        static constexpr bool kWholeGroups = true;
        [[gnu::always_inline]] Src Full(int) const { return {V::Zero(), V::Zero()}; }
        [[gnu::always_inline]] Src Part(int) const { return {V::Zero(), V::Zero()}; }
        void CopyOut(uint32_t*, int) const {}
    };

    template <class Pixel, int kGroup, class Op>
    MOPPLET_GROUP_OP static void Fill(void* dst, int count, Op op)
    {
        Drive<Pixel, kGroup>(dst, count, NoWords{}, op);
    }

    // ---- 32-bit routines, each over any source of words ----

    static void Copy32(void* dst, const uint32_t* src, int count, DrawColor)
    {
        if (count > 0)
        {
            std::memcpy(dst, src, static_cast<size_t>(count) * 4);
        }
    }

    template <class Source> static void Copy32From(void* dst, int count, const Source& src, DrawColor)
    {
        Drive<uint32_t, kPixels>(dst, count, src, [](R, const Src& s) MOPPLET_GROUP_OP { return s.a; });
    }

    template <class Source> static void Modulate32From(void* dst, int count, const Source& src, DrawColor c)
    {
        const uint32_t alpha = ((static_cast<uint32_t>(c.a) & 0xFF) * 255) >> 8;
        const R cl = ColourLanes(c);
        if (alpha >= 240)
        {
            Drive<uint32_t, kPixels>(dst, count, src,
                                     [&](R, const Src& s) MOPPLET_GROUP_OP { return Modulate32(s.a, cl); });
            return;
        }
        const R w = V::Set16(static_cast<uint16_t>(alpha));
        Drive<uint32_t, kPixels>(dst, count, src,
                                 [&](R old, const Src& s) MOPPLET_GROUP_OP
                                 { return Blend32(old, Modulate32(s.a, cl), w, w); });
    }

    // Texel alpha 8 or less: nothing; otherwise the weight is the alpha (times the draw alpha when
    // modulating, which also weighs the colour); 240 or more stores.
    template <bool kModulate, class Source>
    static void Alpha32From(void* dst, int count, const Source& src, DrawColor c)
    {
        const R cl = ColourLanes(c);
        const R ca = V::Set32(static_cast<uint32_t>(c.a) & 0xFF);
        Drive<uint32_t, kPixels>(dst, count, src,
                                 [&](R old, const Src& in) MOPPLET_GROUP_OP
                                 {
                                     const R s = in.a;
                                     const R sa = V::Srl32(s, 24);
                                     const R skip = V::CmpGt32(V::Set32(9), sa);
                                     if (Source::kWholeGroups && V::All(skip))
                                     {
                                         return old;
                                     }
                                     // sa × ca fits the low 16-bit lane of each word.
                                     const R w = kModulate ? V::Srl32(V::Mul16(sa, ca), 8) : sa;
                                     const R opaque = V::CmpGt32(w, V::Set32(239));
                                     // The texel itself is stored whole, alpha byte included.
                                     const R m = kModulate ? Modulate32(s, cl) : s;
                                     if (Source::kWholeGroups && V::All(opaque))
                                     {
                                         return m;
                                     }
                                     const R mixed = Blend32(old, m, WeightLo(w), WeightHi(w));
                                     return Select(opaque, m, Select(skip, old, mixed));
                                 });
    }

    static void Fill32(void* dst, int count, uint32_t pixel)
    {
        const R p = V::Set32(pixel);
        Fill<uint32_t, kPixels>(dst, count, [&](R, const Src&) MOPPLET_GROUP_OP { return p; });
    }

    static void BlendConstant32(void* dst, int count, uint32_t rgb, uint32_t weight)
    {
        const uint16_t keep = static_cast<uint16_t>(255 - weight);
        const R inv = V::Set4x16(keep, keep, keep, 0);
        const R add = V::Set4x16(static_cast<uint16_t>(((rgb & 0xFF) * weight) >> 8),
                                 static_cast<uint16_t>((((rgb >> 8) & 0xFF) * weight) >> 8),
                                 static_cast<uint16_t>((((rgb >> 16) & 0xFF) * weight) >> 8), 0);
        Fill<uint32_t, kPixels>(dst, count,
                                [&](R old, const Src&) MOPPLET_GROUP_OP
                                {
                                    const R lo = V::Add16(V::MulHi16(Lo8High(old), inv), add);
                                    const R hi = V::Add16(V::MulHi16(Hi8High(old), inv), add);
                                    return V::PackUs16(lo, hi);
                                });
    }

    // ---- 16-bit routines: a group is one register of destination pixels, two of source words ----

    static constexpr int kGroup16 = 2 * kPixels;

    template <bool k565, class Source>
    static void Copy16From(void* dst, int count, const Source& src, DrawColor)
    {
        Drive<uint16_t, kGroup16>(
            dst, count, src,
            [](R, const Src& s) MOPPLET_GROUP_OP
            { return Pack16<k565>(Channel(s.a, s.b, 16), Channel(s.a, s.b, 8), Channel(s.a, s.b, 0)); });
    }

    template <bool k565, bool kOpaque, class Source>
    static void Modulate16Rows(void* dst, int count, const Source& src, DrawColor c, R w)
    {
        const Lanes16 by(c);
        Drive<uint16_t, kGroup16>(dst, count, src,
                                  [&](R old, const Src& s) MOPPLET_GROUP_OP
                                  {
                                      const R r = Times(Channel(s.a, s.b, 16), by.r);
                                      const R g = Times(Channel(s.a, s.b, 8), by.g);
                                      const R b = Times(Channel(s.a, s.b, 0), by.b);
                                      return kOpaque ? Pack16<k565>(r, g, b) : Blend16<k565>(old, r, g, b, w);
                                  });
    }

    // The draw alpha decides once whether the row stores or blends.
    template <bool k565, class Source>
    static void Modulate16From(void* dst, int count, const Source& src, DrawColor c)
    {
        const uint32_t alpha = ((static_cast<uint32_t>(c.a) & 0xFF) * 255) >> 8;
        const R w = V::Set16(static_cast<uint16_t>(alpha));
        if (alpha >= 240)
        {
            Modulate16Rows<k565, true>(dst, count, src, c, w);
        }
        else
        {
            Modulate16Rows<k565, false>(dst, count, src, c, w);
        }
    }

    template <bool k565, bool kModulate, class Source>
    static void Alpha16From(void* dst, int count, const Source& src, DrawColor c)
    {
        const Lanes16 by(c);
        Drive<uint16_t, kGroup16>(dst, count, src,
                                  [&](R old, const Src& s) MOPPLET_GROUP_OP
                                  {
                                      const R a = V::PackDwords(V::Srl32(s.a, 24), V::Srl32(s.b, 24));
                                      const R skip = V::CmpGt16(V::Set16(9), a);
                                      if (Source::kWholeGroups && V::All(skip))
                                      {
                                          return old;
                                      }
                                      const auto weigh = [](R channel, R lane)
                                      { return kModulate ? Times(channel, lane) : channel; };
                                      const R w = weigh(a, by.a);
                                      const R r = weigh(Channel(s.a, s.b, 16), by.r);
                                      const R g = weigh(Channel(s.a, s.b, 8), by.g);
                                      const R b = weigh(Channel(s.a, s.b, 0), by.b);
                                      const R stored = Pack16<k565>(r, g, b);
                                      const R opaque = V::CmpGt16(w, V::Set16(239));
                                      if (Source::kWholeGroups && V::All(opaque))
                                      {
                                          return stored;
                                      }
                                      const R mixed = Blend16<k565>(old, r, g, b, w);
                                      return Select(opaque, stored, Select(skip, old, mixed));
                                  });
    }

    static void Fill16(void* dst, int count, uint32_t pixel)
    {
        const R p = V::Set16(static_cast<uint16_t>(pixel));
        Fill<uint16_t, kGroup16>(dst, count, [&](R, const Src&) MOPPLET_GROUP_OP { return p; });
    }

    template <bool k565> static void BlendConstant16(void* dst, int count, uint32_t rgb, uint32_t weight)
    {
        const uint32_t r = (((rgb >> 16) & 0xFF) * weight) >> 8;
        const uint32_t g = (((rgb >> 8) & 0xFF) * weight) >> 8;
        const uint32_t b = ((rgb & 0xFF) * weight) >> 8;
        const uint32_t packed = k565 ? ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)
                                     : ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
        const R add = V::Set16(static_cast<uint16_t>(packed));
        const R v = V::Set16(static_cast<uint16_t>((255 - weight) >> 3));
        Fill<uint16_t, kGroup16>(dst, count,
                                 [&](R old, const Src&) MOPPLET_GROUP_OP
                                 { return V::Add16(Kept16<k565>(old, v), add); });
    }

    // The span routines: the routines above over the row's source words.
    static void Modulate32Row(void* dst, const uint32_t* src, int count, DrawColor c)
    {
        Modulate32From(dst, count, Words<1>{src}, c);
    }
    template <bool kModulate> static void Alpha32(void* dst, const uint32_t* src, int count, DrawColor c)
    {
        Alpha32From<kModulate>(dst, count, Words<1>{src}, c);
    }
    template <bool k565> static void Copy16(void* dst, const uint32_t* src, int count, DrawColor c)
    {
        Copy16From<k565>(dst, count, Words<2>{src}, c);
    }
    template <bool k565> static void Modulate16(void* dst, const uint32_t* src, int count, DrawColor c)
    {
        Modulate16From<k565>(dst, count, Words<2>{src}, c);
    }
    template <bool k565, bool kModulate>
    static void Alpha16(void* dst, const uint32_t* src, int count, DrawColor c)
    {
        Alpha16From<k565, kModulate>(dst, count, Words<2>{src}, c);
    }

    // The textured rows fetch with kFetch into a chunk and run the span routines over it; a table with rows
    // of its own puts them in place.
    template <FetchRoutine kFetch> static RowKernels Table(const char* name)
    {
        return RowKernels{
            name,
            {{Copy32, Modulate32Row, Alpha32<false>, Alpha32<true>},
             {Copy16<true>, Modulate16<true>, Alpha16<true, false>, Alpha16<true, true>},
             {Copy16<false>, Modulate16<false>, Alpha16<false, false>, Alpha16<false, true>}},
            {Fill32, Fill16, Fill16},
            {BlendConstant32, BlendConstant16<true>, BlendConstant16<false>},
            kFetch,
            {{FetchThenSpan<kFetch, Copy32, 4, true>, FetchThenSpan<kFetch, Modulate32Row, 4, false>,
              FetchThenSpan<kFetch, Alpha32<false>, 4, false>,
              FetchThenSpan<kFetch, Alpha32<true>, 4, false>},
             {FetchThenSpan<kFetch, Copy16<true>, 2, false>,
              FetchThenSpan<kFetch, Modulate16<true>, 2, false>,
              FetchThenSpan<kFetch, Alpha16<true, false>, 2, false>,
              FetchThenSpan<kFetch, Alpha16<true, true>, 2, false>},
             {FetchThenSpan<kFetch, Copy16<false>, 2, false>,
              FetchThenSpan<kFetch, Modulate16<false>, 2, false>,
              FetchThenSpan<kFetch, Alpha16<false, false>, 2, false>,
              FetchThenSpan<kFetch, Alpha16<false, true>, 2, false>}},
        };
    }
};

} // namespace simd_rows

#undef MOPPLET_GROUP_OP
