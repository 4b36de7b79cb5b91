#include "engine/graphics/Font.h"

#include "engine/DebugLog.h"
#include "engine/base/Math.h"
#include "engine/base/Matrix.h"
#include "engine/files/IOBuffer.h"
#include "engine/graphics/FontDescription.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/ImageCache.h"
#include "engine/graphics/ImageCanvas.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureSplatter.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

namespace
{

FontGlyphDrawer* sGlyphDrawer = nullptr;

// The loader thread and the main thread both load fonts. Forcing atlas use and making the font atlas
// ready happen together, so that one font's end of forcing never falls between another's two steps.
std::mutex gForceLock;

// A sheet drawn white on black, or with an alpha channel, becomes a white mask.
void Whiten(Image& image)
{
    if (image.IsEmpty())
        return;
    size_t count = static_cast<size_t>(image.mWidth) * image.mHeight;
    for (size_t i = 0; i < count; ++i)
    {
        uint32_t p = image.mPixels[i];
        float alpha = static_cast<float>(p >> 24) / 255.0f;
        float red = static_cast<float>((p >> 16) & 0xFF) / 255.0f;
        uint32_t a = static_cast<uint32_t>(alpha * red * 255.0f);
        image.mPixels[i] = (std::min(a, 255u) << 24) | 0xFFFFFFu;
    }
}

// How much of each of count pixels, laid side by side from shift on at scale pixels each, covers each
// whole pixel of the result: {source pixel, result pixel, share of the result pixel}.
struct Cover
{
    int from;
    int to;
    float share;
};

std::vector<Cover> Coverage(int count, float scale, float shift)
{
    std::vector<Cover> covers;
    for (int i = 0; i < count; ++i)
    {
        const float a = static_cast<float>(i) * scale + shift;
        const float b = a + scale;
        for (int j = static_cast<int>(std::floor(a)); static_cast<float>(j) < b; ++j)
        {
            const float share = std::min(b, static_cast<float>(j + 1)) - std::max(a, static_cast<float>(j));
            if (share > 0.0f && j >= 0)
                covers.push_back({i, j, share});
        }
    }
    return covers;
}

// A region of a glyph's picture shrunk by the display's exact scale, with its left edge moved right by
// shift display pixels: every result pixel holds the picture's coverage of it, colours weighted by alpha,
// as the 3D device's filtering shows the same picture at that place. Shrunk to the nearest whole size, as
// other pictures are, a 4-pixel cell would shrink by 3/4 and a 7-pixel one by 6/7: each letter's ink
// strays from the layout by up to half a pixel at its far edge.
Image ShrinkGlyph(const Image& picture, const Rect& region, float scaleX, float scaleY, float shift)
{
    const int left = WholeNumber(region.x);
    const int top = WholeNumber(region.y);
    const int w = std::max(WholeNumber(region.w), 1);
    const int h = std::max(WholeNumber(region.h), 1);
    // A hair less than the edge, so that a float product a little above a whole number adds no column.
    constexpr float kEdge = 1.0e-3f;
    const int outW = std::max(static_cast<int>(std::ceil(static_cast<float>(w) * scaleX + shift - kEdge)), 1);
    const int outH = std::max(static_cast<int>(std::ceil(static_cast<float>(h) * scaleY - kEdge)), 1);
    const std::vector<Cover> columns = Coverage(w, scaleX, shift);
    const std::vector<Cover> rows = Coverage(h, scaleY, 0.0f);
    // Alpha, then alpha-weighted blue, green and red, per result pixel.
    std::vector<float> sums(static_cast<size_t>(outW) * static_cast<size_t>(outH) * 4, 0.0f);
    for (const Cover& row : rows)
    {
        if (row.to >= outH)
            continue;
        for (const Cover& column : columns)
        {
            if (column.to >= outW)
                continue;
            const uint32_t p = picture.GetPixel(left + column.from, top + row.from);
            const float a = static_cast<float>(p >> 24) * row.share * column.share;
            if (a <= 0.0f)
                continue;
            float* sum = &sums[(static_cast<size_t>(row.to) * static_cast<size_t>(outW) +
                                static_cast<size_t>(column.to)) *
                               4];
            sum[0] += a;
            sum[1] += a * static_cast<float>(p & 0xFFu);
            sum[2] += a * static_cast<float>((p >> 8) & 0xFFu);
            sum[3] += a * static_cast<float>((p >> 16) & 0xFFu);
        }
    }
    Image shrunk;
    shrunk.Create(outW, outH);
    auto byte = [](float v) { return static_cast<uint32_t>(std::clamp(v + 0.5f, 0.0f, 255.0f)); };
    for (int y = 0; y < outH && !shrunk.IsEmpty(); ++y)
        for (int x = 0; x < outW; ++x)
        {
            const float* sum =
                &sums[(static_cast<size_t>(y) * static_cast<size_t>(outW) + static_cast<size_t>(x)) * 4];
            if (sum[0] > 0.0f)
                *shrunk.GetPixelPtr(x, y) = byte(sum[0]) << 24 | byte(sum[3] / sum[0]) << 16 |
                                            byte(sum[2] / sum[0]) << 8 | byte(sum[1] / sum[0]);
        }
    return shrunk;
}

// A glyph's sprite over a region of its picture, drawn to whole display pixels in safe mode. There the
// picture is shrunk here rather than by the upload, once for every fifth of a pixel its left edge can
// fall on: rounded to the nearest pixel alone, neighbouring letters stray half a pixel apart or together,
// and a word opens a gap twice the hardware layout's (before a narrow letter most of all).
Sprite* MakeGlyphSprite(const Image& picture, const Rect& region)
{
    if (!gGraphics.mSafeMode)
    {
        Sprite* sprite = new Sprite(picture, region);
        sprite->mWholePixels = true;
        return sprite;
    }
    Sprite* copies[Sprite::kSubPixelSteps] = {};
    for (int k = 0; k < Sprite::kSubPixelSteps; ++k)
    {
        Image shrunk = ShrinkGlyph(picture, region, gGraphics.mSafeScaleWidth, gGraphics.mSafeScaleHeight,
                                   static_cast<float>(k) / static_cast<float>(Sprite::kSubPixelSteps));
        // The unscaled size stays the sprite's logical size.
        SetOSIZBlock(shrunk, WholeNumber(region.w), WholeNumber(region.h));
        copies[k] = new Sprite();
        copies[k]->mPrescaled = true;
        copies[k]->mWholePixels = true;
        copies[k]->SetImage(shrunk);
    }
    for (int k = 1; k < Sprite::kSubPixelSteps; ++k)
        copies[0]->mShifted[k - 1] = copies[k];
    return copies[0];
}

// The folder part of a name with its separator, or "" when it has none.
std::string FolderOf(const char* name)
{
    std::string text = name != nullptr ? name : "";
    size_t cut = text.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : text.substr(0, cut) + "\\";
}

} // namespace

