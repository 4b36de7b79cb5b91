/*
 * Paints an asset's picture with cairo, frame by frame. Render makes one canvas for the whole
 * strip and gives each frame its own clip and origin; DrawFrame then picks the drawing by the
 * asset's art kind, either a function here or one of the art classes. The functions here take a
 * frame's width and height and draw from (0, 0). Those with random details share the frame's
 * generator, so the order of their draws decides the picture. Several cut holes or lay shapes over
 * earlier ones, so their steps can't be swapped freely.
 */
#include "tools/assetgen/PictureArt.h"

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/CreatureArt.h"
#include "tools/assetgen/EffectArt.h"
#include "tools/assetgen/GadgetArt.h"
#include "tools/assetgen/Paint.h"
#include "tools/assetgen/Rng.h"
#include "tools/assetgen/Scenery.h"
#include "tools/assetgen/TrophyArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace assetgen
{

namespace
{
// Packed as 0xRRGGBB for FromHex: the red byte F2 is 242, and 242 / 255 gives about 0.95.
constexpr uint32_t kHallGold = 0xF2C230;

// The body keeps 14 clear at each side and ends 4 above the bottom edge: it starts at y 14 and is
// h - 18 high.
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
    // FillMode::Keep left the body's path in place, so this stroke follows the same edge; a plain
    // fill would have used the path up and left nothing to stroke.
    cairo_set_line_width(cr, 4);
    cairo_set_source_rgba(cr, 0.85, 0.95, 1, 0.95);
    cairo_stroke(cr);
    // Neck and lip.
    RoundRect(cr, w / 2 - 30, 2, 60, 18, 6);
    // The neck reaches from y 2 to 20 and so overlaps the body, which starts at 14, by 6. Drawn
    // after the body, its tint lies over the body's rim.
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
            // The inset comes off both sides: with pitch 18 and inset 1 a cell is 16 wide and
            // stands 2 from its neighbour. Cells where r + c is odd get the fainter 0.07.
            RoundRect(cr, x + pitch * c + inset, y + pitch * r + inset, pitch - 2 * inset, pitch - 2 * inset,
                      radius);
            cairo_set_source_rgba(cr, 1, 1, 1, (r + c) % 2 ? 0.07 : 0.12);
            cairo_fill(cr);
        }
}

void DrawBottleFill(cairo_t* cr, Rng& rng, double w, double h)
{
    RoundRect(cr, 0, 0, w, h, 26);
    FillWith(cr, cairo_pattern_create_linear(0, 0, w, 0),
             {{0, {0.55, 0.2, 0.75}}, {0.35, {0.85, 0.45, 0.95}}, {1, {0.5, 0.15, 0.7}}});
    for (int i = 0; i < 14; ++i)
    {
        // The three values are drawn in the order written, as each declarator is finished before
        // the next starts. The margins of 12 and 10 exceed the largest radius of 6, which keeps
        // the rings inside the fill.
        const double x = rng.Range(12, w - 12), y = rng.Range(10, h - 10), r = rng.Range(2, 6);
        cairo_arc(cr, x, y, r, 0, 2 * kPi);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
    }
}

void DrawCork(cairo_t* cr, Rng& rng, double w, double h)
{
    // The margins of 4 and 2 leave room for the outline, which is 2 wide and so reaches 1 beyond
    // the path.
    RoundRect(cr, 4, 2, w - 8, h - 4, 8);
    FillWith(cr, cairo_pattern_create_linear(0, 0, w, 0),
             {{0, {0.62, 0.42, 0.22}}, {0.4, {0.88, 0.68, 0.42}}, {1, {0.55, 0.36, 0.18}}}, FillMode::Keep);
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
}

void DrawMarqueeGadgetWindow(cairo_t* cr)
{
    // A window onto the gadget below, where the target preview is drawn.
    RoundRect(cr, 70, 196, 124, 124, 14);
    // CLEAR erases the panel inside the path to full transparency whatever the source colour. The
    // operator stays set until it is changed, so OVER must come back before the stroke, or the
    // golden rim would be erased too.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill_preserve(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_line_width(cr, 5);
    cairo_set_source_rgb(cr, 0.98, 0.85, 0.35);
    cairo_stroke(cr);
    // The plate of the mode label, which the screen centres at (128, 121).
    RoundRect(cr, 32, 100, 192, 42, 16);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.22);
    cairo_fill(cr);
}

