#include "tools/assetgen/CreatureArt.h"

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/Picture.h"
#include "tools/assetgen/Rng.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace assetgen
{

namespace
{
// How each colour of the board looks: the board tints its grey pieces with a body colour and lays a lighter
// highlight colour over them; a picture standing for a piece of colour i takes entry i.
const Rgb kBoardColors[8] = {{0.85, 0.14, 0.14}, {0.14, 0.8, 0.14},  {0.2, 0.2, 1.0},    {1.0, 0.6, 0.05},
                             {1.0, 1.0, 0.3},    {0.92, 0.25, 0.92}, {0.96, 0.96, 0.96}, {0.42, 0.9, 0.95}};

// The fur outline: a round body whose edge is made of soft tufts. The tufts come from the asset's
// own stream so every frame of a strip shows the same creature.
struct Fur
{
    std::vector<double> angle, size, width;
};
Fur MakeFur(Rng& rng, int tufts)
{
    Fur f;
    for (int i = 0; i < tufts; ++i)
    {
        f.angle.push_back((i + rng.Range(-0.3, 0.3)) * 2 * kPi / tufts);
        f.size.push_back(rng.Range(0.06, 0.13));
        f.width.push_back(rng.Range(0.7, 1.1) * 2 * kPi / tufts);
    }
    return f;
}

// Motion: dir 0 none, 1 down, 2 left, 3 right, 4 up; k the strength 0..1.
struct Pose
{
    double sx = 1, sy = 1, k = 0;
    int dir = 0;
};

double FurRadius(const Fur& fur, double theta, double R, const Pose& pose)
{
    double bump = 0;
    for (size_t i = 0; i < fur.angle.size(); ++i)
    {
        double d = std::fabs(std::remainder(theta - fur.angle[i], 2 * kPi));
        if (d < fur.width[i])
            bump = std::max(bump, fur.size[i] * std::pow(1 - d / fur.width[i], 1.6));
    }
    double r = R * (1 + bump);
    if (pose.dir)
    {
        // The fur trails behind the motion and the leading side flattens a little.
        static const double kTrail[5] = {0, -kPi / 2, 0, kPi, kPi / 2};
        const double c = std::cos(theta - kTrail[pose.dir]);
        r *= 1 + pose.k * (c > 0 ? 0.28 * c * c : -0.08 * c * c);
    }
    return r;
}

void BodyPath(cairo_t* cr, const Fur& fur, double cx, double cy, double R, const Pose& pose)
{
    cairo_new_path(cr);
    const int n = 240;
    for (int i = 0; i <= n; ++i)
    {
        const double t = i * 2 * kPi / n;
        const double r = FurRadius(fur, t, R, pose);
        // Screen angle: 0 right, positive down.
        const double x = cx + r * std::cos(t) * pose.sx;
        const double y = cy + r * std::sin(t) * pose.sy;
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

Pose PoseFor(int frame, int frames)
{
    Pose p;
    const bool huge = frames == 30;
    const int breath = huge ? 10 : 20, group = huge ? 5 : 10;
    if (frame < breath)
    {
        const double s = std::sin(2 * kPi * frame / breath);
        p.sx = 1 + 0.04 * s;
        p.sy = 1 - 0.045 * s;
        return p;
    }
    const int g = (frame - breath) / group, i = (frame - breath) % group;
    p.dir = g + 1;
    p.k = (i + 1) / double(group);
    if (p.dir == 1 || p.dir == 4)
    {
        p.sy = 1 + 0.10 * p.k;
        p.sx = 1 - 0.07 * p.k;
    }
    else
    {
        p.sx = 1 + 0.10 * p.k;
        p.sy = 1 - 0.07 * p.k;
    }
    return p;
}

void DrawBodyPose(cairo_t* cr, Rng& rng, double w, double h, Pose pose, bool hilite, int rainbow,
                  double size = 0.36)
{
    Fur fur = MakeFur(rng, 30);
    const double R = std::min(w, h) * size;
    // Bodies stand on their feet: breathing grows from the bottom.
    // The face sits low on the body (the eyes about 57 down a cell), so the body stands a little low too.
    const double cx = w / 2, cy = h * 0.53 + R * (1 - pose.sy) * 0.6;
    if (!hilite)
    {
        BodyPath(cr, fur, cx, cy, R, pose);
        cairo_pattern_t* g =
            cairo_pattern_create_radial(cx - R * 0.35, cy - R * 0.45, R * 0.1, cx, cy, R * 1.25);
        if (rainbow)
        {
            cairo_pattern_destroy(g);
            g = cairo_pattern_create_linear(cx - R, cy - R, cx + R, cy + R);
            for (int i = 0; i < 7; ++i)
                Stop(g, i / 6.0, Lighter(kPieceColors[(i * 5) % 8 == 7 ? 6 : i], 0.15));
        }
        else
        {
            Stop(g, 0, {1, 1, 1});
            Stop(g, 0.55, {0.93, 0.93, 0.93});
            Stop(g, 1, {0.62, 0.62, 0.62});
        }
        cairo_set_source(cr, g);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(g);
        // Soft shade under the belly, clipped to the body.
        cairo_save(cr);
        cairo_clip(cr);
        FillWith(cr, cairo_pattern_create_radial(cx, cy + R * 1.1, R * 0.2, cx, cy + R * 0.9, R * 1.1),
                 {{0, {0.35, 0.35, 0.4}, 0.45}, {1, {0.35, 0.35, 0.4}, 0}}, FillMode::Paint);
        // Fur strands: short strokes pointing outwards, darker near the edge.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        for (int i = 0; i < 90; ++i)
        {
            const double t = rng.Range(0, 2 * kPi);
            const double rr = rng.Range(0.45, 0.98);
            const double len = rng.Range(0.10, 0.2) * R;
            const double r0 = FurRadius(fur, t, R, pose) * rr;
            const double x0 = cx + r0 * std::cos(t) * pose.sx, y0 = cy + r0 * std::sin(t) * pose.sy;
            const double bend = rng.Range(-0.35, 0.35);
            const double x1 = x0 + len * std::cos(t + bend) * pose.sx,
                         y1 = y0 + len * std::sin(t + bend) * pose.sy;
            const double shade = rng.Unit() < 0.5 ? 0.55 : 1.0;
            cairo_set_line_width(cr, std::max(0.8, R * 0.035));
            cairo_set_source_rgba(cr, shade, shade, shade, shade < 1 ? 0.22 + 0.2 * rr : 0.5);
            cairo_move_to(cr, x0, y0);
            cairo_line_to(cr, x1, y1);
            cairo_stroke(cr);
        }
        cairo_restore(cr);
        // A thin darker rim keeps the silhouette readable on light backdrops.
        BodyPath(cr, fur, cx, cy, R, pose);
        cairo_set_line_width(cr, std::max(1.0, R * 0.04));
        cairo_set_source_rgba(cr, 0.35, 0.35, 0.38, 0.55);
        cairo_stroke(cr);
        // A fringe of fine hairs across the silhouette keeps the edge soft and fluffy.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_width(cr, std::max(0.7, R * 0.025));
        for (int i = 0; i < 110; ++i)
        {
            const double t = rng.Range(0, 2 * kPi);
            const double edge = FurRadius(fur, t, R, pose);
            const double r0 = edge * rng.Range(0.84, 0.95), r1 = edge * rng.Range(1.0, 1.09);
            const double bend = rng.Range(-0.12, 0.12);
            // Lit from the top left: the fringe is brighter there.
            const double light = 0.72 + 0.28 * std::max(0.0, -std::sin(t + 0.6));
            if (rainbow)
                Src(cr, Lighter(kPieceColors[i % 8], 0.3), 0.8);
            else
                cairo_set_source_rgba(cr, light, light, light, 0.85);
            cairo_move_to(cr, cx + r0 * std::cos(t) * pose.sx, cy + r0 * std::sin(t) * pose.sy);
            cairo_line_to(cr, cx + r1 * std::cos(t + bend) * pose.sx, cy + r1 * std::sin(t + bend) * pose.sy);
            cairo_stroke(cr);
        }
    }
    else
    {
        // Highlight layer: sheen on the upper left and light fur tips along the top edge.
        cairo_save(cr);
        BodyPath(cr, fur, cx, cy, R, pose);
        cairo_clip(cr);
        FillWith(cr,
                 cairo_pattern_create_radial(cx - R * 0.35, cy - R * 0.5, R * 0.05, cx - R * 0.3,
                                             cy - R * 0.4, R * 0.85),
                 {{0, {1, 1, 1}, 0.95}, {0.5, {1, 1, 1}, 0.45}, {1, {1, 1, 1}, 0}}, FillMode::Paint);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        for (int i = 0; i < 40; ++i)
        {
            const double t = rng.Range(kPi * 0.95, kPi * 2.05);
            const double r0 = FurRadius(fur, t, R, pose) * rng.Range(0.7, 0.95);
            const double len = rng.Range(0.08, 0.16) * R;
            const double x0 = cx + r0 * std::cos(t) * pose.sx, y0 = cy + r0 * std::sin(t) * pose.sy;
            cairo_set_line_width(cr, std::max(0.8, R * 0.03));
            cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
            cairo_move_to(cr, x0, y0);
            cairo_line_to(cr, x0 + len * std::cos(t) * pose.sx, y0 + len * std::sin(t) * pose.sy);
            cairo_stroke(cr);
        }
        cairo_restore(cr);
    }
}

void DrawBody(cairo_t* cr, Rng& rng, double w, double h, int frame, int frames, bool hilite, int rainbow)
{
    DrawBodyPose(cr, rng, w, h, PoseFor(frame, frames), hilite, rainbow);
}

// A body filling w x h in its strip's look, its fur drawn from the seed's stream so every strip of one
// creature shows the same fur: grey for a colour strip ("" or any other look), the sheen for "hilite",
// a rainbow under its sheen for "rainbow".
void DrawBodyLook(cairo_t* cr, std::string_view seed, double w, double h, const Pose& pose,
                  std::string_view look)
{
    Rng rng(seed);
    if (look == "rainbow")
    {
        DrawBodyPose(cr, rng, w, h, pose, false, 1);
        Rng again(seed);
        DrawBodyPose(cr, again, w, h, pose, true, 0);
    }
    else
        DrawBodyPose(cr, rng, w, h, pose, look == "hilite", 0);
}

// A body of radius R centred at (cx, cy) in its strip's look.
void DrawBodyAt(cairo_t* cr, const char* seed, Pose pose, double R, double cx, double cy,
                const std::string& label)
{
    // The pose's body lies at 0.53 of a square's height with radius 0.36 of its side.
    const double S = R / 0.36;
    cairo_save(cr);
    cairo_translate(cr, cx - S / 2, cy - S * 0.53);
    DrawBodyLook(cr, seed, S, S, pose, label);
    cairo_restore(cr);
}

// One googly eyeball: white with a soft shade and a dark rim.
void Eyeball(cairo_t* cr, double x, double y, double rx, double ry)
{
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    FillWith(cr, cairo_pattern_create_radial(x - rx * 0.3, y - ry * 0.4, 0, x, y, std::max(rx, ry)),
             {{0, {1, 1, 1}}, {0.75, {0.97, 0.97, 0.99}}, {1, {0.78, 0.8, 0.86}}}, FillMode::Keep);
    cairo_set_line_width(cr, 1.3);
    cairo_set_source_rgba(cr, 0.15, 0.12, 0.2, 0.85);
    cairo_stroke(cr);
}

// The moods are drawn as parts of the face, on the spots where the piece draws them: every picture
// lines its features up with the eyeballs of the cell (about 32, 56 and 51, 58 across and down).
void DarkStroke(cairo_t* cr, double width)
{
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_source_rgb(cr, 0.12, 0.08, 0.16);
    cairo_stroke(cr);
}

// The quit question's creature. The dialog draws it from 50 above the screen, its tears centred on
// (400, 295) and its closed eyes on (400, 287); so the eyes sit 337 down this picture, 30 either
// side of the middle, with a rain cloud above the head, clear of the question at 190.
constexpr double kSadEyeY = 337, kSadEyeGap = 30, kSadEyeRx = 17, kSadEyeRy = 19;
const Rgb kSadBlue{0.45, 0.62, 0.95};

void DrawSadCreature(cairo_t* cr, Rng& rng, double w)
{
    const double cx = w / 2;
    // The rain cloud; its drops fall on the head.
    static const double kPuffs[6][3] = {{0, 0, 34},     {-40, 10, 26}, {40, 10, 28},
                                        {-20, -18, 26}, {22, -16, 24}, {-62, 18, 16}};
    // The puffs drawn twice: a rim a little larger, then the lit cloud, so no seam shows inside.
    for (int pass = 0; pass < 2; ++pass)
    {
        cairo_new_path(cr);
        for (const auto& p : kPuffs)
        {
            cairo_new_sub_path(cr);
            cairo_arc(cr, cx + p[0], 130 + p[1], p[2] + (pass ? 0 : 2), 0, 2 * kPi);
        }
        if (pass == 0)
        {
            cairo_set_source_rgba(cr, 0.3, 0.3, 0.42, 0.9);
            cairo_fill(cr);
            continue;
        }
        FillWith(cr, cairo_pattern_create_linear(0, 90, 0, 160),
                 {{0, {0.86, 0.88, 0.94}}, {1, {0.52, 0.54, 0.64}}});
    }
    // The body, a piece at three and a half times its size, its face low as on the board.
    Canvas body(280, 280);
    DrawBodyPose(body.Cr(), rng, 280, 280, Pose{}, false, 0);
    Picture pic = body.ToPicture();
    for (auto& px : pic.mPixels)
    {
        const double l = (px & 0xFF) / 255.0;
        const auto ch = [&](double c) { return static_cast<uint32_t>(std::lround(c * l * 255)); };
        px = (px & 0xFF000000u) | (ch(kSadBlue.r) << 16) | (ch(kSadBlue.g) << 8) | ch(kSadBlue.b);
    }
    Canvas tinted(pic.mWidth, pic.mHeight);
    tinted.Paste(pic, 0, 0);
    cairo_set_source_surface(cr, cairo_get_target(tinted.Cr()), cx - 140, kSadEyeY - 43 - 148);
    cairo_paint(cr);
    for (int i = 0; i < 7; ++i)
    {
        const double x = cx - 54 + i * 18 + rng.Range(-4, 4), y = 168 + rng.Range(0, 30);
        cairo_move_to(cr, x, y);
        cairo_curve_to(cr, x - 4, y + 6, x - 4, y + 10, x, y + 10);
        cairo_curve_to(cr, x + 4, y + 10, x + 4, y + 6, x, y);
        cairo_set_source_rgba(cr, 0.55, 0.75, 1, 0.85);
        cairo_fill(cr);
    }
    for (int side = 0; side < 2; ++side)
    {
        const double s = side ? 1 : -1, ex = cx + s * kSadEyeGap;
        Eyeball(cr, ex, kSadEyeY, kSadEyeRx, kSadEyeRy);
        // Pupils look down and inwards; a wet shine on each.
        cairo_arc(cr, ex - s * 3, kSadEyeY + 6, 8, 0, 2 * kPi);
        cairo_set_source_rgb(cr, 0.06, 0.04, 0.1);
        cairo_fill(cr);
        cairo_arc(cr, ex - s * 3 - 3, kSadEyeY + 2, 3, 0, 2 * kPi);
        cairo_arc(cr, ex - s * 3 + 3, kSadEyeY + 10, 1.5, 0, 2 * kPi);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill(cr);
        // Brows raised at their inner ends.
        cairo_move_to(cr, ex + s * 16, kSadEyeY - 20);
        cairo_curve_to(cr, ex + s * 6, kSadEyeY - 24, ex - s * 6, kSadEyeY - 28, ex - s * 14, kSadEyeY - 34);
        DarkStroke(cr, 4);
    }
    // A wobbly frown under the eyes.
    const double my = kSadEyeY + 33;
    cairo_move_to(cr, cx - 16, my + 4);
    cairo_curve_to(cr, cx - 8, my - 4, cx - 2, my - 2, cx, my - 3);
    cairo_curve_to(cr, cx + 2, my - 2, cx + 8, my - 4, cx + 16, my + 4);
    DarkStroke(cr, 3.2);
}

// The tears, drawn additively on the eyes (50 and 110 across, 37 down): streams of light from the
// lower lids that swell into drops.
void DrawSadTears(cairo_t* cr)
{
    for (int side = 0; side < 2; ++side)
    {
        const double s = side ? 1 : -1, x = 80 + s * kSadEyeGap, top = 37 + kSadEyeRy - 6;
        // Welling along the lower lid.
        cairo_save(cr);
        cairo_translate(cr, x, top);
        cairo_scale(cr, kSadEyeRx * 0.8, 4);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        cairo_restore(cr);
        cairo_set_source_rgba(cr, 0.35, 0.6, 1, 0.6);
        cairo_fill(cr);
        const double tx = x + s * 10;
        cairo_move_to(cr, tx - 3, top);
        cairo_curve_to(cr, tx + s * 4 - 3, top + 12, tx + s * 2 - 2, 72, tx + s * 3 - 4, 80);
        cairo_line_to(cr, tx + s * 3 + 4, 80);
        cairo_curve_to(cr, tx + s * 2 + 2, 72, tx + s * 4 + 3, top + 12, tx + 3, top);
        cairo_close_path(cr);
        FillWith(cr, cairo_pattern_create_linear(0, top, 0, 82),
                 {{0, {0.3, 0.55, 1}, 0.5}, {1, {0.55, 0.8, 1}, 0.9}});
        cairo_arc(cr, tx + s * 3, 82, 5, 0, 2 * kPi);
        cairo_set_source_rgba(cr, 0.6, 0.85, 1, 0.95);
        cairo_fill(cr);
        cairo_arc(cr, tx + s * 3 - 1.5, 80.5, 1.6, 0, 2 * kPi);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
        cairo_fill(cr);
    }
}

// The blink: closed sad lids in the creature's blue over both eyes (30 and 90 across, 25 down).
void DrawSadBlink(cairo_t* cr)
{
    for (int side = 0; side < 2; ++side)
    {
        const double s = side ? 1 : -1, x = 60 + s * kSadEyeGap, y = 25;
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, kSadEyeRx + 2, kSadEyeRy + 2);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        cairo_restore(cr);
        FillWith(cr, cairo_pattern_create_linear(0, y - kSadEyeRy, 0, y + kSadEyeRy),
                 {{0, Lighter(kSadBlue, 0.25)}, {1, Darker(kSadBlue, 0.2)}});
        cairo_move_to(cr, x - 13, y + 3);
        cairo_curve_to(cr, x - 5, y + 9, x + 5, y + 9, x + 13, y + 3);
        DarkStroke(cr, 2.6);
        cairo_move_to(cr, x - s * 12, y + 5);
        cairo_line_to(cr, x - s * 15, y + 9);
        DarkStroke(cr, 1.6);
    }
}
} // namespace

void CreatureArt::DrawBodyStrip(cairo_t* cr, const Asset& a, int frame, double w, double h)
{
    DrawBodyLook(cr, a.mName, w, h, PoseFor(frame, a.mFrames), "");
}

void CreatureArt::DrawHiliteStrip(cairo_t* cr, const Asset& a, int frame, double w, double h)
{
    // Same creature as its base strip.
    std::string baseName = a.mName;
    baseName.replace(baseName.find("Hilite"), 6, "Base");
    DrawBodyLook(cr, baseName, w, h, PoseFor(frame, a.mFrames), "hilite");
}

void CreatureArt::DrawRainbowStrip(cairo_t* cr, const Asset& a, int frame, double w, double h)
{
    DrawBodyLook(cr, a.mName, w, h, PoseFor(frame, a.mFrames), "rainbow");
}

// A shaved piece, drawn untinted 6 below the body's centre: a chubby skin body with soft shading,
// stubble, shy little arms and feet, a blush and an embarrassed mouth. The eyes come from the
// face drawn over it (about 28, 45 and 47, 47 on this picture).
void CreatureArt::DrawNaked(cairo_t* cr, double w, double h)
{
    const double cx = w / 2, cy = h * 0.5, rx = w * 0.35, ry = h * 0.38;
    const Rgb skin{1, 0.82, 0.76}, shade{0.86, 0.56, 0.56};
    for (int side = 0; side < 2; ++side)
    {
        cairo_save(cr);
        cairo_translate(cr, cx + (side ? 10 : -10), cy + ry - 1);
        cairo_scale(cr, 8, 4.5);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        cairo_restore(cr);
        Src(cr, Darker(skin, 0.08));
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1.2);
        Src(cr, Darker(shade, 0.25), 0.8);
        cairo_stroke(cr);
    }
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    FillWith(cr, cairo_pattern_create_radial(cx - rx * 0.35, cy - ry * 0.45, 0, cx, cy, ry * 1.05),
             {{0, Lighter(skin, 0.6)}, {0.55, skin}, {1, shade}}, FillMode::Keep);
    cairo_set_line_width(cr, 1.4);
    Src(cr, Darker(shade, 0.3), 0.9);
    cairo_stroke(cr);
    // Goose bumps where the fur was.
    Rng stubble("shaved stubble");
    for (int i = 0; i < 40; ++i)
    {
        const double a = stubble.Range(0, 2 * kPi), d = std::sqrt(stubble.Unit()) * 0.9;
        cairo_arc(cr, cx + std::cos(a) * rx * d, cy + std::sin(a) * ry * d, 0.7, 0, 2 * kPi);
        Src(cr, Darker(shade, 0.2), 0.35);
        cairo_fill(cr);
    }
    // One lonely curl left on top.
    cairo_move_to(cr, cx, cy - ry);
    cairo_curve_to(cr, cx - 2, cy - ry - 7, cx + 6, cy - ry - 8, cx + 4, cy - ry - 3);
    cairo_set_source_rgba(cr, 0.5, 0.4, 0.4, 0.9);
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
    // Little arms hugging the belly.
    for (int side = 0; side < 2; ++side)
    {
        const double s = side ? 1 : -1;
        cairo_move_to(cr, cx + s * rx * 0.95, cy + 2);
        cairo_curve_to(cr, cx + s * rx * 0.8, cy + 14, cx + s * 8, cy + 20, cx + s * 3, cy + 19);
        cairo_set_line_width(cr, 4.5);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        Src(cr, Darker(shade, 0.1), 0.9);
        cairo_stroke_preserve(cr);
        cairo_set_line_width(cr, 3);
        Src(cr, skin);
        cairo_stroke(cr);
    }
    for (int side = 0; side < 2; ++side)
    {
        cairo_save(cr);
        cairo_translate(cr, side ? 56 : 19, 54);
        cairo_scale(cr, 1.5, 1);
        cairo_arc(cr, 0, 0, 4, 0, 2 * kPi);
        cairo_restore(cr);
        cairo_set_source_rgba(cr, 0.98, 0.4, 0.5, 0.55);
        cairo_fill(cr);
    }
    cairo_move_to(cr, cx - 4, 58);
    cairo_curve_to(cr, cx - 2, 56, cx, 60, cx + 2, 58);
    cairo_curve_to(cr, cx + 3, 57, cx + 4, 58, cx + 5, 58);
    DarkStroke(cr, 1.5);
}

// A pair of open eyes for icons and cards, filling w x h.
void CreatureArt::DrawEyePair(cairo_t* cr, double w, double h, int kind)
{
    const double sizes[4][2] = {{0.42, 0.42}, {0.36, 0.46}, {0.46, 0.38}, {0.40, 0.40}};
    const double gap[4] = {0.25, 0.24, 0.27, 0.22};
    for (int side = 0; side < 2; ++side)
    {
        const double ex = w * (0.5 + (side ? 1 : -1) * gap[kind]);
        const double rx = w * 0.2 * (kind == 2 ? 1.05 : 1.0), ry = h * sizes[kind][side] * 0.95;
        Eyeball(cr, ex, h * 0.5, rx, ry);
    }
}

// The eyes of a piece, drawn on a frame as large as its cell: each kind puts its eyeballs where
// the board centres that kind's pupils (their rest points 2 left and 4 up of the table's offsets).
void CreatureArt::DrawCellEyes(cairo_t* cr, int kind)
{
    static const double kEyes[4][8] = {{32, 56, 8.5, 9.5, 51, 58, 9.5, 10.5},
                                       {31, 58, 9.5, 10.5, 51, 59, 8.5, 9.5},
                                       {32, 59, 8.5, 9, 50, 58, 8.5, 9},
                                       {33, 58, 9.5, 10, 52, 58, 8.5, 10}};
    const double* e = kEyes[kind % 4];
    Eyeball(cr, e[0], e[1], e[2], e[3]);
    Eyeball(cr, e[4], e[5], e[6], e[7]);
}

void CreatureArt::DrawPupil(cairo_t* cr, int frame, double w, double h)
{
    const double r = std::min(w, h) * (0.30 + 0.03 * (frame % 3));
    cairo_arc(cr, w / 2, h / 2, r, 0, 2 * kPi);
    cairo_set_source_rgb(cr, 0.06, 0.04, 0.1);
    cairo_fill(cr);
    cairo_arc(cr, w / 2 - r * 0.35, h / 2 - r * 0.35, r * (frame < 3 ? 0.32 : 0.22), 0, 2 * kPi);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
}

// Staring: eyeballs under narrowed lids and heavy brows. Drawn tinted while shut, so the eyeballs
// turn into lids of the body's colour and the brows stay dark.
void CreatureArt::DrawAngryEyes(cairo_t* cr)
{
    for (int side = 0; side < 2; ++side)
    {
        const double x = side ? 38 : 20, y = 18, s = side ? -1 : 1;
        Eyeball(cr, x, y, 8.5, 10);
        cairo_save(cr);
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, 8.5, 10);
        cairo_arc(cr, 0, 0, 1.05, 0, 2 * kPi);
        cairo_restore(cr);
        cairo_clip(cr);
        cairo_move_to(cr, x - 11 * s, y - 6);
        cairo_line_to(cr, x + 11 * s, y - 1);
        cairo_line_to(cr, x + 11 * s, y - 12);
        cairo_line_to(cr, x - 11 * s, y - 12);
        cairo_close_path(cr);
        FillWith(cr, cairo_pattern_create_linear(0, y - 12, 0, y),
                 {{0, {0.92, 0.92, 0.94}}, {1, {0.72, 0.72, 0.78}}});
        cairo_move_to(cr, x - 11 * s, y - 6);
        cairo_line_to(cr, x + 11 * s, y - 1);
        DarkStroke(cr, 1.6);
        cairo_restore(cr);
        // A furrowed brow, thick at the inner end.
        cairo_new_path(cr);
        cairo_move_to(cr, x - 10 * s, y - 14);
        cairo_curve_to(cr, x - 4 * s, y - 16, x + 4 * s, y - 13, x + 10 * s, y - 9);
        cairo_line_to(cr, x + 9 * s, y - 5);
        cairo_curve_to(cr, x + 3 * s, y - 9, x - 4 * s, y - 11, x - 10 * s, y - 11);
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, 0.12, 0.08, 0.16);
        cairo_fill_preserve(cr);
        DarkStroke(cr, 1.2);
    }
}

