// Text as the game writes it, in the generated fonts, measured glyph by glyph on the drawn picture: the
// credits' lines and names (in safe mode laid out as the credits lay them out, the fonts scaled to the
// display and the text placed in display pixels) and the Trophy Room's captions (at the logical 800 x 600).
// In each mode every glyph's ink lands where its font's advances put it, every word gap stays open and no
// word opens a gap as wide as the narrowest gap between its words; safe mode against hardware mode at the
// same 640 x 480, glyph by glyph and gap by gap; glyphs in safe mode move by fifths of a pixel. Also: every
// generated font's glyph sprites exist once it has loaded, the text form's in the font atlas.
#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureSplatter.h"
#include "game/dialogs/CreditsScreen.h"
#include "game/screens/TrophyTable.h"
#include "support/GameTree.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

using testing_support::Scenario;

namespace
{

namespace fs = std::filesystem;

const std::string gShotFolder = fs::current_path().string();

// Red this far from the background's counts as ink.
constexpr int kInk = 40;

const char* const kLargeFont = "Fonts\\bauhaus9316";
const char* const kSmallFont = "Fonts\\bauhaus9312";

struct Line
{
    const char* font;
    std::string text;
    // The logical x the screen centres it on.
    float centre;
    // A credits line: in safe mode laid out in display pixels with its font scaled to the display.
    bool credits;
};

// The credits' headings, lines and names and the trophies' titles and descriptions, as their tables hold
// them.
const std::vector<Line>& GameLines()
{
    static const std::vector<Line> lines = []
    {
        std::vector<Line> out;
        for (const char* const* p = CreditsScreen::kLines; std::strcmp(*p, "{END}") != 0; ++p)
        {
            const std::string entry = *p;
            const std::string text = entry.substr(1);
            if (entry == "{CHECK}" || text.find_first_not_of(' ') == std::string::npos)
                continue;
            out.push_back({entry[0] == '.' ? kLargeFont : kSmallFont, text, 401.0f, true});
        }
        for (const char* const* p = CreditsScreen::kNames; std::strcmp(*p, "{END}") != 0; ++p)
            out.push_back({kSmallFont, *p, 401.0f, true});
        for (const TrophyText& trophy : TrophyTable)
        {
            out.push_back({kLargeFont, trophy.title, 410.0f, false});
            out.push_back({kSmallFont, trophy.description, 410.0f, false});
        }
        return out;
    }();
    return lines;
}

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

struct DrawnGlyph
{
    size_t index;
    // First and last display column of its ink, drawn alone.
    int first;
    int last;
    // Where a tenth of its ink lies to the left and to the right, in display pixels (column c spans
    // [c, c + 1)): edges that the filtering of either mode moves by a fraction of a pixel only, where a
    // threshold would follow the faint columns that filtering makes of a glyph's soft edges.
    double from;
    double to;
    // The mean column of its ink, in display pixels.
    double centre;
};

// Where the given share of the ink lies to the left, from the ink of each column.
double InkShare(const std::vector<double>& mass, double share)
{
    double total = 0.0;
    for (double m : mass)
        total += m;
    double before = 0.0;
    for (size_t c = 0; c < mass.size(); ++c)
    {
        if (mass[c] > 0.0 && before + mass[c] >= share * total)
            return static_cast<double>(c) + (share * total - before) / mass[c];
        before += mass[c];
    }
    return static_cast<double>(mass.size());
}

double InkCentre(const std::vector<double>& mass)
{
    double total = 0.0;
    double moment = 0.0;
    for (size_t c = 0; c < mass.size(); ++c)
    {
        total += mass[c];
        moment += mass[c] * (static_cast<double>(c) + 0.5);
    }
    return total > 0.0 ? moment / total : 0.0;
}

// A line as the display shows it.
struct DrawnLine
{
    // Per display column: the strongest difference from the background in the line's rows, drawn whole.
    std::vector<int> ink;
    std::vector<DrawnGlyph> glyphs;
    // Laid out in display pixels (else logical), from x, the pen of every character there (its offset
    // added) and where each is drawn alone (its offset not added).
    bool displayPixels = false;
    float x = 0.0f;
    std::vector<Point> pen;
    std::vector<float> alone;
    float spaceWidth = 0.0f;
};

// Draws every line whole and each of its glyphs alone, a band of 25 logical units each, as many to a frame
// as fit, and measures them. The frames of whole lines are kept when asked for.
class LinePainter
{
public:
    std::vector<DrawnLine> Paint(const std::vector<Line>& lines, std::vector<std::vector<uint32_t>>* sheets)
    {
        std::vector<DrawnLine> drawn(lines.size());
        struct Item
        {
            size_t line;
            // The character drawn alone, or npos for the whole line.
            size_t glyph;
        };
        std::vector<Item> items;
        for (size_t k = 0; k < lines.size(); ++k)
        {
            Layout(lines[k], drawn[k]);
            items.push_back({k, std::string::npos});
        }
        for (size_t k = 0; k < lines.size(); ++k)
            for (size_t i = 0; i < lines[k].text.size(); ++i)
                if (lines[k].text[i] != ' ')
                    items.push_back({k, i});

        const float scale = static_cast<float>(gGraphics.mWidth) / 800.0f;
        const int bands = static_cast<int>((600.0f - kFirstBand) / kBandPitch);
        for (size_t from = 0; from < items.size(); from += static_cast<size_t>(bands))
        {
            const size_t to = std::min(items.size(), from + static_cast<size_t>(bands));
            gGraphics.BeginFrame();
            gGraphics.Clear(0.1f, 0.2f, 0.4f);
            for (size_t n = from; n < to; ++n)
            {
                const Line& line = lines[items[n].line];
                const DrawnLine& d = drawn[items[n].line];
                const float y = kFirstBand + kBandPitch * static_cast<float>(n - from);
                if (items[n].glyph == std::string::npos)
                    Draw(line, d, String(line.text.c_str()), d.x, y);
                else
                    Draw(line, d, String(line.text.substr(items[n].glyph, 1).c_str()),
                         d.alone[items[n].glyph], y);
            }
            gGraphics.ResetColor();
            gGraphics.EndFrame();
            gGraphics.Present();
            const uint32_t* pixels = gGraphics.Pixels();
            if (pixels == nullptr)
            {
                ADD_FAILURE() << "no picture";
                return drawn;
            }
            if (sheets != nullptr && items[from].glyph == std::string::npos)
                sheets->emplace_back(pixels,
                                     pixels + static_cast<size_t>(gGraphics.mWidth) * gGraphics.mHeight);
            for (size_t n = from; n < to; ++n)
            {
                const int top =
                    static_cast<int>((kFirstBand + kBandPitch * static_cast<float>(n - from)) * scale);
                std::vector<double> mass;
                std::vector<int> ink = Columns(pixels, top, top + static_cast<int>(kBandPitch * scale), mass);
                DrawnLine& d = drawn[items[n].line];
                if (items[n].glyph == std::string::npos)
                {
                    d.ink = std::move(ink);
                    continue;
                }
                const auto first = std::find_if(ink.begin(), ink.end(), [](int v) { return v > kInk; });
                const auto last = std::find_if(ink.rbegin(), ink.rend(), [](int v) { return v > kInk; });
                if (first == ink.end())
                {
                    ADD_FAILURE() << "'" << lines[items[n].line].text[items[n].glyph] << "' of "
                                  << lines[items[n].line].text << " draws no ink";
                    continue;
                }
                d.glyphs.push_back({items[n].glyph, static_cast<int>(first - ink.begin()),
                                    static_cast<int>(ink.rend() - last) - 1, InkShare(mass, 0.1),
                                    InkShare(mass, 0.9), InkCentre(mass)});
            }
        }
        return drawn;
    }

