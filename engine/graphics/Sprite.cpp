/*
 * Turns a picture into textures and quads and draws them, through the 3D device or, in safe mode,
 * in software. The loading methods put the picture in mSource for the length of one Upload, which
 * makes a single texture or a set of tiles. BuildQuads then writes corners centred on the origin
 * and, in safe mode, BuildSpans lists the visible runs of each row. The drawing methods build a
 * matrix and end in DrawTransformed, which calls Prepare and then picks software copy, span rows
 * or triangles. mSharedTexture marks a texture that Free must not delete.
 */
#include "engine/graphics/Sprite.h"

#include "engine/App.h"
#include "engine/DebugLog.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/ImageCache.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureMosaic.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{

int Trunc(float v)
{
    // Converting a float outside the range of int is undefined, so large values stop at two
    // thousand million either way. A NaN fails both comparisons and comes out as the negative
    // bound. Other values are cut toward zero: 1.9 gives 1 and -1.9 gives -1.
    if (!(v > -2.0e9f && v < 2.0e9f))
        return v > 0.0f ? 2000000000 : -2000000000;
    return static_cast<int>(v);
}

} // namespace

Sprite::Sprite()
{
    ResetMaterial();
}

Sprite::Sprite(Texture* texture, const Rect& region)
{
    ResetMaterial();
    // Leaves the sprite unready, and keeps the divisions below away from a zero size.
    if (texture == nullptr || texture->mWidth <= 0 || texture->mHeight <= 0)
        return;
    mSharedTexture = true;
    mTexture = texture;
    const float tw = static_cast<float>(texture->mWidth);
    const float th = static_cast<float>(texture->mHeight);
    // The region goes from texels to fractions, with w and h holding the right and bottom edges
    // instead of a size. A region at 64, 0 of 32x32 in a 256x128 texture becomes 0.25, 0, 0.375,
    // 0.25 before MapUV. The rest of the code reads mUV in this edge form.
    mUV = texture->MapUV(
        Rect(region.x / tw, region.y / th, (region.x + region.w) / tw, (region.y + region.h) / th));
    mWidth = Trunc(region.w);
    mHeight = Trunc(region.h);
    mMaterial.mTexture = texture;
    BuildQuads();
    mReady = true;
}

Sprite::Sprite(const Image& image, const Rect& region)
{
    ResetMaterial();
    SetImageRegion(image, region);
}

Sprite::~Sprite()
{
    Free();
}

void Sprite::ResetMaterial()
{
    // Sprites tint through both colours: white here, the current colour multiplies in when bound.
    mMaterial.mD3D.diffuse = Color(1.0f, 1.0f, 1.0f, 1.0f);
    mMaterial.mD3D.ambient = Color(1.0f, 1.0f, 1.0f, 1.0f);
    mMaterial.mBlend = false;
}

void Sprite::FreeSpans()
{
    // The list holds pointers to spans allocated in BuildSpans, so each is deleted before the list
    // is emptied.
    for (int i = 0; i < mSpans.mCount; ++i)
        delete mSpans.Get<SpriteSpan>(i);
    mSpans.Clear();
}

// Returns the sprite to the unloaded state and may be called repeatedly, since every pointer is
// cleared after its delete. mWidth and mHeight keep their last values. The material merely borrows
// its texture, from mTexture or from the first or last drawn tile, so its pointer is dropped
// before the owners are deleted.
void Sprite::Free()
{
    mMaterial.mTexture = nullptr;
    // A shared texture belongs to someone else and is just forgotten below. Tiles each own their
    // texture, which has to go before the tile that points to it.
    if (!mSharedTexture)
    {
        for (int i = 0; i < mTiles.mCount; ++i)
        {
            SpriteTile* tile = mTiles.Get<SpriteTile>(i);
            delete tile->mTexture;
            delete tile;
        }
        mTiles.Clear();
        delete mTexture;
        delete mSource;
        mSource = nullptr;
    }
    mTexture = nullptr;
    mSharedTexture = false;
    delete[] mAlphaMap;
    mAlphaMap = nullptr;
    mAlphaMapWidth = 0;
    mAlphaMapHeight = 0;
    mReady = false;
    FreeSpans();
    // The shifted copies show the picture being dropped, so they go with it.
    for (Sprite*& copy : mShifted)
    {
        delete copy;
        copy = nullptr;
    }
}

void Sprite::Load(const char* name)
{
    Free();
    // Load and LoadSoftware pass calls to each other without looping: this way is taken in safe
    // mode alone, the way back only outside it.
    if (mSoftwareOnly && gGraphics.mSafeMode)
    {
        LoadSoftware(name);
        return;
    }
    mSource = new Image(name);
    mWidth = std::max(mSource->mWidth, 0);
    mHeight = std::max(mSource->mHeight, 0);
    Upload();
    // The pixels are needed just until Upload has made the textures, so the source is not kept in
    // memory beside them. An empty source makes Upload return early with the sprite unready.
    delete mSource;
    mSource = nullptr;
}

void Sprite::LoadSoftware(const char* name)
{
    if (!gGraphics.mSafeMode)
    {
        Load(name);
        return;
    }
    Free();
    // Set after the check above, so the mark is made in safe mode and not when the call was passed
    // on to Load. Upload reads it to choose a system surface, and later calls of Load come back
    // here because of it.
    mSoftwareOnly = true;
    mSource = new Image(name);
    mWidth = std::max(mSource->mWidth, 0);
    mHeight = std::max(mSource->mHeight, 0);
    Upload();
    delete mSource;
    mSource = nullptr;
}

bool Sprite::UseSoftwareInSafeMode()
{
    if (gGraphics.mSafeMode)
        mSoftwareOnly = true;
    return gGraphics.mSafeMode;
}