// Asleep: closed lids, always tinted, so the white lid takes the body's colour with a soft shade
// and the lash line stays dark. The eyeballs' centres sit 4 down this picture.
void CreatureArt::DrawSleepyLids(cairo_t* cr)
{
    for (int side = 0; side < 2; ++side)
    {
        const double x = side ? 38 : 19, y = 4;
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, 9.5, 9);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        cairo_restore(cr);
        // The lid melts into the fur above, where the picture ends.
        FillWith(
            cr, cairo_pattern_create_linear(0, 0, 0, y + 9),
            {{0, {1, 1, 1}, 0}, {0.3, {1, 1, 1}, 0.9}, {0.7, {0.88, 0.88, 0.88}}, {1, {0.62, 0.62, 0.62}}});
        cairo_save(cr);
        cairo_translate(cr, x, y + 1);
        cairo_scale(cr, 8, 5.5);
        cairo_arc(cr, 0, 0, 1, 0.15 * kPi, 0.85 * kPi);
        cairo_restore(cr);
        DarkStroke(cr, 2.8);
        const double s = side ? 1 : -1;
        for (int k = 0; k < 2; ++k)
        {
            const double a = (side ? 0.2 : 0.8) * kPi + s * 0.05 * k;
            const double lx = x + 8 * std::cos(a), ly = y + 1 + 5.5 * std::sin(a);
            cairo_move_to(cr, lx, ly);
            cairo_line_to(cr, lx + s * (2.5 + k), ly + 2.5 - k);
            DarkStroke(cr, 1.3);
        }
    }
}

