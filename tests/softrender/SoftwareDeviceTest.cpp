/*
 * Checks a software renderer by drawing small scenes into an in-memory surface and comparing exact
 * pixels, coverage bounds and lock states. Strips in logical 800 x 600 units reach the 640 x 480
 * surface through the 0.8 scale that UpdateTransform picks up, while DrawColoured and DrawTexel
 * pass surface pixels straight to DrawTriangle. The host supplies the matrix, clip rectangle and
 * draw colour, so a test changes those before it draws. Textured strips run SetTexture,
 * DrawPrimitive, UnsetTexture in that order. Each test builds its own device, so no drawing state
 * carries over between tests.
 */
#include "TestHost.h"

#include "engine/DebugLog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <limits>
#include <set>
#include <sstream>

namespace
{
using plat::PixelFormat;

// The expected 32-bit blends below follow from these two colours: a weight w gives (dest * (255 -
// w) >> 8) + (source * w >> 8) per channel, each product truncated on its own. Red at weight 9 is
// (32 * 246 >> 8) + (200 * 9 >> 8) = 30 + 7 = 37, or 0x25.
constexpr uint32_t kDest = 0x00204060;   // r 32, g 64, b 96
constexpr uint32_t kColour = 0x00C86432; // r 200, g 100, b 50

// Written pixels of a 32-bit rig against its fill value: count and bounding box.
struct Coverage
{
    // With count 0 the box is inverted (huge minimum, maximum -1), so the bounds mean something
    // only after a pixel was found; callers that may see an empty picture test count first.
    int count = 0;
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
};

// Compares whole pixel words, so a pixel drawn with exactly the background value counts as
// untouched. Scenes therefore draw in a value that differs from the fill, if only in the alpha
// byte.
Coverage Covered(const Rig& rig, uint32_t background)
{
    Coverage c;
    for (int y = 0; y < rig.device.mSurfaceDesc.height; ++y)
    {
        for (int x = 0; x < rig.device.mSurfaceDesc.width; ++x)
        {
            if (rig.At(x, y) != background)
            {
                ++c.count;
                c.minX = std::min(c.minX, x), c.maxX = std::max(c.maxX, x);
                c.minY = std::min(c.minY, y), c.maxY = std::max(c.maxY, y);
            }
        }
    }
    return c;
}

// Draws a solid quad from logical (x0, y0) to (x1, y1) as a 4-vertex strip.
void DrawQuad(Rig& rig, float x0, float y0, float x1, float y1, uint32_t argb)
{
    // Strip order is top left, top right, bottom left, bottom right, so vertices 0-1-2 and 1-2-3
    // form two triangles sharing the diagonal. A pixel drawn twice or missed along that diagonal
    // would show in a translucent quad.
    const Vertex2D strip[4] = {
        {x0, y0, 0, argb, 0, 0}, {x1, y0, 0, argb, 0, 0}, {x0, y1, 0, argb, 0, 0}, {x1, y1, 0, argb, 0, 0}};
    // The device takes the host's matrix here; later strips on the same rig can rely on it as long
    // as the matrix stays the same.
    rig.device.UpdateTransform();
    rig.device.DrawPrimitive(strip, 4, SoftwareDevice::kFormatVertex2D);
}

// Draws one untextured triangle with a colour per vertex. It skips the strip, transform and
// clipping steps, so the vertices must already be surface pixels inside the surface.
void DrawColoured(Rig& rig, TriangleVertex a, TriangleVertex b, TriangleVertex c)
{
    const TriangleVertex t[3] = {a, b, c};
    rig.device.DrawTriangle(false, false, true, false, t, rig.device.mPixels, rig.Pitch(), TextureSampler{},
                            DrawColor{});
}

// Builds the sampler by hand for a 32-bit texture whose width, height and texels per row are
// powers of two; the masks and the shift work for no other sizes.
TextureSampler SamplerOf(const Texture& t)
{
    TextureSampler s;
    s.texels = reinterpret_cast<const uint32_t*>(t.mSurface->Memory());
    const int perRow = t.mDesc.pitch / 4;
    int n = 0;
    // Ends with n = log2(perRow): for 16 texels a row the tests 2, 4, 8 and 16 pass and 32 fails,
    // so n is 4.
    while ((2 << n) <= perRow)
    {
        ++n;
    }
    // Rows sit in the upper 16 bits of v, so shifting by 16 - n turns a row straight into a texel
    // offset. With 16 texels a row, row 3 gives (3 << 16) >> 12 = 48 = 3 * 16.
    s.shift = 16 - n;
    // Masking the whole part wraps the coordinate: at width 16, column -1 becomes 15 and column 16
    // becomes 0. It also keeps any coordinate, however wild, inside the texture.
    s.uMask = (t.mDesc.width - 1) << 16;
    s.vMask = (t.mDesc.height - 1) << 16;
    return s;
}

// A textured triangle covering pixel (0, 0) with texture coordinates constant at (u, v) texels.
void DrawTexel(Rig& rig, const Texture& tex, int mode, float u, float v, DrawColor colour = DrawColor{})
{
    // Equal coordinates at all three corners make the gradients zero, so the texel fetched does
    // not depend on where the pixel lies. Of mode only bit 4 (use texel alpha) and bit 1 are
    // looked at; 8 therefore stores texels plainly and 12 blends them.
    const TriangleVertex t[3] = {Fixed(0, 0, 0, u, v), Fixed(4, 0, 0, u, v), Fixed(0, 4, 0, u, v)};
    rig.device.DrawTriangle(true, (mode & 4) != 0, false, (mode & 1) != 0, t, rig.device.mPixels, rig.Pitch(),
                            SamplerOf(tex), colour);
}

} // namespace

