// A graphics device as the software renderer sees it, with plain fields a test sets.
#pragma once

#include "engine/graphics/Texture.h"
#include "engine/softrender/SoftwareDevice.h"
#include "engine/softrender/SoftwareHost.h"
#include "platform/Display.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Answers the renderer's questions about display, transforms, colour and surfaces from fields a
// test may change between calls; the getters read them at call time. Rig couples such a host to a
// SoftwareDevice with a locked surface, gives raw pixel access in 32-bit and 16-bit layouts, and
// owns the textures it makes. The format has to be chosen before the surface is created, because
// surface creation and colour packing both read it. The vertex records and Fixed supply corners in
// float and 16.16 form.
class TestHost : public SoftwareHost
{
public:
    TestHost()
    {
        // Display pixels to -1..1 with y up, logical coordinates scaled by 0.8 on the way.
        view.m[0][0] = 0.8f;
        view.m[1][1] = 0.8f;
        // Logical x 800 becomes 640 in view space and 640 / 320 - 1 = 1; logical y 600 becomes 480
        // and -480 / 240 + 1 = -1.
        projection.m[0][0] = 1.0f / 320.0f;
        projection.m[3][0] = -1.0f;
        projection.m[1][1] = -1.0f / 240.0f;
        projection.m[3][1] = 1.0f;
    }

    bool IsSafeMode() const override { return safeMode; }
    int DisplayWidth() const override { return width; }
    int DisplayHeight() const override { return height; }
    float ScaleX() const override { return scaleX; }
    float ScaleY() const override { return scaleY; }
    void GetClipRect(float& x, float& y, float& w, float& h) const override
    {
        x = clip[0], y = clip[1], w = clip[2], h = clip[3];
    }
    void GetDrawOffset(float& x, float& y) const override { x = offset[0], y = offset[1]; }
    const Matrix& WorldTransform() const override { return world; }
    const Matrix& ViewTransform() const override { return view; }
    const Matrix& ProjectionTransform() const override { return projection; }
    Color MaterialColor() const override { return color; }
    // Packs for the current format, so changing the format once the surface exists gives colours
    // that no longer fit it.
    uint32_t PackColor(int r, int g, int b) const override
    {
        plat::SurfaceDesc d;
        plat::DescribeFormat(format, d);
        return plat::PackRgb(d, r, g, b);
    }
    int32_t CreateSurface(const plat::SurfaceDesc& desc, plat::Surface** out) override
    {
        if (createResult != plat::DD_OK)
        {
            *out = nullptr;
            return createResult;
        }
        plat::SurfaceDesc want = desc;
        if (pitch != 0)
        {
            // The flag marks the pitch field as filled in; the flags already in the request are
            // kept.
            want.flags |= plat::DDSD_PITCH;
            want.pitch = pitch;
        }
        return plat::CreateSurface(want, format, out);
    }
    plat::Surface* PresentSurface() const override { return present; }
    std::string ErrorName(int32_t code) const override
    {
        char text[16];
        std::snprintf(text, sizeof(text), "0x%.8x", static_cast<unsigned>(code));
        return text;
    }
    void MoveToSystemMemory(Texture& texture) override
    {
        ++moves;
        plat::SurfaceDesc want = texture.mSurface->Desc();
        // Width and height alone are requested, so the old surface's pitch does not bind the copy.
        want.flags = plat::DDSD_WIDTH | plat::DDSD_HEIGHT;
        plat::Surface* copy = nullptr;
        if (plat::CreateSurface(want, format, &copy) == plat::DD_OK)
        {
            copy->BltConverted(nullptr, texture.mSurface, nullptr);
            // The old surface is let go after it has been copied from; when creation fails the
            // texture keeps it.
            texture.mSurface->Release();
            texture.mSurface = copy;
            texture.mDesc = copy->Desc();
        }
    }

    bool safeMode = true;
    int width = 640;
    int height = 480;
    float scaleX = 0.8f;
    float scaleY = 0.8f;
    // At scale 0.8 these 800 x 600 logical units cover the 640 x 480 display.
    float clip[4] = {0.0f, 0.0f, 800.0f, 600.0f};
    float offset[2] = {0.0f, 0.0f};
    Matrix world;
    Matrix view;
    Matrix projection;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    plat::PixelFormat format = plat::PixelFormat::Xrgb8888;
    int32_t createResult = plat::DD_OK;
    int pitch = 0; // bytes per row of the render surface; 0 for the tightest
    plat::Surface* present = nullptr;
    int moves = 0;
};

