// The OpenGL 2.1 fixed-function backend of the 3D device.
//
// Vertices are transformed by the world matrix and lit on the CPU (the subset has no lights, only the
// ambient light and the material), so one batch may hold draws with different world matrices and
// materials; GL applies view, projection and the user clip planes (in world space). The target is a
// framebuffer object whose row 0 is the picture's top row, so reads come out top first and Present flips.
//
// The driver's time goes per call and per state change, more than per vertex: a submission sets only the
// GL state that differs from what the device last set, and draws that need the same state go in one
// submission, in their order. A draw may join an earlier submission of its state past later ones that
// cover none of its pixels: no pixel sees its draws in another order, and draws taking turns between two
// textures (llvmpipe copies a large state block at every texture change) need few changes.
#define GL_GLEXT_PROTOTYPES 1
#include "platform/Device3D.h"
#include "platform/Present.h"
#include "platform/Window.h"
#include "platform/XErrorTrap.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

namespace plat
{
namespace
{

// One vertex as GL receives it. Left unset when made: every field is written before use, and the batch
// grows by whole primitives.
struct GlVertex
{
    GlVertex() {}
    float x, y, z, w;
    uint8_t rgba[4];
    float u, v;
};

struct BatchKey
{
    ResolvedState state;
    Surface* texture = nullptr;
    Matrix4 projection;
    Viewport3D viewport;
    std::array<std::array<float, 4>, 6> planes{};

    bool operator==(const BatchKey& o) const
    {
        return state == o.state && texture == o.texture && projection.m == o.projection.m &&
               viewport.x == o.viewport.x && viewport.y == o.viewport.y &&
               viewport.width == o.viewport.width && viewport.height == o.viewport.height &&
               viewport.minZ == o.viewport.minZ && viewport.maxZ == o.viewport.maxZ && planes == o.planes;
    }
};

// GL's state as this device last set it. Nothing is known in a new context.
struct GlShadow
{
    bool known = false; // the fixed states, viewport, shading, blending, culling, planes, projection
    bool framebuffer = false;
    bool textureKnown = false;
    GLuint texture = 0; // bound to GL_TEXTURE_2D
    const void* arrays = nullptr;
    Viewport3D viewport;
    bool smooth = true;
    bool blend = false;
    bool blendFuncKnown = false;
    BlendFactor src = BlendFactor::One;
    BlendFactor dst = BlendFactor::Zero;
    Cull cull = Cull::None;
    uint32_t planesOn = 0;
    uint32_t planesKnown = 0;
    std::array<std::array<float, 4>, 6> planes{};
    Matrix4 projection;
    bool texturing = false;
    bool combineKnown = false;
    TexCombine colorOp = TexCombine::Disable;
    TexSource colorArg1 = TexSource::Diffuse;
    TexSource colorArg2 = TexSource::Diffuse;
    TexCombine alphaOp = TexCombine::Disable;
    TexSource alphaArg1 = TexSource::Diffuse;
    TexSource alphaArg2 = TexSource::Diffuse;
};

// The target pixels a draw may touch, a pixel of margin on every side for the rasteriser's snapping; right
// and bottom are past the end. Empty when left >= right.
struct PixelBox
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    bool Meets(const PixelBox& o) const
    {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
    void Take(const PixelBox& o)
    {
        if (o.left >= o.right)
            return;
        if (left >= right)
        {
            *this = o;
            return;
        }
        left = std::min(left, o.left);
        top = std::min(top, o.top);
        right = std::max(right, o.right);
        bottom = std::max(bottom, o.bottom);
    }
};

// Draws of one state, to be submitted together.
struct Batch
{
    BatchKey key;
    std::vector<GlVertex> vertices;
    std::vector<PixelBox> boxes; // each draw's
    PixelBox bounds;

