// Bitmap fonts in both forms: loading, the first definition winning, sheet whitening and glyph trimming,
// measuring, wrapping, spacing and saved states, the pen positions each glyph is drawn at, and damaged
// descriptions refused with a log line.
#include "engine/graphics/Font.h"
#include "engine/base/Matrix.h"
#include "engine/graphics/Image.h"
#include "fonts/FontFixture.h"
#include "images/LogText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace fonts_test
{
namespace
{

// Tests on this fixture load their own Font, so they can change or remove files first and can
// expect a load to fail.
class FontLoad : public FontFiles
{
};

TEST_F(FontLoad, BinaryFormKeepsFirstDefinitionAndWhitensSheet)
{
    Font font;
    ASSERT_TRUE(font.Load(kBinary, false));
    EXPECT_TRUE(font.mLoaded);
    // The last record gives 'a' an advance of 99 and offsets of 7; seeing 4 and 0 here shows that
    // the first record was kept.
    EXPECT_EQ(font.GetGlyphAdvance('a'), 4.0f);
    EXPECT_EQ(font.GetGlyphOffset('a').x, 0.0f);
    EXPECT_EQ(font.GetGlyphOffset('b').x, 1.0f);
    EXPECT_EQ(font.GetGlyphOffset('b').y, 2.0f);
    EXPECT_EQ(font.mSpaceWidth, 2.0f);
    // The line height equals the record's h of 4, while the cell checked below is one larger each
    // way: w 2 and h 4 give 3 by 5.
    EXPECT_EQ(font.mLineHeight, 4.0f);
    EXPECT_TRUE(font.GetGlyph('a').mCell == Rect(0, 0, 3, 5));
    // In this form a glyph has no picture of its own; its cell refers to the shared sheet.
    EXPECT_EQ(font.GetGlyphImage('a'), nullptr);
    EXPECT_FALSE(font.GetGlyph('z').mPresent);

    const Image* sheet = font.GetSheet(0);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->GetPixel(0, 0), 0xFFFFFFFFu);
    // alpha x red: trunc(128/255 x 200/255 x 255) = 100.
    EXPECT_EQ(sheet->GetPixel(6, 4), 0x64FFFFFFu);
    // A fully transparent pixel becomes white as well and keeps its alpha of 0.
    EXPECT_EQ(sheet->GetPixel(5, 4), 0x00FFFFFFu);

    Font coloured;
    ASSERT_TRUE(coloured.Load(kBinary, true));
    // With true as the second argument the sheet keeps its colours: alpha 128, red 200, green 40
    // and blue 60 read back as 80, C8, 28 and 3C.
    EXPECT_EQ(coloured.GetSheet(0)->GetPixel(6, 4), 0x80C8283Cu);
    EXPECT_TRUE(mBoxes.Records().empty());
}

TEST_F(FontLoad, TextFormTrimsGlyphsToTheirInkFromAnEvenCorner)
{
    Font font;
    ASSERT_TRUE(font.Load(kText, false));
    EXPECT_EQ(font.mLineHeight, 5.0f);
    EXPECT_EQ(font.mSpaceWidth, 2.0f);
    EXPECT_EQ(font.GetGlyphAdvance('b'), 5.0f);

    // The ink of 'b' sits at column 3, row 5 of its bordered canvas: trimmed from column 2, row 4.
    Image* b = font.GetGlyphImage('b');
    ASSERT_NE(b, nullptr);
    // The 3x5 cell with a border of one pixel makes a 5x7 canvas. Cutting from column 2 and row 4
    // to its far edge leaves 5 - 2 = 3 columns and 7 - 4 = 3 rows, with the ink at (1, 1).
    EXPECT_EQ(b->mWidth, 3);
    EXPECT_EQ(b->mHeight, 3);
    EXPECT_EQ(b->GetPixel(1, 1), 0x80FFFFFFu);
    EXPECT_EQ(b->GetPixel(0, 0) >> 24, 0u);
    // The listed offset, less one for the border, plus the columns trimmed away: 1 - 1 + 2 = 2.
    // The row works alike: 2 - 1 + 4 = 5. This keeps the ink where the untrimmed cell would have
    // put it.
    EXPECT_EQ(font.GetGlyphOffset('b').x, 1.0f - 1.0f + 2.0f);
    EXPECT_EQ(font.GetGlyphOffset('b').y, 2.0f - 1.0f + 4.0f);

    // A glyph whose ink touches its cell's corner keeps the border and one extra column and row.
    Image* a = font.GetGlyphImage('a');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->mWidth, 5);
    EXPECT_EQ(a->mHeight, 7);
    EXPECT_EQ(a->GetPixel(1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(a->GetPixel(0, 0) >> 24, 0u);
    // Nothing is trimmed on the left of 'a', so just the border's -1 remains.
    EXPECT_EQ(font.GetGlyphOffset('a').x, -1.0f);

    // Larger cells come first in the atlas order; equal ones keep the list's order.
    ASSERT_EQ(font.mPlacementOrder.size(), 4u);
    // The space has the one smaller cell, 2x5 against 3x5, so it must come last.
    EXPECT_EQ(font.mPlacementOrder.back(), ' ');
    EXPECT_TRUE(mBoxes.Records().empty());
}

TEST_F(FontLoad, TextFormSingleWidthsAndFallbackSpace)
{
    // Only 'a' is in the lists. The space and 'q' get their widths from single statements, and the
    // unknown definition and statement between them must not stop the load.
    WriteText("Define CharList Chars ('a');\r\nDefine WidthList W (4);\r\nDefine RectList R ((0,0,3,5));\r\n"
              "Define OffsetList O ((0,0));\r\nDefine SomethingElse X (1,2);\r\nUnknown statement;\r\n"
              "LayerSetCharWidths Main (' ') (6);\r\nLayerSetCharWidths Main ('q') (9);\r\n"
              "LayerSetImage Main 'txt_sheet';\r\n");
    Font font;
    ASSERT_TRUE(font.Load(kText, false));
    EXPECT_EQ(font.mSpaceWidth, 6.0f);
    EXPECT_EQ(font.GetCharWidth('q'), 9.0f);
    // A width alone makes 'q' measurable but gives it no picture, so "a q" below is 4 + 6 + 9 =
    // 19.
    EXPECT_EQ(font.GetGlyphImage('q'), nullptr);
    EXPECT_EQ(font.GetTextWidth("a q"), 19);
}

TEST_F(FontLoad, MissingFontIsLoadedAndEmpty)
{
    Font font;
    // Files that don't exist count as an empty font, unlike damaged ones, for which Load returns
    // false.
    EXPECT_TRUE(font.Load("Fonts\\nothing", false));
    EXPECT_TRUE(font.mLoaded);
    EXPECT_EQ(font.GetTextWidth("abc"), 0);
    EXPECT_EQ(font.WrapText("abc", 10.0f), "abc");
    EXPECT_TRUE(mBoxes.Records().empty());

    // A font that was never loaded differs from an empty one: wrapping gives back an empty string
    // instead of the text.
    Font unloaded;
    EXPECT_EQ(unloaded.WrapText("abc", 10.0f), "");
    EXPECT_EQ(unloaded.GetTextSize("abc").x, 0.0f);
}

TEST_F(FontLoad, MissingSheetShowsItsErrorAndGlyphsStillMeasure)
{
    // The description stays in place, so advances are still known and "ab" measures 4 + 5 = 9
    // without a picture.
    std::remove(mFolder.Real("Fonts/bin/data0.png").c_str());
    Font font;
    EXPECT_TRUE(font.Load(kBinary, false));
    EXPECT_EQ(font.GetSheet(0), nullptr);
    EXPECT_EQ(font.GetTextWidth("ab"), 9);
    ASSERT_EQ(mBoxes.Records().size(), 1u);
    EXPECT_EQ(mBoxes.Records()[0].caption, "Image Load Error");
}

TEST_F(FontLoad, DamagedBinaryDescriptionsAreRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each call changes a fresh copy of the records, so a case holds exactly one fault and the
    // cases can't affect each other.
    auto with = [](auto change)
    {
        std::vector<Record> records = GoodRecords();
        change(records);
        return Description(1, records);
    };
    std::vector<uint8_t> good = Description(1, GoodRecords());
    // Bytes 4 to 7 hold the glyph count, lowest byte first. Overwriting them alone makes the
    // header disagree with the five records that follow.
    auto counted = [&good](int32_t count)
    {
        std::vector<uint8_t> bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(count) >> (8 * i));
        return bytes;
    };
    // Cell cases sit just past an edge of the 16x5 sheet once the loader adds one: x 14 with w 2
    // ends at 14 + 2 + 1 = 17, and h 5 from row 0 ends at 6. Sheet index 1 is likewise the first
    // one out of range when there is one sheet.
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"truncated record", std::vector<uint8_t>(good.begin(), good.end() - 10)},
        {"short header", {1, 0, 0}},
        {"negative glyph count", counted(-1 - 0x7FFFFFFF)},
        {"glyph count minus one", counted(-1)},
        {"glyph count past the data", counted(0x7FFFFFFF)},
        {"one glyph more than written", counted(6)},
        {"too many sheets", Description(100000, GoodRecords())},
        {"negative sheets", Description(-1, GoodRecords())},
        {"sheet index past the sheets", with([](auto& r) { r[1].sheet = 1; })},
        {"negative sheet index", with([](auto& r) { r[1].sheet = -5; })},
        {"cell not a number", with([nan](auto& r) { r[2].w = nan; })},
        {"negative cell", with([](auto& r) { r[2].x = -1.0f; })},
        {"cell beyond the sheet", with([](auto& r) { r[2].x = 14.0f; })},
        {"cell below the sheet", with([](auto& r) { r[0].h = 5.0f; })},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteBinary(c.bytes);
        // Remembering the log's length first means that a message from an earlier case can't
        // satisfy the search below.
        size_t mark = LogText().size();
        Font font;
        EXPECT_FALSE(font.Load(kBinary, false));
        // A refused font still counts as loaded, but it must hold nothing: no glyph, no space
        // width and no sheet, even when the fault is in a late record.
        EXPECT_TRUE(font.mLoaded);
        // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
        for (int ch = 0; ch < 256; ++ch)
            EXPECT_FALSE(font.GetGlyph(static_cast<uint8_t>(ch)).mPresent);
        EXPECT_EQ(font.mSpaceWidth, 0.0f);
        EXPECT_EQ(font.GetSheet(0), nullptr);
        EXPECT_NE(LogSince(mark).find("Font description Fonts\\bin\\font.description: "), std::string::npos);
    }
}

