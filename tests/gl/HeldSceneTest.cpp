// Scenes held while they repeat the last drawn one, through the recording backend: an equal scene is
// neither submitted nor presented, and any difference draws the whole scene as it was asked.
#include "platform/Device3DRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

using namespace plat;

namespace
{

struct ColoredVertex
{
    float x, y, z;
    uint32_t color;
    float u, v;
};

Surface* MakeTexture(int32_t w, int32_t h)
{
    SurfaceDesc want;
    want.flags = DDSD_WIDTH | DDSD_HEIGHT;
    want.width = w;
    want.height = h;
    Surface* s = nullptr;
    EXPECT_EQ(CreateSurface(want, PixelFormat::Argb8888, &s), DD_OK);
    return s;
}

int Presents(const Device3DRecorder& device)
{
    return static_cast<int>(std::count(device.Calls().begin(), device.Calls().end(), std::string("present")));
}

// The scene every case starts from: a clear, then a quad with each of two textures.
struct Scene
{
    Surface* a = MakeTexture(4, 4);
    Surface* b = MakeTexture(4, 4);
    ColoredVertex quad[4] = {{0, 0, 0, 0xFFFFFFFF, 0, 0},
                             {8, 0, 0, 0xFFFFFFFF, 1, 0},
                             {0, 8, 0, 0xFFFFFFFF, 0, 1},
                             {8, 8, 0, 0xFFFFFFFF, 1, 1}};
    ~Scene()
    {
        a->Release();
        b->Release();
    }

