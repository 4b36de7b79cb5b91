/*
 * Draws the game's trophies with cairo, one picture per number, each on a small plinth. DrawTrophy
 * lays down a glow, moves the coordinates to the trophy's stand, draws the plinth and then hands
 * over to the one routine that its switch picks. Those routines measure in fractions of the
 * frame's width and height and paint back to front, so later shapes hide the loose ends of earlier
 * ones. They share the cairo context, whose current path, line width, caps and joins carry over
 * from call to call until DrawTrophy restores it. The place and stand tables set where a trophy
 * sits on the shelf, and ShelfCentreX works out its middle from both.
 */
#include "tools/assetgen/TrophyArt.h"

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/CreatureArt.h"
#include "tools/assetgen/EffectArt.h"
#include "tools/assetgen/Paint.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace assetgen
{

namespace
{
// Trophies: each its own object standing on a little plinth, readable at 96 pixels.
const Rgb kGold{0.98, 0.78, 0.22}, kSilver{0.82, 0.85, 0.92}, kBronze{0.86, 0.55, 0.3};

// Paints the path the caller has just built, then outlines it. x0 and x1 should be the shape's
// left and right edges, since the highlight falls 35% of the way between them: for the cup in a
// 96-pixel frame, 23 to 73, that is about x 40. Both gradient ends have y 0, so the shade changes
// only from side to side.
void MetalFill(cairo_t* cr, Rgb metal, double x0, double x1)
{
    // The path must outlive the fill, because the stroke below outlines the same shape.
    FillWith(cr, cairo_pattern_create_linear(x0, 0, x1, 0),
             {{0, Darker(metal, 0.25)}, {0.35, Lighter(metal, 0.55)}, {0.6, metal}, {1, Darker(metal, 0.35)}},
             FillMode::Keep);
    cairo_set_line_width(cr, 1.6);
    Src(cr, Darker(metal, 0.55));
    // Stroking also empties the path, so the caller's next shape starts afresh.
    cairo_stroke(cr);
}

// The top edge at h * 0.84 is the height the cup's foot stands on, and the bottom at h * 0.96 is
// the fixed point DrawTrophy scales about. Change either here and those must follow.
void Plinth(cairo_t* cr, double w, double h)
{
    RoundRect(cr, w * 0.22, h * 0.84, w * 0.56, h * 0.12, 3);
    FillWith(cr, cairo_pattern_create_linear(0, h * 0.84, 0, h * 0.96),
             {{0, {0.55, 0.32, 0.2}}, {1, {0.3, 0.16, 0.1}}});
    RoundRect(cr, w * 0.36, h * 0.87, w * 0.28, h * 0.05, 1.5);
    Src(cr, kGold);
    cairo_fill(cr);
}

// The handles go first as full rings, and the body then covers their inner parts. Their centres
// lie at 0.23 and 0.77 of the width, almost on the rim's ends at 0.24 and 0.76.
void Cup(cairo_t* cr, Rgb metal, double w, double h)
{
    for (int side = 0; side < 2; ++side)
    {
        const double s = side ? 1 : -1;
        // cairo_arc draws a line from any current point to its start, so the path is emptied
        // first.
        cairo_new_path(cr);
        cairo_arc(cr, w / 2 + s * w * 0.27, h * 0.32, w * 0.1, 0, 2 * kPi);
        cairo_set_line_width(cr, w * 0.045);
        Src(cr, Darker(metal, 0.2));
        cairo_stroke(cr);
    }
    // One closed outline: along the rim, down the right of the bowl and stem to the foot, then
    // back up the left as a mirror image.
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

// The ribbon hangs from the top of the frame and the disc is painted over its lower end. Heights
// follow h but the radii follow w, so the disc stays round in a frame that isn't square.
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
    // A thinner ring inside the edge, drawn after MetalFill because that call has used up the
    // disc's own path.
    cairo_arc(cr, w / 2, h * 0.58, w * 0.19, 0, 2 * kPi);
    cairo_set_line_width(cr, 1.2);
    Src(cr, Darker(metal, 0.4), 0.7);
    cairo_stroke(cr);
}

// The last argument is a fixed 12% of the size, so it keeps its proportion to the lettering.
void Emblem(cairo_t* cr, const std::string& text, double cx, double cy, double size)
{
    Canvas::DrawLabel(cr, text, cx, cy, size, 1, 1, 1, size * 0.12);
}

// The gradient's bright centre is set up and to the left by 0.3 of the radius, as if lit from
// there. The round joins keep the outline from spiking at the sharp tips, and the setting stays on
// the context afterwards.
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

// Painted in the order fuse, spark, body, cap. The fuse starts inside the body's circle, so the
// body hides its root and the cap sits on top of that spot.
void Bomb(cairo_t* cr, double cx, double cy, double r)
{
    cairo_move_to(cr, cx + r * 0.5, cy - r * 0.8);
    cairo_curve_to(cr, cx + r * 0.9, cy - r * 1.4, cx + r * 1.3, cy - r * 1.0, cx + r * 1.2, cy - r * 1.5);
    // The floor of 1.5 takes over for a radius under 10, where 0.15 of it would make too thin a
    // line.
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

// Medals for popping a group of seven and one of eight.
void DrawGroupMedal(cairo_t* cr, int number, double w, double h)
{
    const double cx = w / 2;
    // With the height cut to 0.95 the disc's centre comes to 0.58 * 0.95 = 0.551 of the frame,
    // which is where the number is centred below. In a square frame the disc then ends at about
    // 0.80, just above the plinth.
    Medal(cr, number == 1 ? kSilver : kGold, number == 1 ? Rgb{0.3, 0.55, 0.95} : Rgb{0.9, 0.3, 0.35}, w,
          h * 0.95);
    Emblem(cr, number == 1 ? "7" : "8", cx, h * 0.55, h * 0.28);
}

// A bingo card with one colour popped right across it.
void DrawBingoCard(cairo_t* cr, double w, double h)
{
    RoundRect(cr, w * 0.2, h * 0.12, w * 0.6, h * 0.68, 5);
    cairo_set_source_rgb(cr, 1, 0.97, 0.88);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 2);
    cairo_set_source_rgb(cr, 0.3, 0.55, 0.35);
    cairo_stroke(cr);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            // Four columns from 0.29 to 0.71 of the width and four rows from 0.23 to 0.68 of the
            // height.
            const double x = w * (0.29 + 0.14 * c), y = h * (0.23 + 0.15 * r);
            cairo_arc(cr, x, y, w * 0.05, 0, 2 * kPi);
            // The coloured dots run down the diagonal from top left to bottom right, and the line
            // struck through afterwards follows them. Moving the winning dots means moving that
            // line too.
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
}

void DrawScoreCup(cairo_t* cr, int number, double w, double h)
{
    const double cx = w / 2;
    // Trophy 4 is bronze, 5 silver and 6 gold; the label follows the same split. "100K" is set
    // smaller because it has the most letters to fit on the bowl.
    Cup(cr, number == 4 ? kBronze : (number == 5 ? kSilver : kGold), w, h);
    Emblem(cr, number == 4 ? "10K" : (number == 5 ? "100K" : "1M"), cx, h * 0.34,
           h * (number == 5 ? 0.15 : 0.2));
    // The crown's base at h * 0.12 sits just over the cup's rim at h * 0.14, and its middle spike
    // touches the top of the frame, so there is no room to make it taller.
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
}

// A fat piece, spared (with a heart) or blasted (with a burst).
void DrawFatPiece(cairo_t* cr, Rng& rng, int number, double w, double h)
{
    const double cx = w / 2;
    // The burst has to come before the creature to show behind it, while the heart comes after so
    // that it lies on top.
    if (number == 8)
    {
        StarPath(cr, cx, h * 0.45, w * 0.46, w * 0.3, 12, 0);
        cairo_set_source_rgb(cr, 1, 0.6, 0.2);
        cairo_fill(cr);
    }
    // Trophies 7 and 8 are the only ones that make use of the random generator handed to
    // DrawTrophy.
    CreatureArt::DrawCreatureIcon(cr, rng, number == 7 ? kPieceColors[6] : kPieceColors[0], cx, h * 0.5,
                                  w * 0.82);
    if (number == 7)
    {
        const double x = w * 0.78, y = h * 0.2, r = w * 0.08;
        // The heart is two mirrored curves: from the bottom tip up the left side to the notch,
        // then down the right side back to the tip.
        cairo_move_to(cr, x, y + r);
        cairo_curve_to(cr, x - r * 1.8, y - r * 0.2, x - r * 0.6, y - r * 1.6, x, y - r * 0.5);
        cairo_curve_to(cr, x + r * 0.6, y - r * 1.6, x + r * 1.8, y - r * 0.2, x, y + r);
        cairo_set_source_rgb(cr, 0.95, 0.25, 0.4);
        cairo_fill(cr);
    }
}

// An atom: the chain reaction.
void DrawAtom(cairo_t* cr, double w, double h)
{
    const double cx = w / 2;
    for (int k = 0; k < 3; ++k)
    {
        // Each orbit is a unit circle squashed into an ellipse and turned by 0, 60 or 120 degrees.
        // The scaling is undone before the stroke, as the path keeps its shape but the pen would
        // be stretched: at 96 pixels a width of 3 would grow to about 104 by 37.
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
}

void DrawBigBomb(cairo_t* cr, double w, double h)
{
    const double cx = w / 2;
    // The spark reaches 1.9 radii to the right of the centre, so the bomb stands a little left of
    // the middle: in a 96-pixel frame the spark ends near x 88.
    Bomb(cr, cx - w * 0.04, h * 0.52, w * 0.24);
}

// Shields: a lightning bolt for speed, a flame for the demon.
void DrawShield(cairo_t* cr, int number, double w, double h)
{
    const double cx = w / 2;
    cairo_move_to(cr, w * 0.24, h * 0.1);
    cairo_line_to(cr, w * 0.76, h * 0.1);
    cairo_curve_to(cr, w * 0.76, h * 0.5, w * 0.65, h * 0.68, w * 0.5, h * 0.8);
    cairo_curve_to(cr, w * 0.35, h * 0.68, w * 0.24, h * 0.5, w * 0.24, h * 0.1);
    cairo_close_path(cr);
    MetalFill(cr, number == 11 ? Rgb{0.35, 0.55, 0.95} : Rgb{0.75, 0.2, 0.25}, w * 0.24, w * 0.76);
    // The bolt below opens with cairo_line_to, which acts as a move only when there is no current
    // point. With one left over, a stray edge would join it to the bolt.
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
        // The flame goes from its tip down the right side to the base, up the left to a second,
        // lower tip, then dips inwards before closing.
        cairo_move_to(cr, cx, h * 0.16);
        cairo_curve_to(cr, cx + w * 0.22, h * 0.38, cx + w * 0.16, h * 0.66, cx, h * 0.68);
        cairo_curve_to(cr, cx - w * 0.16, h * 0.66, cx - w * 0.2, h * 0.45, cx - w * 0.06, h * 0.32);
        cairo_curve_to(cr, cx - w * 0.04, h * 0.42, cx, h * 0.44, cx + w * 0.02, h * 0.42);
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, 1, 0.7, 0.2);
    }
    // Both branches leave a closed path and a fill colour behind, so the fill and the outline are
    // shared.
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.5);
    cairo_set_source_rgb(cr, 0.45, 0.25, 0.1);
    cairo_stroke(cr);
}

