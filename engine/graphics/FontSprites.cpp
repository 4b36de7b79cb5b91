/*
 * Draws font glyphs through sprites that are cut from the font's pictures once and then kept in a
 * map. Both draw calls go through GetSprite, which looks the glyph's key up and builds the sprite
 * when it is missing. mLock guards the map alone: the sprite is built with the lock released, and
 * Forget and Clear let the sprites die after releasing it.
 */
#include "engine/graphics/FontSprites.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/TextureSplatter.h"

#include <vector>

FontSprites::FontSprites() = default;

FontSprites::~FontSprites()
{
    // Only this object's own registration is withdrawn; a drawer installed after it stays in
    // place.
    if (Font::GetGlyphDrawer() == this)
        Font::SetGlyphDrawer(nullptr);
}

void FontSprites::Install()
{
    Font::SetGlyphDrawer(this);
}

void FontSprites::Forget(const Font& font)
{
    // Sprites are destroyed outside the lock: releasing a texture may take the App lock, which a
    // drawing main thread holds before this one.
    std::vector<std::unique_ptr<Sprite>> gone;
    {
        std::lock_guard<std::mutex> lock(mLock);
        for (auto it = mSprites.begin(); it != mSprites.end();)
        {
            // The first part of the key is the font's address. erase returns the next entry, so
            // the loop does not step from a removed one.
            if (std::get<0>(it->first) == &font)
            {
                gone.push_back(std::move(it->second));
                it = mSprites.erase(it);
            }
            else
                ++it;
        }
    }
}

void FontSprites::Clear()
{
    // Declared before the lock and so destroyed after it: the old sprites die with mLock already
    // released.
    std::map<Key, std::unique_ptr<Sprite>> gone;
    std::lock_guard<std::mutex> lock(mLock);
    gone.swap(mSprites);
}

size_t FontSprites::SpriteCount()
{
    std::lock_guard<std::mutex> lock(mLock);
    return mSprites.size();
}

Sprite* FontSprites::GetSprite(const Font& font, uint8_t character)
{
    const FontGlyph& g = font.GetGlyph(character);
    if (!g.mPresent)
        return nullptr;
    // A glyph with its own image uses the whole of it; otherwise its cell on the sheet is cut out.
    const Image* picture = g.mImage;
    Rect region;
    if (picture != nullptr)
        region = Rect(0.0f, 0.0f, static_cast<float>(picture->mWidth), static_cast<float>(picture->mHeight));
    else
    {
        picture = font.GetSheet(g.mSheet);
        region = g.mCell;
    }
    if (picture == nullptr || picture->IsEmpty() || region.w <= 0.0f || region.h <= 0.0f)
        return nullptr;
    // The picture's address and its region name the glyph: a reloaded font gets new pictures.
    const Key key{&font,
                  picture,
                  static_cast<int>(region.x),
                  static_cast<int>(region.y),
                  static_cast<int>(region.w),
                  static_cast<int>(region.h)};
    {
        std::lock_guard<std::mutex> lock(mLock);
        auto found = mSprites.find(key);
        // A sprite that did not become ready stays in the map, so a glyph that failed is not cut
        // again at every draw.
        if (found != mSprites.end())
            return found->second->IsReady() ? found->second.get() : nullptr;
    }

    // This thread's own atlas: the loader may be filling the game's at the same time.
    if (gFontSplatter.IsValid())
        Graphics::SetThreadSplatter(&gFontSplatter);
    auto sprite = std::make_unique<Sprite>();
    sprite->SetImageRegion(*picture, region);
    Graphics::SetThreadSplatter(nullptr);
    // Taken before the move below, which leaves sprite empty.
    Sprite* result = sprite->IsReady() ? sprite.get() : nullptr;
    std::lock_guard<std::mutex> lock(mLock);
    mSprites.emplace(key, std::move(sprite));
    return result;
}

void FontSprites::DrawGlyph(const Font& font, uint8_t character, float x, float y)
{
    if (Sprite* s = GetSprite(font, character))
        s->Draw(x, y);
}

void FontSprites::DrawGlyphTransformed(const Font& font, uint8_t character, const Matrix& matrix)
{
    if (Sprite* s = GetSprite(font, character))
        s->DrawTransformed(matrix);
}