void DrawMarqueeWindows(cairo_t* cr, Rgb base)
{
    // A glass pane over x 27 to 202, where the Zen screen's light bars rise under the panel; in the
    // other modes the level's scene shows dimly through it.
    RoundRect(cr, 22, 8, 186, 584, 18);
    // DEST_OUT takes away as much of the panel as the source's alpha says; the black itself
    // doesn't show. At 0.6 an opaque panel keeps 0.4 of its alpha, and the kept path is then
    // tinted by the gradient below.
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
    // From here on things are drawn after the pane was thinned, so the labels, plates and stars
    // keep their own strength. Moved above the DEST_OUT step, they would fade with the panel.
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
    // Two half circles make one upright capsule: the upper runs left to right over the top, the
    // lower right to left under the bottom, and cairo joins them with straight sides. It spans x
    // 65 to 165 and y 222 to 415, so one opening serves both places of the button.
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
        // The origins fall at x 22 and 192, one star on each side of the capsule, which ends at 65
        // and 165. The save and restore keep the second shift from adding to the first.
        cairo_save(cr);
        cairo_translate(cr, 22 + i * 170, 226);
        EffectArt::DrawStar(cr, {0.98, 0.85, 0.35}, 26, 26, 0.2 * i);
        cairo_restore(cr);
    }
}

// The side panel beside the board: a dotted slab with windows cut onto what is drawn under it.
void DrawMarquee(cairo_t* cr, Rng& rng, const Asset& a, double w, double h)
{
    const bool rarudu = a.mLabel == "rarudu";
    const Rgb base = rarudu ? Rgb{0.55, 0.35, 0.85} : Rgb{0.25, 0.5, 0.9};
    // The left, top and bottom edges lie 30 outside the picture and are cut off by the frame's
    // clip. What shows is the right edge at w - 10, with the last bend of its corners; its rim, 6
    // wide, covers w - 13 to w - 7.
    RoundRect(cr, -30, -30, w + 20, h + 60, 40);
    FillWith(cr, cairo_pattern_create_linear(0, 0, 0, h),
             {{0, Lighter(base, 0.3)}, {0.5, base}, {1, Darker(base, 0.2)}}, FillMode::Keep);
    cairo_set_line_width(cr, 6);
    Src(cr, Lighter(base, 0.6));
    cairo_stroke(cr);
    // Soft polka dots for a playful panel.
    for (int i = 0; i < 26; ++i)
    {
        // The dots are scattered before the windows are cut, so a dot that falls on a window is
        // erased or thinned with the panel.
        const double x = rng.Range(8, w - 14), y = rng.Range(8, h - 8), r = rng.Range(3, 10);
        cairo_arc(cr, x, y, r, 0, 2 * kPi);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.08);
        cairo_fill(cr);
    }
    // This must stay the last step: the windows erase what is already there, and a slab or dot
    // painted later would cover them again.
    if (rarudu)
        DrawMarqueeGadgetWindow(cr);
    else
        DrawMarqueeWindows(cr, base);
}

