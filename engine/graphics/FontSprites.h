// Puts font glyphs on screen: each glyph's picture becomes a sprite in the font atlas on its first draw
// and is drawn from there afterwards. The application owns one and installs it once the graphics device
// exists; sprites die with it.
#pragma once

#include "engine/graphics/Font.h"

#include <map>
#include <memory>
#include <mutex>
#include <tuple>

class Sprite;

class FontSprites : public FontGlyphDrawer
{
public:
    FontSprites();
    ~FontSprites() override;

    // Makes this the drawer of every font.
    void Install();
    void DrawGlyph(const Font& font, uint8_t character, float x, float y) override;
    void DrawGlyphTransformed(const Font& font, uint8_t character, const Matrix& matrix) override;
    // Drops the glyph sprites of one font (before it is deleted or reloaded), or of all fonts.
    void Forget(const Font& font) override;
    void Clear();
    size_t SpriteCount();

    // The glyph's sprite, made on first use; null for a glyph without a picture.
    Sprite* GetSprite(const Font& font, uint8_t character);

private:
    using Key = std::tuple<const Font*, const void*, int, int, int, int>;
    // Fonts load (and clear) on the loader thread while the main thread draws.
    std::mutex mLock;
    std::map<Key, std::unique_ptr<Sprite>> mSprites;
};
