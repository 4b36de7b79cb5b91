// The software-transform path: strips moved by the world matrix and clipped on the processor, checked by
// what the recording device is asked to draw; and the graphics device choosing that path.
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MatrixMath.h"
#include "engine/graphics/Texture.h"
#include "platform/Device3DRecorder.h"
#include "platform/Window.h"

#include "support/GraphicsWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

using plat::Device3DRecorder;

// The size check is an EXPECT because ASSERT cannot be used in a function that returns a value, so
// the code carries on after a mismatch. The copy is therefore cut to the smaller of the two sizes,
// which keeps a wrong vertex format from reading or writing past either buffer.
template <typename V> std::vector<V> VerticesOf(const Device3DRecorder::Draw& draw)
{
    std::vector<V> out(draw.count);
    EXPECT_EQ(draw.vertices.size(), draw.count * sizeof(V));
    std::memcpy(out.data(), draw.vertices.data(), std::min(draw.vertices.size(), out.size() * sizeof(V)));
    return out;
}

std::string Describe(const Vertex2D& v)
{
    char text[96];
    std::snprintf(text, sizeof text, "(%g, %g, %g, %08x, %g, %g)", v.x, v.y, v.z, v.color, v.u, v.v);
    return text;
}

std::string Describe(const TexVertex& v)
{
    char text[96];
    std::snprintf(text, sizeof text, "(%g, %g, %g, %g, %g)", v.x, v.y, v.z, v.u, v.v);
    return text;
}

bool Near(float a, float b)
{
    return std::abs(a - b) <= 1e-4f;
}

// Position and texture coordinates come out of interpolation and get the tolerance. Depth and
// colour must match exactly: a crossing copies its z from one end of the edge, and its colour is
// truncated to whole channel values.
bool Same(const Vertex2D& a, const Vertex2D& b)
{
    return Near(a.x, b.x) && Near(a.y, b.y) && a.z == b.z && a.color == b.color && Near(a.u, b.u) &&
           Near(a.v, b.v);
}

bool Same(const TexVertex& a, const TexVertex& b)
{
    return Near(a.x, b.x) && Near(a.y, b.y) && a.z == b.z && Near(a.u, b.u) && Near(a.v, b.v);
}

template <typename V>
void ExpectVertices(const std::vector<V>& got, const std::vector<V>& want, const std::string& what)
{
    // A size mismatch ends this helper and keeps the loop from indexing past the shorter list, but
    // the calling test goes on.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_TRUE(Same(got[i], want[i]))
            << what << " vertex " << i << ": " << Describe(got[i]) << " want " << Describe(want[i]);
}

Matrix Translation(float x, float y)
{
    Matrix m;
    MatrixTranslation(m, x, y, 0.0f);
    return m;
}

// The scale comes first, so the translation itself is not scaled. With scale (2, 3) and move (5,
// 7), the point (10, 0) lands on (25, 7); in the other order it would land on (30, 21).
Matrix ScaleThenTranslate(float sx, float sy, float x, float y)
{
    Matrix scale;
    Matrix move;
    Matrix out;
    MatrixScaling(scale, sx, sy, 1.0f);
    MatrixTranslation(move, x, y, 0.0f);
    return MatrixMultiply(out, scale, move);
}

// Here z comes last, unlike in Vertex2D where it is the third member, so that the cases can leave
// it at 1.
Vertex2D V2(float x, float y, uint32_t color = 0xFFFFFFFFu, float u = 0.0f, float v = 0.0f, float z = 1.0f)
{
    return Vertex2D{x, y, z, color, u, v};
}

// One draw call the device should have recorded, with its vertices in the exact order submitted.
struct ExpectedDraw
{
    uint32_t type;
    std::vector<Vertex2D> vertices;
};

// Input and outcome of one ClipStrip call. An empty draws list means that nothing may reach the
// device.
struct StripCase
{
    const char* name;
    Rect clip;
    Matrix world;
    std::vector<Vertex2D> strip;
    std::vector<ExpectedDraw> draws;
};

