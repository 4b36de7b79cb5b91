/*
 * Keeps a texture's size, surface and opacity flag in step while image pixels are written to it.
 * SetSize records the wanted size; Upload then finds or makes the surface, on an atlas page if one
 * accepts it and otherwise as a surface of its own, and copies the pixels under a lock. mDesc
 * describes the whole surface and mUV the part belonging to this texture, which MapUV uses to
 * convert coordinates. Release reads the ownership flags to decide what to give back, so it has to
 * run before they change.
 */
#include "engine/graphics/Texture.h"

#include "engine/App.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// Held around surface writes while an atlas is current: the loader thread uploads while frames draw.
class AtlasLock
{
public:
    // The decision is stored, so the destructor unlocks exactly when the constructor locked, even
    // if the current atlas changes in between.
    AtlasLock() : mTaken(gGraphics.CurrentSplatter() != nullptr && gApp != nullptr)
    {
        if (mTaken)
            gApp->Lock(true);
    }
    ~AtlasLock()
    {
        if (mTaken)
            gApp->Lock(false);
    }
    AtlasLock(const AtlasLock&) = delete;
    AtlasLock& operator=(const AtlasLock&) = delete;

private:
    bool mTaken;
};

// Converting a float outside the int range is undefined, so large values are held at two billion
// either way. NaN fails both comparisons and ends up at the negative limit.
int Trunc(float v)
{
    if (!(v > -2.0e9f && v < 2.0e9f))
        return v > 0.0f ? 2000000000 : -2000000000;
    return static_cast<int>(v);
}

} // namespace

Texture::Texture() = default;

Texture::Texture(const Image& image)
{
    SetSize(image.mWidth, image.mHeight);
    UploadImage(image);
}

Texture::Texture(const Image& image, const Rect& region)
{
    SetSize(Trunc(region.w), Trunc(region.h));
    Upload(image, region);
}

Texture::~Texture()
{
    // Virtual dispatch no longer reaches a derived class during destruction, and the qualified
    // call makes that plain.
    Texture::Release();
}

void Texture::Release()
{
    if (mSurface == nullptr)
        return;
    gGraphics.mSoftwareDevice.ForgetTexture(this);
    // The software device keeps its bound texture locked and remembered; it must not outlive us.
    if (gGraphics.mSoftwareDevice.mTexture == this)
        gGraphics.mSoftwareDevice.UnsetTexture();
    gGraphics.mSoftwareDevice.SetCurrentTexture(nullptr);
    // An atlas page is shared with other textures, so it may stay the current one when this
    // texture leaves it.
    if (gGraphics.mCurrentTexture == mSurface && !mInAtlas)
        gGraphics.mCurrentTexture = nullptr;
    if (!mInAtlas && mOwnsSurface)
        mSurface->Release();
    mSurface = nullptr;
    mOwnsSurface = false;
}

void Texture::SetSize(int w, int h)
{
    if (gGraphics.CurrentSplatter() != nullptr)
    {
        mWidth = w;
        mHeight = h;
        return;
    }
    const Point fitted = gGraphics.FitTextureSize(w, h);
    mWidth = static_cast<int32_t>(fitted.x);
    mHeight = static_cast<int32_t>(fitted.y);
}

void Texture::CreateSystemSurface(int w, int h)
{
    mWidth = w;
    mHeight = h;
    // Must come before mInAtlas is cleared: Release checks that flag to tell a shared page from a
    // surface it may release.
    Release();
    mInAtlas = false;
    mUV = Rect(0.0f, 0.0f, 1.0f, 1.0f);
    mSurface = gGraphics.CreateSurface(w, h, &mDesc);
    mOwnsSurface = mSurface != nullptr;
}