void DrawBorder(cairo_t* cr, const Asset& a, double w, double h)
{
    // Under the even-odd rule the inner rectangle, lying inside the outer one in the same path,
    // becomes a hole. Both run in the same direction, so the winding rule would fill the middle as
    // well.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    // The board's frame is drawn 26 left and 28 above the 480 x 480 board, and ends 14 below it: the
    // level's number stands under its bottom edge from y 550 on the screen.
    const bool board = a.mLabel == "board";
    RoundRect(cr, 0, 0, w, h, 30);
    if (board)
        RoundRect(cr, 26, 28, 480, 480, 10);
    else if (a.mLabel == "demo")
        RoundRect(cr, (w - 327) / 2, (h - 327) / 2, 327, 327, 8); // the demonstration's clip
    else
        RoundRect(cr, 10, 10, w - 20, h - 20, 16);
    FillWith(cr, cairo_pattern_create_linear(0, 0, w, h), {{0, {0.7, 0.85, 1}}, {1, {0.3, 0.45, 0.85}}});
    // The default rule is put back for the star drawings that follow.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // The line is 3 wide and its path runs 1.5 inside the edge, so its outer side lies exactly on
    // the picture's border and nothing is cut.
    RoundRect(cr, 1.5, 1.5, w - 3, h - 3, 29);
    cairo_set_line_width(cr, 3);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
    cairo_stroke(cr);
    if (board)
    {
        // The path runs 1.5 outside the opening, so on the left the line covers x 23 to 26 and the
        // full 480 x 480 stays clear.
        RoundRect(cr, 24.5, 26.5, 483, 483, 11);
        cairo_set_line_width(cr, 3);
        cairo_set_source_rgba(cr, 0.1, 0.15, 0.4, 0.7);
        cairo_stroke(cr);
        // The lower edge is narrow: its stars are smaller and keep off the board.
        for (int i = 0; i < 4; ++i)
        {
            // i % 2 picks the right side and i / 2 the lower edge. So i = 1 is a star of 28 at (w
            // - 30, 2), and i = 3 one of 18 at (w - 22, h - 20).
            const double size = i / 2 ? 18 : 28;
            cairo_save(cr);
            cairo_translate(cr, i % 2 ? w - size - 2 - (i / 2) * 2 : 2 + (i / 2) * 2,
                            i / 2 ? h - size - 2 : 2);
            EffectArt::DrawStar(cr, {0.98, 0.85, 0.35}, size, size, 0.3 * i);
            cairo_restore(cr);
        }
    }
}

void DrawRaruduGadget(cairo_t* cr, double w, double h)
{
    // Drawn at (1, 123) under the side panel: the target preview's backing, its 6 x 6 cells
    // 18 apart with the first cell's left edge at x 74 and top at y 80 here. It ends under the panel's
    // rim (x 227 to 233 on screen): the panel is clear beyond it, where the backing would show.
    RoundRect(cr, 0, 0, w - 14, h, 20);
    FillWith(cr, cairo_pattern_create_linear(0, 0, 0, h), {{0, {0.12, 0.1, 0.3}}, {1, {0.2, 0.15, 0.42}}});
    DrawFaintCells(cr, 74, 80, 6, 18, 1, 4);
}

void DrawMenuBackground(cairo_t* cr, Rng& rng, const Asset& a, double w, double h)
{
    if (a.mLabel == "title")
    {
        Scenery::DrawTitleGround(cr, rng, w, h);
        // The crowd stands on the stage in two groups, clear of the bar and of the play button
        // (307, 428)-(493, 524).
        for (int i = 0; i < 8; ++i)
        {
            // The groups mirror each other: i = 0 to 3 stand at x 52, 118, 184 and 250, and i = 4
            // to 7 at w - 250 up to w - 52. Even ones stand 18 higher, at h - 80 instead of h -
            // 62.
            const double x = i < 4 ? 52 + i * 66 : w - 52 - (7 - i) * 66;
            CreatureArt::DrawCreatureIcon(cr, rng, kPieceColors[i], x, h - 62 - 18 * ((i + 1) % 2), 96);
        }
    }
    else
    {
        Scenery::DrawMenuGround(cr, rng, w, h);
        GadgetArt::DrawTitle(cr, "Mopplet Prime", {0.98, 0.6, 0.2}, w, 130);
        // Pieces peek out from the corners, clear of the buttons.
        CreatureArt::DrawCreatureIcon(cr, rng, kPieceColors[0], 40, 40, 80);
        CreatureArt::DrawCreatureIcon(cr, rng, kPieceColors[4], w - 40, 40, 80);
        CreatureArt::DrawCreatureIcon(cr, rng, kPieceColors[3], 48, h - 40, 72);
    }
}