void Sprite::SetImage(const Image* image)
{
    // A picture of the same size is written into the existing texture, which keeps the quads and
    // texture coordinates valid. Shared and atlas textures hold other pictures' pixels or have
    // other users, so they take the full path. So does a tiled sprite, which has no mTexture, and
    // safe mode, where the spans have to be found again.
    if (!gGraphics.mSafeMode && image != nullptr && !image->IsEmpty() && mTexture != nullptr &&
        !mSharedTexture && !mTexture->mInAtlas && mWidth == image->mWidth && mHeight == image->mHeight)
    {
        mTexture->UploadImage(*image);
        return;
    }
    Free();
    if (image != nullptr)
        SetImageRegion(
            *image, Rect(0.0f, 0.0f, static_cast<float>(image->mWidth), static_cast<float>(image->mHeight)));
}

void Sprite::SetImageRegion(const Image& image, const Rect& region)
{
    // Nothing to show: the old picture is dropped too, so the sprite does not go on drawing it.
    if (region.w <= 0.0f || region.h <= 0.0f || image.IsEmpty())
    {
        Free();
        return;
    }
    // The same reuse as in SetImage, compared after truncation because mWidth and mHeight were
    // stored that way.
    if (!gGraphics.mSafeMode && mTexture != nullptr && !mSharedTexture && !mTexture->mInAtlas &&
        Trunc(region.w) == mWidth && Trunc(region.h) == mHeight)
    {
        mTexture->Upload(image, region);
        return;
    }
    Free();
    mWidth = Trunc(region.w);
    mHeight = Trunc(region.h);
    // Brings back white and no forced blending. Free has cleared just the material's texture, so
    // colours set for the former picture would otherwise stay.
    ResetMaterial();
    mSharedTexture = false;
    mSource = new Image();
    mSource->CopyRegion(image, Trunc(region.x), Trunc(region.y), mWidth, mHeight);
    Upload();
    delete mSource;
    mSource = nullptr;
}

// Makes the textures for mSource and sets mReady as its last step, so each early return leaves a
// sprite that does not draw. Callers run Free first and set mWidth and mHeight. There are three
// outcomes: a system surface for software-only sprites in safe mode, one texture, or tiles.
void Sprite::Upload()
{
    mReady = false;
    if (mSource == nullptr || mSource->IsEmpty())
        return;
    const bool safe = gGraphics.mSafeMode;
    if (safe && mSoftwareOnly)
    {
        delete mTexture;
        mTexture = nullptr;
        // A prescaled source is at the display's size already.
        Image scaledCopy;
        // The size is cut down to whole pixels but never below 1: 101 pixels at a scale of 0.8
        // give 80.
        if (!mPrescaled)
            mSource->Resize(
                std::max(Trunc(static_cast<float>(mSource->mWidth) * gGraphics.mSafeScaleWidth), 1),
                std::max(Trunc(static_cast<float>(mSource->mHeight) * gGraphics.mSafeScaleHeight), 1),
                &scaledCopy);
        const Image& scaled = mPrescaled ? *mSource : scaledCopy;
        mTexture = new Texture();
        mTexture->CreateSystemSurface(scaled.mWidth, scaled.mHeight);
        void* memory = nullptr;
        // Without a surface or a lock the copy is skipped; the unlock stays inside, paired with a
        // lock that succeeded.
        if (mTexture->mSurface != nullptr &&
            mTexture->mSurface->Lock(&memory, plat::DDLOCK_WAIT) == plat::DD_OK)
        {
            scaled.CopyToSurfaceMemory(memory, mTexture->mDesc);
            mTexture->mSurface->Unlock();
        }
        // Here the sprite takes the size of the scaled picture, unless GetOSIZSize supplies one
        // from the source.
        mWidth = scaled.mWidth;
        mHeight = scaled.mHeight;
        int ow = 0;
        int oh = 0;
        if (GetOSIZSize(*mSource, ow, oh))
        {
            mWidth = ow;
            mHeight = oh;
        }
        mMaterial.mTexture = mTexture;
        mReady = true;
        return;
    }

    Image scaledCopy;
    const Image* picture = mSource;
    if (safe && !mPrescaled)
    {
        // Rounded to the nearest pixel, unlike the software-only branch: 101 at 0.8 is 80.8 and
        // becomes 81. The sprite's own mWidth and mHeight stay at the unscaled size, because the
        // quads are laid out in those units and the transform shrinks them. A side that would
        // round to 0 gives a 1x1 picture instead.
        const int w = Trunc(static_cast<float>(mSource->mWidth) * gGraphics.mSafeScaleWidth + 0.5f);
        const int h = Trunc(static_cast<float>(mSource->mHeight) * gGraphics.mSafeScaleHeight + 0.5f);
        if (w < 1 || h < 1)
            scaledCopy.Create(1, 1);
        else
            mSource->Resize(w, h, &scaledCopy);
        picture = &scaledCopy;
    }
    else if (safe)
    {
        int ow = 0;
        int oh = 0;
        // A prescaled picture has the display's pixel size, which would be wrong for laying out
        // quads in logical units, so the size found for it replaces the sprite's.
        if (GetOSIZSize(*mSource, ow, oh))
        {
            mWidth = ow;
            mHeight = oh;
        }
    }
    if (picture->IsEmpty())
        return;

    // An 800x600 picture is divided even where the device could take it whole, since 800 is over
    // 512. In safe mode no picture is divided.
    const bool mosaic = !safe && (picture->mWidth > 512 || picture->mHeight > 512 ||
                                  picture->mWidth > gGraphics.mMaxTextureSize.x ||
                                  picture->mHeight > gGraphics.mMaxTextureSize.y);
    // While a splatter is current even a large picture goes into one texture.
    if (gGraphics.CurrentSplatter() != nullptr || !mosaic)
    {
        mTexture = new Texture(*picture);
        mTexture->mAddressMode = 2;
        mMaterial.mTexture = mTexture;
        if (mTexture->mInAtlas)
            mUV = mTexture->mUV;
        else
            mUV = Rect(
                0.0f, 0.0f,
                static_cast<float>(picture->mWidth) / static_cast<float>(std::max(mTexture->mWidth, 1)),
                static_cast<float>(picture->mHeight) / static_cast<float>(std::max(mTexture->mHeight, 1)));
    }
    else
    {
        TextureMosaic division;
        division.mMinWidth = std::max(static_cast<int>(gGraphics.mMinTextureSize.x), 1);
        division.mMaxWidth = std::max(static_cast<int>(gGraphics.mMaxTextureSize.x), 1);
        division.mMaxAspect = gGraphics.mMaxTextureAspect;
        division.Build(picture->mWidth, picture->mHeight);
        if (division.mTiles.mCount == 0)
        {
            gDebugLog.Log("A %dx%d picture cannot be divided into textures of at most %d texels",
                          picture->mWidth, picture->mHeight, division.mMaxWidth);
            return;
        }
        for (int i = 0; i < division.mTiles.mCount; ++i)
        {
            const Rect* r = division.mTiles.Get<Rect>(i);
            SpriteTile* tile = new SpriteTile();
            tile->mTexture = new Texture(*picture, *r);
            tile->mTexture->mAddressMode = 2;
            tile->mPosition = *r;
            tile->mTexRect = Rect(0.0f, 0.0f, 1.0f, 1.0f);
            // A tile may reach past the picture and is cut there. One starting at 512 with width
            // 512, for a picture 800 wide, keeps 288: its texture edge becomes 288 / 512 = 0.5625
            // and its width 288. The fraction needs the old width, so it is worked out before the
            // width is replaced.
            if (tile->mPosition.x + tile->mPosition.w > static_cast<float>(mWidth))
            {
                const float cut = static_cast<float>(mWidth) - tile->mPosition.x;
                tile->mTexRect.w = cut / tile->mPosition.w;
                tile->mPosition.w = cut;
            }
            if (tile->mPosition.y + tile->mPosition.h > static_cast<float>(mHeight))
            {
                const float cut = static_cast<float>(mHeight) - tile->mPosition.y;
                tile->mTexRect.h = cut / tile->mPosition.h;
                tile->mPosition.h = cut;
            }
            mTiles.Add(tile);
        }
        // Gives the material a texture from the start; DrawTransformed changes it for each tile.
        if (mTiles.mCount > 0)
            mMaterial.mTexture = mTiles.Get<SpriteTile>(0)->mTexture;
    }
    BuildQuads();
    mReady = true;
}