    Font& Get(const char* name)
    {
        std::unique_ptr<Font>& font = mFonts[name];
        if (font == nullptr)
        {
            font = std::make_unique<Font>();
            EXPECT_TRUE(font->Load(name, false)) << name;
        }
        return *font;
    }

private:
    static constexpr float kFirstBand = 10.0f;
    static constexpr float kBandPitch = 25.0f;

    // Where the screen puts the line (centred, the half width in whole logical units) and its pens, in the
    // space it is drawn in.
    void Layout(const Line& line, DrawnLine& d)
    {
        Font& font = Get(line.font);
        const String text(line.text.c_str());
        const float x = line.centre - static_cast<float>(font.GetTextWidth(text) / 2);
        d.displayPixels = line.credits && gGraphics.mSafeMode;
        d.x = x;
        if (d.displayPixels)
        {
            font.PushState();
            font.Scale(gGraphics.mSafeScaleWidth);
            d.x = x * gGraphics.mSafeScaleWidth;
        }
        font.GetCharPositions(text, d.pen);
        for (size_t i = 0; i < line.text.size(); ++i)
            d.alone.push_back(d.x + d.pen[i].x - font.GetGlyphOffset(static_cast<uint8_t>(line.text[i])).x);
        d.spaceWidth = font.mSpaceWidth;
        if (d.displayPixels)
            font.PopState();
    }

