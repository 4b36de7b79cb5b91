// The device's states as a draw resolves them, through the recording backend.
#include "platform/Device3DRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using namespace plat;

namespace
{

// Handed to the device as raw memory under FVF_COLORED, so the order and size of the members are
// the format: position, packed colour, one texture coordinate pair, 24 bytes in all.
struct ColoredVertex
{
    float x, y, z;
    uint32_t color;
    float u, v;
};

// Strip order: top left, top right, bottom left, bottom right. The triangles 0-1-2 and 1-2-3 then
// cover the 8 by 8 square once.
const ColoredVertex kQuad[4] = {{0, 0, 0, 0xFFFFFFFF, 0, 0},
                                {8, 0, 0, 0xFFFFFFFF, 1, 0},
                                {0, 8, 0, 0xFFFFFFFF, 0, 1},
                                {8, 8, 0, 0xFFFFFFFF, 1, 1}};

// The caller owns the reference it gets and must release it, after no device uses the texture any
// more. If creation fails the check reports it and null is returned.
Surface* MakeTexture(int32_t w, int32_t h)
{
    // The flags name which fields of the description count, so width and height need both bits
    // set.
    SurfaceDesc want;
    want.flags = DDSD_WIDTH | DDSD_HEIGHT;
    want.width = w;
    want.height = h;
    Surface* s = nullptr;
    EXPECT_EQ(CreateSurface(want, PixelFormat::Argb8888, &s), DD_OK);
    return s;
}

// One row of the table: set changes a fresh device, check judges the state recorded with the draw
// that follows. A check looks only at the fields it names.
struct StateCase
{
    const char* name;
    std::function<void(Device3D&)> set;
    std::function<bool(const ResolvedState&)> check;
};

TEST(DeviceState, EachStateMapsToItsFixedFunctionEquivalent)
{
    // The rows with an empty set pin down the defaults that the other rows start from.
    const StateCase cases[] = {
        {"alpha blend",
         [](Device3D& d)
         {
             // All three states are needed: switching blending on alone would leave the factors at
             // One and Zero, which the "fresh device copies" row expects.
             d.SetRenderState(RS_ALPHABLENDENABLE, 1);
             d.SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
             d.SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
         },
         [](const ResolvedState& s) {
             return s.blend && s.srcBlend == BlendFactor::SrcAlpha && s.dstBlend == BlendFactor::InvSrcAlpha;
         }},
        {"additive",
         [](Device3D& d)
         {
             d.SetRenderState(RS_ALPHABLENDENABLE, 1);
             d.SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
             d.SetRenderState(RS_DESTBLEND, BLEND_ONE);
         },
         [](const ResolvedState& s)
         { return s.blend && s.srcBlend == BlendFactor::SrcAlpha && s.dstBlend == BlendFactor::One; }},
        {"fresh device copies", [](Device3D&) {},
         [](const ResolvedState& s)
         { return !s.blend && s.srcBlend == BlendFactor::One && s.dstBlend == BlendFactor::Zero; }},
        {"cull none", [](Device3D& d) { d.SetRenderState(RS_CULLMODE, CULL_NONE); },
         [](const ResolvedState& s) { return s.cull == Cull::None; }},
        {"cull clockwise", [](Device3D& d) { d.SetRenderState(RS_CULLMODE, CULL_CW); },
         [](const ResolvedState& s) { return s.cull == Cull::Clockwise; }},
        {"z off", [](Device3D& d) { d.SetRenderState(RS_ZENABLE, 0); },
         [](const ResolvedState& s) { return !s.depthTest; }},
        {"lighting with white ambient",
         [](Device3D& d)
         {
             d.SetRenderState(RS_LIGHTING, 1);
             // Each byte of the packed colour becomes a fraction of 255, so 0xFFFFFFFF resolves to
             // 1, 1, 1, 1.
             d.SetRenderState(RS_AMBIENT, 0xFFFFFFFF);
         },
         [](const ResolvedState& s) {
             return s.lighting && s.ambientLight == ColorValue{1, 1, 1, 1};
         }},
        {"material as colour source",
         [](Device3D& d)
         {
             // Vertex colours stay enabled here. Pointing both sources at the material is what
             // must turn colour tracking off, against the Diffuse that a fresh device gives.
             d.SetRenderState(RS_COLORVERTEX, 1);
             d.SetRenderState(RS_DIFFUSEMATERIALSOURCE, MCS_MATERIAL);
             d.SetRenderState(RS_AMBIENTMATERIALSOURCE, MCS_MATERIAL);
         },
         [](const ResolvedState& s) { return s.colorMaterial == ColorMaterial::None; }},
        {"vertex colour as diffuse source (the fresh default)", [](Device3D&) {},
         [](const ResolvedState& s) { return s.colorMaterial == ColorMaterial::Diffuse; }},
        {"lighting off", [](Device3D& d) { d.SetRenderState(RS_LIGHTING, 0); },
         [](const ResolvedState& s) { return !s.lighting; }},
        {"point filter",
         [](Device3D& d)
         {
             d.SetTextureStageState(0, TSS_MAGFILTER, TFILTER_POINT);
             d.SetTextureStageState(0, TSS_MINFILTER, TFILTER_POINT);
         },
         [](const ResolvedState& s)
         { return s.magFilter == TexFilter::Point && s.minFilter == TexFilter::Point; }},
        {"linear filter",
         [](Device3D& d)
         {
             d.SetTextureStageState(0, TSS_MAGFILTER, TFILTER_LINEAR);
             d.SetTextureStageState(0, TSS_MINFILTER, TFILTER_LINEAR);
         },
         [](const ResolvedState& s)
         { return s.magFilter == TexFilter::Linear && s.minFilter == TexFilter::Linear; }},
        {"clamp is clamp to edge",
         [](Device3D& d)
         {
             // Set one axis at a time, while the mirror row below uses the single state that
             // covers both; the two ways must reach the same pair of fields.
             d.SetTextureStageState(0, TSS_ADDRESSU, TADDRESS_CLAMP);
             d.SetTextureStageState(0, TSS_ADDRESSV, TADDRESS_CLAMP);
         },
         [](const ResolvedState& s)
         { return s.wrapU == TexWrap::ClampToEdge && s.wrapV == TexWrap::ClampToEdge; }},
        {"mirror is mirrored repeat (both ways at once)",
         [](Device3D& d) { d.SetTextureStageState(0, TSS_ADDRESS, TADDRESS_MIRROR); },
         [](const ResolvedState& s)
         { return s.wrapU == TexWrap::MirroredRepeat && s.wrapV == TexWrap::MirroredRepeat; }},
        {"wrap", [](Device3D& d) { d.SetTextureStageState(0, TSS_ADDRESSU, TADDRESS_WRAP); },
         [](const ResolvedState& s) { return s.wrapU == TexWrap::Repeat; }},
        {"alpha modulate", [](Device3D& d) { d.SetTextureStageState(0, TSS_ALPHAOP, TOP_MODULATE); },
         [](const ResolvedState& s)
         {
             return s.alphaOp == TexCombine::Modulate && s.alphaArg1 == TexSource::Texture &&
                    s.alphaArg2 == TexSource::Diffuse;
         }},
        {"alpha select first", [](Device3D& d) { d.SetTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG1); },
         [](const ResolvedState& s)
         { return s.alphaOp == TexCombine::Arg1 && s.alphaArg1 == TexSource::Texture; }},
        {"colour modulate (the fresh default)", [](Device3D&) {},
         [](const ResolvedState& s) { return s.textured && s.colorOp == TexCombine::Modulate; }},
        {"colour op disable draws untextured",
         [](Device3D& d) { d.SetTextureStageState(0, TSS_COLOROP, TOP_DISABLE); },
         [](const ResolvedState& s) { return !s.textured; }},
        {"clip planes", [](Device3D& d) { d.SetRenderState(RS_CLIPPLANEENABLE, 15); },
         [](const ResolvedState& s) { return s.clipPlanes == 15u; }},
    };
    Surface* texture = MakeTexture(4, 4);
    // A new device for each row keeps one row's states out of the next, and the "fresh" rows
    // depend on that.
    for (const StateCase& c : cases)
    {
        Device3DRecorder device(32, 32);
        // Bound before the row's changes because some checks read the textured field: with no
        // texture, "colour op disable" would pass without proving anything.
        device.SetTexture(0, texture);
        c.set(device);
        ASSERT_EQ(device.DrawPrimitive(PRIM_TRIANGLESTRIP, FVF_COLORED, kQuad, 4), DD_OK) << c.name;
        // Exactly one draw must be recorded before the first is indexed.
        ASSERT_EQ(device.Draws().size(), 1u) << c.name;
        EXPECT_TRUE(c.check(device.Draws()[0].state)) << c.name;
    }
    // The devices that had it bound went out of scope with each turn of the loop, so no unbinding
    // is needed here.
    texture->Release();
}