// Writes four vertices for each quad in the order top left, top right, bottom left, bottom right,
// around the origin, so a rotation turns the sprite about its centre. Tile k starts at vertex k *
// 4, which is where DrawTransformed looks for it. It reads mTiles, mTexture, mUV and the size, so
// all of these must be set before the call.
void Sprite::BuildQuads()
{
    const int quads = mTiles.mCount > 0 ? mTiles.mCount : 1;
    mQuads.Create(quads * 4, true);
    TexVertex* v = static_cast<TexVertex*>(mQuads.Lock());
    if (v == nullptr)
        return;
    const float hw = static_cast<float>(mWidth) * 0.5f;
    const float hh = static_cast<float>(mHeight) * 0.5f;
    if (mTiles.mCount == 0)
    {
        const float tw = mTexture != nullptr ? static_cast<float>(std::max(mTexture->mWidth, 1)) : 1.0f;
        const float th = mTexture != nullptr ? static_cast<float>(std::max(mTexture->mHeight, 1)) : 1.0f;
        // Coordinates are moved a tenth of a texel up and left, for a texture 256 wide by 0.1 /
        // 256. SpanPlacement works out the same corners for itself, so a change here has to be
        // made there too.
        const float du = 0.1f / tw;
        const float dv = 0.1f / th;
        v[0] = TexVertex{-hw, -hh, 0.0f, mUV.x - du, mUV.y - dv};
        v[1] = TexVertex{hw, -hh, 0.0f, mUV.w - du, mUV.y - dv};
        v[2] = TexVertex{-hw, hh, 0.0f, mUV.x - du, mUV.h - dv};
        v[3] = TexVertex{hw, hh, 0.0f, mUV.w - du, mUV.h - dv};
    }
    else
    {
        for (int k = 0; k < mTiles.mCount; ++k)
        {
            const SpriteTile* t = mTiles.Get<SpriteTile>(k);
            const float x0 = -hw + t->mPosition.x;
            const float y0 = -hh + t->mPosition.y;
            const float x1 = x0 + t->mPosition.w;
            const float y1 = y0 + t->mPosition.h;
            const Rect& uv = t->mTexRect;
            v[k * 4 + 0] = TexVertex{x0, y0, 0.0f, uv.x, uv.y};
            v[k * 4 + 1] = TexVertex{x1, y0, 0.0f, uv.w, uv.y};
            v[k * 4 + 2] = TexVertex{x0, y1, 0.0f, uv.x, uv.h};
            v[k * 4 + 3] = TexVertex{x1, y1, 0.0f, uv.w, uv.h};
        }
    }
    mQuads.Unlock();
    // Comes after the texture is filled, because the spans are read back from its surface.
    if (gGraphics.mSafeMode)
        BuildSpans();
}

