#include "tools/assetgen/PictureArt.h"

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/Paint.h"
#include "tools/assetgen/Rng.h"
#include "tools/assetgen/Scenery.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace assetgen
{

namespace
{
// Clear rows above the message box's panel (see Art::DialogBox): drawn with its top at 30, the panel
// starts at 90, its inset just above the highest title (the profiles', from 112); the credits and
// options draw it a quarter larger about the same centre, where it starts at 50, whole on the screen
// and with their headings at 170 in its upper part.
constexpr double kDialogTopMargin = 60;

constexpr uint32_t kHallGold = 0xF2C230;
// How each colour of the board looks: the board tints its grey pieces with a body colour and lays a lighter
// highlight colour over them; a picture standing for a piece of colour i takes entry i.
const Rgb kBoardColors[8] = {{0.85, 0.14, 0.14}, {0.14, 0.8, 0.14},  {0.2, 0.2, 1.0},    {1.0, 0.6, 0.05},
                             {1.0, 1.0, 0.3},    {0.92, 0.25, 0.92}, {0.96, 0.96, 0.96}, {0.42, 0.9, 0.95}};
const Rgb kPieceColors[8] = {{0.93, 0.27, 0.27}, {0.98, 0.62, 0.18}, {0.98, 0.88, 0.24}, {0.35, 0.80, 0.35},
                             {0.24, 0.62, 0.95}, {0.62, 0.38, 0.92}, {0.96, 0.45, 0.75}, {0.30, 0.85, 0.85}};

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

// A pair of open eyes for icons and cards, filling w x h.
void DrawEyePair(cairo_t* cr, double w, double h, int kind)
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
void DrawCellEyes(cairo_t* cr, int kind)
{
    static const double kEyes[4][8] = {{32, 56, 8.5, 9.5, 51, 58, 9.5, 10.5},
                                       {31, 58, 9.5, 10.5, 51, 59, 8.5, 9.5},
                                       {32, 59, 8.5, 9, 50, 58, 8.5, 9},
                                       {33, 58, 9.5, 10, 52, 58, 8.5, 10}};
    const double* e = kEyes[kind % 4];
    Eyeball(cr, e[0], e[1], e[2], e[3]);
    Eyeball(cr, e[4], e[5], e[6], e[7]);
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

// Staring: eyeballs under narrowed lids and heavy brows. Drawn tinted while shut, so the eyeballs
// turn into lids of the body's colour and the brows stay dark.
void DrawAngryEyes(cairo_t* cr)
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
void DrawSleepyLids(cairo_t* cr)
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
void DrawWince(cairo_t* cr)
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
void DrawSleepyZ(cairo_t* cr, double w, double h)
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
void DrawPuffedCheeks(cairo_t* cr, double w, double h)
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
void DrawBlush(cairo_t* cr, double w, double h)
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
void DrawReliefFace(cairo_t* cr)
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

// A shaved piece, drawn untinted 6 below the body's centre: a chubby skin body with soft shading,
// stubble, shy little arms and feet, a blush and an embarrassed mouth. The eyes come from the
// face drawn over it (about 28, 45 and 47, 47 on this picture).
void DrawNaked(cairo_t* cr, double w, double h)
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

void DrawButton(cairo_t* cr, const Asset& a, int frame, double w, double h)
{
    Rgb base = FromHex(a.mColor);
    if (frame == 1)
        base = Lighter(base, 0.25);
    if (frame == 2)
        base = Darker(base, 0.2);
    if (frame == 3)
        base = Mix(base, {0.6, 0.6, 0.6}, 0.8);
    const double inset = 3, press = frame == 2 ? 2 : 0;
    const double r = (h - 2 * inset) / 2;
    // Drop shadow.
    RoundRect(cr, inset + 1, inset + 3, w - 2 * inset - 2, h - 2 * inset - 3, r);
    cairo_set_source_rgba(cr, 0.1, 0.05, 0.2, frame == 2 ? 0.2 : 0.35);
    cairo_fill(cr);
    RoundRect(cr, inset, inset + press, w - 2 * inset, h - 2 * inset - 2, r);
    FillWith(cr, cairo_pattern_create_linear(0, inset, 0, h - inset),
             {{0, Lighter(base, 0.45)}, {0.5, base}, {1, Darker(base, 0.25)}}, FillMode::Keep);
    cairo_set_line_width(cr, 2);
    Src(cr, Darker(base, 0.45));
    cairo_stroke(cr);
    // Gloss.
    RoundRect(cr, inset + r * 0.5, inset + press + 2, w - 2 * inset - r, (h - 2 * inset) * 0.38, r * 0.6);
    cairo_set_source_rgba(cr, 1, 1, 1, frame == 1 ? 0.45 : 0.32);
    cairo_fill(cr);
    if (frame == 1)
    {
        RoundRect(cr, inset - 1.5, inset - 1.5 + press, w - 2 * inset + 3, h - 2 * inset + 1, r + 1.5);
        cairo_set_source_rgba(cr, 1, 1, 0.7, 0.8);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
    if (!a.mLabel.empty())
    {
        // Round buttons have little straight edge: two words go on two lines there.
        std::vector<std::string> lines = {a.mLabel};
        const size_t space = a.mLabel.find(' ');
        if (w == h && space != std::string::npos)
            lines = {a.mLabel.substr(0, space), a.mLabel.substr(space + 1)};
        double size = h * (lines.size() > 1 ? 0.26 : 0.42);
        const double room = std::max(w - 2 * r, w * 0.7);
        for (const std::string& line : lines)
        {
            cairo_save(cr);
            Canvas::SelectLabelFont(cr, size);
            cairo_text_extents_t ext;
            cairo_text_extents(cr, line.c_str(), &ext);
            cairo_restore(cr);
            if (ext.width > room)
                size *= room / ext.width;
        }
        for (size_t i = 0; i < lines.size(); ++i)
        {
            const double dy = lines.size() > 1 ? (i == 0 ? -0.55 : 0.55) * size : 0;
            Canvas::DrawLabel(cr, lines[i], w / 2, h / 2 + press - 1 + dy, size, 1, 1, 1,
                              std::max(1.0, size * 0.08));
        }
    }
}

void DrawPanel(cairo_t* cr, const Asset& a, double w, double h)
{
    const Rgb base = FromHex(a.mColor);
    const double r = std::min(w, h) * 0.12;
    RoundRect(cr, 4, 6, w - 8, h - 8, r);
    cairo_set_source_rgba(cr, 0.05, 0.02, 0.15, 0.35);
    cairo_fill(cr);
    RoundRect(cr, 2, 2, w - 6, h - 8, r);
    FillWith(cr, cairo_pattern_create_linear(0, 0, 0, h),
             {{0, Lighter(base, 0.55)}, {1, Lighter(base, 0.15)}}, FillMode::Keep);
    cairo_set_line_width(cr, std::max(2.0, std::min(w, h) * 0.03));
    Src(cr, Darker(base, 0.3));
    cairo_stroke(cr);
    const double m = std::max(6.0, std::min(w, h) * 0.06);
    // A deep inset: the game writes its texts on panels in white.
    RoundRect(cr, 2 + m, 2 + m, w - 6 - 2 * m, h - 8 - 2 * m, r * 0.7);
    cairo_pattern_t* inset = cairo_pattern_create_linear(0, 2 + m, 0, h - 6 - m);
    cairo_pattern_add_color_stop_rgba(inset, 0, 0.04, 0.03, 0.16, 0.78);
    cairo_pattern_add_color_stop_rgba(inset, 1, 0.08, 0.06, 0.26, 0.70);
    cairo_set_source(cr, inset);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(inset);
    cairo_set_line_width(cr, 2);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_stroke(cr);
    if (!a.mLabel.empty())
        Canvas::DrawLabel(cr, a.mLabel, w / 2, h / 2, h * 0.3, 1, 0.95, 0.6, h * 0.03);
}

// The options' resolution list, drawn at (430, 278): a well round its four rows of 18, 20 apart from
// 23 down and 6 across (the rows' buttons at (436, 301 + 20k), 130 wide).
void DrawDisplayBox(cairo_t* cr, Rgb base, double w, double h)
{
    RoundRect(cr, 2, 3, w - 3, h - 3, 10);
    cairo_set_source_rgba(cr, 0.05, 0.02, 0.15, 0.35);
    cairo_fill(cr);
    RoundRect(cr, 1.5, 1.5, w - 4, h - 4, 10);
    cairo_pattern_t* well = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgba(well, 0, 0.03, 0.03, 0.14, 0.8);
    cairo_pattern_add_color_stop_rgba(well, 1, 0.08, 0.07, 0.26, 0.75);
    cairo_set_source(cr, well);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(well);
    cairo_set_line_width(cr, 3);
    Src(cr, base);
    cairo_stroke(cr);
    for (int k = 0; k < 4; k += 2)
    {
        cairo_rectangle(cr, 6, 23 + 20 * k, w - 12, 18);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.05);
        cairo_fill(cr);
    }
}

// The profile list drawn with its top-left corner 53 above and 10 left of the first row: a well
// for the four rows of 20 (277..499 across, 269..353 down on the screen) and a track for the
// scroll buttons at 510 (259 and 336 down); the rest stays clear for the buttons below it.
void DrawListBox(cairo_t* cr, Rgb base)
{
    RoundRect(cr, 1, 60, 240, 104, 10);
    cairo_set_source_rgba(cr, 0.05, 0.02, 0.15, 0.35);
    cairo_fill(cr);
    RoundRect(cr, 0, 58, 240, 104, 10);
    cairo_pattern_t* well = cairo_pattern_create_linear(0, 58, 0, 162);
    cairo_pattern_add_color_stop_rgba(well, 0, 0.03, 0.03, 0.14, 0.85);
    cairo_pattern_add_color_stop_rgba(well, 1, 0.08, 0.07, 0.26, 0.8);
    cairo_set_source(cr, well);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(well);
    cairo_set_line_width(cr, 3);
    Src(cr, base);
    cairo_stroke(cr);
    // Faint stripes under the rows.
    for (int i = 0; i < 4; i += 2)
    {
        cairo_rectangle(cr, 6, 69 + 20 * i, 228, 20);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.05);
        cairo_fill(cr);
    }
    RoundRect(cr, 241, 54, 46, 116, 16);
    FillWith(cr, cairo_pattern_create_linear(241, 0, 287, 0),
             {{0, Darker(base, 0.45), 0.9}, {0.5, Darker(base, 0.25), 0.9}, {1, Darker(base, 0.45), 0.9}},
             FillMode::Keep);
    cairo_set_line_width(cr, 2);
    Src(cr, Lighter(base, 0.3));
    cairo_stroke(cr);
    for (int k = 0; k < 3; ++k)
    {
        cairo_arc(cr, 264, 104 + 8 * k, 2.2, 0, 2 * kPi);
        Src(cr, Lighter(base, 0.5), 0.8);
        cairo_fill(cr);
    }
}

void DrawTitle(cairo_t* cr, const std::string& text, Rgb base, double w, double h)
{
    double size = h * 0.62;
    cairo_save(cr);
    Canvas::SelectLabelFont(cr, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    if (ext.width > w * 0.92)
        size *= w * 0.92 / ext.width;
    Canvas::SelectLabelFont(cr, size);
    cairo_text_extents(cr, text.c_str(), &ext);
    const double x = w / 2 - ext.width / 2 - ext.x_bearing, y = h / 2 - ext.height / 2 - ext.y_bearing;
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, x + 2, y + 3);
    cairo_text_path(cr, text.c_str());
    cairo_set_source_rgba(cr, 0.05, 0.02, 0.15, 0.45);
    cairo_set_line_width(cr, size * 0.16);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text.c_str());
    cairo_set_line_width(cr, size * 0.16);
    Src(cr, Darker(base, 0.55));
    cairo_stroke_preserve(cr);
    FillWith(cr, cairo_pattern_create_linear(0, y + ext.y_bearing, 0, y + ext.y_bearing + ext.height),
             {{0, Lighter(base, 0.7)}, {0.5, Lighter(base, 0.2)}, {1, base}});
    cairo_restore(cr);
}

void DrawGlow(cairo_t* cr, Rgb c, double w, double h, double strength)
{
    FillWith(cr, cairo_pattern_create_radial(w / 2, h / 2, 0, w / 2, h / 2, std::min(w, h) / 2),
             {{0, Lighter(c, 0.8), strength}, {0.35, c, 0.6 * strength}, {1, c, 0}}, FillMode::Paint);
}

// A light flash: a small white-hot core in a thin warm halo, with four fine rays. Lights are drawn by the
// dozen over one another with plain blending, so the halo stays faint: a crowd of them adds up to a
// glitter, not a solid mass.
void DrawLight(cairo_t* cr, Rgb c, double w, double h)
{
    const double R = std::min(w, h) / 2, cx = w / 2, cy = h / 2;
    FillWith(cr, cairo_pattern_create_radial(cx, cy, 0, cx, cy, R),
             {{0, {1, 1, 1}, 0.95},
              {0.05, Lighter(c, 0.85), 0.8},
              {0.14, Lighter(c, 0.55), 0.38},
              {0.35, Lighter(c, 0.35), 0.12},
              {1, c, 0}},
             FillMode::Paint);
    for (int pair = 0; pair < 2; ++pair)
    {
        const double length = R * (pair == 0 ? 0.95 : 0.5);
        StarPath(cr, cx, cy, length, R * 0.045, 4, pair * kPi / 4);
        FillWith(
            cr, cairo_pattern_create_radial(cx, cy, 0, cx, cy, length),
            {{0, {1, 1, 1}, pair == 0 ? 0.9 : 0.6}, {0.3, Lighter(c, 0.8), 0.35}, {1, Lighter(c, 0.6), 0}});
    }
}

void DrawStar(cairo_t* cr, Rgb c, double w, double h, double rot)
{
    const double R = std::min(w, h) * 0.46;
    StarPath(cr, w / 2, h / 2 + R * 0.04, R, R * 0.48, 5, rot);
    FillWith(cr, cairo_pattern_create_radial(w / 2 - R * 0.2, h / 2 - R * 0.3, 0, w / 2, h / 2, R),
             {{0, Lighter(c, 0.85)}, {0.6, Lighter(c, 0.2)}, {1, c}}, FillMode::Keep);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, std::max(1.0, R * 0.07));
    Src(cr, Darker(c, 0.35));
    cairo_stroke(cr);
}

