/*
 * Turns typefaces into bitmap fonts: glyphs are rendered one by one, packed into a single sheet,
 * and saved as a PNG beside a description of where each glyph sits. They come either from a
 * FreeType face or from segment bars drawn with cairo, and both routes yield the same FontSet. The
 * text and binary writers each pack the set first, because packing is what fills in the sheet
 * positions they then write out. An empty set, as from a font that cannot be opened, makes its
 * writer return false, while the remaining fonts are still written.
 */
#include "tools/assetgen/FontMaker.h"

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/FontPaths.h"
#include "tools/assetgen/ImageFiles.h"
#include "tools/assetgen/Picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <vector>

namespace assetgen
{

namespace
{
// cp1252 bytes 0x80-0x9F; 0 marks the five unused bytes.
const uint16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

uint32_t Cp1252(int byte)
{
    // Outside 0x80-0x9F the byte equals its Unicode code point; inside, the table decides, so 0x80
    // gives 0x20AC, the euro sign.
    if (byte >= 0x80 && byte < 0xA0)
        return kCp1252High[byte - 0x80];
    return static_cast<uint32_t>(byte);
}

// One glyph: its ink in a cell as tall as the line, the pen advance and where the cell sits
// relative to the pen (x) and the line's top (always 0 here).
struct Glyph
{
    // The cp1252 byte, not the Unicode code point; both description forms are keyed by it.
    int mCode = 0;
    Picture mCell;
    int mAdvance = 0;
    int mOffsetX = 0;
    // Meaningless until Pack has placed the glyph.
    int mSheetX = 0, mSheetY = 0;
};

struct FontSet
{
    std::vector<Glyph> mGlyphs;
    int mLineHeight = 0;
};

// Renders the bytes firstByte to lastByte at the given pixel size. extraHeight adds clear rows
// below the descender and extraAdvance widens each pen step without moving the ink.
FontSet RenderFace(FT_Library lib, const char* path, int pixels, int firstByte, int lastByte, int extraHeight,
                   int extraAdvance)
{
    FontSet set;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, path, 0, &face) != 0)
    {
        std::fprintf(stderr, "assetgen: cannot open font %s\n", path);
        return set;
    }
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels));
    // FreeType metrics are in 1/64 pixel. The descender is negative and the shift rounds it down,
    // so its depth rounds up: -200 becomes -4, then 4 rows below the baseline.
    const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    const int descender = static_cast<int>(-(face->size->metrics.descender >> 6));
    set.mLineHeight = ascender + descender + extraHeight;
    for (int b = firstByte; b <= lastByte; ++b)
    {
        const uint32_t cp = Cp1252(b);
        // The second test drops only the control byte 0x7F: the table's nonzero entries all lie at
        // 0x100 or above.
        if (cp == 0 || (b >= 0x7F && b < 0xA0 && cp < 0x100))
            continue;
        // Index 0 is the face's missing-glyph box, which must not end up in the sheet as a
        // character.
        if (FT_Get_Char_Index(face, cp) == 0 && b != ' ')
            continue;
        if (FT_Load_Char(face, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0)
            continue;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        Glyph g;
        g.mCode = b;
        // Adding 32, half a pixel, rounds to the nearest pixel: 600/64 is 9.375 and gives 9, while
        // 608/64 is 9.5 and gives 10.
        g.mAdvance = static_cast<int>((slot->advance.x + 32) >> 6) + extraAdvance;
        // One clear column on each side of the ink; mOffsetX moves back by the same amount, so the
        // ink stays where the face puts it.
        const int pad = 1;
        const int w = std::max(1, static_cast<int>(bm.width) + 2 * pad);
        g.mOffsetX = slot->bitmap_left - pad;
        g.mCell = Picture(w, set.mLineHeight);
        // bitmap_top counts rows up from the baseline, so this is the ink's first row in the cell:
        // with an ascender of 14 and a bitmap_top of 11, row 3.
        const int top = ascender - slot->bitmap_top;
        for (unsigned y = 0; y < bm.rows; ++y)
            for (unsigned x = 0; x < bm.width; ++x)
            {
                const int yy = top + static_cast<int>(y), xx = pad + static_cast<int>(x);
                // Ink beyond the line's top or bottom is cut off, as the cell is only as tall as
                // the line.
                if (yy < 0 || yy >= set.mLineHeight)
                    continue;
                const uint32_t a = bm.buffer[static_cast<int>(y) * bm.pitch + static_cast<int>(x)];
                if (a)
                    g.mCell.At(xx, yy) = (a << 24) | 0xFFFFFF;
            }
        set.mGlyphs.push_back(std::move(g));
    }
    FT_Done_Face(face);
    return set;
}