// Each case makes its own rig, so cases can be reordered or removed freely, and the trace below
// names the one that failed.
TEST(SoftwareRenderer, WorkedExamples)
{
    struct Case
    {
        const char* name;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"quad at logical 700..820 x 500..620 covers columns 561..638 and rows 401..478",
         []
         {
             Rig rig;
             DrawQuad(rig, 700, 500, 820, 620, 0xFFFF0000);
             const Coverage c = Covered(rig, 0);
             EXPECT_EQ(c.minX, 561);
             EXPECT_EQ(c.maxX, 638);
             EXPECT_EQ(c.minY, 401);
             EXPECT_EQ(c.maxY, 478);
             EXPECT_EQ(c.count, 78 * 78);
             EXPECT_EQ(rig.At(561, 401), 0x00FF0000u);
         }},
        {"quad at logical 100..160 covers columns 80..127",
         []
         {
             Rig rig;
             DrawQuad(rig, 100, 100, 160, 160, 0xFFFF0000);
             const Coverage c = Covered(rig, 0);
             // 100 * 0.8 = 80 and 160 * 0.8 = 128. The left and top edges are included and the
             // right and bottom ones are not, so neighbouring quads neither overlap nor leave a
             // gap.
             EXPECT_EQ(c.minX, 80);
             EXPECT_EQ(c.maxX, 127);
             EXPECT_EQ(c.minY, 80);
             EXPECT_EQ(c.maxY, 127);
         }},
        {"whole-pixel triangle covers row 0 from 0 to 9 and nothing of row or column 10",
         []
         {
             Rig rig;
             DrawColoured(rig, Fixed(0, 0), Fixed(10, 0), Fixed(0, 10));
             const Coverage c = Covered(rig, 0);
             EXPECT_EQ(c.maxX, 9);
             EXPECT_EQ(c.maxY, 9);
             // Row y holds 10 - y pixels, so the total is 10 + 9 + ... + 1 = 55.
             EXPECT_EQ(c.count, 55);
             EXPECT_NE(rig.At(9, 0), 0u);
         }},
        {"vertices between the same two rows draw nothing",
         []
         {
             Rig rig;
             // 3.2, 3.5 and 3.9 all lie between rows 3 and 4, so no row start falls inside the
             // triangle, however wide it is.
             DrawColoured(rig, Fixed(0, 3.2f), Fixed(300, 3.5f), Fixed(600, 3.9f));
             EXPECT_EQ(Covered(rig, 0).count, 0);
         }},
        {"middle vertex on the long edge draws nothing",
         []
         {
             Rig rig;
             // All three points are on one line, so the triangle has no area and its width at the
             // middle vertex is zero; the gradients must not be computed from that width.
             DrawColoured(rig, Fixed(0, 0), Fixed(5, 5), Fixed(10, 10));
             EXPECT_EQ(Covered(rig, 0).count, 0);
         }},
        {"flat top is drawn by the lower part",
         []
         {
             Rig rig;
             DrawColoured(rig, Fixed(0, 0), Fixed(8, 0), Fixed(0, 8));
             const Coverage c = Covered(rig, 0);
             // 8 + 7 + ... + 1 = 36: the widest row is the first, because the flat edge at the top
             // is included.
             EXPECT_EQ(c.count, 36);
             EXPECT_EQ(c.maxX, 7);
             EXPECT_EQ(c.maxY, 7);
         }},
        {"flat bottom is drawn by the upper part",
         []
         {
             Rig rig;
             DrawColoured(rig, Fixed(0, 0), Fixed(0, 8), Fixed(8, 8));
             const Coverage c = Covered(rig, 0);
             // 0 + 1 + ... + 7 = 28: row 0 starts at the tip with no width, and the wide row 8 is
             // the excluded bottom edge. That is why the mirrored triangle above has eight pixels
             // more.
             EXPECT_EQ(c.count, 28);
             EXPECT_EQ(c.maxY, 7);
             EXPECT_EQ(rig.At(0, 0), 0u);
         }},
        {"texture coordinates -0.25 and 15.75 fetch column 15",
         []
         {
             Rig rig;
             const Texture* tex = rig.MakeTexture(16, 16, [](int x, int) { return 0xFF000000u | x; });
             // The coordinate must round down, not towards zero: -0.25 goes to column -1, which
             // wraps to 15, whereas truncation would fetch column 0.
             DrawTexel(rig, *tex, 8, -0.25f, 0);
             EXPECT_EQ(rig.At(0, 0), 0xFF00000Fu);
             // Both draws expect the same value, so without this the second check could pass on
             // the first one's pixel.
             rig.Fill(0);
             DrawTexel(rig, *tex, 8, 15.75f, 0);
             EXPECT_EQ(rig.At(0, 0), 0xFF00000Fu);
         }},
        {"texel alpha 8, 9, 239 and 240",
         []
         {
             // The steps sit on both sides of the two thresholds: up to 8 the pixel is left alone,
             // 9 to 239 blend, and from 240 the texel is stored whole with its alpha byte. At 239
             // red is (32 * 16 >> 8) + (200 * 239 >> 8) = 2 + 186 = 188, or 0xBC.
             const struct
             {
                 uint32_t alpha;
                 uint32_t expected;
             } steps[] = {{8, kDest}, {9, 0x0025405D}, {239, 0x00BC6134}, {240, 0xF0C86432}};
             for (const auto& s : steps)
             {
                 Rig rig;
                 rig.Fill(kDest);
                 const Texture* tex =
                     rig.MakeTexture(1, 1, [&](int, int) { return s.alpha << 24 | kColour; });
                 DrawTexel(rig, *tex, 12, 0, 0);
                 EXPECT_EQ(rig.At(0, 0), s.expected) << "alpha " << s.alpha;
             }
         }},
        {"interpolated alpha 240.0 blends with weight 240, above it stores",
         []
         {
             Rig rig;
             rig.Fill(kDest);
             // Interpolated alpha has its threshold one step later than texel alpha: exactly 240
             // still blends, here with red (32 * 15 >> 8) + (200 * 240 >> 8) = 1 + 187 = 188.
             DrawColoured(rig, Fixed(0, 0, 0xF0C86432), Fixed(4, 0, 0xF0C86432), Fixed(0, 4, 0xF0C86432));
             EXPECT_EQ(rig.At(0, 0), 0x00BC6033u);
             // Drawn over the previous result on purpose: a stored pixel does not depend on what
             // was there. Unlike a stored texel, its alpha byte is 0.
             DrawColoured(rig, Fixed(0, 0, 0xF1C86432), Fixed(4, 0, 0xF1C86432), Fixed(0, 4, 0xF1C86432));
             EXPECT_EQ(rig.At(0, 0), 0x00C86432u);
         }},
        {"a 32-bit blend leaves alpha byte 0",
         []
         {
             Rig rig;
             rig.Fill(0xFF000000 | kDest);
             DrawColoured(rig, Fixed(0, 0, 0x09C86432), Fixed(4, 0, 0x09C86432), Fixed(0, 4, 0x09C86432));
             EXPECT_EQ(rig.At(0, 0), 0x0025405Du);
         }},
        {"RGB565 and RGB555 blends at weight 128",
         []
         {
             const struct
             {
                 PixelFormat format;
                 uint32_t white, onBlack, onWhite;
             } formats[] = {{PixelFormat::Rgb565, 0xFFFF, 0x7BEF, 0x73AE},
                            {PixelFormat::Rgb555, 0x7FFF, 0x3DEF, 0x39CE}};
             for (const auto& f : formats)
             {
                 Rig rig(f.format);
                 // White over black gives 15 of 31 (green in RGB565: 31 of 63), and black over
                 // white leaves only 14 of 31 (29 of 63). Both sides round down, so the two halves
                 // do not add up to full white.
                 DrawColoured(rig, Fixed(0, 0, 0x80FFFFFF), Fixed(4, 0, 0x80FFFFFF), Fixed(0, 4, 0x80FFFFFF));
                 EXPECT_EQ(rig.At(0, 0), f.onBlack);
                 rig.Fill(f.white);
                 DrawColoured(rig, Fixed(0, 0, 0x80000000), Fixed(4, 0, 0x80000000), Fixed(0, 4, 0x80000000));
                 EXPECT_EQ(rig.At(0, 0), f.onWhite);
             }
         }},
        {"Clear truncates 0.999 to 254",
         []
         {
             Rig rig;
             // 0.999 * 255 = 254.7 becomes 254 and 0.5 * 255 = 127.5 becomes 127. RGB565 then
             // drops the low bits: 254 >> 3 = 31 and 127 >> 2 = 31, which packs to 0xFBE0.
             rig.device.Clear(Color(0.999f, 0.5f, 0.0f));
             EXPECT_EQ(rig.At(17, 33), 0x00FE7F00u);
             Rig rig565(PixelFormat::Rgb565);
             rig565.device.Clear(Color(0.999f, 0.5f, 0.0f));
             EXPECT_EQ(rig565.At(0, 0), 0xFBE0u);
         }},
        {"span: draw alpha 0.5 over an opaque source blends with weight 126",
         []
         {
             Rig rig;
             rig.Fill(kDest);
             // 0.5 becomes 127, and 255 * 127 >> 8 = 126 is the weight. The colour is modulated
             // too, so red drops from 200 to 200 * 255 >> 8 = 199 before blending: (32 * 129 >> 8)
             // + (199 * 126 >> 8) = 16 + 97 = 113, or 0x71.
             rig.host.color = Color(1, 1, 1, 0.5f);
             const uint32_t src = 0xFF000000 | kColour;
             rig.device.BlitSpan(rig.Address(0, 0), &src, 1, true);
             EXPECT_EQ(rig.At(0, 0), 0x00715048u);
         }},
        {"span: draw colour (1, 1, 0.9) stores the modulated colour opaquely",
         []
         {
             Rig rig;
             rig.Fill(kDest);
             // Blue is 50 * 229 >> 8 = 44, or 0x2C. Once one channel needs modulating all of them
             // go through the multiply, so the full channels also lose a step: 200 becomes 199 and
             // 100 becomes 99.
             rig.host.color = Color(1, 1, 0.9f, 1);
             const uint32_t src = 0xFF000000 | kColour;
             rig.device.BlitSpan(rig.Address(0, 0), &src, 1, true);
             EXPECT_EQ(rig.At(0, 0), 0x00C7632Cu);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.check();
    }
}

// Clipping can add a vertex for each side crossed. In the one-corner case, (150, 150) is replaced
// by (80, 100), the corner (100, 100) and (100, 80), which makes 5 with the two vertices kept.
TEST(SoftwareDevice, ClipPolygonKeepsBoundVerticesAndCountsCorners)
{
    SoftwareDevice device;
    const struct
    {
        float pts[6];
        int vertices;
    } cases[] = {
        {{10, 10, 90, 20, 30, 80}, 3},     // inside
        {{-50, 10, -10, 20, -30, 80}, 0},  // left of the rectangle
        {{10, 50, 150, 150, 50, 10}, 5},   // across one corner
        {{50, -30, 160, 80, -30, 110}, 7}, // across all four sides
        {{0, 0, 100, 0, 0, 100}, 3},       // vertices on the bounds
    };
    for (const auto& c : cases)
    {
        ClipVertex v[3] = {{c.pts[0], c.pts[1]}, {c.pts[2], c.pts[3]}, {c.pts[4], c.pts[5]}};
        ClipVertex* in[3] = {&v[0], &v[1], &v[2]};
        ClipVertex* out[SoftwareDevice::kClipPoolSize];
        EXPECT_EQ(device.ClipPolygon(out, in, 0, 100, 0, 100), c.vertices) << c.pts[0] << "," << c.pts[1];
        if (c.vertices == 3)
        {
            // Vertices that need no clipping are passed on as pointers to the caller's own, in
            // order, and the list ends with a null pointer. The input must therefore outlive the
            // output, and the output array needs room for that terminator.
            EXPECT_EQ(out[0], &v[0]);
            EXPECT_EQ(out[3], nullptr);
        }
    }
}

// Each case changes a single matrix element. Only the translation elements in row 3 leave the flag
// set; even a uniform-looking change such as 0.9 on one axis clears it.
TEST(SoftwareDevice, PlainScaleFollowsRotationAndZoomButNotTranslation)
{
    const struct
    {
        int row, col;
        float value;
        bool plain;
    } cases[] = {
        {3, 0, 123.0f, true}, {3, 1, -7.5f, true}, {0, 1, 0.1f, false}, {1, 0, 0.1f, false},
        {2, 0, 0.1f, false},  {2, 1, 0.1f, false}, {0, 0, 0.9f, false}, {1, 1, 0.7f, false},
    };
    for (const auto& c : cases)
    {
        TestHost host;
        SoftwareDevice device;
        device.SetHost(&host);
        // The matrix belongs to the host, so the change has no effect on the device until
        // UpdateTransform reads it.
        host.world.m[c.row][c.col] = c.value;
        device.UpdateTransform();
        EXPECT_EQ(device.mPlainScale, c.plain) << c.row << "," << c.col;
    }
}

TEST(SoftwareDevice, LockStateAcrossTexturesAndClears)
{
    Rig rig;
    Texture* tex = rig.MakeTexture(4, 4, [](int, int) { return 0xFFFFFFFFu; });
    rig.device.SetTexture(tex);
    const uint32_t* texels = rig.device.mTexels;
    ASSERT_NE(texels, nullptr);
    EXPECT_TRUE(tex->mSurface->IsLocked());
    // Setting the current texture again must keep both the lock and the texel pointer, so repeated
    // draws of one picture cost no relocking.
    rig.device.SetTexture(tex);
    EXPECT_EQ(rig.device.mTexels, texels);
    EXPECT_TRUE(tex->mSurface->IsLocked());

    rig.device.UnsetTexture();
    EXPECT_FALSE(tex->mSurface->IsLocked());
    EXPECT_EQ(rig.device.mTexture, nullptr);
    // The texel pointer keeps its old value after the unlock. mTexture, not mTexels, tells whether
    // a texture is in use; reading through mTexels now would touch unlocked memory.
    EXPECT_EQ(rig.device.mTexels, texels);
    rig.device.UnsetTexture();
    EXPECT_EQ(rig.device.mTexture, nullptr);

    // Clear leaves the lock as it found it: a locked surface stays locked with valid pixels, and
    // an unlocked one stays unlocked.
    rig.device.Clear(Color(0, 0, 1));
    EXPECT_NE(rig.device.mPixels, nullptr);
    EXPECT_TRUE(rig.device.mSurface->IsLocked());
    rig.device.UnlockAll();
    rig.device.Clear(Color(1, 0, 0));
    EXPECT_EQ(rig.device.mPixels, nullptr);
    EXPECT_FALSE(rig.device.mSurface->IsLocked());
    // The pixels can be read only while the surface is locked, so it is locked again before the
    // check.
    rig.device.LockSurface();
    EXPECT_EQ(rig.At(5, 5), 0x00FF0000u);
}

// A device whose surface could not be created must survive a whole frame of calls, with Present as
// the one that reports the failure.
TEST(SoftwareDevice, FailedSurfaceIsLoggedAndNothingDraws)
{
    TestHost host;
    host.createResult = plat::DDERR_OUTOFMEMORY;
    SoftwareDevice device;
    device.SetHost(&host);
    device.CreateSurface();
    EXPECT_EQ(device.mSurface, nullptr);
    // The log is read back while the program is still running, so the line must already have
    // reached the file when CreateSurface returns.
    std::ifstream log(gDebugLog.Path());
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("Could not create software render surface: 0x8007000e"), std::string::npos);

    device.LockSurface();
    device.Clear(Color(1, 1, 1));
    const Vertex2D strip[3] = {
        {0, 0, 0, 0xFFFFFFFF, 0, 0}, {100, 0, 0, 0xFFFFFFFF, 0, 0}, {0, 100, 0, 0xFFFFFFFF, 0, 0}};
    device.DrawPrimitive(strip, 3, SoftwareDevice::kFormatVertex2D);
    EXPECT_NE(device.Present(), plat::DD_OK);
    device.UnlockAll();
    device.ReleaseSurface();
}

