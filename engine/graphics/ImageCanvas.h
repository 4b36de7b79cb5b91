// An Image with software drawing: fills, gradients, blits with colour modulation, glows, trimming to the
// ink, greyscale, a 3x3 smoothing pass, and the run-length form pictures take inside saved games. All
// operations work in place on the straight-alpha pixels.
#pragma once

#include "engine/base/Color.h"
#include "engine/base/Rect.h"
#include "engine/graphics/Image.h"

#include <vector>

class Font;
class IOBuffer;
class String;

class ImageCanvas : public Image
{
public:
    ImageCanvas() = default;
    ImageCanvas(const ImageCanvas& other) = default;
    ImageCanvas& operator=(const ImageCanvas& other) = default;
    ~ImageCanvas() override;

    void Fill(const Color& color, bool withAlpha);
    // Fully transparent pixels take the colour's R, G, B (their alpha stays 0).
    void SetTransparentColor(const Color& color);
    // R, G, B := (R + G + B) / 3 + trunc(brightness x 255), kept within 0..255.
    void Greyscale(float brightness);
    // Row y gets first + y x (second - first) / height, top to bottom.
    void FillGradient(const Color& first, const Color& second, bool withAlpha);
    // height / (count - 1) rows from each colour towards the next; rows after the last segment are kept.
    void FillGradientStops(const std::vector<Color>& colors, bool withAlpha);
    void FillGradientArray(const Color* colors, int count, bool withAlpha);

    // Smallest rectangle holding every pixel with alpha > 0; (0, 0, 1, 1) when there is none.
    Rect GetOpaqueBounds() const;
    // The canvas becomes its copy of the rectangle ((0, 0, 0, 0): the opaque bounds).
    void Trim(Rect rect);

    // Unblended copy of the source rectangle to (x, y), clipped to both pictures.
    void CopyRect(const Image& source, int x, int y, const Rect& rect);
    // Blends the source rectangle over the canvas at (x, y), modulated by the colour unless it is opaque
    // white; source pixels with alpha <= 2 leave the canvas untouched.
    void DrawImageRect(const Image& source, int x, int y, const Rect& rect, const Color& color);
    void DrawImage(const Image& source, int x, int y, const Color& color);

    // Colours the pixels within the radius (a disc) of every pixel whose alpha is at least the threshold,
    // adding the colour up to the threshold or stamping it.
    void Glow(const Color& color, int radius, float threshold, bool additive);
    // One 3x3 box-filter pass; nearly transparent neighbours take their row's colour.
    void Smooth();

    void SaveRLE(IOBuffer& buffer) const;
    // Reads the run-length form: a width of -1 leaves the canvas unchanged. Runs are bounded by the canvas
    // and reading stops at the end of the buffer or of the picture's records; a picture of a refused size
    // is read past (so the records after it stay in step) and leaves the canvas empty. False when the
    // picture was refused or the buffer ended before the end record.
    bool LoadRLE(IOBuffer& buffer);

    // Blends the font's glyph images with their top-left corners at (x, y) plus each character's position,
    // every glyph pixel (transparent ones too) as DrawImageRect blends; clipped to the canvas.
    void DrawText(const String& text, const Font& font, int x, int y, const Color& color);
    // The canvas becomes the text's size plus the padding on every side, transparent, with the text at
    // (padding, padding): glyph images copied unblended with copyGlyphs, else drawn in white.
    void CreateFromText(const String& text, const Font& font, int padding, bool copyGlyphs);

    // Blends one pixel as DrawImageRect does.
    static void BlendPixel(uint32_t& destination, uint32_t source, const Color& color, bool modulated);
};
