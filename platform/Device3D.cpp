/*
 * Keeps the drawing state, checks arguments and passes work to a backend through the Do calls and
 * Submit. With scene holding on, clears and draws are recorded and compared with the previous
 * scene as they arrive. While they match, nothing is drawn; the first difference replays the held
 * work and the rest is drawn directly. A scene equal to the end is skipped, and so is its Present.
 * mStateSerial ties this together: a changed serial opens a new block of state and makes
 * ResolvedFor work out the state again.
 */
#include "platform/Device3D.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace plat
{

// Bytes per vertex, and at the same time the test for a supported format: callers take 0 as a
// refusal.
uint32_t VertexSize(uint32_t fvf)
{
    switch (fvf)
    {
    case FVF_COLORED:
        return 24;
    case FVF_TEXTURED:
        return 20;
    case FVF_SCREEN:
        return 32;
    default:
        return 0;
    }
}

// Row i of a meets column j of b, so swapping the operands generally gives another matrix.
Matrix4 operator*(const Matrix4& a, const Matrix4& b)
{
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
    {
        for (int j = 0; j < 4; ++j)
        {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
            {
                sum += a.at(i, k) * b.at(k, j);
            }
            r.at(i, j) = sum;
        }
    }
    return r;
}

// Takes the first answer that is not negative, in the order of the parameters. Zero counts as an
// answer. The first two are in units of 1024 bytes, so 2048 gives 2,097,152; the third is in units
// of 1024 times that. Without an answer the result is 256 such larger units, 268,435,456 bytes.
uint64_t ChooseFreeVideoMemory(int64_t nvidiaKb, int64_t atiKb, int64_t rendererMb)
{
    if (nvidiaKb >= 0)
    {
        return static_cast<uint64_t>(nvidiaKb) * 1024u;
    }
    if (atiKb >= 0)
    {
        return static_cast<uint64_t>(atiKb) * 1024u;
    }
    if (rendererMb >= 0)
    {
        return static_cast<uint64_t>(rendererMb) << 20;
    }
    return uint64_t{256} << 20;
}

// The line breaks between the parts keep "ab" with "c" apart from "a" with "bc". Equal strings
// give equal identifiers on every machine, because the bytes are taken by shifting and not from
// memory order.
std::array<uint8_t, 16> DeviceIdentifier(const std::string& vendor, const std::string& renderer,
                                         const std::string& version)
{
    // Two FNV-1a hashes over the same text with different starting points.
    const std::string text = vendor + '\n' + renderer + '\n' + version;
    uint64_t h[2] = {0xcbf29ce484222325ull, 0x84222325cbf29ce4ull};
    for (uint64_t& v : h)
    {
        // Reading as unsigned keeps characters above 127 from spreading sign bits over the hash.
        // The product wraps at 64 bits, as the hash requires.
        for (unsigned char c : text)
        {
            v = (v ^ c) * 0x100000001b3ull;
        }
    }
    std::array<uint8_t, 16> id{};
    for (size_t i = 0; i < 16; ++i)
    {
        // Lowest byte first: bytes 0 to 7 come from the first hash and 8 to 15 from the second, so
        // byte 9 is the second hash shifted right by 8.
        id[i] = static_cast<uint8_t>(h[i / 8] >> (8 * (i % 8)));
    }
    return id;
}

Device3D::Device3D(int32_t width, int32_t height) : mWidth(width), mHeight(height)
{
    // The states a fresh device starts with.
    mRenderStates[RS_SHADEMODE] = SHADE_GOURAUD;
    mRenderStates[RS_SRCBLEND] = BLEND_ONE;
    mRenderStates[RS_DESTBLEND] = BLEND_ZERO;
    mRenderStates[RS_CULLMODE] = CULL_CCW;
    mRenderStates[RS_CLIPPING] = 1;
    mRenderStates[RS_LIGHTING] = 1;
    mRenderStates[RS_COLORVERTEX] = 1;
    mRenderStates[RS_DIFFUSEMATERIALSOURCE] = MCS_COLOR1;
    mRenderStates[RS_AMBIENTMATERIALSOURCE] = MCS_MATERIAL;
    mStageStates[TSS_COLOROP] = TOP_MODULATE;
    mStageStates[TSS_COLORARG1] = TA_TEXTURE;
    mStageStates[TSS_COLORARG2] = TA_CURRENT;
    mStageStates[TSS_ALPHAOP] = TOP_SELECTARG1;
    mStageStates[TSS_ALPHAARG1] = TA_TEXTURE;
    mStageStates[TSS_ALPHAARG2] = TA_CURRENT;
    mStageStates[TSS_ADDRESSU] = TADDRESS_WRAP;
    mStageStates[TSS_ADDRESSV] = TADDRESS_WRAP;
    mStageStates[TSS_MAGFILTER] = TFILTER_POINT;
    mStageStates[TSS_MINFILTER] = TFILTER_POINT;
    mStageStates[TSS_MIPFILTER] = TFILTER_NONE;
    mViewport.width = static_cast<uint32_t>(width);
    mViewport.height = static_cast<uint32_t>(height);
}

Device3D::~Device3D()
{
    // Gives back the references taken for held work, then the one SetTexture took.
    ReleaseSceneTextures();
    if (mTexture != nullptr)
    {
        mTexture->Release();
    }
}

int32_t Device3D::SetRenderState(uint32_t state, uint32_t value)
{
    if (state >= RS_COUNT)
    {
        return DDERR_INVALIDPARAMS;
    }
    // Setting the same value again leaves the serial alone, so it neither opens a new block nor
    // discards the resolved state.
    if (mRenderStates[state] != value)
    {
        mRenderStates[state] = value;
        ++mStateSerial;
    }
    return DD_OK;
}

uint32_t Device3D::GetRenderState(uint32_t state) const
{
    return state < RS_COUNT ? mRenderStates[state] : 0;
}

int32_t Device3D::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value)
{
    // Only stage 0 exists; the later stages stay disabled.
    if (type >= TSS_COUNT)
    {
        return DDERR_INVALIDPARAMS;
    }
    if (stage != 0)
    {
        return DD_OK;
    }
    // The combined address state fills both directions, which are the ones Resolve reads.
    if (type == TSS_ADDRESS)
    {
        mStageStates[TSS_ADDRESSU] = value;
        mStageStates[TSS_ADDRESSV] = value;
    }
    mStageStates[type] = value;
    ++mStateSerial;
    return DD_OK;
}

