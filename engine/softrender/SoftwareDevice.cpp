/*
 * Draws on the CPU into an off-screen system-memory surface, which Present copies to the host's
 * target. CreateSurface makes the surface and records its pixel format, and LockSurface fetches
 * the pixel pointer, without which strips draw nothing. SetTexture keeps the bound texture locked
 * while it is in use, and UpdateTransform has to run after the host's matrices change, because
 * strips use the combined matrix it stores. A strip is transformed to display pixels, clipped to
 * the host's clip rectangle, turned into 16.16 fixed point and handed to a converter picked by
 * pixel format and mode bits. Texture copies and single pixel rows take shorter paths that skip
 * the transform.
 */
#include "engine/softrender/SoftwareDevice.h"

#include "engine/DebugLog.h"
#include "engine/graphics/Texture.h"
#include "engine/softrender/SpanBlitters.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Truncation toward zero that stays defined for values beyond the int range and for NaN (0).
int32_t Trunc(float f)
{
    // NaN is the one value that does not equal itself.
    if (!(f == f))
    {
        return 0;
    }
    // The limit is exactly 2^31, one above INT32_MAX; the next float below it is 2147483520, which
    // still fits. Casting a larger value would be undefined.
    if (f >= 2147483648.0f)
    {
        return INT32_MAX;
    }
    if (f <= -2147483648.0f)
    {
        return INT32_MIN;
    }
    return static_cast<int32_t>(f);
}

// Keeps the low eight bits, so a channel outside 0 to 1 wraps instead of saturating: 0.5 gives
// 127, 1.0 gives 255, and 1.5 gives 382, which becomes 126.
int32_t ColorByte(float channel)
{
    return Trunc(channel * 255.0f) & 0xFF;
}

inline DrawColor DrawColorOf(const Color& c)
{
    DrawColor color;
    color.a = ColorByte(c.a);
    color.r = ColorByte(c.r);
    color.g = ColorByte(c.g);
    color.b = ColorByte(c.b);
    return color;
}

// Whether the colour changes what it draws: every channel above 240 counts as white.
inline bool Modulates(DrawColor c)
{
    return !(c.a > 240 && c.r > 240 && c.g > 240 && c.b > 240);
}

// Rounds a 16.16 number up to a whole one: 0x18000 (1.5) gives 2, 0x10000 (1.0) stays 1, and
// -0x8000 (-0.5) gives 0. The addition is unsigned because signed overflow would be undefined.
int32_t Ceil16(int32_t v)
{
    return static_cast<int32_t>(static_cast<uint32_t>(v) + 65535u) >> 16;
}

// A 32-bit format is accepted whatever its masks, while a 16-bit one must match the 565 or 555
// masks exactly. On false, family is left unset, so callers must test the result before using it.
bool FamilyOf(const plat::SurfaceDesc& desc, PixelFamilyId& family)
{
    if (desc.bitCount == 32)
    {
        family = PixelFamilyId::Family32;
        return true;
    }
    if (desc.bitCount != 16)
    {
        return false;
    }
    if (desc.redMask == 0xF800 && desc.greenMask == 0x07E0 && desc.blueMask == 0x001F)
    {
        family = PixelFamilyId::Family565;
        return true;
    }
    if (desc.redMask == 0x7C00 && desc.greenMask == 0x03E0 && desc.blueMask == 0x001F)
    {
        family = PixelFamilyId::Family555;
        return true;
    }
    return false;
}

// Vectors are rows here, so the product applies a first and then b. The result is built in a local
// array, which lets out be the same matrix as a or b.
void Multiply(Matrix& out, const Matrix& a, const Matrix& b)
{
    float r[4][4];
    for (int i = 0; i < 4; ++i)
    {
        for (int j = 0; j < 4; ++j)
        {
            r[i][j] =
                a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
        }
    }
    std::memcpy(out.m, r, sizeof(r));
}

// The vertex layouts of the two strip formats.
struct Vertex2DLayout
{
    // ReadStripVertex copies the caller's bytes straight over these fields, so their order and the
    // 24-byte size are part of the strip format.
    float x, y, z;
    uint32_t color;
    float u, v;
};
struct TexVertexLayout
{
    // Copied bytewise like the layout above, at 20 bytes a vertex, with no colour between position
    // and texture coordinates.
    float x, y, z, u, v;
};

// The column is modulate plus twice alpha, so both together pick column 3. The rows are indexed by
// the enumerator's value, so a change to PixelFamilyId's order must be made here as well.
SpanRoutine SpanFor(PixelFamilyId family, bool modulate, bool alpha)
{
    static constexpr SpanRoutine kTable[3][4] = {
        {Span32Copy, Span32Modulate, Span32Alpha, Span32AlphaModulate},
        {Span565Copy, Span565Modulate, Span565Alpha, Span565AlphaModulate},
        {Span555Copy, Span555Modulate, Span555Alpha, Span555AlphaModulate},
    };
    return kTable[static_cast<int>(family)][(modulate ? 1 : 0) + (alpha ? 2 : 0)];
}
} // namespace

SoftwareDevice::SoftwareDevice() = default;

SoftwareDevice::~SoftwareDevice() = default;

// Reduces the surface description to one number, -1 for a format that cannot be drawn. The cursor
// methods read just this number and not mSurfaceDesc, so it must be stored again whenever the
// description changes.
void SoftwareDevice::PublishFormat()
{
    PixelFamilyId family;
    mCursorFamily.store(FamilyOf(mSurfaceDesc, family) ? static_cast<int>(family) : -1);
}

// Sets the drawing format without creating a surface. A later successful CreateSurface replaces it
// with the surface's own description.
void SoftwareDevice::SetDisplayDesc(const plat::SurfaceDesc& desc)
{
    mSurfaceDesc = desc;
    PublishFormat();
}