// Positions scale by 0.8 but the picture's size does not. In the first case x = 90 lands on column
// 72 and the clip begins at 80, so 8 source columns are skipped; the picture would end at 172 but
// the clip stops it at 160.
TEST(SoftwareDevice, BlitTextureClipsWithoutScaling)
{
    // A 100 x 40 texture; positions and clip rectangles in logical units, scale 0.8.
    const struct
    {
        float clip[4];
        int x, y;
        int left, top, right, bottom; // expected destination; left -1 when nothing is drawn
        int srcLeft, srcTop;
    } cases[] = {
        {{100, 100, 100, 100}, 90, 120, 80, 96, 160, 136, 8, 0}, // clipped left and right
        {{100, 100, 100, 100}, 300, 120, -1, 0, 0, 0, 0, 0},     // entirely right of the clip
        {{-50, -50, 900, 700}, -10, 590, 0, 472, 92, 480, 8, 0}, // clip reaching past the surface
        {{0, 0, 800, 600}, 100, 100, 80, 80, 180, 120, 0, 0},    // inside
    };
    for (const auto& c : cases)
    {
        // Each texel holds its own row and column, so one pixel read at the destination corner
        // shows which source texel landed there. The alpha byte FF keeps texel (0, 0) distinct
        // from the fill value 0, so coverage counts it.
        Rig rig;
        // A system-memory picture in the display's format, as safe mode keeps plain pictures.
        Texture* tex = rig.MakeTexture(
            100, 40, [](int x, int y) { return 0xFF000000u | (y << 8) | x; }, false, PixelFormat::Xrgb8888);
        std::copy(std::begin(c.clip), std::end(c.clip), rig.host.clip);
        void* before = rig.device.mPixels;
        rig.device.BlitTexture(*tex, c.x, c.y);
        if (c.left < 0)
        {
            // A blit that is clipped away entirely returns without disturbing the lock or the
            // pixel pointer.
            EXPECT_EQ(rig.device.mPixels, before);
            EXPECT_TRUE(rig.device.mSurface->IsLocked());
            EXPECT_EQ(Covered(rig, 0).count, 0);
            continue;
        }
        ASSERT_NE(rig.device.mPixels, nullptr);
        const Coverage cov = Covered(rig, 0);
        EXPECT_EQ(cov.minX, c.left);
        EXPECT_EQ(cov.minY, c.top);
        EXPECT_EQ(cov.maxX + 1, c.right);
        EXPECT_EQ(cov.maxY + 1, c.bottom);
        EXPECT_EQ(cov.count, (c.right - c.left) * (c.bottom - c.top));
        EXPECT_EQ(rig.At(c.left, c.top), 0xFF000000u | (c.srcTop << 8) | c.srcLeft);
    }
}

