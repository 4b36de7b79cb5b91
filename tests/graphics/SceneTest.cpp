// One scene drawn through the graphics device in safe mode, in each display pixel format, compared with
// golden pixels; the screenshots are written as PNG next to the test binary.
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MatrixMath.h"
#include "engine/graphics/Texture.h"
#include "platform/Device3D.h"
#include "platform/Window.h"
#include "support/GraphicsWindow.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

using testing_support::Scenario;
using testing_support::ScriptedApp;

namespace
{

const std::string gShotFolder = std::filesystem::current_path().string();

// A 16 x 16 texture: opaque red left half, half-transparent blue right half, a transparent bottom row.
Texture* MakeTexture()
{
    Texture* t = new Texture();
    t->mSurface = gGraphics.CreateTexture(16, 16, &t->mDesc);
    t->mWidth = 16;
    t->mHeight = 16;
    t->mHasAlpha = true;
    void* memory = nullptr;
    t->mSurface->Lock(&memory, plat::DDLOCK_WAIT);
    for (int y = 0; y < 16; ++y)
    {
        uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(memory) + y * t->mDesc.pitch);
        for (int x = 0; x < 16; ++x)
            row[x] = y == 15 ? 0u : (x < 8 ? 0xFFFF0000u : 0x800000FFu);
    }
    t->mSurface->Unlock();
    return t;
}

void DrawTexturedQuad(Texture* texture, VertexBuffer& quad, float x, float y, float size)
{
    TexVertex* v = static_cast<TexVertex*>(quad.Lock());
    const float xs[4] = {0, size, 0, size};
    const float ys[4] = {0, 0, size, size};
    for (int i = 0; i < 4; ++i)
        v[i] = TexVertex{xs[i], ys[i], 1.0f, xs[i] / size, ys[i] / size};
    quad.Unlock();
    Matrix world;
    MatrixTranslation(world, x, y, 0.0f);
    gGraphics.SetWorldTransform(world);
    gGraphics.Enter2D();
    // Sprites tint through the ambient light: their material is white in both colours.
    Material m(Color(1.0f, 1.0f, 1.0f, 1.0f));
    m.mD3D.ambient = Color(1.0f, 1.0f, 1.0f, 1.0f);
    m.mTexture = texture;
    gGraphics.SetMaterial(m);
    gGraphics.DrawVertexBuffer(quad, 4, 0);
}

void DrawScene()
{
    gGraphics.Clear(0.1f, 0.2f, 0.3f);
    // Fills: opaque, translucent over it, transparent (nothing).
    gGraphics.SetColor(1.0f, 0.5f, 0.25f, 1.0f);
    gGraphics.FillRect(20, 20, 200, 100);
    gGraphics.SetColor(0.0f, 1.0f, 0.0f, 0.5f);
    gGraphics.FillRect(120, 70, 200, 100);
    gGraphics.SetColor(1.0f, 1.0f, 1.0f, 0.0f);
    gGraphics.FillRect(0, 0, 800, 600);

    // A gradient quad, drawn through the offset and clipped by a pushed clip rectangle.
    gGraphics.PushClipRect();
    gGraphics.Translate(400, 20);
    gGraphics.SetClipRect(0, 0, 300, 120);
    const Point corners[4] = {Point(-50, 0), Point(350, 0), Point(-50, 200), Point(350, 200)};
    const Color colours[4] = {Color(1, 0, 0, 1), Color(0, 1, 0, 1), Color(0, 0, 1, 1), Color(1, 1, 1, 1)};
    gGraphics.DrawGradientQuad(corners, colours);
    gGraphics.Translate(-400, -20);
    gGraphics.PopClipRect();

    // A rotated coloured strip, clipped to a band.
    gGraphics.SetClipRect(0, 200, 800, 150);
    Matrix rotate;
    Matrix move;
    Matrix world;
    MatrixRotationZ(rotate, 0.5f);
    MatrixTranslation(move, 150, 260, 0);
    MatrixMultiply(world, rotate, move);
    gGraphics.SetWorldTransform(world);
    gGraphics.Enter2D();
    gGraphics.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    gGraphics.SetMaterial(Material(gGraphics.mColor));
    Vertex2D strip[4] = {{-100, -40, 1, 0xFFFFFF00u, 0, 0},
                         {100, -40, 1, 0xFFFF00FFu, 0, 0},
                         {-100, 40, 1, 0xFF00FFFFu, 0, 0},
                         {100, 40, 1, 0xFFFFFFFFu, 0, 0}};
    gGraphics.DrawStrip(strip, 4);
    gGraphics.ResetClipRect();

    // Textured quads: plain, tinted translucent through the colour stack, and additive.
    Texture* texture = MakeTexture();
    VertexBuffer quad;
    quad.Create(4, false);
    // Point sampling, as the software device samples.
    gGraphics.PushFiltering();
    gGraphics.SetFiltering(false);
    DrawTexturedQuad(texture, quad, 400, 200, 128);
    gGraphics.PushColor();
    gGraphics.SetColor(1.0f, 1.0f, 0.0f, 0.5f);
    DrawTexturedQuad(texture, quad, 560, 200, 128);
    gGraphics.PopColor();
    gGraphics.SetAdditive(true);
    DrawTexturedQuad(texture, quad, 400, 400, 128);
    gGraphics.SetAdditive(false);
    gGraphics.PopFiltering();
    gGraphics.ResetColor();

    gGraphics.EndFrame();
    gGraphics.Present();
    // Released here, so the texture has nothing left to give back.
    texture->mSurface->Release();
    texture->mSurface = nullptr;
    delete texture;
}