    // Keeps the memory for the next batch.
    void Clear()
    {
        vertices.clear();
        boxes.clear();
    }
};

bool SameBits(const void* a, const void* b, size_t bytes)
{
    return std::memcmp(a, b, bytes) == 0;
}

struct TextureEntry
{
    GLuint name = 0;
    uint64_t generation = 0;
    bool hasParams = false;
    TexFilter mag = TexFilter::Linear;
    TexFilter min = TexFilter::Linear;
    TexWrap u = TexWrap::Repeat;
    TexWrap v = TexWrap::Repeat;
};

GLenum GlBlend(BlendFactor f)
{
    switch (f)
    {
    case BlendFactor::Zero:
        return GL_ZERO;
    case BlendFactor::One:
        return GL_ONE;
    case BlendFactor::SrcColor:
        return GL_SRC_COLOR;
    case BlendFactor::InvSrcColor:
        return GL_ONE_MINUS_SRC_COLOR;
    case BlendFactor::SrcAlpha:
        return GL_SRC_ALPHA;
    case BlendFactor::InvSrcAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    case BlendFactor::DstAlpha:
        return GL_DST_ALPHA;
    case BlendFactor::InvDstAlpha:
        return GL_ONE_MINUS_DST_ALPHA;
    case BlendFactor::DstColor:
        return GL_DST_COLOR;
    case BlendFactor::InvDstColor:
        return GL_ONE_MINUS_DST_COLOR;
    }
    return GL_ONE;
}

GLint GlFilter(TexFilter f)
{
    return f == TexFilter::Point ? GL_NEAREST : GL_LINEAR;
}

GLint GlWrap(TexWrap w)
{
    switch (w)
    {
    case TexWrap::MirroredRepeat:
        return GL_MIRRORED_REPEAT;
    case TexWrap::ClampToEdge:
        return GL_CLAMP_TO_EDGE;
    default:
        return GL_REPEAT;
    }
}

GLint GlSource(TexSource s)
{
    return s == TexSource::Texture ? GL_TEXTURE : GL_PRIMARY_COLOR;
}

// Sets one half (colour or alpha) of the texture environment.
void SetCombine(GLenum combine, GLenum source0, GLenum source1, TexCombine op, TexSource a1, TexSource a2)
{
    switch (op)
    {
    case TexCombine::Modulate:
    case TexCombine::Add:
        glTexEnvi(GL_TEXTURE_ENV, combine, op == TexCombine::Add ? GL_ADD : GL_MODULATE);
        glTexEnvi(GL_TEXTURE_ENV, source0, GlSource(a1));
        glTexEnvi(GL_TEXTURE_ENV, source1, GlSource(a2));
        break;
    case TexCombine::Arg1:
        glTexEnvi(GL_TEXTURE_ENV, combine, GL_REPLACE);
        glTexEnvi(GL_TEXTURE_ENV, source0, GlSource(a1));
        break;
    case TexCombine::Arg2:
        glTexEnvi(GL_TEXTURE_ENV, combine, GL_REPLACE);
        glTexEnvi(GL_TEXTURE_ENV, source0, GlSource(a2));
        break;
    case TexCombine::Disable:
        glTexEnvi(GL_TEXTURE_ENV, combine, GL_REPLACE);
        glTexEnvi(GL_TEXTURE_ENV, source0, GL_PRIMARY_COLOR);
        break;
    }
}

// Rounds half away from zero, as lround does for these non-negative values, without the library call.
uint8_t ToByte(float v)
{
    const float x = std::clamp(v, 0.0f, 1.0f) * 255.0f;
    if (!(x >= 0.0f))
    {
        return 0; // not a number
    }
    const int whole = static_cast<int>(x);
    return static_cast<uint8_t>(whole + (x - static_cast<float>(whole) >= 0.5f ? 1 : 0));
}

// A colour byte through the float form and back, as an unlit vertex colour goes.
const std::array<uint8_t, 256>& ByteRoundTrip()
{
    static const std::array<uint8_t, 256> table = []
    {
        std::array<uint8_t, 256> t{};
        for (int b = 0; b < 256; ++b)
        {
            t[static_cast<size_t>(b)] = ToByte(static_cast<float>(b) / 255.0f);
        }
        return t;
    }();
    return table;
}

// The driver libraries stay loaded until exit in sanitised builds, so leak reports can name them.
void KeepDriverLoaded()
{
#ifdef MOPPLET_SANITIZED
    static bool done = false;
    if (done)
    {
        return;
    }
    done = true;
    for (const char* name : {"libEGL.so.1", "libGL.so.1", "libGLX.so.0", "libEGL_mesa.so.0",
                             "libGLX_mesa.so.0", "libgallium_dri.so", "swrast_dri.so"})
    {
        // Deliberately never closed.
        (void)dlopen(name, RTLD_NOW | RTLD_NODELETE | RTLD_NOLOAD);
    }
#endif
}

class GlDevice3D final : public Device3D
{
public:
    GlDevice3D(SDL_Window* window, int32_t width, int32_t height) : Device3D(width, height), mWindow(window)
    {
        gLiveDevices.push_back(this);
    }
    ~GlDevice3D() override
    {
        DestroyContext();
        std::erase(gLiveDevices, this);
    }

    bool MakeContext(std::string& error);
    // The window is about to go: once it has, SDL has let go of OpenGL and would leave the context to the
    // display's closing.
    static void WindowGoing(SDL_Window* window)
    {
        for (GlDevice3D* device : gLiveDevices)
            if (device->mWindow == window)
            {
                device->DestroyContext();
                device->mWindow = nullptr;
            }
    }

protected:
    void Submit(const ResolvedState& state, uint32_t type, uint32_t fvf, const void* vertices,
                uint32_t count) override;
    void DoClear(uint32_t argb) override;
    void DoEvict() override;
    void DoForget(Surface* texture) override;
    bool DoRead(const SurfaceRect& rect, uint32_t* out, int32_t pitchBytes) override;
    bool DoWrite(const SurfaceRect& rect, const uint32_t* in, int32_t pitchBytes) override;
    bool DoPresent(const uint32_t* picture, int32_t width, int32_t height, int32_t pitchBytes) override;
    bool DoRecover() override;
    bool DoReadWindow(std::vector<uint32_t>& out, int32_t& width, int32_t& height) override;
    void DoSetBatching(bool on) override
    {
        Flush();
        mBatching = on;
    }
    bool DoNeedsUpload(Surface* texture) override
    {
        const TextureEntry& entry = EntryOf(texture);
        return entry.name == 0 || entry.generation != texture->Generation();
    }
    bool DoSetRenderTarget() override { return mFbo != 0 && Current(); }
    bool DoTextureFormats(std::vector<SurfaceDesc>& out) override;
    bool DoSetVsync(bool on) override { return Current() && SDL_GL_SetSwapInterval(on ? 1 : 0) == 0; }
    void DoFinish() override
    {
        Flush();
        if (Current())
        {
            glFinish();
        }
    }

private:
    bool Current() { return mContext != nullptr && SDL_GL_MakeCurrent(mWindow, mContext) == 0; }
    bool SetUpContext(std::string& error);
    void DestroyContext();
    void DeletePictureTarget();
    void CaptureShown(int dw, int dh);
    void ReadFacts();
    // Uploads the texture when its pixels changed since the last upload.
    void EnsureTexture(Surface* texture);
    TextureEntry& EntryOf(Surface* texture);
    void BindTexture(GLuint name);
    void ForgetEntries();
    void ApplyTextureParams(TextureEntry& entry, const ResolvedState& state);
    BatchKey KeyOf(const ResolvedState& state, bool screen, Surface* texture) const;
    void Apply(const BatchKey& key);
    void Flush();
    void SubmitBatch(Batch& batch);
    // The open batch a draw of this key and box goes in: the latest of its key that no later one's draws
    // meet, else a new one at the end.
    Batch& BatchFor(const BatchKey& key, const PixelBox& box);
    // The draw's vertices as GL takes them, into mPrimitive.
    void Transform(const ResolvedState& state, uint32_t fvf, const uint8_t* vertices, uint32_t count);
    PixelBox BoxOf(const BatchKey& key, bool screen) const;
    void AppendTriangles(uint32_t type, std::vector<GlVertex>& out) const;