// Sneezing and coughing: eyes squeezed shut with crinkles and a little round mouth.
void CreatureArt::DrawWince(cairo_t* cr)
{
    for (int side = 0; side < 2; ++side)
    {
        const double x = side ? 39 : 20, y = side ? 14 : 12, s = side ? -1 : 1;
        cairo_move_to(cr, x - 7 * s, y - 6);
        cairo_curve_to(cr, x - 2 * s, y - 3, x + 3 * s, y - 1, x + 5 * s, y);
        cairo_curve_to(cr, x + 3 * s, y + 1, x - 2 * s, y + 3, x - 7 * s, y + 6);
        DarkStroke(cr, 2.6);
        // Crinkles at the outer corner.
        cairo_move_to(cr, x - 9 * s, y - 2);
        cairo_line_to(cr, x - 12 * s, y - 3);
        cairo_move_to(cr, x - 9 * s, y + 2);
        cairo_line_to(cr, x - 12 * s, y + 3);
        DarkStroke(cr, 1.2);
    }
    cairo_save(cr);
    cairo_translate(cr, 29.5, 26);
    cairo_scale(cr, 4.5, 3.8);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    cairo_set_source_rgb(cr, 0.35, 0.08, 0.14);
    cairo_fill_preserve(cr);
    DarkStroke(cr, 1.2);
    cairo_arc(cr, 29.5, 28, 2.2, 0, kPi);
    cairo_set_source_rgb(cr, 0.95, 0.45, 0.55);
    cairo_fill(cr);
}