class SceneTest : public testing::TestWithParam<plat::PixelFormat>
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

struct Golden
{
    plat::PixelFormat format;
    const char* name;
    uint64_t hash;
};

const Golden kGoldens[] = {
    {plat::PixelFormat::Xrgb8888, "xrgb8888", 0x3d3b5989a6167972ull},
    {plat::PixelFormat::Rgb565, "rgb565", 0x9daccb84c2c5201bull},
    {plat::PixelFormat::Rgb555, "rgb555", 0x9fb187d0feb923ccull},
};

TEST_P(SceneTest, SafeModeSceneMatchesItsGoldenPixels)
{
    const Golden* golden = nullptr;
    for (const Golden& g : kGoldens)
        golden = g.format == GetParam() ? &g : golden;
    ASSERT_NE(golden, nullptr);
    DrawScene();
    EXPECT_EQ(gGraphics.mWidth, 640);
    EXPECT_EQ(gGraphics.mScaleWidth, 0.8f);
    const std::string shot = gShotFolder + "/scene_" + golden->name + ".png";
    EXPECT_TRUE(Scenario::Screenshot(shot));
    const uint64_t hash = Scenario::PictureHash();
    EXPECT_EQ(hash, golden->hash) << shot << std::hex << " hash 0x" << hash;
    if (GetParam() == plat::PixelFormat::Xrgb8888)
    {
        // Channels are trunc(value x 255): the clear colour and the opaque fill.
        EXPECT_EQ(gGraphics.PixelAt(5, 5), 0x19334Cu);
        EXPECT_EQ(gGraphics.PixelAt(50, 50), 0xFF7F3Fu);
        // Outside the pushed clip rectangle the gradient left the background alone.
        EXPECT_EQ(gGraphics.PixelAt(600, 50), 0x19334Cu);
    }

    // The frame's outermost rows and columns are black; the clear colour is just inside.
    for (const auto& p : {std::pair{0, 0}, std::pair{639, 479}, std::pair{320, 0}, std::pair{0, 240}})
        EXPECT_EQ(gGraphics.PixelAt(p.first, p.second), 0u);
}

// The edges of a safe-mode frame. Triangles never reach the display's last column and row (the fill rule);
// the clear, which ignores clipping, covers them on the renderer's surface. Presenting then paints the
// outermost ring black; everything just inside shows what was drawn.
TEST_P(SceneTest, SafeModeFrameEdges)
{
    gGraphics.Clear(0.0f, 1.0f, 0.0f);
    gGraphics.SetColor(1.0f, 0.0f, 0.0f, 1.0f);
    gGraphics.FillRect(0, 0, 800, 600);
    gGraphics.ResetColor();
    const plat::SurfaceDesc& desc = gGraphics.mSoftwareDevice.mSurfaceDesc;
    const auto drawn = [&](int x, int y)
    {
        const uint8_t* at = static_cast<const uint8_t*>(gGraphics.mSoftwareDevice.mPixels) + y * desc.pitch +
                            x * static_cast<int>(desc.bitCount / 8);
        uint32_t p = 0;
        std::memcpy(&p, at, desc.bitCount / 8);
        return p;
    };
    const uint32_t red = gGraphics.PackColor(255, 0, 0);
    const uint32_t green = gGraphics.PackColor(0, 255, 0);
    for (int i = 0; i < 639; i += 71)
    {
        EXPECT_EQ(drawn(i, 478), red) << i;
        EXPECT_EQ(drawn(i, 479), green) << i;
    }
    for (int i = 0; i < 480; i += 53)
    {
        EXPECT_EQ(drawn(638, i), red) << i;
        EXPECT_EQ(drawn(639, i), green) << i;
    }
    EXPECT_EQ(drawn(0, 0), red);
    gGraphics.EndFrame();
    gGraphics.Present();
    EXPECT_TRUE(Scenario::Screenshot(gShotFolder + "/edges_" + std::to_string(static_cast<int>(GetParam())) +
                                     ".png"));
    int ring = 0;
    int inside = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
        {
            const bool outermost = x == 0 || y == 0 || x == 639 || y == 479;
            if (!outermost && x != 1 && y != 1 && x != 638 && y != 478)
                continue;
            if (outermost)
                ring += gGraphics.PixelAt(x, y) == 0u ? 0 : 1;
            else
                inside += gGraphics.PixelAt(x, y) == 0xFF0000u ? 0 : 1;
        }
    EXPECT_EQ(ring, 0) << "outermost pixels not black";
    EXPECT_EQ(inside, 0) << "pixels just inside the ring not as drawn";
}