// The screen switch's star: a solid yellow star that closes over the screen, then a yellow sheet with
// the same star cut out that opens again. The yellow is the flat one the switch fills the screen with,
// so neither step shows a seam; a golden rim outlines the star's edge. The star is fat enough that
// grown to 3.72 times (the last closing frame before the screen is filled) it covers 800 x 600.
void DrawTransitionStar(cairo_t* cr, bool hole, double w, double h)
{
    const double R = std::min(w, h) * 0.47, cx = w / 2, cy = h / 2;
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (hole)
    {
        cairo_set_source_rgb(cr, 1, 1, 0);
        cairo_paint(cr);
    }
    StarPath(cr, cx, cy, R, R * 0.52, 5, 0);
    cairo_set_line_width(cr, 12);
    cairo_set_source_rgb(cr, 0.96, 0.62, 0.08);
    cairo_stroke_preserve(cr);
    if (hole)
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    else
        cairo_set_source_rgb(cr, 1, 1, 0);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

void DrawSparkle(cairo_t* cr, Rgb c, double w, double h)
{
    DrawGlow(cr, c, w, h, 0.6);
    const double R = std::min(w, h) * 0.48;
    StarPath(cr, w / 2, h / 2, R, R * 0.14, 4, 0);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
    cairo_fill(cr);
    StarPath(cr, w / 2, h / 2, R * 0.55, R * 0.1, 4, kPi / 4);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
    cairo_fill(cr);
}

void DrawRing(cairo_t* cr, const Asset& a, double w, double h)
{
    const double R = std::min(w, h) / 2;
    const double thick =
        a.mLabel == "retro" ? 0.25 : (a.mLabel == "select" || a.mLabel == "outline" ? 0.1 : 0.16);
    cairo_pattern_t* g = cairo_pattern_create_radial(w / 2, h / 2, R * (1 - 2 * thick), w / 2, h / 2, R);
    Rgb c = {1, 1, 1};
    Stop(g, 0, c, 0);
    Stop(g, 0.6, c, 0.9);
    Stop(g, 1, c, 0);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
}

void DrawRainbowArc(cairo_t* cr, const Asset& a, double w, double h)
{
    const Rgb bands[6] = {{0.93, 0.27, 0.27}, {0.98, 0.62, 0.18}, {0.98, 0.88, 0.24},
                          {0.35, 0.80, 0.35}, {0.24, 0.62, 0.95}, {0.62, 0.38, 0.92}};
    if (a.mLabel == "drag")
    {
        for (int i = 0; i < 6; ++i)
        {
            cairo_rectangle(cr, 0, h * i / 6.0, w, h / 6.0 + 0.5);
            Src(cr, bands[i], 0.85);
            cairo_fill(cr);
        }
        cairo_pattern_t* fade = cairo_pattern_create_linear(0, 0, w, 0);
        cairo_pattern_add_color_stop_rgba(fade, 0, 0, 0, 0, 0);
        cairo_pattern_add_color_stop_rgba(fade, 0.2, 0, 0, 0, 1);
        cairo_pattern_add_color_stop_rgba(fade, 0.8, 0, 0, 0, 1);
        cairo_pattern_add_color_stop_rgba(fade, 1, 0, 0, 0, 0);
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
    const double R = std::min(w / 2, h) * 0.95, band = R * 0.08;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 6; ++i)
    {
        cairo_set_line_width(cr, band);
        Src(cr, bands[i], 0.9);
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

void DrawBurst(cairo_t* cr, const Asset& a, Rng& rng, int frame, double w, double h)
{
    const bool rainbow = a.mLabel == "rainbow";
    const double t = a.mFrames > 1 ? (frame + 1.0) / a.mFrames : 1.0;
    const double R = std::min(w, h) / 2;
    DrawGlow(cr, rainbow ? Rgb{1, 0.9, 0.6} : Rgb{1, 1, 1}, w, h, 0.8 * (1.2 - t));
    const int rays = 14;
    for (int i = 0; i < rays; ++i)
    {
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

void DrawSplode(cairo_t* cr, Rng& rng, int frame, int frames, double w, double h)
{
    // Tufts of fur fly outwards and fade.
    const double t = frame / double(frames - 1);
    const double R = std::min(w, h) / 2;
    DrawGlow(cr, {1, 1, 1}, w, h, 0.9 * (1 - t) * (1 - t));
    for (int i = 0; i < 22; ++i)
    {
        const double ang = rng.Range(0, 2 * kPi);
        const double speed = rng.Range(0.45, 0.95);
        const double d = R * speed * (0.15 + 0.85 * std::sqrt(t));
        const double size = R * rng.Range(0.08, 0.16) * (1 - 0.6 * t);
        const double x = w / 2 + d * std::cos(ang), y = h / 2 + d * std::sin(ang);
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
        cairo_stroke(cr);
        cairo_restore(cr);
    }
}

void DrawGem(cairo_t* cr, Rgb c, double w, double h)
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

void DrawDigit(cairo_t* cr, int d, double x, double y, double w, double h, Rgb c, bool outline)
{
    const std::string s(1, static_cast<char>('0' + d));
    if (outline)
    {
        cairo_save(cr);
        Canvas::SelectLabelFont(cr, h * 0.85);
        cairo_text_extents_t ext;
        cairo_text_extents(cr, s.c_str(), &ext);
        cairo_move_to(cr, x + w / 2 - ext.width / 2 - ext.x_bearing,
                      y + h / 2 - ext.height / 2 - ext.y_bearing);
        cairo_text_path(cr, s.c_str());
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_width(cr, h * 0.14);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_stroke_preserve(cr);
        cairo_fill(cr);
        cairo_restore(cr);
        return;
    }
    Canvas::DrawLabel(cr, s, x + w / 2, y + h / 2, h * 0.85, c.r, c.g, c.b, 0);
}

// The no-moves sign, drawn centred on its flight point; the scramble count is drawn over it
// centred 82 right and 52 down of the middle, so that spot holds a round well with its caption.
void DrawNoMovesSign(cairo_t* cr, const Asset& a, double w, double h)
{
    const Rgb base = FromHex(a.mColor);
    RoundRect(cr, 6, 10, w - 10, h - 12, 28);
    cairo_set_source_rgba(cr, 0.05, 0.02, 0.15, 0.4);
    cairo_fill(cr);
    RoundRect(cr, 3, 3, w - 10, h - 12, 28);
    FillWith(cr, cairo_pattern_create_linear(0, 3, 0, h - 9),
             {{0, Lighter(base, 0.45)}, {0.55, base}, {1, Darker(base, 0.3)}}, FillMode::Keep);
    cairo_set_line_width(cr, 4);
    Src(cr, Darker(base, 0.5));
    cairo_stroke(cr);
    RoundRect(cr, 11, 11, w - 26, h - 28, 21);
    cairo_set_line_width(cr, 2);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, 12, 26);
    DrawTitle(cr, a.mLabel, {0.95, 0.45, 0.35}, w - 24, 72);
    cairo_restore(cr);
    const double cx = w / 2 + 82, cy = h / 2 + 52;
    cairo_arc(cr, cx, cy, 27, 0, 2 * kPi);
    cairo_set_source_rgba(cr, 0.04, 0.03, 0.16, 0.85);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 3);
    Src(cr, Lighter(base, 0.6));
    cairo_stroke(cr);
    const std::string caption = "Scrambles left:";
    cairo_save(cr);
    Canvas::SelectLabelFont(cr, 24);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, caption.c_str(), &ext);
    cairo_restore(cr);
    Canvas::DrawLabel(cr, caption, cx - 38 - ext.width / 2, cy, 24, 1, 1, 1, 2);
}

void DrawBottle(cairo_t* cr, double w, double h)
{
    // A round-shouldered glass jar; the fill picture (drawn 26 right and 11 down of it) sits inside
    // the body, the cork in the short neck at the top centre.
    const double bx = 14, by = 14, bw = w - 28, bh = h - 18;
    RoundRect(cr, bx, by, bw, bh, 34);
    FillWith(cr, cairo_pattern_create_linear(bx, 0, bx + bw, 0),
             {{0, {0.7, 0.9, 1.0}, 0.55},
              {0.25, {1, 1, 1}, 0.3},
              {0.6, {0.7, 0.9, 1.0}, 0.12},
              {1, {0.5, 0.7, 0.9}, 0.5}},
             FillMode::Keep);
    cairo_set_line_width(cr, 4);
    cairo_set_source_rgba(cr, 0.85, 0.95, 1, 0.95);
    cairo_stroke(cr);
    // Neck and lip.
    RoundRect(cr, w / 2 - 30, 2, 60, 18, 6);
    cairo_set_source_rgba(cr, 0.8, 0.93, 1, 0.7);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 0.9, 0.97, 1, 1);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // Glints on the glass.
    RoundRect(cr, bx + 10, by + 26, 10, bh - 70, 5);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
    cairo_fill(cr);
    cairo_arc(cr, bx + bw - 24, by + 30, 5, 0, 2 * kPi);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
    cairo_fill(cr);
}

// An n x n grid of faint rounded cells, pitch apart from (x, y), each inset on every side, alternating in
// brightness like a board's squares.
void DrawFaintCells(cairo_t* cr, double x, double y, int n, double pitch, double inset, double radius)
{
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
        {
            RoundRect(cr, x + pitch * c + inset, y + pitch * r + inset, pitch - 2 * inset, pitch - 2 * inset,
                      radius);
            cairo_set_source_rgba(cr, 1, 1, 1, (r + c) % 2 ? 0.07 : 0.12);
            cairo_fill(cr);
        }
}

void DrawCreatureIcon(cairo_t* cr, Rng& rng, Rgb color, double cx, double cy, double size)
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

// Trophies: each its own object standing on a little plinth, readable at 96 pixels.
const Rgb kGold{0.98, 0.78, 0.22}, kSilver{0.82, 0.85, 0.92}, kBronze{0.86, 0.55, 0.3};

void MetalFill(cairo_t* cr, Rgb metal, double x0, double x1)
{
    FillWith(cr, cairo_pattern_create_linear(x0, 0, x1, 0),
             {{0, Darker(metal, 0.25)}, {0.35, Lighter(metal, 0.55)}, {0.6, metal}, {1, Darker(metal, 0.35)}},
             FillMode::Keep);
    cairo_set_line_width(cr, 1.6);
    Src(cr, Darker(metal, 0.55));
    cairo_stroke(cr);
}

void Plinth(cairo_t* cr, double w, double h)
{
    RoundRect(cr, w * 0.22, h * 0.84, w * 0.56, h * 0.12, 3);
    FillWith(cr, cairo_pattern_create_linear(0, h * 0.84, 0, h * 0.96),
             {{0, {0.55, 0.32, 0.2}}, {1, {0.3, 0.16, 0.1}}});
    RoundRect(cr, w * 0.36, h * 0.87, w * 0.28, h * 0.05, 1.5);
    Src(cr, kGold);
    cairo_fill(cr);
}

void Cup(cairo_t* cr, Rgb metal, double w, double h)
{
    for (int side = 0; side < 2; ++side)
    {
        const double s = side ? 1 : -1;
        cairo_new_path(cr);
        cairo_arc(cr, w / 2 + s * w * 0.27, h * 0.32, w * 0.1, 0, 2 * kPi);
        cairo_set_line_width(cr, w * 0.045);
        Src(cr, Darker(metal, 0.2));
        cairo_stroke(cr);
    }
    cairo_move_to(cr, w * 0.24, h * 0.14);
    cairo_line_to(cr, w * 0.76, h * 0.14);
    cairo_curve_to(cr, w * 0.76, h * 0.5, w * 0.6, h * 0.58, w * 0.55, h * 0.6);
    cairo_line_to(cr, w * 0.55, h * 0.72);
    cairo_line_to(cr, w * 0.68, h * 0.84);
    cairo_line_to(cr, w * 0.32, h * 0.84);
    cairo_line_to(cr, w * 0.45, h * 0.72);
    cairo_line_to(cr, w * 0.45, h * 0.6);
    cairo_curve_to(cr, w * 0.4, h * 0.58, w * 0.24, h * 0.5, w * 0.24, h * 0.14);
    cairo_close_path(cr);
    MetalFill(cr, metal, w * 0.24, w * 0.76);
}

void Medal(cairo_t* cr, Rgb metal, Rgb ribbon, double w, double h)
{
    cairo_move_to(cr, w * 0.32, 0);
    cairo_line_to(cr, w * 0.68, 0);
    cairo_line_to(cr, w * 0.58, h * 0.4);
    cairo_line_to(cr, w * 0.42, h * 0.4);
    cairo_close_path(cr);
    Src(cr, ribbon);
    cairo_fill(cr);
    cairo_move_to(cr, w * 0.46, 0);
    cairo_line_to(cr, w * 0.54, 0);
    cairo_line_to(cr, w * 0.52, h * 0.4);
    cairo_line_to(cr, w * 0.48, h * 0.4);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
    cairo_fill(cr);
    cairo_arc(cr, w / 2, h * 0.58, w * 0.25, 0, 2 * kPi);
    MetalFill(cr, metal, w * 0.25, w * 0.75);
    cairo_arc(cr, w / 2, h * 0.58, w * 0.19, 0, 2 * kPi);
    cairo_set_line_width(cr, 1.2);
    Src(cr, Darker(metal, 0.4), 0.7);
    cairo_stroke(cr);
}

void Emblem(cairo_t* cr, const std::string& text, double cx, double cy, double size)
{
    Canvas::DrawLabel(cr, text, cx, cy, size, 1, 1, 1, size * 0.12);
}

void ShinyStar(cairo_t* cr, double cx, double cy, double r, Rgb c)
{
    StarPath(cr, cx, cy, r, r * 0.48, 5, 0);
    FillWith(cr, cairo_pattern_create_radial(cx - r * 0.3, cy - r * 0.3, 0, cx, cy, r),
             {{0, Lighter(c, 0.8)}, {1, c}}, FillMode::Keep);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 1.4);
    Src(cr, Darker(c, 0.45));
    cairo_stroke(cr);
}

