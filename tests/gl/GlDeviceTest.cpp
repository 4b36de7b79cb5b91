// The OpenGL backend on a real context (Mesa's llvmpipe under SDL's offscreen driver).
#include "platform/Device3D.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace plat;

namespace
{

// Width and height of the window, the device's target and the buffers that Read fills. At depends
// on it as the row length.
constexpr int32_t kSize = 64;

// The device receives a bare pointer plus a format code, so the order and size of these members
// must agree with FVF_COLORED. The same holds for the two structs below and their formats.
struct ColoredVertex
{
    float x, y, z;
    uint32_t color;
    float u, v;
};
struct TexturedVertex
{
    float x, y, z, u, v;
};
// These positions are already in target pixels and skip the world and projection matrices. With
// rhw at 1 there is no perspective division to speak of.
struct ScreenVertex
{
    float x, y, z, rhw;
    uint32_t color, specular;
    float u, v;
};

// The engine's 2D projection: logical pixels, y growing downwards.
Matrix4 ScreenOrtho(float w, float h)
{
    // Vectors are rows multiplied from the left, so the offsets sit in row 3. With w and h at 64,
    // x = 64 gives 64 * 2 / 64 - 1 = 1 and y = 64 gives -1, the right and bottom edges; (0, 0)
    // lands at (-1, 1), the top left.
    Matrix4 m;
    m.at(0, 0) = 2 / w;
    m.at(1, 1) = -2 / h;
    m.at(2, 2) = 1.0f / 100;
    m.at(3, 0) = -1;
    m.at(3, 1) = 1;
    return m;
}

// The caller owns the returned surface and must Release it. The checks are EXPECT and not ASSERT
// because a fatal assertion cannot be used in a function that returns a value.
Surface* MakeTexture(int32_t w, int32_t h, const std::vector<uint32_t>& texels)
{
    SurfaceDesc want;
    want.flags = DDSD_WIDTH | DDSD_HEIGHT;
    want.width = w;
    want.height = h;
    Surface* s = nullptr;
    EXPECT_EQ(CreateSurface(want, PixelFormat::Argb8888, &s), DD_OK);
    void* p = nullptr;
    EXPECT_EQ(s->Lock(&p, DDLOCK_WAIT), DD_OK);
    for (int32_t y = 0; y < h; ++y)
    {
        // Rows are copied one at a time because the surface's pitch may be larger than w * 4
        // bytes, while the source texels are packed.
        std::memcpy(static_cast<uint8_t*>(p) + static_cast<size_t>(y * s->Desc().pitch),
                    &texels[static_cast<size_t>(y * w)], static_cast<size_t>(w) * 4);
    }
    s->Unlock();
    return s;
}

// The pixels are written as one unbroken run, so the pitch must equal width * 4 and the surface
// must have 32-bit pixels. Going through Lock and Unlock is what lets the device notice the
// change.
void FillTexture(Surface* s, uint32_t argb)
{
    void* p = nullptr;
    ASSERT_EQ(s->Lock(&p, DDLOCK_WAIT), DD_OK);
    for (int32_t i = 0; i < s->Desc().width * s->Desc().height; ++i)
    {
        static_cast<uint32_t*>(p)[i] = argb;
    }
    s->Unlock();
}

// Compares blue, green and red, each on its own, and ignores alpha because the shift stops before
// 24. Small differences are allowed where blending rounds.
bool Near(uint32_t got, uint32_t want, int tolerance)
{
    for (int shift = 0; shift < 24; shift += 8)
    {
        const int a = static_cast<int>((got >> shift) & 0xFF);
        const int b = static_cast<int>((want >> shift) & 0xFF);
        if (std::abs(a - b) > tolerance)
        {
            return false;
        }
    }
    return true;
}

std::string Hex(uint32_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08x", v);
    return text;
}

// Fixture with one OpenGL window and one device, put into the engine's 2D state before the test
// body runs. The device is dropped before its window and the window before video. Teardown also
// follows a failed SetUp, so either of them may be absent.
class GlDevice : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(InitVideo()) << VideoError();
        WindowOptions options;
        options.width = kSize;
        options.height = kSize;
        options.openGL = true;
        mWindow = CreateTopLevelWindow(options, nullptr);
        ASSERT_NE(mWindow, WindowHandle::None) << VideoError();
        std::string error;
        mDevice = Device3D::CreateGl(mWindow, kSize, kSize, error);
        ASSERT_NE(mDevice, nullptr) << error;
        Enter2D();
    }

    void TearDown() override
    {
        mDevice.reset();
        if (mWindow != WindowHandle::None)
        {
            DestroyWindow(mWindow);
        }
        ShutdownVideo();
    }

    // The states the engine's 2D drawing sets.
    void Enter2D()
    {
        Device3D& d = *mDevice;
        d.SetRenderState(RS_CULLMODE, CULL_NONE);
        d.SetRenderState(RS_ZENABLE, 0);
        // With lighting on, white ambient light and the material as colour source, a vertex takes
        // the material's colour. Tests that want the vertex's own colour turn lighting off again.
        d.SetRenderState(RS_LIGHTING, 1);
        d.SetRenderState(RS_AMBIENT, 0xFFFFFFFF);
        d.SetRenderState(RS_COLORVERTEX, 1);
        d.SetRenderState(RS_DIFFUSEMATERIALSOURCE, MCS_MATERIAL);
        d.SetRenderState(RS_AMBIENTMATERIALSOURCE, MCS_MATERIAL);
        // Just the blend factors are set here. Blending itself is switched by the tests that need
        // it through RS_ALPHABLENDENABLE.
        d.SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
        d.SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
        d.SetTextureStageState(0, TSS_ALPHAOP, TOP_MODULATE);
        d.SetTransform(TRANSFORM_PROJECTION, ScreenOrtho(kSize, kSize));
    }

    // Both colours are set alike because Direct3D lighting takes the lit colour from the ambient
    // part under ambient light, but the alpha from the diffuse part.
    void Material(float r, float g, float b, float a)
    {
        Material3D m;
        m.diffuse = {r, g, b, a};
        m.ambient = {r, g, b, a};
        mDevice->SetMaterial(m);
    }

    // A quad from (x0, y0) to (x1, y1) with texture corners (0, 0)-(u1, v1) in the given format.
    void Quad(uint32_t fvf, uint32_t type, float x0, float y0, float x1, float y1, uint32_t color,
              float u1 = 1, float v1 = 1)
    {
        // Strip order, or perimeter order for a fan.
        float xs[4] = {x0, x1, x0, x1};
        float ys[4] = {y0, y0, y1, y1};
        float us[4] = {0, u1, 0, u1};
        float vs[4] = {0, 0, v1, v1};
        // A strip goes top left, top right, bottom left, bottom right; a fan needs the last two
        // exchanged to walk round the edge. Without this the fan's two triangles would overlap and
        // leave part of the quad empty.
        if (type == PRIM_TRIANGLEFAN)
        {
            std::swap(xs[2], xs[3]);
            std::swap(us[2], us[3]);
            std::swap(ys[2], ys[3]);
            std::swap(vs[2], vs[3]);
        }
        // The textured format carries no colour, so the color argument has no effect there. Any
        // code other than the first two is drawn with screen vertices. The assertions inside leave
        // this helper, not the test that called it.
        if (fvf == FVF_COLORED)
        {
            ColoredVertex v[4];
            for (int i = 0; i < 4; ++i)
            {
                v[i] = {xs[i], ys[i], 0.5f, color, us[i], vs[i]};
            }
            ASSERT_EQ(mDevice->DrawPrimitive(type, fvf, v, 4), DD_OK);
        }
        else if (fvf == FVF_TEXTURED)
        {
            TexturedVertex v[4];
            for (int i = 0; i < 4; ++i)
            {
                v[i] = {xs[i], ys[i], 0.5f, us[i], vs[i]};
            }
            ASSERT_EQ(mDevice->DrawPrimitive(type, fvf, v, 4), DD_OK);
        }
        else
        {
            ScreenVertex v[4];
            for (int i = 0; i < 4; ++i)
            {
                v[i] = {xs[i], ys[i], 0.5f, 1, color, 0, us[i], vs[i]};
            }
            ASSERT_EQ(mDevice->DrawPrimitive(type, fvf, v, 4), DD_OK);
        }
    }

    // Reads the whole target with row 0 at the top. Draws still waiting in a batch are carried out
    // for it, which is why the batching tests count submissions after a Read.
    std::vector<uint32_t> Read()
    {
        std::vector<uint32_t> pixels(kSize * kSize);
        EXPECT_EQ(mDevice->ReadPixels(nullptr, pixels.data(), kSize * 4), DD_OK);
        return pixels;
    }
    uint32_t At(const std::vector<uint32_t>& p, int x, int y)
    {
        return p[static_cast<size_t>(y * kSize + x)];
    }

    WindowHandle mWindow = WindowHandle::None;
    std::unique_ptr<Device3D> mDevice;
};