uint32_t Device3D::GetTextureStageState(uint32_t stage, uint32_t type) const
{
    return stage == 0 && type < TSS_COUNT ? mStageStates[type] : 0;
}

int32_t Device3D::SetTexture(uint32_t stage, Surface* texture)
{
    if (stage != 0)
    {
        return texture == nullptr ? DD_OK : DDERR_INVALIDPARAMS;
    }
    // The new reference is taken before the old one is dropped. Setting the bound texture again
    // could otherwise release its last reference in between.
    if (texture != nullptr)
    {
        texture->AddRef();
    }
    if (mTexture != nullptr)
    {
        mTexture->Release();
    }
    if (mTexture != texture)
    {
        mTexture = texture;
        ++mStateSerial;
    }
    return DD_OK;
}

// View and projection count as block state and raise the serial. The world matrix does not: it is
// recorded with each operation, so moving an object between draws does not open a new block.
int32_t Device3D::SetTransform(uint32_t type, const Matrix4& matrix)
{
    switch (type)
    {
    case TRANSFORM_WORLD:
        mWorld = matrix;
        return DD_OK;
    case TRANSFORM_VIEW:
        mView = matrix;
        ++mStateSerial;
        return DD_OK;
    case TRANSFORM_PROJECTION:
        mProjection = matrix;
        ++mStateSerial;
        return DD_OK;
    default:
        return DDERR_INVALIDPARAMS;
    }
}

const Matrix4& Device3D::GetTransform(uint32_t type) const
{
    switch (type)
    {
    case TRANSFORM_VIEW:
        return mView;
    case TRANSFORM_PROJECTION:
        return mProjection;
    default:
        return mWorld;
    }
}

// Like the world matrix, the material travels with the single operation and leaves the serial
// alone.
int32_t Device3D::SetMaterial(const Material3D& material)
{
    mMaterial = material;
    return DD_OK;
}