void DrawDoors(cairo_t* cr, double w)
{
    // Two door halves: the top region (0, 0, 493, 254) and the bottom one (0, 255, 493, 241).
    for (int half = 0; half < 2; ++half)
    {
        const double y = half ? 255 : 0, hh = half ? 241 : 254;
        cairo_save(cr);
        RoundRect(cr, 2, y + 2, w - 4, hh - 4, 18);
        // The clip holds the stripes inside the rounded corners. The path is preserved because the
        // gradient fill needs it next.
        cairo_clip_preserve(cr);
        FillWith(cr, cairo_pattern_create_linear(0, y, 0, y + hh),
                 {{0, half ? Rgb{0.3, 0.36, 0.8} : Rgb{0.5, 0.6, 0.98}},
                  {1, half ? Rgb{0.22, 0.26, 0.65} : Rgb{0.32, 0.4, 0.85}}});
        // Candy stripes.
        for (double x = -hh; x < w; x += 44)
        {
            // Each stripe leans by the door's height, 18 wide and 44 from the next. Starting at x
            // = -hh puts the first stripe's upper end at x 0, so the upper left corner is striped
            // too. They gather in one path, filled once after the loop.
            cairo_move_to(cr, x, y + hh);
            cairo_line_to(cr, x + hh, y);
            cairo_line_to(cr, x + hh + 18, y);
            cairo_line_to(cr, x + 18, y + hh);
            cairo_close_path(cr);
        }
        cairo_set_source_rgba(cr, 1, 1, 1, 0.08);
        cairo_fill(cr);
        cairo_restore(cr);
        // The path is built again since the gradient fill consumed it, and stroked only after the
        // restore, as the clip would have cut off the outer half of the line.
        RoundRect(cr, 2, y + 2, w - 4, hh - 4, 18);
        cairo_set_line_width(cr, 5);
        cairo_set_source_rgb(cr, 0.9, 0.93, 1);
        cairo_stroke(cr);
        // The meeting edge: a golden rail with rivets.
        const double edge = half ? y + 8 : y + hh - 16;
        // The rails face each other across the gap: the top door's covers y 238 to 248, the bottom
        // door's 263 to 273.
        RoundRect(cr, 10, edge, w - 20, 10, 5);
        cairo_set_source_rgb(cr, 0.98, 0.8, 0.3);
        cairo_fill(cr);
        for (int r = 0; r < 9; ++r)
        {
            // Nine rivets make eight gaps between x 30 and w - 30; with w = 493 they stand about
            // 54 apart. Adding 5 centres them on the rail, which is 10 high.
            cairo_arc(cr, 30 + r * (w - 60) / 8, edge + 5, 2.5, 0, 2 * kPi);
            cairo_set_source_rgb(cr, 0.7, 0.5, 0.1);
            cairo_fill(cr);
        }
        for (int k = 0; k < 3; ++k)
        {
            cairo_save(cr);
            const double size = k == 1 ? 70 : 40;
            // The size is halved off so the star is centred at its place, 150 from its neighbour.
            // The shift of 10 goes up in the top door and down in the bottom one, away from the
            // rail in both.
            cairo_translate(cr, w / 2 + (k - 1) * 150 - size / 2, y + hh / 2 - size / 2 + (half ? 10 : -10));
            EffectArt::DrawStar(cr, {0.98, 0.85, 0.3}, size, size, 0.15 * (k - 1));
            cairo_restore(cr);
        }
    }
}

