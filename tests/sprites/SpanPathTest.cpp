// In safe mode a sprite drawn at plain scale goes by its rows where that is provably the triangles'
// result: both paths must leave the same pixels in every display format.
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureSplatter.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using testing_support::Scenario;
using testing_support::ScriptedApp;

namespace
{

Image Pattern(int w, int h)
{
    Image image;
    image.Create(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Besides opaque, clear and half, alphas either side of the skip (8) and store (240) thresholds
            // and faint ones the rows leave out.
            const uint32_t edges[] = {3u, 6u, 8u, 9u, 239u, 240u};
            const uint32_t alpha = (x + y) % 5 == 0       ? 0x80u
                                   : (x * y) % 7 == 3     ? 0u
                                   : (x + 2 * y) % 9 == 4 ? edges[(x + y) % 6]
                                                          : 0xFFu;
            *image.GetPixelPtr(x, y) = alpha << 24 | static_cast<uint32_t>(x * 37 & 0xFF) << 16 |
                                       static_cast<uint32_t>(y * 53 & 0xFF) << 8 | 0x40u;
        }
    return image;
}

class SpanPath : public testing::TestWithParam<plat::PixelFormat>
{
protected:
    void SetUp() override { ASSERT_TRUE(mScenario.StartSafeMode(GetParam())); }
    void TearDown() override
    {
        gGraphics.mDisplayFormatForced = false;
        mScenario.Finish();
    }
    std::vector<uint32_t> Frame(const std::function<void()>& draw)
    {
        gGraphics.BeginFrame();
        gGraphics.Clear(0.1f, 0.2f, 0.3f);
        draw();
        gGraphics.ResetColor();
        gGraphics.EndFrame();
        gGraphics.Present();
        std::vector<uint32_t> out;
        for (int y = 0; y < gGraphics.mHeight; ++y)
            for (int x = 0; x < gGraphics.mWidth; ++x)
                out.push_back(gGraphics.PixelAt(x, y));
        return out;
    }
    Scenario mScenario;
};

struct Placement
{
    int w, h;
    float x, y;
    Color tint;
};

// Draws the sprite through the matrix, by its rows when it qualifies (or forced through the triangles),
// and reports whether the rows were taken.
bool Draw(Sprite& s, const Matrix& m, const Color& tint, bool triangles)
{
    gGraphics.SetColor(tint);
    if (!triangles)
    {
        s.DrawTransformed(m);
        gGraphics.Enter2D();
        gGraphics.SetMaterial(s.mMaterial);
        gGraphics.SetWorldTransform(m);
        int x = 0;
        int y = 0;
        return s.SpanPlacement(x, y);
    }
    gGraphics.Enter2D();
    gGraphics.SetMaterial(s.mMaterial);
    gGraphics.SetWorldTransform(m);
    gGraphics.DrawVertexBuffer(s.mQuads, 4, 0);
    return false;
}

TEST_P(SpanPath, RowsMatchTheTrianglesPixelForPixel)
{
    const Color white(1.0f, 1.0f, 1.0f, 1.0f);
    const Color tint(0.5f, 0.8f, 0.3f, 0.6f);
    std::vector<Placement> cases;
    // Odd and even sizes at whole and fractional positions on both sides of the display's centre.
    for (int size : {5, 6, 7, 9, 10, 15, 16})
        for (float x : {100.0f, 100.1f, 100.25f, 100.5f, 100.7f, 100.9f, 612.35f})
            cases.push_back({size, size + 3, x, 120.0f + x / 7.0f, white});
    cases.push_back({10, 10, 300.3f, 400.6f, tint});
    cases.push_back({7, 9, 700.0f, 500.0f, tint});
    // Reaching past the display's edge: clipped, so by the triangles.
    cases.push_back({20, 20, 3.0f, 597.0f, white});
    int byRows = 0;
    for (const Placement& c : cases)
    {
        Sprite s;
        s.SetImage(Pattern(c.w, c.h));
        ASSERT_TRUE(s.IsReady());
        Matrix m;
        m.Identity();
        m.Translate(c.x, c.y, 0.0f);
        bool rows = false;
        const std::vector<uint32_t> spans = Frame([&] { rows = Draw(s, m, c.tint, false); });
        const std::vector<uint32_t> triangles = Frame([&] { Draw(s, m, c.tint, true); });
        byRows += rows ? 1 : 0;
        int differ = 0;
        for (size_t i = 0; i < spans.size(); ++i)
            differ += spans[i] != triangles[i] ? 1 : 0;
        EXPECT_EQ(differ, 0) << c.w << "x" << c.h << " at " << c.x << ", " << c.y << (rows ? " by rows" : "");
    }
    // The rows must really be taken somewhere, not just fall back everywhere.
    EXPECT_GT(byRows, 0);
}

TEST_P(SpanPath, ClippedRowsMatchTheTriangles)
{
    // Clip rectangles (logical; display = 0.8 x) cutting the sprite on each side and on two, their edges
    // on whole display pixels (255 -> 204, 60 -> 48) and between them (257 -> 205.6, 57 -> 45.6), over
    // sprites at whole and fractional places, plain and tinted.
    struct ClipCase
    {
        float x, y, w, h;
    };
    const ClipCase clips[] = {
        {255.0f, 57.0f, 480.0f, 480.0f}, {257.0f, 60.0f, 30.0f, 400.0f}, {200.0f, 57.0f, 300.0f, 20.0f},
        {262.0f, 0.0f, 800.0f, 600.0f},  {0.0f, 0.0f, 263.0f, 214.0f},   {258.0f, 209.0f, 5.0f, 5.0f},
    };
    const Color tint(0.5f, 0.8f, 0.3f, 0.6f);
    const Color white(1.0f, 1.0f, 1.0f, 1.0f);
    int byRows = 0;
    int cases = 0;
    for (int size : {10, 16, 25})
        for (float x : {250.0f, 251.3f, 255.5f, 260.9f})
            for (const ClipCase& clip : clips)
            {
                Sprite s;
                s.SetImage(Pattern(size, size + 2));
                ASSERT_TRUE(s.IsReady());
                Matrix m;
                m.Identity();
                m.Translate(x, x - 45.0f, 0.0f);
                const Color& colour = (cases++ % 2) == 0 ? white : tint;
                bool rows = false;
                auto clipped = [&](const std::function<void()>& draw)
                {
                    return Frame(
                        [&]
                        {
                            gGraphics.PushClipRect();
                            gGraphics.SetClipRect(clip.x, clip.y, clip.w, clip.h);
                            draw();
                            gGraphics.PopClipRect();
                        });
                };
                const std::vector<uint32_t> spans = clipped([&] { rows = Draw(s, m, colour, false); });
                const std::vector<uint32_t> triangles = clipped([&] { Draw(s, m, colour, true); });
                byRows += rows ? 1 : 0;
                int differ = 0;
                for (size_t i = 0; i < spans.size(); ++i)
                    differ += spans[i] != triangles[i] ? 1 : 0;
                EXPECT_EQ(differ, 0) << size << " at " << x << " clip " << clip.x << ", " << clip.y << " "
                                     << clip.w << " x " << clip.h << (rows ? " by rows" : "");
            }
    // Cut sprites do go by their rows, not merely fall back.
    EXPECT_GT(byRows, cases / 4);
}

TEST_P(SpanPath, RowsOnlyWhereTheyCanBeExact)
{
    struct Case
    {
        int w, h;
        float x, y;
        bool faint;
        bool rows;
    };
    const Case cases[] = {
        {10, 10, 100.0f, 100.0f, false, true},
        // 6 texels stretched over 7 pixels.
        {8, 8, 100.5f, 100.5f, false, false},
        // Texels of alpha 3, which neither path draws.
        {10, 10, 100.0f, 100.0f, true, true},
    };
    for (const Case& c : cases)
    {
        Image image = Pattern(c.w, c.h);
        if (c.faint)
            for (int y = 2; y < 6; ++y)
                for (int x = 2; x < 6; ++x)
                    *image.GetPixelPtr(x, y) = 0x03FFFFFFu;
        Sprite s;
        s.SetImage(image);
        Matrix m;
        m.Identity();
        m.Translate(c.x, c.y, 0.0f);
        bool rows = false;
        Frame([&] { rows = Draw(s, m, Color(1.0f, 1.0f, 1.0f, 1.0f), false); });
        EXPECT_EQ(rows, c.rows) << c.w << "x" << c.h << " at " << c.x;
    }
    // A rotation is no plain scale.
    Sprite s;
    s.SetImage(Pattern(10, 10));
    Matrix m;
    m.Identity();
    m.Rotate(30.0f);
    m.Translate(100.0f, 100.0f, 0.0f);
    bool rows = true;
    Frame([&] { rows = Draw(s, m, Color(1.0f, 1.0f, 1.0f, 1.0f), false); });
    EXPECT_FALSE(rows);
}

TEST_P(SpanPath, RowsKeepToTheClipAndTheDisplay)
{
    Sprite s;
    Image solid;
    solid.Create(20, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            *solid.GetPixelPtr(x, y) = 0xFFFFFFFFu;
    s.SetImage(solid);
    auto rows = [&](int x, int y)
    {
        gGraphics.Enter2D();
        gGraphics.SetMaterial(s.mMaterial);
        s.DrawSpans(x, y);
    };
    const std::vector<uint32_t> background = Frame([] {});
    const int w = gGraphics.mWidth;
    // Clip (50, 50, 10, 10) logical is display 40..47.
    const std::vector<uint32_t> clipped = Frame(
        [&]
        {
            gGraphics.PushClipRect();
            gGraphics.SetClipRect(50.0f, 50.0f, 10.0f, 10.0f);
            rows(36, 36);
            gGraphics.PopClipRect();
        });
    for (int y = 30; y < 60; ++y)
        for (int x = 30; x < 60; ++x)
        {
            const bool inside = x >= 40 && x < 48 && y >= 40 && y < 48;
            EXPECT_EQ(clipped[y * w + x] != background[y * w + x], inside) << x << ", " << y;
        }
    // Past every edge of the display: cut to it (the sanitizer sees any write outside).
    const std::vector<uint32_t> edges = Frame(
        [&]
        {
            rows(-8, -8);
            rows(w - 8, gGraphics.mHeight - 8);
        });
    const size_t last = static_cast<size_t>(gGraphics.mHeight - 2) * w + w - 2;
    EXPECT_NE(edges[static_cast<size_t>(w) + 1], background[static_cast<size_t>(w) + 1]);
    EXPECT_NE(edges[last], background[last]);
}

TEST_P(SpanPath, AtlasSpritesMatchToo)
{
    TextureSplatter atlas;
    gGraphics.PushForceSplatter(true);
    atlas.Reset(256, 256);
    ASSERT_TRUE(atlas.IsValid());
    gGraphics.SetTextureSplatter(&atlas);
    Sprite a;
    a.SetImage(Pattern(25, 15));
    Sprite b;
    b.SetImage(Pattern(7, 9));
    gGraphics.SetTextureSplatter(nullptr);
    gGraphics.PushForceSplatter(false);
    ASSERT_TRUE(a.IsReady() && b.IsReady());
    ASSERT_TRUE(a.mTexture->mInAtlas);
    int byRows = 0;
    for (Sprite* s : {&a, &b})
        for (float x : {100.0f, 100.3f, 450.8f})
        {
            Matrix m;
            m.Identity();
            m.Translate(x, 200.0f + x / 3.0f, 0.0f);
            const Color white(1.0f, 1.0f, 1.0f, 1.0f);
            bool rows = false;
            const std::vector<uint32_t> spans = Frame([&] { rows = Draw(*s, m, white, false); });
            const std::vector<uint32_t> triangles = Frame([&] { Draw(*s, m, white, true); });
            byRows += rows ? 1 : 0;
            EXPECT_TRUE(spans == triangles) << s->mWidth << " at " << x;
        }
    EXPECT_GT(byRows, 0);
    a.Free();
    b.Free();
    atlas.ReleaseMe();
}

TEST_P(SpanPath, PicturesDrawnInDisplayPixelsKeepTheirShrunkSize)
{
    // Shrunk to 8 x 8 texels for the 800 x 600 space, then drawn with the logical size at the display's
    // own: the triangles would stretch it back to 10 x 10 pixels. The rows show the 8 x 8 texels from the
    // corner it was placed at, on either side of the display's middle, odd sizes too, and clipped.
    struct Case
    {
        int size;
        int texels;
        float x, y;
    };
    const Case cases[] = {
        {10, 8, 100.0f, 100.0f}, {10, 8, 400.0f, 300.0f}, {13, 10, 200.0f, 150.0f}, {13, 10, 500.0f, 380.0f}};
    const std::vector<uint32_t> background = Frame([] {});
    const int w = gGraphics.mWidth;
    for (const Case& c : cases)
    {
        Sprite s;
        Image solid;
        solid.Create(c.size, c.size);
        for (int y = 0; y < c.size; ++y)
            for (int x = 0; x < c.size; ++x)
                *solid.GetPixelPtr(x, y) = 0xFFFFFFFFu;
        s.SetImage(solid);
        ASSERT_EQ(s.mWidth, c.size);
        const std::vector<uint32_t> drawn = Frame(
            [&]
            {
                gGraphics.SetLogicalSize(gGraphics.mWidth, gGraphics.mHeight);
                gGraphics.Leave2D();
                s.Draw(c.x, c.y);
                gGraphics.SetLogicalSize(800, 600);
                gGraphics.Leave2D();
            });
        int left = w;
        int right = -1;
        int top = gGraphics.mHeight;
        int bottom = -1;
        for (int y = 0; y < gGraphics.mHeight; ++y)
            for (int x = 0; x < w; ++x)
                if (drawn[static_cast<size_t>(y * w + x)] != background[static_cast<size_t>(y * w + x)])
                {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        EXPECT_EQ(left, static_cast<int>(c.x)) << c.size << " at " << c.x;
        EXPECT_EQ(top, static_cast<int>(c.y)) << c.size << " at " << c.x;
        EXPECT_EQ(right - left + 1, c.texels) << c.size << " at " << c.x;
        EXPECT_EQ(bottom - top + 1, c.texels) << c.size << " at " << c.x;
    }

    // The clip rectangle, in display pixels here, cuts the rows.
    Sprite s;
    Image solid;
    solid.Create(20, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            *solid.GetPixelPtr(x, y) = 0xFFFFFFFFu;
    s.SetImage(solid);
    const std::vector<uint32_t> clipped = Frame(
        [&]
        {
            gGraphics.SetLogicalSize(gGraphics.mWidth, gGraphics.mHeight);
            gGraphics.Leave2D();
            gGraphics.PushClipRect();
            gGraphics.SetClipRect(105.0f, 105.0f, 6.0f, 50.0f);
            s.Draw(100.0f, 100.0f);
            gGraphics.PopClipRect();
            gGraphics.SetLogicalSize(800, 600);
            gGraphics.Leave2D();
        });
    for (int y = 95; y < 125; ++y)
        for (int x = 95; x < 125; ++x)
        {
            const bool inside = x >= 105 && x < 111 && y >= 105 && y < 116;
            EXPECT_EQ(clipped[static_cast<size_t>(y * w + x)] != background[static_cast<size_t>(y * w + x)],
                      inside)
                << x << ", " << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Formats, SpanPath,
                         testing::Values(plat::PixelFormat::Xrgb8888, plat::PixelFormat::Rgb565,
                                         plat::PixelFormat::Rgb555));

} // namespace