// A rosette for level 10.
void DrawRosette(cairo_t* cr, double w, double h)
{
    const double cx = w / 2;
    cairo_new_path(cr);
    // Two notched ribbon tails, mirrored by s and filled together. They begin at h * 0.5, behind
    // the rosette, which is painted over their upper ends.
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
}

void DrawStopwatch(cairo_t* cr, double w, double h)
{
    const double cx = w / 2;
    // In a square frame the button ends at 0.16 and the case begins at 0.17 of the height; the
    // outlines of the two bridge the gap.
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
        // Sine for x and minus cosine for y put k = 0 at twelve o'clock and run clockwise, so k =
        // 3 lands at three. Both use w, which keeps the ring of marks round.
        const double a = k * kPi / 6;
        cairo_move_to(cr, cx + std::sin(a) * w * 0.2, h * 0.47 - std::cos(a) * w * 0.2);
        cairo_line_to(cr, cx + std::sin(a) * w * 0.23, h * 0.47 - std::cos(a) * w * 0.23);
    }
    cairo_set_line_width(cr, 1.5);
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.3);
    cairo_stroke(cr);
    cairo_move_to(cr, cx, h * 0.47);
    cairo_line_to(cr, cx + w * 0.13, h * 0.38);
    // Going back to the centre starts a second hand instead of carrying on from the tip of the
    // first.
    cairo_move_to(cr, cx, h * 0.47);
    cairo_line_to(cr, cx, h * 0.32);
    cairo_set_line_width(cr, 2.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_source_rgb(cr, 0.85, 0.2, 0.2);
    cairo_stroke(cr);
}