    SDL_Window* mWindow;
    static inline std::vector<GlDevice3D*> gLiveDevices;
    SDL_GLContext mContext = nullptr;
    GLuint mFbo = 0;
    GLuint mTarget = 0;
    std::unordered_map<Surface*, TextureEntry> mTextures;
    // The two entries last looked up, newest first (entries stay where they are until erased): draws often
    // take turns between two textures.
    std::array<std::pair<Surface*, TextureEntry*>, 2> mRecent{};
    GlShadow mGl;
    // On from the start: each submission costs the driver far more than the vertices it carries.
    bool mBatching = true;
    // The open batches are the first mOpen, in drawing order; the rest keep their memory for later ones.
    std::vector<Batch> mBatches;
    size_t mOpen = 0;
    // The key of the last draw while nothing it is made of changes, and the batch that draw went in.
    bool mKeyKnown = false;
    BatchKey mKey;
    uint64_t mKeySerial = 0;
    bool mKeyScreen = false;
    size_t mKeyBatch = SIZE_MAX;
    std::vector<GlVertex> mPrimitive;
    std::vector<uint32_t> mScratch;
    std::vector<uint32_t> mShown;
    std::vector<uint32_t> mCaptureRows;
    // The presented picture's texture and its framebuffer (safe mode).
    GLuint mPicture = 0;
    GLuint mPictureFbo = 0;
    int32_t mPictureWidth = 0;
    int32_t mPictureHeight = 0;
    int32_t mShownWidth = 0;
    int32_t mShownHeight = 0;
};

// Through GLX the driver's requests go to the X server, which may refuse them (a server that serves no
// indirect contexts to a client without a driver of its own): the refusal is a reason for safe mode, not
// the end of the process.
bool GlDevice3D::MakeContext(std::string& error)
{
    if (mWindow == nullptr)
    {
        error = "the window is gone";
        return false;
    }
    XErrorTrap trap(mWindow);
    const bool made = SetUpContext(error);
    if (!trap.Failed())
        return made;
    // The refusal is the cause of whatever else went wrong.
    error = "the X server refused an OpenGL request: " + trap.Reason();
    DestroyContext();
    return false;
}

bool GlDevice3D::SetUpContext(std::string& error)
{
    KeepDriverLoaded();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    mContext = SDL_GL_CreateContext(mWindow);
    if (mContext == nullptr)
    {
        error = std::string("no OpenGL context: ") + SDL_GetError();
        return false;
    }
    KeepDriverLoaded();
    SDL_GL_MakeCurrent(mWindow, mContext);
    int major = 0;
    int minor = 0;
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (version == nullptr || std::sscanf(version, "%d.%d", &major, &minor) != 2 || major * 10 + minor < 21 ||
        (major < 3 && !SDL_GL_ExtensionSupported("GL_ARB_framebuffer_object")))
    {
        error = std::string("OpenGL 2.1 with framebuffer objects is needed, the driver gives ") +
                (version != nullptr && version[0] != '\0' ? version : "none");
        DestroyContext();
        return false;
    }
    glGenTextures(1, &mTarget);
    glBindTexture(GL_TEXTURE_2D, mTarget);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, Width(), Height(), 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                 nullptr);
    glGenFramebuffers(1, &mFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, mFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mTarget, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    {
        error = "the render target cannot be made";
        DestroyContext();
        return false;
    }
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_DITHER);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    mGl = GlShadow{};
    ++mStats.contexts;
    ReadFacts();
    return true;
}

void GlDevice3D::ReadFacts()
{
    auto text = [](GLenum name)
    {
        const char* s = reinterpret_cast<const char*>(glGetString(name));
        return std::string(s != nullptr ? s : "");
    };
    const std::string vendor = text(GL_VENDOR);
    const std::string renderer = text(GL_RENDERER);
    const std::string version = text(GL_VERSION);
    mFacts.description = renderer;
    mFacts.driverVersion = vendor + " " + renderer + " " + version;
    mFacts.identifier = DeviceIdentifier(vendor, renderer, version);

    int64_t nvidia = -1;
    int64_t ati = -1;
    int64_t mesa = -1;
    if (SDL_GL_ExtensionSupported("GL_NVX_gpu_memory_info"))
    {
        GLint kb = 0;
        glGetIntegerv(0x9049, &kb); // current available video memory
        if (glGetError() == GL_NO_ERROR && kb >= 0)
        {
            nvidia = kb;
        }
    }
    if (nvidia < 0 && SDL_GL_ExtensionSupported("GL_ATI_meminfo"))
    {
        GLint info[4] = {-1, 0, 0, 0};
        glGetIntegerv(0x87FC, info); // texture pool: total free first
        if (glGetError() == GL_NO_ERROR && info[0] >= 0)
        {
            ati = info[0];
        }
    }
    // The renderer query belongs to GLX, so it is asked only where SDL drives X11 through GLX.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (nvidia < 0 && ati < 0 && driver != nullptr && std::strcmp(driver, "x11") == 0)
    {
        using Query = int (*)(int, unsigned int*);
        auto query = reinterpret_cast<Query>(SDL_GL_GetProcAddress("glXQueryCurrentRendererIntegerMESA"));
        unsigned int mb = 0;
        if (query != nullptr && query(0x8187, &mb) != 0) // video memory in megabytes
        {
            mesa = mb;
        }
    }
    mFacts.freeVideoMemory = ChooseFreeVideoMemory(nvidia, ati, mesa);

    // Reported as the driver gives it: the engine does not draw with a device of tiny textures.
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    maxSize = std::max(maxSize, 0);
    mFacts.minTextureWidth = 1;
    mFacts.minTextureHeight = 1;
    mFacts.maxTextureWidth = maxSize;
    mFacts.maxTextureHeight = maxSize;
    mFacts.maxTextureAspect = static_cast<uint32_t>(maxSize);
}

void GlDevice3D::DestroyContext()
{
    if (mContext == nullptr)
    {
        return;
    }
    if (Current())
    {
        for (auto& [surface, entry] : mTextures)
        {
            glDeleteTextures(1, &entry.name);
        }
        glDeleteFramebuffers(1, &mFbo);
        glDeleteTextures(1, &mTarget);
        DeletePictureTarget();
        // llvmpipe's rasteriser threads, still starting on queued work when the display closes and takes
        // the driver's screen with it, wait on one another for ever.
        glFinish();
    }
    mPicture = 0;
    mPictureFbo = 0;
    ForgetEntries();
    mGl = GlShadow{};
    for (size_t i = 0; i < mOpen; ++i)
    {
        mBatches[i].Clear();
    }
    mOpen = 0;
    mKeyKnown = false;
    mFbo = 0;
    mTarget = 0;
    SDL_GL_MakeCurrent(mWindow, nullptr);
    SDL_GL_DeleteContext(mContext);
    mContext = nullptr;
}

TextureEntry& GlDevice3D::EntryOf(Surface* texture)
{
    if (mRecent[0].first == texture && mRecent[0].second != nullptr)
    {
        return *mRecent[0].second;
    }
    std::swap(mRecent[0], mRecent[1]);
    if (mRecent[0].first != texture || mRecent[0].second == nullptr)
    {
        mRecent[0] = {texture, &mTextures[texture]};
    }
    return *mRecent[0].second;
}

void GlDevice3D::ForgetEntries()
{
    mTextures.clear();
    mRecent = {};
    // A deleted texture's binding is gone.
    mGl.textureKnown = false;
}

void GlDevice3D::BindTexture(GLuint name)
{
    if (!mGl.textureKnown || mGl.texture != name)
    {
        glBindTexture(GL_TEXTURE_2D, name);
        mGl.texture = name;
        mGl.textureKnown = true;
    }
}

// Every texture is uploaded as 8-bit BGRA into an RGBA8 texture: that is the one format, when the driver
// keeps all four channels at eight bits.
bool GlDevice3D::DoTextureFormats(std::vector<SurfaceDesc>& out)
{
    if (!Current())
    {
        return false;
    }
    glTexImage2D(GL_PROXY_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    GLint width = 0;
    GLint bits[4] = {};
    glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_RED_SIZE, &bits[0]);
    glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_GREEN_SIZE, &bits[1]);
    glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_BLUE_SIZE, &bits[2]);
    glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE, &bits[3]);
    if (width == 64 && bits[0] == 8 && bits[1] == 8 && bits[2] == 8 && bits[3] == 8)
    {
        SurfaceDesc desc;
        DescribeFormat(PixelFormat::Argb8888, desc);
        out.push_back(desc);
    }
    return true;
}