// Seven-segment digits for the score display, drawn slanted like a real LED panel.
FontSet RenderLed(int height)
{
    FontSet set;
    set.mLineHeight = height;
    const char* const chars = " 0123456789-:.,+x";
    // Segments a..g per digit.
    static const char* const kSegments[10] = {"abcdef", "bc",     "abdeg", "abcdg",   "bcfg",
                                              "acdfg",  "acdefg", "abc",   "abcdefg", "abcdfg"};
    // At height 28 a digit is 18 wide and the pen moves 21. The three extra columns take up the
    // lean, which pushes a digit's upper right beyond its 18.
    const int w = height * 2 / 3, advance = w + 3;
    for (const char* p = chars; *p; ++p)
    {
        Glyph g;
        g.mCode = static_cast<unsigned char>(*p);
        g.mAdvance = (*p == '.' || *p == ',' || *p == ':') ? advance / 2 : advance;
        g.mOffsetX = 0;
        // The space is a one-column cell with nothing drawn in it, yet it keeps the full advance.
        const int cw = *p == ' ' ? 1 : g.mAdvance;
        Canvas c(cw, height);
        cairo_t* cr = c.Cr();
        cairo_set_source_rgb(cr, 1, 1, 1);
        // t is the bars' thickness, L and H the lengths of the horizontal and upright ones. Three
        // thicknesses and two uprights fill the height less 2, leaving one pixel clear above and
        // below.
        const double t = height * 0.11, L = w - 2 * t - 2, H = (height - 3 * t) / 2 - 1;
        // x, y is the bar's starting tip on its centre line; it runs right from there, or down
        // when upright.
        auto seg = [&](double x, double y, bool horizontal)
        {
            // A bevelled bar, slanted by the cell's lean.
            const double len = horizontal ? L : H, half = t / 2;
            cairo_save(cr);
            cairo_matrix_t lean;
            // Shifts x by 0.12 * (height - y): nothing at the cell's bottom and 3.36 pixels right
            // at the top when the height is 28.
            cairo_matrix_init(&lean, 1, 0, -0.12, 1, 0.12 * height, 0);
            cairo_transform(cr, &lean);
            cairo_translate(cr, x, y);
            if (!horizontal)
                cairo_rotate(cr, M_PI / 2);
            cairo_move_to(cr, 0, 0);
            cairo_line_to(cr, half, -half);
            cairo_line_to(cr, len - half, -half);
            cairo_line_to(cr, len, 0);
            cairo_line_to(cr, len - half, half);
            cairo_line_to(cr, half, half);
            cairo_close_path(cr);
            cairo_fill(cr);
            cairo_restore(cr);
        };
        const double x0 = 1 + t / 2, y0 = t / 2 + 1;
        if (*p >= '0' && *p <= '9')
        {
            for (const char* s = kSegments[*p - '0']; *s; ++s)
                switch (*s)
                {
                case 'a':
                    seg(x0 + t / 2, y0, true);
                    break;
                case 'b':
                    seg(x0 + L + t, y0 + t / 2, false);
                    break;
                case 'c':
                    seg(x0 + L + t, y0 + H + 1.5 * t, false);
                    break;
                case 'd':
                    seg(x0 + t / 2, y0 + 2 * H + 2 * t, true);
                    break;
                case 'e':
                    seg(x0, y0 + H + 1.5 * t, false);
                    break;
                case 'f':
                    seg(x0, y0 + t / 2, false);
                    break;
                case 'g':
                    seg(x0 + t / 2, y0 + H + t, true);
                    break;
                }
        }
        else if (*p == '-')
            seg(x0 + t / 2, y0 + H + t, true);
        else if (*p == '+' || *p == 'x')
        {
            seg(x0 + t / 2, y0 + H + t, true);
            // Centred on the crossbar's height, y0 + H + t, but drawn without the lean.
            cairo_rectangle(cr, w / 2.0 - t / 2, y0 + H * 0.5 + t, t, H);
            cairo_fill(cr);
        }
        else if (*p != ' ')
        {
            const double r = t * 0.6;
            cairo_arc(cr, cw / 2.0, height - t - 1, r, 0, 2 * M_PI);
            // cairo joins this arc to the first dot with a line, which closing the path retraces,
            // so no ink appears between the dots.
            if (*p == ':')
                cairo_arc(cr, cw / 2.0, height * 0.35, r, 0, 2 * M_PI);
            cairo_fill(cr);
        }
        g.mCell = c.ToPicture();
        set.mGlyphs.push_back(std::move(g));
    }
    return set;
}