void SoftwareDevice::CreateSurface()
{
    if (mHost == nullptr)
    {
        return;
    }
    // The old surface goes before the new one is requested, so a failed creation leaves no
    // surface, and drawing then returns early.
    ReleaseSurface();
    plat::SurfaceDesc want;
    // The flags name the fields of the description that are filled in: caps, height and width. No
    // pixel format is requested; it is read back from the surface below.
    want.flags = plat::DDSD_CAPS | plat::DDSD_HEIGHT | plat::DDSD_WIDTH;
    want.width = mHost->DisplayWidth();
    want.height = mHost->DisplayHeight();
    want.caps = plat::DDSCAPS_OFFSCREENPLAIN | plat::DDSCAPS_SYSTEMMEMORY;
    plat::Surface* surface = nullptr;
    const int32_t hr = mHost->CreateSurface(want, &surface);
    if (hr != plat::DD_OK || surface == nullptr)
    {
        gDebugLog.Log("Could not create software render surface: %s", mHost->ErrorName(hr).c_str());
        return;
    }
    mSurface = surface;
    mHolding = false;
    TargetChanged();
    mSurfaceDesc = plat::SurfaceDesc();
    mSurface->GetSurfaceDesc(mSurfaceDesc);
    PublishFormat();
    // The new surface is not locked yet. LockSurface must be called before strips can be drawn on
    // it.
    mPixels = nullptr;
}

void SoftwareDevice::ReleaseSurface()
{
    if (mSurface == nullptr)
    {
        return;
    }
    // Unlocking comes before the release and also unbinds the texture, so after the surface is
    // recreated the texture has to be set again.
    UnlockAll();
    mSurface->Release();
    mSurface = nullptr;
}

// Fetches the pointer that strips write through. It is good until the surface is unlocked, which
// is why ClearNow and BlitTextureNow call this again after their own work.
void SoftwareDevice::LockSurface()
{
    if (mSurface == nullptr)
    {
        return;
    }
    void* pixels = nullptr;
    // A failed lock leaves the pointer null, and every drawing operation then draws nothing.
    mSurface->Lock(&pixels, plat::DDLOCK_WAIT);
    mPixels = pixels;
}

void SoftwareDevice::UnlockAll()
{
    if (mTexture != nullptr)
    {
        if (mTexture->mSurface != nullptr)
        {
            mTexture->mSurface->Unlock();
        }
        // Forgetting the texture matters as much as unlocking it: otherwise setting the same
        // texture again would return early in SetTexture and leave it unlocked.
        mTexture = nullptr;
    }
    if (mSurface != nullptr)
    {
        mSurface->Unlock();
        mPixels = nullptr;
    }
}

// Fills with the colour's red, green and blue; alpha is not used. The fill runs with the surface
// unlocked, and a lock held on entry is taken again afterwards, so a pixel pointer kept by a
// caller may be stale.
void SoftwareDevice::ClearNow(Color c)
{
    if (mSurface == nullptr || mHost == nullptr)
    {
        return;
    }
    const uint32_t packed = mHost->PackColor(Trunc(c.r * 255.0f), Trunc(c.g * 255.0f), Trunc(c.b * 255.0f));
    const bool wasLocked = mPixels != nullptr;
    if (wasLocked)
    {
        mSurface->Unlock();
    }
    mSurface->Fill(packed, nullptr);
    if (wasLocked)
    {
        LockSurface();
    }
}

// Returns the result of the copy, or DDERR_GENERIC when there is no surface or no target to copy
// to.
int32_t SoftwareDevice::Present()
{
    plat::Surface* target = mHost != nullptr ? mHost->PresentSurface() : nullptr;
    if (mSurface == nullptr || target == nullptr)
    {
        return plat::DDERR_GENERIC;
    }
    return target->Blt(nullptr, mSurface, nullptr);
}

void SoftwareDevice::SetTexture(Texture* texture)
{
    // Binding the same texture again keeps the existing lock and texel pointer.
    if (texture == mTexture)
    {
        return;
    }
    if (mTexture != nullptr && mTexture->mSurface != nullptr)
    {
        mTexture->mSurface->Unlock();
    }
    mTexture = texture;
    // mTexels may keep its old value here, since strips read it only while a texture is bound.
    if (texture == nullptr)
    {
        return;
    }
    void* texels = nullptr;
    if (texture->mSurface != nullptr)
    {
        // Only read: the texture's pixels do not change by being drawn.
        texture->mSurface->Lock(&texels, plat::DDLOCK_WAIT | plat::DDLOCK_READONLY);
    }
    // Null after a failed lock: textured drawing then draws nothing.
    mTexels = static_cast<const uint32_t*>(texels);
}

void SoftwareDevice::UnsetTexture()
{
    if (mTexture != nullptr && mTexture->mSurface != nullptr)
    {
        mTexture->mSurface->Unlock();
    }
    mTexture = nullptr;
}

// Combines world, view and projection, in that order, into the matrix ScreenVertices applies.
void SoftwareDevice::UpdateTransform()
{
    if (mHost == nullptr)
    {
        return;
    }
    Matrix t;
    Multiply(t, mHost->WorldTransform(), mHost->ViewTransform());
    const float sx = mHost->ScaleX();
    const float sy = mHost->ScaleY();
    // Judged before the projection is multiplied in, with exact comparisons: x and y are scaled by
    // the host's factors and neither depends on the other or on z. The translation row is not
    // compared, so a drawing that is merely moved still counts as plain.
    mPlainScale = t.m[0][0] == sx && t.m[1][0] == 0.0f && t.m[2][0] == 0.0f && t.m[0][1] == 0.0f &&
                  t.m[1][1] == sy && t.m[2][1] == 0.0f;
    Multiply(mTransform, t, mHost->ProjectionTransform());
}

