/*
 * Paints the backdrops: nine level scenes, the title, the menu, the trophy room and the hall in a
 * back and a front layer. The scenes work from back to front, so later shapes cover earlier ones
 * and the order of the blocks is part of the picture. Those that vary take their places and sizes
 * from the caller's generator, one shared stream, so adding, removing or moving a draw changes
 * whatever is drawn after it. Line caps, widths and the fill rule stay set on the cairo context
 * from one shape to the next unless a block saves and restores them.
 */
#include "tools/assetgen/Scenery.h"

#include "tools/assetgen/Paint.h"
#include "tools/assetgen/Rng.h"
#include "tools/assetgen/TrophyArt.h"

#include <cmath>
#include <vector>

namespace assetgen
{

// A call's arguments are drawn from the generator one by one, last first, before the call: the order a
// compiler evaluates arguments in is its own, and the backdrops must not depend on it.
namespace
{
// A ridge line across the picture from a few summed waves, filled down to the bottom.
void Ridge(cairo_t* cr, Rng& rng, double w, double h, double base, double amp, Rgb top, Rgb bottom,
           double roughness = 1.0)
{
    // Six numbers are taken whatever the roughness is, so tuning the roughness of one ridge leaves
    // the rest of the scene where it was.
    const double p1 = rng.Range(0, 2 * kPi), p2 = rng.Range(0, 2 * kPi), p3 = rng.Range(0, 2 * kPi);
    const double f1 = rng.Range(1.0, 2.0), f2 = rng.Range(2.5, 4.5), f3 = rng.Range(7, 11);
    cairo_new_path(cr);
    cairo_move_to(cr, 0, h);
    for (int x = 0; x <= w; x += 4)
    {
        // u runs once round the circle over the picture's width, so f1 to f3 are the number of
        // waves across it: one to two broad ones, a few middle ones and 7 to 11 ripples. At
        // roughness 1 the weights add up to 1, which keeps the crest within amp of base.
        const double u = x / w * 2 * kPi;
        const double y = base - amp * (0.6 * std::sin(p1 + f1 * u) + 0.3 * std::sin(p2 + f2 * u) +
                                       0.1 * roughness * std::sin(p3 + f3 * u));
        cairo_line_to(cr, x, y);
    }
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    FillWith(cr, cairo_pattern_create_linear(0, base - amp, 0, h), {{0, top}, {1, bottom}});
}

void Cloud(cairo_t* cr, double x, double y, double s, Rgb c, double a)
{
    // Centre offsets and radius of each puff, in units of s. The cloud is lopsided: it reaches
    // 1.65 s to the left of x and 2.1 s to the right, so s = 30 covers about 50 and 63 pixels.
    static const double kPuffs[6][3] = {{0, 0, 1},         {0.9, 0.15, 0.8},    {-0.9, 0.2, 0.75},
                                        {0.4, -0.45, 0.8}, {-0.35, -0.35, 0.7}, {1.6, 0.35, 0.5}};
    cairo_new_path(cr);
    for (const auto& p : kPuffs)
    {
        // A new sub-path keeps cairo from joining one circle to the next with a straight line.
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + p[0] * s, y + p[1] * s, p[2] * s, 0, 2 * kPi);
    }
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y - s, 0, y + s);
    Stop(g, 0, {1, 1, 1}, a);
    Stop(g, 1, c, a);
    cairo_set_source(cr, g);
    // The puffs overlap inside one path. The winding rule fills their union in one go, so the
    // alpha counts once; even-odd would cut holes into the overlaps, and separate fills would show
    // darker lenses there.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

void Stars(cairo_t* cr, Rng& rng, double w, double h, int count, double alpha)
{
    // A star takes four draws: x, y, radius and brightness. The larger sparkle goes to indices 0,
    // 9, 18 and so on and takes no draw of its own, so 50 stars carry six sparkles.
    for (int i = 0; i < count; ++i)
    {
        const double x = rng.Range(0, w), y = rng.Range(0, h), r = rng.Range(0.6, 1.8);
        cairo_arc(cr, x, y, r, 0, 2 * kPi);
        cairo_set_source_rgba(cr, 1, 1, 0.95, alpha * rng.Range(0.4, 1));
        cairo_fill(cr);
        if (i % 9 == 0)
        {
            StarPath(cr, x, y, r * 5, r * 0.7, 4, 0);
            cairo_set_source_rgba(cr, 1, 1, 1, alpha * 0.7);
            cairo_fill(cr);
        }
    }
}

void Sun(cairo_t* cr, double x, double y, double r, Rgb c, int rays)
{
    // The layers go from the wide glow over the rays to the disc, which comes last and hides the
    // point where the rays meet.
    Glow(cr, x, y, r * 3.2, Lighter(c, 0.5), 0.55);
    if (rays)
    {
        cairo_save(cr);
        for (int i = 0; i < rays; ++i)
        {
            // A ray is a wedge 0.14 radians wide. With 14 rays they start about 0.45 apart, which
            // leaves gaps of roughly 0.31 between them.
            const double a = i * 2 * kPi / rays;
            cairo_move_to(cr, x, y);
            cairo_arc(cr, x, y, r * 4, a - 0.07, a + 0.07);
            cairo_close_path(cr);
        }
        // The gradient starts at the disc's rim and is fully transparent at 4 r, exactly where the
        // wedges end, so their outer arcs leave no visible edge.
        FillWith(cr, cairo_pattern_create_radial(x, y, r, x, y, r * 4),
                 {{0, Lighter(c, 0.6), 0.35}, {1, Lighter(c, 0.6), 0}});
        cairo_restore(cr);
    }
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
    // The inner circle is shifted up and left to place the highlight. It lies about 0.42 r from
    // the centre, inside the outer circle, so the gradient covers the whole disc.
    FillWith(cr, cairo_pattern_create_radial(x - r * 0.3, y - r * 0.3, 0, x, y, r),
             {{0, Lighter(c, 0.8)}, {1, c}});
}

void Flower(cairo_t* cr, double x, double y, double r, Rgb petal)
{
    for (int i = 0; i < 5; ++i)
    {
        // Petals sit at distance r with radius 0.75 r, so the flower reaches 1.75 r from its
        // centre. They leave a gap of 0.25 r in the middle, which the yellow heart of 0.6 r
        // covers.
        const double a = i * 2 * kPi / 5;
        cairo_arc(cr, x + std::cos(a) * r, y + std::sin(a) * r, r * 0.75, 0, 2 * kPi);
        Src(cr, petal);
        cairo_fill(cr);
    }
    cairo_arc(cr, x, y, r * 0.6, 0, 2 * kPi);
    cairo_set_source_rgb(cr, 1, 0.85, 0.3);
    cairo_fill(cr);
}

void RoundTree(cairo_t* cr, double x, double y, double s, Rgb leaf)
{
    // x and y mark the foot of the trunk. The trunk rises 0.9 s and the crown begins at 0.65 s, so
    // the two overlap and no sky shows between them; the top is at 1.95 s.
    cairo_rectangle(cr, x - s * 0.12, y - s * 0.9, s * 0.24, s * 0.9);
    cairo_set_source_rgb(cr, 0.45, 0.3, 0.2);
    cairo_fill(cr);
    cairo_arc(cr, x, y - s * 1.3, s * 0.65, 0, 2 * kPi);
    FillWith(cr, cairo_pattern_create_radial(x - s * 0.25, y - s * 1.55, 0, x, y - s * 1.3, s * 0.7),
             {{0, Lighter(leaf, 0.35)}, {1, leaf}});
}

void Pine(cairo_t* cr, double x, double y, double s, Rgb c)
{
    cairo_new_path(cr);
    for (int tier = 0; tier < 3; ++tier)
    {
        // y is the foot of the trunk, and the tiers stand on it one above another. The first spans
        // 1.0 s to 1.6 s and the second starts at 1.55 s, so neighbours overlap by 0.05 s, and the
        // tip of the third is at 2.7 s. The triangles run in the same direction, so under the
        // winding rule the overlaps stay filled.
        const double top = y - s * (1.0 + 0.55 * tier), half = s * (0.45 - 0.1 * tier);
        cairo_move_to(cr, x, top - s * 0.6);
        cairo_line_to(cr, x + half, top);
        cairo_line_to(cr, x - half, top);
        cairo_close_path(cr);
    }
    cairo_rectangle(cr, x - s * 0.06, y - s * 1.0, s * 0.12, s);
    Src(cr, c);
    cairo_fill(cr);
}

void Bubble(cairo_t* cr, double x, double y, double r, double a)
{
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
    cairo_set_source_rgba(cr, 1, 1, 1, a * 0.15);
    cairo_fill_preserve(cr);
    // The rim scales with the bubble but keeps at least one pixel: a radius of 6 would give 0.72.
    cairo_set_line_width(cr, std::max(1.0, r * 0.12));
    cairo_set_source_rgba(cr, 1, 1, 1, a * 0.6);
    cairo_stroke(cr);
    cairo_arc(cr, x - r * 0.35, y - r * 0.35, r * 0.22, 0, 2 * kPi);
    cairo_set_source_rgba(cr, 1, 1, 1, a * 0.8);
    cairo_fill(cr);
}

// Scene 1: a sunny meadow with clouds, trees and flowers.
void Meadow(cairo_t* cr, Rng& rng, double w, double h)
{
    VerticalFill(cr, w, 0, h, {0.36, 0.66, 0.98}, {0.82, 0.94, 1});
    Sun(cr, w * 0.84, h * 0.16, 44, {1, 0.9, 0.4}, 14);
    for (int i = 0; i < 5; ++i)
    {
        // Drawn in the order radius, y, x, although Cloud takes them the other way round. Swapping
        // the declarations would give the same kind of sky with different clouds.
        const double r = rng.Range(22, 38), y = rng.Range(h * 0.08, h * 0.4), x = rng.Range(0, w);
        Cloud(cr, x, y, r, {0.85, 0.9, 0.98}, 0.9);
    }
    Ridge(cr, rng, w, h, h * 0.66, 40, {0.55, 0.82, 0.5}, {0.42, 0.7, 0.42});
    for (int i = 0; i < 7; ++i)
    {
        const double r = rng.Range(22, 34), y = h * 0.7 + rng.Range(0, 20), x = rng.Range(0, w);
        RoundTree(cr, x, y, r, {0.3, 0.62, 0.32});
    }
    Ridge(cr, rng, w, h, h * 0.84, 30, {0.45, 0.78, 0.35}, {0.3, 0.58, 0.25});
    const Rgb petals[4] = {{1, 1, 1}, {1, 0.6, 0.75}, {1, 0.85, 0.35}, {0.75, 0.6, 1}};
    for (int i = 0; i < 60; ++i)
    {
        const double r = rng.Range(2.5, 5), y = rng.Range(h * 0.86, h), x = rng.Range(0, w);
        // The colour comes from the index and not from the generator, so the 60 flowers split
        // evenly into 15 of each colour.
        Flower(cr, x, y, r, petals[i % 4]);
    }
}

// Scene 2: a seaside at sunset, the sun sinking into the water.
void Seaside(cairo_t* cr, Rng& rng, double w, double h)
{
    const double sea = h * 0.58;
    VerticalFill(cr, w, 0, sea, {0.45, 0.3, 0.62}, {1, 0.62, 0.4});
    // The sun is centred 10 pixels above the horizon with a radius of 60. The water filled in
    // below then covers its lower 50 pixels, so the sun has to come before the water.
    Sun(cr, w * 0.62, sea - 10, 60, {1, 0.75, 0.35}, 0);
    for (int i = 0; i < 4; ++i)
    {
        const double r = rng.Range(18, 30), y = rng.Range(h * 0.08, h * 0.3), x = rng.Range(0, w);
        Cloud(cr, x, y, r, {1, 0.6, 0.6}, 0.45);
    }
    VerticalFill(cr, w, sea, h, {0.35, 0.35, 0.62}, {0.15, 0.38, 0.58});
    // Glitter on the water under the sun.
    for (int i = 0; i < 70; ++i)
    {
        // The spread depends on y, so y comes first. The glitter widens towards the viewer: with h
        // = 600 the horizon is at 348, and the half width grows from about 25 at y = 352 to about
        // 178 at y = 480.
        const double y = rng.Range(sea + 4, h * 0.8), spread = (y - sea) * 1.2 + 20;
        const double x = w * 0.62 + rng.Range(-spread, spread), len = rng.Range(10, 36);
        cairo_rectangle(cr, x - len / 2, y, len, 2);
        cairo_set_source_rgba(cr, 1, 0.85, 0.55, rng.Range(0.3, 0.8));
        cairo_fill(cr);
    }
    for (int i = 0; i < 40; ++i)
    {
        const double y = rng.Range(sea + 10, h * 0.8), x = rng.Range(0, w);
        cairo_rectangle(cr, x, y, rng.Range(14, 40), 1.5);
        cairo_set_source_rgba(cr, 0.7, 0.75, 1, 0.3);
        cairo_fill(cr);
    }
    // The low roughness nearly removes the fine ripples and leaves a smooth line of sand.
    Ridge(cr, rng, w, h, h * 0.86, 18, {0.98, 0.85, 0.6}, {0.88, 0.7, 0.45}, 0.2);
    // A palm leaning in from the left.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The palm uses fixed x positions from 60 to 150, while its heights follow h. The fronds start
    // where the trunk ends, at 150 and h * 0.5, so both places must change together.
    cairo_move_to(cr, 60, h * 0.92);
    cairo_curve_to(cr, 70, h * 0.75, 100, h * 0.6, 150, h * 0.5);
    cairo_set_line_width(cr, 14);
    cairo_set_source_rgb(cr, 0.35, 0.2, 0.2);
    cairo_stroke(cr);
    for (int i = 0; i < 7; ++i)
    {
        // Seven fronds fan out over the top from about -171 to -5 degrees; negative angles point
        // up because y grows downwards.
        const double a = -kPi * 0.95 + i * kPi / 6.5;
        cairo_move_to(cr, 150, h * 0.5);
        cairo_curve_to(cr, 150 + std::cos(a) * 50, h * 0.5 + std::sin(a) * 50 - 20, 150 + std::cos(a) * 100,
                       h * 0.5 + std::sin(a) * 60 + 30, 150 + std::cos(a) * 110,
                       h * 0.5 + std::sin(a) * 40 + 50);
        cairo_set_line_width(cr, 9);
        cairo_set_source_rgb(cr, 0.2, 0.22, 0.25);
        cairo_stroke(cr);
    }
    for (int i = 0; i < 10; ++i)
    {
        const double x = rng.Range(w * 0.3, w), y = rng.Range(h * 0.9, h * 0.98);
        StarPath(cr, x, y, 6, 2.5, 5, rng.Range(0, kPi));
        cairo_set_source_rgba(cr, 1, 0.5, 0.4, 0.8);
        cairo_fill(cr);
    }
}

// Scene 3: a misty pine forest with light falling between the trees.
void Forest(cairo_t* cr, Rng& rng, double w, double h)
{
    VerticalFill(cr, w, 0, h, {0.62, 0.86, 0.78}, {0.9, 0.98, 0.86});
    const Rgb layers[4] = {{0.58, 0.78, 0.7}, {0.4, 0.66, 0.55}, {0.24, 0.5, 0.4}, {0.12, 0.34, 0.26}};
    for (int l = 0; l < 4; ++l)
    {
        // Nearer rows stand lower and have fewer but larger trees: the ground goes from 0.55 h to
        // 0.94 h, the count from 18 to 9, and the size factor from 1 to 2.05.
        const double ground = h * (0.55 + 0.13 * l);
        const int count = 18 - 3 * l;
        for (int i = 0; i < count; ++i)
        {
            const double size = rng.Range(34, 50) * (1 + 0.35 * l), y = ground + rng.Range(0, 15);
            // The trees keep an even spacing with up to 0.8 of a slot of jitter, so a row has no
            // large holes. Dividing by count - 1 and shifting by 20 lets the row start just
            // outside the left edge and reach the right one.
            const double x = (i + rng.Range(0, 0.8)) * w / (count - 1) - 20;
            Pine(cr, x, y, size, layers[l]);
        }
        // The ground has the colour of its trees and is painted after them. It hides the feet,
        // which lie up to 15 pixels below the ground line, and makes each row one silhouette.
        cairo_rectangle(cr, 0, ground, w, h - ground);
        Src(cr, layers[l]);
        cairo_fill(cr);
        // Mist between the rows.
        cairo_pattern_t* m = cairo_pattern_create_linear(0, ground - 70, 0, ground + 10);
        Stop(m, 0, {1, 1, 1}, 0);
        // The mist thickens downwards and lies over the row just drawn, while the next row is
        // painted on top of it. That is what sets the rows apart in depth.
        Stop(m, 1, {0.92, 1, 0.95}, 0.35);
        cairo_set_source(cr, m);
        cairo_rectangle(cr, 0, ground - 70, w, 80);
        cairo_fill(cr);
        cairo_pattern_destroy(m);
    }
    // Light shafts from the top left.
    for (int i = 0; i < 6; ++i)
    {
        const double x = rng.Range(60, w * 0.8), wd = rng.Range(20, 60);
        cairo_move_to(cr, x, 0);
        cairo_line_to(cr, x + wd, 0);
        // The shafts slant to the right and widen by 60 on the way down, since the left edge moves
        // by 200 and the right one by 260.
        cairo_line_to(cr, x + wd + 260, h);
        cairo_line_to(cr, x + 200, h);
        cairo_close_path(cr);
        cairo_set_source_rgba(cr, 1, 1, 0.85, 0.09);
        cairo_fill(cr);
    }
    for (int i = 0; i < 14; ++i)
    {
        const double x = rng.Range(0, w), y = rng.Range(h * 0.9, h * 0.98), s = rng.Range(5, 9);
        cairo_rectangle(cr, x - s * 0.25, y - s * 0.8, s * 0.5, s * 0.8);
        cairo_set_source_rgb(cr, 0.95, 0.92, 0.85);
        cairo_fill(cr);
        // From pi to 2 pi an arc passes over the top of the circle, which gives the dome of the
        // cap; the fill closes it with a flat underside.
        cairo_arc(cr, x, y - s * 0.8, s, kPi, 2 * kPi);
        cairo_set_source_rgb(cr, 0.9, 0.3, 0.25);
        cairo_fill(cr);
        cairo_arc(cr, x - s * 0.35, y - s * 1.2, s * 0.18, 0, 2 * kPi);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill(cr);
    }
}

// Scene 4: snowy mountains under a pale winter sky.
void Mountains(cairo_t* cr, Rng& rng, double w, double h)
{
    VerticalFill(cr, w, 0, h, {0.5, 0.68, 0.9}, {0.9, 0.95, 1});
    for (int range = 0; range < 2; ++range)
    {
        // The paler, higher range comes first. The second one stands lower, has one peak fewer and
        // loses 40 pixels of height, so the farther peaks can show behind it.
        const double base = h * (0.62 + 0.1 * range);
        const int peaks = 5 - range;
        const Rgb rock = range ? Rgb{0.42, 0.5, 0.66} : Rgb{0.6, 0.68, 0.82};
        for (int i = 0; i < peaks; ++i)
        {
            // Each peak stays within its own slot of the width, between 0.1 and 0.9 of it, which
            // spreads the peaks while they still look irregular.
            const double cx = (i + rng.Range(0.1, 0.9)) * w / peaks, ph = rng.Range(160, 260) - range * 40;
            const double half = rng.Range(120, 190);
            cairo_move_to(cr, cx - half, base);
            cairo_line_to(cr, cx, base - ph);
            cairo_line_to(cr, cx + half, base);
            cairo_close_path(cr);
            Src(cr, rock);
            cairo_fill(cr);
            // Shaded right flank.
            cairo_move_to(cr, cx, base - ph);
            cairo_line_to(cr, cx + half, base);
            cairo_line_to(cr, cx + half * 0.2, base);
            cairo_close_path(cr);
            Src(cr, Darker(rock, 0.18));
            cairo_fill(cr);
            // Snow cap with a ragged lower edge.
            const double cap = ph * 0.38;
            cairo_move_to(cr, cx, base - ph);
            // The flanks are straight, so at depth cap below the peak the rock is half * cap / ph
            // wide on each side, and the corners of the snow lie on its edge. With half 150 and ph
            // 200, cap is 76 and the corners are 57 from the centre.
            cairo_line_to(cr, cx + half * cap / ph, base - ph + cap);
            // The lower edge runs from right to left. Odd k, negative ones included, lift the
            // point by 10 pixels; the ends at 4 and -4 are even, so they stay on the flanks.
            for (int k = 4; k >= -4; --k)
                cairo_line_to(cr, cx + half * cap / ph * k / 4, base - ph + cap - (k % 2 ? 10 : 0));
            cairo_close_path(cr);
            cairo_set_source_rgb(cr, 0.97, 0.98, 1);
            cairo_fill(cr);
        }
    }
    Ridge(cr, rng, w, h, h * 0.84, 26, {0.98, 0.99, 1}, {0.8, 0.87, 0.97}, 0.3);
    for (int i = 0; i < 6; ++i)
    {
        const double size = rng.Range(24, 34), y = h * rng.Range(0.9, 0.97), x = rng.Range(0, w);
        Pine(cr, x, y, size, {0.2, 0.42, 0.45});
    }
    // The snowflakes come last and cover the full height, so they also fall in front of the peaks
    // and pines.
    for (int i = 0; i < 90; ++i)
    {
        const double r = rng.Range(1, 3), y = rng.Range(0, h), x = rng.Range(0, w);
        cairo_arc(cr, x, y, r, 0, 2 * kPi);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
        cairo_fill(cr);
    }
}

// Scene 5: a starry night over sleeping hills, with a moon and fireflies.
void Night(cairo_t* cr, Rng& rng, double w, double h)
{
    VerticalFill(cr, w, 0, h, {0.06, 0.08, 0.25}, {0.22, 0.25, 0.52});
    // The stars reach down to 0.7 h, which is where the far hills begin on average. The ridges
    // painted afterwards hide those that fall behind a crest.
    Stars(cr, rng, w, h * 0.7, 160, 0.9);
    Glow(cr, w * 0.18, h * 0.2, 120, {0.85, 0.9, 1}, 0.35);
    // The crescent: the disc less an offset disc, so the glow shows through the dark part.
    cairo_new_path(cr);
    cairo_arc(cr, w * 0.18, h * 0.2, 40, 0, 2 * kPi);
    cairo_new_sub_path(cr);
    cairo_arc(cr, w * 0.18 + 18, h * 0.2 - 10, 36, 0, 2 * kPi);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_source_rgb(cr, 1, 0.97, 0.82);
    cairo_fill(cr);
    // The fill rule outlives the fill, and overlapping shapes elsewhere need winding.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    Ridge(cr, rng, w, h, h * 0.7, 40, {0.16, 0.2, 0.4}, {0.1, 0.14, 0.3});
    Ridge(cr, rng, w, h, h * 0.84, 30, {0.1, 0.2, 0.28}, {0.05, 0.1, 0.16});
    // A few lit windows in little round houses on the far hill.
    for (int i = 0; i < 4; ++i)
    {
        const double x = rng.Range(w * 0.35, w * 0.95), y = h * 0.72 + rng.Range(-10, 10);
        RoundRect(cr, x - 14, y - 18, 28, 22, 6);
        cairo_set_source_rgb(cr, 0.14, 0.16, 0.32);
        cairo_fill(cr);
        RoundRect(cr, x - 5, y - 12, 10, 9, 3);
        cairo_set_source_rgb(cr, 1, 0.82, 0.4);
        cairo_fill(cr);
    }
    for (int i = 0; i < 36; ++i)
    {
        const double x = rng.Range(0, w), y = rng.Range(h * 0.6, h);
        // The soft halo goes first so that the small bright core stays crisp on top of it.
        Glow(cr, x, y, 10, {0.8, 1, 0.4}, 0.6);
        cairo_arc(cr, x, y, 1.6, 0, 2 * kPi);
        cairo_set_source_rgb(cr, 1, 1, 0.7);
        cairo_fill(cr);
    }
}

// Scene 6: candy land: striped hills, lollipops and cotton-candy clouds.
void Candy(cairo_t* cr, Rng& rng, double w, double h)
{
    VerticalFill(cr, w, 0, h, {0.98, 0.72, 0.86}, {1, 0.92, 0.8});
    for (int i = 0; i < 6; ++i)
    {
        const double r = rng.Range(22, 36), y = rng.Range(h * 0.06, h * 0.36), x = rng.Range(0, w);
        Cloud(cr, x, y, r, {1, 0.78, 0.9}, 0.85);
    }
    Ridge(cr, rng, w, h, h * 0.68, 36, {0.8, 0.6, 0.95}, {0.7, 0.5, 0.9});
    const Rgb pops[4] = {{0.95, 0.3, 0.45}, {0.3, 0.7, 0.95}, {0.5, 0.85, 0.4}, {1, 0.65, 0.2}};
    for (int i = 0; i < 6; ++i)
    {
        const double x = (i + rng.Range(0.2, 0.8)) * w / 6, y = h * 0.7, r = rng.Range(22, 34);
        // The stick ends at 0.8 h: it starts 80 above y = 0.7 h and is 80 + 0.1 h long. The disc
        // drawn over it reaches 0.2 r below the top of the stick, so the two join.
        cairo_rectangle(cr, x - 3, y - 80, 6, 80 + h * 0.1);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill(cr);
        cairo_arc(cr, x, y - 80 - r * 0.8, r, 0, 2 * kPi);
        Src(cr, pops[i % 4]);
        cairo_fill(cr);
        // A white swirl on the disc.
        cairo_new_path(cr);
        for (int k = 0; k <= 60; ++k)
        {
            // The radius grows evenly with the angle, which makes a spiral of two turns that ends
            // at 0.9 r, inside the disc. Its first cairo_line_to acts as a move because the path
            // was just cleared.
            const double t = k / 60.0, a = t * 4 * kPi;
            cairo_line_to(cr, x + std::cos(a) * r * 0.9 * t, y - 80 - r * 0.8 + std::sin(a) * r * 0.9 * t);
        }
        cairo_set_line_width(cr, r * 0.14);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
        cairo_stroke(cr);
    }
    // Striped foreground hill.
    cairo_save(cr);
    Ridge(cr, rng, w, h, h * 0.86, 24, {1, 0.85, 0.9}, {0.98, 0.75, 0.82}, 0.2);
    cairo_restore(cr);
    for (int i = 0; i < 24; ++i)
    {
        // The first stripe starts 60 pixels left of the picture. A stripe is 30 wide and moves 80
        // to the right as it rises, and the whole set is filled as one path.
        const double x = i * w / 12 - 60;
        cairo_move_to(cr, x, h);
        cairo_line_to(cr, x + 30, h);
        cairo_line_to(cr, x + 110, h * 0.78);
        cairo_line_to(cr, x + 80, h * 0.78);
        cairo_close_path(cr);
    }
    cairo_set_source_rgba(cr, 1, 0.4, 0.55, 0.25);
    cairo_fill(cr);
    for (int i = 0; i < 40; ++i)
    {
        const double x = rng.Range(0, w), y = rng.Range(h * 0.88, h);
        RoundRect(cr, x, y, 10, 4, 2);
        Src(cr, pops[i % 4]);
        cairo_fill(cr);
    }
}

// Scene 7: under the sea, with light rays, seaweed, coral and bubbles.
void Undersea(cairo_t* cr, Rng& rng, double w, double h)
{
    VerticalFill(cr, w, 0, h, {0.3, 0.78, 0.85}, {0.05, 0.25, 0.5});
    for (int i = 0; i < 7; ++i)
    {
        const double x = rng.Range(0, w), wd = rng.Range(30, 80);
        cairo_move_to(cr, x, 0);
        cairo_line_to(cr, x + wd, 0);
        // A ray is 2.5 times as wide at the bottom as at the top, so 40 becomes 100, and its left
        // edge drifts by 80. The gradient has faded out by the time it gets there.
        cairo_line_to(cr, x + wd * 2.5 - 80, h);
        cairo_line_to(cr, x - 80, h);
        cairo_close_path(cr);
        FillWith(cr, cairo_pattern_create_linear(0, 0, 0, h), {{0, {1, 1, 1}, 0.18}, {1, {1, 1, 1}, 0}});
    }
    Ridge(cr, rng, w, h, h * 0.86, 16, {0.85, 0.78, 0.55}, {0.62, 0.55, 0.4}, 0.3);
    for (int i = 0; i < 14; ++i)
    {
        const double x = rng.Range(0, w), len = rng.Range(80, 180), ph = rng.Range(0, 2 * kPi);
        cairo_new_path(cr);
        for (int k = 0; k <= 20; ++k)
        {
            const double t = k / 20.0;
            // The sway is multiplied by t, so the root stays fixed at x and the tip swings by up
            // to 10 pixels. ph gives each plant its own phase; without it they would all bend
            // alike.
            cairo_line_to(cr, x + std::sin(ph + t * 7) * 10 * t, h * 0.95 - len * t);
        }
        cairo_set_line_width(cr, rng.Range(6, 10));
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_source_rgb(cr, 0.2, rng.Range(0.5, 0.7), 0.35);
        cairo_stroke(cr);
    }
    const Rgb coral[3] = {{1, 0.45, 0.5}, {1, 0.65, 0.35}, {0.85, 0.45, 0.9}};
    for (int i = 0; i < 7; ++i)
    {
        const double x = rng.Range(0, w), y = h * rng.Range(0.9, 0.97);
        for (int b = 0; b < 5; ++b)
        {
            // Five branches fan out 0.45 radians apart around straight up, from -0.9 to 0.9, and
            // share one stroke.
            const double a = -kPi / 2 + (b - 2) * 0.45;
            cairo_move_to(cr, x, y);
            cairo_line_to(cr, x + std::cos(a) * 30, y + std::sin(a) * 30);
        }
        cairo_set_line_width(cr, 7);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        Src(cr, coral[i % 3]);
        cairo_stroke(cr);
    }
    for (int i = 0; i < 45; ++i)
    {
        const double a = rng.Range(0.5, 1), r = rng.Range(3, 12), y = rng.Range(0, h * 0.9),
                     x = rng.Range(0, w);
        Bubble(cr, x, y, r, a);
    }
}

// Scene 8: desert mesas and dunes under a hot sun, with cacti.
void Desert(cairo_t* cr, Rng& rng, double w, double h)
{
    VerticalFill(cr, w, 0, h, {0.98, 0.66, 0.35}, {1, 0.9, 0.62});
    Sun(cr, w * 0.3, h * 0.22, 50, {1, 0.96, 0.7}, 0);
    for (int i = 0; i < 4; ++i)
    {
        // A mesa takes three draws in the order x, top, width; its feet stand 30 pixels farther
        // out than the top edge on either side.
        const double x = rng.Range(0, w), top = h * rng.Range(0.42, 0.52), wd = rng.Range(120, 220);
        cairo_move_to(cr, x - wd / 2 - 30, h * 0.7);
        cairo_line_to(cr, x - wd / 2, top);
        cairo_line_to(cr, x + wd / 2, top);
        cairo_line_to(cr, x + wd / 2 + 30, h * 0.7);
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, 0.82, 0.42, 0.3);
        cairo_fill(cr);
        for (int s = 1; s < 4; ++s)
        {
            // The bands lie at a quarter, half and three quarters of the height. The flank has
            // moved out by 7.5 per quarter and the band uses 8, so at s = 2 it reaches 16 against
            // 15 and slightly overhangs the rock.
            cairo_rectangle(cr, x - wd / 2 - 8 * s, top + s * (h * 0.7 - top) / 4, wd + 16 * s, 3);
            cairo_set_source_rgba(cr, 0.6, 0.28, 0.22, 0.6);
            cairo_fill(cr);
        }
    }
    Ridge(cr, rng, w, h, h * 0.74, 22, {0.98, 0.8, 0.5}, {0.92, 0.68, 0.4}, 0.1);
    Ridge(cr, rng, w, h, h * 0.88, 20, {0.98, 0.86, 0.6}, {0.9, 0.72, 0.45}, 0.1);
    for (int i = 0; i < 5; ++i)
    {
        const double x = rng.Range(0, w), y = h * rng.Range(0.86, 0.95), s = rng.Range(30, 48);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        // The trunk and both arms go into one path and one stroke. The arms start on the trunk's
        // centre line, and the round caps and joins smooth the tips and elbows.
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x, y - s * 1.6);
        cairo_move_to(cr, x, y - s * 0.6);
        cairo_line_to(cr, x - s * 0.45, y - s * 0.6);
        cairo_line_to(cr, x - s * 0.45, y - s * 1.1);
        cairo_move_to(cr, x, y - s * 0.8);
        cairo_line_to(cr, x + s * 0.4, y - s * 0.8);
        cairo_line_to(cr, x + s * 0.4, y - s * 1.25);
        cairo_set_line_width(cr, s * 0.26);
        cairo_set_source_rgb(cr, 0.3, 0.58, 0.35);
        cairo_stroke(cr);
    }
}