constexpr uint32_t kStrip = plat::PRIM_TRIANGLESTRIP;
constexpr uint32_t kFan = plat::PRIM_TRIANGLEFAN;
const uint32_t kBlack = 0xFF000000u;
const uint32_t kRed = 0xFFFF0000u;
// 0.3 and 0.7 of the way from black to red: 76.5 either way, truncated.
const uint32_t kCrossRed = 0xFF4C0000u;

std::vector<StripCase> StripCases()
{
    // Spans 0 to 100 both ways. The cases treat a vertex at exactly 100 as inside when deciding
    // whether to clip, while a fan that would only touch x = 100 is dropped.
    const Rect box(0, 0, 100, 100);
    const Matrix none = Translation(0, 0);
    // Six vertices along x, the last pair beyond the right edge.
    const std::vector<Vertex2D> six = {V2(10, 10), V2(10, 50),  V2(40, 10),
                                       V2(40, 50), V2(130, 10), V2(130, 50)};
    // In the six-vertex case the edge from (40, 50) to (130, 10) meets x = 100 after 60/90 of its
    // length, so y = 50 - 40 x 2/3 = 23.33. In the last case the fan ends at 60, which is 10 + 50
    // with left and width each cut to whole pixels, and not at 61 as the sum 61.3 would give.
    return {
        {"inside strip is moved and drawn as it is",
         box,
         Translation(5, 7),
         {V2(0, 0, 0xFF102030u, 0, 0), V2(20, 0, kRed, 1, 0), V2(0, 20, kBlack, 0, 1, 2),
          V2(20, 20, kRed, 1, 1)},
         {{kStrip,
           {V2(5, 7, 0xFF102030u, 0, 0), V2(25, 7, kRed, 1, 0), V2(5, 27, kBlack, 0, 1, 2),
            V2(25, 27, kRed, 1, 1)}}}},
        {"scale and translation of the world both apply",
         box,
         ScaleThenTranslate(2, 3, 5, 7),
         {V2(0, 0), V2(10, 0), V2(0, 10), V2(10, 10)},
         {{kStrip, {V2(5, 7), V2(25, 7), V2(5, 37), V2(25, 37)}}}},
        {"quad crossing the right edge is one clipped fan in perimeter order",
         box,
         none,
         {V2(70, 10, kBlack, 0, 0, 1), V2(170, 10, kRed, 1, 0, 2), V2(70, 60, kBlack, 0, 1, 1),
          V2(170, 60, kRed, 1, 1, 2)},
         // Crossings take the z of the edge's first vertex.
         {{kFan,
           {V2(70, 10, kBlack, 0, 0, 1), V2(100, 10, kCrossRed, 0.3f, 0, 1),
            V2(100, 60, kCrossRed, 0.3f, 1, 2), V2(70, 60, kBlack, 0, 1, 1)}}}},
        {"six-vertex strip clips only its crossing triangles",
         box,
         none,
         six,
         {{kStrip, {six[0], six[1], six[2]}},
          {kStrip, {six[1], six[2], six[3]}},
          {kFan, {V2(100, 10), six[2], six[3], V2(100, 23.333334f)}},
          {kFan, {V2(100, 50), six[3], V2(100, 23.333334f)}}}},
        {"vertices exactly on the right and bottom edges are inside",
         box,
         none,
         {V2(60, 10), V2(100, 10), V2(60, 100), V2(100, 100)},
         {{kStrip, {V2(60, 10), V2(100, 10), V2(60, 100), V2(100, 100)}}}},
        {"the fan's right edge is exclusive: a quad starting on it draws nothing",
         box,
         none,
         {V2(100, 10), V2(150, 10), V2(100, 60), V2(150, 60)},
         {}},
        {"fully outside quad draws nothing",
         box,
         none,
         {V2(200, 200), V2(250, 200), V2(200, 250), V2(250, 250)},
         {}},
        // Outside is judged on the clip rectangle (10.7 .. 61.3), the fan on whole pixels (10 .. 60).
        {"a vertex inside the fractional edge keeps the strip whole",
         Rect(10.7f, 0.2f, 50.6f, 100),
         none,
         {V2(20, 10), V2(61, 10), V2(20, 60), V2(61, 60)},
         {{kStrip, {V2(20, 10), V2(61, 10), V2(20, 60), V2(61, 60)}}}},
        {"fans clip to whole-pixel bounds",
         Rect(10.7f, 0.2f, 50.6f, 100),
         none,
         {V2(20, 10), V2(70, 10), V2(20, 60), V2(70, 60)},
         {{kFan, {V2(20, 10), V2(60, 10), V2(60, 60), V2(20, 60)}}}},
    };
}