void Sprite::BuildSpans()
{
    FreeSpans();
    // Without a 32-bit surface the list stays empty. SpanPlacement refuses the same textures, so
    // such a sprite is drawn as triangles.
    if (mTexture == nullptr || mTexture->mSurface == nullptr || mTexture->mDesc.bitCount != 32)
        return;
    const plat::SurfaceDesc& d = mTexture->mDesc;
    // Clamped to the surface, so that rounding in the coordinates cannot lead to a read outside a
    // row.
    const int left = std::clamp(Trunc(mUV.x * static_cast<float>(d.width)), 0, static_cast<int>(d.width));
    const int right = std::clamp(Trunc(mUV.w * static_cast<float>(d.width)), 0, static_cast<int>(d.width));
    const int top = std::clamp(Trunc(mUV.y * static_cast<float>(d.height)), 0, static_cast<int>(d.height));
    const int bottom = std::clamp(Trunc(mUV.h * static_cast<float>(d.height)), 0, static_cast<int>(d.height));
    // The application's lock is taken before the surface's and given back after it; keep that
    // nesting.
    const bool lockApp = gGraphics.CurrentSplatter() != nullptr && gApp != nullptr;
    if (lockApp)
        gApp->Lock(true);
    void* memory = nullptr;
    // A surface already locked by this thread (bound for drawing) is read in place.
    const bool own = mTexture->mSurface->Lock(&memory, plat::DDLOCK_WAIT) == plat::DD_OK;
    const uint8_t* base = own ? static_cast<const uint8_t*>(memory) : mTexture->mSurface->Memory();
    for (int y = top; y < bottom && base != nullptr; ++y)
    {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(base + static_cast<size_t>(y) * d.pitch);
        int start = left;
        bool opaque = false;
        // The loop runs one step past the last column, and that step closes a run touching the
        // right edge. For alphas 0, 255, 255, 0 a run starts at x = 1 and is closed at x = 3,
        // giving one span with mX 1 and mCount 2. Transparent runs move start along but store
        // nothing.
        for (int x = left; x <= right; ++x)
        {
            // Texels of alpha 8 or less are drawn by neither path: the runs may leave the faint ones out.
            const bool here = x < right && (row[x] >> 24) > 5u;
            if (x == left)
            {
                opaque = here;
                continue;
            }
            if (x < right && here == opaque)
                continue;
            if (opaque && x > start)
            {
                SpriteSpan* s = new SpriteSpan();
                s->mOpaque = 1;
                s->mCount = x - start;
                s->mX = static_cast<float>(start - left);
                s->mY = static_cast<float>(y - top);
                // A byte offset from the start of the whole surface, not of the sprite's region,
                // while mX and mY count from the region's corner. With a pitch of 4096, row 2 and
                // column 10 give 8192 + 40 = 8232.
                s->mSourceOffset = y * d.pitch + start * 4;
                mSpans.Add(s);
            }
            start = x;
            opaque = here;
        }
    }
    // A lock that was already held is left for its holder to release.
    if (own)
        mTexture->mSurface->Unlock();
    if (lockApp)
        gApp->Lock(false);
}

// Collects the alpha of the whole picture into one byte per pixel for GetAlphaAt, which calls this
// at its first need and keeps the result until Free. With one texture the part under mUV is read
// directly; tiles are read one by one and put together.
void Sprite::BuildAlphaMap()
{
    if (mTiles.mCount == 0)
    {
        mAlphaMap = mTexture->ReadAlpha(mUV, &mAlphaMapWidth, &mAlphaMapHeight);
        return;
    }
    int w = 0;
    int h = 0;
    for (int i = 0; i < mTiles.mCount; ++i)
    {
        const SpriteTile* t = mTiles.Get<SpriteTile>(i);
        // Tiles at y = 0 make up the top row and those at x = 0 the left column, so their sums are
        // the full size: widths 512 and 288 give 800.
        if (t->mPosition.y == 0.0f)
            w += Trunc(t->mPosition.w);
        if (t->mPosition.x == 0.0f)
            h += Trunc(t->mPosition.h);
    }
    mAlphaMapWidth = w;
    mAlphaMapHeight = h;
    // Zeroed, so a place no tile covers counts as transparent, and at least one byte long, so that
    // the pointer marks the map as built.
    mAlphaMap = new uint8_t[static_cast<size_t>(std::max(w * h, 1))]();
    for (int i = 0; i < mTiles.mCount; ++i)
    {
        const SpriteTile* t = mTiles.Get<SpriteTile>(i);
        int tw = 0;
        int th = 0;
        uint8_t* part = t->mTexture->ReadAlpha(t->mTexRect, &tw, &th);
        const int ox = Trunc(t->mPosition.x);
        const int oy = Trunc(t->mPosition.y);
        // The texture's part may round to a pixel more than its tile's place, so copying stops at
        // the map's edges.
        for (int r = 0; r < th && oy + r < h; ++r)
            for (int c = 0; c < tw && ox + c < w; ++c)
                mAlphaMap[static_cast<size_t>(oy + r) * w + ox + c] = part[static_cast<size_t>(r) * tw + c];
        delete[] part;
    }
}

float Sprite::GetAlphaAt(float x, float y)
{
    // The point is measured from the sprite's top left corner, and anywhere outside it counts as
    // fully transparent.
    if (!mReady || x < 0.0f || y < 0.0f || x >= static_cast<float>(mWidth) ||
        y >= static_cast<float>(mHeight))
        return 0.0f;
    if (gGraphics.mSafeMode)
    {
        // Safe mode textures are at display size, so the point is scaled to match: x = 100 at 0.8
        // looks at column 80.
        x = static_cast<float>(Trunc(x * gGraphics.mSafeScaleWidth));
        y = static_cast<float>(Trunc(y * gGraphics.mSafeScaleHeight));
    }
    if (mAlphaMap == nullptr)
    {
        if (mTiles.mCount == 0)
        {
            if (mTexture == nullptr)
                return 0.0f;
            // A single texture without alpha is opaque everywhere, which saves building the map.
            if (!mTexture->mHasAlpha)
                return 1.0f;
        }
        BuildAlphaMap();
    }
    const int ix = Trunc(x);
    const int iy = Trunc(y);
    if (ix < mAlphaMapWidth && iy < mAlphaMapHeight)
        return static_cast<float>(mAlphaMap[static_cast<size_t>(iy) * mAlphaMapWidth + ix]) / 255.0f;
    return 0.0f;
}