// Six charm shapes; the gold and rainbow sets share the plain set's silhouette.
void DrawCharmPath(cairo_t* cr, int shape, double cx, double cy, double R)
{
    cairo_new_path(cr);
    switch (shape)
    {
    case 0:
        // The heart starts at its lower tip, and two mirrored curves meet in the notch 0.4 R above
        // the centre.
        cairo_move_to(cr, cx, cy + R);
        cairo_curve_to(cr, cx - R * 1.4, cy - R * 0.2, cx - R * 0.5, cy - R * 1.3, cx, cy - R * 0.4);
        cairo_curve_to(cr, cx + R * 0.5, cy - R * 1.3, cx + R * 1.4, cy - R * 0.2, cx, cy + R);
        break;
    case 1:
        StarPath(cr, cx, cy, R, R * 0.45, 5, 0);
        break;
    case 2:
        // A crescent open to the right: the outer arc runs round the left side, and the smaller
        // circle, 0.4 R further right, is followed back the other way. At its thickest, on the
        // left, it measures 0.65 R, from -R to -0.35 R.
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
        // Four circles of 0.5 R sit 0.45 R from the centre, so they overlap in the middle and
        // reach 0.95 R. The comma makes the arc and its closing one statement, so both belong to
        // the loop.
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
}

void DrawCharm(cairo_t* cr, const Asset& a, int frame, double w, double h)
{
    // For a 50 x 50 frame R is 21, which leaves 4 to the edge; the outline takes 2 of that. Frames
    // from 6 on start again with shape 0.
    const double R = std::min(w, h) * 0.42, cx = w / 2, cy = h / 2;
    DrawCharmPath(cr, frame % 6, cx, cy, R);
    // A polished edge round the shape (under the fill, so overlapping lobes show no seams) and a
    // glint; every set has the same outline, so the shared alpha fits all.
    const Rgb rim = a.mVariant == 1 ? Rgb{0.55, 0.35, 0.05}
                                    : (a.mVariant == 2 ? Rgb{0.35, 0.2, 0.45} : Rgb{0.38, 0.4, 0.48});
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 4);
    Src(cr, rim, 0.9);
    // The line is 4 wide and centred on the path; the fill painted next covers its inner half, so
    // a rim of 2 remains outside the shape.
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
    // The context holds its own reference to the source, so the function can drop its one here.
    cairo_pattern_destroy(g);
    // The clip keeps the glint inside the charm and also uses up the charm's path; otherwise the
    // next fill would paint the whole shape white along with the glint.
    cairo_clip(cr);
    cairo_translate(cr, cx - R * 0.35, cy - R * 0.45);
    // The unit circle is scaled into a flat ellipse of 0.32 R by 0.18 R. The restore undoes the
    // scale, the shift and the clip together.
    cairo_scale(cr, R * 0.32, R * 0.18);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
    cairo_fill(cr);
    cairo_restore(cr);
}

void DrawGlasses(cairo_t* cr, const Asset& a, double w, double h)
{
    // The variant decides both looks: variant 3 takes colour 3 and square lenses, while variant 8
    // wraps to colour 0 and gets round ones.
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
        // A source set later replaces the earlier one, so variants from 7 up have near-black
        // lenses and the others pale blue ones at 0.3.
        if (a.mVariant > 6)
            cairo_set_source_rgba(cr, 0.1, 0.1, 0.15, 0.85);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 3);
        Src(cr, c);
        cairo_stroke(cr);
    }
    cairo_move_to(cr, w * 0.42, h * 0.42);
    // Both control points lie at 0.3 h and the ends at 0.42 h. Such a curve rises three quarters
    // of the way to them, so the bridge peaks at 0.33 h.
    cairo_curve_to(cr, w * 0.46, h * 0.3, w * 0.54, h * 0.3, w * 0.58, h * 0.42);
    cairo_set_line_width(cr, 3);
    Src(cr, c);
    cairo_stroke(cr);
}

void DrawLogo(cairo_t* cr, Rng& rng, double w, double h)
{
    // The name big on top, "PRIME" on a ribbon under it, a piece hugging each end of the ribbon.
    GadgetArt::DrawTitle(cr, "Mopplet", {0.98, 0.6, 0.2}, w, h * 0.66);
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
    // The control points lie 8 above the ends, which lifts the middle by 6. The lower edge is bent
    // by the same amount, so the ribbon is equally high along its length.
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
    // These two come after the ribbon so that they overlap its ends. They also draw from rng
    // before the sparkles do, so swapping the steps may change where those land.
    CreatureArt::DrawCreatureIcon(cr, rng, kPieceColors[6], left - 40, bottom - 18, 104);
    CreatureArt::DrawCreatureIcon(cr, rng, kPieceColors[4], right + 40, bottom - 18, 104);
    for (int i = 0; i < 6; ++i)
    {
        const double x = rng.Range(w * 0.1, w * 0.9), y = rng.Range(4, h * 0.2), r = rng.Range(6, 11);
        StarPath(cr, x, y, r, r * 0.2, 4, 0);
        cairo_set_source_rgba(cr, 1, 1, 0.9, 0.9);
        cairo_fill(cr);
    }
}