// Copies a texture at its own size, one texel to one pixel, and only in the host's safe mode.
// Position, drawing offset and clip rectangle are scaled to display pixels; the texture's width
// and height are not.
void SoftwareDevice::BlitTextureNow(Texture& texture, int x, int y)
{
    if (mHost == nullptr || !mHost->IsSafeMode() || mSurface == nullptr || texture.mSurface == nullptr ||
        texture.mWidth <= 0 || texture.mHeight <= 0)
    {
        return;
    }
    const float sx = mHost->ScaleX();
    const float sy = mHost->ScaleY();
    float offX = 0.0f;
    float offY = 0.0f;
    mHost->GetDrawOffset(offX, offY);
    float clipX = 0.0f;
    float clipY = 0.0f;
    float clipW = 0.0f;
    float clipH = 0.0f;
    mHost->GetClipRect(clipX, clipY, clipW, clipH);
    const float fx = (static_cast<float>(x) + offX) * sx;
    const float fy = (static_cast<float>(y) + offY) * sy;
    const float cx = clipX * sx;
    const float cy = clipY * sy;
    const float cw = clipW * sx;
    const float ch = clipH * sy;

    // Held in 64 bits because Trunc can return INT32_MAX, and adding the texture's width to that
    // would overflow 32 bits.
    int64_t left = Trunc(fx);
    int64_t top = Trunc(fy);
    int64_t right = left + texture.mWidth;
    int64_t bottom = top + texture.mHeight;
    // Rejects what lies wholly outside the clip rectangle. A texture that just touches an edge
    // passes here and is caught by the empty test further down.
    if (static_cast<float>(right) < cx || static_cast<float>(left) > cx + cw ||
        static_cast<float>(bottom) < cy || static_cast<float>(top) > cy + ch)
    {
        return;
    }
    int64_t srcLeft = 0;
    int64_t srcTop = 0;
    int64_t srcRight = texture.mWidth;
    int64_t srcBottom = texture.mHeight;
    // What is cut from the destination is cut from the source too, keeping the copy unscaled. With
    // width 32, left 4 and a clip from 10 to 30, the source starts at 6 and the destination at 10;
    // on the right, 36 is cut to 30 and the source ends at 26, so both are 20 wide.
    if (static_cast<float>(left) < cx)
    {
        srcLeft = Trunc(cx - static_cast<float>(left));
        left = Trunc(cx);
    }
    if (static_cast<float>(top) < cy)
    {
        srcTop = Trunc(cy - static_cast<float>(top));
        top = Trunc(cy);
    }
    if (static_cast<float>(right) > cx + cw)
    {
        const int64_t edge = Trunc(cx + cw);
        srcRight -= right - edge;
        right = edge;
    }
    if (static_cast<float>(bottom) > cy + ch)
    {
        const int64_t edge = Trunc(cy + ch);
        srcBottom -= bottom - edge;
        bottom = edge;
    }
    // A clip rectangle reaching past the surface (a shaken drawing offset) would make the copy fail
    // whole; keep to the surface instead.
    if (left < 0)
    {
        // left is negative, so subtracting it moves the source start forward: -3 skips three more
        // texels.
        srcLeft -= left;
        left = 0;
    }
    if (top < 0)
    {
        srcTop -= top;
        top = 0;
    }
    if (right > mSurfaceDesc.width)
    {
        srcRight -= right - mSurfaceDesc.width;
        right = mSurfaceDesc.width;
    }
    if (bottom > mSurfaceDesc.height)
    {
        srcBottom -= bottom - mSurfaceDesc.height;
        bottom = mSurfaceDesc.height;
    }
    // Clipping can leave nothing on either side, and an empty or reversed rectangle must not reach
    // the copy.
    if (right <= left || bottom <= top || srcRight <= srcLeft || srcBottom <= srcTop)
    {
        return;
    }
    const plat::SurfaceRect dst{static_cast<int32_t>(left), static_cast<int32_t>(top),
                                static_cast<int32_t>(right), static_cast<int32_t>(bottom)};
    const plat::SurfaceRect src{static_cast<int32_t>(srcLeft), static_cast<int32_t>(srcTop),
                                static_cast<int32_t>(srcRight), static_cast<int32_t>(srcBottom)};
    // The copy runs with the surface unlocked. LockSurface at the end asks for a fresh pointer
    // whether or not the surface was locked on entry.
    mSurface->Unlock();
    const int32_t hr = mSurface->Blt(&dst, texture.mSurface, &src);
    // The copy is not repeated in this call; the moved texture is used the next time it is drawn.
    if (hr == plat::E_NOTIMPL)
    {
        mHost->MoveToSystemMemory(texture);
    }
    // The surface pointer is tested again because the host has just been handed the texture and
    // may have changed it.
    if (hr != plat::DD_OK && texture.mSurface != nullptr)
    {
        texture.mSurface->Restore();
    }
    mPixels = nullptr;
    LockSurface();
}

// ---- Primitives -----------------------------------------------------------------------------------------