void Sprite::DrawTransformed(const Matrix& matrix)
{
    // Must come before the ready test: an on-demand sprite loads its picture here.
    Prepare();
    if (!mReady)
        return;
    gGraphics.Enter2D();
    // Material and matrix are bound before SpanPlacement runs, since it reads the bound texture
    // and the combined transform from the software device.
    gGraphics.SetMaterial(mMaterial);
    gGraphics.SetWorldTransform(matrix);
    if (gGraphics.mSafeMode && mSoftwareOnly && mTexture != nullptr)
    {
        // Just the matrix's translation is used, so rotation and scale have no effect on this
        // path. The whole half size taken off is the one Draw added: a sprite 5 wide drawn at 10
        // is placed at 12 and copied from 10 again.
        gGraphics.DrawSoftwareTexture(*mTexture, Trunc(matrix.m[3][0] - static_cast<float>(mWidth / 2)),
                                      Trunc(matrix.m[3][1] - static_cast<float>(mHeight / 2)));
        return;
    }
    // At 1:1 also for atlas sprites: the 3D device centres pixels half a pixel off the texels of
    // odd-sized quads, and filtering would blur them (glyphs in the font atlas most of all).
    const bool point = !gGraphics.NeedsTransform(&matrix) && (mTiles.mCount > 0 || mTexture != nullptr);
    if (point)
    {
        gGraphics.PushFiltering();
        gGraphics.SetFiltering(false);
    }
    int spanX = 0;
    int spanY = 0;
    const bool filter = gGraphics.mSafeMode && mFilterInSafeMode;
    if (filter)
        gGraphics.mSoftwareDevice.SetFilterTexels(true);
    int step = 0;
    if (gGraphics.mSafeMode && SpanPlacement(spanX, spanY, &step))
    {
        // Step 0 shows the sprite itself and step n the copy mShifted[n - 1]. A copy has its own
        // texture, and DrawSpans returns without drawing unless that surface is the bound one, so
        // its material is bound first.
        Sprite* shown = step > 0 ? mShifted[step - 1] : this;
        if (shown != this)
            gGraphics.SetMaterial(shown->mMaterial);
        shown->DrawSpans(spanX, spanY);
    }
    else if (mTiles.mCount == 0)
        gGraphics.DrawVertexBuffer(mQuads, 4, 0);
    else
        for (int k = 0; k < mTiles.mCount; ++k)
        {
            // Each tile has its own texture, so the material is bound again for every draw.
            mMaterial.mTexture = mTiles.Get<SpriteTile>(k)->mTexture;
            gGraphics.SetMaterial(mMaterial);
            gGraphics.DrawVertexBuffer(mQuads, 4, k * 4);
        }
    // The filter flag and the pushed filtering state belong to this draw alone; both are put back
    // before returning.
    if (filter)
        gGraphics.mSoftwareDevice.SetFilterTexels(false);
    if (point)
        gGraphics.PopFiltering();
}

namespace
{

// One axis of the quad as the triangles see it: corners in 16.16 display pixels, texture coordinates
// in 16.16 texels. Gives the first covered pixel when the covered pixels sample texels first, first + 1,
// ... one each, with a margin from every texel edge for the converters' rounding.
bool OneToOne(int32_t p0, int32_t p1, int32_t t0, int32_t t1, int first, int count, int32_t extraMargin,
              int& pixel)
{
    // An empty or mirrored axis is refused, which also keeps the division below from a zero width.
    if (p1 <= p0 || count <= 0)
        return false;
    // Rounds up to the first whole pixel at or after each corner: 10.5 gives 11 and 20.5 gives 21,
    // so ten pixels are covered. Any count other than the number of texels rules out one texel for
    // each pixel.
    const int64_t c0 = (static_cast<int64_t>(p0) + 65535) >> 16;
    const int64_t c1 = (static_cast<int64_t>(p1) + 65535) >> 16;
    if (c1 - c0 != count)
        return false;
    const double scale = static_cast<double>(t1 - t0) / static_cast<double>(p1 - p0);
    // In 1/65536 of a texel, growing with the length because the rounding of each step adds up:
    // 100 texels give 264, or 0.004 of a texel.
    const double margin = 64.0 + 2.0 * count + extraMargin;
    // Texture coordinates change evenly along the axis, so when the first and last pixels fall
    // inside their texels the ones between do too.
    for (int k : {0, count - 1})
    {
        const double t = t0 + static_cast<double>((c0 + k) * 65536 - p0) * scale;
        const double edge = static_cast<double>(first + k) * 65536.0;
        if (!(t >= edge + margin && t <= edge + 65536.0 - margin))
            return false;
    }
    pixel = static_cast<int>(c0);
    return true;
}

} // namespace

