// The sprite scene on the 3D device (llvmpipe) against safe mode's 32-bit picture, both on a 640 x 480
// display so they share the 0.8 scale and the pixel grid. The device needs a window made for OpenGL, so
// this drives the graphics device on one without an App. Screenshots of both are written as PNG next to
// the test binary.
#include "engine/graphics/Graphics.h"
#include "engine/graphics/ImageCache.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureSplatter.h"
#include "platform/Window.h"
#include "sprites/SpriteScene.h"
#include "support/GraphicsWindow.h"
#include "support/Scenario.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using sprites_test::Quadrants;
using sprites_test::Solid;
using sprites_test::SpriteScene;
using testing_support::Scenario;

namespace
{

const std::string gShotFolder = std::filesystem::current_path().string();

constexpr int kWidth = 640;
constexpr int kHeight = 480;
// Per channel, as for the graphics scene.
constexpr int kTolerance = 8;

// 8 x 8 cells of distinct opaque colours, each cell x cell texels. At the 0.8 scale 5-texel cells cover
// whole pixels, so point sampling puts every cell on the same pixels in both modes.
Image Cells(int cell)
{
    Image image;
    image.Create(8 * cell, 8 * cell);
    for (int y = 0; y < 8 * cell; ++y)
        for (int x = 0; x < 8 * cell; ++x)
        {
            const uint32_t cx = static_cast<uint32_t>(x / cell);
            const uint32_t cy = static_cast<uint32_t>(y / cell);
            const uint32_t b = (cx + cy) % 2 == 0 ? 0xFFu : 0u;
            *image.GetPixelPtr(x, y) = 0xFF000000u | (cx * 255u / 7u) << 16 | (cy * 255u / 7u) << 8 | b;
        }
    return image;
}

// A physical rectangle of the picture.
struct Area
{
    int x, y, w, h;
    bool Holds(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

// The 1:1 sprites, each drawn plain and, at scale 1.25 so that the device puts every texel on its own
// pixel, centred; all start on whole pixels. Safe mode maps vertices half a pixel away from the display's
// centre, so in the right and bottom halves an edge on a pixel boundary lands one pixel further right and
// down than on the device; in the top-left quarter both modes draw them on the same pixels.
struct CellsCase
{
    float x, y;
    float scale;
    Area area;
    // Where safe mode puts the area's top-left pixel, relative to the device.
    int safeShift;
};
const CellsCase kCells[] = {
    {50, 230, 1.0f, {40, 184, 32, 32}, 0},
    {175, 255, 1.25f, {120, 184, 40, 40}, 0},
    {500, 400, 1.0f, {400, 320, 32, 32}, 1},
    {625, 425, 1.25f, {480, 320, 40, 40}, 1},
};

// Everything the comparison draws beyond the sprite scene: atlas sprites and the 1:1 sprites.
class ExtraSprites
{
public:
    ExtraSprites()
    {
        gGraphics.PushForceSplatter(true);
        mAtlas.Reset(256, 256);
        gGraphics.SetTextureSplatter(&mAtlas);
        mPacked.SetImage(Quadrants(80, 60));
        mPackedSolid.SetImage(Solid(40, 40, 0xC000FFFFu));
        gGraphics.SetTextureSplatter(nullptr);
        gGraphics.PushForceSplatter(false);
        // Safe mode shrinks a picture as it is set and may round its channels down a step; the safe-size
        // copy from the picture cache (as on-demand sprites keep it) goes to the texture as it is.
        Image cells = Cells(5);
        if (gGraphics.mSafeMode)
        {
            cells = Cells(4);
            SetOSIZBlock(cells, 40, 40);
            mCells.mPrescaled = true;
        }
        EXPECT_TRUE(cells.SaveCached("cells.cached"));
        mCells.Load("cells");
    }
    ~ExtraSprites()
    {
        mPacked.Free();
        mPackedSolid.Free();
        mAtlas.ReleaseMe();
    }
    ExtraSprites(const ExtraSprites&) = delete;
    ExtraSprites& operator=(const ExtraSprites&) = delete;

    void Draw()
    {
        mPacked.Draw(300, 300);
        mPackedSolid.DrawRotated(460, 320, 20.0f, 1.0f);
        gGraphics.PushFiltering();
        gGraphics.SetFiltering(false);
        for (const CellsCase& c : kCells)
        {
            if (c.scale == 1.0f)
                mCells.Draw(c.x, c.y);
            else
                mCells.DrawRotated(c.x, c.y, 0.0f, c.scale);
        }
        gGraphics.PopFiltering();
    }

    TextureSplatter mAtlas;
    Sprite mPacked;
    Sprite mPackedSolid;
    Sprite mCells;
};

class SpriteHardwareTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(mGl.Open(kWidth, kHeight)) << plat::VideoError(); }
    void Open(bool safe) { mGl.CreateDisplay(safe); }
    // The sprites are made after the display, in its mode, and let go before the next one.
    std::vector<uint32_t> DrawFrame(const std::string& shot)
    {
        SpriteScene scene;
        ExtraSprites extras;
        const bool ready = scene.mQuads.IsReady() && extras.mPacked.IsReady() &&
                           extras.mPackedSolid.IsReady() && extras.mCells.IsReady();
        EXPECT_TRUE(ready);
        if (!ready)
            return {};
        EXPECT_TRUE(extras.mPacked.mTexture->mInAtlas);
        EXPECT_TRUE(extras.mPackedSolid.mTexture->mInAtlas);
        EXPECT_EQ(extras.mCells.mWidth, 40);
        EXPECT_EQ(extras.mCells.mUV.w * static_cast<float>(extras.mCells.mTexture->mWidth),
                  gGraphics.mSafeMode ? 32.0f : 40.0f);
        gGraphics.BeginFrame();
        gGraphics.Clear(0.1f, 0.2f, 0.3f);
        scene.Draw();
        extras.Draw();
        gGraphics.ResetColor();
        gGraphics.EndFrame();
        gGraphics.Present();
        EXPECT_TRUE(Scenario::Screenshot(gShotFolder + "/" + shot));
        const uint32_t* pixels = gGraphics.Pixels();
        if (pixels == nullptr)
            return {};
        return std::vector<uint32_t>(pixels, pixels + kWidth * kHeight);
    }
    // The program folder, for the picture cache.
    testing_support::TempFolder mFolder;
    testing_support::GraphicsWindow mGl;
};

int ChannelDistance(uint32_t a, uint32_t b)
{
    int most = 0;
    for (int shift : {0, 8, 16})
        most = std::max(
            most, std::abs(static_cast<int>((a >> shift) & 0xFFu) - static_cast<int>((b >> shift) & 0xFFu)));
    return most;
}

uint32_t At(const std::vector<uint32_t>& picture, int x, int y)
{
    return picture[static_cast<size_t>(y * kWidth + x)] & 0xFFFFFFu;
}

// A pixel whose neighbours differ from it: a sprite's edge, a colour boundary.
bool OnEdge(const std::vector<uint32_t>& picture, int x, int y)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (ChannelDistance(At(picture, x, y), At(picture, x + dx, y + dy)) > kTolerance)
                return true;
    return false;
}