namespace
{
// Packs the four choices into one number for the converter lookup: textured with texel alpha and
// modulation gives 8 + 4 + 1 = 13. DrawPrimitiveNow adds kFilteredMode on top.
int ModeOf(bool textured, bool texelAlpha, bool colored, bool modulate)
{
    return (textured ? 8 : 0) + (texelAlpha ? 4 : 0) + (colored ? 2 : 0) + (modulate ? 1 : 0);
}

// The bound texture as the converters address it; false for one they cannot: not 32-bit, empty, unlocked
// or with rows of more than 2^16 texels.
bool SamplerOf(const plat::SurfaceDesc& td, const uint32_t* texels, TextureSampler& sampler)
{
    if (texels == nullptr || td.bitCount != 32 || td.width <= 0 || td.height <= 0 || td.pitch < td.width * 4)
    {
        return false;
    }
    const uint32_t perRow = static_cast<uint32_t>(td.pitch) / 4;
    // The whole base-2 logarithm of the row length in texels: 256 per row has 23 leading zero
    // bits, giving 8.
    const int n = perRow <= 1 ? 0 : 31 - std::countl_zero(perRow);
    // A larger n would make the shift below negative.
    if (n > 16)
    {
        return false;
    }
    sampler.texels = texels;
    // Takes a row number in the upper 16 bits straight to a texel offset: with 256 texels per row
    // the shift is 8, and row 3, held as 3 << 16, becomes 768, which is 3 * 256.
    sampler.shift = 16 - n;
    // Covers the whole part of a 16.16 coordinate and drops the fraction. For a power-of-two
    // width, ANDing with it wraps the column: with width 64, column 70 becomes 6.
    sampler.uMask = static_cast<int32_t>(static_cast<uint32_t>(td.width - 1) << 16);
    sampler.vMask = static_cast<int32_t>(static_cast<uint32_t>(td.height - 1) << 16);
    return true;
}

// The common form of both strip layouts, so that the transform needs one loop.
struct StripVertex
{
    float x, y, z, u, v;
    uint32_t color;
};

// Vertex i of a strip in either layout; white without a colour of its own.
StripVertex ReadStripVertex(const uint8_t* in, int i, bool coloured)
{
    StripVertex s;
    s.color = 0xFFFFFFFF;
    if (coloured)
    {
        Vertex2DLayout vtx;
        // Copied instead of read in place, so the caller's buffer needs no particular alignment.
        std::memcpy(&vtx, in + static_cast<size_t>(i) * sizeof(vtx), sizeof(vtx));
        s.x = vtx.x, s.y = vtx.y, s.z = vtx.z, s.u = vtx.u, s.v = vtx.v, s.color = vtx.color;
    }
    else
    {
        TexVertexLayout vtx;
        std::memcpy(&vtx, in + static_cast<size_t>(i) * sizeof(vtx), sizeof(vtx));
        s.x = vtx.x, s.y = vtx.y, s.z = vtx.z, s.u = vtx.u, s.v = vtx.v;
    }
    return s;
}

// A projected coordinate in display pixels, rounded half away from the centre.
float ViewportPixel(float projected, float scale, float centre)
{
    float p = projected * scale;
    // Adds the half but keeps the fraction. With scale and centre both 400, a projected 0.5 gives
    // 200, then 200.5 and finally 600.5, while -0.5 gives 199.5. An exact 0 stays on the centre.
    p = p > 0.0f ? p + 0.5f : (p < 0.0f ? p - 0.5f : p);
    return p + centre;
}

// The strip's vertices through the combined transform t onto a display of half size hw x hh.
std::vector<ClipVertex> ScreenVertices(const void* vertices, int count, bool coloured, const Matrix& t,
                                       int hw, int hh)
{
    std::vector<ClipVertex> work(static_cast<size_t>(count));
    const uint8_t* in = static_cast<const uint8_t*>(vertices);
    for (int i = 0; i < count; ++i)
    {
        const StripVertex s = ReadStripVertex(in, i, coloured);
        // Plain row-vector products: w is not computed and nothing is divided by it, so the
        // transform has to be one without perspective. z can shift x and y but is not kept.
        const float xp = t.m[0][0] * s.x + t.m[1][0] * s.y + t.m[2][0] * s.z + t.m[3][0];
        const float yp = t.m[0][1] * s.x + t.m[1][1] * s.y + t.m[2][1] * s.z + t.m[3][1];
        const float X = ViewportPixel(xp, static_cast<float>(hw), static_cast<float>(hw));
        // The scale is negative because projected y points up while rows count down: with hh 300,
        // y = 1 lands at -0.5 and y = -1 at 600.5.
        const float Y = ViewportPixel(yp, static_cast<float>(-hh), static_cast<float>(hh));
        work[static_cast<size_t>(i)] = ClipVertex{X, Y, s.u, s.v, s.color};
    }
    return work;
}

// The box the strip's triangles are clipped to, in display pixels, and the whole columns and rows it holds.
struct ClipBox
{
    float minX, maxX, minY, maxY;
    SpanClamp clamp;
};

// The host's clip rectangle, kept to columns below wLimit and rows below hLimit (NaN edges to the limits).
ClipBox ClipBoxOf(const SoftwareHost& host, int wLimit, int hLimit)
{
    const float sx = host.ScaleX();
    const float sy = host.ScaleY();
    float clipX = 0.0f;
    float clipY = 0.0f;
    float clipW = 0.0f;
    float clipH = 0.0f;
    host.GetClipRect(clipX, clipY, clipW, clipH);
    // A NaN fails both comparisons below, so a lower edge becomes 0 and an upper edge becomes
    // limit - 1. An upper edge equal to the limit is pulled in as well: 800 with limit 800 gives
    // 799.
    const auto atLeastZero = [](float v) { return v > 0.0f ? v : 0.0f; };
    const auto below = [](float v, int limit)
    { return v < static_cast<float>(limit) ? v : static_cast<float>(limit - 1); };
    ClipBox box;
    box.minX = atLeastZero(clipX * sx);
    box.minY = atLeastZero(clipY * sy);
    box.maxX = below((clipX + clipW) * sx, wLimit);
    box.maxY = below((clipY + clipH) * sy, hLimit);
    // Uses the same scaling and truncation as StripDraw::Fixed, so box edges and triangle corners
    // round alike.
    box.clamp.minCol = Ceil16(Trunc(box.minX * 65536.0f));
    box.clamp.endCol = Ceil16(Trunc(box.maxX * 65536.0f));
    box.clamp.minRow = Ceil16(Trunc(box.minY * 65536.0f));
    box.clamp.endRow = Ceil16(Trunc(box.maxY * 65536.0f));
    return box;
}

// The strip triangle's own box, so clipped corners rounded a hair outside it add nothing.
SpanClamp TriangleClamp(const ClipVertex* const tri[3], SpanClamp clamp)
{
    // Starts from a reversed range, so the first corner sets both ends.
    int32_t lo[2] = {INT32_MAX, INT32_MAX};
    int32_t hi[2] = {INT32_MIN, INT32_MIN};
    for (int k = 0; k < 3; ++k)
    {
        const int32_t fx = Trunc(tri[k]->x * 65536.0f);
        const int32_t fy = Trunc(tri[k]->y * 65536.0f);
        lo[0] = std::min(lo[0], fx);
        hi[0] = std::max(hi[0], fx);
        lo[1] = std::min(lo[1], fy);
        hi[1] = std::max(hi[1], fy);
    }
    // The result can only shrink the box's clamp. With box columns 10 to 100 and a triangle from
    // 90.25 to 130, minCol becomes 91 and endCol stays 100.
    clamp.minCol = std::max(clamp.minCol, Ceil16(lo[0]));
    clamp.endCol = std::min(clamp.endCol, Ceil16(hi[0]));
    clamp.minRow = std::max(clamp.minRow, Ceil16(lo[1]));
    clamp.endRow = std::min(clamp.endRow, Ceil16(hi[1]));
    return clamp;
}
} // namespace