TEST_F(FontLoad, DamagedTextDescriptionsAreRefused)
{
    // Appended to every case, so that the lists are what gets refused and not a missing sheet
    // statement.
    const std::string sheet = "LayerSetImage Main 'txt_sheet';";
    struct Case
    {
        const char* name;
        std::string text;
    } cases[] = {
        {"widths shorter than characters",
         "Define CharList C ('a','b');Define WidthList W (4);Define RectList R ((0,0,3,5),(4,0,3,5));"
         "Define OffsetList O ((0,0),(0,0));"},
        {"no cells", "Define CharList C ('a');Define WidthList W (4);Define OffsetList O ((0,0));"},
        {"unclosed list", "Define CharList C ('a');Define WidthList W (4);Define RectList R ((0,0,3,5);"
                          "Define OffsetList O ((0,0));"},
        {"negative cell", "Define CharList C ('a');Define WidthList W (4);Define RectList R ((0,0,-3,5));"
                          "Define OffsetList O ((0,0));"},
        {"huge cell", "Define CharList C ('a');Define WidthList W (4);Define RectList R ((0,0,3,500000));"
                      "Define OffsetList O ((0,0));"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteText(c.text + sheet);
        size_t mark = LogText().size();
        Font font;
        EXPECT_FALSE(font.Load(kText, false));
        EXPECT_FALSE(font.GetGlyph('a').mPresent);
        EXPECT_NE(LogSince(mark).find("Font description Fonts\\txt.txt: "), std::string::npos);
    }
    // Text without statements is a font without glyphs, not an error, but the log names the file.
    WriteText(std::string("\x01\xff garbage \"unclosed", 19));
    size_t mark = LogText().size();
    Font font;
    EXPECT_TRUE(font.Load(kText, false));
    EXPECT_FALSE(font.GetGlyph('a').mPresent);
    EXPECT_NE(LogSince(mark).find("Font description Fonts\\txt.txt defines no glyphs"), std::string::npos);
}

// Both forms measure alike: they share their advances.
class FontMeasure : public FontFiles, public testing::WithParamInterface<const char*>
{
protected:
    // The base writes the files, so it has to run before the load. If the load fails, the ASSERT
    // in SetUp keeps the test's body from running.
    void SetUp() override
    {
        FontFiles::SetUp();
        ASSERT_TRUE(mFont.Load(GetParam(), false));
    }
    Font mFont;
};

TEST_P(FontMeasure, WidthsAndSizes)
{
    // The line height is 4 in the binary form and 5 in the text form, so heights are expected in
    // terms of it.
    const float lh = mFont.mLineHeight;
    // The widest line counts: 4 + 5 = 9 against 4 + 5 + 5 = 14.
    EXPECT_EQ(mFont.GetTextWidth("ab\nabb"), 14);
    EXPECT_EQ(mFont.GetTextWidth("a  "), 8);
    EXPECT_EQ(mFont.GetTextWidth("azb"), 9);
    // GetTextSize leaves out trailing spaces, which GetTextWidth above counts: 4 here against 4 +
    // 2 + 2 = 8.
    EXPECT_EQ(mFont.GetTextSize("a  ").x, 4.0f);
    EXPECT_EQ(mFont.GetTextSize("ab\nabb").x, 14.0f);
    EXPECT_EQ(mFont.GetTextSize("ab\nabb").y, 2 * lh);
    // Height counts to the last line that holds a glyph.
    EXPECT_EQ(mFont.GetTextSize("a\n\n  ").y, lh);
    EXPECT_EQ(mFont.GetTextSize("\n a").y, 2 * lh);
    EXPECT_EQ(mFont.GetTextSize(String()).y, 0.0f);
    EXPECT_EQ(mFont.GetCharWidth(' '), 2.0f);
    EXPECT_EQ(mFont.GetCharWidth('z'), 0.0f);

    std::vector<Point> positions;
    mFont.GetCharPositions("a b\nbz", positions);
    ASSERT_EQ(positions.size(), 6u);
    const Point a = mFont.GetGlyphOffset('a');
    const Point b = mFont.GetGlyphOffset('b');
    // There is one position for each character, also those without a glyph. The space stands at
    // the plain pen position, the line break at the start of the line it opens, and the absent 'z'
    // after 'b' at 5 without an offset.
    const float want[6][2] = {{a.x, a.y}, {4, 0}, {6 + b.x, b.y}, {0, lh}, {b.x, lh + b.y}, {5, lh}};
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(positions[i].x, want[i][0]) << i;
        EXPECT_EQ(positions[i].y, want[i][1]) << i;
    }
}

