/*
 * Wraps a cairo image surface and its context, and converts between cairo's premultiplied pixels
 * and the straight alpha of Picture. Paste multiplies colours by alpha on the way in, and
 * ToPicture divides them out again. The label functions work on any cairo context and share one
 * font face, loaded on first use and kept in file-level globals until ShutdownFonts releases it.
 */
#include "tools/assetgen/Canvas.h"

#include "tools/assetgen/FontPaths.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace assetgen
{

namespace
{
// The cairo face uses gLabelFace without owning it, and that face belongs to the library, so they
// are released in the reverse order of creation.
FT_Library gLabelLibrary = nullptr;
FT_Face gLabelFace = nullptr;
cairo_font_face_t* gLabelCairoFace = nullptr;
} // namespace

Canvas::Canvas(int w, int h) : mWidth(w), mHeight(h)
{
    mSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    mCr = cairo_create(mSurface);
}

Canvas::~Canvas()
{
    cairo_destroy(mCr);
    cairo_surface_destroy(mSurface);
}

Picture Canvas::ToPicture()
{
    cairo_surface_flush(mSurface);
    Picture pic(mWidth, mHeight);
    const unsigned char* data = cairo_image_surface_get_data(mSurface);
    // The stride is in bytes and may exceed four per pixel, hence the row arithmetic on a byte
    // pointer.
    const int stride = cairo_image_surface_get_stride(mSurface);
    for (int y = 0; y < mHeight; ++y)
    {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < mWidth; ++x)
        {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            // Also keeps the division below away from zero.
            if (a == 0)
            {
                pic.At(x, y) = 0;
                continue;
            }
            // Rounded division: a stored 64 at alpha 128 gives (64 * 255 + 64) / 128 = 128.
            auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
            pic.At(x, y) =
                (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
        }
    }
    return pic;
}

void Canvas::Paste(const Picture& pic, double x, double y)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pic.mWidth, pic.mHeight);
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int yy = 0; yy < pic.mHeight; ++yy)
    {
        uint32_t* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(yy) * stride);
        for (int xx = 0; xx < pic.mWidth; ++xx)
        {
            const uint32_t p = pic.At(xx, yy);
            const uint32_t a = p >> 24;
            // The inverse of ToPicture: 128 at alpha 128 is stored as (16384 + 127) / 255 = 64.
            auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
            row[xx] = (a << 24) | (pre((p >> 16) & 0xFF) << 16) | (pre((p >> 8) & 0xFF) << 8) | pre(p & 0xFF);
        }
    }
    // Cairo must be told that the pixels were changed behind its back.
    cairo_surface_mark_dirty(s);
    // The context's transform and clip still apply to the paste; the restore drops the reference
    // to s held as source.
    cairo_save(mCr);
    cairo_set_source_surface(mCr, s, x, y);
    cairo_paint(mCr);
    cairo_restore(mCr);
    cairo_surface_destroy(s);
}

void Canvas::SelectLabelFont(cairo_t* cr, double size)
{
    if (!gLabelCairoFace)
    {
        if (!gLabelLibrary)
            FT_Init_FreeType(&gLabelLibrary);
        if (FT_New_Face(gLabelLibrary, kRoundedFontPath, 0, &gLabelFace) == 0)
            gLabelCairoFace = cairo_ft_font_face_create_for_ft_face(gLabelFace, 0);
    }
    // If the font could not be loaded, the context keeps its current face and the next call tries
    // again.
    if (gLabelCairoFace)
        cairo_set_font_face(cr, gLabelCairoFace);
    cairo_set_font_size(cr, size);
}

void Canvas::DrawLabel(cairo_t* cr, const std::string& text, double cx, double cy, double size, double r,
                       double g, double b, double outline)
{
    cairo_save(cr);
    SelectLabelFont(cr, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    // Centres the ink, not the advance: width 40 and bearing 2 around cx = 100 start at 78, so the
    // ink spans 80 to 120.
    const double x = cx - ext.width / 2 - ext.x_bearing;
    const double y = cy - ext.height / 2 - ext.y_bearing;
    cairo_new_path(cr);
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text.c_str());
    if (outline > 0)
    {
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        // A stroke straddles its path, so double width leaves the wanted outline outside; the fill
        // then covers the inner half.
        cairo_set_line_width(cr, outline * 2);
        cairo_set_source_rgba(cr, 0.12, 0.10, 0.25, 0.9);
        cairo_stroke_preserve(cr);
    }
    cairo_set_source_rgb(cr, r, g, b);
    cairo_fill(cr);
    cairo_restore(cr);
}

void Canvas::ShutdownFonts()
{
    if (gLabelCairoFace)
    {
        cairo_font_face_destroy(gLabelCairoFace);
        gLabelCairoFace = nullptr;
    }
    // Drops cairo's cached fonts, which may still use the FreeType face, before that face is
    // freed. No cairo object may be alive here.
    cairo_debug_reset_static_data();
    if (gLabelFace)
        FT_Done_Face(gLabelFace);
    gLabelFace = nullptr;
    if (gLabelLibrary)
        FT_Done_FreeType(gLabelLibrary);
    gLabelLibrary = nullptr;
}

} // namespace assetgen