// Scene 9: deep space with nebulae, a ringed planet and moons.
void Space(cairo_t* cr, Rng& rng, double w, double h)
{
    VerticalFill(cr, w, 0, h, {0.08, 0.04, 0.18}, {0.2, 0.08, 0.3});
    const Rgb neb[3] = {{0.8, 0.3, 0.8}, {0.3, 0.5, 1}, {0.3, 0.9, 0.8}};
    for (int i = 0; i < 9; ++i)
    {
        const double r = rng.Range(100, 240), y = rng.Range(0, h), x = rng.Range(0, w);
        Glow(cr, x, y, r, neb[i % 3], 0.22);
    }
    // The stars come after the nebulae, so the glow does not veil them, and before the planet,
    // which hides those behind it.
    Stars(cr, rng, w, h, 220, 1);
    const double px = w * 0.82, py = h * 0.72, pr = 90;
    // The back half of the ring, the planet, then the front half.
    for (int half = 0; half < 2; ++half)
    {
        cairo_save(cr);
        cairo_translate(cr, px, py);
        cairo_rotate(cr, -0.3);
        cairo_scale(cr, 1, 0.28);
        // Half 0 runs from pi to 2 pi, the upper and therefore far side of the ring, and half 1 is
        // the near side. The planet is filled between the two, which makes the ring pass around
        // it.
        cairo_arc(cr, 0, 0, pr * 1.7, half ? 0 : kPi, half ? kPi : 2 * kPi);
        // Restoring before the stroke undoes the squash for the pen but not for the path already
        // built. The ring stays an ellipse of 153 by about 43, and its line is 10 wide all round.
        cairo_restore(cr);
        cairo_set_line_width(cr, 10);
        cairo_set_source_rgba(cr, 0.95, 0.8, 0.55, 0.85);
        cairo_stroke(cr);
        if (half == 0)
        {
            cairo_arc(cr, px, py, pr, 0, 2 * kPi);
            FillWith(cr, cairo_pattern_create_radial(px - pr * 0.4, py - pr * 0.4, 0, px, py, pr),
                     {{0, {1, 0.75, 0.55}}, {0.7, {0.85, 0.45, 0.4}}, {1, {0.4, 0.15, 0.3}}});
        }
    }
    const Rgb moons[3] = {{0.6, 0.85, 1}, {0.7, 1, 0.7}, {1, 0.7, 0.85}};
    for (int i = 0; i < 3; ++i)
    {
        const double x = rng.Range(w * 0.05, w * 0.6), y = rng.Range(h * 0.1, h * 0.9), r = rng.Range(12, 28);
        cairo_arc(cr, x, y, r, 0, 2 * kPi);
        FillWith(cr, cairo_pattern_create_radial(x - r * 0.4, y - r * 0.4, 0, x, y, r),
                 {{0, Lighter(moons[i], 0.5)}, {1, Darker(moons[i], 0.5)}});
    }
}
} // namespace