void Texture::Upload(const Image& image, const Rect& region)
{
    if (image.IsEmpty())
        return;
    int x = Trunc(region.x);
    int y = Trunc(region.y);
    // Taken from the unclamped origin, so a region starting left of the image loses that part: x
    // -10 with width 30 ends at 20, and the copy begins at column 0.
    int right = Trunc(region.w + region.x);
    int bottom = Trunc(region.h + region.y);
    if (x >= image.mWidth || y >= image.mHeight)
        return;
    x = std::max(x, 0);
    y = std::max(y, 0);
    if (right < 0 || bottom < 0)
        return;
    right = std::min(right, image.mWidth - 1);
    bottom = std::min(bottom, image.mHeight - 1);
    // The inclusive end takes one column and row beyond a region that stops inside the image: the
    // sampler's last texel then has its right neighbour, as the quads expect.
    const int copyW = std::min(right - x + 1, static_cast<int>(mWidth));
    // With a region 40 texels long from 0 in a 100-pixel image the inclusive end is 40, which asks
    // for 41 texels; a 64-texel texture takes all 41, a 40-texel one only 40. This has to be
    // worked out before the surface is made, because an atlas placement replaces mWidth and
    // mHeight with the page's size.
    const int copyH = std::min(bottom - y + 1, static_cast<int>(mHeight));

    // After an atlas placement the recorded size equals the page's, so a later upload passes this
    // test and writes to the same place again.
    if (mSurface == nullptr || mDesc.width != mWidth || mDesc.height != mHeight)
    {
        Release();
        mInAtlas = false;
        mUV = Rect(0.0f, 0.0f, 1.0f, 1.0f);
        plat::Surface* page = gGraphics.AddToSplatter(mWidth, mHeight, &mUV, &mDesc);
        if (page != nullptr)
        {
            mSurface = page;
            mWidth = mDesc.width;
            mHeight = mDesc.height;
            mInAtlas = true;
        }
        else
        {
            mUV = Rect(0.0f, 0.0f, 1.0f, 1.0f);
            mSurface = gGraphics.CreateTexture(mWidth, mHeight, &mDesc);
            mOwnsSurface = mSurface != nullptr;
        }
    }
    if (mSurface == nullptr || copyW <= 0 || copyH <= 0)
        return;

    // Declared before the surface is locked and destroyed on return, so the surface is unlocked
    // before the application lock is given up.
    AtlasLock lock;
    void* memory = nullptr;
    if (mSurface->Lock(&memory, plat::DDLOCK_WAIT) != plat::DD_OK || memory == nullptr)
        return;
    int originX = 0;
    int originY = 0;
    if (mInAtlas)
    {
        // Turns the fraction back into texels: 0.25 on a page 512 wide is column 128.
        originX = Trunc(static_cast<float>(mDesc.width) * mUV.x);
        originY = Trunc(static_cast<float>(mDesc.height) * mUV.y);
    }
    if (mDesc.bitCount == 32)
    {
        mHasAlpha = false;
        // The atlas placed the region inside its page; cut anyway so a bad placement cannot write past it.
        const int w = std::min(copyW, static_cast<int>(mDesc.width) - originX);
        const int h = std::min(copyH, static_cast<int>(mDesc.height) - originY);
        for (int r = 0; r < h; ++r)
        {
            uint32_t* dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(memory) +
                                                        static_cast<size_t>(originY + r) * mDesc.pitch) +
                            originX;
            const uint32_t* src = image.GetPixelPtr(x, y + r);
            std::memcpy(dst, src, static_cast<size_t>(std::max(w, 0)) * 4);
            // Looks only at copied texels and stops at the first one that is not fully opaque.
            for (int c = 0; c < w && !mHasAlpha; ++c)
                mHasAlpha = (src[c] >> 24) != 0xFFu;
        }
    }
    mSurface->Unlock();
}

void Texture::UploadImage(const Image& image)
{
    Upload(image, Rect(0.0f, 0.0f, static_cast<float>(image.mWidth), static_cast<float>(image.mHeight)));
}

Rect Texture::MapUV(const Rect& uv) const
{
    if (!mInAtlas)
        return uv;
    // The w and h of mUV hold the right and bottom edges, so these are spans. On a place from 0.25
    // to 0.5 the texture's middle, 0.5, maps to 0.375.
    const float du = mUV.w - mUV.x;
    const float dv = mUV.h - mUV.y;
    return Rect(mUV.x + uv.x * du, mUV.y + uv.y * dv, mUV.x + uv.w * du, mUV.y + uv.h * dv);
}

// The rectangle is in surface coordinates, so on a surface 64 wide 0.25 to 0.75 gives 32 columns
// from column 16. The map starts out opaque and stays so if the texture has no alpha or the
// surface cannot be locked. An empty rectangle still returns a one-byte array, which the caller
// deletes like any other.
uint8_t* Texture::ReadAlpha(const Rect& uv, int* width, int* height)
{
    const int sw = mDesc.width;
    const int sh = mDesc.height;
    const int x0 = Trunc(static_cast<float>(sw) * uv.x);
    const int y0 = Trunc(static_cast<float>(sh) * uv.y);
    const int w = std::abs(Trunc(uv.w * static_cast<float>(sw)) - x0);
    const int h = std::abs(Trunc(uv.h * static_cast<float>(sh)) - y0);
    uint8_t* map = new uint8_t[static_cast<size_t>(std::max(w * h, 1))];
    std::memset(map, 255, static_cast<size_t>(std::max(w * h, 1)));
    void* memory = nullptr;
    if (mHasAlpha && mSurface != nullptr && mDesc.bitCount == 32 &&
        mSurface->Lock(&memory, plat::DDLOCK_WAIT) == plat::DD_OK && memory != nullptr)
    {
        for (int i = 0; i < h; ++i)
            for (int j = 0; j < w; ++j)
            {
                const int sx = x0 + j;
                const int sy = y0 + i;
                // Texels beyond the surface read as opaque rather than past its memory.
                if (sx < 0 || sy < 0 || sx >= sw || sy >= sh)
                    continue;
                const uint8_t* p = static_cast<uint8_t*>(memory) + static_cast<size_t>(sy) * mDesc.pitch +
                                   static_cast<size_t>(sx) * 4;
                map[static_cast<size_t>(i) * w + j] = p[3];
            }
        mSurface->Unlock();
    }
    if (width != nullptr)
        *width = w;
    if (height != nullptr)
        *height = h;
    return map;
}

void Texture::MoveToSystemMemory()
{
    if (gGraphics.mSafeMode)
        gGraphics.MoveToSystemMemory(*this);
}