    // The text at (x, y) of its line's space; y is logical.
    void Draw(const Line& line, const DrawnLine& d, const String& text, float x, float y)
    {
        Font& font = Get(line.font);
        if (!d.displayPixels)
        {
            font.Draw(text, x, y);
            return;
        }
        const int logicalWidth = gGraphics.mLogicalWidth;
        const int logicalHeight = gGraphics.mLogicalHeight;
        const float displayY = y * gGraphics.mSafeScaleHeight;
        font.PushState();
        font.Scale(gGraphics.mSafeScaleWidth);
        gGraphics.SetLogicalSize(gGraphics.mWidth, gGraphics.mHeight);
        gGraphics.Leave2D();
        font.Draw(text, x, displayY);
        gGraphics.SetLogicalSize(logicalWidth, logicalHeight);
        gGraphics.Leave2D();
        font.PopState();
    }

    // Per display column, the strongest difference of red from the background in rows y0 to y1, and the
    // sum of those differences over the rows (the column's ink; the display's edge columns left out). White
    // text over the blue background moves red the most.
    static std::vector<int> Columns(const uint32_t* pixels, int y0, int y1, std::vector<double>& mass)
    {
        const size_t width = static_cast<size_t>(gGraphics.mWidth);
        const int background = static_cast<int>((pixels[static_cast<size_t>(y0) * width + 4] >> 16) & 0xFFu);
        std::vector<int> ink(width, 0);
        mass.assign(width, 0.0);
        for (int y = y0; y < y1 && y < gGraphics.mHeight; ++y)
        {
            const uint32_t* row = pixels + static_cast<size_t>(y) * width;
            for (size_t x = 1; x + 1 < width; ++x)
            {
                const int red = static_cast<int>((row[x] >> 16) & 0xFFu);
                const int difference = red > background ? red - background : background - red;
                if (difference > ink[x])
                    ink[x] = difference;
                mass[x] += difference;
            }
        }
        return ink;
    }

    std::map<std::string, std::unique_ptr<Font>> mFonts;
};

// Copies the generated fonts into the scenario's program folder.
void CopyFonts(const Scenario& scenario)
{
    fs::copy(fs::path(testing_support::GeneratedTreePath()) / "Fonts", scenario.Folder().Real("Fonts"),
             fs::copy_options::recursive);
}

class TextSpacing : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        CopyFonts(mScenario);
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

    Scenario mScenario;
};