// The same scene on the 3D device (llvmpipe) against safe mode's 32-bit picture, channel by channel. The
// device needs a window made for OpenGL, so this drives the graphics device on one without an App.
class HardwareSceneTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(mGl.Open(640, 480)) << plat::VideoError(); }
    void Open(bool safe)
    {
        mGl.CreateDisplay(safe);
        gGraphics.BeginFrame();
    }
    testing_support::GraphicsWindow mGl;
};

TEST_F(HardwareSceneTest, HardwareModeMatchesSafeModeWithinTolerance)
{
    Open(true);
    DrawScene();
    const uint32_t* drawn = gGraphics.Pixels();
    ASSERT_NE(drawn, nullptr);
    std::vector<uint32_t> safe(drawn, drawn + 640 * 480);

    Open(false);
    ASSERT_NE(gGraphics.mDevice, nullptr);
    ASSERT_FALSE(gGraphics.mSafeMode);
    EXPECT_EQ(gGraphics.mScaleWidth, 0.8f);
    DrawScene();
    EXPECT_TRUE(Scenario::Screenshot(gShotFolder + "/scene_hardware.png"));

    // Safe mode paints a black frame, and draws additive quads as alpha blends: both left out here.
    auto additive = [](int x, int y) { return x >= 318 && x < 424 && y >= 318 && y < 424; };
    constexpr int kTolerance = 8;
    int compared = 0;
    int off = 0;
    for (int y = 1; y < 479; ++y)
    {
        for (int x = 1; x < 639; ++x)
        {
            if (additive(x, y))
                continue;
            const uint32_t a = safe[static_cast<size_t>(y * 640 + x)];
            const uint32_t b = gGraphics.PixelAt(x, y);
            ++compared;
            for (int shift : {0, 8, 16})
            {
                if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) >
                    kTolerance)
                {
                    ++off;
                    break;
                }
            }
        }
    }
    // Edges of rotated and clipped shapes may fall on other pixels: at most 1 in 100 may differ.
    EXPECT_LE(off * 100, compared) << off << " of " << compared;

    // Additive: destination plus source times its alpha (the background is 25, 51, 76).
    const uint32_t red = gGraphics.PixelAt(340, 340);
    EXPECT_EQ(red >> 16, 255u);
    EXPECT_NEAR(static_cast<int>((red >> 8) & 0xFF), 51, 2);
    const uint32_t blue = gGraphics.PixelAt(400, 340);
    EXPECT_NEAR(static_cast<int>(blue & 0xFF), 76 + 128, 3);
    EXPECT_NEAR(static_cast<int>((blue >> 16) & 0xFF), 25, 2);
}

TEST_F(HardwareSceneTest, LostDisplayIsRecreatedAndTheNextFrameIsRight)
{
    Open(false);
    ASSERT_NE(gGraphics.mDevice, nullptr);
    DrawScene();
    std::vector<uint32_t> before(gGraphics.Pixels(), gGraphics.Pixels() + 640 * 480);

    // The present after a loss fails; the next one makes a new display and context.
    gGraphics.mDisplay.MarkLost();
    gGraphics.BeginFrame();
    gGraphics.EndFrame();
    gGraphics.Present();
    EXPECT_TRUE(gGraphics.IsDisplayLost());
    gGraphics.Present();
    EXPECT_FALSE(gGraphics.IsDisplayLost());
    ASSERT_NE(gGraphics.mDevice, nullptr);
    EXPECT_FALSE(gGraphics.mDevice->IsLost());

    // Textures come back from their CPU pixels: the same scene gives the same picture.
    gGraphics.BeginFrame();
    DrawScene();
    int off = 0;
    for (size_t i = 0; i < before.size(); ++i)
        off += before[i] != gGraphics.Pixels()[i] ? 1 : 0;
    EXPECT_EQ(off, 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, SceneTest,
                         testing::Values(plat::PixelFormat::Xrgb8888, plat::PixelFormat::Rgb565,
                                         plat::PixelFormat::Rgb555));

} // namespace