TEST(GraphicsClipTest, StripsAreMovedAndClippedAsTheCasesSay)
{
    for (const StripCase& c : StripCases())
    {
        // A new recorder for each case, so draws left from the case before are not counted.
        Device3DRecorder device(800, 600);
        Graphics::ClipStrip(device, c.clip, c.strip.data(), static_cast<int>(c.strip.size()), c.world);
        const auto& draws = device.Draws();
        // Guards the indexing of the expected draws below. It also ends the whole test, so the
        // cases after a wrong count are not run.
        ASSERT_EQ(draws.size(), c.draws.size()) << c.name;
        for (size_t i = 0; i < draws.size(); ++i)
        {
            const std::string what = std::string(c.name) + ", draw " + std::to_string(i);
            EXPECT_EQ(draws[i].type, c.draws[i].type) << what;
            EXPECT_EQ(draws[i].fvf, kVertexFormat2D) << what;
            ExpectVertices(VerticesOf<Vertex2D>(draws[i]), c.draws[i].vertices, what);
        }
    }
}

TEST(GraphicsClipTest, TexturedStripCrossingTheBottomInterpolatesItsCoordinates)
{
    Device3DRecorder device(800, 600);
    // Strip order zigzags between top and bottom pairs, while the expected fan walks the
    // perimeter. Both sides run from y = 70 to 130 and cross y = 100 halfway, which gives v = 0.5
    // at the two new vertices.
    const TexVertex strip[4] = {{10, 70, 1, 0, 0}, {50, 70, 1, 1, 0}, {10, 130, 1, 0, 1}, {50, 130, 1, 1, 1}};
    Graphics::ClipTexStrip(device, Rect(0, 0, 100, 100), strip, 4, Translation(0, 0));
    ASSERT_EQ(device.Draws().size(), 1u);
    const auto& draw = device.Draws()[0];
    EXPECT_EQ(draw.type, kFan);
    EXPECT_EQ(draw.fvf, kVertexFormatTex);
    ExpectVertices(VerticesOf<TexVertex>(draw),
                   {{10, 100, 1, 0, 0.5f}, {10, 70, 1, 0, 0}, {50, 70, 1, 1, 0}, {50, 100, 1, 1, 0.5f}},
                   "fan");
}

TEST(GraphicsClipTest, LongStripsAndPolygonsGrowPastTheirRoomInPlace)
{
    // 150 vertices, all inside: one strip of all of them.
    std::vector<Vertex2D> strip;
    // Integer division gives both vertices of a pair the same x, and the index in the colour makes
    // each vertex distinct. The last one, 149, sits at (74, 10) and ends at (75, 12) after the
    // move by (1, 2).
    for (int i = 0; i < 150; ++i)
        strip.push_back(V2(static_cast<float>(i / 2), static_cast<float>(i % 2) * 10.0f, 0xFF000000u + i));
    Device3DRecorder device(800, 600);
    Graphics::ClipStrip(device, Rect(0, 0, 800, 600), strip.data(), 150, Translation(1, 2));
    ASSERT_EQ(device.Draws().size(), 1u);
    const std::vector<Vertex2D> drawn = VerticesOf<Vertex2D>(device.Draws()[0]);
    ASSERT_EQ(drawn.size(), 150u);
    EXPECT_TRUE(Same(drawn[149], V2(75, 12, 0xFF000000u + 149)));

    // A polygon of 130 vertices crossing the left edge comes back clipped as one fan.
    PolygonBuffer<Vertex2D> polygon;
    for (int i = 0; i < 130; ++i)
    {
        // Points on a circle of radius 40 about (50, 50), so x runs from 10 to 90. The clip
        // rectangle used below starts at 20, so just the left side is cut.
        const float a = static_cast<float>(i) * 6.2831853f / 130.0f;
        polygon.Add(V2(50.0f + 40.0f * std::cos(a), 50.0f + 40.0f * std::sin(a)));
    }
    // 130 vertices are more than the 100 a new buffer holds, so it must have grown before the clip
    // starts.
    EXPECT_TRUE(polygon.OnHeap());
    // Drops the long strip's draw, so that the count of one below stands for the fan alone.
    device.ClearRecord();
    Graphics::ClipAndDrawFan(device, Rect(20, 0, 100, 100), polygon);
    ASSERT_EQ(device.Draws().size(), 1u);
    for (const Vertex2D& v : VerticesOf<Vertex2D>(device.Draws()[0]))
        EXPECT_GE(v.x, 20.0f);
}