void GlDevice3D::EnsureTexture(Surface* texture)
{
    TextureEntry& entry = EntryOf(texture);
    if (entry.name != 0 && entry.generation == TextureGeneration())
    {
        return;
    }
    const uint64_t generation = texture->Generation();
    // Draws waiting in the batch still see the old pixels.
    Flush();
    if (!Current())
    {
        return;
    }
    const bool fresh = entry.name == 0;
    if (fresh)
    {
        glGenTextures(1, &entry.name);
        entry.hasParams = false;
    }
    BindTexture(entry.name);
    const SurfaceDesc& desc = texture->Desc();
    const bool read = SurfaceToArgb(*texture, mScratch);
    if (!read && !fresh)
    {
        return; // another thread is writing; its Unlock brings the next upload
    }
    if (!read)
    {
        mScratch.assign(static_cast<size_t>(desc.width) * static_cast<size_t>(desc.height), 0);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, desc.width, desc.height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                 mScratch.data());
    if (read)
    {
        entry.generation = generation;
    }
    ++mStats.uploads;
}

void GlDevice3D::ApplyTextureParams(TextureEntry& entry, const ResolvedState& s)
{
    if (entry.hasParams && entry.mag == s.magFilter && entry.min == s.minFilter && entry.u == s.wrapU &&
        entry.v == s.wrapV)
    {
        return;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GlFilter(s.magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GlFilter(s.minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GlWrap(s.wrapU));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GlWrap(s.wrapV));
    entry.hasParams = true;
    entry.mag = s.magFilter;
    entry.min = s.minFilter;
    entry.u = s.wrapU;
    entry.v = s.wrapV;
}

void GlDevice3D::Apply(const BatchKey& key)
{
    const ResolvedState& s = key.state;
    GlShadow& g = mGl;
    const bool all = !g.known;
    if (!g.framebuffer)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, mFbo);
        g.framebuffer = true;
    }
    if (all)
    {
        glDisable(GL_LIGHTING);   // lit on the CPU
        glDisable(GL_DEPTH_TEST); // the target has no depth buffer
        glCullFace(GL_BACK);
        // The world is in the vertices and the view in the projection; the clip planes are given in world
        // space under this identity.
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glMatrixMode(GL_PROJECTION);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        g.arrays = nullptr;
    }
    const Viewport3D& vp = key.viewport;
    if (all || !SameBits(&vp, &g.viewport, sizeof vp))
    {
        glViewport(static_cast<GLint>(vp.x), static_cast<GLint>(vp.y), static_cast<GLsizei>(vp.width),
                   static_cast<GLsizei>(vp.height));
        glDepthRange(vp.minZ, vp.maxZ);
        g.viewport = vp;
    }
    if (all || s.smooth != g.smooth)
    {
        glShadeModel(s.smooth ? GL_SMOOTH : GL_FLAT);
        g.smooth = s.smooth;
    }
    if (all || s.blend != g.blend)
    {
        if (s.blend)
        {
            glEnable(GL_BLEND);
        }
        else
        {
            glDisable(GL_BLEND);
        }
        g.blend = s.blend;
    }
    if (s.blend && (!g.blendFuncKnown || s.srcBlend != g.src || s.dstBlend != g.dst))
    {
        glBlendFunc(GlBlend(s.srcBlend), GlBlend(s.dstBlend));
        g.blendFuncKnown = true;
        g.src = s.srcBlend;
        g.dst = s.dstBlend;
    }
    // Row 0 of the target is the top, so what looks clockwise on screen is counter-clockwise to GL.
    if (all || s.cull != g.cull)
    {
        if (s.cull == Cull::None)
        {
            glDisable(GL_CULL_FACE);
        }
        else
        {
            glEnable(GL_CULL_FACE);
            glFrontFace(s.cull == Cull::Clockwise ? GL_CW : GL_CCW);
        }
        g.cull = s.cull;
    }
    for (GLenum i = 0; i < 6; ++i)
    {
        const uint32_t bit = 1u << i;
        const bool on = (s.clipPlanes & bit) != 0;
        if (on && ((g.planesKnown & bit) == 0 || !SameBits(&key.planes[i], &g.planes[i], sizeof g.planes[i])))
        {
            const GLdouble plane[4] = {key.planes[i][0], key.planes[i][1], key.planes[i][2],
                                       key.planes[i][3]};
            glClipPlane(GL_CLIP_PLANE0 + i, plane);
            g.planes[i] = key.planes[i];
            g.planesKnown |= bit;
        }
        if (all || on != ((g.planesOn & bit) != 0))
        {
            if (on)
            {
                glEnable(GL_CLIP_PLANE0 + i);
            }
            else
            {
                glDisable(GL_CLIP_PLANE0 + i);
            }
        }
    }
    g.planesOn = s.clipPlanes & 0x3F;
    if (all || !SameBits(key.projection.m.data(), g.projection.m.data(), sizeof g.projection.m))
    {
        glLoadMatrixf(key.projection.m.data());
        g.projection = key.projection;
    }
    g.known = true;
    if (s.textured && key.texture != nullptr)
    {
        if (all || !g.texturing)
        {
            glEnable(GL_TEXTURE_2D);
            g.texturing = true;
        }
        TextureEntry& entry = EntryOf(key.texture);
        BindTexture(entry.name);
        ApplyTextureParams(entry, s);
        if (!g.combineKnown || s.colorOp != g.colorOp || s.colorArg1 != g.colorArg1 ||
            s.colorArg2 != g.colorArg2 || s.alphaOp != g.alphaOp || s.alphaArg1 != g.alphaArg1 ||
            s.alphaArg2 != g.alphaArg2)
        {
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
            SetCombine(GL_COMBINE_RGB, GL_SOURCE0_RGB, GL_SOURCE1_RGB, s.colorOp, s.colorArg1, s.colorArg2);
            SetCombine(GL_COMBINE_ALPHA, GL_SOURCE0_ALPHA, GL_SOURCE1_ALPHA, s.alphaOp, s.alphaArg1,
                       s.alphaArg2);
            g.combineKnown = true;
            g.colorOp = s.colorOp;
            g.colorArg1 = s.colorArg1;
            g.colorArg2 = s.colorArg2;
            g.alphaOp = s.alphaOp;
            g.alphaArg1 = s.alphaArg1;
            g.alphaArg2 = s.alphaArg2;
        }
    }
    else if (all || g.texturing)
    {
        glDisable(GL_TEXTURE_2D);
        g.texturing = false;
    }
}

