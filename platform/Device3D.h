// The fixed-function 3D device the engine draws with: render and texture-stage states, transforms,
// material, viewport, clear and triangle strips and fans in three vertex formats. States keep the
// numbering of the Direct3D 7 states the engine sets; the base class turns them into one resolved
// fixed-function state per draw, which a backend applies (OpenGL 2.1 here, or the recorder in tests).
//
// Main thread only. Textures are CPU surfaces (platform/Display.h); a backend uploads a surface's pixels
// before the first draw that uses them after a change, so other threads only ever touch CPU memory.
#pragma once

#include "platform/Display.h"
#include "platform/Messages.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat
{

// ---- Render states (value = the state's number) ------------------------------------------------------
constexpr uint32_t RS_ZENABLE = 7;
constexpr uint32_t RS_SHADEMODE = 9;
constexpr uint32_t RS_SRCBLEND = 19;
constexpr uint32_t RS_DESTBLEND = 20;
constexpr uint32_t RS_CULLMODE = 22;
constexpr uint32_t RS_DITHERENABLE = 26;
constexpr uint32_t RS_ALPHABLENDENABLE = 27;
constexpr uint32_t RS_SPECULARENABLE = 29;
constexpr uint32_t RS_CLIPPING = 136;
constexpr uint32_t RS_LIGHTING = 137;
constexpr uint32_t RS_AMBIENT = 139;
constexpr uint32_t RS_COLORVERTEX = 141;
constexpr uint32_t RS_DIFFUSEMATERIALSOURCE = 145;
constexpr uint32_t RS_AMBIENTMATERIALSOURCE = 147;
constexpr uint32_t RS_CLIPPLANEENABLE = 152;
constexpr uint32_t RS_COUNT = 160;

constexpr uint32_t BLEND_ZERO = 1;
constexpr uint32_t BLEND_ONE = 2;
constexpr uint32_t BLEND_SRCCOLOR = 3;
constexpr uint32_t BLEND_INVSRCCOLOR = 4;
constexpr uint32_t BLEND_SRCALPHA = 5;
constexpr uint32_t BLEND_INVSRCALPHA = 6;
constexpr uint32_t BLEND_DESTALPHA = 7;
constexpr uint32_t BLEND_INVDESTALPHA = 8;
constexpr uint32_t BLEND_DESTCOLOR = 9;
constexpr uint32_t BLEND_INVDESTCOLOR = 10;

constexpr uint32_t CULL_NONE = 1;
constexpr uint32_t CULL_CW = 2;
constexpr uint32_t CULL_CCW = 3;

constexpr uint32_t MCS_MATERIAL = 0;
constexpr uint32_t MCS_COLOR1 = 1;

constexpr uint32_t SHADE_FLAT = 1;
constexpr uint32_t SHADE_GOURAUD = 2;

// ---- Texture-stage states ------------------------------------------------------------------------------
constexpr uint32_t TSS_COLOROP = 1;
constexpr uint32_t TSS_COLORARG1 = 2;
constexpr uint32_t TSS_COLORARG2 = 3;
constexpr uint32_t TSS_ALPHAOP = 4;
constexpr uint32_t TSS_ALPHAARG1 = 5;
constexpr uint32_t TSS_ALPHAARG2 = 6;
constexpr uint32_t TSS_ADDRESS = 12; // sets U and V together
constexpr uint32_t TSS_ADDRESSU = 13;
constexpr uint32_t TSS_ADDRESSV = 14;
constexpr uint32_t TSS_MAGFILTER = 16;
constexpr uint32_t TSS_MINFILTER = 17;
constexpr uint32_t TSS_MIPFILTER = 18;
constexpr uint32_t TSS_COUNT = 32;

constexpr uint32_t TOP_DISABLE = 1;
constexpr uint32_t TOP_SELECTARG1 = 2;
constexpr uint32_t TOP_SELECTARG2 = 3;
constexpr uint32_t TOP_MODULATE = 4;
constexpr uint32_t TOP_ADD = 7;

constexpr uint32_t TA_DIFFUSE = 0;
constexpr uint32_t TA_CURRENT = 1;
constexpr uint32_t TA_TEXTURE = 2;

constexpr uint32_t TADDRESS_WRAP = 1;
constexpr uint32_t TADDRESS_MIRROR = 2;
constexpr uint32_t TADDRESS_CLAMP = 3;

constexpr uint32_t TFILTER_POINT = 1; // magnification, minification
constexpr uint32_t TFILTER_LINEAR = 2;
constexpr uint32_t TFILTER_NONE = 1; // mip filter

// ---- Transforms, primitives, vertex formats -----------------------------------------------------------
constexpr uint32_t TRANSFORM_WORLD = 1;
constexpr uint32_t TRANSFORM_VIEW = 2;
constexpr uint32_t TRANSFORM_PROJECTION = 3;

constexpr uint32_t PRIM_TRIANGLESTRIP = 5;
constexpr uint32_t PRIM_TRIANGLEFAN = 6;

constexpr uint32_t FVF_XYZ = 0x002;
constexpr uint32_t FVF_XYZRHW = 0x004;
constexpr uint32_t FVF_DIFFUSE = 0x040;
constexpr uint32_t FVF_SPECULAR = 0x080;
constexpr uint32_t FVF_TEX1 = 0x100;
constexpr uint32_t FVF_COLORED = FVF_XYZ | FVF_DIFFUSE | FVF_TEX1;                  // 0x142, 24 bytes
constexpr uint32_t FVF_TEXTURED = FVF_XYZ | FVF_TEX1;                               // 0x102, 20 bytes
constexpr uint32_t FVF_SCREEN = FVF_XYZRHW | FVF_DIFFUSE | FVF_SPECULAR | FVF_TEX1; // 0x1C4, 32 bytes
// Bytes per vertex of one of the three formats, 0 for any other.
uint32_t VertexSize(uint32_t fvf);

// A 4 x 4 matrix, row-vector convention: a point is the row (x, y, z, 1) times the matrix.
struct Matrix4
{
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float& at(int row, int col) { return m[static_cast<size_t>(row * 4 + col)]; }
    float at(int row, int col) const { return m[static_cast<size_t>(row * 4 + col)]; }
};
Matrix4 operator*(const Matrix4& a, const Matrix4& b);

struct ColorValue
{
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 0;

    bool operator==(const ColorValue&) const = default;
};

struct Material3D
{
    ColorValue diffuse;
    ColorValue ambient;
    ColorValue specular;
    ColorValue emissive;
    float power = 0;
};

// In render-target pixels, top left origin.
struct Viewport3D
{
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    float minZ = 0;
    float maxZ = 1;
};

// What one draw uses, resolved from the device's states (the fixed-function equivalent).
enum class BlendFactor : uint8_t
{
    Zero,
    One,
    SrcColor,
    InvSrcColor,
    SrcAlpha,
    InvSrcAlpha,
    DstAlpha,
    InvDstAlpha,
    DstColor,
    InvDstColor,
};
enum class Cull : uint8_t
{
    None,
    Clockwise,
    CounterClockwise,
};
enum class TexCombine : uint8_t
{
    Disable,  // stage output is its input
    Arg1,     // first argument
    Arg2,     // second argument
    Modulate, // product
    Add,
};
enum class TexSource : uint8_t
{
    Diffuse, // the interpolated vertex or lit colour
    Texture,
};
enum class TexFilter : uint8_t
{
    Point,
    Linear,
};
enum class TexWrap : uint8_t
{
    Repeat,
    MirroredRepeat,
    ClampToEdge,
};
// How a lit vertex takes its colours: from the material, or from the vertex colour.
enum class ColorMaterial : uint8_t
{
    None,
    Diffuse,
    Ambient,
    AmbientAndDiffuse,
};

struct ResolvedState
{
    bool blend = false;
    BlendFactor srcBlend = BlendFactor::SrcAlpha;
    BlendFactor dstBlend = BlendFactor::InvSrcAlpha;
    bool depthTest = false;
    Cull cull = Cull::None;
    bool smooth = true;
    bool lighting = false;
    ColorValue ambientLight;
    ColorMaterial colorMaterial = ColorMaterial::None;
    bool textured = false;
    TexCombine colorOp = TexCombine::Modulate;
    TexSource colorArg1 = TexSource::Texture;
    TexSource colorArg2 = TexSource::Diffuse;
    TexCombine alphaOp = TexCombine::Arg1;
    TexSource alphaArg1 = TexSource::Texture;
    TexSource alphaArg2 = TexSource::Diffuse;
    TexFilter magFilter = TexFilter::Linear;
    TexFilter minFilter = TexFilter::Linear;
    TexWrap wrapU = TexWrap::Repeat;
    TexWrap wrapV = TexWrap::Repeat;
    uint32_t clipPlanes = 0; // bit mask of enabled user clip planes

    bool operator==(const ResolvedState&) const = default;
};

struct Device3DStats
{
    uint64_t draws = 0;    // DrawPrimitive calls accepted
    uint64_t submits = 0;  // primitives handed to the backend (fewer when draws are batched)
    uint64_t uploads = 0;  // texture uploads from CPU pixels
    uint64_t contexts = 0; // rendering contexts made (1 plus one per re-creation)
};

// What the display's device says about itself.
struct DeviceFacts
{
    std::string description;              // the renderer's name
    std::string driverVersion;            // one text: vendor, renderer and version
    std::array<uint8_t, 16> identifier{}; // stable for one vendor, renderer and version
    uint64_t freeVideoMemory = 0;         // bytes
    int32_t minTextureWidth = 1;
    int32_t minTextureHeight = 1;
    int32_t maxTextureWidth = 256;
    int32_t maxTextureHeight = 256;
    uint32_t maxTextureAspect = 256;
};
// Free video memory in bytes from the first source that answers (kilobytes for the two vendor queries,
// megabytes for the renderer query; negative means no answer), else 256 MB. Sums run in 64 bits.
uint64_t ChooseFreeVideoMemory(int64_t nvidiaKb, int64_t atiKb, int64_t rendererMb);
// The 16 identifier bytes for a vendor, renderer and version.
std::array<uint8_t, 16> DeviceIdentifier(const std::string& vendor, const std::string& renderer,
                                         const std::string& version);

// Calls answer DD_OK, DDERR_INVALIDPARAMS (bad state, format, type or count), DDERR_SURFACELOST (lost
// device) or DDERR_GENERIC (the backend failed).

// A vertex buffer: count vertices of one of the three formats. The device draws from CPU memory, so a
// buffer is that memory; Lock hands it out until Unlock.
class VertexBuffer3D
{
public:
    VertexBuffer3D(const VertexBuffer3D&) = delete;
    VertexBuffer3D& operator=(const VertexBuffer3D&) = delete;

    uint32_t Format() const { return mFvf; }
    uint32_t Count() const { return mCount; }
    // DDERR_INVALIDPARAMS for a null out, DDERR_SURFACEBUSY while locked already.
    int32_t Lock(void** out);
    // DDERR_NOTLOCKED when not locked.
    int32_t Unlock();
    const uint8_t* Vertices() const { return mBytes.get(); }

private:
    friend class Device3D;
    VertexBuffer3D(uint32_t fvf, uint32_t count, std::unique_ptr<uint8_t[]> bytes)
        : mFvf(fvf), mCount(count), mBytes(std::move(bytes))
    {
    }

    uint32_t mFvf;
    uint32_t mCount;
    std::unique_ptr<uint8_t[]> mBytes;
    bool mLocked = false;
};

class Device3D
{
public:
    virtual ~Device3D();
    Device3D(const Device3D&) = delete;
    Device3D& operator=(const Device3D&) = delete;

    // The OpenGL backend on the window's GL context, drawing into a width x height target. None (with the
    // reason in error) when the window or the driver gives no OpenGL 2.1 context with framebuffer objects.
    static std::unique_ptr<Device3D> CreateGl(WindowHandle window, int32_t width, int32_t height,
                                              std::string& error);

    int32_t SetRenderState(uint32_t state, uint32_t value);
    uint32_t GetRenderState(uint32_t state) const;
    int32_t SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value);
    uint32_t GetTextureStageState(uint32_t stage, uint32_t type) const;
    // Binds a texture (or none) to stage 0; the device holds a reference while it is bound.
    int32_t SetTexture(uint32_t stage, Surface* texture);
    Surface* GetTexture() const { return mTexture; }
    int32_t SetTransform(uint32_t type, const Matrix4& matrix);
    const Matrix4& GetTransform(uint32_t type) const;
    int32_t SetMaterial(const Material3D& material);
    const Material3D& GetMaterial() const { return mMaterial; }
    // A user clip plane a·x + b·y + c·z + d ≥ 0 (kept side) in world space, index 0..5.
    int32_t SetClipPlane(uint32_t index, const std::array<float, 4>& plane);
    int32_t SetViewport(const Viewport3D& viewport);
    int32_t GetViewport(Viewport3D& out) const;
    // Makes the device's own target the one its scenes draw into: DDERR_SURFACELOST while lost,
    // DDERR_GENERIC when the backend cannot draw into it now.
    int32_t SetRenderTarget();
    int32_t BeginScene();
    int32_t EndScene();
    // Fills the viewport of the target with a 0xAARRGGBB colour.
    int32_t Clear(uint32_t argb, float z, uint32_t stencil);
    // A strip or fan of count vertices (at least 3) in one of the three formats.
    int32_t DrawPrimitive(uint32_t type, uint32_t fvf, const void* vertices, uint32_t count);
    // The pixel formats (bit count and masks) the device keeps textures in; a texture surface in another
    // is converted when uploaded. DDERR_SURFACELOST while lost, DDERR_GENERIC when the backend cannot say.
    int32_t GetTextureFormats(std::vector<SurfaceDesc>& out);
    // A buffer of count vertices (1 to 65535) in one of the three formats: DDERR_INVALIDPARAMS for another
    // format or count, DDERR_SURFACELOST while lost, DDERR_OUTOFMEMORY when its memory cannot be had.
    int32_t CreateVertexBuffer(uint32_t fvf, uint32_t count, std::unique_ptr<VertexBuffer3D>& out);
    // Forgets every uploaded texture; each is uploaded again from its CPU pixels when next drawn.
    int32_t EvictManagedTextures();
    // Forgets one texture's upload (a surface about to be released).
    void ForgetTexture(Surface* texture);

    // The render target's pixels as 32-bit XRGB (alpha kept), rows top first. rect null: the whole target.
    int32_t ReadPixels(const SurfaceRect* rect, uint32_t* out, int32_t pitchBytes);
    // Writes 32-bit pixels into the target (the program-drawn cursor's work).
    int32_t WritePixels(const SurfaceRect& rect, const uint32_t* in, int32_t pitchBytes);
    // Shows the target in the window, scaled to its client area.
    int32_t Present();
    // With capture on, every Present keeps a copy of the picture it hands to the window (32-bit XRGB,
    // rows top first, the window's drawable size), which ReadWindowPixels gives; DDERR_GENERIC before any.
    void CaptureWindow(bool on) { mCaptureWindow = on; }
    int32_t ReadWindowPixels(std::vector<uint32_t>& out, int32_t& width, int32_t& height);
    // Shows a CPU picture (32-bit XRGB) in the window in place of the target (the software renderer's).
    int32_t PresentPicture(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitchBytes);

    // Device loss: a lost device refuses drawing with DDERR_SURFACELOST until Recover, which makes a new
    // rendering context; every texture is uploaded again from its CPU pixels and the target starts black.
    void MarkLost() { mLost = true; }
    bool IsLost() const { return mLost; }
    int32_t Recover();

    // Draws with identical state may be joined into one submission (flushed before uploads and reads).
    void SetBatching(bool on);
    // With holding on (the default), a scene's clears and draws are held while they repeat the last drawn
    // scene's, with every state, transform, material, viewport, clip plane and texture content they draw
    // with: a scene equal to it is not drawn at all and its Present leaves the window as it is. The first
    // difference draws what was held and the rest as it comes. Work outside a scene is never held.
    void SetHoldScenes(bool on);
    // The next scene is drawn and presented whatever it holds (the window must be painted again).
    void ForceNextScene();
    // The last scene equalled the one before it and was not drawn.
    bool LastSceneSkipped() const { return mSkipped; }
    // Waits for the window's vertical retrace when presenting (on by default where the driver does it).
    bool SetVsync(bool on) { return DoSetVsync(on); }
    // Returns once every draw asked for so far has reached the target (for timing).
    void Finish()
    {
        ReplayHeld();
        DoFinish();
    }

    int32_t Width() const { return mWidth; }
    int32_t Height() const { return mHeight; }
    const DeviceFacts& Facts() const { return mFacts; }
    const Device3DStats& Stats() const { return mStats; }
    // The state a draw would use now.
    ResolvedState Resolve(uint32_t fvf) const;

protected:
    Device3D(int32_t width, int32_t height);

    // Backend work. Submit receives a validated primitive with the device's current transforms.
    virtual void Submit(const ResolvedState& state, uint32_t type, uint32_t fvf, const void* vertices,
                        uint32_t count) = 0;
    virtual void DoClear(uint32_t argb) = 0;
    virtual void DoEvict() = 0;
    virtual void DoForget(Surface* texture) = 0;
    virtual bool DoRead(const SurfaceRect& rect, uint32_t* out, int32_t pitchBytes) = 0;
    virtual bool DoWrite(const SurfaceRect& rect, const uint32_t* in, int32_t pitchBytes) = 0;
    virtual bool DoPresent(const uint32_t* picture, int32_t width, int32_t height, int32_t pitchBytes) = 0;
    virtual bool DoRecover() = 0;
    virtual bool DoReadWindow(std::vector<uint32_t>& out, int32_t& width, int32_t& height) = 0;
    virtual bool DoSetRenderTarget() { return true; }
    // The base keeps textures as 32-bit ARGB.
    virtual bool DoTextureFormats(std::vector<SurfaceDesc>& out);
    virtual void DoSetBatching(bool) {}
    virtual bool DoSetVsync(bool) { return true; }
    virtual void DoFinish() {}
    // Whether a draw with this texture now would upload its pixels first.
    virtual bool DoNeedsUpload(Surface*) { return false; }

    const std::array<float, 4>& ClipPlane(uint32_t index) const { return mClipPlanes[index]; }
    // Changes with every change of what a draw's GL state is made from: the render and stage states, the
    // texture, the view and projection, the viewport and the clip planes (not the world or the material).
    uint64_t StateSerial() const { return mStateSerial; }
    // The pixel generation of the bound texture that the draw being submitted was asked with: a held draw
    // replayed later wants the pixels it saw, which the backend still has.
    uint64_t TextureGeneration() const;

    DeviceFacts mFacts;
    Device3DStats mStats;
    bool mCaptureWindow = false;

private:
    // What draws of a scene share between two changes of the state serial.
    struct HeldBlock
    {
        std::array<uint32_t, RS_COUNT> renderStates{};
        std::array<uint32_t, TSS_COUNT> stageStates{};
        Surface* texture = nullptr;
        Matrix4 view;
        Matrix4 projection;
        std::array<std::array<float, 4>, 6> clipPlanes{};
        Viewport3D viewport;

        bool operator==(const HeldBlock& o) const;
    };
    struct HeldOp
    {
        bool clear = false;
        uint32_t argb = 0;
        uint32_t type = 0;
        uint32_t fvf = 0;
        uint32_t count = 0;
        size_t block = 0;
        uint64_t textureGeneration = 0;
        Matrix4 world;
        Material3D material;
        size_t vertexAt = 0;
        size_t vertexBytes = 0;
    };
    struct HeldScene
    {
        std::vector<HeldBlock> blocks;
        std::vector<HeldOp> ops;
        std::vector<uint8_t> vertices;
        void Clear();
    };

    bool ResolveRect(const SurfaceRect* rect, SurfaceRect& out) const;
    const ResolvedState& ResolvedFor(uint32_t fvf);
    // Records a clear or draw of the open scene; true when it is held rather than done now.
    bool Hold(bool clear, uint32_t argb, uint32_t type, uint32_t fvf, const void* vertices, uint32_t count);
    bool SameAsLast(size_t index) const;
    // Does the held clears and draws now, with the states they were asked with, and stops holding.
    void ReplayHeld();
    void ReleaseSceneTextures();
    // The target no longer shows what the last scene drew.
    void TargetChanged();

    int32_t mWidth;
    int32_t mHeight;
    std::array<uint32_t, RS_COUNT> mRenderStates{};
    std::array<uint32_t, TSS_COUNT> mStageStates{};
    Surface* mTexture = nullptr;
    Matrix4 mWorld;
    Matrix4 mView;
    Matrix4 mProjection;
    Material3D mMaterial;
    std::array<std::array<float, 4>, 6> mClipPlanes{};
    Viewport3D mViewport;
    uint64_t mStateSerial = 0;
    // The last resolved state, for its serial and vertex format.
    ResolvedState mResolved;
    bool mResolvedKnown = false;
    uint64_t mResolvedSerial = 0;
    uint32_t mResolvedFvf = 0;
    bool mInScene = false;
    bool mLost = false;

    bool mHoldScenes = true;
    bool mHolding = false;   // the open scene's work is held so far
    bool mLastKnown = false; // mLast is what the target shows
    bool mSkipped = false;   // the last scene was not drawn
    bool mReplaying = false;
    uint64_t mReplayGeneration = 0;
    uint64_t mBlockSerial = 0;
    HeldScene mScene;
    HeldScene mLast;
    std::vector<Surface*> mHeldRefs; // the open scene's textures, held while its work may be done later
};

} // namespace plat
