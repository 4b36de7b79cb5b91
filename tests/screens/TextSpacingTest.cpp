// Text written with the generated fonts, measured glyph by glyph on the drawn picture in both display
// modes: every glyph's ink lands where its font's advances put it, every word gap stays open, and no word
// opens a gap as wide as the gaps between words. Both body-text paths are covered: the dialog font at the
// logical 800 x 600, and the small font scaled to the display and drawn straight in display pixels, as the
// credits draw their names in safe mode. Safe mode's lines against the hardware layout, glyph by glyph.
// Also: every generated font's glyph sprites exist once it has loaded, the text form's in the font atlas.
#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureSplatter.h"
#include "support/GameTree.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using testing_support::Scenario;

namespace
{

namespace fs = std::filesystem;

const std::string gShotFolder = fs::current_path().string();

// A channel this far from the background counts as ink.
constexpr int kInk = 40;

struct Line
{
    const char* font;
    const char* text;
    // Scaled to the display and drawn in display pixels (safe mode only), else at the logical 800 x 600.
    bool displayPixels;
};

const Line kLines[] = {
    {"Fonts\\bauhaus9316", "Do you really want to delete this profile? Its trophies go with it.", false},
    {"Fonts\\bauhaus9312", "Ada Finch  Bram Oakes  Cleo Marsh  Lena Rook  Gus Tamber  Uma Fenwick", false},
    {"Fonts\\bauhaus9312", "Ada Finch  Bram Oakes  Cleo Marsh  Lena Rook  Gus Tamber  Uma Fenwick", true},
};

// The first ink column of a glyph's own picture (its image in the text form, its sheet cell in the
// binary form), in the picture's pixels; -1 when it has none.
int PictureInkStart(const Font& font, uint8_t c)
{
    const FontGlyph& g = font.GetGlyph(c);
    const Image* picture = g.mImage;
    Rect region(0.0f, 0.0f, 0.0f, 0.0f);
    if (picture != nullptr)
        region = Rect(0.0f, 0.0f, static_cast<float>(picture->mWidth - 1),
                      static_cast<float>(picture->mHeight - 1));
    else if ((picture = font.GetSheet(g.mSheet)) != nullptr)
        region = g.mCell;
    if (picture == nullptr)
        return -1;
    for (int x = 0; x < static_cast<int>(region.w); ++x)
        for (int y = 0; y < static_cast<int>(region.h); ++y)
            if ((picture->GetPixel(static_cast<int>(region.x) + x, static_cast<int>(region.y) + y) >> 24) >
                0x40u)
                return x;
    return -1;
}

class TextSpacing : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        fs::copy(fs::path(testing_support::GeneratedTreePath()) / "Fonts", mScenario.Folder().Real("Fonts"),
                 fs::copy_options::recursive);
        if (GetParam())
            ASSERT_TRUE(mScenario.StartSafeMode(plat::PixelFormat::Xrgb8888));
        else
        {
            mScenario.UseHardwareMode();
            ASSERT_TRUE(mScenario.Start(new testing_support::ScriptedApp()));
            ASSERT_FALSE(gGraphics.mSafeMode);
        }
    }
    void TearDown() override
    {
        gGraphics.mDisplayFormatForced = false;
        mScenario.Finish();
    }

    // One frame with the text at (x, y) in the line's space.
    void Frame(Font& font, const Line& line, const String& text, float x, float y)
    {
        gGraphics.BeginFrame();
        gGraphics.Clear(0.1f, 0.2f, 0.4f);
        const int logicalWidth = gGraphics.mLogicalWidth;
        const int logicalHeight = gGraphics.mLogicalHeight;
        if (line.displayPixels)
        {
            gGraphics.SetLogicalSize(gGraphics.mWidth, gGraphics.mHeight);
            gGraphics.Leave2D();
        }
        font.Draw(text, x, y);
        if (line.displayPixels)
        {
            gGraphics.SetLogicalSize(logicalWidth, logicalHeight);
            gGraphics.Leave2D();
        }
        gGraphics.ResetColor();
        gGraphics.EndFrame();
        gGraphics.Present();
    }
    // Which display columns hold ink in the display rows y0 to y1 (the display's edge columns left out).
    static std::vector<bool> Columns(int y0, int y1)
    {
        const uint32_t background = gGraphics.PixelAt(4, y0);
        std::vector<bool> ink(static_cast<size_t>(gGraphics.mWidth), false);
        for (int x = 1; x + 1 < gGraphics.mWidth; ++x)
            for (int y = y0; y < y1 && !ink[static_cast<size_t>(x)]; ++y)
                for (int shift : {0, 8, 16})
                    if (std::abs(static_cast<int>((gGraphics.PixelAt(x, y) >> shift) & 0xFFu) -
                                 static_cast<int>((background >> shift) & 0xFFu)) > kInk)
                        ink[static_cast<size_t>(x)] = true;
        return ink;
    }

    Scenario mScenario;
};

