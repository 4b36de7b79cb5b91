// One texture surface of its own, or a place on a page of the texture atlas: its size in texels, the part
// of the surface it covers (texture coordinates in corner form), its translucency and address mode.
#pragma once

#include "engine/base/Rect.h"
#include "platform/Display.h"

#include <cstdint>

class Image;

class Texture
{
public:
    Texture();
    explicit Texture(const Image& image);
    Texture(const Image& image, const Rect& region);
    virtual ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Gives the surface back (never an atlas page's).
    virtual void Release();

    // The size the next upload makes: exact while an atlas is current, else fitted to the device.
    void SetSize(int w, int h);
    // A plain surface of exactly w x h in the display's format, for pictures blitted without triangles.
    void CreateSystemSurface(int w, int h);
    // Copies the region of the image to the texture's top-left (the region is cut to image and texture).
    void Upload(const Image& image, const Rect& region);
    void UploadImage(const Image& image);
    // Whole-texture coordinates (corner form) to surface coordinates.
    Rect MapUV(const Rect& uv) const;
    // The alpha bytes under the rectangle (corner form); new[] array, the caller deletes it.
    uint8_t* ReadAlpha(const Rect& uv, int* width, int* height);
    // Safe mode only: the surface becomes a system-memory copy in the display format.
    void MoveToSystemMemory();

    plat::Surface* mSurface = nullptr;
    plat::SurfaceDesc mDesc;
    bool mHasAlpha = false;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    // 1 wrap, 2 clamp, 3 mirror.
    int32_t mAddressMode = 1;
    bool mInAtlas = false;
    Rect mUV{0.0f, 0.0f, 1.0f, 1.0f};
    // The texture made its surface itself; a surface handed in by assigning mSurface stays its giver's.
    bool mOwnsSurface = false;
};
