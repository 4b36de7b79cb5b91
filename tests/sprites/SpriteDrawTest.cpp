// Sprites drawn in safe mode in each display format: plain, centred, scaled, rotated, coloured and
// clipped, strip frames and glyphs, against golden pixels; the atlas with the safe-mode prescale.
// Screenshots are written as PNG next to the test binary.
#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteStrip.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureSplatter.h"
#include "fonts/FontFixture.h"
#include "sprites/SpriteScene.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

using sprites_test::Solid;
using sprites_test::SpriteScene;
using testing_support::Scenario;
using testing_support::ScriptedApp;

namespace
{

// Checks sprites, strips and glyphs by three kinds of evidence: pixels read back from the display,
// the fields a sprite holds after loading, and the texture rectangle it was given. The
// parameterised fixtures start a safe-mode scenario in one pixel format; sprites are made while it
// runs, drawn inside Frame, and read back once Frame has presented. The plain tests at the end run
// no scenario and draw nothing, borrowing texture limits from DeviceLimits instead. Settings live
// in the global gGraphics, so a test that forces an atlas or a limit has to undo it before the
// next one runs.
const std::string gShotFolder = std::filesystem::current_path().string();

// Texture limits of a device for tests that run without an application.
class DeviceLimits
{
public:
    // The initialiser list copies the old limits before the body overwrites them, so the
    // destructor can put them back. An instance must therefore be alive before the first sprite or
    // strip of a test is made.
    DeviceLimits()
        : mAspect(gGraphics.mMaxTextureAspect), mMin(gGraphics.mMinTextureSize),
          mMax(gGraphics.mMaxTextureSize)
    {
        gGraphics.mMaxTextureAspect = 8.0f;
        gGraphics.mMinTextureSize = Point(1, 1);
        gGraphics.mMaxTextureSize = Point(1024, 1024);
    }
    ~DeviceLimits()
    {
        gGraphics.mMaxTextureAspect = mAspect;
        gGraphics.mMinTextureSize = mMin;
        gGraphics.mMaxTextureSize = mMax;
    }

private:
    float mAspect;
    Point mMin;
    Point mMax;
};

class SafeModeSprites : public testing::TestWithParam<plat::PixelFormat>
{
protected:
    void SetUp() override { ASSERT_TRUE(mScenario.StartSafeMode(GetParam())); }
    // The forced-format flag sits in the global graphics object and would otherwise outlast this
    // test, so it is cleared before the scenario ends.
    void TearDown() override
    {
        gGraphics.mDisplayFormatForced = false;
        mScenario.Finish();
    }
    // Runs one whole frame around the callback. The colour is reset afterwards so that a tint set
    // by the callback does not reach the next frame, and presenting comes last, so callers read
    // pixels only after Frame returns.
    void Frame(const std::function<void()>& draw)
    {
        gGraphics.BeginFrame();
        gGraphics.Clear(0.1f, 0.2f, 0.3f);
        draw();
        gGraphics.ResetColor();
        gGraphics.EndFrame();
        gGraphics.Present();
    }
    Scenario mScenario;
};

// The expected hash of the whole scene in one display format; the name goes into the screenshot's
// file name.
struct Golden
{
    plat::PixelFormat format;
    const char* name;
    uint64_t hash;
};

const Golden kGoldens[] = {
    {plat::PixelFormat::Xrgb8888, "xrgb8888", 0x128d97fe7fbde2e5ull},
    {plat::PixelFormat::Rgb565, "rgb565", 0x2cb00c9116ae29f5ull},
    {plat::PixelFormat::Rgb555, "rgb555", 0x2f45d5c7febc0474ull},
};

TEST_P(SafeModeSprites, SceneMatchesItsGoldenPixels)
{
    SpriteScene scene;
    ASSERT_TRUE(scene.mQuads.IsReady());
    EXPECT_EQ(scene.mQuads.mWidth, 64);
    EXPECT_EQ(scene.mQuads.mHeight, 48);
    Frame([&] { scene.Draw(); });

    const Golden* golden = nullptr;
    // Keeps the matching entry and leaves the pointer null when the format has no golden, which
    // the assertion below turns into a failure instead of a null access.
    for (const Golden& g : kGoldens)
        golden = g.format == GetParam() ? &g : golden;
    ASSERT_NE(golden, nullptr);
    const std::string shot = gShotFolder + "/sprites_" + golden->name + ".png";
    // The screenshot is written before the hash is compared, so a mismatch leaves a picture to
    // look at, and the failure message gives its path and the new hash.
    EXPECT_TRUE(Scenario::Screenshot(shot));
    const uint64_t hash = Scenario::PictureHash();
    EXPECT_EQ(hash, golden->hash) << shot << std::hex << " hash 0x" << hash;
}

INSTANTIATE_TEST_SUITE_P(Formats, SafeModeSprites,
                         testing::Values(plat::PixelFormat::Xrgb8888, plat::PixelFormat::Rgb565,
                                         plat::PixelFormat::Rgb555));

// Adds nothing to its base. GoogleTest instantiates by suite name, so a separate type lets these
// tests run in two formats while the golden scene runs in three.
class SafeModeOne : public SafeModeSprites
{
};

TEST_P(SafeModeOne, PlacementClipsAndPrescale)
{
    // A 3x3 sprite drawn at (10, 10) is centred on (11, 11).
    Sprite small;
    small.SetImage(Solid(3, 3, 0xFFFFFFFFu));
    Frame([&] { small.Draw(10, 10); });
    EXPECT_EQ(gGraphics.mWorld.m[3][0], 11.0f);
    EXPECT_EQ(gGraphics.mWorld.m[3][1], 11.0f);

    // Logical size stays, the texture holds the rounded 0.8 copy.
    Sprite big;
    big.SetImage(Solid(801, 601, 0xFF00FF00u));
    ASSERT_TRUE(big.IsReady());
    EXPECT_FALSE(big.IsMosaic());
    EXPECT_EQ(big.mWidth, 801);
    EXPECT_EQ(big.mHeight, 601);
    // 801 x 0.8 = 640.8 rounds to 641 texels, and 601 x 0.8 = 480.8 to 481. The texture may be
    // larger than the picture, so the used part is worked out from the UV edge times the texture
    // size.
    EXPECT_NEAR(big.mUV.w * static_cast<float>(big.mTexture->mWidth), 641.0f, 0.01f);
    EXPECT_NEAR(big.mUV.h * static_cast<float>(big.mTexture->mHeight), 481.0f, 0.01f);
    // Alpha is looked up in logical pixels although the texture is smaller: (800, 600) is the last
    // pixel, and column 801 is already outside and reads as 0.
    EXPECT_NEAR(big.GetAlphaAt(800, 600), 1.0f, 0.01f);
    EXPECT_FLOAT_EQ(big.GetAlphaAt(801, 0), 0.0f);

    // The right quarter of a 100-wide bar: logical 175..199, physical 140..159.
    Sprite bar;
    bar.SetImage(Solid(100, 20, 0xFFFF0000u));
    Frame([&] { bar.DrawClippedX(100, 100, 0.25f, -1); });
    const uint32_t background = gGraphics.PixelAt(5, 5);
    // The bar covers logical rows 100..119, physical 80..95, so row 88 runs through its middle.
    // The columns probed below stay two or three pixels off the ends at 140 and 159, clear of edge
    // rounding.
    const int row = 88;
    EXPECT_EQ(gGraphics.PixelAt(137, row), background);
    EXPECT_NE(gGraphics.PixelAt(142, row), background);
    EXPECT_NE(gGraphics.PixelAt(157, row), background);
    EXPECT_EQ(gGraphics.PixelAt(162, row), background);
}

TEST_P(SafeModeOne, AtlasPacksPrescaledPictures)
{
    TextureSplatter atlas;
    gGraphics.PushForceSplatter(true);
    atlas.Reset(256, 256);
    ASSERT_TRUE(atlas.IsValid());
    // The atlas is current only while the two pictures are set; both must land on its one surface.
    gGraphics.SetTextureSplatter(&atlas);
    Sprite a;
    a.SetImage(Solid(100, 50, 0xFFFF0000u));
    Sprite b;
    b.SetImage(Solid(50, 100, 0x80FFFFFFu));
    gGraphics.SetTextureSplatter(nullptr);
    gGraphics.mTextureSplatter = nullptr;
    gGraphics.PushForceSplatter(false);
    ASSERT_TRUE(a.IsReady() && b.IsReady());
    EXPECT_TRUE(a.mTexture->mInAtlas);
    EXPECT_EQ(a.mTexture->mSurface, b.mTexture->mSurface);
    EXPECT_EQ(a.mTexture->mWidth, 256);
    EXPECT_EQ(a.mWidth, 100);
    // 100 x 50 packed as 80 x 40 texels.
    EXPECT_NEAR((a.mUV.w - a.mUV.x) * 256.0f, 80.0f, 0.01f);
    // The UV rectangle's w and h hold the right and bottom edges, not a size, so the left and top
    // edges are subtracted before scaling by the 256-texel page.
    EXPECT_NEAR((a.mUV.h - a.mUV.y) * 256.0f, 40.0f, 0.01f);
    EXPECT_NEAR((b.mUV.w - b.mUV.x) * 256.0f, 40.0f, 0.01f);
    EXPECT_TRUE(b.mTexture->mHasAlpha);

    Frame(
        [&]
        {
            a.Draw(100, 100);
            b.Draw(300, 100);
        });
    EXPECT_TRUE(Scenario::Screenshot(gShotFolder + "/atlas.png"));
    if (GetParam() == plat::PixelFormat::Xrgb8888)
    {
        EXPECT_GE(gGraphics.PixelAt(120, 100) >> 16, 0xFCu);
        EXPECT_EQ(gGraphics.PixelAt(120, 100) & 0xFFFFu, 0u);
        // The middle of b, which covers physical 240..279 by 80..159. Half-transparent white over
        // the background's blue of 0x4C must end strictly between that and full white.
        const uint32_t bp = gGraphics.PixelAt(260, 120);
        EXPECT_GT(bp & 0xFFu, 0x4Cu);
        EXPECT_LT(bp & 0xFFu, 0xFFu);
    }
    // The sprites' destructors run after the atlas is released, so their textures are let go by
    // hand first, while the surface they share still exists.
    a.Free();
    b.Free();
    atlas.ReleaseMe();
}

// The fixture's tiny font in both forms, written into the scenario's program folder.
void WriteFonts(const Scenario& scenario)
{
    // Creates Fonts as well as Fonts/bin, so it has to come before the writes. The binary form is
    // a folder with its sheet and description; the text form is a text file and a sheet directly
    // in Fonts.
    std::filesystem::create_directories(scenario.Folder().Real("Fonts/bin"));
    pictures::WriteFile(scenario.Folder().Real("Fonts/bin/data0.png"), fonts_test::SheetPng());
    pictures::WriteFile(scenario.Folder().Real("Fonts/bin/font.description"),
                        fonts_test::Description(1, fonts_test::GoodRecords()));
    pictures::WriteFile(scenario.Folder().Real("Fonts/txt_sheet.png"), fonts_test::SheetPng());
    scenario.Folder().WriteText("Fonts/txt.txt", fonts_test::GoodText());
}

// The atlas page a sprite's texture lies on, or -1.
int FontAtlasPage(const Sprite* s)
{
    if (s == nullptr || s->mTexture == nullptr || !s->mTexture->mInAtlas)
        return -1;
    // A texture in the atlas carries its page's surface, so comparing surfaces finds the page. The
    // result is -1 too when the surface belongs to some other atlas.
    for (int i = 0; i < gFontSplatter.mPages.mCount; ++i)
        if (gFontSplatter.mPages.Get<SplatterPage>(i)->mSurface == s->mTexture->mSurface)
            return i;
    return -1;
}

TEST_P(SafeModeOne, FontsDrawTheirGlyphsMadeAtLoad)
{
    WriteFonts(mScenario);
    Font binary;
    ASSERT_TRUE(binary.Load("Fonts\\bin", false));
    Font text;
    ASSERT_TRUE(text.Load("Fonts\\txt", false));

    // Safe mode shrinks each binary-form glyph from its own 3 x 5 cell. The text form's glyphs lie in the
    // font atlas, the largest cell first, each without the column and row its trim kept: 'a' is 5 x 7
    // trimmed.
    const Sprite* cellA = binary.GetGlyph('a').mSprite;
    ASSERT_NE(cellA, nullptr);
    EXPECT_FALSE(cellA->mSharedTexture);
    EXPECT_EQ(cellA->mWidth, 3);
    EXPECT_EQ(cellA->mHeight, 5);
    const Sprite* a = text.GetGlyph('a').mSprite;
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->IsReady());
    EXPECT_EQ(FontAtlasPage(a), 0);
    EXPECT_EQ(a->mUV.x, 0.0f);
    EXPECT_EQ(a->mUV.y, 0.0f);
    // The trimmed 5 x 7 cell less one column and one row. Being the largest, it was placed first
    // and so starts at the page's origin.
    EXPECT_EQ(a->mWidth, 4);
    EXPECT_EQ(a->mHeight, 6);
    EXPECT_EQ(FontAtlasPage(text.GetGlyph('-').mSprite), 0);
    const Rect& bar = text.GetGlyph('-').mSprite->mUV;
    // The dash must lie away from the origin, where 'a' was placed.
    EXPECT_GT(bar.x + bar.y, 0.0f);