// A texture in another format costs one frame: the first blit only asks the host to move it and
// draws nothing, and the second finds it converted. The move count must stay at 1, or the picture
// would be converted on each draw.
TEST(SoftwareDevice, BlitTextureOfAnotherFormatMovesItAndDrawsNextTime)
{
    Rig rig(PixelFormat::Rgb565);
    Texture* tex = rig.MakeTexture(8, 8, [](int, int) { return 0xFFFFFFFFu; });
    rig.device.BlitTexture(*tex, 0, 0);
    EXPECT_EQ(rig.host.moves, 1);
    EXPECT_EQ(rig.At(0, 0), 0u);
    EXPECT_NE(rig.device.mPixels, nullptr);
    rig.device.BlitTexture(*tex, 0, 0);
    EXPECT_EQ(rig.host.moves, 1);
    EXPECT_EQ(rig.At(0, 0), 0xFFFFu);

    // Outside safe mode this path draws nothing; the target moves to (80, 80) so the white already
    // drawn at the origin cannot hide a write.
    rig.host.safeMode = false;
    rig.device.BlitTexture(*tex, 100, 100);
    EXPECT_EQ(rig.At(80, 80), 0u);
}

TEST(SoftwareDevice, DrawPrimitivePicksModulationFromTheDrawColour)
{
    // White draw colour: texels stored unchanged, alpha byte included. Any channel at 240/255: modulated.
    const struct
    {
        Color colour;
        uint32_t expected;
    } cases[] = {
        {Color(1, 1, 1, 1), 0xFFC86432},
        {Color(1, 1, 0.9f, 1), 0x00C7632C},
    };
    for (const auto& c : cases)
    {
        Rig rig;
        Texture* tex = rig.MakeTexture(
            4, 4, [](int, int) { return 0xFF000000u | kColour; }, false);
        rig.host.color = c.colour;
        rig.device.SetTexture(tex);
        // TexVertex coordinates span the whole picture from 0 to 1, unlike DrawTexel's, which
        // count texels. 50 logical units are 40 pixels, so pixel (10, 10) lies well inside.
        const TexVertex strip[4] = {{0, 0, 0, 0, 0}, {50, 0, 0, 1, 0}, {0, 50, 0, 0, 1}, {50, 50, 0, 1, 1}};
        rig.device.UpdateTransform();
        rig.device.DrawPrimitive(strip, 4, SoftwareDevice::kFormatTexVertex);
        EXPECT_EQ(rig.At(10, 10), c.expected);
        rig.device.UnsetTexture();
    }
}