// A device with a locked render surface in one format.
struct Rig
{
    // The host fields come first because TestHost::CreateSurface reads them when called. The
    // surface stays locked so that At and Address can go through mPixels.
    explicit Rig(plat::PixelFormat f = plat::PixelFormat::Xrgb8888, int pitch = 0)
    {
        host.format = f;
        host.pitch = pitch;
        device.SetHost(&host);
        device.CreateSurface();
        device.LockSurface();
    }
    ~Rig()
    {
        device.ReleaseSurface();
        for (Texture* t : textures)
        {
            t->mSurface->Release();
            delete t;
        }
    }
    // A copied device would still point at the first rig's host, and both rigs would free the same
    // textures.
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // Returns the raw pixel, a 16-bit one zero-extended. The coordinates are not checked against
    // the surface.
    uint32_t At(int x, int y) const
    {
        const uint8_t* row =
            static_cast<const uint8_t*>(device.mPixels) + static_cast<size_t>(y) * device.mSurfaceDesc.pitch;
        if (device.mSurfaceDesc.bitCount == 32)
        {
            uint32_t v;
            std::memcpy(&v, row + x * 4, 4);
            return v;
        }
        uint16_t v;
        std::memcpy(&v, row + x * 2, 2);
        return v;
    }
    void* Address(int x, int y)
    {
        return static_cast<uint8_t*>(device.mPixels) + static_cast<size_t>(y) * device.mSurfaceDesc.pitch +
               static_cast<size_t>(x) * (device.mSurfaceDesc.bitCount / 8);
    }
    // Takes a value already packed for the surface. Padding bytes past the width keep their
    // contents.
    void Fill(uint32_t value)
    {
        for (int y = 0; y < device.mSurfaceDesc.height; ++y)
        {
            for (int x = 0; x < device.mSurfaceDesc.width; ++x)
            {
                if (device.mSurfaceDesc.bitCount == 32)
                {
                    std::memcpy(Address(x, y), &value, 4);
                }
                else
                {
                    const uint16_t v = static_cast<uint16_t>(value);
                    std::memcpy(Address(x, y), &v, 2);
                }
            }
        }
    }
    // The row distance in pixels: 2560 bytes at 32 bits give 640.
    int Pitch() const
    {
        return device.mSurfaceDesc.pitch / static_cast<int>(device.mSurfaceDesc.bitCount / 8);
    }
    // A 32-bit texture (ARGB unless told) whose texel (x, y) is texel(x, y).
    template <typename F>
    Texture* MakeTexture(int w, int h, F texel, bool hasAlpha = true,
                         plat::PixelFormat format = plat::PixelFormat::Argb8888)
    {
        plat::SurfaceDesc want;
        want.flags = plat::DDSD_WIDTH | plat::DDSD_HEIGHT;
        want.width = w;
        want.height = h;
        Texture* t = new Texture;
        plat::CreateSurface(want, format, &t->mSurface);
        t->mDesc = t->mSurface->Desc();
        t->mWidth = w;
        t->mHeight = h;
        t->mHasAlpha = hasAlpha;
        for (int y = 0; y < h; ++y)
        {
            for (int x = 0; x < w; ++x)
            {
                // Four bytes are stored per texel, so format must be a 32-bit one and texel must
                // return values already packed for it.
                const uint32_t v = texel(x, y);
                std::memcpy(t->mSurface->Memory() + static_cast<size_t>(y) * t->mDesc.pitch + x * 4, &v, 4);
            }
        }
        textures.push_back(t);
        return t;
    }

    // Declared before device and therefore destroyed after it, since the device holds a pointer to
    // it.
    TestHost host;
    SoftwareDevice device;
    std::vector<Texture*> textures;
};

// Vertex records of the two strip formats.
struct Vertex2D
{
    float x, y, z;
    uint32_t color;
    float u, v;
};
struct TexVertex
{
    float x, y, z, u, v;
};

// Floats become 16.16 by truncation toward zero, 1.5 giving 98304, so coordinates must stay within
// about 32768 either way. Channels are whole numbers in the same form: 0xFF gives 0xFF0000.
inline TriangleVertex Fixed(float x, float y, uint32_t argb = 0xFFFFFFFF, float u = 0.0f, float v = 0.0f)
{
    TriangleVertex t;
    t.x = static_cast<int32_t>(x * 65536.0f);
    t.y = static_cast<int32_t>(y * 65536.0f);
    t.a = static_cast<int32_t>((argb >> 24) & 0xFF) << 16;
    t.r = static_cast<int32_t>((argb >> 16) & 0xFF) << 16;
    t.g = static_cast<int32_t>((argb >> 8) & 0xFF) << 16;
    t.b = static_cast<int32_t>(argb & 0xFF) << 16;
    t.u = static_cast<int32_t>(u * 65536.0f);
    t.v = static_cast<int32_t>(v * 65536.0f);
    return t;
}