TEST(PolygonBufferTest, DoublesWhenFullAndKeepsItsVertices)
{
    PolygonBuffer<Vertex2D> buffer;
    EXPECT_EQ(buffer.Capacity(), 100);
    for (int i = 0; i < 100; ++i)
        buffer.Add(V2(static_cast<float>(i), 0));
    // Exactly 100 vertices fill the built-in room without growing it; the next Add is the first to
    // need the heap.
    EXPECT_FALSE(buffer.OnHeap());
    for (int i = 100; i < 250; ++i)
        buffer.Add(V2(static_cast<float>(i), 0));
    EXPECT_TRUE(buffer.OnHeap());
    // Two doublings were needed for 250 vertices: 100 to 200, then 200 to 400. The loop below
    // proves that the contents survived both moves.
    EXPECT_EQ(buffer.Capacity(), 400);
    ASSERT_EQ(buffer.Count(), 250);
    for (int i = 0; i < 250; ++i)
        ASSERT_EQ(buffer[i].x, static_cast<float>(i)) << i;
    // Cleared, it keeps the room it grew to.
    buffer.Clear();
    EXPECT_EQ(buffer.Count(), 0);
    EXPECT_EQ(buffer.Capacity(), 400);
    buffer.Add(V2(7, 0));
    EXPECT_EQ(buffer[0].x, 7.0f);
}

// The graphics device on a recording device, on both paths.
class DrawPathTest : public testing::Test
{
protected:
    // Points the global graphics object straight at the recorder, without creating a display. The
    // offset of 3 is there so that a path that forgets to add it gives visibly wrong positions.
    void SetUp() override
    {
        gGraphics.mDevice = &mDevice;
        gGraphics.mSafeMode = false;
        gGraphics.mOffsetX = 3.0f;
        gGraphics.mOffsetY = 0.0f;
    }
    // The global outlives the fixture, whose recorder is destroyed after this, so the device
    // pointer has to be cleared here. The transform path, offsets and clip rectangle are put back
    // for tests that run later in the same process.
    void TearDown() override
    {
        gGraphics.mDevice = nullptr;
        gGraphics.mHardwareTransform = true;
        gGraphics.mOffsetX = 0.0f;
        gGraphics.mOffsetY = 0.0f;
        gGraphics.ResetClipRect();
    }
    Device3DRecorder mDevice{800, 600};
    // In strip order: top left, top right, bottom left, bottom right.
    const Vertex2D mQuad[4] = {V2(0, 0), V2(80, 0), V2(0, 20), V2(80, 20)};
};