// What DrawPrimitiveNow works out once for a strip and then passes along with its triangles.
struct SoftwareDevice::StripDraw
{
    // A clipped corner in the converters' fixed point: texture coordinates in texels, or the vertex colour.
    TriangleVertex Fixed(const ClipVertex& c) const
    {
        TriangleVertex r;
        r.x = Trunc(c.x * 65536.0f);
        r.y = Trunc(c.y * 65536.0f);
        if (textured)
        {
            // Texture coordinates are fractions of the texture's size: 0.5 on a texture 64 wide is
            // texel 32, stored as 32 * 65536. The vertex colour is not passed on for a textured
            // strip.
            r.u = Trunc(c.u * texW * 65536.0f);
            r.v = Trunc(c.v * texH * 65536.0f);
        }
        else
        {
            // Channels stay in the range 0 to 255 with 16 fraction bits, so that they can be
            // interpolated: 0xFF becomes 0xFF0000.
            r.a = static_cast<int32_t>((c.color >> 24) & 0xFF) << 16;
            r.r = static_cast<int32_t>((c.color >> 16) & 0xFF) << 16;
            r.g = static_cast<int32_t>((c.color >> 8) & 0xFF) << 16;
            r.b = static_cast<int32_t>(c.color & 0xFF) << 16;
        }
        return r;
    }

    ClipBox box;
    int mode = 0;
    // Counted in pixels, not bytes.
    int pitch = 0;
    TextureSampler sampler;
    DrawColor color;
    bool textured = false;
    float texW = 0.0f;
    float texH = 0.0f;
};