void Bomb(cairo_t* cr, double cx, double cy, double r)
{
    cairo_move_to(cr, cx + r * 0.5, cy - r * 0.8);
    cairo_curve_to(cr, cx + r * 0.9, cy - r * 1.4, cx + r * 1.3, cy - r * 1.0, cx + r * 1.2, cy - r * 1.5);
    cairo_set_line_width(cr, std::max(1.5, r * 0.15));
    cairo_set_source_rgb(cr, 0.55, 0.4, 0.25);
    cairo_stroke(cr);
    Glow(cr, cx + r * 1.2, cy - r * 1.5, r * 0.7, {1, 0.8, 0.2}, 0.9);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    FillWith(cr, cairo_pattern_create_radial(cx - r * 0.4, cy - r * 0.4, 0, cx, cy, r),
             {{0, {0.55, 0.55, 0.65}}, {1, {0.08, 0.08, 0.12}}});
    RoundRect(cr, cx + r * 0.25, cy - r * 1.0, r * 0.5, r * 0.35, 2);
    cairo_set_source_rgb(cr, 0.3, 0.3, 0.36);
    cairo_fill(cr);
}

void DrawTrophy(cairo_t* cr, Rng& rng, int number, double w, double h)
{
    static const Rgb kGlows[26] = {
        kGold,         kGold,         {0.4, 0.9, 0.5}, kBronze,       kSilver,       kGold,
        {1, 0.6, 0.8}, {1, 0.5, 0.3}, {0.4, 1, 0.9},   {1, 0.5, 0.3}, {1, 0.9, 0.3}, kGold,
        {0.5, 0.8, 1}, kSilver,       {1, 0.45, 0.3},  {1, 0.9, 0.4}, {1, 0.9, 0.4}, {1, 0.6, 0.3},
        {1, 0.6, 0.3}, {0.6, 0.9, 1}, {0.6, 1, 0.6},   {0.8, 0.6, 1}, {0.7, 0.5, 1}, kGold,
        kGold,         {1, 1, 0.6}};
    DrawGlow(cr, Lighter(kGlows[(number - 1) % 26], 0.3), w, h, 0.5);
    Plinth(cr, w, h);
    const double cx = w / 2;
    switch (number)
    {
    case 1:
    case 2:
        Medal(cr, number == 1 ? kSilver : kGold, number == 1 ? Rgb{0.3, 0.55, 0.95} : Rgb{0.9, 0.3, 0.35}, w,
              h * 0.95);
        Emblem(cr, number == 1 ? "7" : "8", cx, h * 0.55, h * 0.28);
        break;
    case 3:
    {
        // A bingo card with one colour popped right across it.
        RoundRect(cr, w * 0.2, h * 0.12, w * 0.6, h * 0.68, 5);
        cairo_set_source_rgb(cr, 1, 0.97, 0.88);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 2);
        cairo_set_source_rgb(cr, 0.3, 0.55, 0.35);
        cairo_stroke(cr);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
            {
                const double x = w * (0.29 + 0.14 * c), y = h * (0.23 + 0.15 * r);
                cairo_arc(cr, x, y, w * 0.05, 0, 2 * kPi);
                if (r == c)
                    Src(cr, kPieceColors[3]);
                else
                    cairo_set_source_rgba(cr, 0.6, 0.6, 0.65, 0.5);
                cairo_fill(cr);
            }
        cairo_move_to(cr, w * 0.27, h * 0.21);
        cairo_line_to(cr, w * 0.73, h * 0.68);
        cairo_set_line_width(cr, 3);
        cairo_set_source_rgba(cr, 0.9, 0.2, 0.3, 0.8);
        cairo_stroke(cr);
        break;
    }
    case 4:
    case 5:
    case 6:
        Cup(cr, number == 4 ? kBronze : (number == 5 ? kSilver : kGold), w, h);
        Emblem(cr, number == 4 ? "10K" : (number == 5 ? "100K" : "1M"), cx, h * 0.34,
               h * (number == 5 ? 0.15 : 0.2));
        if (number == 6)
        {
            // A little crown on top of the million.
            cairo_move_to(cr, w * 0.36, h * 0.12);
            cairo_line_to(cr, w * 0.36, h * 0.02);
            cairo_line_to(cr, w * 0.43, h * 0.08);
            cairo_line_to(cr, w * 0.5, 0);
            cairo_line_to(cr, w * 0.57, h * 0.08);
            cairo_line_to(cr, w * 0.64, h * 0.02);
            cairo_line_to(cr, w * 0.64, h * 0.12);
            cairo_close_path(cr);
            MetalFill(cr, kGold, w * 0.36, w * 0.64);
        }
        break;
    case 7:
    case 8:
        // A fat piece, spared (with a heart) or blasted (with a burst).
        if (number == 8)
        {
            StarPath(cr, cx, h * 0.45, w * 0.46, w * 0.3, 12, 0);
            cairo_set_source_rgb(cr, 1, 0.6, 0.2);
            cairo_fill(cr);
        }
        DrawCreatureIcon(cr, rng, number == 7 ? kPieceColors[6] : kPieceColors[0], cx, h * 0.5, w * 0.82);
        if (number == 7)
        {
            const double x = w * 0.78, y = h * 0.2, r = w * 0.08;
            cairo_move_to(cr, x, y + r);
            cairo_curve_to(cr, x - r * 1.8, y - r * 0.2, x - r * 0.6, y - r * 1.6, x, y - r * 0.5);
            cairo_curve_to(cr, x + r * 0.6, y - r * 1.6, x + r * 1.8, y - r * 0.2, x, y + r);
            cairo_set_source_rgb(cr, 0.95, 0.25, 0.4);
            cairo_fill(cr);
        }
        break;
    case 9:
    {
        // An atom: the chain reaction.
        for (int k = 0; k < 3; ++k)
        {
            cairo_save(cr);
            cairo_translate(cr, cx, h * 0.45);
            cairo_rotate(cr, k * kPi / 3);
            cairo_scale(cr, w * 0.36, w * 0.13);
            cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
            cairo_restore(cr);
            cairo_set_line_width(cr, 3);
            cairo_set_source_rgb(cr, 0.3, 0.85, 0.85);
            cairo_stroke(cr);
        }
        cairo_arc(cr, cx, h * 0.45, w * 0.09, 0, 2 * kPi);
        MetalFill(cr, {1, 0.45, 0.35}, cx - w * 0.09, cx + w * 0.09);
        break;
    }
    case 10:
        Bomb(cr, cx - w * 0.04, h * 0.52, w * 0.24);
        break;
    case 11:
    case 15:
    {
        // Shields: a lightning bolt for speed, a flame for the demon.
        cairo_move_to(cr, w * 0.24, h * 0.1);
        cairo_line_to(cr, w * 0.76, h * 0.1);
        cairo_curve_to(cr, w * 0.76, h * 0.5, w * 0.65, h * 0.68, w * 0.5, h * 0.8);
        cairo_curve_to(cr, w * 0.35, h * 0.68, w * 0.24, h * 0.5, w * 0.24, h * 0.1);
        cairo_close_path(cr);
        MetalFill(cr, number == 11 ? Rgb{0.35, 0.55, 0.95} : Rgb{0.75, 0.2, 0.25}, w * 0.24, w * 0.76);
        cairo_new_path(cr);
        if (number == 11)
        {
            static const double kBolt[7][2] = {{0.55, 0.14}, {0.36, 0.46}, {0.5, 0.46}, {0.42, 0.74},
                                               {0.66, 0.36}, {0.52, 0.36}, {0.62, 0.14}};
            for (const auto& p : kBolt)
                cairo_line_to(cr, w * p[0], h * p[1]);
            cairo_close_path(cr);
            cairo_set_source_rgb(cr, 1, 0.9, 0.3);
        }
        else
        {
            cairo_move_to(cr, cx, h * 0.16);
            cairo_curve_to(cr, cx + w * 0.22, h * 0.38, cx + w * 0.16, h * 0.66, cx, h * 0.68);
            cairo_curve_to(cr, cx - w * 0.16, h * 0.66, cx - w * 0.2, h * 0.45, cx - w * 0.06, h * 0.32);
            cairo_curve_to(cr, cx - w * 0.04, h * 0.42, cx, h * 0.44, cx + w * 0.02, h * 0.42);
            cairo_close_path(cr);
            cairo_set_source_rgb(cr, 1, 0.7, 0.2);
        }
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1.5);
        cairo_set_source_rgb(cr, 0.45, 0.25, 0.1);
        cairo_stroke(cr);
        break;
    }
    case 12:
    {
        // A rosette for level 10.
        cairo_new_path(cr);
        for (int i = 0; i < 2; ++i)
        {
            const double s = i ? 1 : -1;
            cairo_move_to(cr, cx + s * w * 0.05, h * 0.5);
            cairo_line_to(cr, cx + s * w * 0.22, h * 0.82);
            cairo_line_to(cr, cx + s * w * 0.12, h * 0.78);
            cairo_line_to(cr, cx + s * w * 0.06, h * 0.86);
            cairo_close_path(cr);
        }
        cairo_set_source_rgb(cr, 0.25, 0.5, 0.95);
        cairo_fill(cr);
        StarPath(cr, cx, h * 0.42, w * 0.34, w * 0.27, 16, 0);
        cairo_set_source_rgb(cr, 0.3, 0.55, 1);
        cairo_fill(cr);
        cairo_arc(cr, cx, h * 0.42, w * 0.22, 0, 2 * kPi);
        MetalFill(cr, kGold, cx - w * 0.22, cx + w * 0.22);
        Emblem(cr, "10", cx, h * 0.42, h * 0.22);
        break;
    }
    case 13:
    {
        // A stopwatch.
        RoundRect(cr, cx - w * 0.06, h * 0.06, w * 0.12, h * 0.1, 2);
        MetalFill(cr, kSilver, cx - w * 0.06, cx + w * 0.06);
        cairo_new_path(cr);
        cairo_arc(cr, cx, h * 0.47, w * 0.3, 0, 2 * kPi);
        MetalFill(cr, kSilver, cx - w * 0.3, cx + w * 0.3);
        cairo_new_path(cr);
        cairo_arc(cr, cx, h * 0.47, w * 0.24, 0, 2 * kPi);
        cairo_set_source_rgb(cr, 1, 1, 0.96);
        cairo_fill(cr);
        for (int k = 0; k < 12; ++k)
        {
            const double a = k * kPi / 6;
            cairo_move_to(cr, cx + std::sin(a) * w * 0.2, h * 0.47 - std::cos(a) * w * 0.2);
            cairo_line_to(cr, cx + std::sin(a) * w * 0.23, h * 0.47 - std::cos(a) * w * 0.23);
        }
        cairo_set_line_width(cr, 1.5);
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.3);
        cairo_stroke(cr);
        cairo_move_to(cr, cx, h * 0.47);
        cairo_line_to(cr, cx + w * 0.13, h * 0.38);
        cairo_move_to(cr, cx, h * 0.47);
        cairo_line_to(cr, cx, h * 0.32);
        cairo_set_line_width(cr, 2.5);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_source_rgb(cr, 0.85, 0.2, 0.2);
        cairo_stroke(cr);
        break;
    }
    case 14:
    {
        // An opened padlock.
        cairo_new_path(cr);
        cairo_arc(cr, cx - w * 0.06, h * 0.34, w * 0.15, kPi, 2 * kPi);
        cairo_line_to(cr, cx + w * 0.09, h * 0.4);
        cairo_set_line_width(cr, w * 0.07);
        Src(cr, Darker(kSilver, 0.15));
        cairo_stroke(cr);
        RoundRect(cr, cx - w * 0.26, h * 0.44, w * 0.4, h * 0.34, 6);
        MetalFill(cr, kGold, cx - w * 0.26, cx + w * 0.14);
        cairo_new_path(cr);
        cairo_arc(cr, cx - w * 0.06, h * 0.58, w * 0.045, 0, 2 * kPi);
        cairo_rectangle(cr, cx - w * 0.075, h * 0.58, w * 0.03, h * 0.1);
        cairo_set_source_rgb(cr, 0.25, 0.15, 0.05);
        cairo_fill(cr);
        // The key beside it.
        cairo_arc(cr, cx + w * 0.28, h * 0.3, w * 0.07, 0, 2 * kPi);
        cairo_move_to(cr, cx + w * 0.28, h * 0.37);
        cairo_line_to(cr, cx + w * 0.28, h * 0.7);
        cairo_line_to(cr, cx + w * 0.34, h * 0.7);
        cairo_move_to(cr, cx + w * 0.28, h * 0.6);
        cairo_line_to(cr, cx + w * 0.33, h * 0.6);
        cairo_set_line_width(cr, 3);
        Src(cr, Darker(kGold, 0.2));
        cairo_stroke(cr);
        break;
    }
    case 16:
    case 17:
    {
        const int n = number == 16 ? 3 : 4;
        for (int i = 0; i < n; ++i)
        {
            const double a = (i - (n - 1) / 2.0) * (n == 3 ? 0.75 : 0.6);
            ShinyStar(cr, cx + std::sin(a) * w * 0.3, h * 0.55 - std::cos(a) * h * 0.28, w * 0.15,
                      i % 2 ? kGold : Rgb{1, 0.55, 0.3});
        }
        Emblem(cr, number == 16 ? "x3" : "x4", cx, h * 0.64, h * 0.2);
        break;
    }
    case 18:
    case 19:
    {
        const int n = number == 18 ? 3 : 4;
        for (int i = 0; i < n; ++i)
        {
            const double x = w * (n == 3 ? 0.24 + 0.26 * i : 0.2 + 0.2 * i), y = h * (i % 2 ? 0.46 : 0.62);
            Bomb(cr, x, y, w * (n == 3 ? 0.13 : 0.11));
        }
        break;
    }
    case 20:
        // A flawless diamond.
        cairo_save(cr);
        cairo_translate(cr, w * 0.12, h * 0.02);
        DrawGem(cr, {0.55, 0.85, 1}, w * 0.76, h * 0.8);
        cairo_restore(cr);
        break;
    case 21:
    {
        // A puzzle piece.
        const double x = w * 0.26, y = h * 0.24, s = w * 0.48;
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + s * 0.35, y);
        cairo_arc(cr, x + s * 0.5, y - s * 0.05, s * 0.16, kPi * 0.8, kPi * 2.2);
        cairo_line_to(cr, x + s, y);
        cairo_line_to(cr, x + s, y + s * 0.35);
        cairo_arc(cr, x + s + s * 0.05, y + s * 0.5, s * 0.16, -kPi * 0.7, kPi * 0.7);
        cairo_line_to(cr, x + s, y + s);
        cairo_line_to(cr, x, y + s);
        cairo_line_to(cr, x, y + s * 0.65);
        cairo_arc_negative(cr, x + s * 0.1, y + s * 0.5, s * 0.16, kPi * 0.7, -kPi * 0.7);
        cairo_close_path(cr);
        MetalFill(cr, {0.4, 0.8, 0.45}, x, x + s);
        break;
    }
    case 22:
    {
        // A crystal ball on its stand.
        cairo_move_to(cr, w * 0.3, h * 0.82);
        cairo_line_to(cr, w * 0.38, h * 0.66);
        cairo_line_to(cr, w * 0.62, h * 0.66);
        cairo_line_to(cr, w * 0.7, h * 0.82);
        cairo_close_path(cr);
        MetalFill(cr, kBronze, w * 0.3, w * 0.7);
        cairo_new_path(cr);
        cairo_arc(cr, cx, h * 0.42, w * 0.28, 0, 2 * kPi);
        FillWith(cr, cairo_pattern_create_radial(cx - w * 0.1, h * 0.32, 0, cx, h * 0.42, w * 0.28),
                 {{0, {1, 0.95, 1}}, {0.4, {0.75, 0.55, 1}}, {1, {0.35, 0.15, 0.65}}});
        ShinyStar(cr, cx + w * 0.06, h * 0.46, w * 0.07, {1, 1, 0.7});
        break;
    }
    case 23:
    {
        // A wizard's hat with stars.
        cairo_move_to(cr, w * 0.18, h * 0.78);
        cairo_curve_to(cr, w * 0.35, h * 0.7, w * 0.65, h * 0.7, w * 0.82, h * 0.78);
        cairo_line_to(cr, w * 0.66, h * 0.7);
        cairo_curve_to(cr, w * 0.62, h * 0.4, w * 0.7, h * 0.15, w * 0.78, h * 0.06);
        cairo_curve_to(cr, w * 0.55, h * 0.1, w * 0.42, h * 0.4, w * 0.34, h * 0.7);
        cairo_close_path(cr);
        MetalFill(cr, {0.45, 0.3, 0.85}, w * 0.18, w * 0.82);
        ShinyStar(cr, w * 0.5, h * 0.52, w * 0.08, kGold);
        ShinyStar(cr, w * 0.6, h * 0.3, w * 0.05, kGold);
        break;
    }
    case 24:
    {
        // The crown of the supremo.
        cairo_move_to(cr, w * 0.18, h * 0.72);
        cairo_line_to(cr, w * 0.14, h * 0.28);
        cairo_line_to(cr, w * 0.34, h * 0.48);
        cairo_line_to(cr, w * 0.5, h * 0.18);
        cairo_line_to(cr, w * 0.66, h * 0.48);
        cairo_line_to(cr, w * 0.86, h * 0.28);
        cairo_line_to(cr, w * 0.82, h * 0.72);
        cairo_close_path(cr);
        MetalFill(cr, kGold, w * 0.14, w * 0.86);
        const Rgb jewels[3] = {kPieceColors[0], kPieceColors[4], kPieceColors[3]};
        for (int i = 0; i < 3; ++i)
        {
            cairo_arc(cr, w * (0.32 + 0.18 * i), h * 0.62, w * 0.045, 0, 2 * kPi);
            Src(cr, jewels[i]);
            cairo_fill(cr);
        }
        break;
    }
    case 25:
        // The collector's great cup with a star.
        Cup(cr, kGold, w, h);
        ShinyStar(cr, cx, h * 0.34, w * 0.14, {1, 0.4, 0.4});
        break;
    default:
    {
        // A light bulb: the brainiac's bright idea.
        Glow(cr, cx, h * 0.38, w * 0.42, {1, 1, 0.6}, 0.8);
        cairo_arc(cr, cx, h * 0.38, w * 0.24, kPi * 0.8, kPi * 2.2);
        cairo_line_to(cr, cx + w * 0.1, h * 0.66);
        cairo_line_to(cr, cx - w * 0.1, h * 0.66);
        cairo_close_path(cr);
        FillWith(cr, cairo_pattern_create_radial(cx - w * 0.06, h * 0.32, 0, cx, h * 0.4, w * 0.26),
                 {{0, {1, 1, 0.95}}, {1, {1, 0.85, 0.3}}}, FillMode::Keep);
        cairo_set_line_width(cr, 1.5);
        cairo_set_source_rgb(cr, 0.6, 0.45, 0.1);
        cairo_stroke(cr);
        RoundRect(cr, cx - w * 0.11, h * 0.66, w * 0.22, h * 0.14, 3);
        MetalFill(cr, kSilver, cx - w * 0.11, cx + w * 0.11);
        break;
    }
    }
}