TEST_P(TextSpacing, GlyphsLandOnTheirAdvancesAndWordsKeepTheirGaps)
{
    const std::vector<Line>& lines = GameLines();
    LinePainter painter;
    const std::vector<DrawnLine> drawn = painter.Paint(lines, nullptr);
    const float scale = static_cast<float>(gGraphics.mWidth) / 800.0f;
    for (size_t k = 0; k < lines.size(); ++k)
    {
        const Line& line = lines[k];
        const DrawnLine& d = drawn[k];
        SCOPED_TRACE(line.text);
        const Font& font = painter.Get(line.font);
        const float toDisplay = d.displayPixels ? 1.0f : scale;
        std::vector<std::vector<DrawnGlyph>> words(1);
        size_t previous = 0;
        for (const DrawnGlyph& g : d.glyphs)
        {
            const uint8_t c = static_cast<uint8_t>(line.text[g.index]);
            // Its ink starts where the pen, the glyph's offset and its picture put it.
            const float want =
                (d.x + d.pen[g.index].x) * toDisplay + static_cast<float>(PictureInkStart(font, c)) * scale;
            EXPECT_LE(std::fabs(static_cast<float>(g.first) - want), 1.5f)
                << "'" << c << "' at " << g.index << ": ink from " << g.first << ", advances say " << want;
            if (!words.back().empty() && line.text.find(' ', previous) < g.index)
                words.emplace_back();
            words.back().push_back(g);
            previous = g.index;
        }

        // Blank runs between words, none as wide inside a word.
        auto blankRun = [&](int from, int to)
        {
            int widest = 0;
            int run = 0;
            for (int c = from; c <= to; ++c)
            {
                run = d.ink[static_cast<size_t>(c)] > kInk ? 0 : run + 1;
                widest = std::max(widest, run);
            }
            return widest;
        };
        int narrowestWordGap = 1 << 20;
        int widestInWord = 0;
        for (size_t w = 0; w < words.size(); ++w)
        {
            const std::vector<DrawnGlyph>& word = words[w];
            int right = word.front().last;
            for (const DrawnGlyph& g : word)
                right = std::max(right, g.last);
            widestInWord = std::max(widestInWord, blankRun(word.front().first, right));
            if (w + 1 < words.size())
            {
                const int next = words[w + 1].front().first;
                const int gap = next - right - 1;
                // At least the space on the display, less a pixel of a neighbour's soft edge.
                EXPECT_GE(gap, std::max(2, static_cast<int>(d.spaceWidth * toDisplay + 0.5f) - 1))
                    << "before word " << w + 1;
                EXPECT_EQ(blankRun(right + 1, next - 1), gap) << "before word " << w + 1;
                narrowestWordGap = std::min(narrowestWordGap, gap);
            }
        }
        if (words.size() > 1)
        {
            EXPECT_GT(narrowestWordGap, widestInWord);
        }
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
            // Safe mode shrinks each glyph once for every fifth of a pixel, at the glyph's logical size;
            // hardware mode has the one picture.
            for (const Sprite* copy : g.mSprite->mShifted)
            {
                if (!GetParam())
                {
                    EXPECT_EQ(copy, nullptr) << c;
                    continue;
                }
                ASSERT_NE(copy, nullptr) << c;
                EXPECT_TRUE(copy->IsReady()) << c;
                EXPECT_EQ(copy->mWidth, g.mSprite->mWidth) << c;
                EXPECT_EQ(copy->mHeight, g.mSprite->mHeight) << c;
                if (textForm)
                {
                    EXPECT_GE(page(copy), 0) << c;
                }
            }
        }
    }
    // The first font's largest glyph opened the atlas.
    const Sprite* largest = fonts[0]->GetGlyph(fonts[0]->mPlacementOrder.front()).mSprite;
    EXPECT_EQ(page(largest), 0);
    EXPECT_EQ(largest->mUV.x, 0.0f);
    EXPECT_EQ(largest->mUV.y, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Modes, TextSpacing, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info)
                         { return std::string(info.param ? "SafeMode" : "Hardware"); });

using SafeTextLayout = TextSpacing;