Font::Font() = default;

Font::~Font()
{
    Clear();
}

void Font::Clear()
{
    // Saved states point at the pictures about to go.
    for (int i = 0; i < mStateStack.mCount; ++i)
        delete mStateStack.Get<SavedState>(i);
    mStateStack.Clear();
    for (FontGlyph& g : mGlyphs)
    {
        delete g.mSprite;
        delete g.mImage;
        g = FontGlyph();
    }
    // After the sprites that share them.
    for (int i = 0; i < mLayerTextures.mCount; ++i)
        delete mLayerTextures.Get<Texture>(i);
    mLayerTextures.Clear();
    for (int i = 0; i < mLayerImages.mCount; ++i)
        delete mLayerImages.Get<Image>(i);
    mLayerImages.Clear();
    mSpaceWidth = 0.0f;
    mLineHeight = 0.0f;
    mPlacementOrder.clear();
}

void Font::SetGlyphDrawer(FontGlyphDrawer* drawer)
{
    sGlyphDrawer = drawer;
}

FontGlyphDrawer* Font::GetGlyphDrawer()
{
    return sGlyphDrawer;
}

bool Font::Load(const char* name, bool keepColors)
{
    mName = name != nullptr ? name : "";
    String path = FormatString("%s\\font.description", mName.c_str());
    bool ok;
    if (FileExists(path))
    {
        IOBuffer buffer;
        buffer.LoadFile(path.c_str(), kMaxDescriptionSize);
        ok =
            LoadBinaryDescription(buffer.mData, static_cast<size_t>(buffer.mSize), mName.c_str(), keepColors);
    }
    else
        ok = LoadDescriptionText(mName.c_str());
    mLoaded = true;
    return ok;
}

