// A cairo drawing surface that hands its result back as a straight-alpha Picture.
#pragma once

#include "tools/assetgen/Picture.h"

#include <algorithm>
#include <cairo.h>
#include <string>

namespace assetgen
{

class Canvas
{
public:
    Canvas(int w, int h);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* Cr() { return mCr; }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    Picture ToPicture();
    // Draws a straight-alpha picture at (x, y).
    void Paste(const Picture& pic, double x, double y);

    // Rounded face used for every word baked into a picture.
    static void SelectLabelFont(cairo_t* cr, double size);
    // Centred text with a soft outline, used by buttons, panels and titles.
    static void DrawLabel(cairo_t* cr, const std::string& text, double cx, double cy, double size, double r,
                          double g, double b, double outline);
    static void ShutdownFonts();

private:
    int mWidth, mHeight;
    cairo_surface_t* mSurface;
    cairo_t* mCr;
};

} // namespace assetgen