    Frame(
        [&]
        {
            binary.Draw("aaa", 100, 100);
            gGraphics.SetColor(0.0f, 1.0f, 0.0f, 1.0f);
            binary.Draw("a-a", 100, 200);
            gGraphics.ResetColor();
            text.Draw("aaa", 100, 300);
        });
    EXPECT_TRUE(Scenario::Screenshot(gShotFolder + "/font.png"));
    const uint32_t background = gGraphics.PixelAt(5, 5);
    // Glyph 'a' is a 3 x 5 block: logical (100..103, 100..105), physical about (80..82, 80..84); in the
    // text form one row higher up (its offset less the border row it lost), on the same columns.
    for (int y : {82, 162, 241})
    {
        EXPECT_EQ(gGraphics.PixelAt(78, y), background) << y;
        EXPECT_NE(gGraphics.PixelAt(81, y), background) << y;
    }
    // Row 95 is below the first line's glyphs, which end near 84, and row 236 above the third
    // line's, which begin near 240: nothing may be drawn there.
    EXPECT_EQ(gGraphics.PixelAt(81, 95), background);
    EXPECT_EQ(gGraphics.PixelAt(81, 236), background);
    if (GetParam() == plat::PixelFormat::Xrgb8888)
    {
        // The safe-mode resampler may round full channels down by a step.
        EXPECT_GE(gGraphics.PixelAt(81, 82) & 0xFCFCFCu, 0xFCFCFCu);
        // Masking off the low two bits accepts a small rounding loss. The green tint must leave
        // white glyphs with full green and next to no red or blue.
        EXPECT_EQ(gGraphics.PixelAt(81, 162) & 0xFCFCFCu, 0x00FC00u);
        EXPECT_GE(gGraphics.PixelAt(81, 241) & 0xFCFCFCu, 0xFCFCFCu);
    }
}