// A faded-out sprite is still drawn by the screens: at draw-colour alpha 0 the triangles leave the picture
// alone, as the rows do.
TEST(SoftwareDevice, DrawPrimitiveAtAlphaZeroLeavesThePixels)
{
    // Textures with and without alpha take different routines, and both must honour a draw alpha
    // of 0. The reduced green and blue would show if modulated texels were stored anyway.
    for (const bool alpha : {false, true})
    {
        SCOPED_TRACE(alpha);
        Rig rig;
        rig.Fill(kDest);
        Texture* tex = rig.MakeTexture(
            4, 4, [](int, int) { return 0xC0000000u | kColour; }, alpha);
        rig.host.color = Color(1, 0.5f, 0.5f, 0);
        rig.device.SetTexture(tex);
        const TexVertex strip[4] = {{0, 0, 0, 0, 0}, {50, 0, 0, 1, 0}, {0, 50, 0, 0, 1}, {50, 50, 0, 1, 1}};
        rig.device.UpdateTransform();
        rig.device.DrawPrimitive(strip, 4, SoftwareDevice::kFormatTexVertex);
        EXPECT_EQ(rig.At(10, 10), kDest);
        rig.device.UnsetTexture();
    }
}

TEST(SoftwareDevice, DrawPrimitiveDrawsNothingForShortStripsOrOtherFormats)
{
    const Vertex2D strip[3] = {
        {0, 0, 0, 0xFFFFFFFF, 0, 0}, {100, 0, 0, 0xFFFFFFFF, 0, 0}, {0, 100, 0, 0xFFFFFFFF, 0, 0}};
    for (int count : {0, 1, 2})
    {
        Rig rig;
        rig.device.DrawPrimitive(strip, count, SoftwareDevice::kFormatVertex2D);
        EXPECT_EQ(Covered(rig, 0).count, 0);
    }
    // A 16-bit surface with a red mask of 0x0F00 is neither RGB565 nor RGB555, so no routine fits
    // and each entry point must write nothing.
    Rig rig;
    rig.device.mSurfaceDesc.bitCount = 16;
    rig.device.mSurfaceDesc.redMask = 0x0F00;
    rig.device.DrawPrimitive(strip, 3, SoftwareDevice::kFormatVertex2D);
    uint32_t junk = 0xFFFFFFFF;
    rig.device.BlitSpan(rig.Address(0, 0), &junk, 1, false);
    // Cursor rows go by the display's description rather than the surface's, so the odd format has
    // to be set there as well.
    rig.device.SetDisplayDesc(rig.device.mSurfaceDesc);
    rig.device.BlitCursorSpan(rig.Address(0, 0), &junk, 1, false);
    // The memory still holds 32-bit pixels, so the real description goes back before coverage is
    // counted.
    rig.device.mSurfaceDesc = rig.device.mSurface->Desc();
    EXPECT_EQ(Covered(rig, 0).count, 0);
}