bool Font::LoadBinaryDescription(const uint8_t* data, size_t size, const char* folder, bool keepColors)
{
    mName = folder != nullptr ? folder : "";
    FontDescription description;
    if (!description.ParseBinary(data, size))
    {
        gDebugLog.Log("Font description %s\\font.description: %s", mName.c_str(), description.mError.c_str());
        Clear();
        return false;
    }
    std::vector<Image*> sheets;
    for (int i = 0; i < description.mSheetCount; ++i)
    {
        Image* sheet = new Image();
        sheet->Load(FormatString("%s\\data%d", mName.c_str(), i).c_str());
        if (!keepColors)
            Whiten(*sheet);
        sheets.push_back(sheet);
    }
    return BuildBinary(description, std::move(sheets));
}

bool Font::BuildBinary(const FontDescription& description, std::vector<Image*> sheets)
{
    Clear();
    for (Image* sheet : sheets)
        mLayerImages.Add(sheet);
    for (const FontGlyphRecord& r : description.mRecords)
    {
        const Image* sheet = GetSheet(r.mSheet);
        bool inside = r.mSheet >= 0 && r.mSheet < mLayerImages.mCount;
        // Over an empty sheet the glyph measures but draws nothing; over a real one it must lie inside.
        if (inside && sheet != nullptr)
            inside = r.mX + r.mWidth + 1.0f <= static_cast<float>(sheet->mWidth) &&
                     r.mY + r.mHeight + 1.0f <= static_cast<float>(sheet->mHeight);
        if (!inside)
        {
            gDebugLog.Log("Font description %s\\font.description: glyph %d lies outside sheet %d",
                          mName.c_str(), r.mCharacter, r.mSheet);
            Clear();
            return false;
        }
    }
    MakeLayerTextures();
    for (const FontGlyphRecord& r : description.mRecords)
    {
        mLineHeight = std::max(mLineHeight, r.mHeight);
        DefineGlyph(r.mCharacter, r.mSheet, r.mX, r.mY, r.mWidth, r.mHeight, static_cast<float>(r.mAdvance),
                    static_cast<float>(r.mOffsetX), static_cast<float>(r.mOffsetY));
    }
    return true;
}

void Font::DefineGlyph(uint8_t character, int sheet, float x, float y, float w, float h, float advance,
                       float offsetX, float offsetY)
{
    FontGlyph& g = mGlyphs[character];
    if (g.mPresent)
        return;
    g.mPresent = true;
    if (character == ' ')
    {
        mSpaceWidth = advance;
        return;
    }
    g.mAdvance = advance;
    g.mOffsetX = offsetX;
    g.mOffsetY = offsetY;
    g.mCell = Rect(x, y, w + 1.0f, h + 1.0f);
    g.mSheet = sheet;
    if (Texture* texture = mLayerTextures.Get<Texture>(sheet))
    {
        g.mSprite = new Sprite(texture, g.mCell);
        g.mSprite->mWholePixels = true;
    }
    else if (const Image* picture = GetSheet(sheet))
        g.mSprite = MakeGlyphSprite(*picture, g.mCell);
}