TEST_P(SafeModeOne, GlyphsFromTwoThreadsAtOnceShareTheFontAtlas)
{
    WriteFonts(mScenario);
    // The loader thread and the main thread both load fonts; each keeps what it made.
    constexpr int kRounds = 12;
    // One list per thread, so neither thread touches the other's and no lock is needed here. The
    // fonts stay alive until the end, so their places in the atlas are all held at once when they
    // are compared.
    std::vector<std::unique_ptr<Font>> fonts[2];
    auto load = [&](int side)
    {
        for (int i = 0; i < kRounds; ++i)
        {
            fonts[side].push_back(std::make_unique<Font>());
            fonts[side].back()->Load("Fonts\\txt", false);
            // A picture of the thread's own between the fonts keeps out of the font atlas.
            Sprite own;
            own.SetImage(Solid(6, 6, 0xFFFFFFFFu));
            EXPECT_EQ(FontAtlasPage(&own), -1);
        }
    };
    std::thread other(load, 1);
    load(0);
    // The main thread has run its own share meanwhile; both lists may be read only after this
    // join.
    other.join();

    struct Placed
    {
        int page;
        Rect uv;
    };
    std::vector<Placed> placed;
    for (const auto& side : fonts)
        for (const auto& font : side)
            for (uint8_t c : {'a', 'b', '-', ' '})
            {
                const Sprite* s = font->GetGlyph(c).mSprite;
                ASSERT_NE(s, nullptr);
                const int page = FontAtlasPage(s);
                ASSERT_GE(page, 0) << c;
                placed.push_back({page, s->mUV});
            }
    // 2 threads x 12 fonts x 4 glyphs = 96 places.
    ASSERT_EQ(placed.size(), 2u * kRounds * 4u);
    // No two glyphs share a texel.
    for (size_t i = 0; i < placed.size(); ++i)
        for (size_t j = i + 1; j < placed.size(); ++j)
        {
            const Rect& p = placed[i].uv;
            const Rect& q = placed[j].uv;
            // Two glyphs are apart if they lie on different pages or one ends at or before the
            // other begins in x or y. w and h are right and bottom edges, so touching neighbours
            // pass.
            const bool apart =
                placed[i].page != placed[j].page || p.w <= q.x || q.w <= p.x || p.h <= q.y || q.h <= p.y;
            EXPECT_TRUE(apart) << i << " and " << j;
        }
    // Loading must undo its own atlas settings even when two threads do it at once: no forced
    // depth is left over, and the main thread has no atlas of its own.
    EXPECT_EQ(gGraphics.mForceSplatterDepth, 0);
    EXPECT_EQ(Graphics::ThreadSplatter(), nullptr);
}