// An opened padlock.
void DrawPadlockAndKey(cairo_t* cr, double w, double h)
{
    const double cx = w / 2;
    cairo_new_path(cr);
    // With y pointing down, the angles from pi to two pi trace the upper half, left to right. The
    // line then lengthens the right leg to 0.4 of the height, still short of the body's top at
    // 0.44, and the left leg stops at 0.34, so the shackle looks open.
    cairo_arc(cr, cx - w * 0.06, h * 0.34, w * 0.15, kPi, 2 * kPi);
    cairo_line_to(cr, cx + w * 0.09, h * 0.4);
    cairo_set_line_width(cr, w * 0.07);
    Src(cr, Darker(kSilver, 0.15));
    cairo_stroke(cr);
    RoundRect(cr, cx - w * 0.26, h * 0.44, w * 0.4, h * 0.34, 6);
    MetalFill(cr, kGold, cx - w * 0.26, cx + w * 0.14);
    cairo_new_path(cr);
    // The circle and the slot run the same way round, so cairo's default winding rule fills them
    // as one keyhole with no gap where they overlap.
    cairo_arc(cr, cx - w * 0.06, h * 0.58, w * 0.045, 0, 2 * kPi);
    cairo_rectangle(cr, cx - w * 0.075, h * 0.58, w * 0.03, h * 0.1);
    cairo_set_source_rgb(cr, 0.25, 0.15, 0.05);
    cairo_fill(cr);
    // The key beside it.
    cairo_arc(cr, cx + w * 0.28, h * 0.3, w * 0.07, 0, 2 * kPi);
    // The move keeps the shaft from being joined to the end of the ring's arc. In a square frame
    // the ring's lowest point is at 0.30 + 0.07 = 0.37, just where the shaft begins.
    cairo_move_to(cr, cx + w * 0.28, h * 0.37);
    cairo_line_to(cr, cx + w * 0.28, h * 0.7);
    cairo_line_to(cr, cx + w * 0.34, h * 0.7);
    cairo_move_to(cr, cx + w * 0.28, h * 0.6);
    cairo_line_to(cr, cx + w * 0.33, h * 0.6);
    cairo_set_line_width(cr, 3);
    Src(cr, Darker(kGold, 0.2));
    cairo_stroke(cr);
}