TEST_F(SpriteHardwareTest, HardwareModeMatchesSafeModeWithinTolerance)
{
    Open(true);
    ASSERT_TRUE(gGraphics.mSafeMode);
    const std::vector<uint32_t> safe = DrawFrame("sprites_safe.png");
    ASSERT_EQ(safe.size(), static_cast<size_t>(kWidth * kHeight));

    Open(false);
    ASSERT_NE(gGraphics.mDevice, nullptr);
    ASSERT_FALSE(gGraphics.mSafeMode);
    EXPECT_EQ(gGraphics.mScaleWidth, 0.8f);
    EXPECT_EQ(gGraphics.mScaleHeight, 0.8f);
    const std::vector<uint32_t> hardware = DrawFrame("sprites_hardware.png");
    ASSERT_EQ(hardware.size(), safe.size());

    // The 1:1 sprites are exact in both modes; on the device the 1.25-scaled ones show every texel.
    const Image cells = Cells(5);
    for (const CellsCase& c : kCells)
    {
        int unlike = 0;
        int texelsOff = 0;
        for (int y = 0; y < c.area.h; ++y)
            for (int x = 0; x < c.area.w; ++x)
            {
                const uint32_t device = At(hardware, c.area.x + x, c.area.y + y);
                unlike += At(safe, c.area.x + x + c.safeShift, c.area.y + y + c.safeShift) != device ? 1 : 0;
                if (c.scale != 1.0f)
                    texelsOff += (*cells.GetPixelPtr(x, y) & 0xFFFFFFu) != device ? 1 : 0;
            }
        EXPECT_EQ(unlike, 0) << "cells at " << c.x << ", " << c.y;
        EXPECT_EQ(texelsOff, 0) << "cells at " << c.x << ", " << c.y;
    }

    // Everything else within the tolerance. Left out: the black frame safe mode paints round the picture.
    // Edges may differ: safe mode samples the shrunk copy point by point where the device filters the
    // whole picture, and edges on the other half pixel fall on other pixels. At most 1 in 100 may.
    int compared = 0;
    int edges = 0;
    int inside = 0;
    for (int y = 1; y < kHeight - 1; ++y)
        for (int x = 1; x < kWidth - 1; ++x)
        {
            bool cell = false;
            for (const CellsCase& c : kCells)
                cell = cell || c.area.Holds(x - c.safeShift, y - c.safeShift) || c.area.Holds(x, y);
            if (cell)
                continue;
            ++compared;
            if (ChannelDistance(At(safe, x, y), At(hardware, x, y)) <= kTolerance)
                continue;
            if (OnEdge(safe, x, y) || OnEdge(hardware, x, y))
                ++edges;
            else
            {
                if (inside < 10)
                    ADD_FAILURE() << "at " << x << ", " << y << std::hex << " safe 0x" << At(safe, x, y)
                                  << " device 0x" << At(hardware, x, y);
                ++inside;
            }
        }
    EXPECT_EQ(inside, 0);
    EXPECT_LE(edges * 100, compared) << edges << " of " << compared;
}

} // namespace

