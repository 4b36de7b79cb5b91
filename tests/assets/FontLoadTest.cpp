// Every generated font loaded through the engine's own font loader, as the game loads it.
#include "AssetTree.h"

#include "engine/graphics/Font.h"
#include "engine/graphics/Image.h"
#include "platform/MessageBox.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace assets_test
{
namespace
{

namespace fs = std::filesystem;

// Works on a copy of the asset tree, made anew for each test because gtest builds a new fixture
// object every time. The recorder is a member, so it exists before the first font loads and keeps
// the boxes until the test reads them.
class FontLoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::copy(AssetTree::Shared().Root(), mFolder.Path(), fs::copy_options::recursive);
    }

    testing_support::TempFolder mFolder;
    plat::MessageBoxRecorder mBoxes;
};

TEST_F(FontLoad, EveryFontLoadsWithItsGlyphs)
{
    struct Case
    {
        const char* name;
        // Picks the check made further down: the glyph's own image for the text form, its sheet
        // for the other.
        bool textForm;
        // Read byte by byte up to the terminating zero; \xe9 and \xfc are single bytes above 0x7F.
        const char* glyphs;
    } cases[] = {
        {"Fonts\\bauhaus9316", true, "AZaz09.,!?'\"()-"},
        {"Fonts\\bauhaus9336", true, "AZaz09.,!?()"},
        {"Fonts\\bauhaus9348", true, "AZaz09.,!?()"},
        {"fonts\\harlowsoliditalic28bold", true, "0123456789+x"},
        {"Fonts\\bauhaus9310", false, "AZaz09.,!?()\xe9\xfc"},
        {"Fonts\\bauhaus9312", false, "AZaz09.,\xe9"},
        {"Fonts\\texasled28", false, "0123456789-:.,+x"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Font font;
        EXPECT_TRUE(font.Load(c.name, false));
        EXPECT_GT(font.mLineHeight, 0.0f);
        EXPECT_GT(font.mSpaceWidth, 0.0f);
        for (const char* p = c.glyphs; *p != 0; ++p)
        {
            // Without the unsigned cast, \xe9 could become a negative index instead of 233.
            const uint8_t ch = static_cast<uint8_t>(*p);
            SCOPED_TRACE(std::string(1, *p));
            const FontGlyph& g = font.GetGlyph(ch);
            ASSERT_TRUE(g.mPresent);
            EXPECT_GT(g.mAdvance, 0.0f);
            if (c.textForm)
            {
                // Every visible glyph keeps some ink after trimming.
                const Image* image = font.GetGlyphImage(ch);
                ASSERT_NE(image, nullptr);
                bool ink = false;
                // The top eight bits of a pixel decide: 0x00FFFFFF shifts down to 0 and counts as
                // empty, while 0x01000000 gives 1 and counts as ink.
                for (int i = 0; i < image->mWidth * image->mHeight; ++i)
                    ink = ink || (image->mPixels[i] >> 24) != 0;
                EXPECT_TRUE(ink);
            }
            else
                EXPECT_NE(font.GetSheet(g.mSheet), nullptr);
        }
        EXPECT_GT(font.GetTextWidth(c.glyphs), 0);
    }
    // Any box raised during the loads fails the test, even when Load returned true, and its text
    // becomes the failure message.
    for (const plat::BoxRecord& box : mBoxes.Records())
        ADD_FAILURE() << box.caption << ": " << box.text;
}

TEST_F(FontLoad, ScorePopsKeepPositiveSpacingAfterTheGamesAdjustment)
{
    Font font;
    ASSERT_TRUE(font.Load("fonts\\harlowsoliditalic28bold", false));
    // Both changes are negative, so the metrics are read after this call to show that they stay
    // positive.
    font.AdjustSpacing(-4, -15);
    EXPECT_GT(font.mLineHeight, 10.0f);
    EXPECT_GT(font.mSpaceWidth, 0.0f);
    for (char c = '0'; c <= '9'; ++c)
        EXPECT_GT(font.GetCharWidth(static_cast<uint8_t>(c)), 0.0f) << c;
}

} // namespace
} // namespace assets_test