void DrawHowToPlay(cairo_t* cr, Rng& rng, double w, double h)
{
    Scenery::DrawMenuGround(cr, rng, w, h);
    GadgetArt::DrawTitle(cr, "How to Play", {0.3, 0.6, 0.95}, w, 76);
    // The demonstration board plays in the middle, inside the frame the screen draws round
    // (214, 78)-(586, 450); a dark backing with faint cells makes its pieces stand out.
    RoundRect(cr, 230, 94, 340, 340, 18);
    cairo_set_source_rgba(cr, 0.08, 0.1, 0.28, 0.7);
    cairo_fill(cr);
    // Four cells of 80 fill x 240 to 560 and y 104 to 424, which leaves 10 of the dark backing on
    // each side.
    DrawFaintCells(cr, 240, 104, 4, 80, 3, 12);
    // The rules on two panels beside it.
    static const char* const kLeft[] = {"Drag a row", "or a column:", "it slides and", "wraps round.",
                                        "",           "Let go and",   "it snaps into", "place."};
    static const char* const kRight[] = {"Line up three", "or more of one", "colour to",  "pop them!", "",
                                         "Pops fill",     "the bottle:",    "fill it to", "level up!"};
    // Each count must match its array, since the loop below trusts it: 8 lines on the left and 9
    // on the right, with spacer entries included. A count too high would read past the end.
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
        // The lines are centred on y 276, the panel's middle (118 + 316 / 2), 32 apart. Eight
        // lines run from 164 to 388 and nine from 148 to 404.
        const double top = 276 - (panel.count - 1) * 16;
        for (int i = 0; i < panel.count; ++i)
            Canvas::DrawLabel(cr, panel.lines[i], panel.x + 93, top + i * 32, 19, 0.15, 0.2, 0.45, 0);
    }
    // Three of one colour in a row, between the board and the buttons.
    for (int i = 0; i < 3; ++i)
        CreatureArt::DrawCreatureIcon(cr, rng, kPieceColors[4], 330 + i * 60, 494, 54);
    Canvas::DrawLabel(cr, "Pop!", 530, 494, 28, 1, 0.85, 0.3, 2.5);
}

void DrawHallFrontWithHeading(cairo_t* cr, const Asset& a, double w, double h)
{
    Scenery::DrawHallFront(cr, w, h);
    // The heading hangs from the valance, above the first table's title at y 202.
    cairo_save(cr);
    // DrawTitle gets a width of 460, so moving the origin to w / 2 - 230 centres that span on the
    // hall. The front is painted first, so the heading lies over it.
    cairo_translate(cr, w / 2 - 230, 44);
    GadgetArt::DrawTitle(cr, a.mLabel, FromHex(kHallGold), 460, 96);
    cairo_restore(cr);
}