// Filter and address mode belong to the stage, not to the texture: they are set while a is bound
// and must still hold for b, which was given none of its own.
TEST(DeviceState, StageZeroFilterAndAddressFollowWhicheverTextureIsBound)
{
    Device3DRecorder device(32, 32);
    Surface* a = MakeTexture(4, 4);
    Surface* b = MakeTexture(8, 8);
    device.SetTexture(0, a);
    device.SetTextureStageState(0, TSS_MAGFILTER, TFILTER_POINT);
    device.SetTextureStageState(0, TSS_ADDRESS, TADDRESS_CLAMP);
    device.DrawPrimitive(PRIM_TRIANGLESTRIP, FVF_COLORED, kQuad, 4);
    device.SetTexture(0, b);
    device.DrawPrimitive(PRIM_TRIANGLEFAN, FVF_COLORED, kQuad, 4);
    ASSERT_EQ(device.Draws().size(), 2u);
    // The draw must name the new texture as well; otherwise the old states could simply have come
    // along with the old texture.
    EXPECT_EQ(device.Draws()[1].texture, b);
    EXPECT_EQ(device.Draws()[1].state.magFilter, TexFilter::Point);
    EXPECT_EQ(device.Draws()[1].state.wrapU, TexWrap::ClampToEdge);
    // This device outlives the two releases, so the texture is unbound first.
    device.SetTexture(0, nullptr);
    a->Release();
    b->Release();
}