// A sprite asks for its texture to be clamped: drawn larger with linear filtering, its edge columns show
// only their own colour, never the opposite edge's wrapped round.
TEST_F(SpriteHardwareTest, ScaledSpriteEdgesDoNotBleedOnTheDevice)
{
    Open(false);
    ASSERT_NE(gGraphics.mDevice, nullptr);
    Image halves;
    halves.Create(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            *halves.GetPixelPtr(x, y) = x < 8 ? 0xFFFF0000u : 0xFF0000FFu;
    Sprite sprite;
    sprite.SetImage(halves);
    ASSERT_TRUE(sprite.IsReady());
    ASSERT_FALSE(sprite.mTexture->mInAtlas);
    gGraphics.BeginFrame();
    gGraphics.Clear(0.0f, 0.0f, 0.0f);
    // Four times larger on the display (0.8 x 5): physical columns 288 to 351, rows 208 to 271.
    sprite.DrawRotated(400, 300, 0.0f, 5.0f);
    gGraphics.EndFrame();
    gGraphics.Present();
    EXPECT_TRUE(Scenario::Screenshot(gShotFolder + "/sprite_edges_hardware.png"));
    EXPECT_EQ(gGraphics.mAddressState, 2);
    for (int y = 212; y < 268; y += 5)
    {
        const uint32_t left = gGraphics.PixelAt(288, y);
        const uint32_t right = gGraphics.PixelAt(351, y);
        EXPECT_EQ(left, 0xFF0000u) << "left edge at row " << y << ": 0x" << std::hex << left;
        EXPECT_EQ(right, 0x0000FFu) << "right edge at row " << y << ": 0x" << std::hex << right;
    }
    sprite.Free();
}