void GlDevice3D::Flush()
{
    const size_t open = mOpen;
    mOpen = 0;
    // The last draw's batch is gone; its key stays good.
    mKeyBatch = SIZE_MAX;
    const bool current = open != 0 && Current();
    for (size_t i = 0; i < open; ++i)
    {
        if (current)
        {
            SubmitBatch(mBatches[i]);
        }
        mBatches[i].Clear();
    }
}

void GlDevice3D::SubmitBatch(Batch& batch)
{
    if (batch.vertices.empty())
    {
        return;
    }
    Apply(batch.key);
    if (mGl.arrays != batch.vertices.data())
    {
        glVertexPointer(4, GL_FLOAT, sizeof(GlVertex), &batch.vertices[0].x);
        glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(GlVertex), &batch.vertices[0].rgba[0]);
        glTexCoordPointer(2, GL_FLOAT, sizeof(GlVertex), &batch.vertices[0].u);
        mGl.arrays = batch.vertices.data();
    }
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch.vertices.size()));
    ++mStats.submits;
}

Batch& GlDevice3D::BatchFor(const BatchKey& key, const PixelBox& box)
{
    // Bounds the work one draw spends looking back.
    constexpr size_t kMaxOpen = 16;
    constexpr size_t kMaxBoxes = 256;
    size_t boxes = 0;
    for (size_t i = mOpen; i-- > 0;)
    {
        Batch& b = mBatches[i];
        if (b.key == key)
        {
            mKeyBatch = i;
            return b;
        }
        if (b.bounds.Meets(box))
        {
            boxes += b.boxes.size();
            if (boxes > kMaxBoxes ||
                std::any_of(b.boxes.begin(), b.boxes.end(), [&](const PixelBox& o) { return o.Meets(box); }))
            {
                break;
            }
        }
    }
    if (mOpen == kMaxOpen)
    {
        // The oldest goes now; the others move up a place, keeping their memory.
        if (Current())
        {
            SubmitBatch(mBatches[0]);
        }
        mBatches[0].Clear();
        std::rotate(mBatches.begin(), mBatches.begin() + 1,
                    mBatches.begin() + static_cast<std::ptrdiff_t>(mOpen));
        --mOpen;
    }
    if (mOpen == mBatches.size())
    {
        mBatches.emplace_back();
    }
    Batch& b = mBatches[mOpen];
    b.key = key;
    b.bounds = PixelBox{};
    mKeyBatch = mOpen++;
    return b;
}

