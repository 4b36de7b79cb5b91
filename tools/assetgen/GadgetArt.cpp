#include "tools/assetgen/GadgetArt.h"

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/CreatureArt.h"
#include "tools/assetgen/EffectArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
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
// 23 down and 6 across (the rows' buttons at (436, 301 + 20k), 130 wide). The game fills the chosen row
// before it draws the box over it, so the rows are lanes the well's dark leaves mostly clear.
void DrawDisplayBox(cairo_t* cr, Rgb base, double w, double h)
{
    auto row = [cr](int k) { cairo_rectangle(cr, 6, 23 + 20 * k, 130, 18); };
    auto rows = [&]
    {
        for (int k = 0; k < 4; ++k)
            row(k);
    };
    auto wellGradient = [cr, h](double top, double bottom)
    {
        cairo_pattern_t* well = cairo_pattern_create_linear(0, 0, 0, h);
        cairo_pattern_add_color_stop_rgba(well, 0, 0.03, 0.03, 0.14, top);
        cairo_pattern_add_color_stop_rgba(well, 1, 0.08, 0.07, 0.26, bottom);
        cairo_set_source(cr, well);
        cairo_pattern_destroy(well);
    };
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    RoundRect(cr, 2, 3, w - 3, h - 3, 10);
    rows();
    cairo_set_source_rgba(cr, 0.05, 0.02, 0.15, 0.35);
    cairo_fill(cr);
    RoundRect(cr, 1.5, 1.5, w - 4, h - 4, 10);
    rows();
    wellGradient(0.8, 0.75);
    cairo_fill(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    rows();
    wellGradient(0.3, 0.25);
    cairo_fill(cr);
    RoundRect(cr, 1.5, 1.5, w - 4, h - 4, 10);
    cairo_set_line_width(cr, 3);
    Src(cr, base);
    cairo_stroke(cr);
    for (int k = 0; k < 4; k += 2)
    {
        row(k);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.05);
        cairo_fill(cr);
    }
}

// The level digits' strokes, the same width across and down however the digit is squeezed: the face
// thickened by its own colour, its dark rim, and the outline's silhouette a little beyond the rim. Half of
// each stands outside the digit's shape.
double DigitFaceStroke(double h)
{
    return h * 0.045;
}
double DigitRimStroke(double h)
{
    return h * 0.11;
}
double DigitStroke(double h)
{
    return h * 0.18;
}

enum class DigitLook
{
    Plain, // a flat digit the game tints
    Face,  // a light, thickened digit with a dark rim of its own, legible on the gold level star
    Halo   // the face's silhouette grown beyond its rim, which the game lays under it darkened
};

// narrow squeezes the digit's shape sideways about its cell's centre.
void DrawDigit(cairo_t* cr, int d, double x, double y, double w, double h, Rgb c, DigitLook look,
               double narrow)
{
    const std::string s(1, static_cast<char>('0' + d));
    double cx = x + w / 2;
    double cy = y + h / 2;
    cairo_save(cr);
    if (narrow != 1)
    {
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, narrow, 1);
        cx = 0;
        cy = 0;
    }
    if (look == DigitLook::Plain)
    {
        Canvas::DrawLabel(cr, s, cx, cy, h * 0.85, c.r, c.g, c.b, 0);
        cairo_restore(cr);
        return;
    }
    Canvas::SelectLabelFont(cr, h * 0.85);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, s.c_str(), &ext);
    cairo_move_to(cr, cx - ext.width / 2 - ext.x_bearing, cy - ext.height / 2 - ext.y_bearing);
    cairo_text_path(cr, s.c_str());
    // The path stays; the strokes are laid unsqueezed.
    cairo_restore(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (look == DigitLook::Halo)
    {
        cairo_set_line_width(cr, DigitStroke(h));
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_stroke_preserve(cr);
        cairo_fill(cr);
        return;
    }
    cairo_set_line_width(cr, DigitRimStroke(h));
    Src(cr, Darker(c, 0.75));
    cairo_stroke_preserve(cr);
    const double top = y + h / 2 - ext.height / 2;
    cairo_pattern_t* face = cairo_pattern_create_linear(0, top, 0, top + ext.height);
    Stop(face, 0, {1, 1, 1});
    Stop(face, 0.5, Lighter(c, 0.75));
    Stop(face, 1, Lighter(c, 0.4));
    cairo_set_source(cr, face);
    cairo_set_line_width(cr, DigitFaceStroke(h));
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    cairo_pattern_destroy(face);
}

// The cursor's outline for its kind, about the hot spot at the origin.
void CursorPath(cairo_t* cr, int kind)
{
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
}

void PaintCursor(cairo_t* cr, int kind)
{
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
    const Rgb light =
        kind == 1 ? Rgb{1, 0.92, 0.55} : (kind == 2 || kind == 4 ? Rgb{1, 0.9, 0.78} : Rgb{0.92, 0.97, 1});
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
}
} // namespace