void DrawStarArc(cairo_t* cr, int number, double w, double h)
{
    const double cx = w / 2;
    const int n = number == 16 ? 3 : 4;
    for (int i = 0; i < n; ++i)
    {
        // Angles are measured from straight up and centred on zero: three stars get -0.75, 0 and
        // 0.75, four get -0.9, -0.3, 0.3 and 0.9. Dividing by 2.0 matters, since whole-number
        // division would turn 1.5 into 1 and tip the row of four to one side.
        const double a = (i - (n - 1) / 2.0) * (n == 3 ? 0.75 : 0.6);
        ShinyStar(cr, cx + std::sin(a) * w * 0.3, h * 0.55 - std::cos(a) * h * 0.28, w * 0.15,
                  i % 2 ? kGold : Rgb{1, 0.55, 0.3});
    }
    Emblem(cr, number == 16 ? "x3" : "x4", cx, h * 0.64, h * 0.2);
}

void DrawBombRow(cairo_t* cr, int number, double w, double h)
{
    const int n = number == 18 ? 3 : 4;
    for (int i = 0; i < n; ++i)
    {
        // Three bombs stand at 0.24, 0.50 and 0.76 of the width, four at 0.2 to 0.8 in steps of
        // 0.2. Odd ones are raised to make a zigzag, and the row of four uses a smaller radius.
        const double x = w * (n == 3 ? 0.24 + 0.26 * i : 0.2 + 0.2 * i), y = h * (i % 2 ? 0.46 : 0.62);
        Bomb(cr, x, y, w * (n == 3 ? 0.13 : 0.11));
    }
}