// Shelf packing into a sheet 256 wide; returns the sheet.
Picture Pack(FontSet& set)
{
    const int width = 256;
    int x = 0, y = 0, shelf = 0;
    for (Glyph& g : set.mGlyphs)
    {
        // Each cell takes one clear column after it, so a cell may be at most 255 wide. In the LED
        // set at height 28 the colon ends at x = 255, and the full stop, needing 11 more, starts a
        // new shelf at y = 29.
        if (x + g.mCell.mWidth + 1 > width)
        {
            x = 0;
            y += shelf + 1;
            shelf = 0;
        }
        g.mSheetX = x;
        g.mSheetY = y;
        x += g.mCell.mWidth + 1;
        shelf = std::max(shelf, g.mCell.mHeight);
    }
    // The sheet's height is known only once every glyph is placed, hence the second pass to copy
    // the cells.
    Picture sheet(width, y + shelf + 1);
    for (const Glyph& g : set.mGlyphs)
        for (int yy = 0; yy < g.mCell.mHeight; ++yy)
            for (int xx = 0; xx < g.mCell.mWidth; ++xx)
                sheet.At(g.mSheetX + xx, g.mSheetY + yy) = g.mCell.At(xx, yy);
    return sheet;
}

// Appends four bytes, lowest first, whatever the host's byte order; going through unsigned keeps
// negative offsets intact, -1 becoming four 0xFF bytes.
void PutInt(std::vector<unsigned char>& out, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
}
void PutFloat(std::vector<unsigned char>& out, float f)
{
    // Copies the float's bits rather than converting its value: 1.0 is written as 00 00 80 3F.
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    PutInt(out, static_cast<int32_t>(bits));
}

// Binary form: "<name>\font.description" and "<name>\data0".
bool WriteBinary(OutputTree& tree, const std::string& name, FontSet set,
                 std::vector<std::pair<std::string, Picture>>* sheets)
{
    if (set.mGlyphs.empty())
        return false;
    const Picture sheet = Pack(set);
    if (sheets)
        sheets->emplace_back(name + "\\data0", sheet);
    // Eight bytes of header, the second integer being the glyph count, then 33 bytes per glyph.
    // The order and width of these fields are the format itself.
    std::vector<unsigned char> desc;
    PutInt(desc, 1);
    PutInt(desc, static_cast<int32_t>(set.mGlyphs.size()));
    for (const Glyph& g : set.mGlyphs)
    {
        desc.push_back(static_cast<unsigned char>(g.mCode));
        PutInt(desc, 0);
        PutFloat(desc, static_cast<float>(g.mSheetX));
        PutFloat(desc, static_cast<float>(g.mSheetY));
        // The loader adds one to both sizes.
        PutFloat(desc, static_cast<float>(g.mCell.mWidth - 1));
        PutFloat(desc, static_cast<float>(g.mCell.mHeight - 1));
        PutInt(desc, g.mAdvance);
        PutInt(desc, g.mOffsetX);
        PutInt(desc, 0);
    }
    tree.Write(name + "\\font", ".description", desc);
    return tree.Write(name + "\\data0", ".png", ImageFiles::EncodePng(sheet));
}

// An apostrophe would end a single-quoted character early, so it alone goes in double quotes.
std::string Quoted(int code)
{
    const char c = static_cast<char>(code);
    if (c == '\'')
        return "\"'\"";
    return std::string("'") + c + "'";
}