void Scenery::DrawLevel(cairo_t* cr, Rng& rng, int level, double w, double h)
{
    using Scene = void (*)(cairo_t*, Rng&, double, double);
    // The order is the level order: index 0 is level 1.
    static const Scene kScenes[9] = {Meadow, Seaside,  Forest, Mountains, Night,
                                     Candy,  Undersea, Desert, Space};
    // Adding 9 before the second remainder keeps the index from 0 to 8 for levels below 1 too.
    // Level 10 gives 0 and starts over with Meadow, and level 0 gives -1 + 9 = 8, which is Space.
    kScenes[((level - 1) % 9 + 9) % 9](cr, rng, w, h);
}

void Scenery::DrawTitleGround(cairo_t* cr, Rng& rng, double w, double h)
{
    // Rays turn around the point where the title rings pulse.
    const double cx = w * 0.4975, cy = h * 0.348;
    FillWith(cr, cairo_pattern_create_radial(cx, cy, 0, cx, cy, w * 0.75),
             {{0, {1, 0.86, 0.5}}, {0.45, {0.98, 0.5, 0.55}}, {1, {0.45, 0.25, 0.7}}}, FillMode::Paint);
    for (int i = 0; i < 24; i += 2)
    {
        // Taking every second slot of 15 degrees gives 12 rays with equal gaps. Their radius is
        // the full width, so at 800 by 600 they run past the farthest corner, which is about 561
        // away.
        const double a0 = i * kPi / 12, a1 = (i + 1) * kPi / 12;
        cairo_move_to(cr, cx, cy);
        cairo_arc(cr, cx, cy, w, a0, a1);
        cairo_close_path(cr);
    }
    FillWith(cr, cairo_pattern_create_radial(cx, cy, 40, cx, cy, w * 0.7),
             {{0, {1, 1, 0.9}, 0.35}, {1, {1, 1, 0.9}, 0.04}});
    Stars(cr, rng, w, h * 0.6, 50, 0.6);
    // A stage of soft hills along the bottom, under the play label.
    Ridge(cr, rng, w, h, h * 0.8, 24, {0.55, 0.35, 0.8}, {0.35, 0.2, 0.6}, 0.3);
    Ridge(cr, rng, w, h, h * 0.9, 14, {0.42, 0.25, 0.68}, {0.25, 0.12, 0.45}, 0.2);
}

