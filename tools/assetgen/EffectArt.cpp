/*
 * Paints small effect pictures with cairo: glows, stars, rings, rainbow bands, bursts, gems and
 * the like. The methods draw into a w x h box at the context's origin and keep no state between
 * calls, so a picture depends on its arguments and, for bursts, tufts and fuzz, on where rng
 * stands. DrawGlow is the soft base that several others lay down first, before their sharper
 * shapes. Where an asset's label picks a variant, an unknown label gets the plain form. Line
 * widths, caps and joins stay set on the context afterwards, so later drawing must set its own.
 */
#include "tools/assetgen/EffectArt.h"

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/Rng.h"

#include <algorithm>
#include <cmath>

namespace assetgen
{

namespace
{
// A light flash: a small white-hot core in a thin warm halo, with four fine rays. Lights are drawn by the
// dozen over one another with plain blending, so the halo stays faint: a crowd of them adds up to a
// glitter, not a solid mass.
void DrawLight(cairo_t* cr, Rgb c, double w, double h)
{
    // Everything scales with half the shorter side, so the halo reaches zero before the nearest
    // edge cuts it. In a 64 x 64 picture R is 32: the opacity is 0.95 at the centre, 0.38 about
    // 4.5 pixels out and 0.12 about 11 pixels out.
    const double R = std::min(w, h) / 2, cx = w / 2, cy = h / 2;
    FillWith(cr, cairo_pattern_create_radial(cx, cy, 0, cx, cy, R),
             {{0, {1, 1, 1}, 0.95},
              {0.05, Lighter(c, 0.85), 0.8},
              {0.14, Lighter(c, 0.55), 0.38},
              {0.35, Lighter(c, 0.35), 0.12},
              {1, c, 0}},
             FillMode::Paint);
    // Two four-pointed stars, the second turned by 45 degrees and about half as long, so its short
    // rays fall between the long ones. Both have the same waist of 0.045 R, which keeps the rays
    // thin whatever their length.
    for (int pair = 0; pair < 2; ++pair)
    {
        const double length = R * (pair == 0 ? 0.95 : 0.5);
        StarPath(cr, cx, cy, length, R * 0.045, 4, pair * kPi / 4);
        FillWith(
            cr, cairo_pattern_create_radial(cx, cy, 0, cx, cy, length),
            {{0, {1, 1, 1}, pair == 0 ? 0.9 : 0.6}, {0.3, Lighter(c, 0.8), 0.35}, {1, Lighter(c, 0.6), 0}});
    }
}
} // namespace

// The strength is the opacity at the centre and scales the middle stop too. In a 100 x 60 box at
// strength 0.5 the radius is 30, and the opacity falls from 0.5 to 0.3 at 10.5 pixels and to 0 at
// 30. The zero at the rim keeps the box's edge from showing.
void EffectArt::DrawGlow(cairo_t* cr, Rgb c, double w, double h, double strength)
{
    FillWith(cr, cairo_pattern_create_radial(w / 2, h / 2, 0, w / 2, h / 2, std::min(w, h) / 2),
             {{0, Lighter(c, 0.8), strength}, {0.35, c, 0.6 * strength}, {1, c, 0}}, FillMode::Paint);
}

void EffectArt::DrawStar(cairo_t* cr, Rgb c, double w, double h, double rot)
{
    // The 0.46 leaves room for the small shift down and the outline at any rotation: in a 100
    // pixel box, 46 of radius, 1.84 of shift and 1.61 of half outline come to 49.45, just inside
    // the 50 available.
    const double R = std::min(w, h) * 0.46;
    StarPath(cr, w / 2, h / 2 + R * 0.04, R, R * 0.48, 5, rot);
    FillWith(cr, cairo_pattern_create_radial(w / 2 - R * 0.2, h / 2 - R * 0.3, 0, w / 2, h / 2, R),
             {{0, Lighter(c, 0.85)}, {0.6, Lighter(c, 0.2)}, {1, c}}, FillMode::Keep);
    // Round joins keep the outline from growing long spikes at the sharp tips, which would run out
    // of the box.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, std::max(1.0, R * 0.07));
    Src(cr, Darker(c, 0.35));
    cairo_stroke(cr);
}

// The screen switch's star: a solid yellow star that closes over the screen, then a yellow sheet with
// the same star cut out that opens again. The yellow is the flat one the switch fills the screen with,
// so neither step shows a seam; a golden rim outlines the star's edge. The star is fat enough that
// grown to 3.72 times (the last closing frame before the screen is filled) it covers 800 x 600.
void EffectArt::DrawTransitionStar(cairo_t* cr, bool hole, double w, double h)
{
    const double R = std::min(w, h) * 0.47, cx = w / 2, cy = h / 2;
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (hole)
    {
        // The sheet goes down first, since the star is then cut out of it; painted later it would
        // fill the hole again.
        cairo_set_source_rgb(cr, 1, 1, 0);
        cairo_paint(cr);
    }
    StarPath(cr, cx, cy, R, R * 0.52, 5, 0);
    // The stroke is centred on the star's edge, and the fill that follows covers or clears its
    // inner half. That leaves 6 of the 12 units of rim, outside the edge, in both variants, so the
    // two stars match. Stroking after the fill would break this.
    cairo_set_line_width(cr, 12);
    cairo_set_source_rgb(cr, 0.96, 0.62, 0.08);
    cairo_stroke_preserve(cr);
    // CLEAR erases to full transparency within the filled path only, so the rest of the sheet
    // stays.
    if (hole)
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    else
        cairo_set_source_rgb(cr, 1, 1, 0);
    cairo_fill(cr);
    // The operator persists on the context, so it must go back to OVER or later drawing would
    // erase too.
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

void EffectArt::DrawSparkle(cairo_t* cr, Rgb c, double w, double h)
{
    DrawGlow(cr, c, w, h, 0.6);
    const double R = std::min(w, h) * 0.48;
    StarPath(cr, w / 2, h / 2, R, R * 0.14, 4, 0);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
    cairo_fill(cr);
    // The smaller, fainter star is turned by 45 degrees so that its points fall between those of
    // the large one.
    StarPath(cr, w / 2, h / 2, R * 0.55, R * 0.1, 4, kPi / 4);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
    cairo_fill(cr);
}

void EffectArt::DrawRing(cairo_t* cr, const Asset& a, double w, double h)
{
    const double R = std::min(w, h) / 2;
    // The thickness sets where the gradient starts: the inner radius is R * (1 - 2 * thick), and
    // the brightest line lies 60% of the way from there to R. At 0.16 the ring starts at 0.68 R
    // and peaks near 0.87 R; at 0.25 it starts at 0.5 R and peaks at 0.8 R.
    const double thick =
        a.mLabel == "retro" ? 0.25 : (a.mLabel == "select" || a.mLabel == "outline" ? 0.1 : 0.16);
    cairo_pattern_t* g = cairo_pattern_create_radial(w / 2, h / 2, R * (1 - 2 * thick), w / 2, h / 2, R);
    Rgb c = {1, 1, 1};
    Stop(g, 0, c, 0);
    Stop(g, 0.6, c, 0.9);
    Stop(g, 1, c, 0);
    cairo_set_source(cr, g);
    // Painting the whole surface is fine here: the gradient's end stops are both transparent and
    // carry on inside the inner circle and outside the outer one.
    cairo_paint(cr);
    cairo_pattern_destroy(g);
}

void EffectArt::DrawRainbowArc(cairo_t* cr, const Asset& a, double w, double h)
{
    const Rgb bands[6] = {{0.93, 0.27, 0.27}, {0.98, 0.62, 0.18}, {0.98, 0.88, 0.24},
                          {0.35, 0.80, 0.35}, {0.24, 0.62, 0.95}, {0.62, 0.38, 0.92}};
    if (a.mLabel == "drag")
    {
        for (int i = 0; i < 6; ++i)
        {
            // The extra half unit makes neighbouring bands overlap, so no thin gap shows where a
            // boundary falls between pixels.
            cairo_rectangle(cr, 0, h * i / 6.0, w, h / 6.0 + 0.5);
            Src(cr, bands[i], 0.85);
            cairo_fill(cr);
        }
        cairo_pattern_t* fade = cairo_pattern_create_linear(0, 0, w, 0);
        cairo_pattern_add_color_stop_rgba(fade, 0, 0, 0, 0, 0);
        cairo_pattern_add_color_stop_rgba(fade, 0.2, 0, 0, 0, 1);
        cairo_pattern_add_color_stop_rgba(fade, 0.8, 0, 0, 0, 1);
        cairo_pattern_add_color_stop_rgba(fade, 1, 0, 0, 0, 0);
        // DEST_IN multiplies what is already on the surface by the fade's alpha, so the bands must
        // be drawn first. It would fade anything else drawn there earlier as well, so this picture
        // needs a surface of its own.
        cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
        cairo_set_source(cr, fade);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_pattern_destroy(fade);
        return;
    }
    if (a.mLabel == "chaser")
    {
        // A band laid along a curve: the colours run across it (top to bottom), soft at both edges, and
        // stay the same along it, so that one segment joins the next without a seam.
        for (int i = 0; i < 6; ++i)
        {
            // The bands fill the height from 0.1 h to 0.9 h. The fade below rises from 0 at 0.05 h
            // to 1 at 0.25 h, so the outermost colours start at a quarter of their strength
            // instead of a hard edge.
            cairo_rectangle(cr, 0, h * (0.1 + 0.8 * i / 6.0), w, h * 0.8 / 6.0 + 0.5);
            Src(cr, bands[i], 0.9);
            cairo_fill(cr);
        }
        cairo_pattern_t* fade = cairo_pattern_create_linear(0, 0, 0, h);
        cairo_pattern_add_color_stop_rgba(fade, 0.05, 0, 0, 0, 0);
        cairo_pattern_add_color_stop_rgba(fade, 0.25, 0, 0, 0, 1);
        cairo_pattern_add_color_stop_rgba(fade, 0.75, 0, 0, 0, 1);
        cairo_pattern_add_color_stop_rgba(fade, 0.95, 0, 0, 0, 0);
        cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
        cairo_set_source(cr, fade);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_pattern_destroy(fade);
        return;
    }
    // The arch is centred on the middle of the bottom edge, and R takes the tighter of half the
    // width and the height so that it fits both ways.
    const double R = std::min(w / 2, h) * 0.95, band = R * 0.08;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 6; ++i)
    {
        cairo_set_line_width(cr, band);
        Src(cr, bands[i], 0.9);
        // With y pointing down, the angles from pi to 2 pi pass over the top. The first colour is
        // outermost, on a radius of 0.96 R, and the sixth lies on 0.56 R, so the bands sit side by
        // side without gaps.
        cairo_arc(cr, w / 2, h, R - band * (i + 0.5), kPi, 2 * kPi);
        cairo_stroke(cr);
    }
    if (a.mLabel == "release")
        for (int i = 0; i < 2; ++i)
        {
            const double cx = i ? w * 0.82 : w * 0.18;
            cairo_arc(cr, cx, h - band * 1.5, band * 2.2, 0, 2 * kPi);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
            cairo_fill(cr);
        }
}

void EffectArt::DrawBurst(cairo_t* cr, const Asset& a, Rng& rng, int frame, double w, double h)
{
    const bool rainbow = a.mLabel == "rainbow";
    // Counting from frame + 1 means the first frame already shows some burst and the last reaches
    // exactly 1. With four frames t runs 0.25, 0.5, 0.75, 1, and the glow's strength falls from
    // 0.76 to 0.16. A single picture is drawn as the last frame.
    const double t = a.mFrames > 1 ? (frame + 1.0) / a.mFrames : 1.0;
    const double R = std::min(w, h) / 2;
    DrawGlow(cr, rainbow ? Rgb{1, 0.9, 0.6} : Rgb{1, 1, 1}, w, h, 0.8 * (1.2 - t));
    const int rays = 14;
    for (int i = 0; i < rays; ++i)
    {
        // The jitter is at most 0.1 each way against a spacing of about 0.45 radians, so rays
        // never change places. The rays keep their shape from frame to frame only if the caller
        // starts rng from the same state for each one.
        const double ang = i * 2 * kPi / rays + rng.Range(-0.1, 0.1);
        const double len = R * rng.Range(0.6, 0.98) * (0.5 + 0.5 * t);
        const double width = rng.Range(0.08, 0.16);
        cairo_move_to(cr, w / 2 + R * 0.15 * std::cos(ang - width), h / 2 + R * 0.15 * std::sin(ang - width));
        cairo_line_to(cr, w / 2 + len * std::cos(ang), h / 2 + len * std::sin(ang));
        cairo_line_to(cr, w / 2 + R * 0.15 * std::cos(ang + width), h / 2 + R * 0.15 * std::sin(ang + width));
        cairo_close_path(cr);
        const Rgb c = rainbow ? kPieceColors[i % 8] : Rgb{1, 1, 1};
        Src(cr, Lighter(c, 0.3), 0.85 * (1.1 - 0.6 * t));
        cairo_fill(cr);
    }
}

void EffectArt::DrawSplode(cairo_t* cr, Rng& rng, int frame, int frames, double w, double h)
{
    // Tufts of fur fly outwards and fade.
    const double t = frame / double(frames - 1);
    const double R = std::min(w, h) / 2;
    DrawGlow(cr, {1, 1, 1}, w, h, 0.9 * (1 - t) * (1 - t));
    for (int i = 0; i < 22; ++i)
    {
        const double ang = rng.Range(0, 2 * kPi);
        const double speed = rng.Range(0.45, 0.95);
        // The square root makes the tufts shoot out and then slow down: at t = 0.25 they have
        // already covered 0.575 of their final distance.
        const double d = R * speed * (0.15 + 0.85 * std::sqrt(t));
        const double size = R * rng.Range(0.08, 0.16) * (1 - 0.6 * t);
        const double x = w / 2 + d * std::cos(ang), y = h / 2 + d * std::sin(ang);
        // Each tuft is drawn around its own origin, and the restore below keeps one tuft's shift
        // and turn from adding to the next.
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_rotate(cr, ang + t * 3);
        for (int s = 0; s < 5; ++s)
        {
            const double a2 = s * 2 * kPi / 5;
            cairo_move_to(cr, 0, 0);
            cairo_line_to(cr, size * 1.6 * std::cos(a2), size * 1.6 * std::sin(a2));
        }
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_width(cr, std::max(1.0, size * 0.5));
        cairo_set_source_rgba(cr, 1, 1, 1, 1 - t * 0.9);
        // All five hairs go into one path and one stroke, so the half-transparent white does not
        // build up where they meet.
        cairo_stroke(cr);
        cairo_restore(cr);
    }
}

void EffectArt::DrawGem(cairo_t* cr, Rgb c, double w, double h)
{
    const double R = std::min(w, h) * 0.4;
    const double cx = w / 2, cy = h / 2;
    cairo_move_to(cr, cx, cy - R);
    cairo_line_to(cr, cx + R, cy - R * 0.2);
    cairo_line_to(cr, cx, cy + R);
    cairo_line_to(cr, cx - R, cy - R * 0.2);
    cairo_close_path(cr);
    FillWith(cr, cairo_pattern_create_linear(cx - R, cy - R, cx + R, cy + R),
             {{0, Lighter(c, 0.7)}, {0.5, c}, {1, Darker(c, 0.35)}}, FillMode::Keep);
    cairo_set_line_width(cr, 2);
    Src(cr, Darker(c, 0.5));
    cairo_stroke(cr);
    // The facet lines are laid over the finished body: the girdle across the widest points, then a
    // narrower diamond sharing the gem's top and bottom tips.
    cairo_move_to(cr, cx - R, cy - R * 0.2);
    cairo_line_to(cr, cx + R, cy - R * 0.2);
    cairo_move_to(cr, cx - R * 0.45, cy - R * 0.2);
    cairo_line_to(cr, cx, cy - R);
    cairo_line_to(cr, cx + R * 0.45, cy - R * 0.2);
    cairo_line_to(cr, cx, cy + R);
    cairo_line_to(cr, cx - R * 0.45, cy - R * 0.2);
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
    cairo_stroke(cr);
}

void EffectArt::DrawGlimmer(cairo_t* cr, int frame, double w, double h)
{
    // The frame picks the colour and wraps after eight, so frame 9 looks like frame 1.
    DrawGlow(cr, kPieceColors[frame % 8], w, h, 0.5);
    DrawGem(cr, kPieceColors[frame % 8], w, h);
}

void EffectArt::DrawStarPicture(cairo_t* cr, const Asset& a, Rgb color, double w, double h)
{
    if (a.mLabel == "ring")
    {
        // Tinted as it turns: a pale star with its caption above it, away from the disc.
        cairo_save(cr);
        // Half of the star's fixed size of 46 is taken off to centre it across the picture. The
        // caption is drawn after the restore, because its position is measured from the picture's
        // own corner.
        cairo_translate(cr, w / 2 - 23, 18);
        DrawStar(cr, {0.98, 0.96, 0.86}, 46, 46, 0);
        cairo_restore(cr);
        Canvas::DrawLabel(cr, "High Score!", w / 2, 10, 14, 1, 1, 0.95, 2);
    }
    else
        DrawStar(cr, color, w, h, 0);
}

void EffectArt::DrawGlowPicture(cairo_t* cr, const Asset& a, Rgb color, double w, double h)
{
    if (a.mLabel == "disc")
    {
        // A round stage for a title and a score: a deep disc with a bright rim and a halo.
        DrawGlow(cr, Lighter(color, 0.3), w, h, 0.7);
        // The disc is smaller than the glow under it, which is what leaves a halo: in a 200 pixel
        // picture the rim ends at 82.4 and the glow fades out at 100.
        const double R = std::min(w, h) * 0.4;
        cairo_arc(cr, w / 2, h / 2, R, 0, 2 * kPi);
        FillWith(cr, cairo_pattern_create_radial(w / 2, h * 0.4, R * 0.1, w / 2, h / 2, R),
                 {{0, Lighter(color, 0.35)}, {1, Darker(color, 0.35)}}, FillMode::Keep);
        cairo_set_line_width(cr, R * 0.06);
        Src(cr, Lighter(color, 0.6));
        cairo_stroke(cr);
        return;
    }
    if (a.mLabel == "light")
    {
        DrawLight(cr, color, w, h);
        return;
    }
    DrawGlow(cr, color, w, h, 1.0);
}

void EffectArt::DrawSpiral(cairo_t* cr, const Asset& a, double w, double h)
{
    const double R = std::min(w, h) / 2;
    for (int arm = 0; arm < 6; ++arm)
    {
        cairo_new_path(cr);
        for (int i = 0; i <= 80; ++i)
        {
            const double t = i / 80.0;
            // Angle and radius both grow evenly with t, so each arm winds 1.2 turns at a constant
            // pitch. With 80 steps of 5.4 degrees the straight pieces pass for a curve.
            const double ang = arm * 2 * kPi / 6 + t * 2.4 * kPi;
            const double r = R * t;
            if (i == 0)
                cairo_move_to(cr, w / 2, h / 2);
            else
                cairo_line_to(cr, w / 2 + r * std::cos(ang), h / 2 + r * std::sin(ang));
        }
        cairo_set_line_width(cr, R * 0.12);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        if (a.mLabel == "secret")
            Src(cr, kPieceColors[arm % 8], 0.8);
        else
            cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
        cairo_stroke(cr);
    }
}

void EffectArt::DrawFuzz(cairo_t* cr, Rng& rng, double w, double h)
{
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 9; ++i)
    {
        // Hairs are 40 degrees, about 0.7 radians, apart and move by at most 0.2, so two
        // neighbours cannot fall together.
        const double ang = i * 2 * kPi / 9 + rng.Range(-0.2, 0.2);
        cairo_move_to(cr, w / 2, h / 2);
        cairo_line_to(cr, w / 2 + w * 0.45 * std::cos(ang), h / 2 + h * 0.45 * std::sin(ang));
    }
    cairo_set_line_width(cr, 1.6);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
    cairo_stroke(cr);
}