void Font::MakeLayerTextures()
{
    for (int i = 0; i < mLayerImages.mCount; ++i)
    {
        const Image* sheet = GetSheet(i);
        Texture* texture = nullptr;
        // Safe mode shrinks every glyph from its own cell instead, so that its ink keeps its place at the
        // pen: a region of one shrunk sheet starts anywhere within a texel of its glyph, and the letters
        // of a word drift apart. A sheet that went into an atlas page has lost its own size, which the
        // glyph regions are given in; its glyphs are cut from their cells too.
        if (sheet != nullptr && !gGraphics.mSafeMode)
        {
            texture = new Texture(*sheet);
            if (texture->mInAtlas)
            {
                delete texture;
                texture = nullptr;
            }
        }
        mLayerTextures.Add(texture);
    }
}

const Image* Font::GetSheet(int index) const
{
    const Image* sheet = mLayerImages.Get<Image>(index);
    return sheet != nullptr && !sheet->IsEmpty() ? sheet : nullptr;
}

bool Font::LoadDescriptionText(const char* name)
{
    mLoaded = false;
    mName = name != nullptr ? name : "";
    IOBuffer buffer;
    const String file = FormatString("%s.txt", mName.c_str());
    plat::ReadFailure failure = plat::ReadFailure::None;
    if (!buffer.LoadFile(file.c_str(), kMaxDescriptionSize, &failure))
    {
        if (failure != plat::ReadFailure::TooLarge)
            return true;
        gDebugLog.Log("Font description %s is too large", file.c_str());
        Clear();
        return false;
    }
    FontDescription description;
    if (!description.ParseText(buffer))
    {
        gDebugLog.Log("Font description %s: %s", file.c_str(), description.mError.c_str());
        Clear();
        return false;
    }
    // Text that holds none of the statements of a description (garbage, or another kind of file).
    if (description.mChars.empty() && description.mCharWidths.empty() && description.mSheetNames.empty())
        gDebugLog.Log("Font description %s defines no glyphs", file.c_str());
    std::string folder = FolderOf(mName.c_str());
    Image sheet;
    for (const String& sheetName : description.mSheetNames)
    {
        sheet.Free();
        sheet.Load((folder + sheetName.c_str()).c_str());
    }
    return BuildText(description, sheet);
}