// Text form: "<name>.txt" naming its sheet "<base>_sheet" in the same folder.
bool WriteText(OutputTree& tree, const std::string& name, FontSet set,
               std::vector<std::pair<std::string, Picture>>* sheets)
{
    if (set.mGlyphs.empty())
        return false;
    // Parentheses go in a list of their own so the list's own parentheses stay balanced.
    std::stable_partition(set.mGlyphs.begin(), set.mGlyphs.end(),
                          [](const Glyph& g) { return g.mCode != '(' && g.mCode != ')'; });
    const Picture sheet = Pack(set);
    if (sheets)
        sheets->emplace_back(name, sheet);
    // The part after the last backslash: "Fonts\bauhaus9316" gives "bauhaus9316". Without a
    // backslash rfind gives npos, which plus one is 0, and the whole name is kept.
    const std::string base = name.substr(name.rfind('\\') + 1);
    std::string chars, parens, widths, rects, offsets;
    for (const Glyph& g : set.mGlyphs)
    {
        // Widths, rects and offsets stay single lists in glyph order. That order is Chars followed
        // by Parens, thanks to the partition above, so entries pair up by position across the two
        // lists.
        std::string& list = (g.mCode == '(' || g.mCode == ')') ? parens : chars;
        list += (list.empty() ? "" : ",") + Quoted(g.mCode);
        char buf[96];
        std::snprintf(buf, sizeof buf, "%d", g.mAdvance);
        widths += (widths.empty() ? "" : ",") + std::string(buf);
        std::snprintf(buf, sizeof buf, "(%d,%d,%d,%d)", g.mSheetX, g.mSheetY, g.mCell.mWidth,
                      g.mCell.mHeight);
        rects += (rects.empty() ? "" : ",") + std::string(buf);
        std::snprintf(buf, sizeof buf, "(%d,%d)", g.mOffsetX, 0);
        offsets += (offsets.empty() ? "" : ",") + std::string(buf);
    }
    std::string text;
    text += "Define CharList Chars (" + chars + ");\r\n";
    if (!parens.empty())
        text += "Define CharList Parens (" + parens + ");\r\n";
    text += "Define WidthList Widths (" + widths + ");\r\n";
    text += "Define RectList Rects (" + rects + ");\r\n";
    text += "Define OffsetList Offsets (" + offsets + ");\r\n";
    text += "LayerSetImage Main '" + base + "_sheet';\r\n";
    tree.WriteText(name, ".txt", text);
    return tree.Write(name.substr(0, name.rfind('\\') + 1) + base + "_sheet", ".png",
                      ImageFiles::EncodePng(sheet));
}
} // namespace

bool FontMaker::WriteAll(OutputTree& tree, std::vector<std::pair<std::string, Picture>>* sheets)
{
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0)
        return false;
    // The &= does not short-circuit, so each font is attempted even after an earlier one failed.
    bool ok = true;
    // The text form keeps glyph images for rendering words into pictures, but only carries ASCII.
    ok &= WriteText(tree, "Fonts\\bauhaus9316", RenderFace(lib, kRoundedFontPath, 16, 0x20, 0x7E, 0, 0),
                    sheets);
    ok &= WriteText(tree, "Fonts\\bauhaus9336", RenderFace(lib, kRoundedFontPath, 36, 0x20, 0x7E, 0, 0),
                    sheets);
    ok &= WriteText(tree, "Fonts\\bauhaus9348", RenderFace(lib, kRoundedFontPath, 48, 0x20, 0x7E, 0, 0),
                    sheets);
    // The score pops are loaded with a spacing adjustment of (-4, -15): advances 4 wider and
    // cells 15 taller than the intended spacing, so the digits are never cut.
    ok &= WriteText(tree, "fonts\\harlowsoliditalic28bold",
                    RenderFace(lib, kScriptFontPath, 28, 0x20, 0x7E, 15, 4), sheets);
    ok &= WriteBinary(tree, "Fonts\\bauhaus9310", RenderFace(lib, kRoundedFontPath, 10, 0x20, 0xFF, 0, 0),
                      sheets);
    ok &= WriteBinary(tree, "Fonts\\bauhaus9312", RenderFace(lib, kRoundedFontPath, 12, 0x20, 0xFF, 0, 0),
                      sheets);
    ok &= WriteBinary(tree, "Fonts\\texasled28", RenderLed(28), sheets);
    FT_Done_FreeType(lib);
    // The writers return only their sheet's result, so the tree is asked as well about the writes
    // whose results they ignore.
    return ok && !tree.Failed();
}

} // namespace assetgen
