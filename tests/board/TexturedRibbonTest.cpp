// The textured ribbon: its sections and vertices as built from real curves, and what reaches the 3D device
// when a range of it is drawn (the recording device, on both transform paths); one picture in safe mode.
#include "game/board/TexturedRibbon.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/Texture.h"
#include "platform/Device3DRecorder.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using testing_support::Scenario;
using testing_support::ScriptedApp;

namespace
{

const std::string gShotFolder = std::filesystem::current_path().string();

std::unique_ptr<TexturedRibbon> MakeRibbon(const std::vector<Point>& points, float tolerance = 0.95f)
{
    auto ribbon = std::make_unique<TexturedRibbon>();
    ribbon->mTolerance = tolerance;
    for (const Point& p : points)
        ribbon->mSpline.AddPoint(p);
    return ribbon;
}

// 150 points swinging 400 px up and down: far more turns than the ribbon has sections for.
std::vector<Point> Zigzag(int count)
{
    std::vector<Point> points;
    for (int i = 0; i < count; ++i)
        points.emplace_back(50.0f + 7.0f * static_cast<float>(i), i % 2 != 0 ? 100.0f : 500.0f);
    return points;
}

const std::vector<Point> kSCurve = {Point(80, 300), Point(280, 110), Point(520, 490), Point(720, 300)};

Point Centre(const Line& s)
{
    return Point((s.first.x + s.second.x) / 2.0f, (s.first.y + s.second.y) / 2.0f);
}

float Distance(const Point& a, const Point& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

float Width(const Line& s)
{
    return Distance(s.first, s.second);
}

const TexVertex* Vertices(TexturedRibbon& ribbon)
{
    return static_cast<const TexVertex*>(ribbon.mVertices.Lock());
}

TEST(TexturedRibbonTest, StraightCurveKeepsOnlyTheStartAndClosingSections)
{
    struct Case
    {
        const char* name;
        Point from;
        Point to;
    };
    const Case cases[] = {
        {"rightwards", Point(100, 300), Point(700, 300)},
        {"downwards", Point(400, 50), Point(400, 550)},
        {"leftwards", Point(700, 300), Point(100, 300)},
        {"upwards", Point(400, 550), Point(400, 50)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto ribbon = MakeRibbon({c.from, c.to});
        ribbon->Build(40, 200);
        ASSERT_EQ(ribbon->mSectionCount, 2);
        // One quad spans the whole length.
        EXPECT_EQ(ribbon->mStripCount, 2);
        const Line& start = ribbon->mSections[0];
        const Line& end = ribbon->mSections[1];
        EXPECT_LT(Distance(Centre(start), c.from), 1.0f);
        EXPECT_NEAR(Width(start), 40.0f, 1e-3f);
        EXPECT_NEAR(Distance(Centre(end), c.to), 0.0f, 1e-3f);
        EXPECT_NEAR(Width(end), 40.0f, 1e-3f);
        // Both sections stand across the line, on the same side.
        const Point along(c.to.x - c.from.x, c.to.y - c.from.y);
        for (const Line* s : {&start, &end})
            EXPECT_NEAR((s->first.x - s->second.x) * along.x + (s->first.y - s->second.y) * along.y, 0.0f,
                        0.05f);
        EXPECT_NEAR(start.first.x - start.second.x, end.first.x - end.second.x, 1e-2f);
        EXPECT_NEAR(start.first.y - start.second.y, end.first.y - end.second.y, 1e-2f);
    }
}

TEST(TexturedRibbonTest, FullToleranceStoresEveryAcceptedStepTwoPixelsApart)
{
    const std::vector<Point> straight = {Point(100, 300), Point(700, 300)};
    for (const auto& points : {straight, kSCurve})
    {
        // Steps of about a pixel: the 2 px between accepted points decide, and none is left out.
        auto narrow = MakeRibbon(points, 1.0f);
        narrow->Build(3, 3);
        EXPECT_GT(narrow->mSectionCount, 150);
        // The closing section may lie closer to the last step.
        for (int i = 1; i + 1 < narrow->mSectionCount; ++i)
        {
            const float gap = Distance(Centre(narrow->mSections[i]), Centre(narrow->mSections[i - 1]));
            EXPECT_GE(gap, 2.0f) << "section " << i;
            EXPECT_LT(gap, 4.0f) << "section " << i;
        }
        // Where the default tolerance keeps two sections on the straight line.
        auto wide = MakeRibbon(points, 1.0f);
        wide->Build(40, 200);
        EXPECT_GT(wide->mSectionCount, 20);
    }
}

TEST(TexturedRibbonTest, WidthGrowsAlongTheCurveAndTheBandClosesAtTheStartWidth)
{
    auto ribbon = MakeRibbon(kSCurve, 1.0f);
    ribbon->Build(40, 200);
    const int n = ribbon->mSectionCount;
    ASSERT_GT(n, 20);
    EXPECT_NEAR(Width(ribbon->mSections[0]), 40.0f, 1e-3f);
    for (int i = 1; i + 1 < n; ++i)
        EXPECT_GT(Width(ribbon->mSections[i]), Width(ribbon->mSections[i - 1])) << "section " << i;
    // The step comes from a count at the start width, so the band stops short of the end width.
    EXPECT_GT(Width(ribbon->mSections[n - 2]), 100.0f);
    EXPECT_LE(Width(ribbon->mSections[n - 2]), 200.0f);
    // 20 px each side of the end point.
    const Line& closing = ribbon->mSections[n - 1];
    EXPECT_NEAR(Distance(closing.first, kSCurve.back()), 20.0f, 1e-3f);
    EXPECT_NEAR(Distance(closing.second, kSCurve.back()), 20.0f, 1e-3f);
    EXPECT_NEAR(Distance(Centre(closing), kSCurve.back()), 0.0f, 1e-3f);
}

TEST(TexturedRibbonTest, VerticesFollowTheSectionsWithTheWholePictureOnEverySegment)
{
    // A 64 x 32 texture, the sprite its middle: corners 0.25 .. 0.75.
    Texture texture;
    texture.mWidth = 64;
    texture.mHeight = 32;
    Sprite sprite(&texture, Rect(16, 8, 32, 16));
    ASSERT_EQ(sprite.mUV, Rect(0.25f, 0.25f, 0.75f, 0.75f));
    Texture other;

    struct Case
    {
        const char* name;
        Sprite* sprite;
        Rect corners;
        Texture* texture; // the material's afterwards
    };
    const Case cases[] = {
        {"without a sprite the corners are 0..1 and the texture stays", nullptr, Rect(0, 0, 1, 1), &other},
        {"with a sprite its corners and its texture", &sprite, sprite.mUV, &texture},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto ribbon = MakeRibbon(kSCurve);
        ribbon->mMaterial.mTexture = &other;
        ribbon->mSprite = c.sprite;
        ribbon->Build(40, 200);
        EXPECT_EQ(ribbon->mMaterial.mTexture, c.texture);
        const int segments = ribbon->mSectionCount - 1;
        ASSERT_GT(segments, 3);
        EXPECT_EQ(ribbon->mStripCount, 4 * segments - 2);
        const TexVertex* v = Vertices(*ribbon);
        for (int i = 0; i < segments; ++i)
        {
            const Line& a = ribbon->mSections[i];
            const Line& b = ribbon->mSections[i + 1];
            const TexVertex want[4] = {{a.first.x, a.first.y, 0, c.corners.x, c.corners.y},
                                       {a.second.x, a.second.y, 0, c.corners.x, c.corners.h},
                                       {b.first.x, b.first.y, 0, c.corners.w, c.corners.y},
                                       {b.second.x, b.second.y, 0, c.corners.w, c.corners.h}};
            for (int k = 0; k < 4; ++k)
            {
                const TexVertex& got = v[4 * i + k];
                EXPECT_TRUE(got.x == want[k].x && got.y == want[k].y && got.z == 0.0f && got.u == want[k].u &&
                            got.v == want[k].v)
                    << "vertex " << 4 * i + k << ": (" << got.x << ", " << got.y << ", " << got.z << ", "
                    << got.u << ", " << got.v << ")";
            }
        }
        ribbon->mVertices.Unlock();
    }
}

// The graphics device drawing on a recording device, without a display.
class RibbonDrawTest : public testing::Test
{
protected:
    void SetUp() override
    {
        gGraphics.mDevice = &mDevice;
        gGraphics.mSafeMode = false;
        gGraphics.mHardwareTransform = true;
        gGraphics.mOffsetX = 3.0f;
        gGraphics.mOffsetY = 5.0f;
        gGraphics.ResetClipRect();
    }
    void TearDown() override
    {
        gGraphics.mDevice = nullptr;
        gGraphics.mHardwareTransform = true;
        gGraphics.mOffsetX = 0.0f;
        gGraphics.mOffsetY = 0.0f;
        gGraphics.ResetClipRect();
        gGraphics.ResetColor();
    }
    std::vector<TexVertex> Drawn(size_t index) const
    {
        const auto& draw = mDevice.Draws()[index];
        std::vector<TexVertex> out(draw.count);
        EXPECT_EQ(draw.vertices.size(), draw.count * sizeof(TexVertex));
        std::memcpy(out.data(), draw.vertices.data(),
                    std::min(draw.vertices.size(), out.size() * sizeof(TexVertex)));
        return out;
    }
    plat::Device3DRecorder mDevice{800, 600};
};

TEST_F(RibbonDrawTest, RangeSelectsWholeTriangleGroupsOfTheStrip)
{
    // 215 px straight with every step kept: ten sections, strip count 34, g 11.
    auto ribbon = MakeRibbon({Point(100, 300), Point(315, 300)}, 1.0f);
    ribbon->Build(40, 200);
    ASSERT_EQ(ribbon->mSectionCount, 10);
    ASSERT_EQ(ribbon->mStripCount, 34);
    const TexVertex* buffer = Vertices(*ribbon);
    ribbon->mVertices.Unlock();

    struct Case
    {
        float from;
        float to;
        int first; // -1: nothing reaches the device
        int count;
    };
    const Case cases[] = {
        // The whole band leaves out the last segment: vertex 32 lies below 4 x (10 - 2) + 2.
        {0.0f, 1.0f, 0, 33},
        {0.5f, 1.0f, 15, 18},
        {0.0f, 0.5f, 0, 15},
        {0.25f, 0.75f, 6, 18},
        {0.3f, 0.3f, -1, 0},
        {1.0f, 1.0f, -1, 0},
        {0.0f, 0.0f, -1, 0},
        // Fractions that round to the same group draw nothing either.
        {0.5f, 0.54f, -1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " to " << c.to);
        mDevice.ClearRecord();
        ribbon->DrawRange(c.from, c.to);
        if (c.first < 0)
        {
            EXPECT_TRUE(mDevice.Draws().empty());
            continue;
        }
        ASSERT_EQ(mDevice.Draws().size(), 1u);
        const auto& draw = mDevice.Draws()[0];
        EXPECT_EQ(draw.type, plat::PRIM_TRIANGLESTRIP);
        EXPECT_EQ(draw.fvf, kVertexFormatTex);
        ASSERT_EQ(draw.count, static_cast<uint32_t>(c.count));
        EXPECT_EQ(std::memcmp(draw.vertices.data(), buffer + c.first, c.count * sizeof(TexVertex)), 0);
        // The identity world, moved by the drawing offset.
        EXPECT_EQ(draw.world.at(3, 0), 3.0f);
        EXPECT_EQ(draw.world.at(3, 1), 5.0f);
        EXPECT_EQ(draw.world.at(0, 0), 1.0f);
    }
}

TEST_F(RibbonDrawTest, SoftwareTransformPathDrawsTheSameVerticesInTheCurrentColour)
{
    gGraphics.mHardwareTransform = false;
    auto ribbon = MakeRibbon({Point(100, 300), Point(315, 300)}, 1.0f);
    ribbon->Build(40, 200);
    ASSERT_EQ(ribbon->mStripCount, 34);
    gGraphics.SetColor(1.0f, 0.5f, 1.0f, 0.25f);
    ribbon->DrawRange(0.5f, 1.0f);
    ASSERT_EQ(mDevice.Draws().size(), 1u);
    const auto& draw = mDevice.Draws()[0];
    EXPECT_EQ(draw.type, plat::PRIM_TRIANGLESTRIP);
    // The owner's colour multiplies the white material, so its alpha fades the band.
    EXPECT_EQ(draw.material.diffuse.g, 0.5f);
    EXPECT_EQ(draw.material.diffuse.a, 0.25f);
    EXPECT_TRUE(draw.state.blend);
    // Moved on the processor by the offset; the device keeps an identity world.
    EXPECT_EQ(draw.world.m, plat::Matrix4().m);
    const std::vector<TexVertex> drawn = Drawn(0);
    ASSERT_EQ(drawn.size(), 18u);
    const TexVertex* buffer = Vertices(*ribbon);
    for (int i = 0; i < 18; ++i)
    {
        EXPECT_NEAR(drawn[i].x, buffer[15 + i].x + 3.0f, 1e-3f) << i;
        EXPECT_NEAR(drawn[i].y, buffer[15 + i].y + 5.0f, 1e-3f) << i;
        EXPECT_EQ(drawn[i].u, buffer[15 + i].u) << i;
        EXPECT_EQ(drawn[i].v, buffer[15 + i].v) << i;
    }
    ribbon->mVertices.Unlock();
}

TEST_F(RibbonDrawTest, FewerThanTwoPointsBuildAndDrawNothing)
{
    for (int points : {0, 1})
    {
        SCOPED_TRACE(points);
        // Built once from a good curve, then rebuilt from the short one: nothing of the old band is left.
        auto ribbon = MakeRibbon(kSCurve);
        ribbon->Build(40, 200);
        ASSERT_GT(ribbon->mStripCount, 0);
        ribbon->mSpline.Clear();
        if (points == 1)
            ribbon->mSpline.AddPoint(Point(400, 300));
        ribbon->Build(40, 200);
        EXPECT_EQ(ribbon->mSectionCount, 0);
        EXPECT_EQ(ribbon->mStripCount, 0);
        mDevice.ClearRecord();
        ribbon->DrawRange(0.0f, 1.0f);
        EXPECT_TRUE(mDevice.Draws().empty());
    }
}

TEST_F(RibbonDrawTest, LongWigglyCurveStaysInsideItsSectionsAndVertices)
{
    for (float tolerance : {0.95f, 1.0f})
    {
        SCOPED_TRACE(tolerance);
        auto ribbon = MakeRibbon(Zigzag(150), tolerance);
        ribbon->Build(40, 200);
        EXPECT_LE(ribbon->mSectionCount, TexturedRibbon::kMaxSections);
        EXPECT_GT(ribbon->mSectionCount, TexturedRibbon::kMaxSegments + 1);
        // Only the quads the buffer holds count, so the whole band is drawn from inside it.
        EXPECT_EQ(ribbon->mStripCount, 4 * TexturedRibbon::kMaxSegments - 2);
        mDevice.ClearRecord();
        ribbon->DrawRange(0.0f, 1.0f);
        ASSERT_EQ(mDevice.Draws().size(), 1u);
        EXPECT_EQ(mDevice.Draws()[0].count, 3u * ((4 * TexturedRibbon::kMaxSegments - 2) / 3));
    }
    auto ribbon = MakeRibbon(Zigzag(150), 1.0f);
    ribbon->Build(40, 200);
    EXPECT_EQ(ribbon->mSectionCount, TexturedRibbon::kMaxSections);
    EXPECT_EQ(ribbon->CountSections(40), TexturedRibbon::kMaxSections);
}

TEST_F(RibbonDrawTest, DegenerateCurvesAndWidthsEndTheWalk)
{
    // Widths of zero or less give no step of their own; the walk still ends.
    for (float width : {0.0f, -10.0f})
    {
        SCOPED_TRACE(width);
        auto ribbon = MakeRibbon(kSCurve);
        ribbon->Build(width, width);
        EXPECT_GT(ribbon->mSectionCount, 0);
        EXPECT_LE(ribbon->mSectionCount, TexturedRibbon::kMaxSections);
    }
    // A repeated point (a segment of no length) is stepped over: the band goes on to the end.
    auto repeated = MakeRibbon({Point(100, 300), Point(400, 300), Point(400, 300), Point(700, 300)}, 1.0f);
    repeated->Build(40, 200);
    ASSERT_GT(repeated->mSectionCount, 10);
    EXPECT_GT(Centre(repeated->mSections[repeated->mSectionCount - 2]).x, 650.0f);
    EXPECT_NEAR(Centre(repeated->mSections[repeated->mSectionCount - 1]).x, 700.0f, 1e-3f);
    // Every point the same: nothing to draw.
    auto still = MakeRibbon({Point(300, 300), Point(300, 300), Point(300, 300)});
    still->Build(40, 200);
    EXPECT_LE(still->mSectionCount, 1);
    EXPECT_EQ(still->mStripCount, 0);
    still->DrawRange(0.0f, 1.0f);
    EXPECT_TRUE(mDevice.Draws().empty());
    // After the device let go of the vertex memory a build writes and draws nothing.
    auto released = MakeRibbon(kSCurve);
    released->mVertices.ReleaseMe();
    released->Build(40, 200);
    EXPECT_GT(released->mSectionCount, 2);
    EXPECT_EQ(released->mStripCount, 0);
    released->DrawRange(0.0f, 1.0f);
    EXPECT_TRUE(mDevice.Draws().empty());
}

// A 16 x 16 opaque texture striped across: red edges, a yellow middle lane (rows 6 to 9).
Texture* MakeStripedTexture()
{
    Texture* t = new Texture();
    t->mSurface = gGraphics.CreateTexture(16, 16, &t->mDesc);
    t->mWidth = 16;
    t->mHeight = 16;
    t->mHasAlpha = false;
    void* memory = nullptr;
    t->mSurface->Lock(&memory, plat::DDLOCK_WAIT);
    for (int y = 0; y < 16; ++y)
    {
        uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(memory) + y * t->mDesc.pitch);
        for (int x = 0; x < 16; ++x)
            row[x] = y >= 6 && y <= 9 ? 0xFFFFFF00u : 0xFFFF0000u;
    }
    t->mSurface->Unlock();
    return t;
}

TEST(TexturedRibbonPictureTest, SCurveInSafeMode)
{
    Scenario scenario;
    gGraphics.mDisplayFormatForced = true;
    gGraphics.mForcedDisplayFormat = plat::PixelFormat::Xrgb8888;
    scenario.Folder().WriteText("Profiles/CONFIG.CFG", "DX::SafeMode=1\r\n");
    ASSERT_TRUE(scenario.Start(new ScriptedApp()));
    ASSERT_TRUE(gGraphics.mSafeMode);
    gGraphics.BeginFrame();

    Texture* texture = MakeStripedTexture();
    auto sprite = std::make_unique<Sprite>(texture, Rect(0, 0, 16, 16));
    auto ribbon = MakeRibbon(kSCurve);
    ribbon->mSprite = sprite.get();
    ribbon->Build(40, 200);
    const int n = ribbon->mSectionCount;
    ASSERT_GT(n, 6);

    gGraphics.Clear(0.1f, 0.2f, 0.3f);
    gGraphics.PushFiltering();
    gGraphics.SetFiltering(false);
    gGraphics.ResetColor();
    ribbon->DrawRange(0.0f, 1.0f);
    gGraphics.PopFiltering();
    gGraphics.EndFrame();
    gGraphics.Present();
    EXPECT_TRUE(Scenario::Screenshot(gShotFolder + "/ribbon_scurve.png"));

    // Logical 800 x 600 onto the 640 x 480 safe-mode picture.
    auto pixel = [](const Point& p)
    { return gGraphics.PixelAt(static_cast<int>(p.x * 0.8f), static_cast<int>(p.y * 0.8f)); };
    const uint32_t kBackground = 0x19334Cu;
    const uint32_t kRed = 0xFF0000u;
    const uint32_t kYellow = 0xFFFF00u;
    // On inner sections: the middle lane along the centre, red near the edges.
    for (int i : {n / 4, n / 2, 3 * n / 4})
    {
        SCOPED_TRACE(i);
        const Line& s = ribbon->mSections[i];
        const Point mid = Centre(s);
        EXPECT_EQ(pixel(mid), kYellow);
        const Point nearFirst(mid.x + (s.first.x - mid.x) * 0.8f, mid.y + (s.first.y - mid.y) * 0.8f);
        const Point nearSecond(mid.x + (s.second.x - mid.x) * 0.8f, mid.y + (s.second.y - mid.y) * 0.8f);
        EXPECT_EQ(pixel(nearFirst), kRed);
        EXPECT_EQ(pixel(nearSecond), kRed);
        // Just beyond the edges is the background, away from the bottom bend, where the wide band folds
        // over its inner side.
        if (i == 3 * n / 4)
            continue;
        for (const Point& edge : {s.first, s.second})
            EXPECT_EQ(pixel(Point(mid.x + (edge.x - mid.x) * 1.3f, mid.y + (edge.y - mid.y) * 1.3f)),
                      kBackground);
    }
    // Far from the curve.
    EXPECT_EQ(pixel(Point(700, 80)), kBackground);
    EXPECT_EQ(pixel(Point(100, 560)), kBackground);

    ribbon.reset();
    sprite.reset();
    texture->mSurface->Release();
    texture->mSurface = nullptr;
    delete texture;
    gGraphics.mDisplayFormatForced = false;
    scenario.Finish();
}

} // namespace