TEST_P(FontMeasure, Wrapping)
{
    // Widths follow from the advances, and a line may fill its limit exactly: "aa aa" is 8 + 2 + 8
    // = 18 and stays whole at 18. In "aa-bb" the part "aa-" is 11 and the next letter makes 16,
    // past 12, so the line breaks at the dash, which is dropped as a space is. A run of spaces at
    // a break goes too.
    struct Case
    {
        const char* text;
        float width;
        const char* want;
    } cases[] = {
        // "aaa b" is 19 wide.
        {"aaa bbb", 19, "aaa\nbbb"},
        {"aaa bbb", 100, "aaa bbb"},
        {"aa-bb", 12, "aa\nbb"},
        // A word wider than the line is split without losing a letter.
        {"aaaaa", 9, "aa\naa\na"},
        // A glyph wider than the line stands alone.
        {"aa", 2, "a\na"},
        {"aaa    bbb", 15, "aaa\nbbb"},
        // A break never reaches back into an earlier line.
        {"a b\naaaa", 12, "a b\naaa\na"},
        // Each new line is measured from its own start.
        {"aa aa aa aa", 18, "aa aa\naa aa"},
        {"", 10, ""},
    };
    // Making the result a std::string has EXPECT_EQ compare characters; two char pointers would be
    // compared by address.
    for (const Case& c : cases)
        EXPECT_EQ(std::string(mFont.WrapText(c.text, c.width).c_str()), c.want)
            << c.text << " in " << c.width;
}