int32_t Device3D::SetClipPlane(uint32_t index, const std::array<float, 4>& plane)
{
    if (index >= mClipPlanes.size())
    {
        return DDERR_INVALIDPARAMS;
    }
    mClipPlanes[index] = plane;
    ++mStateSerial;
    return DD_OK;
}

int32_t Device3D::SetViewport(const Viewport3D& viewport)
{
    // The sums are 64 bits wide so they cannot wrap: x = 0xFFFFFFFF with width 2 would come to 1
    // in 32 bits and pass the test.
    const uint64_t right = uint64_t{viewport.x} + viewport.width;
    const uint64_t bottom = uint64_t{viewport.y} + viewport.height;
    if (viewport.width == 0 || viewport.height == 0 || right > static_cast<uint64_t>(mWidth) ||
        bottom > static_cast<uint64_t>(mHeight))
    {
        return DDERR_INVALIDPARAMS;
    }
    mViewport = viewport;
    ++mStateSerial;
    return DD_OK;
}

int32_t Device3D::GetViewport(Viewport3D& out) const
{
    out = mViewport;
    return DD_OK;
}

// One lock at a time. The output is set to null before the busy test, so a refused caller does not
// keep an old pointer.
int32_t VertexBuffer3D::Lock(void** out)
{
    if (out == nullptr)
    {
        return DDERR_INVALIDPARAMS;
    }
    *out = nullptr;
    if (mLocked)
    {
        return DDERR_SURFACEBUSY;
    }
    mLocked = true;
    *out = mBytes.get();
    return DD_OK;
}

int32_t VertexBuffer3D::Unlock()
{
    if (!mLocked)
    {
        return DDERR_NOTLOCKED;
    }
    mLocked = false;
    return DD_OK;
}

int32_t Device3D::CreateVertexBuffer(uint32_t fvf, uint32_t count, std::unique_ptr<VertexBuffer3D>& out)
{
    // Emptied first, so that after a failure the caller holds no buffer, not even its previous
    // one.
    out.reset();
    const uint32_t size = VertexSize(fvf);
    if (size == 0 || count == 0 || count > 0xFFFF)
    {
        return DDERR_INVALIDPARAMS;
    }
    if (mLost)
    {
        return DDERR_SURFACELOST;
    }
    // The trailing parentheses zero the bytes, and nothrow turns a failed allocation into the null
    // tested below.
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[static_cast<size_t>(size) * count]());
    if (bytes == nullptr)
    {
        return DDERR_OUTOFMEMORY;
    }
    out.reset(new VertexBuffer3D(fvf, count, std::move(bytes)));
    return DD_OK;
}

int32_t Device3D::GetTextureFormats(std::vector<SurfaceDesc>& out)
{
    out.clear();
    if (mLost)
    {
        return DDERR_SURFACELOST;
    }
    return DoTextureFormats(out) ? DD_OK : DDERR_GENERIC;
}

bool Device3D::DoTextureFormats(std::vector<SurfaceDesc>& out)
{
    SurfaceDesc desc;
    DescribeFormat(PixelFormat::Argb8888, desc);
    out.push_back(desc);
    return true;
}

int32_t Device3D::SetRenderTarget()
{
    if (mLost)
    {
        return DDERR_SURFACELOST;
    }
    return DoSetRenderTarget() ? DD_OK : DDERR_GENERIC;
}

// Starts a new recording. Operations are held back only if the previous scene is known to be what
// the target shows; otherwise they are recorded and drawn at once, to serve as the comparison for
// the next scene.
int32_t Device3D::BeginScene()
{
    if (mLost)
    {
        return DDERR_SURFACELOST;
    }
    if (mInScene)
    {
        return DDERR_GENERIC;
    }
    mInScene = true;
    ReleaseSceneTextures();
    mScene.Clear();
    // A serial the current state does not have, so the first operation opens a block.
    mBlockSerial = mStateSerial + 1;
    mSkipped = false;
    mHolding = mHoldScenes && mLastKnown;
    return DD_OK;
}