// Draws count - 2 triangles, each new vertex forming one with the two before it. Neighbours that
// both lie inside the clip box are drawn as a pair, and the others as clipped fans.
void SoftwareDevice::DrawPrimitiveNow(const void* vertices, int count, uint32_t format)
{
    if (count < 3 || vertices == nullptr || mHost == nullptr || mSurface == nullptr || mPixels == nullptr)
    {
        return;
    }
    PixelFamilyId family;
    // The memory is the surface's: its own size and pitch bound every write.
    const plat::SurfaceDesc& memory = mSurface->Desc();
    // SetDisplayDesc can change mSurfaceDesc without touching the surface, so the depth is
    // compared with the real memory; a mismatch would write pixels of the wrong size.
    if (!FamilyOf(mSurfaceDesc, family) || memory.bitCount != mSurfaceDesc.bitCount)
    {
        return;
    }
    // A draw colour of alpha 0 shows nothing (the rows skip it too); blending it would still round the
    // pixels under it down.
    if (format != kFormatVertex2D && mHost->MaterialColor().a == 0.0f)
    {
        return;
    }
    StripDraw draw;
    draw.textured = mTexture != nullptr;
    if (draw.textured)
    {
        // A bound texture that cannot be sampled cancels the strip; it is not drawn untextured
        // instead.
        if (!SamplerOf(mTexture->mDesc, mTexels, draw.sampler))
        {
            return;
        }
        draw.texW = static_cast<float>(mTexture->mDesc.width);
        draw.texH = static_cast<float>(mTexture->mDesc.height);
    }
    // The texels come from mTexture, but whether they carry alpha is asked of mCurrentTexture when
    // that is set.
    const Texture* alphaSource = mCurrentTexture != nullptr ? mCurrentTexture : mTexture;
    const bool texelAlpha = draw.textured && alphaSource->mHasAlpha;

    const int W = mHost->DisplayWidth();
    const int H = mHost->DisplayHeight();
    std::vector<ClipVertex> work =
        ScreenVertices(vertices, count, format == kFormatVertex2D, mTransform, W / 2, H / 2);
    // The surface bounds the display size too, should the two ever disagree.
    draw.box = ClipBoxOf(*mHost, std::min(W, memory.width), std::min(H, memory.height));
    draw.color = DrawColorOf(mHost->MaterialColor());
    // Strips with colours of their own are not tinted by the material colour.
    const bool modulate = format != kFormatVertex2D && Modulates(draw.color);
    draw.mode = ModeOf(draw.textured, texelAlpha, !draw.textured, modulate);
    // Filtering is used just for textures with alpha.
    if (mFilterTexels && texelAlpha)
    {
        draw.mode += kFilteredMode;
        // The strip's own texels: those its corners' coordinates cover, to the nearest texel edge.
        float minU = work[0].u;
        float maxU = work[0].u;
        float minV = work[0].v;
        float maxV = work[0].v;
        for (const ClipVertex& c : work)
        {
            minU = std::min(minU, c.u);
            maxU = std::max(maxU, c.u);
            minV = std::min(minV, c.v);
            maxV = std::max(maxV, c.v);
        }
        // Adding a half before the floor picks the nearest texel edge; the clamp keeps it within
        // the texture.
        const auto edge = [](float fraction, float size, int last)
        { return std::clamp(Trunc(std::floor(fraction * size + 0.5f)), 0, last); };
        const int lastColumn = mTexture->mDesc.width - 1;
        const int lastRow = mTexture->mDesc.height - 1;
        draw.sampler.minColumn = edge(minU, draw.texW, lastColumn);
        // The last column is inclusive, hence the -1: u from 0.25 to 0.5 on 64 columns gives 16 to
        // 31. The max keeps one column when the range is empty, as when both ends are 0.25.
        draw.sampler.maxColumn = std::max(edge(maxU, draw.texW, lastColumn + 1) - 1, draw.sampler.minColumn);
        draw.sampler.minRow = edge(minV, draw.texH, lastRow);
        draw.sampler.maxRow = std::max(edge(maxV, draw.texH, lastRow + 1) - 1, draw.sampler.minRow);
    }
    // Bytes to pixels: a pitch of 3200 at 32 bits is 800.
    draw.pitch = static_cast<int>(static_cast<uint32_t>(memory.pitch) / (memory.bitCount / 8));
    // Odd triangles swap their last two corners, which keeps the winding the same along the strip:
    // triangle 0 is 0, 1, 2 and triangle 1 is 1, 3, 2.
    const auto strip = [&work](int k, ClipVertex*(&tri)[3])
    {
        tri[0] = &work[static_cast<size_t>(k)];
        tri[1] = &work[static_cast<size_t>(k + ((k & 1) != 0 ? 2 : 1))];
        tri[2] = &work[static_cast<size_t>(k + ((k & 1) != 0 ? 1 : 2))];
    };
    // Compares pointers, not coordinates: the polygon is whole when it still consists of the
    // strip's own vertices in their original order.
    const auto whole = [](ClipVertex* const* polygon, int n, ClipVertex* const tri[3])
    { return n == 3 && polygon[0] == tri[0] && polygon[1] == tri[1] && polygon[2] == tri[2]; };
    // A triangle inside the box comes through the clipper as it went in; most do, so they skip it.
    const ClipBox& box = draw.box;
    const auto clip = [this, &box](ClipVertex** polygon, ClipVertex* const tri[3])
    {
        bool inside = true;
        for (int i = 0; i < 3; ++i)
        {
            inside = inside && tri[i]->x >= box.minX && tri[i]->x <= box.maxX && tri[i]->y >= box.minY &&
                     tri[i]->y <= box.maxY;
        }
        if (!inside)
        {
            return ClipPolygon(polygon, tri, box.minX, box.maxX, box.minY, box.maxY);
        }
        // Resets the pool just as ClipPolygon does, so both paths leave it in the same state.
        mClipPoolUsed = 0;
        polygon[0] = tri[0], polygon[1] = tri[1], polygon[2] = tri[2], polygon[3] = nullptr;
        return 3;
    };
    for (int k = 0; k + 2 < count; ++k)
    {
        ClipVertex* tri[3];
        strip(k, tri);
        ClipVertex* polygon[kClipPoolSize];
        const int n = clip(polygon, tri);
        if (k + 3 < count && whole(polygon, n, tri))
        {
            // Whole inside the box, as the next one may be: the two halves of a quad are drawn together.
            ClipVertex* next[3];
            strip(k + 1, next);
            ClipVertex* nextPolygon[kClipPoolSize];
            // This clip reuses the vertex pool from the start. The first polygon survives because
            // it passed the whole test and so points into work, not into the pool.
            const int m = clip(nextPolygon, next);
            if (whole(nextPolygon, m, next))
            {
                DrawStripPair(tri, next, draw);
            }
            else
            {
                DrawFan(polygon, n, tri, draw);
                DrawFan(nextPolygon, m, next, draw);
            }
            // The next triangle has been drawn too, so it is skipped: after triangles 0 and 1 the
            // loop goes on with 2.
            ++k;
            continue;
        }
        DrawFan(polygon, n, tri, draw);
    }
}

// Draws one clipped polygon. The unclipped triangle comes along because its corners set the clamp.
void SoftwareDevice::DrawFan(ClipVertex* const* polygon, int n, ClipVertex* const tri[3],
                             const StripDraw& draw)
{
    // ClipPolygon returns either 0 or at least 3 corners, so reading corners 0 and 1 below needs
    // no further test.
    if (n == 0)
    {
        return;
    }
    const SpanClamp clamp = TriangleClamp(tri, draw.box.clamp);
    // The clipped polygon is convex: a fan from its first corner.
    const TriangleVertex first = draw.Fixed(*polygon[0]);
    TriangleVertex previous = draw.Fixed(*polygon[1]);
    // n corners give n - 2 triangles: five make 0-1-2, 0-2-3 and 0-3-4.
    for (int i = 2; i < n; ++i)
    {
        const TriangleVertex next = draw.Fixed(*polygon[i]);
        const TriangleVertex records[3] = {first, previous, next};
        DrawTriangleClamped(draw.mode, records, mPixels, draw.pitch, draw.sampler, draw.color, clamp);
        previous = next;
    }
}