// The Z that puffs up from a sleeping piece: a chunky letter of our own with a soft rim.
void CreatureArt::DrawSleepyZ(cairo_t* cr, double w, double h)
{
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    cairo_rotate(cr, -0.18);
    cairo_scale(cr, w / 24, h / 24);
    static const double kZ[10][2] = {{-8, -9}, {8, -9}, {8, -5}, {-2, 5}, {8, 5},
                                     {8, 9},   {-8, 9}, {-8, 5}, {2, -5}, {-8, -5}};
    cairo_new_path(cr);
    for (const auto& p : kZ)
        cairo_line_to(cr, p[0], p[1]);
    cairo_close_path(cr);
    cairo_restore(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 2.4);
    cairo_set_source_rgba(cr, 0.35, 0.45, 0.85, 0.9);
    cairo_stroke_preserve(cr);
    FillWith(cr, cairo_pattern_create_linear(0, 2, 0, h - 2), {{0, {1, 1, 1}}, {1, {0.82, 0.86, 1}}});
}

// Puffed cheeks, drawn in the highlight colour: round bulges lit from the upper left.
void CreatureArt::DrawPuffedCheeks(cairo_t* cr, double w, double h)
{
    for (int side = 0; side < 2; ++side)
    {
        const double cx = side ? w * 0.82 : w * 0.18, cy = h / 2, r = h * 0.48;
        cairo_pattern_t* g = cairo_pattern_create_radial(cx - r * 0.35, cy - r * 0.4, 0, cx, cy, r);
        Stop(g, 0, {1, 1, 1});
        Stop(g, 0.55, {0.8, 0.8, 0.8});
        Stop(g, 0.88, {0.55, 0.55, 0.55});
        Stop(g, 1, {0.5, 0.5, 0.5}, 0);
        cairo_set_source(cr, g);
        cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    }
}