void Scenery::DrawMenuGround(cairo_t* cr, Rng& rng, double w, double h)
{
    VerticalFill(cr, w, 0, h, {0.3, 0.55, 0.92}, {0.6, 0.82, 1});
    // Soft diagonal stripes, like wallpaper behind the buttons.
    for (int i = -8; i < 16; ++i)
    {
        // The stripes move right by half the height on the way down, so they start well left of
        // the picture; otherwise the lower left corner would stay bare. They are 35 wide with gaps
        // of 35.
        const double x = i * 70;
        cairo_move_to(cr, x, 0);
        cairo_line_to(cr, x + 35, 0);
        cairo_line_to(cr, x + 35 + h * 0.5, h);
        cairo_line_to(cr, x + h * 0.5, h);
        cairo_close_path(cr);
    }
    cairo_set_source_rgba(cr, 1, 1, 1, 0.07);
    cairo_fill(cr);
    for (int i = 0; i < 22; ++i)
    {
        const double r = rng.Range(6, 22), y = rng.Range(0, h * 0.85), x = rng.Range(0, w);
        Bubble(cr, x, y, r, 0.5);
    }
    Ridge(cr, rng, w, h, h * 0.9, 18, {0.45, 0.78, 0.45}, {0.3, 0.6, 0.32}, 0.2);
}

