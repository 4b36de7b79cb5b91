// The engine's in-memory picture: 32-bit pixels 0xAARRGGBB (bytes blue, green, red, alpha in memory) with
// straight alpha, row-major with stride = width, plus an optional block of extra bytes that travels with
// the pixels (the cache's original-size block). Empty exactly when mPixels is null; then both sizes are -1.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat
{
struct SurfaceDesc;
}

class Image
{
public:
    Image();
    Image(const Image& other);
    Image& operator=(const Image& other);
    // Loads at once; alphaName may be null.
    explicit Image(const char* name, const char* alphaName = nullptr);
    virtual ~Image();

    void Free();
    // w x h pixels, all transparent black. Sizes outside the picture limits leave the image empty.
    void Create(int w, int h);
    // This becomes a w x h copy of the source's rectangle at (x, y), extra data included. Pixels of the
    // rectangle that lie outside the source read as transparent black.
    void CopyRegion(const Image& source, int x, int y, int w, int h);
    void Copy(const Image& source);
    void SetExtraData(const void* data, int size);

    uint32_t* GetPixelPtr(int x, int y) const;
    // 0 outside the image.
    uint32_t GetPixel(int x, int y) const;
    bool IsEmpty() const { return mPixels == nullptr; }

    // Looks for "%s.cached", "%s.png", "%s.gif", "%s.jpg", then the "_alpha" companion alone, and applies
    // the companion's red channel as alpha. A missing picture shows "Image Load Error" (never for names
    // holding "_alpha") and leaves the image empty. Names are relative to the program folder.
    void Load(const char* name, const char* alphaName = nullptr);
    // Whether any file Load looks for under the name is there: the cache file, a format, the companion.
    static bool HasFile(const char* name);
    void ApplyAlphaImage(const char* alphaName);

    // Each decodes one file into this image; on any failure the image stays empty.
    bool LoadPNG(const char* path);
    bool LoadJPEG(const char* path);
    bool LoadGIF(const char* path);
    bool LoadCached(const char* path);
    // Written whole and renamed over the old file; false when it could not be written.
    bool SaveCached(const char* path) const;

    // Separable fixed-point resampler over the whole picture, into this image (destination null) or into
    // the destination, which then also gets a copy of the extra data. Sizes below 1 count as 1.
    void Resize(int w, int h, Image* destination);
    void ResizeBy(float factor, Image* destination);
    // The resampled pixels as a new[] block (the sizes must be allowed).
    uint32_t* ResizedPixels(int w, int h) const;

    // Copies the pixels into a locked surface's memory with the surface's format (the top bits of each
    // channel moved to its mask), alpha too when the format has it. Clipped to both sizes.
    void CopyToSurfaceMemory(void* memory, const plat::SurfaceDesc& desc) const;

    // Whether a decoder may make a picture of this size: at least 1x1, at most 8192x8192 and 64 MB of
    // pixels, computed in 64 bits.
    static bool IsAllowedSize(int64_t w, int64_t h);
    // Takes ownership of a new[] block of w x h pixels (the sizes must be allowed).
    void Adopt(uint32_t* pixels, int w, int h);

    static constexpr int kMaxSide = 8192;
    static constexpr int64_t kMaxPixelBytes = 64ll * 1024 * 1024;
    // A picture file or its cache: at most the pixels a picture may have, with room for headers and
    // extras (the real ones are well under a megabyte). A larger file is refused unread.
    static constexpr size_t kMaxFileBytes = static_cast<size_t>(kMaxPixelBytes) + 1024 * 1024;

    int32_t mWidth = -1;
    int32_t mHeight = -1;
    uint32_t* mPixels = nullptr;
    uint8_t* mExtraData = nullptr;
    int32_t mExtraSize = 0;
};