// The blush over the puffed cheeks, with a glint.
void CreatureArt::DrawBlush(cairo_t* cr, double w, double h)
{
    for (int side = 0; side < 2; ++side)
    {
        const double cx = side ? w * 0.82 : w * 0.18, cy = h * 0.55;
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, 1.4, 1);
        cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 0, 0, 0, h * 0.32);
        Stop(g, 0, {0.98, 0.38, 0.5}, 0.75);
        Stop(g, 1, {0.98, 0.38, 0.5}, 0);
        cairo_set_source(cr, g);
        cairo_arc(cr, 0, 0, h * 0.32, 0, 2 * kPi);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        cairo_restore(cr);
        cairo_arc(cr, cx - h * 0.12, cy - h * 0.16, h * 0.07, 0, 2 * kPi);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
        cairo_fill(cr);
    }
}

// Sweet relief: happy closed eyes, a smile, blushing cheeks and hearts rising above the head.
void CreatureArt::DrawReliefFace(cairo_t* cr)
{
    for (int side = 0; side < 2; ++side)
    {
        const double x = side ? 53 : 34, y = side ? 76 : 74;
        cairo_arc_negative(cr, x, y, 7, -0.3, kPi + 0.3);
        DarkStroke(cr, 2.8);
        cairo_save(cr);
        cairo_translate(cr, side ? 62 : 25, 82);
        cairo_scale(cr, 1.5, 1);
        cairo_arc(cr, 0, 0, 4, 0, 2 * kPi);
        cairo_restore(cr);
        cairo_set_source_rgba(cr, 1, 0.42, 0.55, 0.65);
        cairo_fill(cr);
    }
    cairo_arc(cr, 43.5, 78, 4, 0.2 * kPi, 0.8 * kPi);
    DarkStroke(cr, 2);
    for (int k = 0; k < 3; ++k)
    {
        const double x = 16 + k * 16, y = 14 + (k % 2) * 14, r = 5 - (k % 2);
        cairo_move_to(cr, x, y + r);
        cairo_curve_to(cr, x - r * 1.8, y - r * 0.2, x - r * 0.6, y - r * 1.6, x, y - r * 0.5);
        cairo_curve_to(cr, x + r * 0.6, y - r * 1.6, x + r * 1.8, y - r * 0.2, x, y + r);
        FillWith(cr, cairo_pattern_create_linear(0, y - r * 1.6, 0, y + r),
                 {{0, {1, 0.6, 0.7}}, {1, {0.92, 0.2, 0.4}}}, FillMode::Keep);
        cairo_set_line_width(cr, 1);
        cairo_set_source_rgba(cr, 0.6, 0.1, 0.25, 0.8);
        cairo_stroke(cr);
    }
}