// OpenGL counts rows from the bottom, so a flipped read or present is easy to get wrong. Bands of
// different colour at the top and bottom make either visible.
TEST_F(GlDevice, ReportsItselfAndReadsRowsTopFirst)
{
    EXPECT_FALSE(mDevice->Facts().description.empty());
    EXPECT_GE(mDevice->Facts().maxTextureWidth, 1024);
    EXPECT_EQ(mDevice->Facts().maxTextureAspect, static_cast<uint32_t>(mDevice->Facts().maxTextureWidth));
    EXPECT_GT(mDevice->Facts().freeVideoMemory, 0u);
    // Textures are kept as 32-bit ARGB.
    std::vector<SurfaceDesc> formats;
    ASSERT_EQ(mDevice->GetTextureFormats(formats), DD_OK);
    ASSERT_EQ(formats.size(), 1u);
    EXPECT_EQ(formats[0].bitCount, 32u);
    EXPECT_EQ(formats[0].alphaMask, 0xFF000000u);
    EXPECT_EQ(formats[0].redMask, 0x00FF0000u);
    EXPECT_EQ(formats[0].greenMask, 0x0000FF00u);
    EXPECT_EQ(formats[0].blueMask, 0x000000FFu);
    EXPECT_EQ(mDevice->SetRenderTarget(), DD_OK);

    mDevice->Clear(0xFF000000u, 1, 0);
    Viewport3D top;
    top.width = kSize;
    top.height = 4;
    // The viewport limits Clear too, so the blue reaches rows 0 to 3 and leaves the black below.
    // It must be set back to the full target before the quad, or the quad would be squeezed into
    // those four rows.
    ASSERT_EQ(mDevice->SetViewport(top), DD_OK);
    mDevice->Clear(0xFF0000FFu, 1, 0); // only the viewport
    Viewport3D all;
    all.width = kSize;
    all.height = kSize;
    mDevice->SetViewport(all);
    mDevice->SetRenderState(RS_LIGHTING, 0);
    Quad(FVF_COLORED, PRIM_TRIANGLESTRIP, 0, 60, 64, 64, 0xFFFF0000u);
    // Expected are blue in rows 0 to 3, black in 4 to 59 and red in 60 to 63. Both sides of each
    // border are sampled to catch a shift by one row.
    const std::vector<uint32_t> p = Read();
    EXPECT_EQ(At(p, 10, 0) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(At(p, 10, 3) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(At(p, 10, 4) & 0xFFFFFF, 0u);
    EXPECT_EQ(At(p, 10, 59) & 0xFFFFFF, 0u);
    EXPECT_EQ(At(p, 10, 60) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(At(p, 10, 63) & 0xFFFFFF, 0xFF0000u);
    // A part read lands at the caller's row 0.
    uint32_t corner[4];
    // Right and bottom are exclusive, so this is the 2 x 2 block in the last corner. Its pitch of
    // 8 bytes is two pixels, exactly filling the four-element buffer.
    const SurfaceRect rect{62, 62, 64, 64};
    ASSERT_EQ(mDevice->ReadPixels(&rect, corner, 8), DD_OK);
    EXPECT_EQ(corner[0] & 0xFFFFFF, 0xFF0000u);

    // The window is given the target the same way up.
    mDevice->CaptureWindow(true);
    ASSERT_EQ(mDevice->Present(), DD_OK);
    std::vector<uint32_t> shown;
    int32_t w = 0;
    int32_t h = 0;
    ASSERT_EQ(mDevice->ReadWindowPixels(shown, w, h), DD_OK);
    ASSERT_EQ(w, kSize);
    ASSERT_EQ(h, kSize);
    // Differences are counted and checked once, so a flipped picture gives one message with a top
    // and a bottom sample instead of thousands. Alpha is masked out of the comparison.
    int differ = 0;
    for (size_t i = 0; i < shown.size(); ++i)
    {
        differ += (shown[i] & 0xFFFFFF) != (p[i] & 0xFFFFFF);
    }
    EXPECT_EQ(differ, 0) << "top row " << Hex(shown[10]) << ", bottom row " << Hex(shown[63 * kSize + 10]);
}

struct BlendCase
{
    const char* name;
    uint32_t src, dst;
};

// Three vertex formats, two primitive types and three blends make 18 runs, each beginning with its
// own clear. A quad from 8 to 24 must cover pixels 8 to 23 in all of them, including the screen
// format that bypasses the projection.
TEST_F(GlDevice, StripsAndFansInEachFormatBlendAsAskedAndCoverTheirPixels)
{
    const uint32_t fvfs[] = {FVF_COLORED, FVF_TEXTURED, FVF_SCREEN};
    const uint32_t types[] = {PRIM_TRIANGLESTRIP, PRIM_TRIANGLEFAN};
    const BlendCase blends[] = {{"alpha", BLEND_SRCALPHA, BLEND_INVSRCALPHA},
                                {"additive", BLEND_SRCALPHA, BLEND_ONE},
                                {"copy", BLEND_ONE, BLEND_ZERO}};
    const int background = 0x40;
    const int r = 200, g = 100, b = 0, a = 128;
    for (uint32_t fvf : fvfs)
    {
        for (uint32_t type : types)
        {
            for (const BlendCase& blend : blends)
            {
                const std::string what =
                    Hex(fvf) + " " + (type == PRIM_TRIANGLEFAN ? "fan " : "strip ") + blend.name;
                mDevice->Clear(0xFF404040u, 1, 0);
                mDevice->SetRenderState(RS_ALPHABLENDENABLE, 1);
                mDevice->SetRenderState(RS_SRCBLEND, blend.src);
                mDevice->SetRenderState(RS_DESTBLEND, blend.dst);
                // The untextured formats take their colour from the vertex, the textured one from the
                // material under the white ambient light.
                mDevice->SetRenderState(RS_LIGHTING, fvf == FVF_TEXTURED ? 1 : 0);
                Material(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
                Quad(fvf, type, 8, 8, 24, 24, static_cast<uint32_t>(a << 24 | r << 16 | g << 8 | b));
                const float fa = a / 255.0f;
                // Repeats the blend on the CPU. For red 200 with alpha 128 over 64: "alpha" gives
                // 100.4 + 31.9 = 132, "additive" gives 100.4 + 64 = 164, and "copy" keeps 200
                // because the source is not scaled by alpha there.
                auto mix = [&](int c)
                {
                    float v = blend.dst == BLEND_ZERO  ? c
                              : blend.dst == BLEND_ONE ? c * fa + background
                                                       : c * fa + background * (1 - fa);
                    return static_cast<uint32_t>(std::min(255.0f, v + 0.5f));
                };
                const uint32_t want = mix(r) << 16 | mix(g) << 8 | mix(b);
                const std::vector<uint32_t> p = Read();
                // Some samples lie on the shared diagonal of the two triangles: (8, 23) and (23,
                // 8) for the strip, (8, 8) and (23, 23) for the fan. A pixel drawn by both
                // triangles would be blended twice and miss the expected value.
                for (int y : {8, 16, 23})
                {
                    for (int x : {8, 16, 23})
                    {
                        EXPECT_TRUE(Near(At(p, x, y), want, 2)) << what << " at " << x << "," << y << ": "
                                                                << Hex(At(p, x, y)) << " want " << Hex(want);
                    }
                }
                // Pixels 7 and 24 are the first ones outside the quad on each side, and must still
                // hold the background exactly.
                for (int xy : {7, 24})
                {
                    EXPECT_EQ(At(p, xy, 16) & 0xFFFFFF, 0x404040u) << what << " outside at x " << xy;
                    EXPECT_EQ(At(p, 16, xy) & 0xFFFFFF, 0x404040u) << what << " outside at y " << xy;
                }
            }
        }
    }
}

TEST_F(GlDevice, OneToOnePointSpritesReproduceTheirTexelsExactly)
{
    std::vector<uint32_t> texels(16 * 16);
    for (size_t i = 0; i < texels.size(); ++i)
    {
        // The multiplier is odd, so the 256 indices give 256 different 24-bit colours. A picture
        // shifted by a single texel then shows up as wrong pixels instead of matching by chance.
        texels[i] = 0xFF000000u | static_cast<uint32_t>((i * 2654435761u) & 0xFFFFFF);
    }
    Surface* texture = MakeTexture(16, 16, texels);
    mDevice->SetTexture(0, texture);
    // Point filtering, blending off and a white vertex colour leave nothing that could alter a
    // texel on its way to the target, so the comparison below needs no tolerance.
    mDevice->SetTextureStageState(0, TSS_MAGFILTER, TFILTER_POINT);
    mDevice->SetTextureStageState(0, TSS_MINFILTER, TFILTER_POINT);
    mDevice->SetRenderState(RS_ALPHABLENDENABLE, 0);
    mDevice->SetRenderState(RS_LIGHTING, 0);
    struct Place
    {
        uint32_t fvf;
        float x, y;
    };
    // Places in the middle, at the upper edge and at the left edge are tried, the last with
    // vertices that skip the projection. Each 16-pixel square fits inside the 64-pixel target.
    for (const Place& at : {Place{FVF_COLORED, 5, 7}, Place{FVF_COLORED, 40, 0}, Place{FVF_SCREEN, 0, 30}})
    {
        mDevice->Clear(0xFF000000u, 1, 0);
        Quad(at.fvf, PRIM_TRIANGLESTRIP, at.x, at.y, at.x + 16, at.y + 16, 0xFFFFFFFFu);
        const std::vector<uint32_t> p = Read();
        int wrong = 0;
        for (int y = 0; y < 16; ++y)
        {
            for (int x = 0; x < 16; ++x)
            {
                wrong += (At(p, static_cast<int>(at.x) + x, static_cast<int>(at.y) + y) & 0xFFFFFF) !=
                         (texels[static_cast<size_t>(y * 16 + x)] & 0xFFFFFF);
            }
        }
        EXPECT_EQ(wrong, 0) << Hex(at.fvf) << " at " << at.x << "," << at.y;
    }
    // The device is told to drop the texture before the test gives up its own reference to the
    // surface.
    mDevice->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(GlDevice, PointFilteringKeepsTexelsSharpAndLinearBlendsThem)
{
    // A checkerboard: black and white on the upper row, white and black on the lower.
    Surface* texture = MakeTexture(2, 2, {0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF000000u});
    mDevice->SetTexture(0, texture);
    mDevice->SetRenderState(RS_LIGHTING, 0);
    // Clamping keeps the opposite edge out of the linear samples. With wrapping, pixels near the
    // border of the quad would mix in texels from the far side.
    mDevice->SetTextureStageState(0, TSS_ADDRESS, TADDRESS_CLAMP);
    for (uint32_t filter : {TFILTER_POINT, TFILTER_LINEAR})
    {
        mDevice->SetTextureStageState(0, TSS_MAGFILTER, filter);
        mDevice->SetTextureStageState(0, TSS_MINFILTER, filter);
        Quad(FVF_COLORED, PRIM_TRIANGLESTRIP, 0, 0, 32, 32, 0xFFFFFFFFu);
        const std::vector<uint32_t> p = Read();
        // Each texel spans 16 pixels. The centre of pixel 15 is 15.5 / 16 = 0.97 texels in, still
        // inside the black one for point filtering. Linear filtering measures from texel centres
        // at 0.5 and 1.5 and so takes about 47 percent white, near 0x78, well within the bounds
        // below.
        const uint32_t middle = At(p, 15, 8) & 0xFF; // just left of the texel border on the top row
        if (filter == TFILTER_POINT)
        {
            EXPECT_EQ(middle, 0u);
            EXPECT_EQ(At(p, 16, 8) & 0xFF, 0xFFu);
        }
        else
        {
            EXPECT_GT(middle, 0x40u);
            EXPECT_LT(middle, 0xC0u);
        }
    }
    mDevice->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(GlDevice, TexturedQuadsAreTintedByTheMaterialAndCutByWorldSpaceClipPlanes)
{
    Surface* texture = MakeTexture(4, 4, std::vector<uint32_t>(16, 0xFFFFFFFFu));
    mDevice->Clear(0xFF000000u, 1, 0);
    mDevice->SetTexture(0, texture);
    mDevice->SetRenderState(RS_ALPHABLENDENABLE, 1);
    // A white texel times this colour is (1, 0.5, 0); at half opacity over black that becomes 128,
    // 64 and 0, the 0x804000 expected below.
    Material(1, 0.5f, 0, 0.5f);
    // Moved right by 8 in world space; the plane keeps x <= 20 of the world.
    Matrix4 world;
    world.at(3, 0) = 8;
    mDevice->SetTransform(TRANSFORM_WORLD, world);
    // A point is kept while -x + 20 is not negative. The quad spans 0 to 16 and the world moves it
    // to 8 to 24, so pixels 8 to 19 remain. Were the plane applied before the move, the cut would
    // fall at 28 and pixel 21 would be drawn.
    ASSERT_EQ(mDevice->SetClipPlane(0, {-1, 0, 0, 20}), DD_OK);
    mDevice->SetRenderState(RS_CLIPPLANEENABLE, 1);
    Quad(FVF_TEXTURED, PRIM_TRIANGLESTRIP, 0, 0, 16, 8, 0);
    mDevice->SetRenderState(RS_CLIPPLANEENABLE, 0);
    mDevice->SetTransform(TRANSFORM_WORLD, Matrix4());
    const std::vector<uint32_t> p = Read();
    // Pixel 7 lies inside the quad's own coordinates but outside its moved place, so finding it
    // black proves that the world matrix was applied.
    EXPECT_EQ(At(p, 7, 4) & 0xFFFFFF, 0u);
    EXPECT_TRUE(Near(At(p, 8, 4), 0x804000u, 1)) << Hex(At(p, 8, 4));
    EXPECT_TRUE(Near(At(p, 19, 4), 0x804000u, 1)) << Hex(At(p, 19, 4));
    EXPECT_EQ(At(p, 21, 4) & 0xFFFFFF, 0u);
    mDevice->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(GlDevice, SixteenBitTexturesAreWidenedOnUpload)
{
    SurfaceDesc want;
    want.flags = DDSD_WIDTH | DDSD_HEIGHT;
    want.width = 2;
    want.height = 1;
    for (PixelFormat format : {PixelFormat::Rgb565, PixelFormat::Rgb555})
    {
        Surface* texture = nullptr;
        ASSERT_EQ(CreateSurface(want, format, &texture), DD_OK);
        // Magenta fills red and blue completely in both 16-bit layouts. Each 5-bit 31 must arrive
        // as 255 in the target, not as 248.
        ASSERT_EQ(texture->Fill(PackRgb(texture->Desc(), 255, 0, 255), nullptr), DD_OK);
        mDevice->SetTexture(0, texture);
        mDevice->SetRenderState(RS_LIGHTING, 0);
        Quad(FVF_COLORED, PRIM_TRIANGLESTRIP, 0, 0, 8, 8, 0xFFFFFFFFu);
        EXPECT_EQ(Read()[4 * kSize + 4] & 0xFFFFFF, 0xFF00FFu);
        mDevice->SetTexture(0, nullptr);
        texture->Release();
    }
}

TEST_F(GlDevice, ChangedPixelsAreUploadedBeforeTheNextDrawEvenWhileBound)
{
    Surface* texture = MakeTexture(4, 4, std::vector<uint32_t>(16, 0xFFFF0000u));
    mDevice->SetTexture(0, texture);
    mDevice->SetRenderState(RS_LIGHTING, 0);
    Quad(FVF_COLORED, PRIM_TRIANGLESTRIP, 0, 0, 8, 8, 0xFFFFFFFFu);
    Quad(FVF_COLORED, PRIM_TRIANGLESTRIP, 8, 0, 16, 8, 0xFFFFFFFFu);
    // Two draws with unchanged pixels share one upload.
    EXPECT_EQ(mDevice->Stats().uploads, 1u);
    // The texture stays bound and SetTexture is not called again. The device therefore has to look
    // for changed pixels at each draw and not just when a texture is bound.
    FillTexture(texture, 0xFF00FF00u);
    Quad(FVF_COLORED, PRIM_TRIANGLESTRIP, 16, 0, 24, 8, 0xFFFFFFFFu);
    EXPECT_EQ(mDevice->Stats().uploads, 2u);
    const std::vector<uint32_t> p = Read();
    // The first quad was drawn from the old pixels and must stay red after the second upload.
    EXPECT_EQ(At(p, 4, 4) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(At(p, 20, 4) & 0xFFFFFF, 0x00FF00u);
    mDevice->SetTexture(0, nullptr);
    texture->Release();
}

// A draw must neither wait for the writer nor take half-written pixels. It goes on with the copy
// uploaded last, and the new pixels follow with the first draw after the Unlock.
TEST_F(GlDevice, ATextureAnotherThreadIsWritingKeepsItsLastUploadUntilTheWriterUnlocks)
{
    Surface* texture = MakeTexture(4, 4, std::vector<uint32_t>(16, 0xFFFF0000u));
    mDevice->SetTexture(0, texture);
    mDevice->SetRenderState(RS_LIGHTING, 0);
    Quad(FVF_COLORED, PRIM_TRIANGLESTRIP, 0, 0, 8, 8, 0xFFFFFFFFu);
    ASSERT_EQ(mDevice->Stats().uploads, 1u);

    std::mutex m;
    std::condition_variable cv;
    // The handshake between the threads, guarded by m: 1 means the loader has written its pixels
    // and still holds the surface's lock, 2 means it may unlock.
    int step = 0;
    std::thread loader(
        [&]
        {
            void* p = nullptr;
            ASSERT_EQ(texture->Lock(&p, DDLOCK_WAIT), DD_OK);
            for (int i = 0; i < 16; ++i)
            {
                static_cast<uint32_t*>(p)[i] = 0xFF00FF00u;
            }
            std::unique_lock<std::mutex> lock(m);
            step = 1;
            cv.notify_all();
            // The surface stays locked through this wait, which is the situation under test. The
            // wait releases m, so the main thread can run its draw and later set step to 2.
            cv.wait(lock, [&] { return step == 2; });
            texture->Unlock();
        });
    {
        std::unique_lock<std::mutex> lock(m);
        // The predicate covers the case where the loader has already set step and notified before
        // this wait begins.
        cv.wait(lock, [&] { return step == 1; });
    }
    texture->MarkChanged(); // as a writer through Memory would
    // The change mark alone would call for an upload, but the surface is still locked by the
    // loader. The count stays at 1 and the quad comes out red.
    Quad(FVF_COLORED, PRIM_TRIANGLESTRIP, 8, 0, 16, 8, 0xFFFFFFFFu);
    EXPECT_EQ(mDevice->Stats().uploads, 1u);
    EXPECT_EQ(Read()[4 * kSize + 12] & 0xFFFFFF, 0xFF0000u);
    {
        std::lock_guard<std::mutex> lock(m);
        // Changed while holding m, so the loader cannot miss it between testing its predicate and
        // going to sleep.
        step = 2;
    }
    cv.notify_all();
    // Joining guarantees that the loader's Unlock has happened before the next draw, which must
    // then upload the green pixels.
    loader.join();
    Quad(FVF_COLORED, PRIM_TRIANGLESTRIP, 16, 0, 24, 8, 0xFFFFFFFFu);
    EXPECT_EQ(mDevice->Stats().uploads, 2u);
    EXPECT_EQ(Read()[4 * kSize + 20] & 0xFFFFFF, 0x00FF00u);
    mDevice->SetTexture(0, nullptr);
    texture->Release();
}

// With batching on, draws are collected before they reach OpenGL. Writing to a texture that
// waiting draws use must not change what those draws show.
TEST_F(GlDevice, BatchedDrawsKeepTheirOrderAndThePixelsTheySaw)
{
    mDevice->SetBatching(true);
    Surface* texture = MakeTexture(4, 4, std::vector<uint32_t>(16, 0xFFFF0000u));
    mDevice->SetTexture(0, texture);
    mDevice->SetRenderState(RS_LIGHTING, 0);
    mDevice->Clear(0xFF000000u, 1, 0);
    const uint64_t before = mDevice->Stats().submits;
    Quad(FVF_COLORED, PRIM_TRIANGLESTRIP, 0, 0, 8, 8, 0xFFFFFFFFu);
    // Same texture and states as the quad before it, so the two can share a submission. They
    // overlap in columns 4 to 7, where the later one must win.
    Quad(FVF_COLORED, PRIM_TRIANGLESTRIP, 4, 0, 12, 8, 0xFF0000FFu); // overlaps the first
    FillTexture(texture, 0xFF00FF00u);
    Quad(FVF_COLORED, PRIM_TRIANGLESTRIP, 16, 0, 24, 8, 0xFFFFFFFFu);
    // Reading comes before the submission count, since the last batch is still waiting until then.
    // The first two quads make one submission and the third, which needs the new upload, makes the
    // second.
    const std::vector<uint32_t> p = Read();
    EXPECT_EQ(mDevice->Stats().submits - before, 2u);
    EXPECT_EQ(At(p, 2, 4) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(At(p, 6, 4) & 0xFFFFFF, 0u); // red texture times blue vertex
    EXPECT_EQ(At(p, 20, 4) & 0xFFFFFF, 0x00FF00u);
    mDevice->SetTexture(0, nullptr);
    texture->Release();
}

// A draw joins an earlier submission of its state only past draws that touch none of its pixels: draws taking
// turns between two textures, translucent where they overlap, turned, in each vertex format and through a
// moved world, come out as drawn one at a time, in fewer submissions.
TEST_F(GlDevice, DrawsJoinEarlierSubmissionsOnlyPastDrawsThatTouchNoneOfTheirPixels)
{
    mDevice->SetRenderState(RS_LIGHTING, 0);
    mDevice->SetRenderState(RS_ALPHABLENDENABLE, 1);
    mDevice->SetTextureStageState(0, TSS_MAGFILTER, TFILTER_LINEAR);
    mDevice->SetTextureStageState(0, TSS_MINFILTER, TFILTER_LINEAR);
    Surface* textures[2] = {MakeTexture(2, 2, {0xFFFF0000u, 0x80FF8000u, 0xC0FFFF00u, 0x40FF00FFu}),
                            MakeTexture(2, 2, {0x8000FF00u, 0xFF00FFFFu, 0x400000FFu, 0xE0FFFFFFu})};
    // A square of half-width half around (cx, cy), rotated by turn radians. The entries are meant
    // to be read as positions on the target after the world has moved them.
    struct Draw
    {
        int texture;
        uint32_t fvf;
        float cx, cy, half, turn;
        float worldX; // moves the world (colored vertices only)
        uint32_t color;
    };
    const uint32_t C = FVF_COLORED, S = FVF_SCREEN;
    std::vector<Draw> draws = {
        // Apart, taking turns: the third joins the first, the fourth the second.
        {0, C, 4, 4, 4, 0, 0, 0xC0FFFFFFu},
        {1, C, 14, 4, 4, 0, 0, 0xC0FFFFFFu},
        {0, C, 24, 4, 4, 0, 0, 0xC0FFFFFFu},
        {1, C, 34, 4, 4, 0, 0, 0xC0FFFFFFu},
        // Over the fourth: after it.
        {0, C, 38, 8, 4, 0, 0, 0xA0FF80FFu},
        // Apart from the fifth: joins the second and fourth.
        {1, C, 4, 14, 4, 0, 0, 0x90FFFFFFu},
        // Turned, in both formats and through a moved world, some over others.
        {0, C, 6, 30, 5, 0.6f, 10, 0xB0FFFFFFu},
        {1, C, 26, 30, 5, 0.2f, 0, 0xB0FFFFFFu},
        {0, C, 34, 30, 5, 1.1f, 0, 0x80FFFFFFu},
        {1, S, 42, 30, 5, 0.9f, 0, 0xC080FF80u},
        {0, S, 50, 30, 5, 0.3f, 0, 0x70FFFFFFu},
        {1, S, 46, 34, 5, 0.0f, 0, 0xD0FFFFFFu},
        {0, C, 44, 40, 6, 0.7f, 0, 0x60FFFFFFu},
        {1, C, 20, 52, 8, 0.4f, 0, 0xFFFFFFFFu},
        {0, S, 28, 52, 8, 0.8f, 0, 0x90FFFFFFu},
    };
    // A chain, each over the one before: more batches than the device keeps open.
    const size_t turned = draws.size();
    // Neighbours are one pixel apart and six pixels wide, and their textures alternate. Each
    // square therefore covers part of the one before it, which has another texture, so it cannot
    // move to an earlier batch past it.
    for (int i = 0; i < 24; ++i)
    {
        draws.push_back({i % 2, C, 40.0f + i, 52.0f + (i % 3), 3, 0, 0, 0xA0FFFFFFu});
    }
    const auto drawAll = [&](size_t from, size_t to)
    {
        for (size_t i = from; i < to; ++i)
        {
            const Draw& d = draws[i];
            mDevice->SetTexture(0, textures[d.texture]);
            Matrix4 world;
            world.at(3, 0) = d.worldX;
            mDevice->SetTransform(TRANSFORM_WORLD, world);
            const float dx[4] = {-d.half, d.half, -d.half, d.half};
            const float dy[4] = {-d.half, -d.half, d.half, d.half};
            const float us[4] = {0, 1, 0, 1};
            const float vs[4] = {0, 0, 1, 1};
            ColoredVertex colored[4];
            ScreenVertex screen[4];
            for (int k = 0; k < 4; ++k)
            {
                // The rotated corner is placed worldX to the left, and the world matrix moves it
                // back. With cx = 6 and worldX = 10 the vertices lie around -4 and are drawn
                // around 6. Testing overlap on the untransformed vertices would look in the wrong
                // place.
                const float x = d.cx - d.worldX + dx[k] * std::cos(d.turn) - dy[k] * std::sin(d.turn);
                const float y = d.cy + dx[k] * std::sin(d.turn) + dy[k] * std::cos(d.turn);
                colored[k] = {x, y, 0.5f, d.color, us[k], vs[k]};
                // Screen vertices ignore the world matrix, so the entries that use them keep
                // worldX at 0.
                screen[k] = {x, y, 0.5f, 1, d.color, 0, us[k], vs[k]};
            }
            ASSERT_EQ(mDevice->DrawPrimitive(PRIM_TRIANGLESTRIP, d.fvf,
                                             d.fvf == S ? static_cast<const void*>(screen) : colored, 4),
                      DD_OK);
        }
        mDevice->SetTransform(TRANSFORM_WORLD, Matrix4{});
    };

    // The reference picture: each draw is carried out by itself, in the order of the list.
    mDevice->SetBatching(false);
    mDevice->Clear(0xFF404040u, 1, 0);
    drawAll(0, draws.size());
    const std::vector<uint32_t> alone = Read();

    mDevice->SetBatching(true);
    mDevice->Clear(0xFF404040u, 1, 0);
    const uint64_t before = mDevice->Stats().submits;
    drawAll(0, 6);
    Read();
    // The six draws become three submissions: the first and third, then the second, fourth and
    // sixth, then the fifth alone. The fifth shares the first one's texture but overlaps the
    // fourth in columns 34 to 37, so it may not be moved ahead of it.
    EXPECT_EQ(mDevice->Stats().submits - before, 3u);
    drawAll(6, turned);
    Read();
    // The total so far, including the three from above, must stay below the 15 draws made. No
    // exact number is demanded for the turned squares.
    EXPECT_LT(mDevice->Stats().submits - before, turned);
    drawAll(turned, draws.size());
    const std::vector<uint32_t> joined = Read();
    int differ = 0;
    for (size_t i = 0; i < alone.size(); ++i)
    {
        // All four channels are compared with no tolerance. The squares are translucent, so a
        // swapped pair would leave a different mixture where they overlap.
        differ += joined[i] != alone[i];
    }
    EXPECT_EQ(differ, 0);
    mDevice->SetTexture(0, nullptr);
    for (Surface* t : textures)
    {
        t->Release();
    }
}

// Held scenes are done in batches like any others: when a scene stops repeating the last one, the held
// draws are joined only where their states were the same, so each keeps its own texture.
TEST_F(GlDevice, HeldDrawsDoneInBatchesKeepEachDrawsTexture)
{
    mDevice->SetBatching(true);
    mDevice->SetRenderState(RS_LIGHTING, 0);
    Surface* red = MakeTexture(4, 4, std::vector<uint32_t>(16, 0xFFFF0000u));
    Surface* green = MakeTexture(4, 4, std::vector<uint32_t>(16, 0xFF00FF00u));
    // Plays one whole scene, starting with a clear. The extra quad comes after the green one with
    // no texture change, so it takes the green texture too. The texture is unbound at the end so
    // that each scene starts from the same state.
    const auto scene = [&](bool more)
    {
        ASSERT_EQ(mDevice->BeginScene(), DD_OK);
        mDevice->Clear(0xFF000000u, 1, 0);
        mDevice->SetTexture(0, red);
        Quad(FVF_COLORED, PRIM_TRIANGLESTRIP, 0, 0, 8, 8, 0xFFFFFFFFu);
        mDevice->SetTexture(0, green);
        Quad(FVF_COLORED, PRIM_TRIANGLESTRIP, 16, 0, 24, 8, 0xFFFFFFFFu);
        if (more)
            Quad(FVF_COLORED, PRIM_TRIANGLESTRIP, 32, 0, 40, 8, 0xFFFFFFFFu);
        mDevice->SetTexture(0, nullptr);
        ASSERT_EQ(mDevice->EndScene(), DD_OK);
    };
    scene(false);
    const uint64_t submits = mDevice->Stats().submits;
    // An exact repeat of the scene before is skipped as a whole: the picture is already in the
    // target and the submission count does not move.
    scene(false);
    EXPECT_TRUE(mDevice->LastSceneSkipped());
    EXPECT_EQ(mDevice->Stats().submits, submits);
    // This scene matches the last one through its second quad and then goes on. The draws held
    // back up to that point have to be carried out after all, the red one with red and the green
    // one with green, even though the texture bound by then is green.
    scene(true);
    EXPECT_FALSE(mDevice->LastSceneSkipped());
    const std::vector<uint32_t> p = Read();
    EXPECT_EQ(At(p, 4, 4) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(At(p, 20, 4) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(At(p, 36, 4) & 0xFFFFFF, 0x00FF00u);
    red->Release();
    green->Release();
}

// What one draw of the run below sets before it draws: every state the device turns into GL state.
struct Look
{
    const char* name;
    uint32_t fvf;
    int texture; // index into the run's textures, -1 for none
    uint32_t blend, src, dst;
    uint32_t filter, address;
    uint32_t cull, shade;
    uint32_t colorOp, alphaOp;
    uint32_t planes; // plane 0 cuts the cell's right half away
    bool lighting;
    bool ownViewport; // a viewport of the cell alone
    uint32_t color;
};

// The device sets only the GL state that differs from what it last set: through a run of draws of every
// kind, with clears, reads, writes, presents and a texture let go between them, each draw must give the
// pixels it gives on a device that has drawn nothing before it.
TEST_F(GlDevice, EachDrawLooksAsOnAFreshDeviceWhateverCameBefore)
{
    // Short names keep each row of the table below to a line or two.
    const uint32_t W = FVF_COLORED, T = FVF_TEXTURED, S = FVF_SCREEN;
    const uint32_t A = BLEND_SRCALPHA, I = BLEND_INVSRCALPHA, O = BLEND_ONE, Z = BLEND_ZERO;
    const uint32_t P = TFILTER_POINT, L = TFILTER_LINEAR;
    const uint32_t M = TOP_MODULATE, S1 = TOP_SELECTARG1, S2 = TOP_SELECTARG2, AD = TOP_ADD;
    const uint32_t C = CULL_NONE, G = SHADE_GOURAUD;
    // The order matters. Neighbouring rows change a few states or none, and the work done between
    // draws is tied to row numbers in the switch further down. Rows after number 12 must not use
    // texture 0, which is released there. A new row in the middle shifts both.
    const Look looks[] = {
        {"textured, blended", W, 0, 1, A, I, L, TADDRESS_WRAP, C, G, M, M, 0, false, false, 0xC0FF8040u},
        {"the same again", W, 0, 1, A, I, L, TADDRESS_WRAP, C, G, M, M, 0, false, false, 0xC0FF8040u},
        {"other texture, additive", W, 1, 1, A, O, L, TADDRESS_WRAP, C, G, M, M, 0, false, false,
         0x80FFFFFFu},
        {"first texture, copy", W, 0, 0, O, Z, P, TADDRESS_CLAMP, C, G, M, S1, 0, false, false, 0xFF40FF40u},
        {"untextured", W, -1, 1, A, I, L, TADDRESS_WRAP, C, G, M, M, 0, false, false, 0x9020A0F0u},
        {"mirrored, point", W, 1, 0, O, Z, P, TADDRESS_MIRROR, C, G, M, S1, 0, false, false, 0xFFFFFFFFu},
        {"culled away", W, 0, 0, O, Z, P, TADDRESS_WRAP, CULL_CW, G, M, S1, 0, false, false, 0xFFFFFFFFu},
        {"kept by the other cull", W, 0, 0, O, Z, P, TADDRESS_WRAP, CULL_CCW, G, M, S1, 0, false, false,
         0xFFFFFFFFu},
        {"cut by a plane", W, 1, 1, A, I, L, TADDRESS_WRAP, C, G, M, M, 1, false, false, 0xFFFFC0C0u},
        {"no plane", W, 1, 1, A, I, L, TADDRESS_WRAP, C, G, M, M, 0, false, false, 0xFFFFC0C0u},
        {"lit by the material", T, 0, 1, A, I, L, TADDRESS_CLAMP, C, SHADE_FLAT, M, M, 0, true, false, 0},
        {"screen vertices", S, 1, 1, A, I, L, TADDRESS_WRAP, C, G, AD, M, 0, false, false, 0xFF202020u},
        {"own viewport", W, 0, 0, O, Z, L, TADDRESS_WRAP, C, G, S2, S1, 0, false, true, 0xFF8080FFu},
        {"a new texture where one was let go", W, 3, 0, O, Z, P, TADDRESS_WRAP, C, G, M, S1, 0, false, false,
         0xFFFFFFFFu},
        {"whole viewport again", W, 2, 1, A, I, P, TADDRESS_CLAMP, C, G, M, M, 0, false, false, 0xE0FFFFFFu},
        {"diffuse only", W, 2, 1, A, O, P, TADDRESS_CLAMP, C, G, S2, S2, 0, false, false, 0x70FF00FFu},
        {"the new texture again", W, 3, 1, A, I, L, TADDRESS_WRAP, C, G, M, M, 0, false, false, 0xFFFFFFFFu},

    };
    const std::vector<std::vector<uint32_t>> texels = {
        {0xFFFF0000u, 0x8000FF00u, 0x400000FFu, 0xFFFFFFFFu},
        {0xFF102030u, 0xFFF0E0D0u, 0x80FFFF00u, 0x00FFFFFFu},
        {0xFF00FFFFu, 0xC0FF00FFu, 0xFFFFFF00u, 0x80808080u},
        {0xFF804020u, 0xFF208040u, 0xFF402080u, 0xFFFFFFFFu},
    };
    // Eight cells of 8 x 8 a row; the last row is left for the clears and writes between draws.
    const auto cell = [](size_t i) { return std::pair<float, float>(8.0f * (i % 8), 8.0f * (i / 8)); };
    // Draws on mDevice.
    const auto draw = [&](const Look& look, size_t i, const std::vector<Surface*>& textures)
    {
        Device3D& d = *mDevice;
        const auto [x, y] = cell(i);
        d.SetTexture(0, look.texture < 0 ? nullptr : textures[static_cast<size_t>(look.texture)]);
        d.SetRenderState(RS_ALPHABLENDENABLE, look.blend);
        d.SetRenderState(RS_SRCBLEND, look.src);
        d.SetRenderState(RS_DESTBLEND, look.dst);
        d.SetTextureStageState(0, TSS_MAGFILTER, look.filter);
        d.SetTextureStageState(0, TSS_MINFILTER, look.filter);
        d.SetTextureStageState(0, TSS_ADDRESS, look.address);
        d.SetRenderState(RS_CULLMODE, look.cull);
        d.SetRenderState(RS_SHADEMODE, look.shade);
        d.SetTextureStageState(0, TSS_COLOROP, look.colorOp);
        d.SetTextureStageState(0, TSS_ALPHAOP, look.alphaOp);
        // The plane is placed at the middle of the cell for each draw and takes effect when planes
        // enables it. For a cell at x = 0 it keeps pixels 0 to 3.
        d.SetClipPlane(0, {-1, 0, 0, x + 4});
        d.SetRenderState(RS_CLIPPLANEENABLE, look.planes);
        d.SetRenderState(RS_LIGHTING, look.lighting ? 1 : 0);
        Material3D m;
        m.diffuse = {0.2f, 0.9f, 0.6f, 0.75f};
        m.ambient = {0.2f, 0.9f, 0.6f, 0.75f};
        d.SetMaterial(m);
        Viewport3D vp;
        // A viewport of the cell alone squeezes the full projection into 8 x 8 pixels. Without it
        // the viewport is the whole target and the quad is placed at the cell's own coordinates.
        vp.x = look.ownViewport ? static_cast<uint32_t>(x) : 0;
        vp.y = look.ownViewport ? static_cast<uint32_t>(y) : 0;
        vp.width = look.ownViewport ? 8 : kSize;
        vp.height = look.ownViewport ? 8 : kSize;
        ASSERT_EQ(d.SetViewport(vp), DD_OK);
        // In its own viewport the whole target's quad lands on the cell.
        const float x0 = look.ownViewport ? 0 : x, y0 = look.ownViewport ? 0 : y;
        const float x1 = look.ownViewport ? kSize : x + 8, y1 = look.ownViewport ? kSize : y + 8;
        // Texture coordinates run to 2, beyond the texture's edge. Wrapping, mirroring and
        // clamping would look the same if they stopped at 1.
        Quad(look.fvf, PRIM_TRIANGLESTRIP, x0, y0, x1, y1, look.color, 2, 2);
    };
    // Copies the cell's 64 pixels row by row, so index 27, shown in the failure message, is column
    // 3 of row 3.
    const auto cellOf = [&](const std::vector<uint32_t>& p, size_t i)
    {
        const auto [x, y] = cell(i);
        std::vector<uint32_t> out;
        for (int dy = 0; dy < 8; ++dy)
        {
            for (int dx = 0; dx < 8; ++dx)
            {
                out.push_back(At(p, static_cast<int>(x) + dx, static_cast<int>(y) + dy));
            }
        }
        return out;
    };
    std::vector<Surface*> textures;
    for (const std::vector<uint32_t>& t : texels)
    {
        textures.push_back(MakeTexture(2, 2, t));
    }

    // Each draw alone on a device of its own.
    std::vector<std::vector<uint32_t>> alone;
    // No clear is made on the fresh device. The comparison counts on a new target starting with
    // the same black that the run below clears to, since the cells include blended and culled
    // draws that let it show.
    for (size_t i = 0; i < std::size(looks); ++i)
    {
        std::string error;
        std::unique_ptr<Device3D> fresh = Device3D::CreateGl(mWindow, kSize, kSize, error);
        ASSERT_NE(fresh, nullptr) << error;
        // Draw, Quad and Read all work through mDevice, so the fresh device takes its place for
        // one look. The fixture's device is kept in a plain pointer meanwhile, and putting it back
        // destroys the fresh one.
        Device3D* saved = mDevice.release();
        mDevice.reset(fresh.release());
        Enter2D();
        draw(looks[i], i, textures);
        alone.push_back(cellOf(Read(), i));
        mDevice->SetTexture(0, nullptr);
        mDevice.reset(saved);
    }

    // The same run is made in both modes, since collected draws and immediate ones reach the GL
    // state by different paths but must end in the same pixels.
    for (bool batching : {true, false})
    {
        mDevice->SetBatching(batching);
        mDevice->Clear(0xFF000000u, 1, 0);
        // Each pass has textures of its own because one of them is released halfway through. The
        // set used for the lone pictures is left untouched.
        std::vector<Surface*> run;
        for (const std::vector<uint32_t>& t : texels)
        {
            run.push_back(MakeTexture(2, 2, t));
        }
        for (size_t i = 0; i < std::size(looks); ++i)
        {
            draw(looks[i], i, run);
            // Work between draws that binds framebuffers and textures of its own.
            switch (i)
            {
            case 0:
            {
                // The next row repeats this row's states exactly, so the device would have nothing
                // to set for it. Presenting a picture in between checks that its own bindings are
                // undone or noted.
                const std::vector<uint32_t> picture(static_cast<size_t>(kSize * kSize), 0xFF808080u);
                ASSERT_EQ(mDevice->PresentPicture(picture.data(), kSize, kSize, kSize * 4), DD_OK);
                break;
            }
            case 2:
            {
                // The clear is confined to the last cell, at (56, 56), which none of the 17 looks
                // uses. The next draw sets its own viewport again, so this one must not stick.
                Viewport3D corner;
                corner.x = 56;
                corner.y = 56;
                corner.width = 8;
                corner.height = 8;
                mDevice->SetViewport(corner);
                mDevice->Clear(0xFF00FF00u, 1, 0);
                break;
            }
            case 4:
                ASSERT_EQ(mDevice->Present(), DD_OK);
                break;
            case 6:
            {
                // A 4 x 4 block in the lower left corner, below the cells in use. Its pitch is 16
                // bytes, four pixels a row.
                const std::vector<uint32_t> block(16, 0xFF0000FFu);
                ASSERT_EQ(mDevice->WritePixels({0, 60, 4, 64}, block.data(), 16), DD_OK);
                break;
            }
            case 9:
                // The pixels are thrown away. What counts is that reading in the middle of the
                // run, with draws possibly waiting, leaves the next draw unharmed.
                Read();
                break;
            case 12:
                // The next draw's texture is first drawn after this one, still bound, is gone: it may get
                // the same GL name.
                mDevice->SetTexture(0, nullptr);
                // The device gives up its GL texture while the surface still exists. The pointer
                // is then cleared so that the clean-up after the run does not release it twice.
                mDevice->ForgetTexture(run[0]);
                run[0]->Release();
                run[0] = nullptr;
                break;
            default:
                break;
            }
        }
        const std::vector<uint32_t> p = Read();
        for (size_t i = 0; i < std::size(looks); ++i)
        {
            const std::vector<uint32_t> got = cellOf(p, i);
            int differ = 0;
            for (size_t k = 0; k < got.size(); ++k)
            {
                // Exact equality, alpha included: the same draw on the same driver has no reason
                // to round differently.
                differ += got[k] != alone[i][k];
            }
            EXPECT_EQ(differ, 0) << looks[i].name << (batching ? ", batched" : ", unbatched") << ": "
                                 << Hex(got[27]) << " alone " << Hex(alone[i][27]);
        }
        mDevice->SetTexture(0, nullptr);
        for (Surface* t : run)
        {
            if (t != nullptr)
            {
                mDevice->ForgetTexture(t);
                t->Release();
            }
        }
    }
    for (Surface* t : textures)
    {
        t->Release();
    }
}

TEST_F(GlDevice, ARecreatedContextUploadsEveryTextureAgainFromItsCpuPixels)
{
    Surface* red = MakeTexture(4, 4, std::vector<uint32_t>(16, 0xFFFF0000u));
    Surface* blue = MakeTexture(4, 4, std::vector<uint32_t>(16, 0xFF0000FFu));
    mDevice->SetRenderState(RS_LIGHTING, 0);
    mDevice->SetTexture(0, red);
    Quad(FVF_COLORED, PRIM_TRIANGLESTRIP, 0, 0, 8, 8, 0xFFFFFFFFu);
    mDevice->SetTexture(0, blue);
    Quad(FVF_COLORED, PRIM_TRIANGLESTRIP, 8, 0, 16, 8, 0xFFFFFFFFu);
    // One upload for each of the two textures, the baseline for the counts below.
    EXPECT_EQ(mDevice->Stats().uploads, 2u);

    // The loss makes Present fail until Recover has built a new context, the second one counted.
    mDevice->MarkLost();
    EXPECT_EQ(mDevice->Present(), DDERR_SURFACELOST);
    ASSERT_EQ(mDevice->Recover(), DD_OK);
    EXPECT_EQ(mDevice->Stats().contexts, 2u);
    EXPECT_EQ(Read()[4 * kSize + 4] & 0xFFFFFF, 0u); // the new target starts black
    // The drawing states are set again for the new context, as a caller would after a loss, so the
    // test does not depend on their surviving it.
    Enter2D();
    mDevice->SetRenderState(RS_LIGHTING, 0);
    mDevice->SetTexture(0, red);
    Quad(FVF_COLORED, PRIM_TRIANGLESTRIP, 0, 0, 8, 8, 0xFFFFFFFFu);
    mDevice->SetTexture(0, blue);
    Quad(FVF_COLORED, PRIM_TRIANGLESTRIP, 8, 0, 16, 8, 0xFFFFFFFFu);
    // The old GL textures went with the old context, so both are uploaded once more, 2 + 2. The
    // surfaces were not filled again: their pixels in main memory are the source.
    EXPECT_EQ(mDevice->Stats().uploads, 4u);
    const std::vector<uint32_t> p = Read();
    EXPECT_EQ(At(p, 4, 4) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(At(p, 12, 4) & 0xFFFFFF, 0x0000FFu);

    // Eviction drops the uploaded copies but keeps the context. The blue texture is still bound,
    // and the next draw has to upload it again without a new SetTexture, which makes 5. Red is not
    // drawn and so is not counted.
    mDevice->EvictManagedTextures();
    Quad(FVF_COLORED, PRIM_TRIANGLESTRIP, 8, 0, 16, 8, 0xFFFFFFFFu);
    EXPECT_EQ(mDevice->Stats().uploads, 5u);
    mDevice->SetTexture(0, nullptr);
    red->Release();
    blue->Release();
}

} // namespace