    // change runs between the first quad and the second.
    void Draw(Device3D& d, const std::function<void(Device3D&, Scene&)>& change)
    {
        d.BeginScene();
        d.Clear(0xFF102030u, 1, 0);
        d.SetTexture(0, a);
        d.DrawPrimitive(PRIM_TRIANGLESTRIP, FVF_COLORED, quad, 4);
        change(d, *this);
        d.SetTexture(0, b);
        d.DrawPrimitive(PRIM_TRIANGLESTRIP, FVF_COLORED, quad, 4);
        d.SetTexture(0, nullptr);
        d.EndScene();
        d.Present();
    }
};

TEST(HeldScene, AnEqualSceneIsNotDrawnAndAnyDifferenceDrawsItWhole)
{
    struct Case
    {
        const char* name;
        std::function<void(Device3D&, Scene&)> change;
        bool drawn;
    };
    Matrix4 moved;
    moved.at(3, 0) = 1;
    Material3D tinted;
    tinted.diffuse = {1, 0, 0, 1};
    const Case cases[] = {
        {"nothing", [](Device3D&, Scene&) {}, false},
        {"a render state", [](Device3D& d, Scene&) { d.SetRenderState(RS_ALPHABLENDENABLE, 1); }, true},
        {"a stage state", [](Device3D& d, Scene&) { d.SetTextureStageState(0, TSS_ADDRESS, TADDRESS_CLAMP); },
         true},
        {"the world", [&](Device3D& d, Scene&) { d.SetTransform(TRANSFORM_WORLD, moved); }, true},
        {"the view", [&](Device3D& d, Scene&) { d.SetTransform(TRANSFORM_VIEW, moved); }, true},
        {"the material", [&](Device3D& d, Scene&) { d.SetMaterial(tinted); }, true},
        {"the viewport",
         [](Device3D& d, Scene&) {
             d.SetViewport({0, 0, 16, 16, 0, 1});
         },
         true},
        {"a clip plane",
         [](Device3D& d, Scene&) {
             d.SetClipPlane(0, {1, 0, 0, 0});
         },
         true},
        {"the second texture's pixels", [](Device3D&, Scene& s) { s.b->MarkChanged(); }, true},
        {"a vertex", [](Device3D&, Scene& s) { s.quad[3].color = 0xFF00FF00u; }, true},
        {"a draw more",
         [](Device3D& d, Scene& s) { d.DrawPrimitive(PRIM_TRIANGLEFAN, FVF_COLORED, s.quad, 4); }, true},
        {"a clear more", [](Device3D& d, Scene&) { d.Clear(0xFF000000u, 1, 0); }, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Device3DRecorder device(32, 32);
        device.SetHoldScenes(true);
        Scene scene;
        scene.Draw(device, [](Device3D&, Scene&) {});
        scene.Draw(device, [](Device3D&, Scene&) {});
        ASSERT_TRUE(device.LastSceneSkipped());
        device.ClearRecord();
        // The states a case changes are back as they were for the scene after it.
        scene.Draw(device, c.change);
        EXPECT_EQ(!device.LastSceneSkipped(), c.drawn);
        EXPECT_EQ(Presents(device), c.drawn ? 1 : 0);
        if (c.drawn)
        {
            // Every quad, each with its own texture, behind the clear.
            ASSERT_GE(device.Draws().size(), 2u);
            EXPECT_EQ(device.Draws()[0].texture, scene.a);
            EXPECT_EQ(device.Draws().back().texture, scene.b);
            EXPECT_EQ(device.Calls().front(), "clear ff102030");
        }
        else
        {
            EXPECT_TRUE(device.Draws().empty());
        }
    }
}

TEST(HeldScene, AForcedOrChangedTargetDrawsTheNextSceneAgain)
{
    struct Case
    {
        const char* name;
        std::function<void(Device3D&)> between;
    };
    const uint32_t pixel = 0xFF445566u;
    const Case cases[] = {
        {"a forced scene", [](Device3D& d) { d.ForceNextScene(); }},
        {"pixels written into the target",
         [&](Device3D& d) {
             d.WritePixels({0, 0, 1, 1}, &pixel, 4);
         }},
        {"a clear outside a scene", [](Device3D& d) { d.Clear(0xFF000000u, 1, 0); }},
        {"a recovered device", [](Device3D& d) { d.Recover(); }},
        {"holding turned off and on",
         [](Device3D& d)
         {
             d.SetHoldScenes(false);
             d.SetHoldScenes(true);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Device3DRecorder device(32, 32);
        device.SetHoldScenes(true);
        Scene scene;
        scene.Draw(device, [](Device3D&, Scene&) {});
        c.between(device);
        device.ClearRecord();
        scene.Draw(device, [](Device3D&, Scene&) {});
        EXPECT_FALSE(device.LastSceneSkipped());
        EXPECT_EQ(device.Draws().size(), 2u);
        EXPECT_EQ(Presents(device), 1);
        scene.Draw(device, [](Device3D&, Scene&) {});
        EXPECT_TRUE(device.LastSceneSkipped());
    }
}

// A held draw done later keeps the pixels it was asked with, even when its texture changed after it: the
// change is seen at the next draw of that texture, which first does what was held.
TEST(HeldScene, AHeldDrawDoneLaterSeesTheTexturePixelsItWasAskedWith)
{
    Device3DRecorder device(32, 32);
    device.SetHoldScenes(true);
    Scene scene;
    scene.Draw(device, [](Device3D&, Scene&) {});
    device.ClearRecord();
    const uint64_t before = scene.a->Generation();
    uint64_t after = 0;
    scene.Draw(device,
               [&](Device3D& d, Scene& s)
               {
                   s.a->MarkChanged();
                   after = s.a->Generation();
                   d.SetTexture(0, s.a);
                   d.DrawPrimitive(PRIM_TRIANGLESTRIP, FVF_COLORED, s.quad, 4);
               });
    ASSERT_EQ(device.Draws().size(), 3u);
    EXPECT_EQ(device.Draws()[0].generation, before);
    EXPECT_EQ(device.Draws()[1].generation, after);
    // Uploaded once for the first scene and once for the changed pixels.
    EXPECT_EQ(std::count(device.Calls().begin(), device.Calls().end(), std::string("upload 4x4")), 1);
}

} // namespace