// One device through a run of changes, a draw after each: every draw resolves as the device's states stand
// then, not as they stood at an earlier draw.
TEST(DeviceState, EveryChangeBetweenDrawsReachesTheNextDraw)
{
    Device3DRecorder device(32, 32);
    Surface* a = MakeTexture(4, 4);
    Surface* b = MakeTexture(8, 8);
    struct Change
    {
        const char* name;
        std::function<void(Device3D&)> apply;
        uint32_t fvf;
    };
    // The rows add up, since nothing is reset between them: the additive destination set in the
    // third row still stands in the last. Rows that change no state vary the vertex format
    // instead, which alone can alter lighting and the colour source.
    const Change changes[] = {
        {"first draw", [&](Device3D& d) { d.SetTexture(0, a); }, FVF_COLORED},
        {"blending on", [](Device3D& d) { d.SetRenderState(RS_ALPHABLENDENABLE, 1); }, FVF_COLORED},
        {"destination blend", [](Device3D& d) { d.SetRenderState(RS_DESTBLEND, BLEND_ONE); }, FVF_COLORED},
        {"the same value again", [](Device3D& d) { d.SetRenderState(RS_DESTBLEND, BLEND_ONE); }, FVF_COLORED},
        {"another texture", [&](Device3D& d) { d.SetTexture(0, b); }, FVF_COLORED},
        {"address both ways", [](Device3D& d) { d.SetTextureStageState(0, TSS_ADDRESS, TADDRESS_MIRROR); },
         FVF_COLORED},
        {"alpha op", [](Device3D& d) { d.SetTextureStageState(0, TSS_ALPHAOP, TOP_MODULATE); }, FVF_COLORED},
        {"pre-transformed vertices are not lit", [](Device3D&) {}, FVF_SCREEN},
        {"and world vertices are again", [](Device3D&) {}, FVF_COLORED},
        {"material colour source",
         [](Device3D& d) { d.SetRenderState(RS_DIFFUSEMATERIALSOURCE, MCS_MATERIAL); }, FVF_COLORED},
        {"without vertex colours", [](Device3D&) {}, FVF_TEXTURED},
        {"ambient light", [](Device3D& d) { d.SetRenderState(RS_AMBIENT, 0xFF808080u); }, FVF_TEXTURED},
        {"no texture", [](Device3D& d) { d.SetTexture(0, nullptr); }, FVF_TEXTURED},
        {"the first texture back", [&](Device3D& d) { d.SetTexture(0, a); }, FVF_TEXTURED},
        {"colour op off", [](Device3D& d) { d.SetTextureStageState(0, TSS_COLOROP, TOP_DISABLE); },
         FVF_TEXTURED},
        {"clip planes", [](Device3D& d) { d.SetRenderState(RS_CLIPPLANEENABLE, 3); }, FVF_TEXTURED},
    };
    // Room for four vertices of the largest format.
    const float vertices[32] = {};
    for (const Change& c : changes)
    {
        c.apply(device);
        // Resolved afresh from the states just before the draw. A draw that reused an earlier
        // result after a change would record something different.
        const ResolvedState want = device.Resolve(c.fvf);
        ASSERT_EQ(device.DrawPrimitive(PRIM_TRIANGLESTRIP, c.fvf, vertices, 4), DD_OK) << c.name;
        EXPECT_TRUE(device.Draws().back().state == want) << c.name;
        // An untextured draw records no texture even when one is bound. In "colour op off",
        // texture a is still on the stage, yet null is expected.
        EXPECT_EQ(device.Draws().back().texture, want.textured ? device.GetTexture() : nullptr) << c.name;
    }
    device.SetTexture(0, nullptr);
    a->Release();
    b->Release();
}

