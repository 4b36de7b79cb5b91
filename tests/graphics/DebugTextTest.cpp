// Debug text: the built-in font's pixels in the safe-mode frame in each display format, and in the 3D
// device's target, clipped at the edges.
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Texture.h"
#include "platform/Device3DRecorder.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

using testing_support::Scenario;
using testing_support::ScriptedApp;

namespace
{

// The two glyphs the tests look for, from the top row down.
const char* const kGlyphA[7] = {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"};
const char* const kGlyphH[7] = {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"};

// Checks a 6 x 8 character cell at (x, y): the glyph's bits lit, the rest (spacing included) not.
void ExpectCell(const std::function<bool(int, int)>& lit, const char* const glyph[7], int x, int y,
                const std::string& what)
{
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 6; ++col)
        {
            const bool want = row < 7 && col < 5 && glyph[row][col] == '#';
            EXPECT_EQ(lit(x + col, y + row), want) << what << " at " << col << "," << row;
        }
}

class DebugTextTest : public testing::TestWithParam<plat::PixelFormat>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mScenario.StartSafeMode(GetParam()));
        gGraphics.BeginFrame();
    }
    void TearDown() override
    {
        gGraphics.mDisplayFormatForced = false;
        mScenario.Finish();
    }
    Scenario mScenario;
};

TEST_P(DebugTextTest, GlyphsAppearWhereAskedAndTheFrameCarriesOn)
{
    ASSERT_NE(gGraphics.mSoftwareDevice.mSurface, nullptr);
    gGraphics.Clear(0.0f, 0.0f, 0.0f);
    // A texture bound for the frame's drawing stays bound across the text.
    Texture texture;
    texture.mSurface = gGraphics.CreateTexture(4, 4, &texture.mDesc);
    ASSERT_NE(texture.mSurface, nullptr);
    Material material(Color(1, 1, 1, 1));
    material.mTexture = &texture;
    gGraphics.SetMaterial(material);
    ASSERT_EQ(gGraphics.mSoftwareDevice.mTexture, &texture);

    gGraphics.DrawDebugText("A\nH", 100, 50);
    // Clipped at every side, and far off the surface: nothing written outside it.
    gGraphics.DrawDebugText("H", -2, 200);
    gGraphics.DrawDebugText("H", 636, 300);
    gGraphics.DrawDebugText("H", 300, 476);
    gGraphics.DrawDebugText("HH", INT_MAX - 3, INT_MIN);

    EXPECT_NE(gGraphics.mSoftwareDevice.mPixels, nullptr);
    EXPECT_EQ(gGraphics.mSoftwareDevice.mTexture, &texture);
    EXPECT_TRUE(texture.mSurface->IsLocked());
    gGraphics.mSoftwareDevice.UnsetTexture();
    gGraphics.EndFrame();
    gGraphics.Present();
    texture.mSurface->Release();
    texture.mSurface = nullptr;

    // White in every format once widened to 32 bits.
    auto lit = [](int x, int y) { return gGraphics.PixelAt(x, y) == 0xFFFFFFu; };
    ExpectCell(lit, kGlyphA, 100, 50, "A");
    ExpectCell(lit, kGlyphH, 100, 58, "H on the next line");
    // Columns 3 and 4 of the left-clipped H, the first columns of the right-clipped one, the top rows of
    // the bottom one (the frame's outermost row and column are black).
    EXPECT_TRUE(lit(2, 200));
    EXPECT_TRUE(lit(1, 203));
    EXPECT_FALSE(lit(1, 200));
    EXPECT_TRUE(lit(636, 300));
    EXPECT_TRUE(lit(638, 303));
    EXPECT_TRUE(lit(300, 476));
    EXPECT_TRUE(lit(300, 478));
}

INSTANTIATE_TEST_SUITE_P(Formats, DebugTextTest,
                         testing::Values(plat::PixelFormat::Xrgb8888, plat::PixelFormat::Rgb565,
                                         plat::PixelFormat::Rgb555));

TEST(DebugTextDeviceTest, GlyphsGoIntoTheDeviceTargetClippedToIt)
{
    plat::Device3DRecorder device(64, 48);
    gGraphics.mSafeMode = false;
    gGraphics.mDevice = &device;
    gGraphics.DrawDebugText("A", 10, 5);
    gGraphics.DrawDebugText("H", 61, 44);
    gGraphics.DrawDebugText("H", -100, -100);
    gGraphics.mDevice = nullptr;
    // Nothing to draw on: nothing happens.
    gGraphics.DrawDebugText("H", 0, 0);

    std::vector<uint32_t> target(64 * 48);
    ASSERT_EQ(device.ReadPixels(nullptr, target.data(), 64 * 4), plat::DD_OK);
    auto lit = [&](int x, int y)
    {
        const uint32_t p = target[static_cast<size_t>(y * 64 + x)];
        EXPECT_TRUE(p == 0xFFFFFFFFu || p == 0xFF000000u) << std::hex << p;
        return p == 0xFFFFFFFFu;
    };
    ExpectCell(lit, kGlyphA, 10, 5, "A");
    EXPECT_TRUE(lit(61, 44));
    EXPECT_TRUE(lit(63, 47));
    EXPECT_FALSE(lit(62, 44));
    int litCount = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            litCount += lit(x, y) ? 1 : 0;
    // The A's 18 bits and the clipped H's columns 0 to 2 of rows 0 to 3.
    EXPECT_EQ(litCount, 18 + 6);
}

} // namespace