void DrawFrame(cairo_t* cr, const Asset& a, int frame, double w, double h)
{
    Rng rng(a.mName);
    const Rgb color = FromHex(a.mColor);
    switch (a.mArt)
    {
    case Art::Body:
    case Art::HugeBody:
        DrawBodyLook(cr, a.mName, w, h, PoseFor(frame, a.mFrames), "");
        break;
    case Art::BodyHilite:
    case Art::HugeHilite:
    {
        // Same creature as its base strip.
        std::string baseName = a.mName;
        baseName.replace(baseName.find("Hilite"), 6, "Base");
        DrawBodyLook(cr, baseName, w, h, PoseFor(frame, a.mFrames), "hilite");
        break;
    }
    case Art::RainbowBody:
        DrawBodyLook(cr, a.mName, w, h, PoseFor(frame, a.mFrames), "rainbow");
        break;
    case Art::Splode:
        DrawSplode(cr, rng, frame, a.mFrames, w, h);
        break;
    case Art::Naked:
        DrawNaked(cr, w, h);
        break;
    case Art::Glimmer:
        DrawGlow(cr, kPieceColors[frame % 8], w, h, 0.5);
        DrawGem(cr, kPieceColors[frame % 8], w, h);
        break;
    case Art::Eyes:
        DrawCellEyes(cr, frame);
        break;
    case Art::AngryEyes:
        DrawAngryEyes(cr);
        break;
    case Art::SleepyEyes:
        DrawSleepyLids(cr);
        break;
    case Art::Wince:
        DrawWince(cr);
        break;
    case Art::Pupils:
    {
        const double r = std::min(w, h) * (0.30 + 0.03 * (frame % 3));
        cairo_arc(cr, w / 2, h / 2, r, 0, 2 * kPi);
        cairo_set_source_rgb(cr, 0.06, 0.04, 0.1);
        cairo_fill(cr);
        cairo_arc(cr, w / 2 - r * 0.35, h / 2 - r * 0.35, r * (frame < 3 ? 0.32 : 0.22), 0, 2 * kPi);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill(cr);
        break;
    }
    case Art::SleepyZ:
        DrawSleepyZ(cr, w, h);
        break;
    case Art::Cheeks:
        DrawPuffedCheeks(cr, w, h);
        break;
    case Art::RosyCheeks:
        DrawBlush(cr, w, h);
        break;
    case Art::Beauty:
        DrawReliefFace(cr);
        break;
    case Art::ColorblindSymbols:
    {
        const double R = std::min(w, h) * 0.4, cx = w / 2, cy = h / 2;
        cairo_new_path(cr);
        switch (frame)
        {
        case 0:
            cairo_arc(cr, cx, cy, R, 0, 2 * kPi);
            break;
        case 1:
            cairo_rectangle(cr, cx - R * 0.85, cy - R * 0.85, R * 1.7, R * 1.7);
            break;
        case 2:
            cairo_move_to(cr, cx, cy - R);
            cairo_line_to(cr, cx + R, cy + R * 0.8);
            cairo_line_to(cr, cx - R, cy + R * 0.8);
            cairo_close_path(cr);
            break;
        case 3:
            StarPath(cr, cx, cy, R, R * 0.45, 5, 0);
            break;
        case 4:
            cairo_move_to(cr, cx, cy - R);
            cairo_line_to(cr, cx + R, cy);
            cairo_line_to(cr, cx, cy + R);
            cairo_line_to(cr, cx - R, cy);
            cairo_close_path(cr);
            break;
        case 5:
            cairo_rectangle(cr, cx - R * 0.3, cy - R, R * 0.6, R * 2);
            cairo_rectangle(cr, cx - R, cy - R * 0.3, R * 2, R * 0.6);
            break;
        default:
            StarPath(cr, cx, cy, R, R * 0.75, 6, 0);
            break;
        }
        cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 0.1, 0.1, 0.15, 0.8);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
        break;
    }
    case Art::MiniMopplets:
        // The target preview's pieces: frame i is the board's colour i.
        DrawCreatureIcon(cr, rng, kBoardColors[frame % 8], w / 2, h / 2, w);
        break;
    case Art::MiniEyes:
        DrawEyePair(cr, w, h, frame % 4);
        break;
    case Art::Lock:
    {
        cairo_set_line_width(cr, w * 0.14);
        cairo_set_source_rgb(cr, 0.72, 0.72, 0.76);
        cairo_arc(cr, w / 2, h * 0.4, w * 0.26, kPi, 2 * kPi);
        cairo_stroke(cr);
        RoundRect(cr, w * 0.1, h * 0.4, w * 0.8, h * 0.55, w * 0.12);
        FillWith(cr, cairo_pattern_create_linear(0, h * 0.4, 0, h),
                 {{0, {0.98, 0.86, 0.4}}, {1, {0.78, 0.55, 0.15}}}, FillMode::Keep);
        cairo_set_line_width(cr, 2);
        cairo_set_source_rgb(cr, 0.45, 0.3, 0.05);
        cairo_stroke(cr);
        cairo_arc(cr, w / 2, h * 0.62, w * 0.08, 0, 2 * kPi);
        cairo_rectangle(cr, w / 2 - w * 0.035, h * 0.62, w * 0.07, h * 0.16);
        cairo_set_source_rgb(cr, 0.3, 0.2, 0.05);
        cairo_fill(cr);
        break;
    }
    case Art::Glint:
    case Art::Sparkle:
        DrawSparkle(cr, a.mLabel == "rainbow" ? Rgb{1, 0.6, 0.9} : Rgb{1, 1, 0.85}, w, h);
        break;
    case Art::Star:
        if (a.mLabel == "ring")
        {
            // Tinted as it turns: a pale star with its caption above it, away from the disc.
            cairo_save(cr);
            cairo_translate(cr, w / 2 - 23, 18);
            DrawStar(cr, {0.98, 0.96, 0.86}, 46, 46, 0);
            cairo_restore(cr);
            Canvas::DrawLabel(cr, "High Score!", w / 2, 10, 14, 1, 1, 0.95, 2);
        }
        else
            DrawStar(cr, color, w, h, 0);
        break;
    case Art::TransitionStar:
        DrawTransitionStar(cr, a.mVariant == 1, w, h);
        break;
    case Art::Ring:
        DrawRing(cr, a, w, h);
        break;
    case Art::Glow:
    {
        if (a.mLabel == "disc")
        {
            // A round stage for a title and a score: a deep disc with a bright rim and a halo.
            DrawGlow(cr, Lighter(color, 0.3), w, h, 0.7);
            const double R = std::min(w, h) * 0.4;
            cairo_arc(cr, w / 2, h / 2, R, 0, 2 * kPi);
            FillWith(cr, cairo_pattern_create_radial(w / 2, h * 0.4, R * 0.1, w / 2, h / 2, R),
                     {{0, Lighter(color, 0.35)}, {1, Darker(color, 0.35)}}, FillMode::Keep);
            cairo_set_line_width(cr, R * 0.06);
            Src(cr, Lighter(color, 0.6));
            cairo_stroke(cr);
            break;
        }
        if (a.mLabel == "light")
        {
            DrawLight(cr, color, w, h);
            break;
        }
        double strength = 1.0;
        if (a.mLabel == "pulse")
            strength = 0.4 + 0.6 * std::sin(kPi * (frame + 1) / (a.mFrames + 1));
        DrawGlow(cr, color, w, h, strength);
        break;
    }
    case Art::Burst:
        DrawBurst(cr, a, rng, frame, w, h);
        break;
    case Art::Spiral:
    {
        const double R = std::min(w, h) / 2;
        for (int arm = 0; arm < 6; ++arm)
        {
            cairo_new_path(cr);
            for (int i = 0; i <= 80; ++i)
            {
                const double t = i / 80.0;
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
        break;
    }
    case Art::Rainbow:
        DrawRainbowArc(cr, a, w, h);
        break;
    case Art::Fuzz:
    {
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        for (int i = 0; i < 9; ++i)
        {
            const double ang = i * 2 * kPi / 9 + rng.Range(-0.2, 0.2);
            cairo_move_to(cr, w / 2, h / 2);
            cairo_line_to(cr, w / 2 + w * 0.45 * std::cos(ang), h / 2 + h * 0.45 * std::sin(ang));
        }
        cairo_set_line_width(cr, 1.6);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
        cairo_stroke(cr);
        break;
    }
    case Art::Dot:
    {
        cairo_arc(cr, w / 2, h / 2, w * 0.42, 0, 2 * kPi);
        FillWith(cr, cairo_pattern_create_radial(w * 0.4, h * 0.35, 0, w / 2, h / 2, w * 0.45),
                 {{0, Lighter(color, 0.7)}, {1, color}});
        break;
    }
    case Art::Button:
        DrawButton(cr, a, frame, w, h);
        break;
    case Art::ArrowButton:
    {
        Asset plain = a;
        plain.mLabel.clear();
        DrawButton(cr, plain, frame, w, h);
        const double s = a.mVariant ? 1 : -1, press = frame == 2 ? 2 : 0;
        cairo_move_to(cr, w / 2, h / 2 + s * h * 0.2 + press);
        cairo_line_to(cr, w / 2 + w * 0.22, h / 2 - s * h * 0.12 + press);
        cairo_line_to(cr, w / 2 - w * 0.22, h / 2 - s * h * 0.12 + press);
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill(cr);
        break;
    }
    case Art::Checkbox:
    {
        RoundRect(cr, 3, 3, w - 6, h - 6, 6);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 2.5);
        cairo_set_source_rgb(cr, 0.2, 0.35, 0.7);
        cairo_stroke(cr);
        if (frame == 1)
        {
            cairo_move_to(cr, w * 0.25, h * 0.5);
            cairo_line_to(cr, w * 0.45, h * 0.72);
            cairo_line_to(cr, w * 0.78, h * 0.28);
            cairo_set_line_width(cr, 4);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_set_source_rgb(cr, 0.2, 0.7, 0.3);
            cairo_stroke(cr);
        }
        break;
    }
    case Art::Check:
        cairo_move_to(cr, w * 0.18, h * 0.52);
        cairo_line_to(cr, w * 0.42, h * 0.78);
        cairo_line_to(cr, w * 0.84, h * 0.22);
        cairo_set_line_width(cr, w * 0.18);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        Src(cr, color);
        cairo_stroke(cr);
        break;
    case Art::DialogBox:
        cairo_translate(cr, 0, kDialogTopMargin);
        DrawPanel(cr, a, w, h - kDialogTopMargin);
        break;
    case Art::ListBox:
        DrawListBox(cr, FromHex(a.mColor));
        break;
    case Art::Panel:
        if (a.mLabel == "display")
            DrawDisplayBox(cr, color, w, h);
        else
            DrawPanel(cr, a, w, h);
        break;
    case Art::Title:
    {
        std::string text = a.mLabel;
        if (text == "menucontext")
        {
            static const char* const kContext[4] = {"Match three in a row!", "Beat the clock!",
                                                    "Relax and play", "Solve the puzzles"};
            text = kContext[frame % 4];
        }
        DrawTitle(cr, text, color, w, h);
        break;
    }
    case Art::ModeTitles:
    {
        static const char* const kModes[5] = {"Vaze Rarudu", "Zen", "Classic", "Speed", "Bonus!"};
        static const uint32_t kModeColors[5] = {0x9A5CE0, 0x4CC26A, 0x3C8CE8, 0xE8504A, 0xF06CB4};
        DrawTitle(cr, kModes[frame % 5], FromHex(kModeColors[frame % 5]), w, h);
        break;
    }
    case Art::Bottle:
        DrawBottle(cr, w, h);
        break;
    case Art::BottleFill:
    {
        RoundRect(cr, 0, 0, w, h, 26);
        FillWith(cr, cairo_pattern_create_linear(0, 0, w, 0),
                 {{0, {0.55, 0.2, 0.75}}, {0.35, {0.85, 0.45, 0.95}}, {1, {0.5, 0.15, 0.7}}});
        for (int i = 0; i < 14; ++i)
        {
            const double x = rng.Range(12, w - 12), y = rng.Range(10, h - 10), r = rng.Range(2, 6);
            cairo_arc(cr, x, y, r, 0, 2 * kPi);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
            cairo_set_line_width(cr, 1.2);
            cairo_stroke(cr);
        }
        break;
    }
    case Art::Cork:
    {
        RoundRect(cr, 4, 2, w - 8, h - 4, 8);
        FillWith(cr, cairo_pattern_create_linear(0, 0, w, 0),
                 {{0, {0.62, 0.42, 0.22}}, {0.4, {0.88, 0.68, 0.42}}, {1, {0.55, 0.36, 0.18}}},
                 FillMode::Keep);
        cairo_set_source_rgb(cr, 0.4, 0.25, 0.1);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        for (int i = 0; i < 18; ++i)
        {
            // One draw per statement keeps the order of draws the same under every compiler.
            const double x = rng.Range(10, w - 10), y = rng.Range(8, h - 8), r = rng.Range(0.8, 1.8);
            cairo_arc(cr, x, y, r, 0, 2 * kPi);
            cairo_set_source_rgba(cr, 0.35, 0.22, 0.1, 0.7);
            cairo_fill(cr);
        }
        break;
    }
    case Art::SpeedBar:
    {
        RoundRect(cr, 2, 2, w - 4, h - 4, h / 2 - 2);
        cairo_set_source_rgb(cr, 0.2, 0.15, 0.35);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.95, 0.85, 0.3);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        break;
    }
    case Art::SpeedBarOverlay:
    {
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, w, 0);
        Stop(g, 0, {0.3, 0.85, 0.35});
        Stop(g, 0.6, {0.98, 0.85, 0.2});
        Stop(g, 1, {0.95, 0.25, 0.2});
        RoundRect(cr, 0, 0, w, h, h / 2);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        RoundRect(cr, 6, 3, w - 12, h * 0.35, h * 0.2);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
        cairo_fill(cr);
        break;
    }
    case Art::Marquee:
    {
        const bool rarudu = a.mLabel == "rarudu";
        const Rgb base = rarudu ? Rgb{0.55, 0.35, 0.85} : Rgb{0.25, 0.5, 0.9};
        RoundRect(cr, -30, -30, w + 20, h + 60, 40);
        FillWith(cr, cairo_pattern_create_linear(0, 0, 0, h),
                 {{0, Lighter(base, 0.3)}, {0.5, base}, {1, Darker(base, 0.2)}}, FillMode::Keep);
        cairo_set_line_width(cr, 6);
        Src(cr, Lighter(base, 0.6));
        cairo_stroke(cr);
        // Soft polka dots for a playful panel.
        for (int i = 0; i < 26; ++i)
        {
            const double x = rng.Range(8, w - 14), y = rng.Range(8, h - 8), r = rng.Range(3, 10);
            cairo_arc(cr, x, y, r, 0, 2 * kPi);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.08);
            cairo_fill(cr);
        }
        if (rarudu)
        {
            // A window onto the gadget below, where the target preview is drawn.
            RoundRect(cr, 70, 196, 124, 124, 14);
            cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
            cairo_fill_preserve(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            cairo_set_line_width(cr, 5);
            cairo_set_source_rgb(cr, 0.98, 0.85, 0.35);
            cairo_stroke(cr);
            RoundRect(cr, 20, 100, 192, 42, 16);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.22);
            cairo_fill(cr);
            break;
        }
        // A glass pane over x 27 to 202, where the Zen screen's light bars rise under the panel; in the
        // other modes the level's scene shows dimly through it.
        RoundRect(cr, 22, 8, 186, 584, 18);
        cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
        cairo_fill_preserve(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        FillWith(cr, cairo_pattern_create_linear(22, 0, 208, 0),
                 {{0, {1, 1, 1}, 0.16}, {0.3, {1, 1, 1}, 0.04}, {0.7, {1, 1, 1}, 0}, {1, {1, 1, 1}, 0.1}},
                 FillMode::Keep);
        cairo_set_line_width(cr, 3);
        Src(cr, Lighter(base, 0.5));
        cairo_stroke(cr);
        Canvas::DrawLabel(cr, "Score", 116, 90, 22, 1, 0.88, 0.35, 2);
        // Score window: the score is drawn right-aligned at x 194 inside (36, 113, 160, 36).
        RoundRect(cr, 28, 106, 176, 50, 12);
        cairo_set_source_rgb(cr, 0.08, 0.06, 0.18);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 3);
        Src(cr, Lighter(base, 0.5));
        cairo_stroke(cr);
        // Label plate under the mode title, and the niche the bottle stands in.
        RoundRect(cr, 20, 164, 192, 38, 16);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.22);
        cairo_fill(cr);
        RoundRect(cr, 12, 300, 212, 248, 30);
        cairo_set_source_rgba(cr, 0.05, 0.05, 0.2, 0.25);
        cairo_fill(cr);
        // A window onto the hint button and its glow, drawn under the panel: centred at (115, 272), and
        // 93 lower in the bonus game, which has no bottle.
        cairo_new_sub_path(cr);
        cairo_arc(cr, 115, 272, 50, kPi, 2 * kPi);
        cairo_arc(cr, 115, 365, 50, 0, kPi);
        cairo_close_path(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_fill_preserve(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_set_line_width(cr, 4);
        Src(cr, Lighter(base, 0.5));
        cairo_stroke(cr);
        for (int i = 0; i < 2; ++i)
        {
            cairo_save(cr);
            cairo_translate(cr, 22 + i * 170, 226);
            DrawStar(cr, {0.98, 0.85, 0.35}, 26, 26, 0.2 * i);
            cairo_restore(cr);
        }
        break;
    }
    case Art::Border:
    {
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        // The board's frame is drawn 26 left and 28 above the 480 x 480 board.
        const bool board = a.mLabel == "board";
        RoundRect(cr, 0, 0, w, h, 30);
        if (board)
            RoundRect(cr, 26, 28, 480, 480, 10);
        else if (a.mLabel == "demo")
            RoundRect(cr, (w - 327) / 2, (h - 327) / 2, 327, 327, 8); // the demonstration's clip
        else
            RoundRect(cr, 10, 10, w - 20, h - 20, 16);
        FillWith(cr, cairo_pattern_create_linear(0, 0, w, h), {{0, {0.7, 0.85, 1}}, {1, {0.3, 0.45, 0.85}}});
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        RoundRect(cr, 1.5, 1.5, w - 3, h - 3, 29);
        cairo_set_line_width(cr, 3);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
        cairo_stroke(cr);
        if (board)
        {
            RoundRect(cr, 24.5, 26.5, 483, 483, 11);
            cairo_set_line_width(cr, 3);
            cairo_set_source_rgba(cr, 0.1, 0.15, 0.4, 0.7);
            cairo_stroke(cr);
            for (int i = 0; i < 4; ++i)
            {
                cairo_save(cr);
                cairo_translate(cr, i % 2 ? w - 30 : 2, i / 2 ? h - 30 : 2);
                DrawStar(cr, {0.98, 0.85, 0.35}, 28, 28, 0.3 * i);
                cairo_restore(cr);
            }
        }
        break;
    }
    case Art::Digits:
    case Art::DigitsOutline:
        for (int d = 0; d < 10; ++d)
            DrawDigit(cr, d, d * w / 10, 0, w / 10, h, color, a.mArt == Art::DigitsOutline);
        break;
    case Art::ScoreUp:
        if (a.mLabel == "zaru")
        {
            // Frame f stands for f - 1 scrambles; the first frame, one below none, also reads 0.
            const std::string s(1, static_cast<char>('0' + std::max(0, frame - 1)));
            Canvas::DrawLabel(cr, s, w / 2, h / 2, h * 0.8, 1, 0.88, 0.3, h * 0.06);
        }
        else
            DrawDigit(cr, frame, 0, 0, w, h, {1, 1, 1}, false);
        break;
    case Art::Backdrop:
        Scenery::DrawLevel(cr, rng, a.mVariant, w, h);
        break;
    case Art::MenuBackground:
        if (a.mLabel == "title")
        {
            Scenery::DrawTitleGround(cr, rng, w, h);
            // The crowd stands on the stage in two groups, clear of the bar and of the play button
            // (307, 428)-(493, 524).
            for (int i = 0; i < 8; ++i)
            {
                const double x = i < 4 ? 52 + i * 66 : w - 52 - (7 - i) * 66;
                DrawCreatureIcon(cr, rng, kPieceColors[i], x, h - 62 - 18 * ((i + 1) % 2), 96);
            }
        }
        else
        {
            Scenery::DrawMenuGround(cr, rng, w, h);
            DrawTitle(cr, "Mopplet Prime", {0.98, 0.6, 0.2}, w, 130);
            // Pieces peek out from the corners, clear of the buttons.
            DrawCreatureIcon(cr, rng, kPieceColors[0], 40, 40, 80);
            DrawCreatureIcon(cr, rng, kPieceColors[4], w - 40, 40, 80);
            DrawCreatureIcon(cr, rng, kPieceColors[3], 48, h - 40, 72);
        }
        break;
    case Art::Doors:
    {
        // Two door halves: the top region (0, 0, 493, 254) and the bottom one (0, 255, 493, 241).
        for (int half = 0; half < 2; ++half)
        {
            const double y = half ? 255 : 0, hh = half ? 241 : 254;
            cairo_save(cr);
            RoundRect(cr, 2, y + 2, w - 4, hh - 4, 18);
            cairo_clip_preserve(cr);
            FillWith(cr, cairo_pattern_create_linear(0, y, 0, y + hh),
                     {{0, half ? Rgb{0.3, 0.36, 0.8} : Rgb{0.5, 0.6, 0.98}},
                      {1, half ? Rgb{0.22, 0.26, 0.65} : Rgb{0.32, 0.4, 0.85}}});
            // Candy stripes.
            for (double x = -hh; x < w; x += 44)
            {
                cairo_move_to(cr, x, y + hh);
                cairo_line_to(cr, x + hh, y);
                cairo_line_to(cr, x + hh + 18, y);
                cairo_line_to(cr, x + 18, y + hh);
                cairo_close_path(cr);
            }
            cairo_set_source_rgba(cr, 1, 1, 1, 0.08);
            cairo_fill(cr);
            cairo_restore(cr);
            RoundRect(cr, 2, y + 2, w - 4, hh - 4, 18);
            cairo_set_line_width(cr, 5);
            cairo_set_source_rgb(cr, 0.9, 0.93, 1);
            cairo_stroke(cr);
            // The meeting edge: a golden rail with rivets.
            const double edge = half ? y + 8 : y + hh - 16;
            RoundRect(cr, 10, edge, w - 20, 10, 5);
            cairo_set_source_rgb(cr, 0.98, 0.8, 0.3);
            cairo_fill(cr);
            for (int r = 0; r < 9; ++r)
            {
                cairo_arc(cr, 30 + r * (w - 60) / 8, edge + 5, 2.5, 0, 2 * kPi);
                cairo_set_source_rgb(cr, 0.7, 0.5, 0.1);
                cairo_fill(cr);
            }
            for (int k = 0; k < 3; ++k)
            {
                cairo_save(cr);
                const double size = k == 1 ? 70 : 40;
                cairo_translate(cr, w / 2 + (k - 1) * 150 - size / 2,
                                y + hh / 2 - size / 2 + (half ? 10 : -10));
                DrawStar(cr, {0.98, 0.85, 0.3}, size, size, 0.15 * (k - 1));
                cairo_restore(cr);
            }
        }
        break;
    }
    case Art::Charm:
    {
        // Six charm shapes; the gold and rainbow sets share the plain set's silhouette.
        const double R = std::min(w, h) * 0.42, cx = w / 2, cy = h / 2;
        cairo_new_path(cr);
        switch (frame % 6)
        {
        case 0:
            cairo_move_to(cr, cx, cy + R);
            cairo_curve_to(cr, cx - R * 1.4, cy - R * 0.2, cx - R * 0.5, cy - R * 1.3, cx, cy - R * 0.4);
            cairo_curve_to(cr, cx + R * 0.5, cy - R * 1.3, cx + R * 1.4, cy - R * 0.2, cx, cy + R);
            break;
        case 1:
            StarPath(cr, cx, cy, R, R * 0.45, 5, 0);
            break;
        case 2:
            cairo_arc(cr, cx, cy, R, 0.6, 2 * kPi - 0.6);
            cairo_arc_negative(cr, cx + R * 0.4, cy, R * 0.75, 2 * kPi - 1.0, 1.0);
            break;
        case 3:
            cairo_move_to(cr, cx, cy - R);
            cairo_line_to(cr, cx + R * 0.8, cy);
            cairo_line_to(cr, cx, cy + R);
            cairo_line_to(cr, cx - R * 0.8, cy);
            break;
        case 4:
            for (int p = 0; p < 4; ++p)
                cairo_arc(cr, cx + R * 0.45 * std::cos(p * kPi / 2), cy + R * 0.45 * std::sin(p * kPi / 2),
                          R * 0.5, 0, 2 * kPi),
                    cairo_close_path(cr);
            break;
        default:
            cairo_arc(cr, cx, cy, R, 0, 2 * kPi);
            break;
        }
        cairo_close_path(cr);
        // A polished edge round the shape (under the fill, so overlapping lobes show no seams) and a
        // glint; every set has the same outline, so the shared alpha fits all.
        const Rgb rim = a.mVariant == 1 ? Rgb{0.55, 0.35, 0.05}
                                        : (a.mVariant == 2 ? Rgb{0.35, 0.2, 0.45} : Rgb{0.38, 0.4, 0.48});
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_width(cr, 4);
        Src(cr, rim, 0.9);
        cairo_stroke_preserve(cr);
        cairo_pattern_t* g = cairo_pattern_create_linear(cx - R, cy - R, cx + R, cy + R);
        if (a.mVariant == 1)
        {
            Stop(g, 0, {1, 0.95, 0.6});
            Stop(g, 1, {0.85, 0.6, 0.1});
        }
        else if (a.mVariant == 2)
            for (int i = 0; i < 6; ++i)
                Stop(g, i / 5.0, kPieceColors[i]);
        else
        {
            Stop(g, 0, {1, 1, 1});
            Stop(g, 1, {0.7, 0.7, 0.72});
        }
        cairo_set_source(cr, g);
        cairo_save(cr);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(g);
        cairo_clip(cr);
        cairo_translate(cr, cx - R * 0.35, cy - R * 0.45);
        cairo_scale(cr, R * 0.32, R * 0.18);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
        cairo_fill(cr);
        cairo_restore(cr);
        break;
    }
    case Art::SliderBar:
    {
        // A sunken groove in the kit's teal, with end caps where the thumb stops.
        RoundRect(cr, 1, h * 0.22, w - 2, h * 0.56, h * 0.28);
        FillWith(cr, cairo_pattern_create_linear(0, h * 0.22, 0, h * 0.78),
                 {{0, {0.05, 0.05, 0.2}}, {1, {0.2, 0.28, 0.5}}}, FillMode::Keep);
        cairo_set_line_width(cr, 1.5);
        Src(cr, Lighter(FromHex(0x2EC4C0), 0.3));
        cairo_stroke(cr);
        for (int i = 1; i < 10; ++i)
        {
            const double x = 17.5 + i * (w - 35) / 10;
            cairo_move_to(cr, x, h * 0.4);
            cairo_line_to(cr, x, h * 0.6);
        }
        cairo_set_line_width(cr, 1);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
        cairo_stroke(cr);
        break;
    }
    case Art::SliderThumb:
    {
        // A glossy golden knob with grip lines, lit from the top like the buttons.
        RoundRect(cr, 2, 3, w - 4, h - 4, h * 0.4);
        cairo_set_source_rgba(cr, 0, 0, 0.1, 0.35);
        cairo_fill(cr);
        RoundRect(cr, 2, 1, w - 4, h - 4, h * 0.4);
        FillWith(cr, cairo_pattern_create_linear(0, 1, 0, h - 3),
                 {{0, {1, 0.93, 0.6}}, {0.5, {0.98, 0.75, 0.25}}, {1, {0.8, 0.5, 0.1}}}, FillMode::Keep);
        cairo_set_line_width(cr, 1.5);
        cairo_set_source_rgb(cr, 0.5, 0.3, 0.05);
        cairo_stroke(cr);
        for (int i = -1; i <= 1; ++i)
        {
            cairo_move_to(cr, w / 2 + i * 4, h * 0.3);
            cairo_line_to(cr, w / 2 + i * 4, h * 0.65);
        }
        cairo_set_line_width(cr, 1.2);
        cairo_set_source_rgba(cr, 0.5, 0.3, 0.05, 0.7);
        cairo_stroke(cr);
        break;
    }
    case Art::Trophy:
        DrawTrophy(cr, rng, a.mVariant ? a.mVariant : frame + 1, w, h);
        break;
    case Art::Glasses:
    {
        const Rgb c = kPieceColors[a.mVariant % 8];
        const bool round = a.mVariant % 2 == 0;
        for (int side = 0; side < 2; ++side)
        {
            const double cx = side ? w * 0.72 : w * 0.28;
            if (round)
                cairo_arc(cr, cx, h / 2, h * 0.38, 0, 2 * kPi);
            else
                RoundRect(cr, cx - w * 0.2, h * 0.15, w * 0.4, h * 0.65, 5);
            cairo_set_source_rgba(cr, 0.7, 0.9, 1, a.mVariant > 6 ? 0.75 : 0.3);
            if (a.mVariant > 6)
                cairo_set_source_rgba(cr, 0.1, 0.1, 0.15, 0.85);
            cairo_fill_preserve(cr);
            cairo_set_line_width(cr, 3);
            Src(cr, c);
            cairo_stroke(cr);
        }
        cairo_move_to(cr, w * 0.42, h * 0.42);
        cairo_curve_to(cr, w * 0.46, h * 0.3, w * 0.54, h * 0.3, w * 0.58, h * 0.42);
        cairo_set_line_width(cr, 3);
        Src(cr, c);
        cairo_stroke(cr);
        break;
    }
    case Art::Candy:
    {
        // A soft halo of rays; the menu turns it slowly behind each mode button.
        const double R = std::min(w, h) / 2;
        for (int i = 0; i < 12; ++i)
        {
            const double ang = i * 2 * kPi / 12;
            cairo_move_to(cr, w / 2, h / 2);
            cairo_arc(cr, w / 2, h / 2, R, ang - 0.12, ang + 0.12);
            cairo_close_path(cr);
        }
        FillWith(cr, cairo_pattern_create_radial(w / 2, h / 2, R * 0.2, w / 2, h / 2, R),
                 {{0, {1, 1, 1}, 0.9}, {1, {1, 1, 1}, 0}});
        break;
    }
    case Art::ModeCard:
    {
        // The mode's label over its button: a creature and the mode's name on a ribbon.
        DrawCreatureIcon(cr, rng, kPieceColors[(a.mVariant * 3 + 4) % 8], w / 2, h * 0.4, h * 0.72);
        RoundRect(cr, w * 0.08, h * 0.72, w * 0.84, h * 0.24, h * 0.1);
        Src(cr, color);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 2.5);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_stroke(cr);
        double size = h * 0.16;
        cairo_save(cr);
        Canvas::SelectLabelFont(cr, size);
        cairo_text_extents_t ext;
        cairo_text_extents(cr, a.mLabel.c_str(), &ext);
        cairo_restore(cr);
        if (ext.width > w * 0.76)
            size *= w * 0.76 / ext.width;
        Canvas::DrawLabel(cr, a.mLabel, w / 2, h * 0.84, size, 1, 1, 1, 1.5);
        break;
    }
    case Art::Arrow:
    {
        // The hint's four frames are its directions (up, right, down, left); other strips glow in turn.
        const bool hint = a.mLabel == "hint";
        const double t = a.mFrames > 1 && !hint ? frame / double(a.mFrames) : 0;
        cairo_save(cr);
        cairo_translate(cr, w / 2, h / 2);
        if (a.mLabel == "update")
            cairo_rotate(cr, kPi);
        if (a.mLabel == "zaru")
        {
            // Drawn left of the scramble button and mirrored right of it: it points at the button
            // and nudges toward it over the frames.
            cairo_translate(cr, (frame - 2) * w * 0.05, 0);
            cairo_rotate(cr, -kPi / 2);
            cairo_scale(cr, 0.85, 0.85);
        }
        if (hint)
        {
            static const double kTurns[4] = {kPi, -kPi / 2, 0, kPi / 2};
            cairo_rotate(cr, kTurns[frame % 4]);
        }
        cairo_move_to(cr, 0, h * 0.4);
        cairo_line_to(cr, w * 0.36, 0);
        cairo_line_to(cr, w * 0.14, 0);
        cairo_line_to(cr, w * 0.14, -h * 0.4);
        cairo_line_to(cr, -w * 0.14, -h * 0.4);
        cairo_line_to(cr, -w * 0.14, 0);
        cairo_line_to(cr, -w * 0.36, 0);
        cairo_close_path(cr);
        const double glow = a.mFrames > 1 && !hint ? 0.6 + 0.4 * std::sin(t * 2 * kPi) : 1;
        cairo_set_source_rgba(cr, 1, 0.85 * glow + 0.15, 0.25, 1);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 2);
        cairo_set_source_rgb(cr, 0.5, 0.25, 0.05);
        cairo_stroke(cr);
        cairo_restore(cr);
        break;
    }
    case Art::Squeezer:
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
        break;
    }
    case Art::ZenPop:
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
        break;
    }
    case Art::ZenBody:
    {
        // A landed piece, settled flat as the pile's pieces lie (55 by 28 about its centre); the picture
        // draws its eyes 15 right of and 5 above this picture's corner, so the face sits in its lower
        // middle.
        Pose pose;
        pose.sx = 52.0 / 35;
        DrawBodyAt(cr, "textures\\zens\\zen", pose, 35, w / 2 - 1, h / 2, a.mLabel);
        break;
    }
    case Art::Cursor:
    {
        // Frames: arrow, wait, hand, I-beam, grabbing hand; the demo strip shows grab and point.
        int kind = frame;
        if (a.mLabel == "demo")
        {
            kind = frame == 0 ? 4 : 2;
            // The tutorial's pointer, half as large again so it reads on the board, its hot spot where
            // the screen places it: the fist's middle at (32, 15), the fingertip at (20, 10).
            cairo_translate(cr, kind == 4 ? 32 : 20, kind == 4 ? 15 : 10);
            cairo_scale(cr, 1.5, 1.5);
            if (kind == 4)
                cairo_translate(cr, -2, -9);
        }
        else
        {
            cairo_translate(cr, w / 2, h / 2 - 3);
        }
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_new_path(cr);
        if (kind == 0)
        {
            cairo_move_to(cr, 0, 0);
            cairo_line_to(cr, 0, 22);
            cairo_line_to(cr, 5, 17);
            cairo_line_to(cr, 9, 26);
            cairo_line_to(cr, 13, 24);
            cairo_line_to(cr, 9, 15);
            cairo_line_to(cr, 16, 15);
            cairo_close_path(cr);
        }
        else if (kind == 1)
        {
            cairo_move_to(cr, -8, -12);
            cairo_line_to(cr, 8, -12);
            cairo_line_to(cr, 0, 0);
            cairo_line_to(cr, 8, 12);
            cairo_line_to(cr, -8, 12);
            cairo_line_to(cr, 0, 0);
            cairo_close_path(cr);
        }
        else if (kind == 3)
        {
            cairo_rectangle(cr, -1.5, -11, 3, 22);
            cairo_rectangle(cr, -6, -12, 12, 3);
            cairo_rectangle(cr, -6, 9, 12, 3);
        }
        else
        {
            // A round paw: palm and fingers, the pointing one raised for the hand with its tip
            // on the hot spot.
            if (kind == 2)
                cairo_translate(cr, 4.75, 10);
            cairo_arc(cr, 2, 10, 9, 0, 2 * kPi);
            for (int f = 0; f < 4; ++f)
            {
                const double fx = -5 + f * 4.5, up = (kind == 2 && f == 0) ? 14 : (kind == 4 ? 4 : 7);
                cairo_new_sub_path(cr);
                RoundRect(cr, fx - 2, 8 - up - 4, 4.5, up + 6, 2.2);
            }
        }
        // A soft shadow in rings, a dark rim, then the shape lit from the top left: a sky-blue
        // arrow and I-beam, a warm paw for the hands, a golden hourglass.
        cairo_path_t* shape = cairo_copy_path(cr);
        cairo_new_path(cr);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        for (int ring = 4; ring >= 1; --ring)
        {
            cairo_save(cr);
            cairo_translate(cr, 1.5, 2.5);
            cairo_append_path(cr, shape);
            cairo_set_line_width(cr, ring * 1.5);
            cairo_set_source_rgba(cr, 0, 0, 0.1, 0.08);
            cairo_stroke_preserve(cr);
            cairo_fill(cr);
            cairo_restore(cr);
        }
        cairo_append_path(cr, shape);
        cairo_set_line_width(cr, 3);
        cairo_set_source_rgb(cr, 0.1, 0.08, 0.22);
        cairo_stroke_preserve(cr);
        const Rgb light = kind == 1 ? Rgb{1, 0.92, 0.55}
                                    : (kind == 2 || kind == 4 ? Rgb{1, 0.9, 0.78} : Rgb{0.92, 0.97, 1});
        const Rgb deep = kind == 1 ? Rgb{0.95, 0.62, 0.15}
                                   : (kind == 2 || kind == 4 ? Rgb{0.98, 0.66, 0.5} : Rgb{0.45, 0.7, 1});
        double x0, y0, x1, y1;
        cairo_fill_extents(cr, &x0, &y0, &x1, &y1);
        FillWith(cr, cairo_pattern_create_linear(x0, y0, x1, y1), {{0, light}, {1, deep}});
        cairo_append_path(cr, shape);
        cairo_path_destroy(shape);
        cairo_set_line_width(cr, 1);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
        cairo_stroke(cr);
        break;
    }
    case Art::SadCreature:
        if (a.mVariant == 0)
            DrawSadCreature(cr, rng, w);
        else if (a.mVariant == 1)
            DrawSadTears(cr);
        else
            DrawSadBlink(cr);
        break;
    case Art::Logo:
    {
        // The name big on top, "PRIME" on a ribbon under it, a piece hugging each end of the ribbon.
        DrawTitle(cr, "Mopplet", {0.98, 0.6, 0.2}, w, h * 0.66);
        const double top = h * 0.64, bottom = h * 0.88, left = w * 0.24, right = w * 0.76;
        for (int side = 0; side < 2; ++side)
        {
            // The folded tails behind the band.
            const double s = side ? 1 : -1, x = side ? right : left;
            cairo_move_to(cr, x - s * 10, top + 10);
            cairo_line_to(cr, x + s * 44, top + 10);
            cairo_line_to(cr, x + s * 30, (top + bottom) / 2 + 10);
            cairo_line_to(cr, x + s * 44, bottom + 10);
            cairo_line_to(cr, x - s * 10, bottom + 10);
            cairo_close_path(cr);
            cairo_set_source_rgb(cr, 0.62, 0.12, 0.2);
            cairo_fill_preserve(cr);
            cairo_set_line_width(cr, 2);
            cairo_set_source_rgb(cr, 0.35, 0.05, 0.1);
            cairo_stroke(cr);
        }
        cairo_move_to(cr, left, top);
        cairo_curve_to(cr, w * 0.4, top - 8, w * 0.6, top - 8, right, top);
        cairo_line_to(cr, right, bottom);
        cairo_curve_to(cr, w * 0.6, bottom - 8, w * 0.4, bottom - 8, left, bottom);
        cairo_close_path(cr);
        FillWith(cr, cairo_pattern_create_linear(0, top, 0, bottom),
                 {{0, {1, 0.45, 0.5}}, {0.5, {0.92, 0.22, 0.32}}, {1, {0.7, 0.12, 0.22}}}, FillMode::Keep);
        cairo_set_line_width(cr, 2.5);
        cairo_set_source_rgb(cr, 0.35, 0.05, 0.1);
        cairo_stroke(cr);
        Canvas::DrawLabel(cr, "PRIME", w / 2, (top + bottom) / 2 - 3, (bottom - top) * 0.62, 1, 0.95, 0.7, 3);
        DrawCreatureIcon(cr, rng, kPieceColors[6], left - 40, bottom - 18, 104);
        DrawCreatureIcon(cr, rng, kPieceColors[4], right + 40, bottom - 18, 104);
        for (int i = 0; i < 6; ++i)
        {
            const double x = rng.Range(w * 0.1, w * 0.9), y = rng.Range(4, h * 0.2), r = rng.Range(6, 11);
            StarPath(cr, x, y, r, r * 0.2, 4, 0);
            cairo_set_source_rgba(cr, 1, 1, 0.9, 0.9);
            cairo_fill(cr);
        }
        break;
    }
    case Art::LoadBar:
    {
        RoundRect(cr, 1, 1, w - 2, h - 2, h / 2 - 1);
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, w, 0);
        for (int i = 0; i < 6; ++i)
            Stop(g, i / 5.0, kPieceColors[i]);
        cairo_set_source(cr, g);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(g);
        cairo_set_line_width(cr, 2);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
        cairo_stroke(cr);
        RoundRect(cr, 8, 4, w - 16, h * 0.35, h * 0.18);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.4);
        cairo_fill(cr);
        break;
    }
    case Art::HowToPlay:
    {
        Scenery::DrawMenuGround(cr, rng, w, h);
        DrawTitle(cr, "How to Play", {0.3, 0.6, 0.95}, w, 76);
        // The demonstration board plays in the middle, inside the frame the screen draws round
        // (214, 78)-(586, 450); a dark backing with faint cells makes its pieces stand out.
        RoundRect(cr, 230, 94, 340, 340, 18);
        cairo_set_source_rgba(cr, 0.08, 0.1, 0.28, 0.7);
        cairo_fill(cr);
        DrawFaintCells(cr, 240, 104, 4, 80, 3, 12);
        // The rules on two panels beside it.
        static const char* const kLeft[] = {"Drag a row", "or a column:", "it slides and", "wraps round.",
                                            "",           "Let go and",   "it snaps into", "place."};
        static const char* const kRight[] = {"Line up three", "or more of one", "colour to",  "pop them!", "",
                                             "Pops fill",     "the bottle:",    "fill it to", "level up!"};
        const struct
        {
            double x;
            const char* const* lines;
            int count;
        } panels[] = {{18, kLeft, 8}, {596, kRight, 9}};
        for (const auto& panel : panels)
        {
            RoundRect(cr, panel.x, 118, 186, 316, 20);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.82);
            cairo_fill_preserve(cr);
            cairo_set_line_width(cr, 4);
            cairo_set_source_rgb(cr, 0.3, 0.55, 0.9);
            cairo_stroke(cr);
            const double top = 276 - (panel.count - 1) * 16;
            for (int i = 0; i < panel.count; ++i)
                Canvas::DrawLabel(cr, panel.lines[i], panel.x + 93, top + i * 32, 19, 0.15, 0.2, 0.45, 0);
        }
        // Three of one colour in a row, between the board and the buttons.
        for (int i = 0; i < 3; ++i)
            DrawCreatureIcon(cr, rng, kPieceColors[4], 330 + i * 60, 494, 54);
        Canvas::DrawLabel(cr, "Pop!", 530, 494, 28, 1, 0.85, 0.3, 2.5);
        break;
    }
    case Art::Room:
        Scenery::DrawTrophyRoom(cr, w, h);
        break;
    case Art::NoMovesSign:
        DrawNoMovesSign(cr, a, w, h);
        break;
    case Art::HallBack:
        Scenery::DrawHallBack(cr, rng, w, h);
        break;
    case Art::HallFront:
    {
        Scenery::DrawHallFront(cr, w, h);
        // The heading hangs from the valance, above the first table's title at y 202.
        cairo_save(cr);
        cairo_translate(cr, w / 2 - 230, 44);
        DrawTitle(cr, a.mLabel, FromHex(kHallGold), 460, 96);
        cairo_restore(cr);
        break;
    }
    case Art::RaruduGadget:
    {
        // Drawn at (1, 123) under the side panel: the target preview's backing, its 6 x 6 cells
        // 18 apart with the first cell's left edge at x 74 and top at y 80 here.
        RoundRect(cr, 0, 0, w, h, 20);
        FillWith(cr, cairo_pattern_create_linear(0, 0, 0, h),
                 {{0, {0.12, 0.1, 0.3}}, {1, {0.2, 0.15, 0.42}}});
        DrawFaintCells(cr, 74, 80, 6, 18, 1, 4);
        break;
    }
    case Art::StarButton:
    {
        const double grow = frame == 1 ? 1.0 : (frame == 2 ? 0.9 : 0.95);
        cairo_save(cr);
        cairo_translate(cr, w * (1 - grow) / 2, h * (1 - grow) / 2);
        DrawStar(cr, frame == 1 ? Rgb{1, 1, 1} : Rgb{0.92, 0.92, 0.95}, w * grow, h * grow, 0);
        cairo_restore(cr);
        break;
    }
    }
}
} // namespace

Picture PictureArt::Render(const Asset& a)
{
    Canvas canvas(a.Width(), a.Height());
    cairo_t* cr = canvas.Cr();
    for (int f = 0; f < a.mFrames; ++f)
    {
        cairo_save(cr);
        const double ox = a.mKind == Kind::StripVertical ? 0 : f * a.mFrameWidth;
        const double oy = a.mKind == Kind::StripVertical ? f * a.mFrameHeight : 0;
        cairo_rectangle(cr, ox, oy, a.mFrameWidth, a.mFrameHeight);
        cairo_clip(cr);
        cairo_translate(cr, ox, oy);
        DrawFrame(cr, a, f, a.mFrameWidth, a.mFrameHeight);
        cairo_restore(cr);
    }
    return canvas.ToPicture();
}

} // namespace assetgen