// A flawless diamond.
void DrawDiamond(cairo_t* cr, double w, double h)
{
    cairo_save(cr);
    // The gem is drawn from the origin in a box 0.76 wide, so a shift of 0.12 leaves equal margins
    // on both sides.
    cairo_translate(cr, w * 0.12, h * 0.02);
    EffectArt::DrawGem(cr, {0.55, 0.85, 1}, w * 0.76, h * 0.8);
    cairo_restore(cr);
}

void DrawPuzzlePiece(cairo_t* cr, double w, double h)
{
    const double x = w * 0.26, y = h * 0.24, s = w * 0.48;
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + s * 0.35, y);
    // The sweep passes over the top, so this knob sticks out of the upper edge. cairo_arc itself
    // adds the short lines that link it to the edge.
    cairo_arc(cr, x + s * 0.5, y - s * 0.05, s * 0.16, kPi * 0.8, kPi * 2.2);
    cairo_line_to(cr, x + s, y);
    cairo_line_to(cr, x + s, y + s * 0.35);
    cairo_arc(cr, x + s + s * 0.05, y + s * 0.5, s * 0.16, -kPi * 0.7, kPi * 0.7);
    cairo_line_to(cr, x + s, y + s);
    cairo_line_to(cr, x, y + s);
    cairo_line_to(cr, x, y + s * 0.65);
    // The left side has a socket: the angle runs backwards through zero and bulges into the piece.
    // Plain cairo_arc would raise the end angle to 1.3 pi and sweep the short way round the left
    // instead.
    cairo_arc_negative(cr, x + s * 0.1, y + s * 0.5, s * 0.16, kPi * 0.7, -kPi * 0.7);
    cairo_close_path(cr);
    MetalFill(cr, {0.4, 0.8, 0.45}, x, x + s);
}

// A crystal ball on its stand.
void DrawCrystalBall(cairo_t* cr, double w, double h)
{
    const double cx = w / 2;
    // The stand comes first so that the ball, which in a square frame reaches down to 0.70,
    // settles over its top at 0.66.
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
}

// A wizard's hat with stars.
void DrawWizardHat(cairo_t* cr, double w, double h)
{
    // Brim and cone are one outline: along the curved brim to the right, up to the bent tip, down
    // the left of the cone and back to the start.
    cairo_move_to(cr, w * 0.18, h * 0.78);
    cairo_curve_to(cr, w * 0.35, h * 0.7, w * 0.65, h * 0.7, w * 0.82, h * 0.78);
    cairo_line_to(cr, w * 0.66, h * 0.7);
    cairo_curve_to(cr, w * 0.62, h * 0.4, w * 0.7, h * 0.15, w * 0.78, h * 0.06);
    cairo_curve_to(cr, w * 0.55, h * 0.1, w * 0.42, h * 0.4, w * 0.34, h * 0.7);
    cairo_close_path(cr);
    MetalFill(cr, {0.45, 0.3, 0.85}, w * 0.18, w * 0.82);
    ShinyStar(cr, w * 0.5, h * 0.52, w * 0.08, kGold);
    ShinyStar(cr, w * 0.6, h * 0.3, w * 0.05, kGold);
}

