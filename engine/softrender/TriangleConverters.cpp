#include "engine/softrender/TriangleConverters.h"

#include "engine/softrender/PixelFamily.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <utility>

// Fixed-point steps wrap modulo 2^32 (and the slope products modulo 2^64) by design: they are formed in
// unsigned arithmetic and read back as signed, so no signed overflow can occur.
namespace
{
uint32_t U(int32_t v)
{
    return static_cast<uint32_t>(v);
}
int32_t S(uint32_t v)
{
    return static_cast<int32_t>(v);
}
int32_t Sub32(int32_t a, int32_t b)
{
    return S(U(a) - U(b));
}
int32_t Add32(int32_t a, int32_t b)
{
    return S(U(a) + U(b));
}
int32_t Ceil16(int32_t v)
{
    return S(U(v) + 65535u) >> 16;
}
// 1/d in 32.32 for a 16.16 distance; callers never pass 0.
int64_t Inv(int32_t d)
{
    return (int64_t{1} << 48) / d;
}
// Bits 32..63 of delta * inv taken modulo 2^64.
int32_t Slope(int64_t delta, int64_t inv)
{
    return S(static_cast<uint32_t>((static_cast<uint64_t>(delta) * static_cast<uint64_t>(inv)) >> 32));
}
int64_t Mul16(int32_t a, int32_t b)
{
    return (int64_t{a} * int64_t{b}) >> 16;
}
int32_t Low32(int64_t v)
{
    return S(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

enum class Kind
{
    Colored,
    ColoredModulated,
    Textured,
    TexturedModulated,
    TexturedAlpha,
    TexturedAlphaModulated,
    TexturedAlphaFiltered,
    TexturedAlphaModulatedFiltered,
};

constexpr bool IsColored(Kind k)
{
    return k == Kind::Colored || k == Kind::ColoredModulated;
}

constexpr bool IsFiltered(Kind k)
{
    return k == Kind::TexturedAlphaFiltered || k == Kind::TexturedAlphaModulatedFiltered;
}

// The span routine that does per pixel what a texture mode does (the filtered modes have none).
constexpr SpanKind SpanKindOf(Kind k)
{
    return k == Kind::Textured            ? SpanKind::Copy
           : k == Kind::TexturedModulated ? SpanKind::Modulate
           : k == Kind::TexturedAlpha     ? SpanKind::Alpha
                                          : SpanKind::AlphaModulate;
}

template <class F> constexpr PixelFamilyId kFamilyId = PixelFamilyId::Family32;
template <> constexpr PixelFamilyId kFamilyId<Family565> = PixelFamilyId::Family565;
template <> constexpr PixelFamilyId kFamilyId<Family555> = PixelFamilyId::Family555;

// What one pixel does, with the per-triangle constants.
template <class F, Kind K> struct PixelOp
{
    using Pixel = typename F::Pixel;

    PixelOp(const TextureSampler& s, DrawColor c)
        : texels(s.texels), shift(static_cast<uint32_t>(s.shift)), uMask(U(s.uMask) >> 16), vMask(U(s.vMask)),
          ca(U(c.a) & 0xFF), cr(U(c.r) & 0xFF), cg(U(c.g) & 0xFF), cb(U(c.b) & 0xFF), alpha((ca * 255) >> 8),
          minColumn(s.minColumn), maxColumn(std::max(s.minColumn, s.maxColumn)), minRow(s.minRow),
          maxRow(std::max(s.minRow, s.maxRow))
    {
    }

    uint32_t Fetch(uint32_t u, uint32_t v) const
    {
        return texels[((v & vMask) >> shift) + ((u >> 16) & uMask)];
    }

    // The four texels around (u, v), weighed by its distance from their centres, with each texel's colour
    // weighed by its alpha too: a transparent texel's colour never darkens its neighbour's edge. Gives the
    // alpha in 0..65536 and the colour premultiplied by it, 0x00RRGGBB.
    [[gnu::always_inline]] uint32_t FetchFiltered(uint32_t u, uint32_t v, uint32_t& premultiplied) const
    {
        // Texel centres lie half a texel in from their edges.
        const int32_t su = S(u - 32768u);
        const int32_t sv = S(v - 32768u);
        const int32_t c0 = su >> 16;
        const int32_t r0 = sv >> 16;
        const uint32_t fx = (U(su) >> 8) & 0xFFu;
        const uint32_t fy = (U(sv) >> 8) & 0xFFu;
        const uint32_t columns[2] = {U(std::clamp(c0, minColumn, maxColumn)),
                                     U(std::clamp(c0 + 1, minColumn, maxColumn))};
        const uint32_t rows[2] = {U(std::clamp(r0, minRow, maxRow)), U(std::clamp(r0 + 1, minRow, maxRow))};
        const uint32_t wx[2] = {256 - fx, fx};
        const uint32_t wy[2] = {256 - fy, fy};
        uint32_t coverage = 0;
        uint32_t red = 0;
        uint32_t green = 0;
        uint32_t blue = 0;
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
            {
                const uint32_t t = Fetch(columns[i] << 16, rows[j] << 16);
                const uint32_t a = t >> 24;
                // Weights of the four sum to 65536; an opaque texel's alpha counts as 256.
                const uint32_t w = (wx[i] * wy[j] * (a + (a >> 7))) >> 8;
                coverage += w;
                red += w * ((t >> 16) & 0xFFu);
                green += w * ((t >> 8) & 0xFFu);
                blue += w * (t & 0xFFu);
            }
        premultiplied = ((red >> 16) << 16) | ((green >> 16) << 8) | (blue >> 16);
        return coverage;
    }

    // The premultiplied colour over the destination, which shows through by 1 - weight (weight 0..256).
    static uint32_t Over(uint32_t premultiplied, uint32_t weight, uint32_t destination)
    {
        uint32_t out = 0;
        for (uint32_t at : {16u, 8u, 0u})
        {
            const uint32_t c =
                ((premultiplied >> at) & 0xFFu) + ((((destination >> at) & 0xFFu) * (256 - weight)) >> 8);
            out |= std::min(c, 255u) << at;
        }
        return out;
    }

    void operator()(Pixel& p, const uint32_t* vals) const
    {
        if constexpr (IsColored(K))
        {
            const int32_t a = S(vals[0]);
            const uint32_t rgb =
                (((vals[1] >> 16) & 0xFF) << 16) | (((vals[2] >> 16) & 0xFF) << 8) | ((vals[3] >> 16) & 0xFF);
            if (a > 240 * 65536)
            {
                p = F::Pack(rgb);
            }
            else if ((a >> 16) > 8)
            {
                p = F::Blend(p, rgb, U(a >> 16));
            }
        }
        else if constexpr (K == Kind::Textured)
        {
            p = F::Texel(Fetch(vals[0], vals[1]));
        }
        else if constexpr (K == Kind::TexturedModulated)
        {
            const uint32_t m = ModulateRgb(Fetch(vals[0], vals[1]), cr, cg, cb);
            p = alpha >= 240 ? F::Pack(m) : F::Blend(p, m, alpha);
        }
        else if constexpr (K == Kind::TexturedAlpha)
        {
            const uint32_t t = Fetch(vals[0], vals[1]);
            const uint32_t ta = t >> 24;
            if (ta >= 240)
            {
                p = F::Texel(t);
            }
            else if (ta > 8)
            {
                p = F::Blend(p, t & 0xFFFFFF, ta);
            }
        }
        else if constexpr (IsFiltered(K))
        {
            uint32_t premultiplied = 0;
            uint32_t coverage = FetchFiltered(vals[0], vals[1], premultiplied);
            if constexpr (K == Kind::TexturedAlphaModulatedFiltered)
            {
                // The draw colour scales the premultiplied colour by its own channel and by its alpha.
                const uint32_t drawAlpha = ca + (ca >> 7);
                coverage = (coverage * drawAlpha) >> 8;
                premultiplied = ModulateRgb(premultiplied, (cr * drawAlpha) >> 8, (cg * drawAlpha) >> 8,
                                            (cb * drawAlpha) >> 8);
            }
            // As faint as the texels the other modes leave out: nothing.
            const uint32_t weight = coverage >> 8;
            if (weight > 8)
            {
                p = F::Pack(weight >= 256 ? premultiplied : Over(premultiplied, weight, F::Widen(p)));
            }
        }
        else
        {
            const uint32_t t = Fetch(vals[0], vals[1]);
            const uint32_t ta = t >> 24;
            if (ta > 8)
            {
                const uint32_t w = (ta * ca) >> 8;
                const uint32_t m = ModulateRgb(t, cr, cg, cb);
                p = w >= 240 ? F::Pack(m) : F::Blend(p, m, w);
            }
        }
    }

    const uint32_t* texels;
    uint32_t shift;
    uint32_t uMask;
    uint32_t vMask;
    uint32_t ca, cr, cg, cb;
    uint32_t alpha;
    int32_t minColumn, maxColumn, minRow, maxRow;
};

// How many pixels from the first keep its colour: every channel its whole part and the alpha its side
// of the opaque threshold (above 240 exactly), with the values stepping modulo 2^32 as the rows do.
int64_t SameColourRun(const uint32_t* vals, const uint32_t* steps, int64_t left)
{
    int64_t run = left;
    for (int k = 0; k < 4; ++k)
    {
        const int64_t step = S(steps[k]);
        if (step == 0)
        {
            continue;
        }
        const int64_t v = vals[k];
        int64_t lo = v & ~int64_t{0xFFFF};
        int64_t hi = lo + 65536;
        if (k == 0 && lo == int64_t{240} << 16)
        {
            if (v == lo)
            {
                hi = lo + 1;
            }
            else
            {
                lo += 1;
            }
        }
        run = std::min(run, step > 0 ? (hi - v + step - 1) / step : (v - lo) / -step + 1);
    }
    return run;
}

// A gradient row: where the colour holds for a stretch (always, along a vertical gradient's rows), that
// stretch is one fill or one blend against a constant; short stretches go pixel by pixel.
template <class F, Kind K>
void GradientRow(typename F::Pixel* p, int64_t left, uint32_t* vals, const uint32_t* steps,
                 const PixelOp<F, K>& op, const RowKernels& rows)
{
    constexpr int64_t kLongRun = 8;
    constexpr int64_t kShortStretch = 16;
    while (left > 0)
    {
        const int64_t run = SameColourRun(vals, steps, left);
        if (run < kLongRun)
        {
            for (int64_t n = std::min(left, kShortStretch); n > 0; --n, --left, ++p)
            {
                op(*p, vals);
                for (int k = 0; k < 4; ++k)
                {
                    vals[k] += steps[k];
                }
            }
            continue;
        }
        const int32_t a = S(vals[0]);
        const uint32_t rgb =
            (((vals[1] >> 16) & 0xFF) << 16) | (((vals[2] >> 16) & 0xFF) << 8) | ((vals[3] >> 16) & 0xFF);
        if (a > 240 * 65536)
        {
            rows.fill[static_cast<int>(kFamilyId<F>)](p, static_cast<int>(run), F::Pack(rgb));
        }
        else if ((a >> 16) > 8)
        {
            rows.blend[static_cast<int>(kFamilyId<F>)](p, static_cast<int>(run), rgb, U(a >> 16));
        }
        for (int k = 0; k < 4; ++k)
        {
            vals[k] += static_cast<uint32_t>(run) * steps[k];
        }
        p += run;
        left -= run;
    }
}

// Every cache line a row of count texels from (u, v) touches, at most two texels a pixel apart, is asked
// for without waiting; addressed as the fetch addresses them, so always inside the texture.
void PrefetchTexels(const TextureSampler& s, int count, uint32_t u, uint32_t v, uint32_t du, uint32_t dv)
{
    const uint32_t shift = static_cast<uint32_t>(s.shift);
    const uint32_t uMask = U(s.uMask) >> 16;
    const uint32_t vMask = U(s.vMask);
    constexpr int kPixelsALine = 8;
    for (int i = 0; i < count; i += kPixelsALine)
    {
        __builtin_prefetch(s.texels + ((v & vMask) >> shift) + ((u >> 16) & uMask));
        u += kPixelsALine * du;
        v += kPixelsALine * dv;
    }
}

// The destination pixels a few rows down, from the columns of this row: a small quad's rows each start a
// new cache line that the processor does not see coming, and the surface under it has long left the nearer
// caches. The first lines are enough; a long row's later ones the processor fetches itself.
template <class Pixel>
[[gnu::always_inline]] inline void PrefetchRowsAhead(Pixel* row, int pitch, int64_t lo, int64_t hi)
{
    constexpr int kRowsAhead = 4;
    constexpr int64_t kLine = 64 / sizeof(Pixel);
    const Pixel* ahead = row + static_cast<ptrdiff_t>(pitch) * kRowsAhead;
    for (int64_t c = lo, end = std::min(hi, lo + 4 * kLine); c < end; c += kLine)
    {
        __builtin_prefetch(ahead + c, 1);
    }
    __builtin_prefetch(ahead + hi - 1, 1);
}

// The first of count texels when pixel i of a row fetches texel i after it, all on one texture row and
// without wrapping at its edge, given the row's coordinates and steps as the fetch steps them; else null.
const uint32_t* ConsecutiveTexels(const TextureSampler& s, int count, uint32_t u, uint32_t v, uint32_t du,
                                  uint32_t dv)
{
    if (count <= 0)
    {
        return nullptr;
    }
    const int64_t last = count - 1;
    // Both ends inside 0..2^32 keep every coordinate between them from wrapping.
    const int64_t uEnd = int64_t{u} + last * int64_t{S(du)};
    const int64_t vEnd = int64_t{v} + last * int64_t{S(dv)};
    constexpr int64_t kRange = int64_t{1} << 32;
    if (uEnd < 0 || uEnd >= kRange || vEnd < 0 || vEnd >= kRange || (v >> 16) != (vEnd >> 16))
    {
        return nullptr;
    }
    // Texel i is the first one's column plus i while the fraction plus i times the step's excess over one
    // texel stays within one texel; linear in i, so the last pixel decides.
    const int64_t fractionEnd = int64_t{u & 0xFFFFu} + last * (int64_t{S(du)} - 65536);
    const uint32_t uMask = U(s.uMask) >> 16;
    const uint32_t column = (u >> 16) & uMask;
    if (fractionEnd < 0 || fractionEnd >= 65536 || int64_t{column} + last > int64_t{uMask})
    {
        return nullptr;
    }
    return s.texels + ((v & U(s.vMask)) >> static_cast<uint32_t>(s.shift)) + column;
}

template <Kind K> int32_t Value(const TriangleVertex& t, int k)
{
    if constexpr (IsColored(K))
    {
        const int32_t v[4] = {t.a, t.r, t.g, t.b};
        return v[k];
    }
    else
    {
        return k == 0 ? t.u : t.v;
    }
}

template <Kind K> constexpr int kValueCount = IsColored(K) ? 4 : 2;

// A modulated coloured triangle interpolates its vertex colours scaled by the draw colour.
void ModulateVertexColours(TriangleVertex (&vtx)[3], DrawColor color)
{
    const int64_t ca = color.a & 0xFF, cr = color.r & 0xFF, cg = color.g & 0xFF, cb = color.b & 0xFF;
    for (TriangleVertex& t : vtx)
    {
        t.a = Low32((ca * t.a) >> 8);
        t.r = Low32((cr * t.r) >> 8);
        t.g = Low32((cg * t.g) >> 8);
        t.b = Low32((cb * t.b) >> 8);
    }
}

struct VerticesByHeight
{
    const TriangleVertex* top;
    const TriangleVertex* mid;
    const TriangleVertex* bot;
};

VerticesByHeight SortByHeight(const TriangleVertex (&vtx)[3])
{
    VerticesByHeight s{&vtx[0], &vtx[1], &vtx[2]};
    if (s.top->y > s.mid->y)
    {
        std::swap(s.top, s.mid);
    }
    if (s.mid->y > s.bot->y)
    {
        std::swap(s.mid, s.bot);
    }
    if (s.top->y > s.mid->y)
    {
        std::swap(s.top, s.mid);
    }
    return s;
}

// The edge from the top vertex to the bottom one, walked a row at a time with the values along it, and
// the values' steps one column across, which hold for the whole triangle.
template <Kind K> struct LongEdge
{
    static constexpr int kValues = kValueCount<K>;

    void StepDown()
    {
        x = Add32(x, dx);
        for (int k = 0; k < kValues; ++k)
        {
            a[k] = Add32(a[k], dA[k]);
        }
    }

    // On the current row.
    int32_t x;
    int32_t a[kValues];
    // A row down.
    int32_t dx;
    int32_t dA[kValues];
    // A column across.
    int32_t dAdx[kValues];
    // Whether the long edge bounds the rows on the left.
    bool isLeft;
};

// The long edge on row y0; false when the middle vertex lies on it, leaving the triangle no width.
template <Kind K> bool SetUpLongEdge(const VerticesByHeight& v, int32_t y0, LongEdge<K>& e)
{
    const TriangleVertex& top = *v.top;
    const TriangleVertex& mid = *v.mid;
    const TriangleVertex& bot = *v.bot;
    const int64_t i02 = Inv(Sub32(bot.y, top.y));
    e.dx = Slope(Sub32(bot.x, top.x), i02);
    for (int k = 0; k < e.kValues; ++k)
    {
        e.dA[k] = Slope(Sub32(Value<K>(bot, k), Value<K>(top, k)), i02);
    }

    const int32_t midDy = Sub32(mid.y, top.y);
    const int32_t xm = Add32(Low32(Mul16(e.dx, midDy)), top.x);
    if (xm == mid.x)
    {
        return false;
    }
    e.isLeft = xm < mid.x;

    const int32_t p0 = Sub32(S(U(y0) << 16), top.y);
    e.x = Add32(Low32(Mul16(e.dx, p0)), top.x);
    for (int k = 0; k < e.kValues; ++k)
    {
        e.a[k] = Add32(Low32(Mul16(e.dA[k], p0)), Value<K>(top, k));
    }

    const int64_t iw = Inv(Sub32(mid.x, xm));
    for (int k = 0; k < e.kValues; ++k)
    {
        const int64_t delta = int64_t{Value<K>(mid, k)} - int64_t{Value<K>(top, k)} - Mul16(e.dA[k], midDy);
        e.dAdx[k] = Slope(delta, iw);
    }
    return true;
}

struct ShortEdge
{
    int32_t x;
    int32_t dx;
};

// The edge from vertex a down to b, on row y.
ShortEdge ShortEdgeFrom(const TriangleVertex& a, const TriangleVertex& b, int32_t y)
{
    const int32_t dx = Slope(Sub32(b.x, a.x), Inv(Sub32(b.y, a.y)));
    const int32_t p = Sub32(S(U(y) << 16), a.y);
    return {Add32(Low32(Mul16(dx, p)), a.x), dx};
}

// Columns [lo, hi).
struct Columns
{
    int64_t lo;
    int64_t hi;
};

// Each row's span keeps to the triangle's own columns and to the caller's box.
Columns AllowedColumns(const TriangleVertex (&vtx)[3], const SpanClamp& clamp)
{
    const int32_t minX = std::min({vtx[0].x, vtx[1].x, vtx[2].x});
    const int32_t maxX = std::max({vtx[0].x, vtx[1].x, vtx[2].x});
    return {std::max<int64_t>(Ceil16(minX), clamp.minCol), std::min<int64_t>(Ceil16(maxX), clamp.endCol)};
}

// The pixels whose centres lie from xa up to before xb, within the allowed columns; empty as {0, 0}.
[[gnu::always_inline]] inline Columns RowColumns(int32_t xa, int32_t xb, const Columns& allowed)
{
    const uint32_t start = (U(xa) + 65535u) & 0xFFFF0000u;
    const int32_t count = S(((U(xb) + 65535u) & 0xFFFF0000u) - start) >> 16;
    if (count <= 0)
    {
        return {0, 0};
    }
    const int32_t startCol = S(start) >> 16;
    return {std::max<int64_t>(startCol, allowed.lo),
            std::min<int64_t>(int64_t{startCol} + count, allowed.hi)};
}

// Equal vertex colours leave every interpolant constant (all its steps are 0), so the rows are a fill or
// one blend against a constant colour, decided once.
struct FlatRows
{
    FillRoutine fill = nullptr;
    BlendRoutine blend = nullptr;
    uint32_t rgb = 0;
    uint32_t weight = 0;
};

// Leaves flat empty for a gradient, or without a row table; false when the one colour is too faint to show.
template <class F> bool ChooseFlatRows(const TriangleVertex (&vtx)[3], const RowKernels* rows, FlatRows& flat)
{
    const bool same = rows != nullptr && vtx[0].a == vtx[1].a && vtx[1].a == vtx[2].a &&
                      vtx[0].r == vtx[1].r && vtx[1].r == vtx[2].r && vtx[0].g == vtx[1].g &&
                      vtx[1].g == vtx[2].g && vtx[0].b == vtx[1].b && vtx[1].b == vtx[2].b;
    if (!same)
    {
        return true;
    }
    const int32_t a = vtx[0].a;
    flat.rgb =
        ((U(vtx[0].r >> 16) & 0xFF) << 16) | ((U(vtx[0].g >> 16) & 0xFF) << 8) | (U(vtx[0].b >> 16) & 0xFF);
    if (a > 240 * 65536)
    {
        flat.fill = rows->fill[static_cast<int>(kFamilyId<F>)];
        flat.rgb = F::Pack(flat.rgb);
        return true;
    }
    if ((a >> 16) > 8)
    {
        flat.blend = rows->blend[static_cast<int>(kFamilyId<F>)];
        flat.weight = U(a >> 16);
        return true;
    }
    return false;
}

template <class F, Kind K>
void EachPixel(typename F::Pixel* p, int64_t count, uint32_t* vals, const uint32_t* steps,
               const PixelOp<F, K>& op)
{
    for (int64_t n = count; n > 0; --n, ++p)
    {
        op(*p, vals);
        for (int k = 0; k < kValueCount<K>; ++k)
        {
            vals[k] += steps[k];
        }
    }
}

// Draws a triangle's rows, with what holds for all of them.
template <class F, Kind K> struct TriangleRows
{
    using Pixel = typename F::Pixel;
    static constexpr int kValues = kValueCount<K>;

    TriangleRows(void* pixels, int pitch, const SpanClamp& clamp, const Columns& allowed,
                 const FlatRows& flat, const LongEdge<K>& edge, const TextureSampler& sampler,
                 DrawColor color, const RowKernels* rows)
        : base(static_cast<Pixel*>(pixels)), pitch(pitch), clamp(clamp), allowed(allowed), flat(flat),
          sampler(sampler), color(color), rows(rows), op(sampler, color)
    {
        if constexpr (!IsColored(K) && !IsFiltered(K))
        {
            span = rows == nullptr ? nullptr : rows->Span(kFamilyId<F>, SpanKindOf(K));
            textured = rows == nullptr ? nullptr : rows->Textured(kFamilyId<F>, SpanKindOf(K));
        }
        // Only steps within a texel of (1, 0) can give a row of two or more consecutive texels: turned and
        // scaled triangles skip the test.
        nearlyLevel = kValues == 2 && std::abs(int64_t{edge.dAdx[0]} - 65536) < 65536 &&
                      std::abs(int64_t{edge.dAdx[kValues - 1]}) < 65536;
        // Texture rows of 1024 texels or more (atlas pages) are a page apart; smaller textures' rows follow
        // each other closely enough for the processor to fetch them ahead itself.
        wideRows = sampler.shift <= 6;
        // The texture coordinates' step one row down at a fixed column, for fetching rows ahead.
        for (int k = 0; k < kValues; ++k)
        {
            downSteps[k] = U(Sub32(edge.dA[k], Low32(Mul16(edge.dAdx[k], edge.dx))));
        }
    }

    // Rows from up to before to, between the long edge and the short one, both stepped down after each.
    void DrawRows(int32_t from, int32_t to, ShortEdge side, LongEdge<K>& edge) const
    {
        for (int32_t y = from; y < to; ++y)
        {
            DrawRow(y, side.x, edge);
            edge.StepDown();
            side.x = Add32(side.x, side.dx);
        }
    }

    // The row and its hand-off are inlined into the row loop: a call a row would cost more than many a
    // narrow sprite row takes to draw.
    [[gnu::always_inline]] void DrawRow(int32_t y, int32_t xs, const LongEdge<K>& edge) const
    {
        if (y < clamp.minRow || y >= clamp.endRow)
        {
            return;
        }
        const Columns c = RowColumns(edge.isLeft ? edge.x : xs, edge.isLeft ? xs : edge.x, allowed);
        if (c.hi <= c.lo)
        {
            return;
        }
        PrefetchRowsAhead(base + static_cast<ptrdiff_t>(y) * pitch, pitch, c.lo, c.hi);
        Pixel* p = base + static_cast<ptrdiff_t>(y) * pitch + c.lo;
        if (flat.fill != nullptr)
        {
            flat.fill(p, static_cast<int>(c.hi - c.lo), flat.rgb);
            return;
        }
        if (flat.blend != nullptr)
        {
            flat.blend(p, static_cast<int>(c.hi - c.lo), flat.rgb, flat.weight);
            return;
        }
        const int32_t firstX = S(U(static_cast<int32_t>(c.lo)) << 16);
        uint32_t vals[kValues];
        uint32_t steps[kValues];
        for (int k = 0; k < kValues; ++k)
        {
            vals[k] = U(Add32(Low32(Mul16(edge.dAdx[k], Sub32(firstX, edge.x))), edge.a[k]));
            steps[k] = U(edge.dAdx[k]);
        }
        if constexpr (!IsColored(K))
        {
            if (span != nullptr)
            {
                TexturedRow(p, c.hi - c.lo, vals, steps);
                return;
            }
        }
        if constexpr (IsColored(K))
        {
            if (rows != nullptr)
            {
                GradientRow(p, c.hi - c.lo, vals, steps, op, *rows);
                return;
            }
        }
        EachPixel(p, c.hi - c.lo, vals, steps, op);
    }

    [[gnu::always_inline]] void Prefetch(int64_t count, const uint32_t* vals, const uint32_t* steps) const
    {
        if (wideRows)
        {
            // An atlas row lies a page or more from the next, out of the processor's own prefetching: the
            // texels a few rows down are asked for while this row draws.
            constexpr uint32_t kRowsAhead = 3;
            PrefetchTexels(sampler, static_cast<int>(count), vals[0] + kRowsAhead * downSteps[0],
                           vals[1] + kRowsAhead * downSteps[1], steps[0], steps[1]);
        }
    }

    // The row's first pixel and the values there, from the long edge; false when the row has no pixel.
    [[gnu::always_inline]] bool RowStart(int32_t y, int32_t xs, const LongEdge<K>& edge, Columns& c,
                                         uint32_t* vals) const
    {
        if (y < clamp.minRow || y >= clamp.endRow)
        {
            return false;
        }
        c = RowColumns(edge.isLeft ? edge.x : xs, edge.isLeft ? xs : edge.x, allowed);
        if (c.hi <= c.lo)
        {
            return false;
        }
        const int32_t firstX = S(U(static_cast<int32_t>(c.lo)) << 16);
        for (int k = 0; k < kValues; ++k)
        {
            vals[k] = U(Add32(Low32(Mul16(edge.dAdx[k], Sub32(firstX, edge.x))), edge.a[k]));
        }
        return true;
    }

    // A textured row goes to the span routine of its mode.
    [[gnu::always_inline]] void TexturedRow(Pixel* p, int64_t count, uint32_t* vals,
                                            const uint32_t* steps) const
    {
        Prefetch(count, vals, steps);
        if (nearlyLevel)
        {
            // A row whose pixels take consecutive texels of one texture row is drawn from the texture
            // itself, the same texels the fetch would have copied out.
            const int n = static_cast<int>(count);
            if (const uint32_t* direct = ConsecutiveTexels(sampler, n, vals[0], vals[1], steps[0], steps[1]))
            {
                span(p, direct, n, color);
                return;
            }
        }
        // Otherwise the table's textured row fetches and draws the texels together.
        const TexelWalk walk{vals[0], vals[1], steps[0], steps[1]};
        textured(p, static_cast<int>(count), sampler, walk, static_cast<int>(count), walk, color);
    }

    Pixel* base;
    int pitch;
    const SpanClamp& clamp;
    Columns allowed;
    FlatRows flat;
    const TextureSampler& sampler;
    DrawColor color;
    const RowKernels* rows;
    PixelOp<F, K> op;
    SpanRoutine span = nullptr;
    TexturedRoutine textured = nullptr;
    bool nearlyLevel;
    bool wideRows;
    uint32_t downSteps[kValues];
};

template <class F, Kind K>
void Scan(const TriangleVertex* records, void* pixels, int pitch, const TextureSampler& sampler,
          DrawColor color, const SpanClamp& clamp, const RowKernels* rows)
{
    TriangleVertex vtx[3] = {records[0], records[1], records[2]};
    if constexpr (K == Kind::ColoredModulated)
    {
        ModulateVertexColours(vtx, color);
    }
    const VerticesByHeight v = SortByHeight(vtx);
    const int32_t y0 = Ceil16(v.top->y);
    const int32_t y1 = Ceil16(v.mid->y);
    const int32_t y2 = Ceil16(v.bot->y);
    if (y0 == y2)
    {
        return;
    }
    LongEdge<K> edge;
    if (!SetUpLongEdge(v, y0, edge))
    {
        return;
    }
    const Columns allowed = AllowedColumns(vtx, clamp);
    if (allowed.hi <= allowed.lo)
    {
        return;
    }
    FlatRows flat;
    if constexpr (IsColored(K))
    {
        if (!ChooseFlatRows<F>(vtx, rows, flat))
        {
            return;
        }
    }
    const TriangleRows<F, K> triangle(pixels, pitch, clamp, allowed, flat, edge, sampler, color, rows);
    if (y1 != y0)
    {
        triangle.DrawRows(y0, y1, ShortEdgeFrom(*v.top, *v.mid, y0), edge);
    }
    if (y2 != y1)
    {
        triangle.DrawRows(y1, y2, ShortEdgeFrom(*v.mid, *v.bot, y1), edge);
    }
}

// One triangle walked a row at a time: its long edge and whichever short edge bounds the current row.
template <Kind K> struct TriangleWalk
{
    // False when the triangle covers no pixel.
    bool SetUp(const TriangleVertex* records, const SpanClamp& clamp)
    {
        vtx[0] = records[0], vtx[1] = records[1], vtx[2] = records[2];
        v = SortByHeight(vtx);
        y0 = Ceil16(v.top->y);
        y1 = Ceil16(v.mid->y);
        y2 = Ceil16(v.bot->y);
        if (y0 == y2 || !SetUpLongEdge(v, y0, edge))
        {
            return false;
        }
        allowed = AllowedColumns(vtx, clamp);
        side = y1 != y0 ? ShortEdgeFrom(*v.top, *v.mid, y0) : ShortEdgeFrom(*v.mid, *v.bot, y1);
        return allowed.hi > allowed.lo;
    }
    bool Covers(int32_t y) const { return y >= y0 && y < y2; }
    // From row y to the next; the lower short edge starts afresh on the middle vertex's row.
    void StepFrom(int32_t y)
    {
        edge.StepDown();
        side.x = Add32(side.x, side.dx);
        if (y + 1 == y1 && y2 != y1)
        {
            side = ShortEdgeFrom(*v.mid, *v.bot, y1);
        }
    }

    TriangleVertex vtx[3];
    VerticesByHeight v;
    int32_t y0, y1, y2;
    LongEdge<K> edge;
    ShortEdge side;
    Columns allowed;
};

// Two textured triangles, each row drawn as the first one's span then the second one's, which are the
// pixels of the first triangle drawn whole and then the second; where the two spans meet (the halves of a
// turned quad) they go to the row routine as one row split between the two triangles' coordinates.
template <class F, Kind K>
void ScanPair(const TriangleVertex* first, const SpanClamp& firstClamp, const TriangleVertex* second,
              const SpanClamp& secondClamp, void* pixels, int pitch, const TextureSampler& sampler,
              DrawColor color, const RowKernels* rows)
{
    TriangleWalk<K> a;
    TriangleWalk<K> b;
    if (IsColored(K) || IsFiltered(K) || rows == nullptr || !a.SetUp(first, firstClamp) ||
        !b.SetUp(second, secondClamp))
    {
        Scan<F, K>(first, pixels, pitch, sampler, color, firstClamp, rows);
        Scan<F, K>(second, pixels, pitch, sampler, color, secondClamp, rows);
        return;
    }
    using Pixel = typename F::Pixel;
    constexpr int kValues = kValueCount<K>;
    const TriangleRows<F, K> ra(pixels, pitch, firstClamp, a.allowed, FlatRows{}, a.edge, sampler, color,
                                rows);
    const TriangleRows<F, K> rb(pixels, pitch, secondClamp, b.allowed, FlatRows{}, b.edge, sampler, color,
                                rows);
    uint32_t aSteps[kValues];
    uint32_t bSteps[kValues];
    for (int k = 0; k < kValues; ++k)
    {
        aSteps[k] = U(a.edge.dAdx[k]);
        bSteps[k] = U(b.edge.dAdx[k]);
    }
    Pixel* const base = static_cast<Pixel*>(pixels);
    for (int32_t y = std::min(a.y0, b.y0), end = std::max(a.y2, b.y2); y < end; ++y)
    {
        Columns ca{0, 0};
        Columns cb{0, 0};
        uint32_t av[kValues] = {};
        uint32_t bv[kValues] = {};
        const bool hasA = a.Covers(y) && ra.RowStart(y, a.side.x, a.edge, ca, av);
        const bool hasB = b.Covers(y) && rb.RowStart(y, b.side.x, b.edge, cb, bv);
        Pixel* row = base + static_cast<ptrdiff_t>(y) * pitch;
        if (hasA || hasB)
        {
            PrefetchRowsAhead(row, pitch, hasA ? (hasB ? std::min(ca.lo, cb.lo) : ca.lo) : cb.lo,
                              hasA ? (hasB ? std::max(ca.hi, cb.hi) : ca.hi) : cb.hi);
        }
        const bool meet = hasA && hasB && (ca.hi == cb.lo || cb.hi == ca.lo);
        // Rows that take consecutive texels keep their own path.
        const bool direct = meet && ra.nearlyLevel && rb.nearlyLevel &&
                            ConsecutiveTexels(sampler, static_cast<int>(ca.hi - ca.lo), av[0], av[1],
                                              aSteps[0], aSteps[1]) != nullptr &&
                            ConsecutiveTexels(sampler, static_cast<int>(cb.hi - cb.lo), bv[0], bv[1],
                                              bSteps[0], bSteps[1]) != nullptr;
        if (meet && !direct)
        {
            ra.Prefetch(ca.hi - ca.lo, av, aSteps);
            rb.Prefetch(cb.hi - cb.lo, bv, bSteps);
            const bool aLeft = ca.hi == cb.lo;
            const Columns& left = aLeft ? ca : cb;
            const Columns& right = aLeft ? cb : ca;
            const TexelWalk aWalk{av[0], av[1], aSteps[0], aSteps[1]};
            const TexelWalk bWalk{bv[0], bv[1], bSteps[0], bSteps[1]};
            ra.textured(row + left.lo, static_cast<int>(right.hi - left.lo), sampler, aLeft ? aWalk : bWalk,
                        static_cast<int>(left.hi - left.lo), aLeft ? bWalk : aWalk, color);
        }
        else
        {
            if (hasA)
            {
                ra.TexturedRow(row + ca.lo, ca.hi - ca.lo, av, aSteps);
            }
            if (hasB)
            {
                rb.TexturedRow(row + cb.lo, cb.hi - cb.lo, bv, bSteps);
            }
        }
        if (a.Covers(y))
        {
            a.StepFrom(y);
        }
        if (b.Covers(y))
        {
            b.StepFrom(y);
        }
    }
}

void ScanNone(const TriangleVertex*, void*, int, const TextureSampler&, DrawColor, const SpanClamp&,
              const RowKernels*)
{
}

// Converters of one family by mode.
template <class F>
constexpr ClampedTriangleConverter kClamped[16] = {
    ScanNone,
    ScanNone,
    Scan<F, Kind::Colored>,
    Scan<F, Kind::ColoredModulated>,
    ScanNone,
    ScanNone,
    Scan<F, Kind::Colored>,
    Scan<F, Kind::ColoredModulated>,
    Scan<F, Kind::Textured>,
    Scan<F, Kind::TexturedModulated>,
    Scan<F, Kind::Textured>,
    Scan<F, Kind::TexturedModulated>,
    Scan<F, Kind::TexturedAlpha>,
    Scan<F, Kind::TexturedAlphaModulated>,
    Scan<F, Kind::TexturedAlpha>,
    Scan<F, Kind::TexturedAlphaModulated>,
};

void ScanPairNone(const TriangleVertex*, const SpanClamp&, const TriangleVertex*, const SpanClamp&, void*,
                  int, const TextureSampler&, DrawColor, const RowKernels*)
{
}

template <class F>
constexpr ClampedPairConverter kPairs[16] = {
    ScanPairNone,
    ScanPairNone,
    ScanPair<F, Kind::Colored>,
    ScanPair<F, Kind::ColoredModulated>,
    ScanPairNone,
    ScanPairNone,
    ScanPair<F, Kind::Colored>,
    ScanPair<F, Kind::ColoredModulated>,
    ScanPair<F, Kind::Textured>,
    ScanPair<F, Kind::TexturedModulated>,
    ScanPair<F, Kind::Textured>,
    ScanPair<F, Kind::TexturedModulated>,
    ScanPair<F, Kind::TexturedAlpha>,
    ScanPair<F, Kind::TexturedAlphaModulated>,
    ScanPair<F, Kind::TexturedAlpha>,
    ScanPair<F, Kind::TexturedAlphaModulated>,
};

template <class F, Kind K>
void Plain(const TriangleVertex* records, void* pixels, int pitch, const TextureSampler& sampler,
           DrawColor color)
{
    Scan<F, K>(records, pixels, pitch, sampler, color, SpanClamp{}, &ActiveRows());
}
} // namespace

ClampedTriangleConverter ClampedTriangleConverterFor(PixelFamilyId family, int mode)
{
    if (mode == 12 + kFilteredMode || mode == 13 + kFilteredMode)
    {
        const bool modulated = mode == 13 + kFilteredMode;
        switch (family)
        {
        case PixelFamilyId::Family32:
            return modulated ? Scan<Family32, Kind::TexturedAlphaModulatedFiltered>
                             : Scan<Family32, Kind::TexturedAlphaFiltered>;
        case PixelFamilyId::Family565:
            return modulated ? Scan<Family565, Kind::TexturedAlphaModulatedFiltered>
                             : Scan<Family565, Kind::TexturedAlphaFiltered>;
        case PixelFamilyId::Family555:
            return modulated ? Scan<Family555, Kind::TexturedAlphaModulatedFiltered>
                             : Scan<Family555, Kind::TexturedAlphaFiltered>;
        }
        return ScanNone;
    }
    if (mode < 0 || mode > 15)
    {
        return ScanNone;
    }
    switch (family)
    {
    case PixelFamilyId::Family32:
        return kClamped<Family32>[mode];
    case PixelFamilyId::Family565:
        return kClamped<Family565>[mode];
    case PixelFamilyId::Family555:
        return kClamped<Family555>[mode];
    }
    return ScanNone;
}

ClampedPairConverter ClampedPairConverterFor(PixelFamilyId family, int mode)
{
    if (mode == 12 + kFilteredMode || mode == 13 + kFilteredMode)
    {
        const bool modulated = mode == 13 + kFilteredMode;
        switch (family)
        {
        case PixelFamilyId::Family32:
            return modulated ? ScanPair<Family32, Kind::TexturedAlphaModulatedFiltered>
                             : ScanPair<Family32, Kind::TexturedAlphaFiltered>;
        case PixelFamilyId::Family565:
            return modulated ? ScanPair<Family565, Kind::TexturedAlphaModulatedFiltered>
                             : ScanPair<Family565, Kind::TexturedAlphaFiltered>;
        case PixelFamilyId::Family555:
            return modulated ? ScanPair<Family555, Kind::TexturedAlphaModulatedFiltered>
                             : ScanPair<Family555, Kind::TexturedAlphaFiltered>;
        }
        return ScanPairNone;
    }
    if (mode < 0 || mode > 15)
    {
        return ScanPairNone;
    }
    switch (family)
    {
    case PixelFamilyId::Family32:
        return kPairs<Family32>[mode];
    case PixelFamilyId::Family565:
        return kPairs<Family565>[mode];
    case PixelFamilyId::Family555:
        return kPairs<Family555>[mode];
    }
    return ScanPairNone;
}

void TriangleNone(const TriangleVertex*, void*, int, const TextureSampler&, DrawColor) {}

#define MOPPLET_DEFINE_TRIANGLE(name, family, kind)                                                          \
    void name(const TriangleVertex* records, void* pixels, int pitch, const TextureSampler& sampler,         \
              DrawColor color)                                                                               \
    {                                                                                                        \
        Plain<family, Kind::kind>(records, pixels, pitch, sampler, color);                                   \
    }

#define MOPPLET_DEFINE_FAMILY(prefix, family)                                                                \
    MOPPLET_DEFINE_TRIANGLE(Triangle##prefix##Colored, family, Colored)                                      \
    MOPPLET_DEFINE_TRIANGLE(Triangle##prefix##ColoredModulated, family, ColoredModulated)                    \
    MOPPLET_DEFINE_TRIANGLE(Triangle##prefix##Textured, family, Textured)                                    \
    MOPPLET_DEFINE_TRIANGLE(Triangle##prefix##TexturedModulated, family, TexturedModulated)                  \
    MOPPLET_DEFINE_TRIANGLE(Triangle##prefix##TexturedColored, family, Textured)                             \
    MOPPLET_DEFINE_TRIANGLE(Triangle##prefix##TexturedColoredModulated, family, TexturedModulated)           \
    MOPPLET_DEFINE_TRIANGLE(Triangle##prefix##TexturedAlpha, family, TexturedAlpha)                          \
    MOPPLET_DEFINE_TRIANGLE(Triangle##prefix##TexturedAlphaModulated, family, TexturedAlphaModulated)        \
    MOPPLET_DEFINE_TRIANGLE(Triangle##prefix##TexturedAlphaColored, family, TexturedAlpha)                   \
    MOPPLET_DEFINE_TRIANGLE(Triangle##prefix##TexturedAlphaColoredModulated, family, TexturedAlphaModulated)

MOPPLET_DEFINE_FAMILY(32, Family32)
MOPPLET_DEFINE_FAMILY(565, Family565)
MOPPLET_DEFINE_FAMILY(555, Family555)

#undef MOPPLET_DEFINE_FAMILY
#undef MOPPLET_DEFINE_TRIANGLE

TriangleConverter TriangleConverterFor(PixelFamilyId family, int mode)
{
    static constexpr TriangleConverter k32[16] = {
        TriangleNone,
        TriangleNone,
        Triangle32Colored,
        Triangle32ColoredModulated,
        TriangleNone,
        TriangleNone,
        Triangle32Colored,
        Triangle32ColoredModulated,
        Triangle32Textured,
        Triangle32TexturedModulated,
        Triangle32TexturedColored,
        Triangle32TexturedColoredModulated,
        Triangle32TexturedAlpha,
        Triangle32TexturedAlphaModulated,
        Triangle32TexturedAlphaColored,
        Triangle32TexturedAlphaColoredModulated,
    };
    static constexpr TriangleConverter k565[16] = {
        TriangleNone,
        TriangleNone,
        Triangle565Colored,
        Triangle565ColoredModulated,
        TriangleNone,
        TriangleNone,
        Triangle565Colored,
        Triangle565ColoredModulated,
        Triangle565Textured,
        Triangle565TexturedModulated,
        Triangle565TexturedColored,
        Triangle565TexturedColoredModulated,
        Triangle565TexturedAlpha,
        Triangle565TexturedAlphaModulated,
        Triangle565TexturedAlphaColored,
        Triangle565TexturedAlphaColoredModulated,
    };
    static constexpr TriangleConverter k555[16] = {
        TriangleNone,
        TriangleNone,
        Triangle555Colored,
        Triangle555ColoredModulated,
        TriangleNone,
        TriangleNone,
        Triangle555Colored,
        Triangle555ColoredModulated,
        Triangle555Textured,
        Triangle555TexturedModulated,
        Triangle555TexturedColored,
        Triangle555TexturedColoredModulated,
        Triangle555TexturedAlpha,
        Triangle555TexturedAlphaModulated,
        Triangle555TexturedAlphaColored,
        Triangle555TexturedAlphaColoredModulated,
    };
    if (mode < 0 || mode > 15)
    {
        return TriangleNone;
    }
    switch (family)
    {
    case PixelFamilyId::Family32:
        return k32[mode];
    case PixelFamilyId::Family565:
        return k565[mode];
    case PixelFamilyId::Family555:
        return k555[mode];
    }
    return TriangleNone;
}