// Decides whether the scene was a repeat. Still holding means that every operation so far matched,
// and the equal count shows that none is missing: five matches against a last scene of five are
// skipped, four against five are replayed.
int32_t Device3D::EndScene()
{
    if (!mInScene)
    {
        return DDERR_GENERIC;
    }
    mInScene = false;
    if (!mHoldScenes)
    {
        return DD_OK;
    }
    // After a loss the target's content is unknown, so this recording must not become the
    // comparison.
    if (mLost)
    {
        mHolding = false;
        TargetChanged();
        return DD_OK;
    }
    if (mHolding && mLastKnown && mScene.ops.size() == mLast.ops.size())
    {
        mHolding = false;
        mSkipped = true;
    }
    // Does nothing for a skipped or directly drawn scene. It must come before the references are
    // released, because a replay draws with those textures.
    ReplayHeld();
    ReleaseSceneTextures();
    // This scene becomes the one to compare with; the old storage is reused by the next
    // BeginScene.
    std::swap(mScene, mLast);
    mLastKnown = true;
    return DD_OK;
}

int32_t Device3D::Clear(uint32_t argb, float, uint32_t)
{
    if (mLost)
    {
        return DDERR_SURFACELOST;
    }
    // True means the clear was held back and must not be done now.
    if (Hold(true, argb, 0, 0, nullptr, 0))
    {
        return DD_OK;
    }
    DoClear(argb);
    return DD_OK;
}

int32_t Device3D::DrawPrimitive(uint32_t type, uint32_t fvf, const void* vertices, uint32_t count)
{
    if (mLost)
    {
        return DDERR_SURFACELOST;
    }
    if ((type != PRIM_TRIANGLESTRIP && type != PRIM_TRIANGLEFAN) || VertexSize(fvf) == 0 ||
        vertices == nullptr || count > 65535)
    {
        return DDERR_INVALIDPARAMS;
    }
    // Counts accepted calls, including those held back and those with fewer than three vertices,
    // which draw nothing.
    ++mStats.draws;
    if (count >= 3 && !Hold(false, 0, type, fvf, vertices, count))
    {
        Submit(ResolvedFor(fvf), type, fvf, vertices, count);
    }
    return DD_OK;
}

// Keeps the last answer of Resolve until the serial or the vertex format changes. Whatever state
// Resolve reads must therefore raise mStateSerial when it is set, or draws would go on with the
// old answer.
const ResolvedState& Device3D::ResolvedFor(uint32_t fvf)
{
    if (!mResolvedKnown || mResolvedSerial != mStateSerial || mResolvedFvf != fvf)
    {
        mResolved = Resolve(fvf);
        mResolvedKnown = true;
        mResolvedSerial = mStateSerial;
        mResolvedFvf = fvf;
    }
    return mResolved;
}

// During a replay the answer is the generation recorded with the operation, not the one the
// texture has by now.
uint64_t Device3D::TextureGeneration() const
{
    if (mReplaying)
    {
        return mReplayGeneration;
    }
    return mTexture != nullptr ? mTexture->Generation() : 0;
}

bool Device3D::HeldBlock::operator==(const HeldBlock& o) const
{
    // Textures are compared by address alone; a change of their pixels is caught by the generation
    // stored in each operation. The viewport is compared byte by byte.
    return renderStates == o.renderStates && stageStates == o.stageStates && texture == o.texture &&
           view.m == o.view.m && projection.m == o.projection.m && clipPlanes == o.clipPlanes &&
           std::memcmp(&viewport, &o.viewport, sizeof viewport) == 0;
}

void Device3D::HeldScene::Clear()
{
    // Clearing keeps the vectors' capacity, so later scenes can record without allocating anew.
    blocks.clear();
    ops.clear();
    vertices.clear();
}