// Hands two neighbouring triangles to one converter call. Both must lie whole inside the clip box,
// since their corners are used without clipping, and both keep a clamp of their own.
void SoftwareDevice::DrawStripPair(ClipVertex* const first[3], ClipVertex* const second[3],
                                   const StripDraw& draw)
{
    PixelFamilyId family;
    if (mPixels == nullptr || !FamilyOf(mSurfaceDesc, family))
    {
        return;
    }
    const TriangleVertex a[3] = {draw.Fixed(*first[0]), draw.Fixed(*first[1]), draw.Fixed(*first[2])};
    const TriangleVertex b[3] = {draw.Fixed(*second[0]), draw.Fixed(*second[1]), draw.Fixed(*second[2])};
    ClampedPairConverterFor(family, draw.mode)(a, TriangleClamp(first, draw.box.clamp), b,
                                               TriangleClamp(second, draw.box.clamp), mPixels, draw.pitch,
                                               draw.sampler, draw.color, &ActiveRows());
}

// Takes records already in the converters' fixed point; no transform, clipping or clip rectangle
// is applied here. The pitch is in pixels.
void SoftwareDevice::DrawTriangle(bool textured, bool texelAlpha, bool colored, bool modulate,
                                  const TriangleVertex* records, void* pixels, int pitch,
                                  const TextureSampler& sampler, DrawColor color)
{
    DrawTriangleClamped(ModeOf(textured, texelAlpha, colored, modulate), records, pixels, pitch, sampler,
                        color, SpanClamp{});
}

// The format comes from mSurfaceDesc, not from the pointer, so pixels must be memory of that same
// format.
void SoftwareDevice::DrawTriangleClamped(int mode, const TriangleVertex* records, void* pixels, int pitch,
                                         const TextureSampler& sampler, DrawColor color,
                                         const SpanClamp& clamp)
{
    PixelFamilyId family;
    if (pixels == nullptr || !FamilyOf(mSurfaceDesc, family))
    {
        return;
    }
    ClampedTriangleConverterFor(family, mode)(records, pixels, pitch, sampler, color, clamp, &ActiveRows());
}

// ---- Clipping -------------------------------------------------------------------------------------------

ClipVertex* SoftwareDevice::TakePoolVertex()
{
    // An exhausted pool yields null, which the clip methods pass on and ClipPass leaves out of the
    // polygon.
    if (mClipPoolUsed >= kClipPoolSize)
    {
        return nullptr;
    }
    // Good until the next triangle is clipped, when the count returns to 0 and the slots are
    // reused.
    return &mClipPool[mClipPoolUsed++];
}

namespace
{
// t runs from the outside point (0) to the inside one (1), whichever way the polygon is walked.
// Two triangles sharing an edge therefore cut it at the same point. Colours are interpolated byte
// by byte and truncated.
void Lerp(ClipVertex& out, const ClipVertex& inside, const ClipVertex& outside, float t)
{
    const ClipVertex& o = outside;
    const ClipVertex& i = inside;
    out.x = o.x + t * (i.x - o.x);
    out.y = o.y + t * (i.y - o.y);
    out.u = o.u + t * (i.u - o.u);
    out.v = o.v + t * (i.v - o.v);
    uint32_t packed = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const float ob = static_cast<float>((o.color >> shift) & 0xFF);
        const float ib = static_cast<float>((i.color >> shift) & 0xFF);
        packed |= (static_cast<uint32_t>(Trunc(ob + t * (ib - ob))) & 0xFF) << shift;
    }
    out.color = packed;
}

// One clipping pass against a half-plane; inside(v) says whether v is kept.
template <typename Inside, typename Cut>
int ClipPass(ClipVertex* const* in, ClipVertex** out, Inside inside, Cut cut)
{
    // The input ends at a null pointer, or at the array's size should there be none.
    int n = 0;
    while (n < SoftwareDevice::kClipPoolSize && in[n] != nullptr)
    {
        ++n;
    }
    int written = 0;
    auto put = [&](ClipVertex* v)
    {
        // The last slot is kept free for the terminating null.
        if (v != nullptr && written < SoftwareDevice::kClipPoolSize - 1)
        {
            out[written++] = v;
        }
    };
    // Walks the edges from corner s to the following p, wrapping at the end. A triangle with one
    // corner outside loses that corner and gains two cuts, giving four corners.
    for (int k = 0; k < n; ++k)
    {
        ClipVertex* s = in[k];
        ClipVertex* p = in[(k + 1) % n];
        const bool sIn = inside(*s);
        const bool pIn = inside(*p);
        if (sIn && pIn)
        {
            put(s);
        }
        else if (!sIn && pIn)
        {
            // Entering the kept side adds the cut alone; p itself is added on its own turn as s.
            put(cut(*p, *s));
        }
        else if (sIn)
        {
            put(s);
            put(cut(*s, *p));
        }
    }
    out[written] = nullptr;
    return written;
}
} // namespace

void SoftwareDevice::LerpAtX(ClipVertex& out, const ClipVertex& inside, const ClipVertex& outside,
                             float bound)
{
    // The divisor is not zero, because the two points lie on different sides of the bound. From x
    // = -10 outside to 30 inside with bound 0, t is 10 / 40 = 0.25. The new x is interpolated like
    // the rest, so rounding may leave it slightly off the bound.
    Lerp(out, inside, outside, (bound - outside.x) / (inside.x - outside.x));
}

