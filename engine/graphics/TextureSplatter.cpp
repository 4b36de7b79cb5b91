/*
 * Hands out places on shared texture pages. Reset drops everything and fixes the normal page size;
 * Insert then searches the packing trees of the pages in order and adds a page when none has room.
 * InsertRect leaves the position it found in mPlaced, which Insert reads while still holding the
 * lock. The public calls lock for themselves and also call one another, so the mutex has to be
 * recursive.
 */
#include "engine/graphics/TextureSplatter.h"

#include "engine/App.h"
#include "engine/graphics/Graphics.h"

#include <cmath>

namespace
{
struct SizeOverride
{
    int32_t page;
    int32_t width;
    int32_t height;
};
} // namespace

TextureSplatter::~TextureSplatter()
{
    ReleaseMe();
}

void TextureSplatter::Reset(int width, int height)
{
    std::lock_guard<std::recursive_mutex> hold(mLock);
    // This also deletes the size overrides, so SetPageSize must be called after Reset and before
    // the page it names is created.
    ReleaseMe();
    Register();
    // IsValid compares this with the application's current stamp, so once that changes no more
    // images are placed until the next Reset.
    mInstanceStamp = gApp != nullptr ? gApp->mInstanceStamp : 0;
    mValid = false;
    if (!gGraphics.mUseSplatter || static_cast<float>(width) > gGraphics.mMaxTextureSize.x ||
        static_cast<float>(height) > gGraphics.mMaxTextureSize.y)
        return;
    mPageWidth = std::fmin(static_cast<float>(width), gGraphics.mMaxTextureSize.x);
    mPageHeight = std::fmin(static_cast<float>(height), gGraphics.mMaxTextureSize.y);
    mValid = true;
}

void TextureSplatter::SetPageSize(int pageIndex, int width, int height)
{
    std::lock_guard<std::recursive_mutex> hold(mLock);
    mSizeOverrides.Add(new SizeOverride{pageIndex, width, height});
}

bool TextureSplatter::IsValid() const
{
    std::lock_guard<std::recursive_mutex> hold(mLock);
    return mValid && (gApp == nullptr || gApp->mInstanceStamp == mInstanceStamp);
}

bool TextureSplatter::AddPage()
{
    std::lock_guard<std::recursive_mutex> hold(mLock);
    return AddPageLocked();
}

bool TextureSplatter::AddPageLocked()
{
    if (!IsValid())
        return false;
    int w = static_cast<int>(mPageWidth);
    int h = static_cast<int>(mPageHeight);
    for (int i = 0; i < mSizeOverrides.mCount; ++i)
    {
        const SizeOverride* o = mSizeOverrides.Get<SizeOverride>(i);
        // The page count is the index the new page is about to get. If several overrides name the
        // same page, the last one added wins.
        if (o->page == mPages.mCount)
            w = o->width, h = o->height;
    }
    SplatterPage* page = new SplatterPage();
    page->mSurface = gGraphics.CreateTexture(w, h, &page->mDesc);
    if (page->mSurface == nullptr)
    {
        // Still packs; its images get no surface. The description keeps the size for the coordinates.
        page->mDesc.width = w;
        page->mDesc.height = h;
    }
    page->mRoot = new PackNode();
    page->mRoot->mRect = Rect(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h));
    mPages.Add(page);
    return true;
}

plat::Surface* TextureSplatter::Insert(int w, int h, Rect* rect, plat::SurfaceDesc* desc)
{
    std::lock_guard<std::recursive_mutex> hold(mLock);
    if (!IsValid() || w < 0 || h < 0)
        return nullptr;
    // The extra texel each way is the gap: an image of 32 by 32 occupies 33 by 33. It also keeps
    // empty leaves from matching, even for an image of size zero.
    const Rect r(0.0f, 0.0f, static_cast<float>(w) + 1.0f, static_cast<float>(h) + 1.0f);
    // A new page whose size override is too small for the image still joins the atlas (later images fill
    // it); the pages after the overrides have the normal size again, which takes the image.
    int first = 0;
    while (true)
    {
        for (int i = first; i < mPages.mCount; ++i)
        {
            SplatterPage* page = mPages.Get<SplatterPage>(i);
            if (!InsertRect(page->mRoot, r))
                continue;
            const float x = mPlaced.x;
            const float y = mPlaced.y;
            if (rect != nullptr)
            {
                const float W = static_cast<float>(page->mDesc.width);
                const float H = static_cast<float>(page->mDesc.height);
                // Corner form: left, top, right, bottom.
                *rect = Rect(x / W, y / H, (x + static_cast<float>(w)) / W, (y + static_cast<float>(h)) / H);
            }
            if (desc != nullptr)
                *desc = page->mDesc;
            return page->mSurface;
        }
        // Larger than a normal page: no page will ever take it, and the texture makes its own surface.
        if (r.w > mPageWidth || r.h > mPageHeight)
            return nullptr;
        // The old pages had no room: only the new one needs trying.
        first = mPages.mCount;
        if (!AddPageLocked())
            return nullptr;
    }
}

// A node has either no children or both. A used node passes the request on and tries the first
// child before the second; a free leaf takes it if it fits and splits the space left over.
bool TextureSplatter::InsertRect(PackNode* node, const Rect& r)
{
    if (node->mChild[0] != nullptr)
        return InsertRect(node->mChild[0], r) || InsertRect(node->mChild[1], r);
    const Rect& n = node->mRect;
    if (!(n.w >= r.w && n.h >= r.h))
        return false;
    // The image goes to the leaf's top-left corner, so only x and y matter to Insert; the width
    // and height are the leaf's, not the image's.
    mPlaced = n;
    node->mChild[0] = new PackNode();
    node->mChild[1] = new PackNode();
    // The cut leaves the side with more room in one piece. For 33 by 33 in an empty 256 by 256
    // page both leftovers are 223, so the second branch runs: a strip of 223 by 33 to the right
    // and an area of 256 by 223 below.
    if (std::trunc(n.h - r.h) < std::trunc(n.w - r.w))
    {
        node->mChild[0]->mRect = Rect(n.x, n.y + r.h, r.w, n.h - r.h);
        node->mChild[1]->mRect = Rect(n.x + r.w, n.y, n.w - r.w, n.h);
    }
    else
    {
        node->mChild[0]->mRect = Rect(n.x + r.w, n.y, n.w - r.w, r.h);
        node->mChild[1]->mRect = Rect(n.x, n.y + r.h, n.w, n.h - r.h);
    }
    return true;
}

// Children go before their parent. With freeNode false the node itself survives without children,
// which makes it a free leaf again.
void TextureSplatter::FreeTree(PackNode* node, bool freeNode)
{
    if (node == nullptr)
        return;
    FreeTree(node->mChild[0], true);
    FreeTree(node->mChild[1], true);
    node->mChild[0] = node->mChild[1] = nullptr;
    if (freeNode)
        delete node;
}

// Insert gives out page surfaces without passing on ownership, so pointers obtained from it must
// not be used after this.
void TextureSplatter::ReleaseMe()
{
    std::lock_guard<std::recursive_mutex> hold(mLock);
    for (int i = 0; i < mPages.mCount; ++i)
    {
        SplatterPage* page = mPages.Get<SplatterPage>(i);
        if (page->mSurface != nullptr)
            page->mSurface->Release();
        FreeTree(page->mRoot, true);
        delete page;
    }
    mPages.Clear();
    for (int i = 0; i < mSizeOverrides.mCount; ++i)
        delete mSizeOverrides.Get<SizeOverride>(i);
    mSizeOverrides.Clear();
    mValid = false;
}