// Records one clear or draw and says whether the caller must leave it undone. True is returned
// just while the scene has matched the last one from its start; in the other cases the caller
// carries it out itself.
bool Device3D::Hold(bool clear, uint32_t argb, uint32_t type, uint32_t fvf, const void* vertices,
                    uint32_t count)
{
    if (!mInScene || !mHoldScenes)
    {
        // The target changes behind the scenes' backs.
        TargetChanged();
        return false;
    }
    // Operations under an unchanged serial share one block of state, so a run of draws stores that
    // state once.
    if (mScene.blocks.empty() || mBlockSerial != mStateSerial)
    {
        HeldBlock& b = mScene.blocks.emplace_back();
        b.renderStates = mRenderStates;
        b.stageStates = mStageStates;
        b.texture = mTexture;
        b.view = mView;
        b.projection = mProjection;
        b.clipPlanes = mClipPlanes;
        b.viewport = mViewport;
        // Held work may outlive the caller's reference.
        if (b.texture != nullptr)
        {
            b.texture->AddRef();
            mHeldRefs.push_back(b.texture);
        }
        mBlockSerial = mStateSerial;
    }
    HeldOp& op = mScene.ops.emplace_back();
    op.clear = clear;
    op.argb = argb;
    op.type = type;
    op.fvf = fvf;
    op.count = count;
    op.block = mScene.blocks.size() - 1;
    op.textureGeneration = mTexture != nullptr ? mTexture->Generation() : 0;
    op.world = mWorld;
    op.material = mMaterial;
    // An offset and not a pointer, because the vector may move its storage as later vertices are
    // added.
    op.vertexAt = mScene.vertices.size();
    op.vertexBytes = clear ? 0 : static_cast<size_t>(VertexSize(fvf)) * count;
    if (op.vertexBytes != 0)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(vertices);
        // The vertices are copied, so the caller may reuse its buffer before the held draw is
        // carried out.
        mScene.vertices.insert(mScene.vertices.end(), bytes, bytes + op.vertexBytes);
    }
    if (!mHolding)
    {
        return false;
    }
    const size_t index = mScene.ops.size() - 1;
    // A texture whose pixels changed since its upload is uploaded over what the held draws saw.
    if (SameAsLast(index) && (clear || mTexture == nullptr || !DoNeedsUpload(mTexture)))
    {
        return true;
    }
    // Everything before this one is done now; this one goes the usual way.
    mScene.ops.pop_back();
    ReplayHeld();
    mScene.ops.push_back(op);
    return false;
}

// Compares by position, so an operation inserted early makes the scene differ from there on. Cheap
// fields are tested first, the vertex bytes and the block of state last.
bool Device3D::SameAsLast(size_t index) const
{
    if (index >= mLast.ops.size())
    {
        return false;
    }
    const HeldOp& a = mScene.ops[index];
    const HeldOp& b = mLast.ops[index];
    if (a.clear != b.clear || a.argb != b.argb || a.type != b.type || a.fvf != b.fvf || a.count != b.count ||
        a.textureGeneration != b.textureGeneration || a.vertexBytes != b.vertexBytes)
    {
        return false;
    }
    const auto sameColor = [](const ColorValue& x, const ColorValue& y) { return x == y; };
    if (a.world.m != b.world.m || !sameColor(a.material.diffuse, b.material.diffuse) ||
        !sameColor(a.material.ambient, b.material.ambient) ||
        !sameColor(a.material.specular, b.material.specular) ||
        !sameColor(a.material.emissive, b.material.emissive) || a.material.power != b.material.power)
    {
        return false;
    }
    // Sizes were found equal above, so one length serves both sides. The offsets may differ
    // between the scenes.
    if (a.vertexBytes != 0 && std::memcmp(mScene.vertices.data() + a.vertexAt,
                                          mLast.vertices.data() + b.vertexAt, a.vertexBytes) != 0)
    {
        return false;
    }
    return mScene.blocks[a.block] == mLast.blocks[b.block];
}