TEST_P(TextSpacing, GlyphsLandOnTheirAdvancesAndWordsKeepTheirGaps)
{
    for (const Line& line : kLines)
    {
        if (line.displayPixels && !GetParam())
            continue;
        SCOPED_TRACE(std::string(line.font) + (line.displayPixels ? " in display pixels" : ""));
        Font font;
        ASSERT_TRUE(font.Load(line.font, false));
        // Display pixels per unit of the line's space, and per pixel of a glyph's picture.
        const float toDisplay = line.displayPixels ? 1.0f : gGraphics.mScaleWidth;
        const float pictureToDisplay = gGraphics.mScaleWidth;
        if (line.displayPixels)
        {
            font.PushState();
            font.Scale(gGraphics.mSafeScaleWidth);
        }
        const String text(line.text);
        const float width = static_cast<float>(font.GetTextWidth(text));
        // Centred on the display, so that glyphs lie on both sides of its middle.
        const float lineWidth = line.displayPixels ? static_cast<float>(gGraphics.mWidth) : 800.0f;
        const float x = std::floor((lineWidth - width) * 0.5f);
        const float y = line.displayPixels ? 100.0f : 120.0f;
        const int y0 = static_cast<int>(y * toDisplay);
        const int y1 = static_cast<int>((y + font.mLineHeight) * toDisplay) + 1;

        // Each glyph alone: where its ink starts and ends.
        std::vector<Point> positions;
        font.GetCharPositions(text, positions);
        struct Glyph
        {
            size_t index;
            int first, last;
        };
        std::vector<std::vector<Glyph>> words(1);
        const std::string chars = line.text;
        for (size_t i = 0; i < chars.size(); ++i)
        {
            const uint8_t c = static_cast<uint8_t>(chars[i]);
            if (c == ' ')
            {
                if (!words.back().empty())
                    words.emplace_back();
                continue;
            }
            const Point offset = font.GetGlyphOffset(c);
            Frame(font, line, String(std::string(1, static_cast<char>(c)).c_str()),
                  x + positions[i].x - offset.x, y);
            const std::vector<bool> ink = Columns(y0, y1);
            const auto first = std::find(ink.begin(), ink.end(), true);
            ASSERT_NE(first, ink.end()) << chars[i];
            const auto last = std::find(ink.rbegin(), ink.rend(), true);
            Glyph g{i, static_cast<int>(first - ink.begin()), static_cast<int>(ink.rend() - last) - 1};
            // Its ink starts where the pen, the glyph's offset and its picture put it.
            const float want = (x + positions[i].x) * toDisplay +
                               static_cast<float>(PictureInkStart(font, c)) * pictureToDisplay;
            EXPECT_LE(std::fabs(static_cast<float>(g.first) - want), 1.5f)
                << "'" << chars[i] << "' at " << i << ": ink from " << g.first << ", advances say " << want;
            words.back().push_back(g);
        }
        if (words.back().empty())
            words.pop_back();

        // The whole line: blank runs between words, none as wide inside a word.
        Frame(font, line, text, x, y);
        const std::string name = line.font;
        EXPECT_TRUE(Scenario::Screenshot(gShotFolder + "/TextSpacing_" + (GetParam() ? "safe" : "3D") + "_" +
                                         name.substr(name.rfind('\\') + 1) +
                                         (line.displayPixels ? "_display" : "") + ".png"));
        const std::vector<bool> ink = Columns(y0, y1);
        auto blankRun = [&](int from, int to)
        {
            int widest = 0;
            int run = 0;
            for (int c = from; c <= to; ++c)
            {
                run = ink[static_cast<size_t>(c)] ? 0 : run + 1;
                widest = std::max(widest, run);
            }
            return widest;
        };
        int narrowestWordGap = 1 << 20;
        int widestInWord = 0;
        for (size_t w = 0; w < words.size(); ++w)
        {
            const std::vector<Glyph>& word = words[w];
            int right = word.front().last;
            for (const Glyph& g : word)
                right = std::max(right, g.last);
            const int inside = blankRun(word.front().first, right);
            widestInWord = std::max(widestInWord, inside);
            if (w + 1 < words.size())
            {
                const int next = words[w + 1].front().first;
                const int gap = next - right - 1;
                // At least the space on the display, less a pixel of a neighbour's soft edge.
                EXPECT_GE(gap, std::max(2, static_cast<int>(font.mSpaceWidth * toDisplay + 0.5f) - 1))
                    << "before word " << w + 1;
                EXPECT_EQ(blankRun(right + 1, next - 1), gap) << "before word " << w + 1;
                narrowestWordGap = std::min(narrowestWordGap, gap);
            }
        }
        EXPECT_GT(narrowestWordGap, widestInWord);
        if (line.displayPixels)
            font.PopState();
    }
}