void GlDevice3D::Transform(const ResolvedState& s, uint32_t fvf, const uint8_t* vertices, uint32_t count)
{
    const uint32_t stride = VertexSize(fvf);
    const bool screen = (fvf & FVF_XYZRHW) != 0;
    const uint32_t colorAt = fvf == FVF_COLORED ? 12 : fvf == FVF_SCREEN ? 16 : 0;
    const uint32_t uvAt = fvf == FVF_COLORED ? 16 : fvf == FVF_SCREEN ? 24 : 12;
    const Matrix4& world = GetTransform(TRANSFORM_WORLD);
    const Material3D& mat = GetMaterial();
    const float w = static_cast<float>(Width());
    const float h = static_cast<float>(Height());
    // No lights: emissive plus ambient light times the ambient colour; alpha from the diffuse colour.
    const bool vertexAmbient =
        s.colorMaterial == ColorMaterial::Ambient || s.colorMaterial == ColorMaterial::AmbientAndDiffuse;
    const bool vertexDiffuse =
        s.colorMaterial == ColorMaterial::Diffuse || s.colorMaterial == ColorMaterial::AmbientAndDiffuse;
    const auto shade = [&](const ColorValue& vc, uint8_t* rgba)
    {
        ColorValue c = vc;
        if (s.lighting)
        {
            const ColorValue& amb = vertexAmbient ? vc : mat.ambient;
            c.r = mat.emissive.r + s.ambientLight.r * amb.r;
            c.g = mat.emissive.g + s.ambientLight.g * amb.g;
            c.b = mat.emissive.b + s.ambientLight.b * amb.b;
            c.a = vertexDiffuse ? vc.a : mat.diffuse.a;
        }
        rgba[0] = ToByte(c.r);
        rgba[1] = ToByte(c.g);
        rgba[2] = ToByte(c.b);
        rgba[3] = ToByte(c.a);
    };
    // Without colours of their own the vertices share one, worked out once.
    const bool ownColors = colorAt != 0 && (!s.lighting || vertexAmbient || vertexDiffuse);
    uint8_t shared[4] = {};
    if (!ownColors)
    {
        shade(ColorValue{1, 1, 1, 1}, shared);
    }
    const std::array<uint8_t, 256>& unlit = ByteRoundTrip();
    mPrimitive.resize(count);
    GlVertex* out = mPrimitive.data();
    // A copy the stores below cannot alias, so the compiler keeps it in registers.
    std::array<float, 16> m = world.m;
    for (uint32_t i = 0; i < count; ++i, ++out)
    {
        const uint8_t* src = vertices + static_cast<size_t>(i) * stride;
        float p[4];
        if (screen)
        {
            std::memcpy(p, src, 16);
            // Target pixels to clip space (row 0 at the top of the target).
            out->x = 2.0f * p[0] / w - 1.0f;
            out->y = 2.0f * p[1] / h - 1.0f;
            out->z = 2.0f * p[2] - 1.0f;
            out->w = 1.0f;
        }
        else
        {
            std::memcpy(p, src, 12);
            out->x = p[0] * m[0] + p[1] * m[4] + p[2] * m[8] + m[12];
            out->y = p[0] * m[1] + p[1] * m[5] + p[2] * m[9] + m[13];
            out->z = p[0] * m[2] + p[1] * m[6] + p[2] * m[10] + m[14];
            out->w = p[0] * m[3] + p[1] * m[7] + p[2] * m[11] + m[15];
        }
        if (!ownColors)
        {
            std::memcpy(out->rgba, shared, 4);
        }
        else
        {
            uint32_t argb;
            std::memcpy(&argb, src + colorAt, 4);
            if (!s.lighting)
            {
                out->rgba[0] = unlit[(argb >> 16) & 0xFF];
                out->rgba[1] = unlit[(argb >> 8) & 0xFF];
                out->rgba[2] = unlit[argb & 0xFF];
                out->rgba[3] = unlit[argb >> 24];
            }
            else
            {
                shade({static_cast<float>((argb >> 16) & 0xFF) / 255.0f,
                       static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
                       static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>(argb >> 24) / 255.0f},
                      out->rgba);
            }
        }
        std::memcpy(&out->u, src + uvAt, 8);
    }
}

PixelBox GlDevice3D::BoxOf(const BatchKey& key, bool screen) const
{
    const PixelBox whole{0, 0, Width(), Height()};
    const std::array<float, 16>& m = key.projection.m;
    // Clip-space extremes: the picture of the corners is the picture of the primitive while every corner is
    // in front of the eye, and the window position grows with x / w and y / w.
    float minX = 0;
    float minY = 0;
    float maxX = 0;
    float maxY = 0;
    // Stays zero unless a coordinate is infinite or not a number.
    float bad = 0;
    const GlVertex* v = mPrimitive.data();
    const size_t count = mPrimitive.size();
    // Screen vertices and the 2D projections are affine: every w is 1 and nothing needs dividing.
    const bool affine = screen || (m[3] == 0 && m[7] == 0 && m[11] == 0 && m[15] == 1);
    for (size_t i = 0; i < count; ++i)
    {
        float x = v[i].x;
        float y = v[i].y;
        if (!screen)
        {
            x = v[i].x * m[0] + v[i].y * m[4] + v[i].z * m[8] + v[i].w * m[12];
            y = v[i].x * m[1] + v[i].y * m[5] + v[i].z * m[9] + v[i].w * m[13];
        }
        if (!affine || v[i].w != 1.0f)
        {
            const float w = screen ? 1.0f : v[i].x * m[3] + v[i].y * m[7] + v[i].z * m[11] + v[i].w * m[15];
            // A corner at or behind the eye: the picture of the triangle is not the triangle of its corners.
            if (!(w > 1e-6f))
            {
                return whole;
            }
            x /= w;
            y /= w;
        }
        bad += x * 0.0f + y * 0.0f;
        minX = i == 0 ? x : std::min(minX, x);
        maxX = i == 0 ? x : std::max(maxX, x);
        minY = i == 0 ? y : std::min(minY, y);
        maxY = i == 0 ? y : std::max(maxY, y);
    }
    // Not a number compares unequal to zero too.
    if (bad != 0.0f)
    {
        return whole;
    }
    const Viewport3D& vp = key.viewport;
    const auto toX = [&](float c)
    { return static_cast<float>(vp.x) + (c + 1.0f) * 0.5f * static_cast<float>(vp.width); };
    const auto toY = [&](float c)
    { return static_cast<float>(vp.y) + (c + 1.0f) * 0.5f * static_cast<float>(vp.height); };
    const float fw = static_cast<float>(Width());
    const float fh = static_cast<float>(Height());
    PixelBox box;
    box.left = static_cast<int32_t>(std::floor(std::clamp(toX(minX), 0.0f, fw))) - 1;
    box.top = static_cast<int32_t>(std::floor(std::clamp(toY(minY), 0.0f, fh))) - 1;
    box.right = static_cast<int32_t>(std::ceil(std::clamp(toX(maxX), 0.0f, fw))) + 1;
    box.bottom = static_cast<int32_t>(std::ceil(std::clamp(toY(maxY), 0.0f, fh))) + 1;
    return box;
}