bool Font::BuildText(const FontDescription& description, const Image& sheet)
{
    TextureSplatter* const remembered = Graphics::ThreadSplatter();
    {
        std::lock_guard<std::mutex> forcing(gForceLock);
        gGraphics.PushForceSplatter(true);
        // This thread's atlas only: the other thread's pictures keep going where they went.
        if (gGraphics.CurrentSplatter() == nullptr)
        {
            if (!gFontSplatter.IsValid())
                gFontSplatter.Reset(256, 256);
            if (gGraphics.mUseSplatter && gFontSplatter.IsValid())
                Graphics::SetThreadSplatter(&gFontSplatter);
        }
    }
    Clear();
    float fallbackSpace = 0.0f;
    for (const FontDescription::CharWidth& cw : description.mCharWidths)
    {
        FontGlyph& g = mGlyphs[cw.mCharacter];
        g.mPresent = true;
        g.mAdvance = static_cast<float>(cw.mWidth);
        if (cw.mCharacter == ' ')
            fallbackSpace = static_cast<float>(cw.mWidth);
    }
    std::vector<uint8_t> placement;
    const size_t count = std::min({description.mChars.size(), description.mWidths.size(),
                                   description.mRects.size(), description.mOffsets.size()});
    for (size_t i = 0; i < count; ++i)
    {
        const uint8_t c = description.mChars[i];
        const Rect& cell = description.mRects[i];
        const float width = static_cast<float>(description.mWidths[i]);
        if (c == ' ')
            mSpaceWidth = width;
        FontGlyph& g = mGlyphs[c];
        g.mPresent = true;
        g.mAdvance = width;
        g.mOffsetX = description.mOffsets[i].x;
        g.mOffsetY = description.mOffsets[i].y;
        g.mCell = cell;
        g.mSheet = -1;
        mLineHeight = std::max(mLineHeight, cell.h);

        // Cut with a one-pixel transparent border, whiten, then trim to the ink from an even corner,
        // keeping one extra column and row.
        ImageCanvas canvas;
        canvas.Create(WholeNumber(cell.w) + 2, WholeNumber(cell.h) + 2);
        canvas.CopyRect(sheet, 1, 1, cell);
        canvas.Fill(Color(1, 1, 1, 1), false);
        g.mOffsetX -= 1.0f;
        g.mOffsetY -= 1.0f;
        Rect bounds = canvas.GetOpaqueBounds();
        float left = static_cast<float>(WholeNumber(bounds.x / 2.0f) * 2);
        float top = static_cast<float>(WholeNumber(bounds.y / 2.0f) * 2);
        g.mOffsetX += left;
        g.mOffsetY += top;
        canvas.Trim(Rect(left, top, bounds.x + bounds.w - left + 1.0f, bounds.y + bounds.h - top + 1.0f));
        delete g.mImage;
        g.mImage = new Image(canvas);
        if (std::find(placement.begin(), placement.end(), c) == placement.end())
            placement.push_back(c);
    }
    std::stable_sort(
        placement.begin(), placement.end(),
        [this](uint8_t a, uint8_t b)
        { return mGlyphs[a].mCell.w * mGlyphs[a].mCell.h > mGlyphs[b].mCell.w * mGlyphs[b].mCell.h; });
    mPlacementOrder = std::move(placement);
    // The sprite is the ink without the extra column and row the trim kept.
    for (uint8_t c : mPlacementOrder)
    {
        FontGlyph& g = mGlyphs[c];
        g.mSprite = MakeGlyphSprite(*g.mImage, Rect(0.0f, 0.0f, static_cast<float>(g.mImage->mWidth - 1),
                                                    static_cast<float>(g.mImage->mHeight - 1)));
    }
    {
        std::lock_guard<std::mutex> forcing(gForceLock);
        gGraphics.PushForceSplatter(false);
    }
    Graphics::SetThreadSplatter(remembered);
    if (mSpaceWidth == 0.0f)
        mSpaceWidth = fallbackSpace;
    return true;
}

void Font::Draw(const String& text, float x, float y) const
{
    if (!mLoaded || text.IsNull())
        return;
    float px = x;
    float py = y;
    for (const char* p = text.c_str(); *p != 0; ++p)
    {
        const uint8_t c = static_cast<uint8_t>(*p);
        if (c == '\n')
        {
            px = x;
            py += mLineHeight;
            continue;
        }
        const FontGlyph& g = mGlyphs[c];
        if (!g.mPresent)
            continue;
        if (c == ' ')
        {
            px += mSpaceWidth;
            continue;
        }
        if (sGlyphDrawer != nullptr)
            sGlyphDrawer->DrawGlyph(*this, c, px + g.mOffsetX, py + g.mOffsetY);
        else if (g.mSprite != nullptr)
            g.mSprite->Draw(px + g.mOffsetX, py + g.mOffsetY);
        px += g.mAdvance;
    }
}

void Font::DrawCentered(const String& text, float x, float y) const
{
    Draw(text, x - static_cast<float>(GetTextWidth(text) / 2), y);
}

void Font::DrawRightAligned(const String& text, float x, float y) const
{
    Draw(text, x - static_cast<float>(GetTextWidth(text)), y);
}