void CreatureArt::DrawCreatureIcon(cairo_t* cr, Rng& rng, Rgb color, double cx, double cy, double size)
{
    // A small coloured creature with a face, for menus and thumbnails.
    Canvas body(static_cast<int>(size), static_cast<int>(size));
    Rng bodyRng = rng;
    DrawBody(body.Cr(), bodyRng, size, size, 0, 60, false, 0);
    Picture pic = body.ToPicture();
    for (auto& p : pic.mPixels)
    {
        const double l = (p & 0xFF) / 255.0;
        const uint32_t r = static_cast<uint32_t>(color.r * l * 255),
                       g = static_cast<uint32_t>(color.g * l * 255),
                       b = static_cast<uint32_t>(color.b * l * 255);
        p = (p & 0xFF000000u) | (r << 16) | (g << 8) | b;
    }
    Canvas tmp(pic.mWidth, pic.mHeight);
    tmp.Paste(pic, 0, 0);
    cairo_save(cr);
    cairo_set_source_surface(cr, cairo_get_target(tmp.Cr()), cx - size / 2, cy - size / 2);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_save(cr);
    cairo_translate(cr, cx - size * 0.28, cy - size * 0.16);
    DrawEyePair(cr, size * 0.56, size * 0.3, 0);
    cairo_restore(cr);
    for (int side = 0; side < 2; ++side)
    {
        const double px = cx + (side ? 1 : -1) * size * 0.14 + size * 0.02, py = cy - size * 0.01;
        cairo_arc(cr, px, py, size * 0.045, 0, 2 * kPi);
        cairo_set_source_rgb(cr, 0.08, 0.06, 0.12);
        cairo_fill(cr);
        cairo_arc(cr, px - size * 0.015, py - size * 0.015, size * 0.014, 0, 2 * kPi);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill(cr);
    }
}