TEST_P(TextSpacing, GlyphSpritesAreMadeAtLoadIntoTheFontAtlas)
{
    const bool useBefore = gGraphics.mUseSplatter;
    auto page = [](const Sprite* s)
    {
        for (int i = 0; i < gFontSplatter.mPages.mCount; ++i)
            if (s->mTexture->mInAtlas &&
                gFontSplatter.mPages.Get<SplatterPage>(i)->mSurface == s->mTexture->mSurface)
                return i;
        return -1;
    };
    const char* const names[] = {
        "Fonts\\bauhaus9316", "Fonts\\bauhaus9336", "Fonts\\bauhaus9348", "fonts\\harlowsoliditalic28bold",
        "Fonts\\bauhaus9310", "Fonts\\bauhaus9312", "Fonts\\texasled28"};
    std::vector<std::unique_ptr<Font>> fonts;
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        fonts.push_back(std::make_unique<Font>());
        Font& font = *fonts.back();
        ASSERT_TRUE(font.Load(name, false));
        // Atlas use is forced only while a font places its glyphs.
        EXPECT_EQ(gGraphics.mUseSplatter, useBefore);
        const bool textForm = !font.mPlacementOrder.empty();
        const Texture* sheet = nullptr;
        for (int c = 33; c < 256; ++c)
        {
            const FontGlyph& g = font.GetGlyph(static_cast<uint8_t>(c));
            if (!g.mPresent || (g.mImage == nullptr && g.mSheet < 0))
                continue;
            ASSERT_NE(g.mSprite, nullptr) << c;
            ASSERT_TRUE(g.mSprite->IsReady()) << c;
            if (textForm)
                EXPECT_GE(page(g.mSprite), 0) << c;
            else if (!GetParam())
            {
                // Over the sheet's own texture.
                EXPECT_TRUE(g.mSprite->mSharedTexture) << c;
                sheet = sheet != nullptr ? sheet : g.mSprite->mTexture;
                EXPECT_EQ(g.mSprite->mTexture, sheet) << c;
            }
        }
    }
    // The first font's largest glyph opened the atlas.
    const Sprite* largest = fonts[0]->GetGlyph(fonts[0]->mPlacementOrder.front()).mSprite;
    EXPECT_EQ(page(largest), 0);
    EXPECT_EQ(largest->mUV.x, 0.0f);
    EXPECT_EQ(largest->mUV.y, 0.0f);
}

// Safe mode lays a line out as hardware mode does, shrunk to the display: each glyph's ink lies where the
// unscaled pen and offset put its picture, times the display scale, from wherever the line starts, within
// the pixel a glyph is rounded to. Both paths: the credits' fonts scaled and drawn in display pixels, and
// the Trophy Room's captions at the logical 800 x 600.
struct SafeLine
{
    const char* font;
    const char* text;
    // Centre x at 800 x 600.
    float centre;
    bool displayPixels;
};

const SafeLine kSafeLines[] = {
    {"Fonts\\bauhaus9312", "Desmond Quill   Osric Penhallow   Ada Fenwick", 401.0f, true},
    {"Fonts\\bauhaus9316", "Programming and Puzzle Design", 401.0f, true},
    {"Fonts\\bauhaus9312", "For obtaining every other trophy!", 410.0f, false},
};