TEST_F(DrawPathTest, SoftwarePathClipsOnTheProcessorWithAnIdentityDeviceWorld)
{
    // Set before the clip rectangle and the world, because both calls act differently on the
    // device depending on this flag.
    gGraphics.mHardwareTransform = false;
    // A world an earlier hardware frame left on the device.
    mDevice.SetTransform(plat::TRANSFORM_WORLD,
                         []
                         {
                             // Row 3 holds the translation, so this is a stray move of 9 along x.
                             // If it stayed on the device, vertices already moved by the processor
                             // would be moved again.
                             plat::Matrix4 m;
                             m.at(3, 0) = 9.0f;
                             return m;
                         }());
    // 15 sets the lowest four bits, one for each side of a clip rectangle. Setting a clip
    // rectangle on the software path must switch these planes off, or the device would clip a
    // second time.
    mDevice.SetRenderState(plat::RS_CLIPPLANEENABLE, 15);
    gGraphics.SetClipRect(0, 0, 100, 100);
    EXPECT_EQ(mDevice.GetRenderState(plat::RS_CLIPPLANEENABLE), 0u);
    gGraphics.SetWorldTransform(Translation(50, 10));
    EXPECT_EQ(mDevice.GetTransform(plat::TRANSFORM_WORLD).m, plat::Matrix4().m);

    // Turned on so that the test can see both halves of the rule: the draw itself runs with
    // lighting off, and the caller's setting is back afterwards.
    mDevice.SetRenderState(plat::RS_LIGHTING, 1);
    gGraphics.DrawStrip(mQuad, 4);
    EXPECT_EQ(mDevice.GetRenderState(plat::RS_LIGHTING), 1u);
    ASSERT_EQ(mDevice.Draws().size(), 1u);
    const auto& fan = mDevice.Draws()[0];
    EXPECT_EQ(fan.type, kFan);
    EXPECT_FALSE(fan.state.lighting);
    EXPECT_EQ(fan.state.clipPlanes, 0u);
    EXPECT_EQ(fan.world.m, plat::Matrix4().m);
    // World (50, 10) plus the offset (3, 0); clipped at the right edge 3 + 100.
    ExpectVertices(VerticesOf<Vertex2D>(fan), {V2(53, 10), V2(103, 10), V2(103, 30), V2(53, 30)}, "fan");

    // A textured buffer takes the same path.
    VertexBuffer buffer;
    buffer.Create(6, false);
    TexVertex* v = static_cast<TexVertex*>(buffer.Lock());
    // Three pairs at x = 0, 10 and 20. The draw below takes 4 vertices starting at index 2, so the
    // pairs at 10 and 20 are drawn, and with the world's 50 and the offset's 3 they land on 63 and
    // 73.
    for (int i = 0; i < 6; ++i)
        v[i] = TexVertex{static_cast<float>(i / 2) * 10.0f, static_cast<float>(i % 2) * 10.0f, 1, 0, 0};
    buffer.Unlock();
    mDevice.ClearRecord();
    gGraphics.DrawVertexBuffer(buffer, 4, 2);
    ASSERT_EQ(mDevice.Draws().size(), 1u);
    // The right end, 73, is short of the clip edge at 103, so the strip stays whole instead of
    // becoming a fan.
    EXPECT_EQ(mDevice.Draws()[0].type, kStrip);
    ExpectVertices(VerticesOf<TexVertex>(mDevice.Draws()[0]),
                   {{63, 10, 1, 0, 0}, {63, 20, 1, 0, 0}, {73, 10, 1, 0, 0}, {73, 20, 1, 0, 0}}, "strip");
}

TEST_F(DrawPathTest, HardwarePathHandsTheWorldAndTheClipPlanesToTheDevice)
{
    gGraphics.mHardwareTransform = true;
    gGraphics.SetClipRect(0, 0, 100, 100);
    EXPECT_EQ(mDevice.GetRenderState(plat::RS_CLIPPLANEENABLE), 15u);
    gGraphics.SetWorldTransform(Translation(50, 10));
    // The offset is folded into the device's world matrix here: 50 + 3.
    EXPECT_EQ(mDevice.GetTransform(plat::TRANSFORM_WORLD).at(3, 0), 53.0f);
    gGraphics.DrawStrip(mQuad, 4);
    ASSERT_EQ(mDevice.Draws().size(), 1u);
    EXPECT_EQ(mDevice.Draws()[0].type, kStrip);
    // The vertices must arrive untouched, since on this path the device moves and clips them.
    ExpectVertices(VerticesOf<Vertex2D>(mDevice.Draws()[0]), std::vector<Vertex2D>(mQuad, mQuad + 4),
                   "strip");
}