void GadgetArt::DrawButton(cairo_t* cr, const Asset& a, int frame, double w, double h)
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
        const double twoLineSize = h * 0.26;
        double size = lines.size() > 1 ? twoLineSize : h * 0.42;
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
        // A long word on a round button would shrink to a third of a two-word neighbour's lines: it is
        // narrowed instead, down to two thirds of its width, and shrinks only past that.
        double narrow = 1;
        if (w == h && lines.size() == 1 && size < twoLineSize * 2 / 3)
        {
            narrow = std::max(0.65, size / twoLineSize);
            size /= narrow;
        }
        for (size_t i = 0; i < lines.size(); ++i)
        {
            const double dy = lines.size() > 1 ? (i == 0 ? -0.55 : 0.55) * size : 0;
            const double outline = std::max(1.0, size * 0.08);
            if (narrow == 1)
            {
                Canvas::DrawLabel(cr, lines[i], w / 2, h / 2 + press - 1 + dy, size, 1, 1, 1, outline);
                continue;
            }
            cairo_save(cr);
            cairo_translate(cr, w / 2, h / 2 + press - 1 + dy);
            cairo_scale(cr, narrow, 1);
            Canvas::DrawLabel(cr, lines[i], 0, 0, size, 1, 1, 1, outline);
            cairo_restore(cr);
        }
    }
}

void GadgetArt::DrawArrowButton(cairo_t* cr, const Asset& a, int frame, double w, double h)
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
}

void GadgetArt::DrawCheckbox(cairo_t* cr, int frame, double w, double h)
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
}

void GadgetArt::DrawCheck(cairo_t* cr, Rgb color, double w, double h)
{
    cairo_move_to(cr, w * 0.18, h * 0.52);
    cairo_line_to(cr, w * 0.42, h * 0.78);
    cairo_line_to(cr, w * 0.84, h * 0.22);
    cairo_set_line_width(cr, w * 0.18);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    Src(cr, color);
    cairo_stroke(cr);
}

void GadgetArt::DrawPanelPicture(cairo_t* cr, const Asset& a, Rgb color, double w, double h)
{
    if (a.mLabel == "display")
        DrawDisplayBox(cr, color, w, h);
    else
        DrawPanel(cr, a, w, h);
}

void GadgetArt::DrawDialogBox(cairo_t* cr, const Asset& a, double w, double h)
{
    cairo_translate(cr, 0, kDialogTopMargin);
    DrawPanel(cr, a, w, h - kDialogTopMargin);
}

// The profile list drawn with its top-left corner 53 above and 10 left of the first row: a well
// for the four rows of 20 (277..499 across, 269..353 down on the screen) and a track for the
// scroll buttons at 510 (259 and 336 down); the rest stays clear for the buttons below it.
void GadgetArt::DrawListBox(cairo_t* cr, Rgb base)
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

void GadgetArt::DrawTitle(cairo_t* cr, const std::string& text, Rgb base, double w, double h)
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

void GadgetArt::DrawTitlePicture(cairo_t* cr, const Asset& a, int frame, Rgb color, double w, double h)
{
    std::string text = a.mLabel;
    if (text == "menucontext")
    {
        static const char* const kContext[4] = {"Match three in a row!", "Beat the clock!", "Relax and play",
                                                "Solve the puzzles"};
        text = kContext[frame % 4];
    }
    DrawTitle(cr, text, color, w, h);
}

void GadgetArt::DrawModeTitle(cairo_t* cr, int frame, double w, double h)
{
    static const char* const kModes[5] = {"Vaze Rarudu", "Zen", "Classic", "Speed", "Bonus!"};
    static const uint32_t kModeColors[5] = {0x9A5CE0, 0x4CC26A, 0x3C8CE8, 0xE8504A, 0xF06CB4};
    DrawTitle(cr, kModes[frame % 5], FromHex(kModeColors[frame % 5]), w, h);
}

void GadgetArt::DrawMatchThis(cairo_t* cr, int frame, int frames, Rgb color, double w, double h)
{
    // The screen swings through the frames and back, so frame by frame is a smooth swell and bob.
    const double t = frames > 1 ? frame / double(frames - 1) : 0;
    const double textH = h * 0.64;
    cairo_save(cr);
    cairo_translate(cr, w / 2, textH / 2);
    cairo_scale(cr, w * 0.42, textH * 0.62);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    FillWith(cr, cairo_pattern_create_radial(w / 2, textH / 2, 0, w / 2, textH / 2, w * 0.42),
             {{0, Lighter(color, 0.5), 0.2 + 0.25 * t}, {0.6, color, 0.08 + 0.12 * t}, {1, color, 0}});
    DrawTitle(cr, "Match this!", color, w, textH);
    // The arrow under the words points down at the preview and bobs toward it.
    const double a = h * 0.18, y = textH + a * 0.55 + h * 0.06 * t;
    cairo_move_to(cr, w / 2 - a, y - a * 0.5);
    cairo_line_to(cr, w / 2 + a, y - a * 0.5);
    cairo_line_to(cr, w / 2, y + a * 0.6);
    cairo_close_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, h * 0.07);
    Src(cr, Darker(color, 0.55));
    cairo_stroke_preserve(cr);
    FillWith(cr, cairo_pattern_create_linear(0, y - a * 0.5, 0, y + a * 0.6),
             {{0, Lighter(color, 0.7)}, {1, color}});
}