TEST(SoftwareDevice, BlitSpanChoosesItsRoutineFromTheDrawColour)
{
    // One source pixel blends, one falls at the skip threshold of 8, and one is opaque, so each
    // routine leaves its own pattern.
    const uint32_t src[3] = {0x80C86432, 0x08FFFFFF, 0xFF102030};
    const struct
    {
        const char* name;
        Color colour;
        bool srcHasAlpha;
        int count;
        uint32_t expected[3];
    } cases[] = {
        {"alpha 0 writes nothing", Color(1, 1, 1, 0), true, 3, {kDest, kDest, kDest}},
        {"count 0 writes nothing", Color(1, 1, 1, 1), false, 0, {kDest, kDest, kDest}},
        {"white opaque without alpha copies words", Color(1, 1, 1, 1), false, 3, {src[0], src[1], src[2]}},
        {"alpha 0.95 uses the source alpha only",
         Color(1, 1, 1, 0.95f),
         false,
         3,
         {0x00735148, kDest, src[2]}},
    };
    // At draw alpha 0.95 the value 242 counts as full: the first pixel keeps weight 128 and red
    // becomes 15 + 100 = 115, or 0x73. Source alpha applies there even with srcHasAlpha false,
    // whereas the plain white case copies the words untouched.
    for (const auto& c : cases)
    {
        Rig rig;
        rig.Fill(kDest);
        rig.host.color = c.colour;
        rig.device.BlitSpan(rig.Address(0, 0), src, c.count, c.srcHasAlpha);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(rig.At(i, 0), c.expected[i]) << c.name << " pixel " << i;
        }
    }
}

TEST(SoftwareDevice, CursorRowsUseThePublishedDisplayFormat)
{
    SoftwareDevice device;
    uint16_t row[2] = {0, 0};
    const uint32_t src[2] = {0xFFFFFFFF, 0x80FFFFFF};
    // Until a display description is set the pixel format is unknown, so the row is left alone.
    device.BlitCursorSpan(row, src, 2, true);
    EXPECT_EQ(row[0], 0);

    plat::SurfaceDesc display;
    plat::DescribeFormat(PixelFormat::Rgb555, display);
    device.SetDisplayDesc(display);
    device.BlitCursorSpan(row, src, 2, true);
    EXPECT_EQ(row[0], 0x7FFF);
    EXPECT_EQ(row[1], 0x3DEF);
    // Without source alpha the half-transparent pixel is stored as full white. This comes last
    // because the blend above expects to start from black.
    device.BlitCursorSpan(row, src, 2, false);
    EXPECT_EQ(row[1], 0x7FFF);
}

// Safe mode has no additive blending: an effect the game draws additively is blended like any other.
TEST(SoftwareDevice, AdditiveDrawsBlendInSafeMode)
{
    Rig rig;
    rig.Fill(0x00C0C0C0);
    Texture* glow = rig.MakeTexture(4, 4, [](int, int) { return 0x80FFFFFFu; });
    rig.device.SetTexture(glow);
    const TexVertex strip[4] = {{0, 0, 0, 0, 0}, {50, 0, 0, 1, 0}, {0, 50, 0, 0, 1}, {50, 50, 0, 1, 1}};
    rig.device.UpdateTransform();
    rig.device.DrawPrimitive(strip, 4, SoftwareDevice::kFormatTexVertex);
    // (192 * 127) >> 8 + (255 * 128) >> 8 = 95 + 127; an additive blend would have saturated at 255.
    EXPECT_EQ(rig.At(10, 10), 0x00DEDEDEu);
    rig.device.UnsetTexture();
}

