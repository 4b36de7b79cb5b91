/*
 * Builds one tall picture for judging the generated art by eye. The upper part holds scenes
 * composed at fixed places: pieces, game screens, moods, the puzzle screen's side, the Trophy Room
 * and the icons. Below it, the input pictures follow as labelled thumbnails in wrapped rows. The
 * thumbnails are laid out before anything is drawn, because the canvas needs its height up front.
 * Scenes look their parts up by name and leave out what is not there, so an incomplete set still
 * gives a sheet.
 */
#include "tools/assetgen/ContactSheet.h"

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/Rng.h"
#include "tools/assetgen/TrophyArt.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace assetgen
{

namespace
{
// Content keeps a margin of 10 on both sides, so it runs from x = 10 to 1590.
constexpr int kSheetWidth = 1600;
// Limits the thumbnail alone; its label takes another 14 rows.
constexpr int kMaxCellHeight = 170;

// The match is exact, including case, and the first one wins. The result points into the caller's
// vector and is null when the name is missing, so callers have to test it.
const Picture* Find(const std::vector<std::pair<std::string, Picture>>& pictures, const std::string& name)
{
    for (const auto& [n, p] : pictures)
        if (n == name)
            return &p;
    return nullptr;
}

// Cuts a w x h piece out of src. Parts beyond the right or bottom edge are skipped, so a frame
// number past the end of a strip does not read outside the picture. There is no such test for
// negative x or y.
Picture Region(const Picture& src, int x, int y, int w, int h)
{
    Picture out(w, h);
    for (int yy = 0; yy < h; ++yy)
        for (int xx = 0; xx < w; ++xx)
            if (x + xx < src.mWidth && y + yy < src.mHeight)
                out.At(xx, yy) = src.At(x + xx, y + yy);
    return out;
}

// Multiplies the colour channels and keeps alpha: 200 at a factor of 0.62 becomes 124. Factors
// must lie between 0 and 1, since a product above 255 would spill into the neighbouring channel;
// callers that brighten a colour cap it at 1 first.
Picture Tint(const Picture& src, double r, double g, double b)
{
    Picture out = src;
    for (auto& p : out.mPixels)
    {
        // Masks its own argument, so the pixel can be passed shifted but otherwise uncut.
        auto ch = [](uint32_t v, double f) { return static_cast<uint32_t>(std::lround((v & 0xFF) * f)); };
        p = (p & 0xFF000000u) | (ch(p >> 16, r) << 16) | (ch(p >> 8, g) << 8) | ch(p, b);
    }
    return out;
}

void Checker(cairo_t* cr, double x, double y, double w, double h)
{
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    // The loops step in whole squares of 8, so for a width of 20 the third square would reach 24;
    // the clip cuts it at the edge.
    cairo_clip(cr);
    for (int yy = 0; yy < h; yy += 8)
        for (int xx = 0; xx < w; xx += 8)
        {
            const bool dark = ((xx / 8) + (yy / 8)) % 2;
            cairo_set_source_rgb(cr, dark ? 0.42 : 0.52, dark ? 0.42 : 0.52, dark ? 0.48 : 0.58);
            cairo_rectangle(cr, x + xx, y + yy, 8, 8);
            cairo_fill(cr);
        }
    cairo_restore(cr);
}

// A tile shown enlarged on the sheet over a checker, to judge its detail.
void ShowEnlarged(cairo_t* cr, Canvas& tile, double x, double y, double scale)
{
    Checker(cr, x, y, tile.Width() * scale, tile.Height() * scale);
    cairo_save(cr);
    // Translating before scaling keeps x and y in sheet pixels; the other way round they would be
    // multiplied by scale too.
    cairo_translate(cr, x, y);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, cairo_get_target(tile.Cr()), 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
}
} // namespace

Picture ContactSheet::Build(const std::vector<std::pair<std::string, Picture>>& pictures)
{
    // Lay out first to know the height.
    struct Cell
    {
        // Points into the pictures argument, which has to stay unchanged while the cells are in
        // use.
        const Picture* pic;
        std::string name;
        double scale;
        int x, y, w, h;
    };
    std::vector<Cell> cells;
    int x = 10, y = 10, rowH = 0;
    // Pieces, game screens, moods and the puzzle screen's side; then the Trophy Room and the icon.
    const int pieceRowH = 300 + 610 + 160 + 420 + 620;
    // The terms add up to 2110, so thumbnails start at y = 2120. The scenes below repeat the
    // running sums as their own tops: 10, 310, 920, 1080 and 1500. Changing one height means
    // moving every scene after it.
    y += pieceRowH;
    for (const auto& [name, pic] : pictures)
    {
        // Pictures are shrunk to fit but never enlarged. One of 800 x 340 gets the scale 0.5 from
        // its height, and so a cell of 400 x 184 with the label.
        double scale = std::min(
            1.0, std::min(double(kSheetWidth - 20) / pic.mWidth, double(kMaxCellHeight) / pic.mHeight));
        // At least 90 wide, to leave a small picture some room for its label.
        const int w = std::max(90, static_cast<int>(pic.mWidth * scale)),
                  h = static_cast<int>(pic.mHeight * scale) + 14;
        // The widest possible cell, 1580, ends exactly at 1590 and so still fits an empty row.
        if (x + w > kSheetWidth - 10)
        {
            x = 10;
            // The next row starts below the tallest cell of the finished one.
            y += rowH + 8;
            rowH = 0;
        }
        cells.push_back({&pic, name, scale, x, y, w, h});
        x += w + 8;
        rowH = std::max(rowH, h);
    }
    const int height = y + rowH + 10;
    Canvas sheet(kSheetWidth, height);
    cairo_t* cr = sheet.Cr();
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.25);
    cairo_paint(cr);

    // The pieces assembled as the board draws them: tinted body, tinted highlight, eyes, pupils.
    static const double kBank0[8][3] = {{0.93, 0.27, 0.27}, {0.98, 0.62, 0.18}, {0.98, 0.88, 0.24},
                                        {0.35, 0.80, 0.35}, {0.24, 0.62, 0.95}, {0.62, 0.38, 0.92},
                                        {0.96, 0.45, 0.75}, {0.30, 0.85, 0.85}};
    const Picture* base = Find(pictures, "Textures\\Mopplet-Base");
    const Picture* hilite = Find(pictures, "Textures\\Mopplet-Hilite");
    const Picture* eyes = Find(pictures, "Textures\\eyes");
    const Picture* pupils = Find(pictures, "Textures\\pupils");
    const Picture* rainbow = Find(pictures, "textures\\rainbowmopplet");
    // One piece as the board composes it, on a 96 x 96 tile.
    auto assemble = [&](int c, int frame)
    {
        // An 80 x 80 cell pasted at (8, 8) leaves a margin of 8 around it.
        Canvas tile(96, 96);
        const int fx = frame * 80;
        // The ninth piece is the rainbow one, which has its own colours and takes no tint. Without
        // its picture, c % 8 falls back to the first colour.
        if (c == 8 && rainbow)
            tile.Paste(Region(*rainbow, fx, 0, 80, 80), 8, 8);
        else
        {
            const double* t = kBank0[c % 8];
            tile.Paste(Tint(Region(*base, fx, 0, 80, 80), t[0], t[1], t[2]), 8, 8);
            // The highlight is the body colour raised by 0.3 and capped at 1, which Tint depends
            // on: 0.93 becomes 1, 0.27 becomes 0.57.
            tile.Paste(Tint(Region(*hilite, fx, 0, 80, 80), std::min(1.0, t[0] + 0.3),
                            std::min(1.0, t[1] + 0.3), std::min(1.0, t[2] + 0.3)),
                       8, 8);
        }
        // Eyes cover the cell; pupils sit at their rest points (table offsets, 2 left and 4 up).
        static const int kPupil[4][4] = {
            {34, 60, 53, 62}, {33, 62, 53, 63}, {34, 63, 52, 62}, {35, 62, 54, 62}};
        // The eye strip has four frames side by side, the pupil strip six, so the two repeat at
        // different colours.
        const int kind = c % 4, ew = eyes->mWidth / 4;
        tile.Paste(Region(*eyes, kind * ew, 0, ew, eyes->mHeight), 8, 7);
        const int pw = pupils->mWidth / 6;
        // A table row holds left x, left y, right x, right y of the pupil centres. For kind 0 the
        // left one is centred at (8 - 2 + 34, 7 - 4 + 60) = (40, 63). Half of pw is taken off in
        // both directions, which treats the pupil as square.
        for (int side = 0; side < 2; ++side)
            tile.Paste(Region(*pupils, (c % 6) * pw, 0, pw, pupils->mHeight),
                       8 - 2 + kPupil[kind][side * 2] - pw / 2.0,
                       7 - 4 + kPupil[kind][side * 2 + 1] - pw / 2.0);
        return tile.ToPicture();
    };
    if (base && hilite && eyes && pupils)
    {
        for (int row = 0; row < 2; ++row)
            for (int c = 0; c < 9; ++c)
            {
                const int px = 10 + c * 100, py = 10 + row * 100;
                Checker(cr, px, py, 96, 96);
                // The first row shows frame 0 of all nine pieces, the second a different frame for
                // each, from 25 up to 49.
                sheet.Paste(assemble(c, row == 0 ? 0 : 25 + c * 3), px, py);
            }
        // Two pieces at three times their size, to judge the fur.
        for (int z = 0; z < 2; ++z)
        {
            Canvas tile(96, 96);
            tile.Paste(assemble(z ? 4 : 0, z ? 45 : 5), 0, 0);
            // Each takes 288 pixels, so the pair ends at x = 1518 and stays within the 300 rows
            // reserved for the pieces.
            ShowEnlarged(cr, tile, 930 + z * 300, 10, 3);
        }
    }

    // The game screen put together as the game draws it, to judge how the parts fit: full size over
    // the first level, and at a third of its size over every level's scene.
    auto gameScreen = [&](Canvas& screen, int level)
    {
        // Pastes one frame of a horizontal strip with its top left corner at (x, y).
        auto place = [&](const char* name, double x, double y, int frame = 0, int frames = 1)
        {
            const Picture* p = Find(pictures, name);
            if (!p)
                return;
            const int fw = p->mWidth / frames;
            screen.Paste(Region(*p, frame * fw, 0, fw, p->mHeight), x, y);
        };
        // Layers go on from back to front: scene, pieces, border, marquee, title, then the bottle
        // with its fill and cork. Moving a call changes what covers what.
        place(("Textures\\Backdrops\\bkg" + std::to_string(level)).c_str(), 0, 0);
        if (base && hilite && eyes && pupils)
        {
            // Created anew from the same text for each screen rather than shared between them.
            Rng pick("contact sheet board");
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 6; ++x)
                {
                    const int colour = pick.Below(8), frame = pick.Below(20);
                    // Taking off 8 and 7 cancels the offset inside the tile, so the first cell's
                    // eyes land at (255, 57) and cells follow every 80 pixels.
                    screen.Paste(assemble(colour, frame), 255 + 80 * x - 8, 57 + 80 * y - 7);
                }
        }
        place("Textures\\border", 229, 29);
        place("Textures\\Marquee", 0, 0);
        // The title strip stacks five frames. This takes the third and centres it on (116, 183); a
        // tenth of the strip's height is half a frame.
        if (const Picture* t = Find(pictures, "Textures\\gamemodetitle"))
            screen.Paste(Region(*t, 0, 2 * t->mHeight / 5, t->mWidth, t->mHeight / 5), 116 - t->mWidth / 2.0,
                         183 - t->mHeight / 10.0);
        place("Textures\\bottle", 7, 312);
        if (const Picture* f = Find(pictures, "Textures\\BottleFill"))
        {
            // Shows the bottle three quarters full by keeping the lower part of the fill and
            // moving it down by what was cut. At a height of 200, rows 50 to 199 are drawn from y
            // = 373, so the bottom edge stays in place.
            const int keep = f->mHeight * 3 / 4;
            screen.Paste(Region(*f, 0, f->mHeight - keep, f->mWidth, keep), 33, 323 + f->mHeight - keep);
        }
        if (const Picture* c = Find(pictures, "Textures\\Cork"))
            screen.Paste(*c, 115 - c->mWidth / 2.0, 317 - c->mHeight / 2.0);
        place("Textures\\MainMenuButton", 0, 550, 0, 3);
    };
    {
        Canvas screen(800, 600);
        gameScreen(screen, 1);
        ShowEnlarged(cr, screen, 10, 310, 1);
        for (int level = 1; level <= 9; ++level)
        {
            Canvas each(800, 600);
            gameScreen(each, level);
            // Five screens to a row: level 6 starts the second one at x = 10, y = 1290. At a third
            // they are about 267 x 200, inside the steps of 318 and 210.
            ShowEnlarged(cr, each, 10 + ((level - 1) % 5) * 318, 1080 + ((level - 1) / 5) * 210, 1.0 / 3);
        }
    }
    // The moods laid on a piece where the face draws them, at one and a half times their size: plain,
    // staring, staring with shut eyes, asleep with a Z, wincing, hurking, sneezing, relieved, shaved.
    {
        // Looked up under other names because eyes and pupils become lambdas inside the loop.
        const Picture* eyesPic = Find(pictures, "Textures\\eyes");
        const Picture* pupilPic = Find(pictures, "Textures\\pupils");
        const double* t = kBank0[4];
        const double hi[3] = {std::min(1.0, t[0] + 0.3), std::min(1.0, t[1] + 0.3),
                              std::min(1.0, t[2] + 0.3)};
        // Places the centre of a strip's frame at (cx, cy); the colour c matters only when tint is
        // set.
        auto centredOn = [&](Canvas& tile, const char* name, double cx, double cy, bool tint, const double* c,
                             int frame = 0, int frames = 1)
        {
            const Picture* p = Find(pictures, name);
            if (!p)
                return;
            const int fw = p->mWidth / frames;
            Picture part = Region(*p, frame * fw, 0, fw, p->mHeight);
            if (tint)
                part = Tint(part, c[0], c[1], c[2]);
            tile.Paste(part, cx - fw / 2.0, cy - p->mHeight / 2.0);
        };
        for (int mood = 0; mood < 9 && base && hilite && eyesPic && pupilPic; ++mood)
        {
            // q is the face point: the cell's corner one pixel down, as the piece hands it over.
            Canvas tile(96, 96);
            const double qx = 8, qy = 14;
            if (mood == 8)
                centredOn(tile, "Textures\\nakedmopplet", qx + 40, qy - 1 + 47, false, t);
            else
            {
                tile.Paste(Tint(Region(*base, 0, 0, 80, 80), t[0], t[1], t[2]), qx, qy);
                tile.Paste(Tint(Region(*hilite, 0, 0, 80, 80), hi[0], hi[1], hi[2]), qx, qy);
            }
            // Hurking and sneezing lift the eyes by 10, and the pupils have to rise with them.
            const double raise = (mood == 5 || mood == 6) ? 10 : 0;
            // Shut eyes are the same picture tinted in the body colour, so they look like lids; no
            // pupils are drawn over them.
            auto eyes = [&](bool shut)
            { centredOn(tile, "Textures\\eyes", qx + 40, qy + 40 - raise, shut, t, 0, 4); };
            auto pupils = [&](double lx, double ly, double rx, double ry)
            {
                centredOn(tile, "Textures\\pupils", lx, ly, false, t, 0, 6);
                centredOn(tile, "Textures\\pupils", rx, ry, false, t, 0, 6);
            };
            // Moods are numbered in the order of the list above. Plain (0), hurking (5) and shaved
            // (8) have no case of their own and share the open eyes of the default.
            switch (mood)
            {
            case 1:
                centredOn(tile, "Textures\\angryeyes", qx + 40, qy + 55, false, t);
                pupils(qx - 2 + 34, qy - 4 + 61, qx - 2 + 52, qy - 4 + 61);
                break;
            case 2:
                centredOn(tile, "Textures\\angryeyes", qx + 40, qy + 55, true, t);
                break;
            case 3:
                centredOn(tile, "Textures\\sleepyeyes", qx + 41, qy + 63, true, t);
                centredOn(tile, "Textures\\sleepyz", qx + 66, qy + 8, false, t);
                break;
            case 4:
                centredOn(tile, "textures\\wince", qx + 40, qy + 60, false, t);
                break;
            case 6:
                eyes(true);
                break;
            case 7:
                centredOn(tile, "Textures\\Beauty", qx + 30, qy + 25, false, t);
                break;
            default:
                eyes(false);
                pupils(qx - 2 + 34, qy - 4 + 60 - raise, qx - 2 + 53, qy - 4 + 62 - raise);
                break;
            }
            // Drawn after the switch so that the cheeks lie over the eyes, the rosy layer on top.
            if (mood == 5)
            {
                centredOn(tile, "Textures\\MoppletCheeks", qx + 40, qy + 65, true, hi);
                centredOn(tile, "Textures\\RosyCheeks", qx + 40, qy + 65, false, t);
            }
            // A tile is 144 pixels at this scale, so steps of 150 leave a small gap.
            ShowEnlarged(cr, tile, 10 + mood * 150, 920, 1.5);
        }
    }
    // The puzzle screen's side: gadget, target preview through the panel's window, titles, level star.
    {
        // Starts just right of the full-size game screen, which ends at x = 810. Coordinates below
        // are those of the game's screen, shifted by this origin.
        const double ox = 815, oy = 310;
        // Unlike centredOn, this draws straight on the sheet and can also take frames stacked from
        // top to bottom.
        auto centred =
            [&](const char* name, double cx, double cy, int frame = 0, int frames = 1, bool vertical = false)
        {
            const Picture* p = Find(pictures, name);
            if (!p)
                return;
            const int fw = vertical ? p->mWidth : p->mWidth / frames,
                      fh = vertical ? p->mHeight / frames : p->mHeight;
            sheet.Paste(Region(*p, vertical ? 0 : frame * fw, vertical ? frame * fh : 0, fw, fh),
                        ox + cx - fw / 2.0, oy + cy - fh / 2.0);
        };
        cairo_save(cr);
        cairo_rectangle(cr, ox, oy, 775, 600);
        // Cuts the scene at x = 1590. It affects sheet.Paste as well, since cr is the sheet's own
        // context.
        cairo_clip(cr);
        if (const Picture* b = Find(pictures, "Textures\\Backdrops\\bkg4"))
            sheet.Paste(*b, ox, oy);
        if (const Picture* g = Find(pictures, "Textures\\rarudugadget"))
            sheet.Paste(*g, ox + 1, oy + 123);
        Rng pick("contact sheet preview");
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 6; ++c)
                centred("Textures\\MiniMopplets", 88 + 18 * c - 4, 212 + 18 * r, pick.Below(8), 8);
        // Goes over the preview, so the small pieces show through its window.
        if (const Picture* m = Find(pictures, "Textures\\rarudumarquee"))
            sheet.Paste(*m, ox, oy);
        centred("Textures\\gamemodetitle", 128, 121, 0, 5, true);
        centred("Textures\\matchthis", 129, 166, 2, 5);
        centred("Textures\\rarudubigstar", 126, 454);
        // Level 12 on the big star as the screen composes its number: the digits' outlines darkened at
        // half strength under their faces, in a 90 x 45 picture centred 12 left of and 13 below (124, 454).
        const Picture* face = Find(pictures, "Textures\\levelfont_color");
        const Picture* rim = Find(pictures, "Textures\\levelfont_outline");
        if (face && rim)
        {
            // The digit strips hold ten equal frames, 0 to 9, so a digit is also its frame index.
            const int cw = face->mWidth / 10;
            for (int i = 0; i < 2; ++i)
            {
                const int digit = i + 1;
                // 112 and 467 are the centre of the number's picture; less half its size and with
                // an inset of 25, the digits start at x = 92 and 112, y = 444.5.
                const double dx = ox + 112 - 45 + 25 + 20 * i, dy = oy + 467 - 22.5;
                Picture shade = Region(*rim, digit * cw, 0, cw, rim->mHeight);
                // Shifting by 25 halves the alpha, 255 to 127, and drops the colour, which leaves
                // black.
                for (auto& px : shade.mPixels)
                    px = ((px >> 25) << 24);
                sheet.Paste(shade, dx, dy);
                sheet.Paste(Region(*face, digit * cw, 0, cw, face->mHeight), dx, dy);
            }
        }
        centred("Textures\\rarudusmallstarleft", 51, 482, 0, 3);
        centred("Textures\\rarudusmallstarright", 198, 482, 0, 3);
        if (const Picture* b = Find(pictures, "Textures\\border"))
            sheet.Paste(*b, ox + 229, oy + 29);
        cairo_restore(cr);
    }

    // The Trophy Room with every trophy on its shelf, as the room draws its strip's frames at their
    // places; beside it the icon at each of its sizes, and enlarged to judge its pixels.
    {
        // The sum comes to 1500, just below the two rows of small game screens.
        const double ox = 10, oy = 10 + 300 + 610 + 160 + 420;
        cairo_save(cr);
        cairo_rectangle(cr, ox, oy, 800, 600);
        cairo_clip(cr);
        if (const Picture* room = Find(pictures, "Textures\\TrophyRoomBG"))
            sheet.Paste(*room, ox, oy);
        if (const Picture* strip = Find(pictures, "textures\\trophies\\trophy-strip"))
            for (int n = 1; n <= 26; ++n)
            {
                // The strip stacks 26 trophies from top to bottom. Trophy numbers start at 1,
                // while frames and kPlaces count from 0.
                const int fh = strip->mHeight / 26;
                sheet.Paste(Region(*strip, 0, (n - 1) * fh, strip->mWidth, fh),
                            ox + TrophyArt::kPlaces[n - 1][0], oy + TrophyArt::kPlaces[n - 1][1]);
            }
        cairo_restore(cr);
        double ix = 830;
        for (int size : {16, 32, 48, 64})
        {
            const Picture* icon = Find(pictures, "Icons\\MAINICON" + std::to_string(size));
            if (!icon)
                continue;
            Checker(cr, ix, oy, size, size);
            sheet.Paste(*icon, ix, oy);
            Canvas tile(size, size);
            tile.Paste(*icon, 0, 0);
            ShowEnlarged(cr, tile, ix, oy + 80, size <= 32 ? 4 : 2);
            // Moves on by the enlarged width plus 16, so the icons start at 830, 910, 1054 and
            // 1166. A missing size takes no room.
            ix += size * (size <= 32 ? 4 : 2) + 16;
        }
    }

    for (const Cell& c : cells)
    {
        // The drawn size, without the minimum width and label rows that the cell adds to it.
        const int pw = static_cast<int>(c.pic->mWidth * c.scale),
                  ph = static_cast<int>(c.pic->mHeight * c.scale);
        Checker(cr, c.x, c.y, pw, ph);
        // A long thin picture can shrink to nothing: 2 x 1700 has the scale 0.1, and its width of
        // 0.2 is cut to 0. The canvas still gets one pixel.
        Canvas scaled(std::max(1, pw), std::max(1, ph));
        {
            Canvas full(c.pic->mWidth, c.pic->mHeight);
            full.Paste(*c.pic, 0, 0);
            cairo_t* s = scaled.Cr();
            cairo_scale(s, c.scale, c.scale);
            // Cairo holds its own reference to the source surface, so the end of this scope does
            // not pull the pixels away.
            cairo_set_source_surface(s, cairo_get_target(full.Cr()), 0, 0);
            cairo_paint(s);
        }
        cairo_set_source_surface(cr, cairo_get_target(scaled.Cr()), c.x, c.y);
        // No clip is needed: outside the thumbnail the source is transparent and leaves the sheet
        // as it was.
        cairo_paint(cr);
        std::string label = c.name;
        // Shows the last part of the name, so "Textures\Backdrops\bkg4" is labelled "bkg4"; a name
        // without a backslash stays whole.
        const size_t slash = label.rfind('\\');
        if (slash != std::string::npos)
            label = label.substr(slash + 1);
        cairo_save(cr);
        Canvas::SelectLabelFont(cr, 10);
        cairo_set_source_rgb(cr, 0.95, 0.95, 0.8);
        // The text baseline lies 11 rows below the thumbnail, within the 14 that the layout
        // reserved.
        cairo_move_to(cr, c.x, c.y + ph + 11);
        cairo_show_text(cr, label.c_str());
        cairo_restore(cr);
    }
    return sheet.ToPicture();
}

} // namespace assetgen