TEST(DeviceState, PreTransformedVerticesAreNeverLit)
{
    // Both formats are resolved on the same device with lighting switched on, so the format alone
    // makes the difference. Resolve needs no draw.
    Device3DRecorder device(32, 32);
    device.SetRenderState(RS_LIGHTING, 1);
    EXPECT_TRUE(device.Resolve(FVF_TEXTURED).lighting);
    EXPECT_FALSE(device.Resolve(FVF_SCREEN).lighting);
}

TEST(DeviceState, BadCallsAreRefusedAndShortPrimitivesDrawNothing)
{
    Device3DRecorder device(32, 32);
    // In each of these three calls a single argument is bad and the others are valid, so the
    // refusal can be put down to that one.
    EXPECT_EQ(device.DrawPrimitive(4 /* triangle list */, FVF_COLORED, kQuad, 4), DDERR_INVALIDPARAMS);
    EXPECT_EQ(device.DrawPrimitive(PRIM_TRIANGLESTRIP, 0x152, kQuad, 4), DDERR_INVALIDPARAMS);
    EXPECT_EQ(device.DrawPrimitive(PRIM_TRIANGLESTRIP, FVF_COLORED, nullptr, 4), DDERR_INVALIDPARAMS);
    // Two vertices make no triangle. That is not an error, so the call succeeds.
    EXPECT_EQ(device.DrawPrimitive(PRIM_TRIANGLESTRIP, FVF_COLORED, kQuad, 2), DD_OK);
    // Covers all four calls above: neither the refused ones nor the short one may leave a record.
    EXPECT_TRUE(device.Draws().empty());
    EXPECT_EQ(device.SetRenderState(RS_COUNT, 1), DDERR_INVALIDPARAMS);
    EXPECT_EQ(device.SetTransform(9, Matrix4()), DDERR_INVALIDPARAMS);
    Viewport3D vp;
    // One pixel wider than the 32 by 32 target, while the height fits exactly.
    vp.width = 33;
    vp.height = 32;
    EXPECT_EQ(device.SetViewport(vp), DDERR_INVALIDPARAMS);
    uint32_t pixel = 0;
    // Left, top, right, bottom: three pixels wide and one high, so the pitch of 12 bytes is
    // correct and only the right edge, at 33, is out of range.
    const SurfaceRect outside{30, 30, 33, 31};
    EXPECT_EQ(device.ReadPixels(&outside, &pixel, 12), DDERR_INVALIDPARAMS);

    // Vertex buffers: one of the three formats and 1 to 65535 vertices; one lock at a time.
    std::unique_ptr<VertexBuffer3D> buffer;
    EXPECT_EQ(device.CreateVertexBuffer(0x152, 4, buffer), DDERR_INVALIDPARAMS);
    EXPECT_EQ(device.CreateVertexBuffer(FVF_TEXTURED, 0, buffer), DDERR_INVALIDPARAMS);
    // One more than the largest count allowed; the row above it tries one less than the smallest.
    EXPECT_EQ(device.CreateVertexBuffer(FVF_TEXTURED, 65536, buffer), DDERR_INVALIDPARAMS);
    // None of the refused calls may have put anything into the pointer.
    EXPECT_EQ(buffer, nullptr);
    ASSERT_EQ(device.CreateVertexBuffer(FVF_SCREEN, 3, buffer), DD_OK);
    EXPECT_EQ(buffer->Unlock(), DDERR_NOTLOCKED);
    void* memory = nullptr;
    EXPECT_EQ(buffer->Lock(nullptr), DDERR_INVALIDPARAMS);
    ASSERT_EQ(buffer->Lock(&memory), DD_OK);
    // Three vertices of 32 bytes fill the buffer exactly, 96 bytes in all.
    std::memset(memory, 0xAB, 3 * 32);
    // The refused second lock also clears the pointer it was given. The first lock stays in force,
    // which is why the Unlock after it succeeds.
    EXPECT_EQ(buffer->Lock(&memory), DDERR_SURFACEBUSY);
    EXPECT_EQ(memory, nullptr);
    EXPECT_EQ(buffer->Unlock(), DD_OK);
    // Byte 95, the last one: what was written through the lock is still there after unlocking.
    EXPECT_EQ(buffer->Vertices()[3 * 32 - 1], 0xAB);
}