TEST_P(SafeModeOne, SpansListTheOpaqueRunsOfEachRow)
{
    // Alpha per column; 5 and below counts as transparent.
    const uint32_t alphas[] = {0, 255, 255, 5, 6, 0, 255};
    Image image;
    image.Create(7, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 7; ++x)
            *image.GetPixelPtr(x, y) = alphas[x] << 24 | 0xFFFFFFu;
    Sprite s;
    // Set before the image, so the picture is taken at its full size; shrunk by 0.8, the seven
    // columns would no longer match the runs listed below.
    s.mPrescaled = true;
    s.SetImage(image);
    ASSERT_TRUE(s.IsReady());
    struct Run
    {
        int x, y, count;
    };
    // In each row the 5 ends the run begun at column 1, the 6 makes a run of one at column 4, and
    // the 0 ends it. The run at column 6 stops with the row and does not continue into the next.
    const Run expected[] = {{1, 0, 2}, {4, 0, 1}, {6, 0, 1}, {1, 1, 2}, {4, 1, 1}, {6, 1, 1}};
    ASSERT_EQ(s.mSpans.mCount, 6);
    for (int i = 0; i < 6; ++i)
    {
        const SpriteSpan* span = s.mSpans.Get<SpriteSpan>(i);
        EXPECT_EQ(span->mOpaque, 1);
        EXPECT_EQ(span->mX, static_cast<float>(expected[i].x));
        EXPECT_EQ(span->mY, static_cast<float>(expected[i].y));
        EXPECT_EQ(span->mCount, expected[i].count);
        // The offset is in bytes: rows advance by the surface's pitch, which may exceed the
        // picture's width, and columns by 4. The run at (4, 1) starts at pitch + 16.
        EXPECT_EQ(span->mSourceOffset, expected[i].y * s.mTexture->mDesc.pitch + expected[i].x * 4);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, SafeModeOne,
                         testing::Values(plat::PixelFormat::Xrgb8888, plat::PixelFormat::Rgb565));

TEST(StripTest, FramesAreCutByFrameCount)
{
    // Column x carries alpha x + 1, so each frame's first column names where it was cut.
    Image image;
    image.Create(100, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 100; ++x)
            *image.GetPixelPtr(x, y) = static_cast<uint32_t>(x + 1) << 24 | 0xFFFFFFu;
    // Must precede the strip, whose frames become textures under these limits.
    const DeviceLimits limits;
    SpriteStrip strip;
    strip.FromImageHorizontal(image, 3);
    ASSERT_EQ(strip.mFrameCount, 3);
    // 100 / 3 gives 33 columns a frame, and the hundredth column is left out. Frame 2 starts at
    // column 66 with alpha 67 and ends at column 98 with alpha 99.
    const int starts[] = {0, 33, 66};
    for (int k = 0; k < 3; ++k)
    {
        Sprite* f = strip.GetFrame(k);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->mWidth, 33);
        EXPECT_EQ(f->mHeight, 4);
        EXPECT_FLOAT_EQ(f->GetAlphaAt(0, 0), static_cast<float>(starts[k] + 1) / 255.0f);
        EXPECT_FLOAT_EQ(f->GetAlphaAt(32, 3), static_cast<float>(starts[k] + 33) / 255.0f);
    }
    // Indices just outside 0..2 give null rather than a neighbouring frame.
    EXPECT_EQ(strip.GetFrame(3), nullptr);
    EXPECT_EQ(strip.GetFrame(-1), nullptr);

    // Refilling the same strip replaces its frames: 4 rows cut in two give frames 100 wide and 2
    // high.
    strip.FromImageVertical(image, 2);
    ASSERT_EQ(strip.mFrameCount, 2);
    EXPECT_EQ(strip.GetFrame(1)->mWidth, 100);
    EXPECT_EQ(strip.GetFrame(1)->mHeight, 2);
    // A count of zero leaves the strip empty instead of dividing by it.
    strip.FromImageHorizontal(image, 0);
    EXPECT_EQ(strip.mFrameCount, 0);
}

