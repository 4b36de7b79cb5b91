// The software-transform path: strips are moved by the world matrix and clipped to the clip rectangle
// here, so the device draws with an identity world transform and no user clip planes.
#include "engine/graphics/Graphics.h"
#include "platform/Device3D.h"

#include <cmath>
#include <cstdint>

namespace
{

// One 8-bit channel of a crossing; NaN or a stray value past the ends would make the conversion undefined.
uint32_t LerpChannel(float t, uint32_t p, uint32_t q)
{
    const float c = t * (static_cast<float>(q) - static_cast<float>(p)) + static_cast<float>(p);
    if (!(c >= 0.0f))
        return 0;
    if (c >= 255.0f)
        return 255;
    return static_cast<uint32_t>(c);
}

uint32_t LerpColor(float t, uint32_t p, uint32_t q)
{
    if (p == q)
        return p;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= LerpChannel(t, (p >> shift) & 0xFFu, (q >> shift) & 0xFFu) << shift;
    return out;
}

// The point of the edge p -> q where its axis meets the bound; z stays p's.
template <typename V> V Crossing(const V& p, const V& q, bool onX, float bound)
{
    const float pa = onX ? p.x : p.y;
    const float qa = onX ? q.x : q.y;
    const float t = (bound - pa) / (qa - pa);
    V out = p;
    out.x = p.x + t * (q.x - p.x);
    out.y = p.y + t * (q.y - p.y);
    out.u = p.u + t * (q.u - p.u);
    out.v = p.v + t * (q.v - p.v);
    if constexpr (requires(V & w) { w.color; })
        out.color = LerpColor(t, p.color, q.color);
    return out;
}

// One Sutherland-Hodgman pass: keeps axis >= bound (keepAbove) or axis < bound. Edges run from the last
// vertex to the first, then from each vertex to the next.
template <typename V>
void ClipPass(const PolygonBuffer<V>& in, PolygonBuffer<V>& out, bool onX, bool keepAbove, float bound)
{
    out.Clear();
    const int n = in.Count();
    if (n < 2)
        return;
    auto inside = [&](const V& v)
    {
        const float a = onX ? v.x : v.y;
        return keepAbove ? a >= bound : a < bound;
    };
    const V* p = &in[n - 1];
    bool pIn = inside(*p);
    for (int i = 0; i < n; ++i)
    {
        const V& q = in[i];
        const bool qIn = inside(q);
        if (pIn != qIn)
            out.Add(Crossing(*p, q, onX, bound));
        if (qIn)
            out.Add(q);
        p = &q;
        pIn = qIn;
    }
}

template <typename V>
void ClipFan(plat::Device3D& device, const Rect& clip, PolygonBuffer<V>& polygon, uint32_t format)
{
    // Whole-pixel bounds, the right and bottom ones exclusive.
    const float x0 = std::trunc(clip.x);
    const float x1 = std::trunc(x0 + clip.w);
    const float y0 = std::trunc(clip.y);
    const float y1 = std::trunc(y0 + clip.h);
    PolygonBuffer<V> other;
    ClipPass(polygon, other, true, true, x0);
    ClipPass(other, polygon, false, true, y0);
    ClipPass(polygon, other, true, false, x1);
    ClipPass(other, polygon, false, false, y1);
    if (polygon.Count() >= 3)
        device.DrawPrimitive(plat::PRIM_TRIANGLEFAN, format, polygon.Data(),
                             static_cast<uint32_t>(polygon.Count()));
}

template <typename V>
void Clip(plat::Device3D& device, const Rect& clip, const V* vertices, int count, const Matrix& world,
          uint32_t format, void (*fan)(plat::Device3D&, const Rect&, PolygonBuffer<V>&))
{
    if (vertices == nullptr || count < 3)
        return;
    const float x0 = clip.x;
    const float x1 = clip.x + clip.w;
    const float y0 = clip.y;
    const float y1 = clip.y + clip.h;
    const auto& m = world.m;
    PolygonBuffer<V> moved;
    // Per vertex, so a triangle's test reads three flags instead of comparing again.
    PolygonBuffer<bool> outside;
    bool anyOutside = false;
    for (int i = 0; i < count; ++i)
    {
        V v = vertices[i];
        v.x = vertices[i].x * m[0][0] + vertices[i].y * m[1][0] + m[3][0];
        v.y = vertices[i].x * m[0][1] + vertices[i].y * m[1][1] + m[3][1];
        moved.Add(v);
        // A vertex on an edge is inside.
        const bool out = v.x < x0 || v.x > x1 || v.y < y0 || v.y > y1;
        outside.Add(out);
        anyOutside = anyOutside || out;
    }
    if (moved.Count() < count)
        return;
    if (!anyOutside)
    {
        device.DrawPrimitive(plat::PRIM_TRIANGLESTRIP, format, moved.Data(), static_cast<uint32_t>(count));
        return;
    }
    if (count == 4)
    {
        // Strip order to perimeter order.
        const V third = moved[2];
        moved[2] = moved[3];
        moved[3] = third;
        fan(device, clip, moved);
        return;
    }
    PolygonBuffer<V> triangle;
    for (int i = 0; i + 2 < count; ++i)
    {
        if (!outside[i] && !outside[i + 1] && !outside[i + 2])
        {
            device.DrawPrimitive(plat::PRIM_TRIANGLESTRIP, format, &moved[i], 3);
            continue;
        }
        triangle.Clear();
        for (int k = 0; k < 3; ++k)
            triangle.Add(moved[i + k]);
        fan(device, clip, triangle);
    }
}

} // namespace

void Graphics::ClipStrip(plat::Device3D& device, const Rect& clip, const Vertex2D* vertices, int count,
                         const Matrix& world)
{
    Clip(device, clip, vertices, count, world, kVertexFormat2D, &Graphics::ClipAndDrawFan);
}

void Graphics::ClipTexStrip(plat::Device3D& device, const Rect& clip, const TexVertex* vertices, int count,
                            const Matrix& world)
{
    Clip(device, clip, vertices, count, world, kVertexFormatTex, &Graphics::ClipAndDrawTexFan);
}

void Graphics::ClipAndDrawFan(plat::Device3D& device, const Rect& clip, PolygonBuffer<Vertex2D>& polygon)
{
    ClipFan(device, clip, polygon, kVertexFormat2D);
}

void Graphics::ClipAndDrawTexFan(plat::Device3D& device, const Rect& clip, PolygonBuffer<TexVertex>& polygon)
{
    ClipFan(device, clip, polygon, kVertexFormatTex);
}