// Decides whether the sprite can be drawn as rows of unscaled texels, and gives the display pixel
// for its top left corner. On false the caller draws triangles and must ignore x and y, since x
// may have been written before y failed. A caller passing step also accepts a shifted copy,
// numbered from 1, with 0 for the sprite itself.
bool Sprite::SpanPlacement(int& x, int& y, int* step) const
{
    if (step != nullptr)
        *step = 0;
    const SoftwareDevice& device = gGraphics.mSoftwareDevice;
    // The rows are read from the texture bound on the device, so it has to share this sprite's
    // surface; tiled sprites have no single surface to read.
    if (!device.mPlainScale || mTexture == nullptr || mTiles.mCount > 0 || device.mTexture == nullptr ||
        device.mTexture->mSurface != mTexture->mSurface || device.mSurface == nullptr)
        return false;
    const plat::SurfaceDesc& d = device.mTexture->mDesc;
    if (d.bitCount != 32 || d.width <= 0 || d.height <= 0)
        return false;
    // The quad's corners and texture coordinates (as the quad holds them) through the device's own
    // arithmetic.
    const float qw = static_cast<float>(mWidth) * 0.5f;
    const float qh = static_cast<float>(mHeight) * 0.5f;
    const float du = 0.1f / static_cast<float>(std::max(mTexture->mWidth, 1));
    const float dv = 0.1f / static_cast<float>(std::max(mTexture->mHeight, 1));
    const TexVertex a{-qw, -qh, 0.0f, mUV.x - du, mUV.y - dv};
    const TexVertex b{qw, qh, 0.0f, mUV.w - du, mUV.h - dv};
    const Matrix& t = device.mTransform;
    const int W = gGraphics.DisplayWidth();
    const int H = gGraphics.DisplayHeight();
    const int hw = W / 2;
    const int hh = H / 2;
    auto mapX = [&](const TexVertex& p)
    {
        const float xp = t.m[0][0] * p.x + t.m[1][0] * p.y + t.m[2][0] * p.z + t.m[3][0];
        float X = xp * static_cast<float>(hw);
        // Half a pixel is added away from the display's centre. On a display 800 wide, -0.5
        // becomes -200.5 and then 199.5, while 0.5 becomes 600.5.
        X = X > 0.0f ? X + 0.5f : (X < 0.0f ? X - 0.5f : X);
        return X + static_cast<float>(hw);
    };
    auto mapY = [&](const TexVertex& p)
    {
        const float yp = t.m[0][1] * p.x + t.m[1][1] * p.y + t.m[2][1] * p.z + t.m[3][1];
        float Y = yp * static_cast<float>(-hh);
        Y = Y > 0.0f ? Y + 0.5f : (Y < 0.0f ? Y - 0.5f : Y);
        return Y + static_cast<float>(hh);
    };
    const float x0 = mapX(a);
    const float x1 = mapX(b);
    const float y0 = mapY(a);
    const float y1 = mapY(b);
    const float tw = static_cast<float>(d.width);
    const float th = static_cast<float>(d.height);
    const int left = Trunc(mUV.x * tw);
    const int right = Trunc(mUV.w * tw);
    const int top = Trunc(mUV.y * th);
    const int bottom = Trunc(mUV.h * th);

    // Drawn at a logical size other than the one its picture was shrunk for (text laid out straight in
    // display pixels), the triangles would stretch or squeeze the texels: the rows show them unscaled,
    // clipped pixel by pixel. The quad's size here is taken before its corners are rounded away from the
    // display's centre. A sprite kept to whole pixels goes the same way at any size: the triangles would
    // put it half a pixel further out on either side of the display's centre.
    const float quadW = std::fabs(t.m[0][0]) * static_cast<float>(mWidth) * static_cast<float>(hw);
    const float quadH = std::fabs(t.m[1][1]) * static_cast<float>(mHeight) * static_cast<float>(hh);
    // For a sprite 100 wide with m[0][0] = 2 / 640 on a display 800 wide, quadW is 125. A picture
    // shrunk to 125 texels goes on to the exact test below; one of 100 texels is 25 off and is
    // placed here.
    if (mWholePixels || std::fabs(quadW - static_cast<float>(right - left)) >= 1.0f ||
        std::fabs(quadH - static_cast<float>(bottom - top)) >= 1.0f)
    {
        // The top-left corner the sprite was placed at (its translation less its whole half size), in
        // display pixels: the quads' half-pixel corners and their rounding away from the display's
        // centre would move odd-sized pictures on one side of the display by a pixel.
        const TexVertex corner{-static_cast<float>(mWidth / 2), -static_cast<float>(mHeight / 2), 0.0f, 0.0f,
                               0.0f};
        const float cornerX =
            (t.m[0][0] * corner.x + t.m[1][0] * corner.y + t.m[3][0]) * static_cast<float>(hw);
        const float cornerY =
            (t.m[0][1] * corner.x + t.m[1][1] * corner.y + t.m[3][1]) * static_cast<float>(-hh);
        // floor with a half added rounds negative positions the same way as positive ones, so a
        // sprite sliding over the left edge does not jump.
        x = static_cast<int>(std::floor(cornerX + static_cast<float>(hw) + 0.5f));
        y = static_cast<int>(std::floor(cornerY + static_cast<float>(hh) + 0.5f));
        const float at = cornerX + static_cast<float>(hw);
        // All the copies must be ready, or whole pixels are used throughout. The bound keeps the
        // conversion to int below within range.
        bool shifted = step != nullptr && std::fabs(at) < 1.0e6f;
        for (const Sprite* copy : mShifted)
            shifted = shifted && copy != nullptr && copy->mReady;
        if (shifted)
        {
            // To the nearest fifth: the whole pixel left of it, and the copy moved on by the rest.
            const int fifths = static_cast<int>(std::floor(at * static_cast<float>(kSubPixelSteps) + 0.5f));
            // The remainder is made non-negative so that positions left of the display work too.
            // 10.46 gives 52 fifths, rest 2 and x = 10; -0.2 gives -1 fifth, rest 4 and x = -1,
            // which is -1 + 0.8.
            const int rest = ((fifths % kSubPixelSteps) + kSubPixelSteps) % kSubPixelSteps;
            x = (fifths - rest) / kSubPixelSteps;
            *step = rest;
        }
        return true;
    }

    if (!mTexture->mHasAlpha)
        return false;
    // A quad the clip rectangle cuts takes texture coordinates interpolated at the cut, a little off the
    // quad's own, so it keeps a wider margin from every texel edge. The rows stop at the same clamped
    // columns and rows as the triangles, except where a left or top cut lies within that error of a pixel
    // centre: there the triangles may start a pixel later.
    float cx = 0.0f;
    float cy = 0.0f;
    float cw = 0.0f;
    float ch = 0.0f;
    gGraphics.GetClipRect(cx, cy, cw, ch);
    const plat::SurfaceDesc& memory = device.mSurface->Desc();
    const int wLimit = std::min(W, static_cast<int>(memory.width));
    const int hLimit = std::min(H, static_cast<int>(memory.height));
    const float minX = std::max(cx * gGraphics.ScaleX(), 0.0f);
    const float minY = std::max(cy * gGraphics.ScaleY(), 0.0f);
    float maxX = (cx + cw) * gGraphics.ScaleX();
    float maxY = (cy + ch) * gGraphics.ScaleY();
    // The test is negated so that a NaN is caught as well. A clip edge at 800 on a surface 800
    // wide becomes 799. DrawSpanRows works out the same bounds and has to stay in step.
    if (!(maxX < static_cast<float>(wLimit)))
        maxX = static_cast<float>(wLimit - 1);
    if (!(maxY < static_cast<float>(hLimit)))
        maxY = static_cast<float>(hLimit - 1);
    constexpr int32_t kCutError = 256;
    const auto nearPixelCentre = [](float bound)
    {
        // The fraction is in 1/65536 of a pixel, so 256 is 1/256 of a pixel to either side of a
        // whole position. A bound of 100.002 has a fraction of about 131 and counts as near.
        const int32_t fraction = Trunc(bound * 65536.0f) & 0xFFFF;
        return fraction < kCutError || fraction > 65536 - kCutError;
    };
    const bool cutLeft = !(x0 >= minX);
    const bool cutTop = !(y0 >= minY);
    if ((cutLeft && nearPixelCentre(minX)) || (cutTop && nearPixelCentre(minY)))
        return false;
    const bool cut = cutLeft || cutTop || !(x1 <= maxX) || !(y1 <= maxY);
    // An uncut quad needs no more than OneToOne's own margin.
    const int32_t margin = cut ? kCutError : 0;
    // Both axes must match texel for pixel; one that does not sends the whole sprite to the
    // triangles.
    return OneToOne(Trunc(x0 * 65536.0f), Trunc(x1 * 65536.0f), Trunc(a.u * tw * 65536.0f),
                    Trunc(b.u * tw * 65536.0f), left, right - left, margin, x) &&
           OneToOne(Trunc(y0 * 65536.0f), Trunc(y1 * 65536.0f), Trunc(a.v * th * 65536.0f),
                    Trunc(b.v * th * 65536.0f), top, bottom - top, margin, y);
}