// Both paths on the OpenGL device (llvmpipe): the picture drawn with the processor's transform and clip
// matches the one drawn with the device's own, up to the pixels along clipped edges.
class OpenGlPathTest : public testing::Test
{
protected:
    // A failed assertion here makes the test framework skip the test body, so no scene is drawn
    // without a window. The display is created with safe mode off, as the comparison needs a real
    // device.
    void SetUp() override
    {
        ASSERT_TRUE(mGl.Open(640, 480)) << plat::VideoError();
        gGraphics.mDisplayFormatForced = false;
        mGl.CreateDisplay(false);
    }

    // A gradient through the offset into a clip rectangle, a rotated six-vertex strip across a band and a
    // textured quad over a clip rectangle's corner.
    std::vector<uint32_t> DrawScene(bool hardwareTransform)
    {
        // Chosen before the frame begins, so that the clip rectangles and transforms set below go
        // through the path under test.
        gGraphics.mHardwareTransform = hardwareTransform;
        gGraphics.BeginFrame();
        // Channels are truncated after scaling by 255: 25, 51 and 76, which is the background
        // 0x19334C the test looks for.
        gGraphics.Clear(0.1f, 0.2f, 0.3f);
        gGraphics.Translate(100, 50);
        // The rectangle follows the translation, so it covers 100 to 300 across and 50 to 150
        // down. The quad below sticks out on all four sides.
        gGraphics.SetClipRect(0, 0, 200, 100);
        const Point corners[4] = {Point(-60, -30), Point(260, -30), Point(-60, 160), Point(260, 160)};
        // A clipped quad is drawn as one fan, split other than the strip's two triangles: with colours that
        // are linear across the quad the split does not show.
        const Color colours[4] = {Color(1, 0, 0, 1), Color(1, 1, 0, 1), Color(1, 0, 1, 1), Color(1, 1, 1, 1)};
        gGraphics.DrawGradientQuad(corners, colours);
        // Undoes the offset, so the rectangles and worlds that follow are in plain screen
        // coordinates.
        gGraphics.Translate(-100, -50);

        gGraphics.SetClipRect(0, 250, 800, 100);
        Matrix rotate;
        Matrix move;
        Matrix world;
        MatrixRotationZ(rotate, 0.4f);
        MatrixTranslation(move, 400, 300, 0);
        // Rotating before moving turns the strip about its own centre, which then lands at (400,
        // 300), the middle of the band. The strip reaches 60 either side of its centre line and
        // the band only 50, so it is cut above and below.
        gGraphics.SetWorldTransform(MatrixMultiply(world, rotate, move));
        gGraphics.Enter2D();
        gGraphics.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
        gGraphics.SetMaterial(Material(gGraphics.mColor));
        const Vertex2D six[6] = {V2(-200, -60, 0xFFFFFF00u), V2(-200, 60, 0xFF00FFFFu),
                                 V2(0, -60, 0xFFFF00FFu),    V2(0, 60, 0xFFFFFFFFu),
                                 V2(200, -60, 0xFF00FF00u),  V2(200, 60, 0xFF0000FFu)};
        gGraphics.DrawStrip(six, 6);

        gGraphics.SetClipRect(500, 400, 200, 150);
        VertexBuffer quad;
        quad.Create(4, false);
        TexVertex* v = static_cast<TexVertex*>(quad.Lock());
        const float xs[4] = {0, 128, 0, 128};
        const float ys[4] = {0, 0, 128, 128};
        for (int i = 0; i < 4; ++i)
            v[i] = TexVertex{xs[i], ys[i], 1.0f, xs[i] / 128.0f, ys[i] / 128.0f};
        quad.Unlock();
        // Puts the quad at 450 to 578 across and 350 to 478 down, so the clip rectangle's corner
        // at (500, 400) falls inside it and cuts away its left and top parts.
        gGraphics.SetWorldTransform(Translation(450, 350));
        gGraphics.Enter2D();
        // Point sampling keeps the border between the texture's red and blue halves sharp, so a
        // sample near it has a pure colour.
        gGraphics.SetFiltering(false);
        Material m(Color(1.0f, 1.0f, 1.0f, 1.0f));
        m.mD3D.ambient = Color(1.0f, 1.0f, 1.0f, 1.0f);
        m.mTexture = &mTexture;
        gGraphics.SetMaterial(m);
        gGraphics.DrawVertexBuffer(quad, 4, 0);
        gGraphics.ResetClipRect();
        gGraphics.EndFrame();
        const uint32_t* pixels = gGraphics.Pixels();
        // Copied out because the second scene is drawn through the same graphics object. A missing
        // picture becomes an empty vector, which the size check in the test reports.
        return pixels == nullptr ? std::vector<uint32_t>()
                                 : std::vector<uint32_t>(pixels, pixels + 640 * 480);
    }