// Runs through one loss: work before it, refusals during it, a recovery that fails, one that
// succeeds, and the same work again.
TEST(DeviceState, LostDeviceRefusesWorkUntilRecoveredAndThenUploadsAgain)
{
    Device3DRecorder device(16, 16);
    Surface* texture = MakeTexture(4, 4);
    device.SetTexture(0, texture);
    device.DrawPrimitive(PRIM_TRIANGLESTRIP, FVF_TEXTURED, kQuad, 4);
    device.DrawPrimitive(PRIM_TRIANGLESTRIP, FVF_TEXTURED, kQuad, 4);
    // Two draws with the same unchanged texture, but one upload: the second draw uses the copy the
    // device already has.
    EXPECT_EQ(device.Stats().uploads, 1u);
    EXPECT_EQ(device.SetRenderTarget(), DD_OK);
    device.MarkLost();
    EXPECT_EQ(device.DrawPrimitive(PRIM_TRIANGLESTRIP, FVF_TEXTURED, kQuad, 4), DDERR_SURFACELOST);
    EXPECT_EQ(device.Clear(0xFF000000u, 1, 0), DDERR_SURFACELOST);
    EXPECT_EQ(device.SetRenderTarget(), DDERR_SURFACELOST);
    // Starts with one entry so that the check below can tell a list the failed call emptied from
    // one it left alone.
    std::vector<SurfaceDesc> formats(1);
    EXPECT_EQ(device.GetTextureFormats(formats), DDERR_SURFACELOST);
    EXPECT_TRUE(formats.empty());
    std::unique_ptr<VertexBuffer3D> buffer;
    EXPECT_EQ(device.CreateVertexBuffer(FVF_TEXTURED, 4, buffer), DDERR_SURFACELOST);
    // A failed recovery must leave the device lost, so that it can be tried again.
    device.FailRecover(true);
    EXPECT_NE(device.Recover(), DD_OK);
    EXPECT_TRUE(device.IsLost());
    device.FailRecover(false);
    EXPECT_EQ(device.Recover(), DD_OK);
    EXPECT_EQ(device.SetRenderTarget(), DD_OK);
    EXPECT_EQ(device.DrawPrimitive(PRIM_TRIANGLESTRIP, FVF_TEXTURED, kQuad, 4), DD_OK);
    // The texture itself did not change, but its copy on the device went with the loss, so the
    // count goes from 1 to 2. The contexts count the first one and the one made by the recovery.
    EXPECT_EQ(device.Stats().uploads, 2u);
    EXPECT_EQ(device.Stats().contexts, 2u);
    device.SetTexture(0, nullptr);
    texture->Release();
}

} // namespace