TEST(SoftwareDevice, PaddedRowsDrawTheSamePicture)
{
    const PixelFormat formats[] = {PixelFormat::Xrgb8888, PixelFormat::Rgb565, PixelFormat::Rgb555};
    for (PixelFormat f : formats)
    {
        Rig tight(f);
        // The extra 36 bytes a row mean that code stepping by width instead of pitch drifts
        // further with each row and no longer matches the tight picture.
        Rig padded(f, 640 * 4 + 36);
        for (Rig* rig : {&tight, &padded})
        {
            DrawQuad(*rig, 10, 20, 790, 590, 0x80FF8040);
            Texture* tex =
                rig->MakeTexture(8, 8, [](int x, int y) { return 0xA0000000u | (x * 30 << 8) | y * 30; });
            rig->device.SetTexture(tex);
            // The skewed corners give sloping edges, and coordinates up to 3 make the 8 x 8
            // texture repeat, so edge stepping and wrapping are both compared.
            const TexVertex strip[4] = {
                {0, 0, 0, 0, 0}, {800, 100, 0, 3, 0}, {100, 600, 0, 0, 3}, {700, 500, 0, 3, 3}};
            rig->device.DrawPrimitive(strip, 4, SoftwareDevice::kFormatTexVertex);
            rig->device.UnsetTexture();
        }
        int differ = 0;
        for (int y = 0; y < 480; ++y)
        {
            for (int x = 0; x < 640; ++x)
            {
                differ += tight.At(x, y) != padded.At(x, y);
            }
        }
        EXPECT_EQ(differ, 0);
        // Two blank pictures would also agree, so this makes sure that something was drawn.
        EXPECT_NE(padded.At(320, 240), 0u);
    }
}

TEST(SoftwareDevice, GarbageVerticesStayInsideTheClipBounds)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float strips[][6] = {
        {nan, 0, 100, 100, 0, 300},   {inf, 10, -inf, 200, 300, 300},    {1e30f, 1e30f, -1e30f, 5, 3, -1e30f},
        {100, nan, nan, nan, 5, 400}, {0, 0, 1e-30f, 1e-30f, 2e-30f, 0}, {-inf, -inf, inf, inf, inf, -inf},
        {0, 0, 800, 0, 400, 600},
    };
    // Whatever the vertices hold, drawing has to stay within the clip rectangle. The last strip is
    // an ordinary triangle over that rectangle, so its textured draw reaches pixels with NaN and
    // infinite texture coordinates.
    for (const auto& v : strips)
    {
        Rig rig;
        rig.host.clip[0] = 100;
        rig.host.clip[1] = 100;
        rig.host.clip[2] = 400;
        rig.host.clip[3] = 300;
        const Vertex2D strip[3] = {{v[0], v[1], 0, 0xFFFFFFFF, nan, inf},
                                   {v[2], v[3], 0, 0xFFFFFFFF, 0, 0},
                                   {v[4], v[5], 0, 0xFFFFFFFF, 0, 0}};
        rig.device.UpdateTransform();
        rig.device.DrawPrimitive(strip, 3, SoftwareDevice::kFormatVertex2D);
        Texture* tex = rig.MakeTexture(4, 4, [](int, int) { return 0xFFFFFFFFu; });
        rig.device.SetTexture(tex);
        const TexVertex textured[3] = {
            {v[0], v[1], 0, nan, inf}, {v[2], v[3], 0, 1e20f, -1e20f}, {v[4], v[5], 0, 0, 0}};
        rig.device.DrawPrimitive(textured, 3, SoftwareDevice::kFormatTexVertex);
        rig.device.UnsetTexture();
        const Coverage c = Covered(rig, 0);
        // Drawing nothing is an acceptable answer to such input, and the box is then still
        // inverted. Otherwise the limits are 100 * 0.8 = 80 on the left and top, 500 * 0.8 = 400
        // on the right and 400 * 0.8 = 320 at the bottom.
        if (c.count > 0)
        {
            EXPECT_GE(c.minX, 80);
            EXPECT_GE(c.minY, 80);
            EXPECT_LT(c.maxX, 400);
            EXPECT_LT(c.maxY, 320);
        }
    }
}

TEST(SoftwareDevice, PresentCopiesTheWholeSurfaceAfterTheFrame)
{
    Rig rig(PixelFormat::Rgb565);
    plat::SurfaceDesc want;
    want.flags = plat::DDSD_WIDTH | plat::DDSD_HEIGHT;
    want.width = 640;
    want.height = 480;
    plat::Surface* back = nullptr;
    ASSERT_EQ(plat::CreateSurface(want, PixelFormat::Rgb565, &back), plat::DD_OK);
    rig.host.present = back;
    rig.device.Clear(Color(0, 0, 1));
    DrawQuad(rig, 100, 100, 200, 200, 0xFFFF0000);
    // Present copies surface to surface, so the frame's locks are given up first.
    rig.device.UnlockAll();
    EXPECT_EQ(rig.device.Present(), plat::DD_OK);
    uint16_t corner;
    uint16_t inside;
    std::memcpy(&corner, back->Memory(), 2);
    // Column 100 is 200 bytes into a 16-bit row, and rows are stepped by the target's own pitch.
    // The quad covers pixels 80 to 159, so (100, 100) is red and the corner keeps the clear
    // colour.
    std::memcpy(&inside, back->Memory() + 100 * back->Desc().pitch + 100 * 2, 2);
    EXPECT_EQ(corner, 0x001F);
    EXPECT_EQ(inside, 0xF800);
    rig.device.LockSurface();
    back->Release();
}