// Art kinds that differ only in detail share a case, and the called function is given the asset to
// tell them apart. The switch has no default, so a new kind without a case draws nothing.
void DrawFrame(cairo_t* cr, const Asset& a, int frame, double w, double h)
{
    // The generator is built anew from the asset's name for each frame, so each frame of a strip
    // begins with the same random state. What differs between frames comes from the frame number
    // passed along.
    Rng rng(a.mName);
    const Rgb color = FromHex(a.mColor);
    switch (a.mArt)
    {
    case Art::Body:
    case Art::HugeBody:
        CreatureArt::DrawBodyStrip(cr, a, frame, w, h);
        break;
    case Art::BodyHilite:
    case Art::HugeHilite:
        CreatureArt::DrawHiliteStrip(cr, a, frame, w, h);
        break;
    case Art::RainbowBody:
        CreatureArt::DrawRainbowStrip(cr, a, frame, w, h);
        break;
    case Art::Splode:
        EffectArt::DrawSplode(cr, rng, frame, a.mFrames, w, h);
        break;
    case Art::Naked:
        CreatureArt::DrawNaked(cr, w, h);
        break;
    case Art::Glimmer:
        EffectArt::DrawGlimmer(cr, frame, w, h);
        break;
    case Art::Eyes:
        CreatureArt::DrawCellEyes(cr, frame);
        break;
    case Art::AngryEyes:
        CreatureArt::DrawAngryEyes(cr);
        break;
    case Art::SleepyEyes:
        CreatureArt::DrawSleepyLids(cr);
        break;
    case Art::Wince:
        CreatureArt::DrawWince(cr);
        break;
    case Art::Pupils:
        CreatureArt::DrawPupil(cr, frame, w, h);
        break;
    case Art::SleepyZ:
        CreatureArt::DrawSleepyZ(cr, w, h);
        break;
    case Art::Cheeks:
        CreatureArt::DrawPuffedCheeks(cr, w, h);
        break;
    case Art::RosyCheeks:
        CreatureArt::DrawBlush(cr, w, h);
        break;
    case Art::Beauty:
        CreatureArt::DrawReliefFace(cr);
        break;
    case Art::ColorblindSymbols:
        GadgetArt::DrawColorblindSymbol(cr, frame, w, h);
        break;
    case Art::MiniMopplets:
        CreatureArt::DrawMiniPiece(cr, rng, frame, w, h);
        break;
    case Art::MiniEyes:
        // Frame numbers from 4 up repeat the first four pairs, so frame 5 shows the same eyes as
        // frame 1.
        CreatureArt::DrawEyePair(cr, w, h, frame % 4);
        break;
    case Art::Lock:
        GadgetArt::DrawLock(cr, w, h);
        break;
    case Art::Glint:
    case Art::Sparkle:
        EffectArt::DrawSparkle(cr, a.mLabel == "rainbow" ? Rgb{1, 0.6, 0.9} : Rgb{1, 1, 0.85}, w, h);
        break;
    case Art::Star:
        EffectArt::DrawStarPicture(cr, a, color, w, h);
        break;
    case Art::TransitionStar:
        EffectArt::DrawTransitionStar(cr, a.mVariant == 1, w, h);
        break;
    case Art::Ring:
        EffectArt::DrawRing(cr, a, w, h);
        break;
    case Art::Glow:
        EffectArt::DrawGlowPicture(cr, a, color, w, h);
        break;
    case Art::Burst:
        EffectArt::DrawBurst(cr, a, rng, frame, w, h);
        break;
    case Art::Spiral:
        EffectArt::DrawSpiral(cr, a, w, h);
        break;
    case Art::Rainbow:
        EffectArt::DrawRainbowArc(cr, a, w, h);
        break;
    case Art::Fuzz:
        EffectArt::DrawFuzz(cr, rng, w, h);
        break;
    case Art::Dot:
        EffectArt::DrawDot(cr, color, w, h);
        break;
    case Art::Button:
        GadgetArt::DrawButton(cr, a, frame, w, h);
        break;
    case Art::ArrowButton:
        GadgetArt::DrawArrowButton(cr, a, frame, w, h);
        break;
    case Art::Checkbox:
        GadgetArt::DrawCheckbox(cr, frame, w, h);
        break;
    case Art::Check:
        GadgetArt::DrawCheck(cr, color, w, h);
        break;
    case Art::DialogBox:
        GadgetArt::DrawDialogBox(cr, a, w, h);
        break;
    case Art::ListBox:
        GadgetArt::DrawListBox(cr, color);
        break;
    case Art::Panel:
        GadgetArt::DrawPanelPicture(cr, a, color, w, h);
        break;
    case Art::Title:
        GadgetArt::DrawTitlePicture(cr, a, frame, color, w, h);
        break;
    case Art::ModeTitles:
        GadgetArt::DrawModeTitle(cr, frame, w, h);
        break;
    case Art::Bottle:
        DrawBottle(cr, w, h);
        break;
    case Art::BottleFill:
        DrawBottleFill(cr, rng, w, h);
        break;
    case Art::Cork:
        DrawCork(cr, rng, w, h);
        break;
    case Art::SpeedBar:
        GadgetArt::DrawSpeedBar(cr, w, h);
        break;
    case Art::SpeedBarOverlay:
        GadgetArt::DrawSpeedBarOverlay(cr, w, h);
        break;
    case Art::Marquee:
        DrawMarquee(cr, rng, a, w, h);
        break;
    case Art::Border:
        DrawBorder(cr, a, w, h);
        break;
    case Art::Digits:
    case Art::DigitsOutline:
        GadgetArt::DrawDigitStrip(cr, a, color, w, h);
        break;
    case Art::ScoreUp:
        GadgetArt::DrawScoreUp(cr, a, frame, w, h);
        break;
    case Art::Backdrop:
        Scenery::DrawLevel(cr, rng, a.mVariant, w, h);
        break;
    case Art::MenuBackground:
        DrawMenuBackground(cr, rng, a, w, h);
        break;
    case Art::Doors:
        DrawDoors(cr, w);
        break;
    case Art::Charm:
        DrawCharm(cr, a, frame, w, h);
        break;
    case Art::SliderBar:
        GadgetArt::DrawSliderBar(cr, w, h);
        break;
    case Art::SliderThumb:
        GadgetArt::DrawSliderThumb(cr, w, h);
        break;
    case Art::Trophy:
        // Variant 0 marks a strip whose frames count the trophies from 1, so frame 0 asks for
        // number 1. Another variant names one trophy directly, and the last argument is then
        // false.
        TrophyArt::DrawTrophy(cr, rng, a.mVariant ? a.mVariant : frame + 1, w, h, a.mVariant == 0);
        break;
    case Art::Glasses:
        DrawGlasses(cr, a, w, h);
        break;
    case Art::Candy:
        EffectArt::DrawRayHalo(cr, w, h);
        break;
    case Art::ModeCard:
        GadgetArt::DrawModeCard(cr, rng, a, color, w, h);
        break;
    case Art::Arrow:
        GadgetArt::DrawArrow(cr, a, frame, w, h);
        break;
    case Art::Squeezer:
        CreatureArt::DrawSqueezer(cr, a, frame, w, h);
        break;
    case Art::ZenPop:
        CreatureArt::DrawZenPop(cr, a, frame, w, h);
        break;
    case Art::ZenBody:
        CreatureArt::DrawZenBody(cr, a, w, h);
        break;
    case Art::Cursor:
        GadgetArt::DrawCursor(cr, a, frame, w, h);
        break;
    case Art::SadCreature:
        CreatureArt::DrawQuitCreature(cr, rng, a.mVariant, w);
        break;
    case Art::Logo:
        DrawLogo(cr, rng, w, h);
        break;
    case Art::LoadBar:
        GadgetArt::DrawLoadBar(cr, w, h);
        break;
    case Art::HowToPlay:
        DrawHowToPlay(cr, rng, w, h);
        break;
    case Art::Room:
        Scenery::DrawTrophyRoom(cr, w, h);
        break;
    case Art::NoMovesSign:
        GadgetArt::DrawNoMovesSign(cr, a, w, h);
        break;
    case Art::HallBack:
        Scenery::DrawHallBack(cr, rng, w, h);
        break;
    case Art::HallFront:
        DrawHallFrontWithHeading(cr, a, w, h);
        break;
    case Art::RaruduGadget:
        DrawRaruduGadget(cr, w, h);
        break;
    case Art::StarButton:
        GadgetArt::DrawStarButton(cr, frame, w, h);
        break;
    case Art::MatchThis:
        GadgetArt::DrawMatchThis(cr, frame, a.mFrames, color, w, h);
        break;
    case Art::Icon:
        CreatureArt::DrawAppIcon(cr, w);
        break;
    }
}
} // namespace