void Scenery::DrawTrophyRoom(cairo_t* cr, double w, double h)
{
    // Deep plum wallpaper with soft stripes: the yellow and green trophy captions read on it.
    VerticalFill(cr, w, 0, h, {0.2, 0.1, 0.26}, {0.32, 0.16, 0.36});
    for (int i = 0; i < 20; i += 2)
    {
        cairo_rectangle(cr, i * w / 20, 0, w / 20, h);
        cairo_set_source_rgba(cr, 1, 0.85, 0.95, 0.04);
        cairo_fill(cr);
    }
    for (int i = 0; i < 40; ++i)
    {
        // Ten columns by four rows: i / 10 is an integer division and gives the row. Odd columns
        // sit 30 pixels lower, which staggers the pattern; at h = 600 the lowest stars are at 470,
        // just above the wainscot at 480.
        const double x = (i % 10 + 0.5) * w / 10, y = (i / 10 + 0.5) * h * 0.2 + 20;
        StarPath(cr, x, y + (i % 2) * 30, 5, 2, 4, 0);
        cairo_set_source_rgba(cr, 1, 0.85, 0.5, 0.1);
        cairo_fill(cr);
    }
    // Wainscot and floor.
    VerticalFill(cr, w, h * 0.8, h * 0.83, {0.72, 0.5, 0.28}, {0.5, 0.32, 0.18});
    VerticalFill(cr, w, h * 0.83, h, {0.42, 0.26, 0.15}, {0.26, 0.15, 0.08});
    // The middle of the floor stays plain: the back button stands there (280..547, 533..593).
    for (int i : {0, 1, 6, 7})
    {
        // Four panels, two at either side. At a width of 800 they cover 10 to 90, 110 to 190, 610
        // to 690 and 710 to 790.
        RoundRect(cr, 10 + i * w / 8, h * 0.85, w / 8 - 20, h * 0.12, 6);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.18);
        cairo_fill(cr);
    }
    // Lamplight from above.
    Glow(cr, w * 0.5, -40, w * 0.7, {1, 0.85, 0.6}, 0.22);
    // Each trophy stands on a shelf under the middle of its trophy as the strip draws it.
    for (int n = 1; n <= 26; ++n)
    {
        // ShelfCentreX takes the trophy number from 1, while kPlaces is indexed from 0. The
        // shelf's top edge lies 92 pixels below the place's y, so moving a trophy there moves its
        // shelf too.
        const double x = TrophyArt::ShelfCentreX(n), y = TrophyArt::kPlaces[n - 1][1] + 92;
        // Bracket, shadow, then the wooden ledge.
        cairo_move_to(cr, x - 20, y + 8);
        cairo_line_to(cr, x, y + 22);
        cairo_line_to(cr, x + 20, y + 8);
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, 0.36, 0.22, 0.12);
        cairo_fill(cr);
        RoundRect(cr, x - 40, y + 6, 80, 8, 3);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
        cairo_fill(cr);
        // The ledge comes last and covers the tops of the bracket and the shadow; 5 pixels of the
        // shadow show below it.
        RoundRect(cr, x - 42, y, 84, 9, 3);
        FillWith(cr, cairo_pattern_create_linear(0, y, 0, y + 9),
                 {{0, {0.85, 0.6, 0.35}}, {1, {0.55, 0.35, 0.2}}});
    }
}