TEST_P(FontMeasure, SpacingScaleAndSavedStates)
{
    const float lh = mFont.mLineHeight;
    const Point a = mFont.GetGlyphOffset('a');
    const Point b = mFont.GetGlyphOffset('b');
    // Rounds to nearest: a line height of 4 scales to 3.2 and gives 3, and 5 gives 4.
    auto rounded = [](float v) { return std::floor(0.8f * v + 0.5f); };
    mFont.PushState();
    // Advances and offsets exactly, negative offsets too; the line height to the nearest whole pixel.
    mFont.Scale(0.8f);
    EXPECT_FLOAT_EQ(mFont.GetGlyphAdvance('a'), 3.2f);
    EXPECT_FLOAT_EQ(mFont.GetGlyphAdvance('-'), 2.4f);
    EXPECT_FLOAT_EQ(mFont.mSpaceWidth, 1.6f);
    EXPECT_EQ(mFont.mLineHeight, rounded(lh));
    EXPECT_FLOAT_EQ(mFont.GetGlyphOffset('a').x, 0.8f * a.x);
    EXPECT_FLOAT_EQ(mFont.GetGlyphOffset('b').y, 0.8f * b.y);
    EXPECT_EQ(mFont.GetGlyphAdvance('z'), 0.0f);
    // 3.2 + 3.2 + 1.6 + 3.2, rounded once for the whole line.
    EXPECT_EQ(mFont.GetTextWidth("aa a"), 11);
    mFont.PushState();
    // The adjustment is added after the scale and isn't scaled itself: 3.2 - 1 = 2.2 for 'a' and
    // 1.6 - 1 = 0.6 for the space.
    mFont.AdjustSpacing(-1.0f, 3.0f);
    EXPECT_FLOAT_EQ(mFont.GetGlyphAdvance('a'), 2.2f);
    EXPECT_FLOAT_EQ(mFont.mSpaceWidth, 0.6f);
    EXPECT_EQ(mFont.mLineHeight, rounded(lh) + 3.0f);
    mFont.PopState();
    EXPECT_FLOAT_EQ(mFont.GetGlyphAdvance('a'), 3.2f);
    mFont.PopState();
    // Exact comparison is meant here: the state has to come back as it was saved, not through a
    // division by 0.8 that could leave a rounding error.
    EXPECT_EQ(mFont.GetGlyphAdvance('a'), 4.0f);
    EXPECT_EQ(mFont.GetGlyphAdvance('b'), 5.0f);
    EXPECT_EQ(mFont.GetGlyphAdvance('-'), 3.0f);
    EXPECT_EQ(mFont.mSpaceWidth, 2.0f);
    EXPECT_EQ(mFont.mLineHeight, lh);
    EXPECT_EQ(mFont.GetGlyphOffset('b').y, b.y);
    // Popping an empty stack changes nothing.
    mFont.PopState();
    EXPECT_EQ(mFont.GetGlyphAdvance('a'), 4.0f);
}