void GlDevice3D::AppendTriangles(uint32_t type, std::vector<GlVertex>& out) const
{
    const size_t count = mPrimitive.size();
    const size_t first = out.size();
    out.resize(first + 3 * (count - 2));
    GlVertex* tri = out.data() + first;
    for (size_t i = 0; i + 2 < count; ++i, tri += 3)
    {
        if (type == PRIM_TRIANGLEFAN)
        {
            tri[0] = mPrimitive[0];
            tri[1] = mPrimitive[i + 1];
            tri[2] = mPrimitive[i + 2];
        }
        else
        {
            // Every other strip triangle is reversed to keep one winding.
            tri[0] = mPrimitive[i % 2 == 0 ? i : i + 1];
            tri[1] = mPrimitive[i % 2 == 0 ? i + 1 : i];
            tri[2] = mPrimitive[i + 2];
        }
    }
}

BatchKey GlDevice3D::KeyOf(const ResolvedState& state, bool screen, Surface* texture) const
{
    BatchKey key;
    key.state = state;
    // Lighting is worked into the vertices and the target has no depth test: neither is GL state, so
    // neither parts two draws.
    key.state.lighting = false;
    key.state.ambientLight = {};
    key.state.colorMaterial = ColorMaterial::None;
    key.state.depthTest = false;
    key.texture = texture;
    if (screen)
    {
        key.viewport.width = static_cast<uint32_t>(Width());
        key.viewport.height = static_cast<uint32_t>(Height());
        return key;
    }
    GetViewport(key.viewport);
    // Direct3D's clip space (y up, z from 0 to w) to GL's (y down the target, z from -w to w).
    Matrix4 fix;
    fix.at(1, 1) = -1;
    fix.at(2, 2) = 2;
    fix.at(3, 2) = -1;
    key.projection = GetTransform(TRANSFORM_VIEW) * GetTransform(TRANSFORM_PROJECTION) * fix;
    for (uint32_t i = 0; i < 6; ++i)
    {
        if ((state.clipPlanes >> i & 1) != 0)
        {
            key.planes[i] = ClipPlane(i);
        }
    }
    return key;
}

void GlDevice3D::Submit(const ResolvedState& state, uint32_t type, uint32_t fvf, const void* vertices,
                        uint32_t count)
{
    // Batching needs no GL; what reaches GL makes the context current first.
    if (mContext == nullptr)
    {
        return;
    }
    Surface* texture = state.textured ? GetTexture() : nullptr;
    if (texture != nullptr)
    {
        EnsureTexture(texture);
    }
    // Nothing a key is made of has changed since the last draw: it is the same key.
    const bool screen = (fvf & FVF_XYZRHW) != 0;
    if (!mKeyKnown || mKeySerial != StateSerial() || mKeyScreen != screen)
    {
        mKey = KeyOf(state, screen, texture);
        mKeyKnown = true;
        mKeySerial = StateSerial();
        mKeyScreen = screen;
        mKeyBatch = SIZE_MAX;
    }
    Transform(state, fvf, static_cast<const uint8_t*>(vertices), count);
    const PixelBox box = BoxOf(mKey, screen);
    // The last draw's batch is still the newest: this draw follows it there without looking back.
    Batch& batch = mKeyBatch < mOpen && mKeyBatch + 1 == mOpen ? mBatches[mKeyBatch] : BatchFor(mKey, box);
    AppendTriangles(type, batch.vertices);
    batch.boxes.push_back(box);
    batch.bounds.Take(box);
    if (!mBatching)
    {
        Flush();
    }
}

void GlDevice3D::DoClear(uint32_t argb)
{
    Flush();
    if (!Current())
    {
        return;
    }
    Viewport3D vp;
    GetViewport(vp);
    glBindFramebuffer(GL_FRAMEBUFFER, mFbo);
    mGl.framebuffer = true;
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(vp.x), static_cast<GLint>(vp.y), static_cast<GLsizei>(vp.width),
              static_cast<GLsizei>(vp.height));
    glClearColor(static_cast<float>((argb >> 16) & 0xFF) / 255.0f,
                 static_cast<float>((argb >> 8) & 0xFF) / 255.0f, static_cast<float>(argb & 0xFF) / 255.0f,
                 static_cast<float>(argb >> 24) / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

void GlDevice3D::DoEvict()
{
    Flush();
    if (Current())
    {
        for (auto& [surface, entry] : mTextures)
        {
            glDeleteTextures(1, &entry.name);
        }
    }
    ForgetEntries();
}

void GlDevice3D::DoForget(Surface* texture)
{
    Flush();
    auto it = mTextures.find(texture);
    if (it == mTextures.end())
    {
        return;
    }
    if (Current())
    {
        glDeleteTextures(1, &it->second.name);
    }
    mTextures.erase(it);
    mRecent = {};
    mGl.textureKnown = false;
}

bool GlDevice3D::DoRead(const SurfaceRect& r, uint32_t* out, int32_t pitchBytes)
{
    Flush();
    if (!Current())
    {
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, mFbo);
    mGl.framebuffer = true;
    glPixelStorei(GL_PACK_ROW_LENGTH, pitchBytes / 4);
    glReadPixels(r.left, r.top, r.right - r.left, r.bottom - r.top, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                 out);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    return glGetError() == GL_NO_ERROR;
}

bool GlDevice3D::DoWrite(const SurfaceRect& r, const uint32_t* in, int32_t pitchBytes)
{
    Flush();
    if (!Current())
    {
        return false;
    }
    BindTexture(mTarget);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, pitchBytes / 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, r.left, r.top, r.right - r.left, r.bottom - r.top, GL_BGRA,
                    GL_UNSIGNED_INT_8_8_8_8_REV, in);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    return glGetError() == GL_NO_ERROR;
}