namespace
{
// A sprite's span as its held rows keep it: no padding, so equal rows compare equal byte for byte.
struct HeldSpan
{
    int32_t mOpaque;
    int32_t mCount;
    float mX;
    float mY;
    int32_t mSourceOffset;
};

// Draws the spans in data with the sprite's corner at x, y. It takes everything from the device
// and the bytes, nothing from the sprite, because HoldRows is given this function together with
// the rows. Each run is joined with close neighbours, clipped, checked against the texture's size
// and passed to a span routine.
void DrawSpanRows(SoftwareDevice& device, const void* data, size_t dataBytes, int x, int y)
{
    const HeldSpan* spans = static_cast<const HeldSpan*>(data);
    const int spanCount = static_cast<int>(dataBytes / sizeof(HeldSpan));
    if (device.mPixels == nullptr || device.mSurface == nullptr || device.mTexels == nullptr ||
        device.mTexture == nullptr)
        return;
    const plat::SurfaceDesc& memory = device.mSurface->Desc();
    const plat::SurfaceDesc& texture = device.mTexture->mDesc;
    const int bytes = memory.bitCount / 8;
    if (bytes != 2 && bytes != 4)
        return;
    // The triangles' bounds: the clip rectangle in display pixels, the last column and row never drawn.
    float cx = 0.0f;
    float cy = 0.0f;
    float cw = 0.0f;
    float ch = 0.0f;
    const SoftwareHost& host = device.Host();
    host.GetClipRect(cx, cy, cw, ch);
    const int wLimit = std::min(host.DisplayWidth(), static_cast<int>(memory.width));
    const int hLimit = std::min(host.DisplayHeight(), static_cast<int>(memory.height));
    float minX = std::max(cx * host.ScaleX(), 0.0f);
    float minY = std::max(cy * host.ScaleY(), 0.0f);
    float maxX = (cx + cw) * host.ScaleX();
    float maxY = (cy + ch) * host.ScaleY();
    if (!(maxX < static_cast<float>(wLimit)))
        maxX = static_cast<float>(wLimit - 1);
    if (!(maxY < static_cast<float>(hLimit)))
        maxY = static_cast<float>(hLimit - 1);
    // The first whole pixel at or after a bound: 10.25 gives 11 and 10.0 gives 10. Left and top
    // are the first pixels drawn, right and bottom the first ones not drawn.
    auto pixelCeil = [](float v) { return (Trunc(v * 65536.0f) + 65535) >> 16; };
    const int left = pixelCeil(minX);
    const int right = pixelCeil(maxX);
    const int top = pixelCeil(minY);
    const int bottom = pixelCeil(maxY);
    const size_t texBytes = static_cast<size_t>(texture.pitch) * static_cast<size_t>(texture.height);
    uint8_t* pixels = static_cast<uint8_t*>(device.mPixels);
    const uint8_t* texels = reinterpret_cast<const uint8_t*>(device.mTexels);
    // An atlas row lies a page from the next, beyond the processor's own prefetching: the texels of the
    // spans a few ahead are asked for while this one draws.
    constexpr int kSpansAhead = 4;
    const bool wideRows = texture.pitch >= 4096;
    auto prefetch = [&](int i)
    {
        const HeldSpan* s = &spans[i];
        if (!wideRows || s->mSourceOffset < 0)
            return;
        const size_t from = static_cast<size_t>(s->mSourceOffset);
        const size_t end = std::min(from + static_cast<size_t>(s->mCount) * 4, texBytes);
        // One request for every 64 bytes, the usual cache line, stopping at the end of the
        // texture.
        for (size_t at = from; at < end; at += 64)
            __builtin_prefetch(texels + at);
    };
    int prefetched = 0;
    // The material is the same for every row: each kind of span decides its routine once.
    SpanRoutine routine[2] = {nullptr, nullptr};
    DrawColor color[2];
    bool decided[2] = {false, false};
    // Runs of one row a short gap apart are drawn as one: the gap's texels (alpha 5 or less) are blended
    // by nothing, and every run started costs more than a few texels passed over.
    constexpr int64_t kShortGap = 16;
    // The loop header does not advance i. That happens right after the joining below, ahead of
    // every continue, or a skipped run would be met again without end.
    for (int i = 0; i < spanCount;)
    {
        const HeldSpan* s = &spans[i];
        const int64_t sx = static_cast<int64_t>(s->mX);
        int64_t count = s->mCount;
        int next = i + 1;
        // Joining relies on BuildSpans listing a row's runs from left to right. A run at 3 of 5
        // texels ends at 8; the next, at 12 with 6 texels, leaves a gap of 4, so the two become
        // one of 12 - 3 + 6 = 15. The source offsets must differ by the same 9 texels, 36 bytes,
        // so that the joined run reads on in one texture row.
        for (; s->mOpaque != 0 && next < spanCount; ++next)
        {
            const HeldSpan* t = &spans[next];
            const int64_t tx = static_cast<int64_t>(t->mX);
            const int64_t gap = tx - (sx + count);
            if (t->mOpaque == 0 || t->mY != s->mY || gap < 0 || gap >= kShortGap || t->mCount <= 0 ||
                int64_t{t->mSourceOffset} != int64_t{s->mSourceOffset} + (tx - sx) * 4)
                break;
            count = tx - sx + t->mCount;
        }
        i = next;
        for (; prefetched < std::min(next + kSpansAhead, spanCount); ++prefetched)
            prefetch(prefetched);
        const int64_t row = static_cast<int64_t>(y) + static_cast<int64_t>(s->mY);
        if (row < top || row >= bottom)
            continue;
        // 64-bit sums keep far-off positions from overflowing before they are clipped.
        const int64_t start = static_cast<int64_t>(x) + sx;
        const int64_t from = std::max<int64_t>(start, left);
        const int64_t to = std::min<int64_t>(start + count, right);
        if (from >= to || s->mSourceOffset < 0)
            continue;
        // Pixels cut off on the left are skipped in the source too: a run starting at -3 and
        // clipped at 0 reads from 12 bytes further on.
        const size_t source = static_cast<size_t>(s->mSourceOffset) + static_cast<size_t>(from - start) * 4;
        // A run reaching past the texture's memory is left out whole.
        if (source + static_cast<size_t>(to - from) * 4 > texBytes)
            continue;
        const int kind = s->mOpaque != 0 ? 1 : 0;
        if (!decided[kind])
        {
            routine[kind] = device.SpanRoutineFor(kind == 1, color[kind]);
            decided[kind] = true;
        }
        // The device may have no routine for this kind of span, and its runs are then skipped.
        if (routine[kind] != nullptr)
            routine[kind](
                pixels + static_cast<size_t>(row) * memory.pitch + static_cast<size_t>(from) * bytes,
                reinterpret_cast<const uint32_t*>(texels + source), static_cast<int>(to - from), color[kind]);
    }
}
} // namespace