void Font::DrawTransformed(const String& text, const Matrix& matrix) const
{
    if (text.IsNull())
        return;
    float px = 0.0f;
    float py = 0.0f;
    for (const char* p = text.c_str(); *p != 0; ++p)
    {
        const uint8_t c = static_cast<uint8_t>(*p);
        if (c == '\n')
        {
            px = 0.0f;
            py += mLineHeight;
            continue;
        }
        const FontGlyph& g = mGlyphs[c];
        if (!g.mPresent)
            continue;
        if (c == ' ')
        {
            px += mSpaceWidth;
            continue;
        }
        // The glyph's centre in the text's own space, turned and scaled by the matrix.
        float cx = px + g.mAdvance * 0.5f;
        float cy = py + mLineHeight * 0.5f;
        Matrix glyph = matrix;
        glyph.Translate(cx * matrix.m[0][0] + cy * matrix.m[1][0], cx * matrix.m[0][1] + cy * matrix.m[1][1],
                        0.0f);
        if (sGlyphDrawer != nullptr)
            sGlyphDrawer->DrawGlyphTransformed(*this, c, glyph);
        else if (g.mSprite != nullptr)
            g.mSprite->DrawTransformed(glyph);
        px += g.mAdvance;
    }
}

float Font::GetCharWidth(uint8_t character) const
{
    if (character == ' ')
        return mSpaceWidth;
    return mGlyphs[character].mPresent ? mGlyphs[character].mAdvance : 0.0f;
}

Image* Font::GetGlyphImage(uint8_t character) const
{
    return mGlyphs[character].mPresent ? mGlyphs[character].mImage : nullptr;
}

Point Font::GetGlyphOffset(uint8_t character) const
{
    return Point(mGlyphs[character].mOffsetX, mGlyphs[character].mOffsetY);
}

int Font::GetTextWidth(const String& text) const
{
    if (!mLoaded || text.IsNull())
        return 0;
    float widest = 0.0f;
    float line = 0.0f;
    for (const char* p = text.c_str(); *p != 0; ++p)
    {
        const uint8_t c = static_cast<uint8_t>(*p);
        if (c == '\n')
        {
            widest = std::max(widest, line);
            line = 0.0f;
        }
        else if (c == ' ')
            line += mSpaceWidth;
        else if (mGlyphs[c].mPresent)
            line += mGlyphs[c].mAdvance;
    }
    widest = std::max(widest, line);
    return WholeNumber(widest + 0.5f);
}

Point Font::GetTextSize(const String& text) const
{
    if (!mLoaded || text.IsNull())
        return Point(0, 0);
    float widest = 0.0f;
    float line = 0.0f;
    int lineNumber = 1;
    int lastLine = 0;
    uint8_t last = 0;
    for (const char* p = text.c_str(); *p != 0; ++p)
    {
        const uint8_t c = static_cast<uint8_t>(*p);
        last = c;
        if (c == '\n')
        {
            line = 0.0f;
            ++lineNumber;
        }
        else if (c == ' ')
            line += mSpaceWidth;
        else if (mGlyphs[c].mPresent)
        {
            line += mGlyphs[c].mAdvance;
            widest = std::max(widest, line);
            lastLine = lineNumber;
        }
    }
    const FontGlyph& g = mGlyphs[last];
    if (last > ' ' && g.mPresent && g.mImage != nullptr && static_cast<float>(g.mImage->mWidth) > g.mAdvance)
        widest += static_cast<float>(g.mImage->mWidth - WholeNumber(g.mAdvance));
    return Point(widest, mLineHeight * static_cast<float>(lastLine));
}

void Font::GetCharPositions(const String& text, std::vector<Point>& out) const
{
    out.clear();
    if (!mLoaded || text.IsNull())
        return;
    float x = 0.0f;
    float y = 0.0f;
    for (const char* p = text.c_str(); *p != 0; ++p)
    {
        const uint8_t c = static_cast<uint8_t>(*p);
        if (c == '\n')
        {
            x = 0.0f;
            y += mLineHeight;
            out.emplace_back(0.0f, y);
        }
        else if (c == ' ')
        {
            out.emplace_back(x, y);
            x += mSpaceWidth;
        }
        else
        {
            const FontGlyph& g = mGlyphs[c];
            out.emplace_back(x + g.mOffsetX, y + g.mOffsetY);
            x += g.mAdvance;
        }
    }
}