TEST(SpriteTest, HardwareModeMosaicOnlyForLargePictures)
{
    const DeviceLimits limits;
    struct Case
    {
        int w, h;
        bool mosaic;
    };
    // A side of 512 still fits one texture, while 600 or 700 on either axis splits the picture,
    // although the device limit set above is 1024.
    const Case cases[] = {{600, 100, true}, {512, 512, false}, {100, 700, true}};
    for (const Case& c : cases)
    {
        Sprite s;
        s.SetImage(Solid(c.w, c.h, 0xFF123456u));
        ASSERT_TRUE(s.IsReady());
        EXPECT_EQ(s.IsMosaic(), c.mosaic) << c.w << "x" << c.h;
        EXPECT_EQ(s.mWidth, c.w);
        // The far corner must be found in split pictures too, and one column past the width reads
        // as transparent.
        EXPECT_FLOAT_EQ(s.GetAlphaAt(static_cast<float>(c.w - 1), static_cast<float>(c.h - 1)), 1.0f);
        EXPECT_FLOAT_EQ(s.GetAlphaAt(static_cast<float>(c.w), 0), 0.0f);
    }
}

TEST(SpriteTest, GlyphSpriteSharesItsTexture)
{
    const DeviceLimits limits;
    // Stays owned by the test. The inner block ends the glyph's life first, so the check after it
    // shows that the glyph's destructor left the texture alone.
    Texture* shared = new Texture(Solid(32, 32, 0xFFFFFFFFu));
    {
        Sprite glyph(shared, Rect(8, 0, 8, 16));
        EXPECT_TRUE(glyph.IsReady());
        EXPECT_EQ(glyph.mWidth, 8);
        // The constructor takes a position and size in texels, but the UV rectangle keeps edges:
        // left 8 / 32 = 0.25, right (8 + 8) / 32 = 0.5, bottom 16 / 32 = 0.5.
        EXPECT_EQ(glyph.mUV, Rect(0.25f, 0.0f, 0.5f, 0.5f));
    }
    EXPECT_NE(shared->mSurface, nullptr);
    delete shared;
}

} // namespace