// Copies the sprite's spans into plain rows and offers them to the device. When HoldRows declines
// them they are drawn at once, so the rows are handled either way.
void Sprite::DrawSpans(int x, int y)
{
    SoftwareDevice& device = gGraphics.mSoftwareDevice;
    // Atlas sprites share the bound surface through their own texture objects.
    if (device.mPixels == nullptr || device.mSurface == nullptr || device.mTexels == nullptr ||
        mTexture == nullptr || device.mTexture == nullptr || device.mTexture->mSurface != mTexture->mSurface)
        return;
    // One buffer for every sprite: the rows are copied where they are held.
    static std::vector<HeldSpan> rows;
    rows.resize(static_cast<size_t>(mSpans.mCount));
    for (int i = 0; i < mSpans.mCount; ++i)
    {
        const SpriteSpan* s = mSpans.Get<SpriteSpan>(i);
        rows[static_cast<size_t>(i)] = HeldSpan{s->mOpaque, s->mCount, s->mX, s->mY, s->mSourceOffset};
    }
    const size_t bytes = rows.size() * sizeof(HeldSpan);
    if (!device.HoldRows(&DrawSpanRows, rows.data(), bytes, x, y))
        DrawSpanRows(device, rows.data(), bytes, x, y);
}

void Sprite::Draw(float x, float y)
{
    Matrix m;
    m.Identity();
    // Whole halves keep a whole position whole: a sprite 5 wide at x = 10 is centred on 12, and
    // its quad runs from 9.5 to 14.5.
    m.Translate(x + static_cast<float>(mWidth / 2), y + static_cast<float>(mHeight / 2), 0.0f);
    DrawTransformed(m);
}

void Sprite::DrawCentered(float x, float y)
{
    Matrix m;
    m.Identity();
    m.Translate(x, y, 0.0f);
    DrawTransformed(m);
}

void Sprite::DrawRotated(float x, float y, float degrees, float scale)
{
    Matrix m;
    m.Identity();
    if (degrees != 0.0f)
        m.Rotate(degrees);
    if (scale != 1.0f)
        m.Scale(scale, scale, 1.0f);
    // The move comes last, so the turn and the scale work about the sprite's own centre, which
    // ends up at x, y.
    m.Translate(x, y, 0.0f);
    DrawTransformed(m);
}

// Draws a vertical slice by narrowing the clip rectangle around a normal Draw. A positive
// direction keeps the left part and a negative one the right; zero draws with the clip as it
// stands. With width 100, fraction 0.25 and x = 10 the slice is 10 to 35, or 85 to 110. Positions
// are truncated for the sprite as well as the clip, so both move together.
void Sprite::DrawClippedX(float x, float y, float fraction, int direction)
{
    gGraphics.PushClipRect();
    const float w = static_cast<float>(mWidth);
    if (direction > 0)
        gGraphics.SetClipRect(static_cast<float>(Trunc(x)), static_cast<float>(Trunc(y)),
                              static_cast<float>(Trunc(w * fraction)), static_cast<float>(mHeight));
    else if (direction < 0)
        gGraphics.SetClipRect(static_cast<float>(Trunc(x) + Trunc(w * (1.0f - fraction))),
                              static_cast<float>(Trunc(y)), static_cast<float>(Trunc(fraction * w)),
                              static_cast<float>(mHeight));
    Draw(static_cast<float>(Trunc(x)), static_cast<float>(Trunc(y)));
    gGraphics.PopClipRect();
}

// The same for a horizontal slice: a positive direction keeps the top, a negative one the bottom.
// With height 80, fraction 0.75 and y = 20, a negative direction clips from 40 for 60 pixels. The
// sprite itself is drawn at x, y untruncated, unlike in DrawClippedX.
void Sprite::DrawClippedY(float x, float y, float fraction, int direction)
{
    gGraphics.PushClipRect();
    const float h = static_cast<float>(mHeight);
    if (direction > 0)
        gGraphics.SetClipRect(static_cast<float>(Trunc(x)), static_cast<float>(Trunc(y)),
                              static_cast<float>(mWidth), static_cast<float>(Trunc(h * fraction)));
    else if (direction < 0)
        gGraphics.SetClipRect(static_cast<float>(Trunc(x)),
                              static_cast<float>(Trunc(y) + Trunc(h * (1.0f - fraction))),
                              static_cast<float>(mWidth), static_cast<float>(Trunc(fraction * h)));
    Draw(x, y);
    gGraphics.PopClipRect();
}