String Font::WrapText(const String& text, float width) const
{
    if (!mLoaded || text.IsNull())
        return String("");
    std::string s = text.c_str();
    float lineWidth = 0.0f;
    long lineStart = 0;
    bool afterBreak = false;
    for (long i = 0; i < static_cast<long>(s.size()); ++i)
    {
        const uint8_t c = static_cast<uint8_t>(s[static_cast<size_t>(i)]);
        float w = 0.0f;
        if (c == '\n')
        {
            lineWidth = 0.0f;
            lineStart = i + 1;
            afterBreak = false;
            continue;
        }
        if (c == ' ')
        {
            if (afterBreak)
            {
                // Spaces at the start of a wrapped line go.
                size_t n = 0;
                while (static_cast<size_t>(i) + n < s.size() && s[static_cast<size_t>(i) + n] == ' ')
                    ++n;
                s.erase(static_cast<size_t>(i), n);
                --i;
                continue;
            }
            w = mSpaceWidth;
        }
        else if (mGlyphs[c].mPresent)
        {
            w = mGlyphs[c].mAdvance;
            afterBreak = false;
        }
        if (w + lineWidth > width && i > lineStart)
        {
            lineWidth = 0.0f;
            long found = -1;
            if (c == ' ')
            {
                // An overflowing space is the break itself, taken at the start of its run of spaces.
                found = i;
                while (found - 1 > lineStart && s[static_cast<size_t>(found - 1)] == ' ')
                    --found;
            }
            for (long p = i - 1; found < 0 && p > lineStart; --p)
                if (s[static_cast<size_t>(p)] == ' ' || s[static_cast<size_t>(p)] == '-')
                    found = p;
            afterBreak = true;
            if (found >= 0)
            {
                // The new line is measured again from just after the break.
                s[static_cast<size_t>(found)] = '\n';
                lineStart = found + 1;
                i = found;
            }
            else
            {
                // No place to break: the word is split before the character that overflows.
                s.insert(static_cast<size_t>(i), 1, '\n');
                lineStart = i + 1;
            }
            continue;
        }
        lineWidth += w;
    }
    return String(s.c_str());
}

void Font::AdjustSpacing(float dx, float dy)
{
    for (FontGlyph& g : mGlyphs)
        if (g.mPresent)
            g.mAdvance += dx;
    mSpaceWidth += dx;
    mLineHeight += dy;
}

void Font::Scale(float factor)
{
    // Advances and offsets stay exact, so that a line keeps the unscaled layout's proportions: each glyph
    // lands on the pixel nearest its pen, and rounding every advance instead would drift a word apart by a
    // pixel every few letters. Lines stay whole pixels apart.
    for (FontGlyph& g : mGlyphs)
        if (g.mPresent)
        {
            g.mOffsetX *= factor;
            g.mOffsetY *= factor;
            g.mAdvance *= factor;
        }
    mLineHeight = std::floor(factor * mLineHeight + 0.5f);
    mSpaceWidth *= factor;
}

void Font::PushState()
{
    SavedState* state = new SavedState();
    state->mSpaceWidth = mSpaceWidth;
    state->mLineHeight = mLineHeight;
    std::copy(std::begin(mGlyphs), std::end(mGlyphs), std::begin(state->mGlyphs));
    mStateStack.Insert(state, 0);
}

void Font::PopState()
{
    SavedState* state = mStateStack.Get<SavedState>(0);
    if (state == nullptr)
        return;
    mStateStack.RemoveAt(0);
    mSpaceWidth = state->mSpaceWidth;
    mLineHeight = state->mLineHeight;
    std::copy(std::begin(state->mGlyphs), std::end(state->mGlyphs), std::begin(mGlyphs));
    delete state;
}