void GadgetArt::DrawDigitStrip(cairo_t* cr, const Asset& a, Rgb color, double w, double h)
{
    // The game cuts the strip into tenths: each digit and its outline keep inside their own tenth, or a
    // cut digit takes slivers of its neighbours. Both strips squeeze alike, so the outline fits its digit;
    // a digit's shape is squeezed to leave room for the outline's stroke, which is not.
    const double cell = w / 10;
    double widest = 0;
    cairo_save(cr);
    Canvas::SelectLabelFont(cr, h * 0.85);
    for (int d = 0; d < 10; ++d)
    {
        const std::string s(1, static_cast<char>('0' + d));
        cairo_text_extents_t ext;
        cairo_text_extents(cr, s.c_str(), &ext);
        widest = std::max(widest, ext.width);
    }
    cairo_restore(cr);
    const double narrow = std::min(1.0, (cell - 2 - DigitStroke(h)) / widest);
    for (int d = 0; d < 10; ++d)
        DrawDigit(cr, d, d * cell, 0, cell, h, color,
                  a.mArt == Art::DigitsOutline ? DigitLook::Halo : DigitLook::Face, narrow);
}

void GadgetArt::DrawScoreUp(cairo_t* cr, const Asset& a, int frame, double w, double h)
{
    if (a.mLabel == "zaru")
    {
        // Frame f stands for f - 1 scrambles; the first frame, one below none, also reads 0.
        const std::string s(1, static_cast<char>('0' + std::max(0, frame - 1)));
        Canvas::DrawLabel(cr, s, w / 2, h / 2, h * 0.8, 1, 0.88, 0.3, h * 0.06);
    }
    else
        DrawDigit(cr, frame, 0, 0, w, h, {1, 1, 1}, DigitLook::Plain, 1);
}

void GadgetArt::DrawSliderBar(cairo_t* cr, double w, double h)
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
}

void GadgetArt::DrawSliderThumb(cairo_t* cr, double w, double h)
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
}

void GadgetArt::DrawSpeedBar(cairo_t* cr, double w, double h)
{
    RoundRect(cr, 2, 2, w - 4, h - 4, h / 2 - 2);
    cairo_set_source_rgb(cr, 0.2, 0.15, 0.35);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.95, 0.85, 0.3);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

void GadgetArt::DrawSpeedBarOverlay(cairo_t* cr, double w, double h)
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
}

void GadgetArt::DrawLoadBar(cairo_t* cr, double w, double h)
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
}

void GadgetArt::DrawArrow(cairo_t* cr, const Asset& a, int frame, double w, double h)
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
}

void GadgetArt::DrawCursor(cairo_t* cr, const Asset& a, int frame, double w, double h)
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
    CursorPath(cr, kind);
    PaintCursor(cr, kind);
}

void GadgetArt::DrawColorblindSymbol(cairo_t* cr, int frame, double w, double h)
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
}

void GadgetArt::DrawLock(cairo_t* cr, double w, double h)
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
}

void GadgetArt::DrawStarButton(cairo_t* cr, int frame, double w, double h)
{
    const double grow = frame == 1 ? 1.0 : (frame == 2 ? 0.9 : 0.95);
    cairo_save(cr);
    cairo_translate(cr, w * (1 - grow) / 2, h * (1 - grow) / 2);
    EffectArt::DrawStar(cr, frame == 1 ? Rgb{1, 1, 1} : Rgb{0.92, 0.92, 0.95}, w * grow, h * grow, 0);
    cairo_restore(cr);
}

void GadgetArt::DrawModeCard(cairo_t* cr, Rng& rng, const Asset& a, Rgb color, double w, double h)
{
    // The mode's label over its button: a creature and the mode's name on a ribbon.
    CreatureArt::DrawCreatureIcon(cr, rng, kPieceColors[(a.mVariant * 3 + 4) % 8], w / 2, h * 0.4, h * 0.72);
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
}

// The no-moves sign, drawn centred on its flight point; the scramble count is drawn over it
// centred 82 right and 52 down of the middle, so that spot holds a round well with its caption.
void GadgetArt::DrawNoMovesSign(cairo_t* cr, const Asset& a, double w, double h)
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

} // namespace assetgen
