// Text composed into pictures with the text form's glyph images: blended drawing with and without a
// colour, and pictures made from text with blended or copied glyphs, checked against golden pictures.
#include "engine/graphics/Font.h"
#include "engine/graphics/ImageCanvas.h"
#include "fonts/FontFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fonts_test
{
namespace
{

// One character a pixel: '.' transparent, '#' opaque, '+' anything between.
std::vector<std::string> AlphaMap(const Image& image)
{
    std::vector<std::string> rows;
    for (int y = 0; y < image.mHeight; ++y)
    {
        std::string row;
        for (int x = 0; x < image.mWidth; ++x)
        {
            uint32_t a = image.GetPixel(x, y) >> 24;
            row += a == 0 ? '.' : a == 255 ? '#' : '+';
        }
        rows.push_back(row);
    }
    return rows;
}

class CanvasText : public FontFiles
{
protected:
    void SetUp() override
    {
        FontFiles::SetUp();
        ASSERT_TRUE(mFont.Load(kText, false));
    }
    Font mFont;
};

TEST_F(CanvasText, DrawTextBlendsGlyphsAtTheirPositions)
{
    ImageCanvas canvas;
    canvas.Create(12, 9);
    canvas.DrawText("ab", mFont, 1, 1, Color(1, 1, 1, 1));
    const std::vector<std::string> golden = {
        "............", ".###........", ".###........", ".###........", ".###........",
        ".###........", "............", "........+...", "............",
    };
    EXPECT_EQ(AlphaMap(canvas), golden);
    EXPECT_EQ(canvas.GetPixel(2, 2), 0xFFFFFFFFu);
    EXPECT_EQ(canvas.GetPixel(8, 7), 0x80FFFFFFu);

    // Clipped at every edge without touching memory outside the canvas.
    for (int x : {-4, 9, -100000, 100000})
        canvas.DrawText("ab\nab", mFont, x, x, Color(1, 1, 1, 1));
}

TEST_F(CanvasText, ColouredTextOverAnOpaquePicture)
{
    ImageCanvas canvas;
    canvas.Create(6, 7);
    canvas.Fill(Color(0, 0, 1, 1), true);
    canvas.DrawText("a", mFont, 1, 1, Color(1, 0, 0, 1));
    // Ink takes the colour; the glyph's transparent border raises each channel by one.
    EXPECT_EQ(canvas.GetPixel(1, 1), 0xFFFF0000u);
    EXPECT_EQ(canvas.GetPixel(0, 0), 0xFF0101FFu);
    EXPECT_EQ(canvas.GetPixel(5, 6), 0xFF0000FFu);

    // Not modulated: the same border rule applies.
    ImageCanvas plain;
    plain.Create(6, 7);
    plain.Fill(Color(0, 0, 1, 1), true);
    plain.DrawText("a", mFont, 1, 1, Color(1, 1, 1, 1));
    EXPECT_EQ(plain.GetPixel(1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(plain.GetPixel(0, 0), 0xFF0101FFu);
}

TEST_F(CanvasText, CreateFromTextBlendedAndCopied)
{
    // Narrowed advances make the bar's transparent rows cover the block's ink: blending keeps the ink,
    // copying replaces it.
    mFont.PushState();
    mFont.AdjustSpacing(-2, 0);
    ImageCanvas blended;
    blended.CreateFromText("a-", mFont, 2, false);
    ImageCanvas copied;
    copied.CreateFromText("a-", mFont, 2, true);
    mFont.PopState();

    // Width 2 + 1 plus the bar's image overhang 5 - 1, height one line, 2 pixels around.
    ASSERT_EQ(blended.mWidth, 11);
    ASSERT_EQ(blended.mHeight, 9);
    const std::vector<std::string> blendedGolden = {
        "...........", "...........", "..###......", "..###......", "..#####....",
        "..###......", "..###......", "...........", "...........",
    };
    EXPECT_EQ(AlphaMap(blended), blendedGolden);
    const std::vector<std::string> copiedGolden = {
        "...........", "...........", "..###......", "..#........", "..#.###....",
        "..#........", "..###......", "...........", "...........",
    };
    EXPECT_EQ(AlphaMap(copied), copiedGolden);

    ImageCanvas plain;
    plain.CreateFromText("ab", mFont, 0, false);
    EXPECT_EQ(plain.mWidth, 9);
    EXPECT_EQ(plain.mHeight, 5);
}

TEST_F(CanvasText, CreateFromTextWithoutGlyphsIsEmpty)
{
    ImageCanvas canvas;
    canvas.Create(3, 3);
    canvas.CreateFromText("zz", mFont, 0, false);
    EXPECT_TRUE(canvas.IsEmpty());
    canvas.CreateFromText(String(), mFont, 1, true);
    EXPECT_EQ(canvas.mWidth, 2);
    EXPECT_EQ(canvas.GetPixel(0, 0), 0u);
    Font unloaded;
    canvas.CreateFromText("ab", unloaded, 100000000, true);
    EXPECT_TRUE(canvas.IsEmpty());
}

} // namespace
} // namespace fonts_test