// The alpha-weighted mean column of a glyph's picture as hardware mode draws it, in picture pixels; -1
// when it has no ink.
double PictureCentroid(const Font& font, uint8_t c)
{
    const FontGlyph& g = font.GetGlyph(c);
    const Image* picture = g.mImage;
    Rect region(0.0f, 0.0f, 0.0f, 0.0f);
    if (picture != nullptr)
        region = Rect(0.0f, 0.0f, static_cast<float>(picture->mWidth - 1),
                      static_cast<float>(picture->mHeight - 1));
    else if ((picture = font.GetSheet(g.mSheet)) != nullptr)
        region = g.mCell;
    double sum = 0.0;
    double weight = 0.0;
    for (int x = 0; picture != nullptr && x < static_cast<int>(region.w); ++x)
        for (int y = 0; y < static_cast<int>(region.h); ++y)
        {
            const double a =
                picture->GetPixel(static_cast<int>(region.x) + x, static_cast<int>(region.y) + y) >> 24;
            sum += a * x;
            weight += a;
        }
    return weight > 0.0 ? sum / weight : -1.0;
}

using SafeTextLayout = TextSpacing;

TEST_P(SafeTextLayout, GlyphsLandWhereTheHardwareLayoutPutsThem)
{
    for (const SafeLine& line : kSafeLines)
    {
        SCOPED_TRACE(std::string(line.font) + ": " + line.text);
        Font font;
        ASSERT_TRUE(font.Load(line.font, false));
        const String text(line.text);
        const std::string chars = line.text;
        const float f = gGraphics.mSafeScaleWidth;
        std::vector<Point> layout;
        font.GetCharPositions(text, layout);

        if (line.displayPixels)
        {
            font.PushState();
            font.Scale(f);
        }
        // Where the screen puts the line, and where that is on the display.
        const float x = (line.displayPixels ? line.centre * f : line.centre) -
                        static_cast<float>(font.GetTextWidth(text) / 2);
        const double start = line.displayPixels ? x : x * f;
        const float y = line.displayPixels ? 100.0f : 120.0f;
        const int y0 = static_cast<int>(line.displayPixels ? y : y * f);
        const int y1 = y0 + static_cast<int>(font.mLineHeight * (line.displayPixels ? 1.0f : f)) + 2;
        std::vector<Point> pen;
        font.GetCharPositions(text, pen);
        for (size_t i = 0; i < chars.size(); ++i)
        {
            const uint8_t c = static_cast<uint8_t>(chars[i]);
            const double centroid = PictureCentroid(font, c);
            if (c == ' ' || centroid < 0.0)
                continue;
            Frame(font, Line{line.font, line.text, line.displayPixels}, String(chars.substr(i, 1).c_str()),
                  x + pen[i].x - font.GetGlyphOffset(c).x, y);
            const uint32_t background = gGraphics.PixelAt(4, y0);
            double sum = 0.0;
            double weight = 0.0;
            for (int px = 1; px + 1 < gGraphics.mWidth; ++px)
                for (int py = y0; py < y1; ++py)
                {
                    const double w = std::abs(static_cast<int>((gGraphics.PixelAt(px, py) >> 16) & 0xFFu) -
                                              static_cast<int>((background >> 16) & 0xFFu));
                    sum += w * px;
                    weight += w;
                }
            ASSERT_GT(weight, 0.0) << chars[i];
            // Pixel centres: picture pixel k spans [k, k + 1) of the layout, display pixel j [j, j + 1).
            const double want = start + f * (layout[i].x + centroid + 0.5) - 0.5;
            EXPECT_LE(std::fabs(sum / weight - want), 1.0)
                << "'" << chars[i] << "' at " << i << ": ink centred on " << sum / weight << ", layout says "
                << want;
        }
        if (line.displayPixels)
            font.PopState();
    }
}

INSTANTIATE_TEST_SUITE_P(Safe, SafeTextLayout, testing::Values(true),
                         [](const testing::TestParamInfo<bool>&) { return std::string("SafeMode"); });

INSTANTIATE_TEST_SUITE_P(Modes, TextSpacing, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info)
                         { return std::string(info.param ? "SafeMode" : "Hardware"); });

} // namespace