// A picture drawn forty times its size, opaque white on its left half and transparent black on its right:
// nearest texels step from white to the background at once, filtered texels ramp across the edge's forty
// pixels without a dark fringe, and the picture's own border stays as it is (no blend with the texels
// the coordinates would wrap to).
TEST(SoftwareDevice, FilteredTexelsRampAcrossAMagnifiedEdge)
{
    for (const PixelFormat f : {PixelFormat::Xrgb8888, PixelFormat::Rgb565})
    {
        SCOPED_TRACE(static_cast<int>(f));
        for (const bool filter : {false, true})
        {
            SCOPED_TRACE(filter);
            Rig rig(f);
            // 0x220C is kDest in RGB565: 32 >> 3 = 4, 64 >> 2 = 16 and 96 >> 3 = 12.
            const uint32_t background = f == PixelFormat::Xrgb8888 ? kDest : 0x220Cu;
            rig.Fill(background);
            Texture* tex = rig.MakeTexture(8, 8, [](int x, int) { return x < 4 ? 0xFFFFFFFFu : 0u; });
            rig.device.SetTexture(tex);
            rig.device.SetFilterTexels(filter);
            const TexVertex strip[4] = {
                {0, 0, 0, 0, 0}, {400, 0, 0, 1, 0}, {0, 400, 0, 0, 1}, {400, 400, 0, 1, 1}};
            rig.device.UpdateTransform();
            rig.device.DrawPrimitive(strip, 4, SoftwareDevice::kFormatTexVertex);
            rig.device.SetFilterTexels(false);
            rig.device.UnsetTexture();

            // A filtered pixel goes through the blend and gets alpha byte 0, while a nearest texel
            // is stored whole with FF.
            const uint32_t white =
                f == PixelFormat::Xrgb8888 ? (filter ? 0x00FFFFFFu : 0xFFFFFFFFu) : 0xFFFFu;
            // The opaque half, its border row and column included, and the transparent half.
            for (const auto& [x, y] :
                 {std::pair{0, 0}, std::pair{0, 100}, std::pair{100, 0}, std::pair{130, 300}})
                EXPECT_EQ(rig.At(x, y), white) << x << ", " << y;
            EXPECT_EQ(rig.At(200, 100), background);
            // Near the right border a wrapping filter would mix in white from column 0, so the
            // background must come through unchanged.
            EXPECT_EQ(rig.At(318, 318), background);
            // Along a row across the edge: each pixel no brighter than the one before, and no channel below
            // the background's.
            std::set<uint32_t> values;
            uint32_t previous = white;
            // Each texel covers 40 pixels, so the centres of columns 3 and 4 lie at 140 and 180.
            // The scan takes in that whole ramp with some flat pixels on both sides.
            for (int x = 130; x < 200; ++x)
            {
                const uint32_t p = rig.At(x, 100);
                values.insert(p);
                if (f == PixelFormat::Xrgb8888)
                {
                    EXPECT_LE(p & 0xFFu, previous & 0xFFu) << x;
                    for (int at : {0, 8, 16})
                        EXPECT_GE((p >> at) & 0xFFu, (kDest >> at) & 0xFFu) << x;
                }
                previous = p;
            }
            // The ramp has about 40 steps in 32 bits but far fewer levels in RGB565, hence the
            // lower bound there. Nearest texels show only white and background.
            if (filter)
                EXPECT_GE(values.size(), f == PixelFormat::Xrgb8888 ? 30u : 10u);
            else
                EXPECT_EQ(values.size(), 2u);
        }
    }
}

// Filtered through a half-transparent draw colour: the picture blends at half weight, the edge's ramp
// below that.
TEST(SoftwareDevice, FilteredTexelsTakeTheDrawColour)
{
    Rig rig;
    rig.Fill(kDest);
    Texture* tex = rig.MakeTexture(8, 8, [](int x, int) { return x < 4 ? 0xFFFFFFFFu : 0u; });
    rig.host.color = Color(1.0f, 0.5f, 1.0f, 0.5f);
    rig.device.SetTexture(tex);
    rig.device.SetFilterTexels(true);
    const TexVertex strip[4] = {{0, 0, 0, 0, 0}, {400, 0, 0, 1, 0}, {0, 400, 0, 0, 1}, {400, 400, 0, 1, 1}};
    rig.device.UpdateTransform();
    rig.device.DrawPrimitive(strip, 4, SoftwareDevice::kFormatTexVertex);
    rig.device.UnsetTexture();
    // Red: 32 + (255 - 32) / 2; green: 64 + (127 - 64) / 2, each within a few steps of the fixed point.
    const uint32_t p = rig.At(50, 100);
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFFu), 143, 3);
    EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFFu), 96, 3);
    // Pixel 160 is midway along the ramp, where about half the texel's alpha is left. Halved again
    // by the draw colour, red comes to roughly 32 + 223 / 4 = 88, between the background's 32 and
    // the 143 of the opaque half.
    EXPECT_GT((rig.At(160, 100) >> 16) & 0xFFu, (kDest >> 16) & 0xFFu);
    EXPECT_LT((rig.At(160, 100) >> 16) & 0xFFu, (p >> 16) & 0xFFu);
}

// A frame held because it repeats the last one is the same only with the same filtering.
TEST(SoftwareDevice, AHeldFrameRepeatsOnlyWithTheSameFiltering)
{
    Rig rig;
    rig.Fill(kDest);
    Texture* tex = rig.MakeTexture(8, 8, [](int x, int) { return x < 4 ? 0xFFFFFFFFu : 0u; });
    const TexVertex strip[4] = {{0, 0, 0, 0, 0}, {400, 0, 0, 1, 0}, {0, 400, 0, 0, 1}, {400, 400, 0, 1, 1}};
    rig.device.UpdateTransform();
    // The second frame differs from the first only in filtering and must be drawn; the third
    // repeats the second and must be skipped.
    for (const bool filter : {true, false, false})
    {
        rig.device.BeginHold();
        rig.device.SetTexture(tex);
        rig.device.SetFilterTexels(filter);
        rig.device.DrawPrimitive(strip, 4, SoftwareDevice::kFormatTexVertex);
        // The setting is put back before EndHold, so the frames differ only in what was in force
        // during the draw itself.
        rig.device.SetFilterTexels(false);
        rig.device.UnsetTexture();
        rig.device.EndHold();
    }
    // This answers for the third frame alone. The pixel below covers the second: had it been
    // skipped as well, the filtered blend with alpha byte 0 would still be there.
    EXPECT_TRUE(rig.device.LastFrameSkipped());
    // A quarter texel from the edge: the nearest texel, drawn by the second frame over the first's blend.
    EXPECT_EQ(rig.At(150, 100), 0xFFFFFFFFu);
}