    // Declared before the texture, so it is destroyed after it.
    testing_support::GraphicsWindow mGl;
    Texture mTexture;
};

TEST_F(OpenGlPathTest, SoftwarePathDrawsWhatTheHardwarePathDraws)
{
    ASSERT_NE(gGraphics.mDevice, nullptr);
    // Left half opaque red, right half opaque blue.
    mTexture.mSurface = gGraphics.CreateTexture(16, 16, &mTexture.mDesc);
    ASSERT_NE(mTexture.mSurface, nullptr);
    // The last two values are the right and bottom edges, not a width and height: columns 8 to 15
    // of 16.
    const plat::SurfaceRect right{8, 0, 16, 16};
    // A null rectangle fills the whole surface, so red has to go first and blue over it.
    mTexture.mSurface->Fill(0xFFFF0000u, nullptr);
    mTexture.mSurface->Fill(0xFF0000FFu, &right);

    const std::vector<uint32_t> hardware = DrawScene(true);
    const std::vector<uint32_t> software = DrawScene(false);
    ASSERT_EQ(hardware.size(), 640u * 480u);
    ASSERT_EQ(software.size(), hardware.size());
    // Released by hand and cleared, so that the texture object holds no surface when the fixture
    // is torn down.
    mTexture.mSurface->Release();
    mTexture.mSurface = nullptr;

    // Turns coordinates of the 800 x 600 drawing space into an index in the 640 x 480 picture:
    // (510, 410) becomes column 408 of row 328.
    auto at = [&software](float lx, float ly)
    { return software[static_cast<size_t>(ly * 0.8f) * 640 + static_cast<size_t>(lx * 0.8f)]; };
    // Inside each clip rectangle something was drawn; just outside, the background stayed.
    const uint32_t background = 0x19334Cu;
    EXPECT_NE(at(150, 60), background);
    EXPECT_EQ(at(90, 60), background);
    EXPECT_EQ(at(310, 60), background);
    EXPECT_NE(at(400, 300), background);
    EXPECT_EQ(at(400, 240), background);
    // This point is 60 units into the 128-wide quad, so u is about 0.47, still in the red half.
    // The next point, at 490, lies on the quad too, but left of the clip edge at 500.
    EXPECT_EQ(at(510, 410), 0xFF0000u);
    EXPECT_EQ(at(490, 410), background);

    constexpr int kTolerance = 4;
    // Counts pixels, not channels, hence the break after the first channel that differs. The limit
    // below is 1 pixel in 200, or 1536 of the 307200.
    int off = 0;
    for (size_t i = 0; i < hardware.size(); ++i)
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>((hardware[i] >> shift) & 0xFF) -
                         static_cast<int>((software[i] >> shift) & 0xFF)) > kTolerance)
            {
                ++off;
                break;
            }
    // Only pixels along clipped edges may fall the other way.
    EXPECT_LE(off * 200, static_cast<int>(hardware.size())) << off << " pixels differ";
}

} // namespace