void Scenery::DrawHallBack(cairo_t* cr, Rng& rng, double w, double h)
{
    VerticalFill(cr, w, 0, h, {0.1, 0.06, 0.24}, {0.3, 0.12, 0.38});
    // Spotlights from the top corners meet on the tables; the stars sweep through them.
    for (int side = 0; side < 2; ++side)
    {
        const double x0 = side ? w - 60 : 60;
        cairo_move_to(cr, x0 - 20, 0);
        cairo_line_to(cr, x0 + 20, 0);
        // The beams cross. At a width of 800 the left one lands between 460 and 660 and the right
        // one between 140 and 340; they are filled one at a time, so the light doubles where they
        // overlap.
        cairo_line_to(cr, w / 2 + (side ? -60 : 260), h);
        cairo_line_to(cr, w / 2 + (side ? -260 : 60), h);
        cairo_close_path(cr);
        cairo_set_source_rgba(cr, 1, 0.95, 0.7, 0.06);
        cairo_fill(cr);
    }
    Stars(cr, rng, w, h * 0.5, 40, 0.35);
    Glow(cr, w / 2, h / 2, w * 0.45, {0.7, 0.45, 0.95}, 0.3);
    // A dark board behind the two tables so their glowing names read.
    RoundRect(cr, 175, 180, 450, 335, 24);
    cairo_set_source_rgba(cr, 0.03, 0.02, 0.1, 0.55);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 3);
    cairo_set_source_rgba(cr, 0.95, 0.76, 0.2, 0.7);
    cairo_stroke(cr);
    // The divider runs at the middle height of the board, which spans 180 to 515, and leaves 30
    // pixels free at both ends.
    cairo_move_to(cr, 205, 347);
    cairo_line_to(cr, 595, 347);
    cairo_set_line_width(cr, 1.5);
    cairo_set_source_rgba(cr, 0.95, 0.76, 0.2, 0.35);
    cairo_stroke(cr);
}