struct Drawn
{
    uint8_t c;
    float x, y;
};

// Stands in for the real drawing and notes each call in order, so that positions can be checked
// without a display.
class Recorder : public FontGlyphDrawer
{
public:
    void DrawGlyph(const Font&, uint8_t c, float x, float y) override { mDrawn.push_back({c, x, y}); }
    void DrawGlyphTransformed(const Font&, uint8_t c, const Matrix& m) override
    {
        // The translation is in the matrix's fourth row, so these two values are where the glyph's
        // own origin lands.
        mDrawn.push_back({c, m.m[3][0], m.m[3][1]});
    }
    std::vector<Drawn> mDrawn;
};

TEST_P(FontMeasure, DrawingHandsEachGlyphItsPenPosition)
{
    Recorder recorder;
    // The drawer is set for the whole Font class, not for mFont alone.
    Font::SetGlyphDrawer(&recorder);
    const float lh = mFont.mLineHeight;
    const Point a = mFont.GetGlyphOffset('a');
    const Point b = mFont.GetGlyphOffset('b');
    // The ASSERT leaves just this lambda, not the test. It guards the loop, which indexes both
    // lists by the wanted size.
    auto check = [&](std::vector<Drawn> want)
    {
        ASSERT_EQ(recorder.mDrawn.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i)
        {
            EXPECT_EQ(recorder.mDrawn[i].c, want[i].c) << i;
            EXPECT_EQ(recorder.mDrawn[i].x, want[i].x) << i;
            EXPECT_EQ(recorder.mDrawn[i].y, want[i].y) << i;
        }
        recorder.mDrawn.clear();
    };
    // Spaces and absent glyphs draw nothing; the space still moves the pen.
    mFont.Draw("a bz\nb", 10, 20);
    // The pen starts at 10, and 'a' and the space move it to 10 + 4 + 2 = 16. The break returns it
    // to 10, one line height down.
    check({{'a', 10 + a.x, 20 + a.y}, {'b', 16 + b.x, 20 + b.y}, {'b', 10 + b.x, 20 + lh + b.y}});
    mFont.DrawCentered("ab", 100, 0);
    // "ab" is 9 wide and half of it counts as 4 whole pixels, so the pen starts at 100 - 4 = 96
    // and not at 95.5.
    check({{'a', 96 + a.x, a.y}, {'b', 100 + b.x, b.y}});
    mFont.DrawRightAligned("ab", 100, 0);
    // The text ends at 100, so it starts at 100 - 9 = 91.
    check({{'a', 91 + a.x, a.y}, {'b', 95 + b.x, b.y}});
    mFont.Draw(String(), 0, 0);
    check({});

    // Through a transform each glyph is centred on its cell's middle, offsets unused.
    Matrix m;
    // Scaling comes before the translation, so the 100 and 50 aren't doubled.
    m.Scale(2, 2, 1);
    m.Translate(100, 50, 0);
    mFont.DrawTransformed("a b", m);
    // The middle of 'a' is half its advance, 2; 'b' starts at 6 and its middle is 6 + 2.5 = 8.5.
    // Doubled and moved, they land at 104 and 117, and half a line height doubled is lh.
    check({{'a', 100 + 2 * 2.0f, 50 + lh}, {'b', 100 + 2 * 8.5f, 50 + lh}});
    // The recorder is local to this test, so the class must let go of it before it is destroyed.
    Font::SetGlyphDrawer(nullptr);
}

// Test names may hold only letters, digits and underscores, so the paths can't serve as names. The
// names go by index, so the order of the values matters.
INSTANTIATE_TEST_SUITE_P(Forms, FontMeasure, testing::Values("Fonts\\bin", "Fonts\\txt"),
                         [](const testing::TestParamInfo<const char*>& info)
                         { return std::string(info.index == 0 ? "Binary" : "Text"); });

} // namespace
} // namespace fonts_test