// The crown of the supremo.
void DrawCrown(cairo_t* cr, double w, double h)
{
    cairo_move_to(cr, w * 0.18, h * 0.72);
    cairo_line_to(cr, w * 0.14, h * 0.28);
    cairo_line_to(cr, w * 0.34, h * 0.48);
    cairo_line_to(cr, w * 0.5, h * 0.18);
    cairo_line_to(cr, w * 0.66, h * 0.48);
    cairo_line_to(cr, w * 0.86, h * 0.28);
    cairo_line_to(cr, w * 0.82, h * 0.72);
    cairo_close_path(cr);
    // The outer spikes lean out past the base, so the shading spans 0.14 to 0.86 and not the
    // base's 0.18 to 0.82.
    MetalFill(cr, kGold, w * 0.14, w * 0.86);
    const Rgb jewels[3] = {kPieceColors[0], kPieceColors[4], kPieceColors[3]};
    for (int i = 0; i < 3; ++i)
    {
        cairo_arc(cr, w * (0.32 + 0.18 * i), h * 0.62, w * 0.045, 0, 2 * kPi);
        Src(cr, jewels[i]);
        cairo_fill(cr);
    }
}

// The collector's great cup with a star.
void DrawStarCup(cairo_t* cr, double w, double h)
{
    const double cx = w / 2;
    Cup(cr, kGold, w, h);
    // The star takes the spot on the bowl where DrawScoreCup puts its label.
    ShinyStar(cr, cx, h * 0.34, w * 0.14, {1, 0.4, 0.4});
}

// A light bulb: the brainiac's bright idea.
void DrawLightBulb(cairo_t* cr, double w, double h)
{
    const double cx = w / 2;
    Glow(cr, cx, h * 0.38, w * 0.42, {1, 1, 0.6}, 0.8);
    // The arc leaves a gap at the bottom, which the two lines narrow into the neck. It relies on
    // Glow leaving no current point, or a line would run into the glass.
    cairo_arc(cr, cx, h * 0.38, w * 0.24, kPi * 0.8, kPi * 2.2);
    cairo_line_to(cr, cx + w * 0.1, h * 0.66);
    cairo_line_to(cr, cx - w * 0.1, h * 0.66);
    cairo_close_path(cr);
    FillWith(cr, cairo_pattern_create_radial(cx - w * 0.06, h * 0.32, 0, cx, h * 0.4, w * 0.26),
             {{0, {1, 1, 0.95}}, {1, {1, 0.85, 0.3}}}, FillMode::Keep);
    cairo_set_line_width(cr, 1.5);
    cairo_set_source_rgb(cr, 0.6, 0.45, 0.1);
    cairo_stroke(cr);
    // The metal cap begins where the neck ends and hides the lower part of its outline.
    RoundRect(cr, cx - w * 0.11, h * 0.66, w * 0.22, h * 0.14, 3);
    MetalFill(cr, kSilver, cx - w * 0.11, cx + w * 0.11);
}
} // namespace

// Indexed by trophy number less one. The first value of a pair is the left edge of a 96-pixel
// frame and may be negative, where the frame hangs over the screen's edge; StandOf makes up for
// that, so the two must be changed together.
const int TrophyArt::kPlaces[26][2] = {{-19, 75},  {62, 39},   {56, 121},  {98, 303},  {100, 209}, {218, 220},
                                       {-28, 284}, {657, 129}, {371, 412}, {288, 409}, {451, 371}, {560, 163},
                                       {447, 225}, {-19, 179}, {471, 103}, {20, 375},  {131, 406}, {218, 355},
                                       {332, 299}, {175, 100}, {541, 299}, {645, 356}, {545, 392}, {630, 245},
                                       {328, 128}, {579, 60}};

TrophyArt::Stand TrophyArt::StandOf(int number)
{
    // The medal and the padlock reach from 21 to 75 and 83 of their frames, Big Boy from 15 to 83: each
    // keeps 6 pixels clear of the screen's edge and, Big Boy made a little smaller, of its frame's right.
    switch (number)
    {
    // Both frames start at -19, so the left edge of the picture lands at 21 + 4 - 19 = 6.
    case 1:
    case 14:
        return {4, 1};
    case 7:
        // Shrinking about the middle, 48, brings 15 to 83 in to about 19.6 to 78.1. The shift
        // makes that 34.6 to 93.1, which clears the frame's right side, and with the frame at -28
        // the left edge is at about 6.6 on screen.
        return {15, 0.86};
    default:
        return {};
    }
}