void Scenery::DrawHallFront(cairo_t* cr, double w, double h)
{
    // Drapes down both sides, gathered at the bottom.
    for (int side = 0; side < 2; ++side)
    {
        cairo_save(cr);
        if (side)
        {
            // Moving by w and flipping x turns x into w - x, so one description serves both
            // drapes, gradient and folds included. The save and restore around it keep the flip
            // from reaching the valance.
            cairo_translate(cr, w, 0);
            cairo_scale(cr, -1, 1);
        }
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, 70, 0);
        cairo_curve_to(cr, 60, h * 0.4, 20, h * 0.6, 40, h * 0.86);
        cairo_line_to(cr, 0, h * 0.86);
        cairo_close_path(cr);
        FillWith(cr, cairo_pattern_create_linear(0, 0, 70, 0),
                 {{0, {0.45, 0.08, 0.18}}, {0.6, {0.72, 0.16, 0.3}}, {1, {0.5, 0.1, 0.2}}}, FillMode::Keep);
        cairo_set_line_width(cr, 2);
        cairo_set_source_rgba(cr, 0.2, 0.02, 0.08, 0.8);
        cairo_stroke(cr);
        for (int k = 1; k < 3; ++k)
        {
            // The folds start 20 and 40 from the edge and end at 14 and 28, following the drape as
            // it narrows from 70 to 40.
            cairo_move_to(cr, 20 * k, 0);
            cairo_curve_to(cr, 20 * k - 4, h * 0.4, 12 * k, h * 0.6, 14 * k, h * 0.86);
            cairo_set_source_rgba(cr, 0.2, 0.02, 0.08, 0.35);
            cairo_stroke(cr);
        }
        cairo_restore(cr);
    }
    // The valance across the top, scalloped.
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, w, 0);
    cairo_line_to(cr, w, 26);
    // The scallops run from right to left because the path stands at the right edge and an arc
    // from 0 to pi goes from its right end over the bottom to its left. Each ends where the next
    // begins: at a width of 800 the first covers 800 to 750 and the second 750 to 700.
    for (int i = 16; i > 0; --i)
        cairo_arc(cr, (i - 0.5) * w / 16, 26, w / 32, 0, kPi);
    cairo_close_path(cr);
    FillWith(cr, cairo_pattern_create_linear(0, 0, 0, 26 + w / 32),
             {{0, {0.4, 0.06, 0.16}}, {1, {0.7, 0.15, 0.28}}}, FillMode::Keep);
    cairo_set_line_width(cr, 3);
    cairo_set_source_rgba(cr, 0.95, 0.76, 0.2, 0.9);
    cairo_stroke(cr);
    // The stage floor under the tables; the menu button stands on its plain middle.
    VerticalFill(cr, w, 520, 526, {0.95, 0.76, 0.2}, {0.7, 0.5, 0.12});
    VerticalFill(cr, w, 526, h, {0.42, 0.24, 0.14}, {0.2, 0.1, 0.06});
    for (int i = 0; i < 6; ++i)
    {
        // Three panels at either side leave the middle free: at a width of 800 the left ones end
        // at 246 and the right ones start at 542.
        const double x = i < 3 ? 12 + i * 82 : w - 12 - (6 - i) * 82;
        RoundRect(cr, x, 540, 70, 46, 6);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.2);
        cairo_fill(cr);
    }
}

} // namespace assetgen
