/*
 * Turns draws into Draw entries, and clears, uploads, presents, evictions and recoveries into
 * lines of text that a test can read back. Submit copies the state the base class holds along with
 * the vertices, and logs an upload when mUploaded has no matching entry for the texture. Evicting,
 * forgetting and recovering remove such entries, so a later draw uploads again. Clears, writes,
 * reads and captured presents share mTarget, where an empty vector means that the whole target is
 * mTargetFill.
 */
#include "platform/Device3DRecorder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace plat
{

Device3DRecorder::Device3DRecorder(int32_t width, int32_t height) : Device3D(width, height)
{
    // Tests see every draw they make unless they ask for scenes to be held.
    SetHoldScenes(false);
    // Construction counts as the first context and each successful DoRecover adds one, so two
    // recoveries give 3.
    mStats.contexts = 1;
    mFacts.description = "recorder";
    mFacts.driverVersion = "recorder 1.0";
    mFacts.identifier = DeviceIdentifier("recorder", "recorder", "1.0");
    mFacts.freeVideoMemory = ChooseFreeVideoMemory(-1, -1, -1);
    mFacts.maxTextureWidth = 4096;
    mFacts.maxTextureHeight = 4096;
    mFacts.maxTextureAspect = 4096;
}

void Device3DRecorder::SetMaxTextureSize(int32_t size)
{
    mFacts.maxTextureWidth = size;
    mFacts.maxTextureHeight = size;
    // The aspect is unsigned: without the clamp, a size of -1 would wrap to 4294967295.
    mFacts.maxTextureAspect = static_cast<uint32_t>(std::max(size, 0));
}

void Device3DRecorder::ClearRecord()
{
    // Only the two logs go. mUploaded stays, so drawing an unchanged texture afterwards logs no
    // new upload.
    mDraws.clear();
    mCalls.clear();
}

// Expands the single colour into real pixels on first use. A full clear or a recovery empties the
// vector again, so don't keep the pointer across either.
uint32_t* Device3DRecorder::Target()
{
    if (mTarget.empty())
        mTarget.assign(static_cast<size_t>(Width()) * static_cast<size_t>(Height()), mTargetFill);
    return mTarget.data();
}

void Device3DRecorder::Submit(const ResolvedState& state, uint32_t type, uint32_t fvf, const void* vertices,
                              uint32_t count)
{
    Draw d;
    d.state = state;
    d.type = type;
    d.fvf = fvf;
    d.count = count;
    const uint8_t* bytes = static_cast<const uint8_t*>(vertices);
    // The vertices are copied, so the record doesn't depend on the caller's buffer after the call.
    d.vertices.assign(bytes, bytes + static_cast<size_t>(count) * VertexSize(fvf));
    d.texture = state.textured ? GetTexture() : nullptr;
    d.world = GetTransform(TRANSFORM_WORLD);
    d.view = GetTransform(TRANSFORM_VIEW);
    d.projection = GetTransform(TRANSFORM_PROJECTION);
    d.material = GetMaterial();
    GetViewport(d.viewport);
    d.generation = d.texture != nullptr ? TextureGeneration() : 0;
    if (d.texture != nullptr)
    {
        auto it = mUploaded.find(d.texture);
        // An entry is missing on the first draw and after an evict, a forget or a recovery.
        if (it == mUploaded.end() || it->second != d.generation)
        {
            mUploaded[d.texture] = d.texture->Generation();
            ++mStats.uploads;
            mCalls.push_back("upload " + std::to_string(d.texture->Desc().width) + "x" +
                             std::to_string(d.texture->Desc().height));
        }
    }
    mDraws.push_back(std::move(d));
    ++mStats.submits;
}

// Only asks: Submit is what updates mUploaded, so the answer stays true until the texture is
// drawn.
bool Device3DRecorder::DoNeedsUpload(Surface* texture)
{
    auto it = mUploaded.find(texture);
    return it == mUploaded.end() || it->second != texture->Generation();
}

void Device3DRecorder::DoClear(uint32_t argb)
{
    char line[32];
    std::snprintf(line, sizeof line, "clear %08x", argb);
    // Logged before the viewport test, so a clear of an empty viewport still shows up in the
    // calls.
    mCalls.emplace_back(line);
    Viewport3D vp;
    GetViewport(vp);
    if (vp.width == 0 || vp.height == 0)
        return;
    if (vp.x == 0 && vp.y == 0 && static_cast<int32_t>(vp.width) == Width() &&
        static_cast<int32_t>(vp.height) == Height())
    {
        // A clear of the whole target drops the pixels and keeps just the colour.
        mTarget.clear();
        mTargetFill = argb;
        return;
    }
    // Target() expands with the old mTargetFill, so pixels outside the viewport keep their earlier
    // colour.
    uint32_t* first = Target() + static_cast<size_t>(vp.y) * static_cast<size_t>(Width()) + vp.x;
    for (uint32_t x = 0; x < vp.width; ++x)
    {
        first[x] = argb;
    }
    // The other rows copy the first: the pixel loop runs once, however tall the viewport.
    for (uint32_t y = 1; y < vp.height; ++y)
    {
        std::memcpy(first + static_cast<size_t>(y) * static_cast<size_t>(Width()), first,
                    vp.width * sizeof(uint32_t));
    }
}

void Device3DRecorder::DoEvict()
{
    mCalls.emplace_back("evict");
    mUploaded.clear();
}

void Device3DRecorder::DoForget(Surface* texture)
{
    mCalls.emplace_back("forget");
    mUploaded.erase(texture);
}

// The rectangle's top left pixel lands at the start of out, and pitchBytes steps between output
// rows. A target still held as one colour is read without being expanded.
bool Device3DRecorder::DoRead(const SurfaceRect& r, uint32_t* out, int32_t pitchBytes)
{
    if (mTarget.empty())
    {
        for (int32_t y = r.top; y < r.bottom; ++y)
        {
            uint32_t* row =
                reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(out) +
                                            static_cast<size_t>(y - r.top) * static_cast<size_t>(pitchBytes));
            std::fill(row, row + (r.right - r.left), mTargetFill);
        }
        return true;
    }
    for (int32_t y = r.top; y < r.bottom; ++y)
    {
        std::memcpy(
            reinterpret_cast<uint8_t*>(out) +
                static_cast<size_t>(y - r.top) * static_cast<size_t>(pitchBytes),
            &mTarget[static_cast<size_t>(y) * static_cast<size_t>(Width()) + static_cast<size_t>(r.left)],
            static_cast<size_t>(r.right - r.left) * 4);
    }
    return true;
}

