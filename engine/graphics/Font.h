// A bitmap font: glyph pictures cut from sheets, described either by a folder holding a binary
// "font.description" with its sheets "data%d", or by a text description "%s.txt" naming one sheet.
// It measures text, wraps it to a width, draws it plain, centred, right-aligned or transformed, and saves
// and restores its metrics around temporary changes (scaling, spacing).
//
// Every glyph's sprite is made at load: in the binary form over its sheet's texture, in the text form
// from the trimmed ink, packed largest first into the shared font atlas (or the atlas current then).
// Safe mode shrinks each glyph itself, from its own cell, at the display's exact scale and once for every
// fifth of a pixel its left edge can fall on (see Sprite::mShifted).
#pragma once

#include "engine/base/List.h"
#include "engine/base/Point.h"
#include "engine/base/Rect.h"
#include "engine/base/String.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class FontDescription;
class Image;
class Matrix;
class Sprite;

struct FontGlyph
{
    bool mPresent = false;
    float mAdvance = 0.0f;
    float mOffsetX = 0.0f;
    float mOffsetY = 0.0f;
    // The glyph's picture on the device; owned by the font.
    Sprite* mSprite = nullptr;
    // The trimmed ink, text form only; owned by the font.
    Image* mImage = nullptr;
    // Where the glyph came from in its sheet; in the binary form also the picture's region there.
    Rect mCell;
    // Index into the font's sheets (binary form), else -1.
    int32_t mSheet = -1;
};

class Font;

// Sees the glyphs in place of their sprites while installed (tests follow the pen with it).
class FontGlyphDrawer
{
public:
    virtual ~FontGlyphDrawer() = default;
    // The glyph's picture with its top-left corner at (x, y).
    virtual void DrawGlyph(const Font& font, uint8_t character, float x, float y) = 0;
    // The glyph's picture centred on the matrix's origin.
    virtual void DrawGlyphTransformed(const Font& font, uint8_t character, const Matrix& matrix) = 0;
};

class Font
{
public:
    Font();
    virtual ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Loads "%s\font.description" or else "%s.txt". A description that does not check out leaves every
    // glyph absent, with a log line. The font counts as loaded afterwards in every case; false when a
    // description was found but refused.
    bool Load(const char* name, bool keepColors);
    // Either description is a few kilobytes; a larger file is refused unread, as one that does not check
    // out.
    static constexpr size_t kMaxDescriptionSize = 4 * 1024 * 1024;
    // The two forms from data already read; sheets are loaded from the program folder.
    bool LoadBinaryDescription(const uint8_t* data, size_t size, const char* folder, bool keepColors);
    bool LoadDescriptionText(const char* name);
    // The binary form over sheets already in memory (owned by the font afterwards); the check of every
    // glyph against its sheet's size happens here.
    bool BuildBinary(const FontDescription& description, std::vector<Image*> sheets);
    // The text form cutting its glyphs from the sheet; their sprites go into the font atlas unless this
    // thread has an atlas current. Fonts loading on two threads at once take turns here.
    bool BuildText(const FontDescription& description, const Image& sheet);

    void Draw(const String& text, float x, float y) const;
    void DrawCentered(const String& text, float x, float y) const;
    void DrawRightAligned(const String& text, float x, float y) const;
    void DrawTransformed(const String& text, const Matrix& matrix) const;

    float GetCharWidth(uint8_t character) const;
    float GetGlyphAdvance(uint8_t character) const { return mGlyphs[character].mAdvance; }
    Image* GetGlyphImage(uint8_t character) const;
    Point GetGlyphOffset(uint8_t character) const;
    const FontGlyph& GetGlyph(uint8_t character) const { return mGlyphs[character]; }
    int GetTextWidth(const String& text) const;
    // Width up to the last glyph of the widest line; height to the last line holding a glyph.
    Point GetTextSize(const String& text) const;
    // One pen position per character (glyph offsets added).
    void GetCharPositions(const String& text, std::vector<Point>& out) const;
    // Line breaks at the last space or hyphen that keeps a line within the width (the hyphen becomes the
    // break); a word wider than a line is broken before the character that overflows.
    String WrapText(const String& text, float width) const;

    void AdjustSpacing(float dx, float dy);
    // Metrics only: advances and offsets exactly, the line height to a whole pixel; the pictures keep
    // their size.
    void Scale(float factor);
    void PushState();
    void PopState();

    // The drawer that sees every font's glyphs instead of their sprites (null: the sprites draw).
    static void SetGlyphDrawer(FontGlyphDrawer* drawer);
    static FontGlyphDrawer* GetGlyphDrawer();

    // The sheet a binary-form glyph lies on (null when absent or empty).
    const Image* GetSheet(int index) const;

    struct SavedState
    {
        float mSpaceWidth = 0.0f;
        float mLineHeight = 0.0f;
        FontGlyph mGlyphs[256];
    };

    // Top of stack at index 0.
    List mStateStack;
    // One per sheet of the binary form, shared by its glyph sprites; null for an empty sheet, and where
    // the glyphs are cut from their own cells (safe mode, or a sheet that went into an atlas).
    List mLayerTextures;
    // The glyph sheets of the binary form, unscaled, whitened unless colours were kept.
    List mLayerImages;
    float mSpaceWidth = 0.0f;
    float mLineHeight = 0.0f;
    FontGlyph mGlyphs[256];
    bool mLoaded = false;
    // Text-form glyphs by decreasing cell area: the order in which they go into a texture atlas.
    std::vector<uint8_t> mPlacementOrder;
    // The name the font was loaded by, for its log lines.
    String mName;

private:
    void DefineGlyph(uint8_t character, int sheet, float x, float y, float w, float h, float advance,
                     float offsetX, float offsetY);
    void MakeLayerTextures();
    void Clear();
};