// Carries out the held operations in their recorded order, each under its recorded state, then
// restores the caller's state. Drawing goes straight to DoClear and Submit, so nothing is recorded
// a second time.
void Device3D::ReplayHeld()
{
    if (!mHolding)
    {
        return;
    }
    // Dropped before the work starts; the rest of the scene is then drawn directly, and a further
    // call returns at once.
    mHolding = false;
    if (mScene.ops.empty())
    {
        return;
    }
    const std::array<uint32_t, RS_COUNT> renderStates = mRenderStates;
    const std::array<uint32_t, TSS_COUNT> stageStates = mStageStates;
    Surface* const texture = mTexture;
    const Matrix4 world = mWorld;
    const Matrix4 view = mView;
    const Matrix4 projection = mProjection;
    const Material3D material = mMaterial;
    const std::array<std::array<float, 4>, 6> planes = mClipPlanes;
    const Viewport3D viewport = mViewport;
    mReplaying = true;
    // A value no operation's block can have, so the first operation has its state applied.
    size_t applied = mScene.blocks.size();
    for (const HeldOp& op : mScene.ops)
    {
        if (op.block != applied)
        {
            const HeldBlock& b = mScene.blocks[op.block];
            mRenderStates = b.renderStates;
            mStageStates = b.stageStates;
            // Assigned without touching reference counts: mHeldRefs keeps the held textures alive,
            // and the caller's own reference stays with the pointer saved above.
            mTexture = b.texture;
            mView = b.view;
            mProjection = b.projection;
            mClipPlanes = b.clipPlanes;
            mViewport = b.viewport;
            // The backend joins draws of one serial into one submission: each block is its own.
            ++mStateSerial;
            applied = op.block;
        }
        mWorld = op.world;
        mMaterial = op.material;
        mReplayGeneration = op.textureGeneration;
        if (op.clear)
        {
            DoClear(op.argb);
        }
        else
        {
            Submit(ResolvedFor(op.fvf), op.type, op.fvf, mScene.vertices.data() + op.vertexAt, op.count);
        }
    }
    mReplaying = false;
    mRenderStates = renderStates;
    mStageStates = stageStates;
    mTexture = texture;
    mWorld = world;
    mView = view;
    mProjection = projection;
    mMaterial = material;
    mClipPlanes = planes;
    mViewport = viewport;
    // A new serial makes ResolvedFor drop the state of the last replayed block, and the line after
    // it forces the next operation into a block of its own.
    ++mStateSerial;
    mBlockSerial = mStateSerial + 1;
}

void Device3D::ReleaseSceneTextures()
{
    // The blocks keep the pointers: the last scene's are only compared, never drawn with.
    for (Surface* texture : mHeldRefs)
    {
        texture->Release();
    }
    mHeldRefs.clear();
}

// Called when the target no longer matches the last recorded scene: the next scene is drawn in
// full and Present does its work again.
void Device3D::TargetChanged()
{
    mLastKnown = false;
    mSkipped = false;
}

void Device3D::SetHoldScenes(bool on)
{
    // Work held under the old setting is drawn before the setting changes.
    ReplayHeld();
    mHoldScenes = on;
    TargetChanged();
}

void Device3D::ForceNextScene()
{
    // Work held so far goes on as held: only what the scene ends as is judged anew.
    mLast.ops.clear();
    TargetChanged();
}

int32_t Device3D::EvictManagedTextures()
{
    // Held draws still need their textures in place, so they are carried out before anything is
    // evicted.
    ReplayHeld();
    DoEvict();
    return DD_OK;
}

void Device3D::ForgetTexture(Surface* texture)
{
    if (texture != nullptr)
    {
        // The same order as for eviction: a held draw may use this very texture.
        ReplayHeld();
        DoForget(texture);
    }
}

// A null rectangle stands for the whole target. Others must be non-empty and lie inside it; out is
// written even when the answer is false, so callers have to test the result.
bool Device3D::ResolveRect(const SurfaceRect* rect, SurfaceRect& out) const
{
    if (rect == nullptr)
    {
        out = {0, 0, mWidth, mHeight};
        return true;
    }
    out = *rect;
    return out.left >= 0 && out.top >= 0 && out.left < out.right && out.top < out.bottom &&
           out.right <= mWidth && out.bottom <= mHeight;
}

int32_t Device3D::ReadPixels(const SurfaceRect* rect, uint32_t* out, int32_t pitchBytes)
{
    SurfaceRect r;
    // The pitch is in bytes: a rectangle 10 pixels wide needs at least 40, and a multiple of 4
    // keeps rows on whole pixels.
    if (out == nullptr || !ResolveRect(rect, r) || pitchBytes < (r.right - r.left) * 4 || pitchBytes % 4 != 0)
    {
        return DDERR_INVALIDPARAMS;
    }
    if (mLost)
    {
        return DDERR_SURFACELOST;
    }
    // The pixels must include what was drawn so far, so held work is done first. That also ends
    // holding for the current scene.
    ReplayHeld();
    return DoRead(r, out, pitchBytes) ? DD_OK : DDERR_GENERIC;
}