bool Device3DRecorder::DoWrite(const SurfaceRect& r, const uint32_t* in, int32_t pitchBytes)
{
    uint32_t* target = Target();
    for (int32_t y = r.top; y < r.bottom; ++y)
    {
        std::memcpy(target + static_cast<size_t>(y) * static_cast<size_t>(Width()) +
                        static_cast<size_t>(r.left),
                    reinterpret_cast<const uint8_t*>(in) +
                        static_cast<size_t>(y - r.top) * static_cast<size_t>(pitchBytes),
                    static_cast<size_t>(r.right - r.left) * 4);
    }
    return true;
}

bool Device3DRecorder::DoPresent(const uint32_t* picture, int32_t width, int32_t height, int32_t)
{
    // Only a present of the target itself is captured; a picture is logged but leaves mShown as it
    // was.
    if (picture == nullptr && mCaptureWindow)
    {
        if (mTarget.empty())
            mShown.assign(static_cast<size_t>(Width()) * static_cast<size_t>(Height()), mTargetFill);
        else
            mShown = mTarget;
    }
    mCalls.push_back(picture == nullptr ? std::string("present")
                                        : "picture " + std::to_string(width) + "x" + std::to_string(height));
    return true;
}

bool Device3DRecorder::DoReadWindow(std::vector<uint32_t>& out, int32_t& width, int32_t& height)
{
    // Nothing has been captured yet, and the outputs are left untouched.
    if (mShown.empty())
    {
        return false;
    }
    out = mShown;
    width = Width();
    height = Height();
    return true;
}

bool Device3DRecorder::DoRecover()
{
    if (mFailRecover)
    {
        return false;
    }
    mCalls.emplace_back("recover");
    // A new context holds no textures and starts opaque black. mShown is kept, so the last
    // captured present can still be read.
    mUploaded.clear();
    mTarget.clear();
    mTargetFill = 0xFF000000u;
    ++mStats.contexts;
    return true;
}

} // namespace plat