bool GlDevice3D::DoPresent(const uint32_t* picture, int32_t width, int32_t height, int32_t pitchBytes)
{
    Flush();
    if (!Current())
    {
        return false;
    }
    int dw = 0;
    int dh = 0;
    SDL_GL_GetDrawableSize(mWindow, &dw, &dh);
    if (dw <= 0 || dh <= 0)
    {
        return false;
    }
    // Present binds framebuffers and textures of its own.
    mGl.framebuffer = false;
    mGl.textureKnown = false;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const int32_t shownWidth = picture == nullptr ? Width() : width;
    const int32_t shownHeight = picture == nullptr ? Height() : height;
    const PictureArea area = FitPicture(shownWidth, shownHeight, dw, dh);
    glDisable(GL_SCISSOR_TEST);
    if (area.width != dw || area.height != dh)
    {
        // The bars beside a picture of another shape.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // The window's row 0 is its bottom: flipped on the way.
    const GLint left = area.x;
    const GLint right = area.x + area.width;
    const GLint top = dh - area.y;
    const GLint bottom = dh - area.y - area.height;
    if (picture == nullptr)
    {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, mFbo);
        const bool same = area.width == Width() && area.height == Height();
        glBlitFramebuffer(0, 0, Width(), Height(), left, top, right, bottom, GL_COLOR_BUFFER_BIT,
                          same ? GL_NEAREST : GL_LINEAR);
    }
    else
    {
        // One texture kept for the pictures: drawing pixels directly makes the driver allocate, clear and
        // free a picture-sized buffer on every frame.
        if (mPictureFbo == 0 || mPictureWidth != width || mPictureHeight != height)
        {
            DeletePictureTarget();
            glGenTextures(1, &mPicture);
            glBindTexture(GL_TEXTURE_2D, mPicture);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                         nullptr);
            glGenFramebuffers(1, &mPictureFbo);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, mPictureFbo);
            glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mPicture, 0);
            if (glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            {
                DeletePictureTarget();
                glBindFramebuffer(GL_FRAMEBUFFER, mFbo);
                return false;
            }
            mPictureWidth = width;
            mPictureHeight = height;
        }
        glBindTexture(GL_TEXTURE_2D, mPicture);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, pitchBytes / 4);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, picture);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, mPictureFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width, height, left, top, right, bottom, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    if (mCaptureWindow)
    {
        CaptureShown(dw, dh);
    }
    SDL_GL_SwapWindow(mWindow);
    glBindFramebuffer(GL_FRAMEBUFFER, mFbo);
    return glGetError() == GL_NO_ERROR;
}

bool GlDevice3D::DoReadWindow(std::vector<uint32_t>& out, int32_t& width, int32_t& height)
{
    if (mShown.empty())
    {
        return false;
    }
    out = mShown;
    width = mShownWidth;
    height = mShownHeight;
    return true;
}

void GlDevice3D::DeletePictureTarget()
{
    if (mPictureFbo != 0)
    {
        glDeleteFramebuffers(1, &mPictureFbo);
    }
    if (mPicture != 0)
    {
        glDeleteTextures(1, &mPicture);
    }
    mPicture = 0;
    mPictureFbo = 0;
    mPictureWidth = 0;
    mPictureHeight = 0;
}

void GlDevice3D::CaptureShown(int dw, int dh)
{
    // Kept between frames: a fresh picture-sized buffer each frame costs its page faults again.
    std::vector<uint32_t>& rows = mCaptureRows;
    rows.resize(static_cast<size_t>(dw) * static_cast<size_t>(dh));
    // Read where the picture was just drawn (the back buffer, or the only one of a single-buffered window).
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint drawn = GL_BACK;
    glGetIntegerv(GL_DRAW_BUFFER, &drawn);
    glReadBuffer(static_cast<GLenum>(drawn));
    glReadPixels(0, 0, dw, dh, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
    // The window's row 0 is its bottom.
    mShown.resize(rows.size());
    for (int y = 0; y < dh; ++y)
    {
        std::memcpy(&mShown[static_cast<size_t>(y) * static_cast<size_t>(dw)],
                    &rows[static_cast<size_t>(dh - 1 - y) * static_cast<size_t>(dw)],
                    static_cast<size_t>(dw) * 4);
    }
    mShownWidth = dw;
    mShownHeight = dh;
}

bool GlDevice3D::DoRecover()
{
    DestroyContext();
    std::string error;
    return MakeContext(error);
}

} // namespace

void ReleaseGlContexts(SDL_Window* window)
{
    GlDevice3D::WindowGoing(window);
}

std::unique_ptr<Device3D> Device3D::CreateGl(WindowHandle window, int32_t width, int32_t height,
                                             std::string& error)
{
    SDL_Window* sdl = static_cast<SDL_Window*>(NativeWindow(window));
    if (sdl == nullptr || (SDL_GetWindowFlags(sdl) & SDL_WINDOW_OPENGL) == 0)
    {
        error = "the window carries no OpenGL";
        return nullptr;
    }
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
    {
        error = "bad render target size";
        return nullptr;
    }
    auto device = std::make_unique<GlDevice3D>(sdl, width, height);
    if (!device->MakeContext(error))
    {
        return nullptr;
    }
    return device;
}

} // namespace plat