void SoftwareDevice::LerpAtY(ClipVertex& out, const ClipVertex& inside, const ClipVertex& outside,
                             float bound)
{
    Lerp(out, inside, outside, (bound - outside.y) / (inside.y - outside.y));
}

// A point exactly on the bound counts as inside, here and in the three passes below, so a triangle
// that just touches the box is not cut.
int SoftwareDevice::ClipMinX(ClipVertex* const* in, ClipVertex** out, float bound)
{
    return ClipPass(
        in, out, [bound](const ClipVertex& v) { return v.x >= bound; },
        [this, bound](const ClipVertex& i, const ClipVertex& o)
        {
            ClipVertex* c = TakePoolVertex();
            if (c != nullptr)
            {
                LerpAtX(*c, i, o, bound);
            }
            return c;
        });
}

int SoftwareDevice::ClipMaxX(ClipVertex* const* in, ClipVertex** out, float bound)
{
    return ClipPass(
        in, out, [bound](const ClipVertex& v) { return v.x <= bound; },
        [this, bound](const ClipVertex& i, const ClipVertex& o)
        {
            ClipVertex* c = TakePoolVertex();
            if (c != nullptr)
            {
                LerpAtX(*c, i, o, bound);
            }
            return c;
        });
}

// Rows grow downwards, so this pass cuts at the top of the box and ClipMaxY at the bottom.
int SoftwareDevice::ClipMinY(ClipVertex* const* in, ClipVertex** out, float bound)
{
    return ClipPass(
        in, out, [bound](const ClipVertex& v) { return v.y >= bound; },
        [this, bound](const ClipVertex& i, const ClipVertex& o)
        {
            ClipVertex* c = TakePoolVertex();
            if (c != nullptr)
            {
                LerpAtY(*c, i, o, bound);
            }
            return c;
        });
}

int SoftwareDevice::ClipMaxY(ClipVertex* const* in, ClipVertex** out, float bound)
{
    return ClipPass(
        in, out, [bound](const ClipVertex& v) { return v.y <= bound; },
        [this, bound](const ClipVertex& i, const ClipVertex& o)
        {
            ClipVertex* c = TakePoolVertex();
            if (c != nullptr)
            {
                LerpAtY(*c, i, o, bound);
            }
            return c;
        });
}

// Clips against the four sides in turn and returns the number of corners, or 0 with an empty list
// when nothing with an area is left. The corners point either at the caller's vertices or into the
// pool, so they must be used before the next clip.
int SoftwareDevice::ClipPolygon(ClipVertex** out, ClipVertex* const in[3], float minX, float maxX, float minY,
                                float maxY)
{
    // Reset once for the four passes together, because corners cut by an earlier pass can still be
    // part of the polygon in a later one.
    mClipPoolUsed = 0;
    ClipVertex* first[kClipPoolSize] = {in[0], in[1], in[2], nullptr};
    ClipVertex* a[kClipPoolSize];
    ClipVertex* b[kClipPoolSize];
    out[0] = nullptr;
    // The passes alternate between two buffers, so none reads the list it is writing. The chain
    // stops as soon as two or fewer corners remain.
    if (ClipMinX(first, a, minX) <= 2 || ClipMaxX(a, b, maxX) <= 2 || ClipMinY(b, a, minY) <= 2)
    {
        return 0;
    }
    const int n = ClipMaxY(a, out, maxY);
    if (n < 3)
    {
        out[0] = nullptr;
        return 0;
    }
    return n;
}

// ---- Rows -----------------------------------------------------------------------------------------------

SpanRoutine SoftwareDevice::SpanRoutineFor(bool srcHasAlpha, DrawColor& color) const
{
    if (mHost == nullptr)
    {
        return nullptr;
    }
    PixelFamilyId family;
    if (!FamilyOf(mSurfaceDesc, family))
    {
        return nullptr;
    }
    const Color mc = mHost->MaterialColor();
    if (mc.a == 0.0f)
    {
        return nullptr;
    }
    // A material alpha other than 1 calls for blending even over opaque texels. White at alpha
    // 0.99 gives byte 252, which Modulates ignores, so the blending routine without modulation is
    // chosen.
    const bool needsAlpha = mc.a != 1.0f ? true : srcHasAlpha;
    color = DrawColorOf(mc);
    return SpanFor(family, Modulates(color), needsAlpha);
}

// Looks up the routine again for this row, so a changed material colour takes effect with the next
// call. dst must point at pixels in the format of mSurfaceDesc.
void SoftwareDevice::BlitSpan(void* dst, const uint32_t* src, int count, bool srcHasAlpha)
{
    if (count <= 0)
    {
        return;
    }
    DrawColor color;
    if (const SpanRoutine routine = SpanRoutineFor(srcHasAlpha, color))
    {
        routine(dst, src, count, color);
    }
}

// Relies on the published format alone: neither the host nor the material colour is consulted, so
// the cursor is drawn untinted.
void SoftwareDevice::BlitCursorSpan(void* dst, const uint32_t* src, int count, bool hasAlpha)
{
    const int family = mCursorFamily.load();
    if (family < 0 || count <= 0)
    {
        return;
    }
    SpanFor(static_cast<PixelFamilyId>(family), false, hasAlpha)(dst, src, count, DrawColor{});
}

// On false, family is left as the caller had it.
bool SoftwareDevice::CursorFamily(PixelFamilyId& family) const
{
    const int published = mCursorFamily.load();
    if (published < 0)
    {
        return false;
    }
    family = static_cast<PixelFamilyId>(published);
    return true;
}