int32_t Device3D::WritePixels(const SurfaceRect& rect, const uint32_t* in, int32_t pitchBytes)
{
    SurfaceRect r;
    if (in == nullptr || !ResolveRect(&rect, r) || pitchBytes < (r.right - r.left) * 4 || pitchBytes % 4 != 0)
    {
        return DDERR_INVALIDPARAMS;
    }
    if (mLost)
    {
        return DDERR_SURFACELOST;
    }
    // Earlier draws must land beneath the written pixels. The write then makes the target differ
    // from the recorded scene, so the comparison is dropped.
    ReplayHeld();
    TargetChanged();
    return DoWrite(r, in, pitchBytes) ? DD_OK : DDERR_GENERIC;
}

int32_t Device3D::Present()
{
    if (mLost)
    {
        return DDERR_SURFACELOST;
    }
    // The window already shows what an equal scene would draw.
    if (mSkipped)
    {
        return DD_OK;
    }
    ReplayHeld();
    return DoPresent(nullptr, 0, 0, 0) ? DD_OK : DDERR_GENERIC;
}

int32_t Device3D::ReadWindowPixels(std::vector<uint32_t>& out, int32_t& width, int32_t& height)
{
    if (mLost)
    {
        return DDERR_SURFACELOST;
    }
    return DoReadWindow(out, width, height) ? DD_OK : DDERR_GENERIC;
}

int32_t Device3D::PresentPicture(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitchBytes)
{
    if (pixels == nullptr || width <= 0 || height <= 0 || pitchBytes < width * 4 || pitchBytes % 4 != 0)
    {
        return DDERR_INVALIDPARAMS;
    }
    if (mLost)
    {
        return DDERR_SURFACELOST;
    }
    ReplayHeld();
    return DoPresent(pixels, width, height, pitchBytes) ? DD_OK : DDERR_GENERIC;
}

// Until the backend succeeds the device stays lost and its records untouched. Afterwards an open
// scene is abandoned and its held operations are discarded without being drawn, so the caller has
// to begin a new scene.
int32_t Device3D::Recover()
{
    if (!DoRecover())
    {
        return DDERR_GENERIC;
    }
    mLost = false;
    mInScene = false;
    mHolding = false;
    ReleaseSceneTextures();
    mScene.Clear();
    TargetChanged();
    return DD_OK;
}

void Device3D::SetBatching(bool on)
{
    // Held draws go out under the batching mode in which they were issued.
    ReplayHeld();
    DoSetBatching(on);
}

namespace
{
// Values without a match give the caller's fallback. Resolve passes One for the source and Zero
// for the destination, which together simply overwrite the target.
BlendFactor MapBlend(uint32_t value, BlendFactor fallback)
{
    switch (value)
    {
    case BLEND_ZERO:
        return BlendFactor::Zero;
    case BLEND_ONE:
        return BlendFactor::One;
    case BLEND_SRCCOLOR:
        return BlendFactor::SrcColor;
    case BLEND_INVSRCCOLOR:
        return BlendFactor::InvSrcColor;
    case BLEND_SRCALPHA:
        return BlendFactor::SrcAlpha;
    case BLEND_INVSRCALPHA:
        return BlendFactor::InvSrcAlpha;
    case BLEND_DESTALPHA:
        return BlendFactor::DstAlpha;
    case BLEND_INVDESTALPHA:
        return BlendFactor::InvDstAlpha;
    case BLEND_DESTCOLOR:
        return BlendFactor::DstColor;
    case BLEND_INVDESTCOLOR:
        return BlendFactor::InvDstColor;
    default:
        return fallback;
    }
}

// Operations not listed here are treated as modulate.
TexCombine MapOp(uint32_t value)
{
    switch (value)
    {
    case TOP_DISABLE:
        return TexCombine::Disable;
    case TOP_SELECTARG1:
        return TexCombine::Arg1;
    case TOP_SELECTARG2:
        return TexCombine::Arg2;
    case TOP_ADD:
        return TexCombine::Add;
    default:
        return TexCombine::Modulate;
    }
}

TexSource MapArg(uint32_t value)
{
    // Stage 0's current colour is the diffuse colour.
    return (value & 0xF) == TA_TEXTURE ? TexSource::Texture : TexSource::Diffuse;
}

// Anything but point sampling becomes linear.
TexFilter MapFilter(uint32_t value)
{
    return value == TFILTER_POINT ? TexFilter::Point : TexFilter::Linear;
}

TexWrap MapWrap(uint32_t value)
{
    switch (value)
    {
    case TADDRESS_MIRROR:
        return TexWrap::MirroredRepeat;
    case TADDRESS_WRAP:
        return TexWrap::Repeat;
    default:
        return TexWrap::ClampToEdge; // clamp and border
    }
}

// Alpha is the top byte of the packed value but comes last in the result: 0x80FF4000 gives red
// 1.0, green about 0.25, blue 0 and alpha about 0.5.
ColorValue Unpack(uint32_t argb)
{
    return {static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>(argb >> 24) / 255.0f};
}
} // namespace

