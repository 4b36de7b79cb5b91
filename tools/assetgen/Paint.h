// Colours and paths shared by every drawing of the generator.
#pragma once

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace assetgen
{

constexpr double kPi = 3.14159265358979323846;

struct Rgb
{
    double r, g, b;
};
// The pieces' eight colours as the pictures paint them: menus, cards, rainbows and trophies.
inline constexpr Rgb kPieceColors[8] = {{0.93, 0.27, 0.27}, {0.98, 0.62, 0.18}, {0.98, 0.88, 0.24},
                                        {0.35, 0.80, 0.35}, {0.24, 0.62, 0.95}, {0.62, 0.38, 0.92},
                                        {0.96, 0.45, 0.75}, {0.30, 0.85, 0.85}};
inline Rgb FromHex(uint32_t c)
{
    return {((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0};
}
inline Rgb Mix(Rgb a, Rgb b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
inline Rgb Lighter(Rgb a, double t)
{
    return Mix(a, {1, 1, 1}, t);
}
inline Rgb Darker(Rgb a, double t)
{
    return Mix(a, {0, 0, 0}, t);
}
inline void Src(cairo_t* cr, Rgb c, double a = 1.0)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, a);
}
inline void Stop(cairo_pattern_t* p, double at, Rgb c, double a = 1.0)
{
    cairo_pattern_add_color_stop_rgba(p, at, c.r, c.g, c.b, a);
}

struct ColorStop
{
    double at;
    Rgb c;
    double a = 1.0;
};
enum class FillMode
{
    Fill,
    Keep, // the path stays for a stroke
    Paint // the whole clip
};
// Takes a new gradient, gives it its stops, fills with it and lets it go.
inline void FillWith(cairo_t* cr, cairo_pattern_t* pattern, std::initializer_list<ColorStop> stops,
                     FillMode mode = FillMode::Fill)
{
    for (const ColorStop& s : stops)
        Stop(pattern, s.at, s.c, s.a);
    cairo_set_source(cr, pattern);
    if (mode == FillMode::Paint)
        cairo_paint(cr);
    else if (mode == FillMode::Keep)
        cairo_fill_preserve(cr);
    else
        cairo_fill(cr);
    cairo_pattern_destroy(pattern);
}

inline void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    r = std::min(r, std::min(w, h) / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 1.5 * kPi);
    cairo_close_path(cr);
}

inline void StarPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double rot)
{
    cairo_new_path(cr);
    for (int i = 0; i < points * 2; ++i)
    {
        const double a = rot - kPi / 2 + i * kPi / points;
        const double r = (i % 2) ? inner : outer;
        if (i == 0)
            cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else
            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

// A soft round glow of colour c fading to nothing at radius r.
inline void Glow(cairo_t* cr, double x, double y, double r, Rgb c, double a)
{
    cairo_pattern_t* g = cairo_pattern_create_radial(x, y, 0, x, y, r);
    Stop(g, 0, c, a);
    Stop(g, 1, c, 0);
    cairo_set_source(cr, g);
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

// A vertical gradient over the rectangle (0, y0)-(w, y1) from top to bottom.
inline void VerticalFill(cairo_t* cr, double w, double y0, double y1, Rgb top, Rgb bottom)
{
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
    Stop(g, 0, top);
    Stop(g, 1, bottom);
    cairo_set_source(cr, g);
    cairo_rectangle(cr, 0, y0, w, y1 - y0);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

} // namespace assetgen