void EffectArt::DrawDot(cairo_t* cr, Rgb color, double w, double h)
{
    // The radius follows the width alone, so the box should be about as high as it is wide or the
    // dot is cut off.
    cairo_arc(cr, w / 2, h / 2, w * 0.42, 0, 2 * kPi);
    FillWith(cr, cairo_pattern_create_radial(w * 0.4, h * 0.35, 0, w / 2, h / 2, w * 0.45),
             {{0, Lighter(color, 0.7)}, {1, color}});
}

void EffectArt::DrawRayHalo(cairo_t* cr, double w, double h)
{
    // A soft halo of rays; the menu turns it slowly behind each mode button.
    const double R = std::min(w, h) / 2;
    for (int i = 0; i < 12; ++i)
    {
        const double ang = i * 2 * kPi / 12;
        cairo_move_to(cr, w / 2, h / 2);
        // Starting from the centre, the arc call adds the first side of the wedge and closing the
        // path adds the other. Each ray spans 0.24 of the 0.52 radians between rays.
        cairo_arc(cr, w / 2, h / 2, R, ang - 0.12, ang + 0.12);
        cairo_close_path(cr);
    }
    // The gradient reaches zero exactly at the wedges' outer arcs, so the rays have no visible
    // end.
    FillWith(cr, cairo_pattern_create_radial(w / 2, h / 2, R * 0.2, w / 2, h / 2, R),
             {{0, {1, 1, 1}, 0.9}, {1, {1, 1, 1}, 0}});
}

} // namespace assetgen