// Turns the raw state numbers into the form Submit takes. It reads nothing but the vertex format,
// the bound texture and the state arrays, all of which ResolvedFor watches through its key.
ResolvedState Device3D::Resolve(uint32_t fvf) const
{
    ResolvedState s;
    s.blend = mRenderStates[RS_ALPHABLENDENABLE] != 0;
    s.srcBlend = MapBlend(mRenderStates[RS_SRCBLEND], BlendFactor::One);
    s.dstBlend = MapBlend(mRenderStates[RS_DESTBLEND], BlendFactor::Zero);
    s.depthTest = mRenderStates[RS_ZENABLE] != 0;
    switch (mRenderStates[RS_CULLMODE])
    {
    case CULL_CW:
        s.cull = Cull::Clockwise;
        break;
    case CULL_CCW:
        s.cull = Cull::CounterClockwise;
        break;
    default:
        s.cull = Cull::None;
        break;
    }
    s.smooth = mRenderStates[RS_SHADEMODE] != SHADE_FLAT;
    // Pre-transformed vertices are never lit.
    s.lighting = mRenderStates[RS_LIGHTING] != 0 && (fvf & FVF_XYZRHW) == 0;
    if (s.lighting)
    {
        s.ambientLight = Unpack(mRenderStates[RS_AMBIENT]);
        // Vertex colours can replace material colours only if the format carries them. Which of
        // ambient and diffuse follow them depends on the two source states; with both set to
        // MCS_COLOR1 one combined value covers the pair.
        if (mRenderStates[RS_COLORVERTEX] != 0 && (fvf & FVF_DIFFUSE) != 0)
        {
            const bool diffuse = mRenderStates[RS_DIFFUSEMATERIALSOURCE] == MCS_COLOR1;
            const bool ambient = mRenderStates[RS_AMBIENTMATERIALSOURCE] == MCS_COLOR1;
            s.colorMaterial = diffuse && ambient ? ColorMaterial::AmbientAndDiffuse
                              : diffuse          ? ColorMaterial::Diffuse
                              : ambient          ? ColorMaterial::Ambient
                                                 : ColorMaterial::None;
        }
    }
    // One bit per plane for the six planes kept; higher bits are cut off, so 0x41 enables just the
    // first.
    s.clipPlanes = mRenderStates[RS_CLIPPLANEENABLE] & 0x3F;
    s.colorOp = MapOp(mStageStates[TSS_COLOROP]);
    // A bound texture counts as unused when the colour operation is disabled. The early return
    // below then leaves arguments, filters and wrapping at the defaults of ResolvedState.
    s.textured = mTexture != nullptr && s.colorOp != TexCombine::Disable;
    if (!s.textured)
    {
        // Without a texture the stage passes the diffuse colour on.
        s.colorOp = TexCombine::Disable;
        s.alphaOp = TexCombine::Disable;
        return s;
    }
    s.colorArg1 = MapArg(mStageStates[TSS_COLORARG1]);
    s.colorArg2 = MapArg(mStageStates[TSS_COLORARG2]);
    s.alphaOp = MapOp(mStageStates[TSS_ALPHAOP]);
    s.alphaArg1 = MapArg(mStageStates[TSS_ALPHAARG1]);
    s.alphaArg2 = MapArg(mStageStates[TSS_ALPHAARG2]);
    s.magFilter = MapFilter(mStageStates[TSS_MAGFILTER]);
    s.minFilter = MapFilter(mStageStates[TSS_MINFILTER]);
    s.wrapU = MapWrap(mStageStates[TSS_ADDRESSU]);
    s.wrapV = MapWrap(mStageStates[TSS_ADDRESSV]);
    return s;
}

} // namespace plat