// The canvas has the size of the whole strip, so the frames are drawn straight into their final
// places and converted to pixels once at the end.
Picture PictureArt::Render(const Asset& a)
{
    Canvas canvas(a.Width(), a.Height());
    cairo_t* cr = canvas.Cr();
    for (int f = 0; f < a.mFrames; ++f)
    {
        // A clip can only shrink and shifts add up, so each frame must start from the saved state;
        // without it, the second frame's clip would meet the first one's in nothing. The restore
        // also resets the line width, operator and fill rule a drawing left behind.
        cairo_save(cr);
        // Only StripVertical stacks its frames downwards; other kinds go from left to right. With
        // frames 40 wide, frame 2 starts at x 80, and a single picture stays at (0, 0).
        const double ox = a.mKind == Kind::StripVertical ? 0 : f * a.mFrameWidth;
        const double oy = a.mKind == Kind::StripVertical ? f * a.mFrameHeight : 0;
        cairo_rectangle(cr, ox, oy, a.mFrameWidth, a.mFrameHeight);
        // The clip is set in canvas coordinates, before the origin moves. It lets a drawing reach
        // beyond its frame, as the side panel's slab does, without spilling into the neighbour.
        cairo_clip(cr);
        cairo_translate(cr, ox, oy);
        DrawFrame(cr, a, f, a.mFrameWidth, a.mFrameHeight);
        cairo_restore(cr);
    }
    return canvas.ToPicture();
}

} // namespace assetgen
