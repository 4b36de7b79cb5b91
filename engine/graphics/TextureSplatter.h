// A texture atlas: images packed into a few large pages by a binary-tree packer, with a one-texel gap to
// the right of and below every image. Pages appear on demand and are dropped only all together. The loader
// thread and the main thread may both insert: the packing trees and the page list are kept under a lock.
#pragma once

#include "engine/base/List.h"
#include "engine/base/Rect.h"
#include "engine/graphics/GraphicDevice.h"
#include "platform/Display.h"

#include <cstdint>
#include <mutex>

// A node of a page's packing tree: a free leaf, or a used node whose top-left corner holds one image.
struct PackNode
{
    Rect mRect;
    PackNode* mChild[2] = {nullptr, nullptr};
};

struct SplatterPage
{
    plat::Surface* mSurface = nullptr;
    plat::SurfaceDesc mDesc;
    PackNode* mRoot = nullptr;
};

class TextureSplatter : public GraphicDevice
{
public:
    TextureSplatter() = default;
    ~TextureSplatter() override;

    void Reset(int width, int height);
    void SetPageSize(int pageIndex, int width, int height);
    bool IsValid() const;
    // The page surface the image went to (not owned by the caller); rect gets the texture coordinates as
    // left, top, right, bottom fractions. Pages are added until one is large enough. Null when the atlas is
    // not valid or the image with its gap is larger than the normal page size.
    plat::Surface* Insert(int w, int h, Rect* rect, plat::SurfaceDesc* desc);
    bool AddPage();
    void ReleaseMe() override;
    void RecoverMe() override {}

    List mPages;
    Rect mPlaced;
    float mPageWidth = 0.0f;
    float mPageHeight = 0.0f;
    bool mValid = false;
    int32_t mInstanceStamp = 0;
    List mSizeOverrides;

private:
    bool AddPageLocked();
    bool InsertRect(PackNode* node, const Rect& r);
    static void FreeTree(PackNode* node, bool freeNode);

    mutable std::recursive_mutex mLock;
};

extern TextureSplatter gFontSplatter;