// A glyph moved along by a quarter of a logical unit at a time moves its ink on by a fifth of a display
// pixel each time, past a whole pixel too, in both of the ways safe mode draws text (the mean of its ink
// moves with it exactly, wherever the filtering puts its soft edges).
TEST_P(SafeTextLayout, GlyphsMoveByFifthsOfAPixel)
{
    for (const Line& line : {Line{kSmallFont, "l", 0.0f, false}, Line{kLargeFont, "l", 0.0f, true}})
    {
        SCOPED_TRACE(line.credits ? "in display pixels" : "at the logical size");
        std::vector<Line> moved;
        for (int k = 0; k <= 7; ++k)
            moved.push_back({line.font, line.text, 100.0f + 0.25f * static_cast<float>(k), line.credits});
        LinePainter painter;
        const std::vector<DrawnLine> drawn = painter.Paint(moved, nullptr);
        ASSERT_EQ(drawn[0].glyphs.size(), 1u);
        const double start = drawn[0].glyphs[0].centre;
        for (size_t k = 0; k < drawn.size(); ++k)
        {
            ASSERT_EQ(drawn[k].glyphs.size(), 1u);
            // Within what the 8-bit blending and the rows' faint texels left out allow; whole pixels would
            // miss by 0.2 or 0.4.
            EXPECT_NEAR(drawn[k].glyphs[0].centre - start, 0.2 * static_cast<double>(k), 0.15)
                << "moved by " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Safe, SafeTextLayout, testing::Values(true),
                         [](const testing::TestParamInfo<bool>&) { return std::string("SafeMode"); });

// Safe mode lays the game's text out as hardware mode lays it out at the same 640 x 480 (the 3D device
// shrinking the glyphs through its filtering): each glyph's ink begins and ends within a pixel of where
// hardware mode's does, no gap inside a word is more than a pixel wider than hardware mode's and no gap
// between words more than a pixel narrower. The lines start where hardware mode starts them. The frames of
// whole lines are written side by side, hardware mode on the left.
TEST(TextBesideHardware, SafeModeKeepsHardwareModesInkAndGaps)
{
    const std::vector<Line>& lines = GameLines();
    std::vector<DrawnLine> hardware;
    std::vector<DrawnLine> safe;
    std::vector<std::vector<uint32_t>> hardwareSheets;
    std::vector<std::vector<uint32_t>> safeSheets;
    {
        Scenario scenario;
        CopyFonts(scenario);
        scenario.Folder().WriteText("Profiles/CONFIG.CFG",
                                    "DX::SafeMode=0\r\nDX::ScreenWidth=640\r\nDX::ScreenHeight=480\r\n");
        ASSERT_TRUE(scenario.Start(new testing_support::ScriptedApp()));
        ASSERT_FALSE(gGraphics.mSafeMode);
        ASSERT_EQ(gGraphics.mWidth, 640);
        ASSERT_EQ(gGraphics.mHeight, 480);
        hardware = LinePainter().Paint(lines, &hardwareSheets);
        scenario.Finish();
    }
    {
        Scenario scenario;
        CopyFonts(scenario);
        ASSERT_TRUE(scenario.StartSafeMode(plat::PixelFormat::Xrgb8888));
        safe = LinePainter().Paint(lines, &safeSheets);
        scenario.Finish();
    }

    ASSERT_EQ(hardwareSheets.size(), safeSheets.size());
    for (size_t n = 0; n < safeSheets.size(); ++n)
    {
        std::vector<uint32_t> both;
        for (size_t y = 0; y < 480; ++y)
            for (const std::vector<uint32_t>* sheet : {&hardwareSheets[n], &safeSheets[n]})
                both.insert(both.end(), sheet->begin() + static_cast<std::ptrdiff_t>(y * 640),
                            sheet->begin() + static_cast<std::ptrdiff_t>(y * 640 + 640));
        EXPECT_TRUE(Scenario::WritePng(gShotFolder + "/TextSpacing_SafeBesideHardware_" +
                                           std::to_string(n + 1) + ".png",
                                       both.data(), 1280, 480));
    }

    for (size_t k = 0; k < lines.size(); ++k)
    {
        const std::string& text = lines[k].text;
        SCOPED_TRACE(text);
        const std::vector<DrawnGlyph>& s = safe[k].glyphs;
        const std::vector<DrawnGlyph>& h = hardware[k].glyphs;
        ASSERT_EQ(s.size(), h.size());
        for (size_t j = 0; j < s.size(); ++j)
        {
            ASSERT_EQ(s[j].index, h[j].index);
            const char c = text[s[j].index];
            EXPECT_LE(std::fabs(s[j].from - h[j].from), 1.0)
                << "'" << c << "' at " << s[j].index << ": ink from " << s[j].from << ", hardware "
                << h[j].from;
            EXPECT_LE(std::fabs(s[j].to - h[j].to), 1.0)
                << "'" << c << "' at " << s[j].index << ": ink to " << s[j].to << ", hardware " << h[j].to;
            if (j == 0)
                continue;
            const double gap = s[j].from - s[j - 1].to;
            const double hardwareGap = h[j].from - h[j - 1].to;
            if (text.find(' ', s[j - 1].index) < s[j].index)
                EXPECT_GE(gap, hardwareGap - 1.0)
                    << "between the words before '" << c << "' at " << s[j].index << ": " << gap
                    << ", hardware " << hardwareGap;
            else
                EXPECT_LE(gap, hardwareGap + 1.0) << "before '" << c << "' at " << s[j].index << ": " << gap
                                                  << ", hardware " << hardwareGap;
        }
    }
}

} // namespace