// The target is held as one colour until something else reaches it: every step must leave the pixels a
// plain array of them would.
TEST(DeviceState, RecordersTargetKeepsWhatEachClearWriteAndRecoveryLeft)
{
    // Width and height differ, so a mix-up of rows and columns would show in the comparison.
    constexpr int32_t kW = 6;
    constexpr int32_t kH = 4;
    Device3DRecorder device(kW, kH);
    // Needed for the ReadWindowPixels call in expectModel, which compares what Present last
    // showed.
    device.CaptureWindow(true);
    // The expected pixels, row by row, with column x of row y at y * kW + x. A new target is
    // expected to be opaque black. Each step below changes the device and this array alike, then
    // compares.
    std::vector<uint32_t> model(kW * kH, 0xFF000000u);
    auto expectModel = [&](const char* step)
    {
        SCOPED_TRACE(step);
        // Filled with zero, a value the model does not hold because its pixels are all opaque, so
        // a pixel the read left out would be noticed.
        std::vector<uint32_t> read(kW * kH, 0u);
        ASSERT_EQ(device.ReadPixels(nullptr, read.data(), kW * 4), DD_OK);
        EXPECT_EQ(read, model);
        uint32_t corner[4] = {};
        // The 2 by 2 block at the bottom right, read with a pitch of 8 bytes. Its first pixel is
        // model index 2 * 6 + 4 = 16, its last 3 * 6 + 5 = 23.
        const SurfaceRect part{4, 2, 6, 4};
        ASSERT_EQ(device.ReadPixels(&part, corner, 8), DD_OK);
        EXPECT_EQ(corner[0], model[2 * kW + 4]);
        EXPECT_EQ(corner[3], model[3 * kW + 5]);
        // The same pixels must also arrive in the window, so each step is checked along both ways
        // out of the device.
        ASSERT_EQ(device.Present(), DD_OK);
        std::vector<uint32_t> shown;
        int32_t w = 0;
        int32_t h = 0;
        ASSERT_EQ(device.ReadWindowPixels(shown, w, h), DD_OK);
        EXPECT_EQ(shown, model);
    };
    // A clear reaches no further than the viewport, so the model is filled over the same
    // rectangle. The viewport stays set until the next call changes it.
    auto clear = [&](uint32_t argb, uint32_t x, uint32_t y, uint32_t w, uint32_t h)
    {
        Viewport3D vp;
        vp.x = x;
        vp.y = y;
        vp.width = w;
        vp.height = h;
        ASSERT_EQ(device.SetViewport(vp), DD_OK);
        ASSERT_EQ(device.Clear(argb, 1, 0), DD_OK);
        for (uint32_t row = y; row < y + h; ++row)
            for (uint32_t col = x; col < x + w; ++col)
                model[row * kW + col] = argb;
    };

    expectModel("new");
    clear(0xFF102030u, 0, 0, kW, kH);
    expectModel("whole clear");
    // Four pixels in the middle, indexes 7, 8, 13 and 14. From here on the target can no longer be
    // described by a single colour.
    clear(0xFF405060u, 1, 1, 2, 2);
    expectModel("viewport clear over a whole one");
    const uint32_t written[2] = {0xFF0000FFu, 0xFF00FF00u};
    // Two pixels wide and one high, at the end of the last row: model indexes 22 and 23.
    ASSERT_EQ(device.WritePixels({4, 3, 6, 4}, written, 8), DD_OK);
    model[3 * kW + 4] = written[0];
    model[3 * kW + 5] = written[1];
    expectModel("write");
    clear(0xFFFFFFFFu, 0, 0, kW, kH);
    expectModel("whole clear over drawn pixels");
    // Left out of the model on purpose: the loss that follows must throw these pixels away.
    ASSERT_EQ(device.WritePixels({0, 0, 2, 1}, written, 8), DD_OK);
    device.MarkLost();
    ASSERT_EQ(device.Recover(), DD_OK);
    // Recovery brings back a black target, neither the white of the last clear nor the two pixels
    // written after it.
    std::fill(model.begin(), model.end(), 0xFF000000u);
    expectModel("recovered");
    Device3DRecorder fresh(kW, kH);
    // One pixel at column 5, so only the first of the two values is used. This device has had no
    // clear, and the write is the first thing to reach its target.
    ASSERT_EQ(fresh.WritePixels({5, 0, 6, 1}, written, 4), DD_OK);
    uint32_t row[kW] = {};
    const SurfaceRect top{0, 0, kW, 1};
    ASSERT_EQ(fresh.ReadPixels(&top, row, kW * 4), DD_OK);
    EXPECT_EQ(row[0], 0xFF000000u) << "a write into a target never cleared keeps the rest black";
    EXPECT_EQ(row[5], written[0]);
}