void CreatureArt::DrawAppIcon(cairo_t* cr, double size)
{
    const Rgb blue = kPieceColors[4], ink{0.08, 0.1, 0.28};
    const bool small = size < 32, large = size >= 48;
    const double cx = size / 2, cy = size * 0.54, R = size * (small ? 0.4 : 0.37);
    const double line = std::max(1.0, size / 22);
    // A tuft of three hairs on the crown, which says "furry" even at 16 pixels.
    cairo_new_path(cr);
    for (int i = -1; i <= 1; ++i)
    {
        const double a = -kPi / 2 + i * 0.42, spread = 0.2;
        const double tip = R * ((small ? 1.3 : 1.42) - 0.1 * std::abs(i));
        cairo_move_to(cr, cx + R * 0.8 * std::cos(a - spread), cy + R * 0.8 * std::sin(a - spread));
        cairo_line_to(cr, cx + tip * std::cos(a + 0.08 * i), cy + tip * std::sin(a + 0.08 * i));
        cairo_line_to(cr, cx + R * 0.8 * std::cos(a + spread), cy + R * 0.8 * std::sin(a + spread));
        cairo_close_path(cr);
    }
    // The body: round with soft tufts all round where the picture is big enough to show them.
    const int tufts = small ? 0 : (large ? 22 : 16);
    const double tuft = small ? 0 : 0.09;
    const int n = 180;
    for (int i = 0; i <= n; ++i)
    {
        const double t = i * 2 * kPi / n;
        const double wave = 0.5 + 0.5 * std::cos(tufts * t);
        const double r = R * (1 + tuft * wave * wave * wave);
        if (i == 0)
            cairo_move_to(cr, cx + r * std::cos(t), cy + r * std::sin(t));
        else
            cairo_line_to(cr, cx + r * std::cos(t), cy + r * std::sin(t));
    }
    cairo_close_path(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, line * 2);
    Src(cr, ink);
    cairo_stroke_preserve(cr);
    FillWith(cr, cairo_pattern_create_radial(cx - R * 0.35, cy - R * 0.45, R * 0.05, cx, cy, R * 1.3),
             {{0, Lighter(blue, 0.6)}, {0.5, blue}, {1, Darker(blue, 0.35)}});
    if (!small)
    {
        // Fur strands: short light and dark strokes pointing outwards.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_width(cr, size / 64);
        for (int i = 0; i < tufts * 2; ++i)
        {
            const double t = (i + 0.5) * kPi / tufts, r0 = R * 0.72, r1 = R * 0.95;
            cairo_move_to(cr, cx + r0 * std::cos(t), cy + r0 * std::sin(t));
            cairo_line_to(cr, cx + r1 * std::cos(t + 0.05), cy + r1 * std::sin(t + 0.05));
            if (i % 2)
                cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
            else
                Src(cr, Darker(blue, 0.5), 0.4);
            cairo_stroke(cr);
        }
    }
    if (large)
        for (int side = 0; side < 2; ++side)
        {
            const double x = cx + (side ? 1 : -1) * R * 0.6, y = cy + R * 0.38;
            Glow(cr, x, y, R * 0.2, {1, 0.45, 0.6}, 0.6);
        }
    // The eyes: big white eyeballs, their pupils looking a little down and in. At 16 pixels a rim would
    // eat the white, and a smaller pupil keeps the two eyes from reading as a mask.
    for (int side = 0; side < 2; ++side)
    {
        const double s = side ? 1 : -1;
        const double ex = cx + s * R * (small ? 0.4 : 0.43), ey = cy - R * 0.08;
        const double rx = R * (small ? 0.34 : 0.31), ry = R * 0.42;
        cairo_save(cr);
        cairo_translate(cr, ex, ey);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        cairo_restore(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        if (small)
            cairo_fill(cr);
        else
        {
            cairo_fill_preserve(cr);
            cairo_set_line_width(cr, line);
            Src(cr, ink);
            cairo_stroke(cr);
        }
        const double px = ex - s * rx * (small ? 0.15 : 0.25), py = ey + ry * 0.22,
                     pr = rx * (small ? 0.5 : 0.55);
        cairo_arc(cr, px, py, pr, 0, 2 * kPi);
        Src(cr, ink);
        cairo_fill(cr);
        if (!small)
        {
            cairo_arc(cr, px - pr * 0.35, py - pr * 0.4, pr * 0.32, 0, 2 * kPi);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_fill(cr);
        }
    }
}

void CreatureArt::DrawMiniPiece(cairo_t* cr, Rng& rng, int frame, double w, double h)
{
    // The target preview's pieces: frame i is the board's colour i.
    DrawCreatureIcon(cr, rng, kBoardColors[frame % 8], w / 2, h / 2, w);
}

void CreatureArt::DrawSqueezer(cairo_t* cr, const Asset& a, int frame, double w, double h)
{
    // The level bar's content pushed up out of the bottle's mouth into a ball, frame by frame. The
    // strip is drawn with its bottom edge inside the mouth (y 346) and its middle over the neck; by
    // frame 12, the last one shown, the ball sits where the piece then pops out.
    const double t = std::min(frame / 12.0, 1.0) + std::max(0, frame - 12) * 0.02;
    const double R = 12 + 24 * std::min(t, 1.0);
    const double cx = w * 0.52, cy = h - R * 1.3 - (frame > 12 ? (frame - 12) * 2 : 0);
    const int rainbow = a.mLabel == "rainbow" ? 1 : 0;
    const bool hilite = a.mLabel == "hilite";
    // The neck of fur still in the mouth, thinning as the ball pinches off.
    const double neck = 26 * (1 - 0.6 * std::min(t, 1.0));
    if (!hilite)
    {
        RoundRect(cr, cx - neck / 2, cy, neck, h - cy, neck / 2);
        if (rainbow)
            FillWith(cr, cairo_pattern_create_linear(0, cy, 0, h),
                     {{0, Lighter(kPieceColors[4], 0.15)}, {1, Lighter(kPieceColors[5], 0.15)}});
        else
            FillWith(cr, cairo_pattern_create_linear(cx - neck / 2, 0, cx + neck / 2, 0),
                     {{0, {0.98, 0.98, 0.98}}, {1, {0.68, 0.68, 0.7}}});
    }
    Pose pose;
    // Stretched upward while it pushes through, round once free.
    pose.sy = 1 + 0.18 * std::sin(kPi * std::min(t, 1.0));
    pose.sx = 1 - 0.1 * std::sin(kPi * std::min(t, 1.0));
    DrawBodyAt(cr, "Textures\\zens\\Squeezer", pose, R, cx, cy - R * (1 - pose.sy) * 0.6, a.mLabel);
}

void CreatureArt::DrawZenPop(cairo_t* cr, const Asset& a, int frame, double w, double h)
{
    // The launched piece popping open from its squeezed shape, then round for the rest of its
    // flight. Drawn centred on the piece, which draws its eyes 26 to 28 below and a little right of
    // that centre, so the body sits low in the frame around them.
    static const double kSx[4] = {0.9, 1.1, 0.96, 1.0}, kSy[4] = {1.16, 0.92, 1.04, 1.0};
    static const double kSize[4] = {0.94, 1.0, 1.0, 1.0};
    Pose pose;
    pose.sx = kSx[frame % 4];
    pose.sy = kSy[frame % 4];
    const double R = 36 * kSize[frame % 4];
    // The squashed frames keep their bottom, round the eyes, where it is.
    DrawBodyAt(cr, "textures\\zens\\pop", pose, R, w / 2 + 1.5, h / 2 + 9, a.mLabel);
}

void CreatureArt::DrawZenBody(cairo_t* cr, const Asset& a, double w, double h)
{
    // A landed piece, settled flat as the pile's pieces lie (55 by 28 about its centre); the picture
    // draws its eyes 15 right of and 5 above this picture's corner, so the face sits in its lower
    // middle.
    Pose pose;
    pose.sx = 52.0 / 35;
    DrawBodyAt(cr, "textures\\zens\\zen", pose, 35, w / 2 - 1, h / 2, a.mLabel);
}

void CreatureArt::DrawQuitCreature(cairo_t* cr, Rng& rng, int part, double w)
{
    if (part == 0)
        DrawSadCreature(cr, rng, w);
    else if (part == 1)
        DrawSadTears(cr);
    else
        DrawSadBlink(cr);
}

} // namespace assetgen