// Half the 96-pixel frame plus the stand's shift: trophy 7 gives -28 + 48 + 15 = 35. Numbers start
// at 1, as 0 would index before the table.
double TrophyArt::ShelfCentreX(int number)
{
    return kPlaces[(number - 1) % 26][0] + 48 + StandOf(number).dx;
}

// Numbers run from 1 to 26. With onShelf set, the picture is shifted and scaled by StandOf to
// agree with ShelfCentreX.
void TrophyArt::DrawTrophy(cairo_t* cr, Rng& rng, int number, double w, double h, bool onShelf)
{
    // In the same order as kPlaces, one colour per trophy.
    static const Rgb kGlows[26] = {
        kGold,         kGold,         {0.4, 0.9, 0.5}, kBronze,       kSilver,       kGold,
        {1, 0.6, 0.8}, {1, 0.5, 0.3}, {0.4, 1, 0.9},   {1, 0.5, 0.3}, {1, 0.9, 0.3}, kGold,
        {0.5, 0.8, 1}, kSilver,       {1, 0.45, 0.3},  {1, 0.9, 0.4}, {1, 0.9, 0.4}, {1, 0.6, 0.3},
        {1, 0.6, 0.3}, {0.6, 0.9, 1}, {0.6, 1, 0.6},   {0.8, 0.6, 1}, {0.7, 0.5, 1}, kGold,
        kGold,         {1, 1, 0.6}};
    // Off the shelf a trophy gets the same default stand as the numbers StandOf doesn't list.
    const Stand stand = onShelf ? StandOf(number) : Stand{};
    // The glow stays round about the moved trophy and inside the frame, which would cut it.
    const double glow = std::min(w, h) / 2 - stand.dx;
    cairo_save(cr);
    // For trophy 7 in a 96-pixel frame the glow's radius is 48 - 15 = 33, so it spans x from 30 to
    // 96 and just meets the right edge.
    cairo_translate(cr, w / 2 + stand.dx - glow, h / 2 - glow);
    EffectArt::DrawGlow(cr, Lighter(kGlows[(number - 1) % 26], 0.3), 2 * glow, 2 * glow, 0.5);
    cairo_restore(cr);
    cairo_save(cr);
    // These three calls scale about the middle of the plinth's bottom edge, so a smaller trophy
    // still stands at the same height. The last one acts first on the points; in another order the
    // trophy would drift off its base.
    cairo_translate(cr, w / 2 + stand.dx, h * 0.96);
    cairo_scale(cr, stand.scale, stand.scale);
    cairo_translate(cr, -w / 2, -h * 0.96);
    Plinth(cr, w, h);
    switch (number)
    {
    case 1:
    case 2:
        DrawGroupMedal(cr, number, w, h);
        break;
    case 3:
        DrawBingoCard(cr, w, h);
        break;
    case 4:
    case 5:
    case 6:
        DrawScoreCup(cr, number, w, h);
        break;
    case 7:
    case 8:
        DrawFatPiece(cr, rng, number, w, h);
        break;
    case 9:
        DrawAtom(cr, w, h);
        break;
    case 10:
        DrawBigBomb(cr, w, h);
        break;
    case 11:
    case 15:
        DrawShield(cr, number, w, h);
        break;
    case 12:
        DrawRosette(cr, w, h);
        break;
    case 13:
        DrawStopwatch(cr, w, h);
        break;
    case 14:
        DrawPadlockAndKey(cr, w, h);
        break;
    case 16:
    case 17:
        DrawStarArc(cr, number, w, h);
        break;
    case 18:
    case 19:
        DrawBombRow(cr, number, w, h);
        break;
    case 20:
        DrawDiamond(cr, w, h);
        break;
    case 21:
        DrawPuzzlePiece(cr, w, h);
        break;
    case 22:
        DrawCrystalBall(cr, w, h);
        break;
    case 23:
        DrawWizardHat(cr, w, h);
        break;
    case 24:
        DrawCrown(cr, w, h);
        break;
    case 25:
        DrawStarCup(cr, w, h);
        break;
    // Trophy 26 is drawn here.
    default:
        DrawLightBulb(cr, w, h);
        break;
    }
    // Drops the stand's transform along with the line widths, caps and joins that the drawing
    // routines leave set.
    cairo_restore(cr);
}

} // namespace assetgen
