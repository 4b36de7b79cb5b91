// The representative safe-mode frame of bench/softrender at 640 x 480: a full-screen backdrop blitted, 36
// tinted 64 x 64 pieces (most by their rows, every third turned as triangles), 200 small turned alpha
// sparkles and four translucent fills, drawn by a SoftwareDevice of its own. Other benchmarks draw it in
// the same run to give their frame times as a ratio to it.
#pragma once

#include "bench/BenchPictures.h"
#include "engine/graphics/Texture.h"
#include "engine/softrender/SoftwareDevice.h"
#include "engine/softrender/SoftwareHost.h"
#include "platform/Display.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace bench
{
namespace softframe
{

// MakeFrame computes a fixed list of quads, back to front and with nothing random, so the same
// argument gives the same frame. SoftScene holds a device, the host that answers its questions
// about the display, and textures built from Pictures(). Its Draw walks the list in order and
// sends each quad down the path the quad names. Quad::picture ties the two together, since it
// indexes Pictures() and the scene's textures alike. The tint reaches the device through the
// host's color, set before each quad.
constexpr int kWidth = 640;
constexpr int kHeight = 480;

class BenchHost : public SoftwareHost
{
public:
    BenchHost()
    {
        // Maps display pixels to the -1 to 1 range with y turned over: x = 0 gives -1 and x = 640
        // gives 640 / 320 - 1 = 1, while y = 0 gives 1 and y = 480 gives -1. The divisors are half
        // of kWidth and kHeight and must change with them.
        projection.m[0][0] = 1.0f / 320.0f;
        projection.m[3][0] = -1.0f;
        projection.m[1][1] = -1.0f / 240.0f;
        projection.m[3][1] = 1.0f;
    }
    bool IsSafeMode() const override { return true; }
    int DisplayWidth() const override { return kWidth; }
    int DisplayHeight() const override { return kHeight; }
    float ScaleX() const override { return 1.0f; }
    float ScaleY() const override { return 1.0f; }
    void GetClipRect(float& x, float& y, float& w, float& h) const override
    {
        x = 0, y = 0, w = kWidth, h = kHeight;
    }
    void GetDrawOffset(float& x, float& y) const override { x = 0, y = 0; }
    const Matrix& WorldTransform() const override { return identity; }
    const Matrix& ViewTransform() const override { return identity; }
    const Matrix& ProjectionTransform() const override { return projection; }
    // Holds the tint of the quad being drawn; SoftScene::Draw stores it before each device call.
    Color MaterialColor() const override { return color; }
    // Packs for the same format that CreateSurface below uses, so packed colors match the
    // surface's pixels.
    uint32_t PackColor(int r, int g, int b) const override
    {
        plat::SurfaceDesc d;
        plat::DescribeFormat(format, d);
        return plat::PackRgb(d, r, g, b);
    }
    int32_t CreateSurface(const plat::SurfaceDesc& desc, plat::Surface** out) override
    {
        return plat::CreateSurface(desc, format, out);
    }
    plat::Surface* PresentSurface() const override { return nullptr; }
    std::string ErrorName(int32_t) const override { return "error"; }
    void MoveToSystemMemory(Texture&) override {}

    Matrix identity;
    Matrix projection;
    Color color{1, 1, 1, 1};
    plat::PixelFormat format = plat::PixelFormat::Xrgb8888;
};

// Blit and Span place the picture by its top-left corner alone and take the size from the texture,
// so they suit only upright, unscaled quads. Triangle and Fill use all four corners.
enum class Path
{
    Blit,
    Span,
    Triangle,
    Fill,
};

// One quad of the frame: corners in display pixels (top-left, top-right, bottom-left, bottom-right).
struct Quad
{
    Path path;
    int picture; // -1 for a fill
    float x[4], y[4];
    Color color;
};

// With trianglesOnly every picture, the backdrop included, goes through the triangle path.
inline std::vector<Quad> MakeFrame(bool trianglesOnly)
{
    std::vector<Quad> quads;
    // The backdrop goes first because the list order is the paint order, and the trianglesOnly
    // step below relies on it being quads[0].
    quads.push_back({Path::Blit, 0, {0, kWidth, 0, kWidth}, {0, 0, kHeight, kHeight}, Color(1, 1, 1, 1)});
    // The board: 6 x 6 pieces, most drawn plain (rows), the ones in motion rotated (triangles).
    const Color tints[3] = {Color(1, 0.8f, 0.6f, 1), Color(0.7f, 1, 0.9f, 1), Color(1, 1, 1, 0.9f)};
    for (int i = 0; i < 36; ++i)
    {
        // Centres sit 72 pixels apart, so 64-pixel pieces leave gaps of 8. Piece 7 is in column 1,
        // row 1: centre (192, 144), top-left corner (160, 112). The whole board covers x 88 to 512
        // and y 40 to 464, inside the display, which the span path needs as it writes rows without
        // clipping here.
        const float cx = 120 + (i % 6) * 72.0f;
        const float cy = 40 + (i / 6) * 72.0f + 32;
        const bool moving = i % 3 == 0;
        // Resting pieces keep an angle of exactly 0, so their corners stay on whole pixels and the
        // span path's cast to int loses nothing.
        const float a = moving ? 0.3f + i * 0.05f : 0.0f;
        Quad q{moving ? Path::Triangle : Path::Span, 1 + i % 2, {}, {}, tints[i % 3]};
        const float dx[4] = {-32, 32, -32, 32};
        const float dy[4] = {-32, -32, 32, 32};
        for (int k = 0; k < 4; ++k)
        {
            q.x[k] = cx + dx[k] * std::cos(a) - dy[k] * std::sin(a);
            q.y[k] = cy + dx[k] * std::sin(a) + dy[k] * std::cos(a);
        }
        quads.push_back(q);
    }
    // Runs before the sparkles and fills are added: sparkles are triangles already, and fills have
    // no picture to draw.
    if (trianglesOnly)
    {
        quads[0].path = Path::Triangle;
        for (Quad& q : quads)
        {
            q.path = q.path == Path::Span ? Path::Triangle : q.path;
        }
    }
    // Sparkles and pops: small alpha quads, turned and scaled.
    for (int i = 0; i < 200; ++i)
    {
        // The multipliers scatter the centres repeatably over x 20 to 619 and y 20 to 459. Sparkle
        // 7 lands at 20 + 679 % 600 = 99 and 20 + 371 = 391, with a half-size of 13.
        const float cx = 20 + (i * 97) % 600;
        const float cy = 20 + (i * 53) % 440;
        const float s = 6 + i % 10;
        const float a = i * 0.37f;
        Quad q{Path::Triangle, 3, {}, {}, Color(1, 1, 0.5f + (i % 5) * 0.1f, 0.4f + (i % 6) * 0.1f)};
        const float dx[4] = {-s, s, -s, s};
        const float dy[4] = {-s, -s, s, s};
        for (int k = 0; k < 4; ++k)
        {
            q.x[k] = cx + dx[k] * std::cos(a) - dy[k] * std::sin(a);
            q.y[k] = cy + dx[k] * std::sin(a) + dy[k] * std::cos(a);
        }
        quads.push_back(q);
    }
    // Panels and bars.
    const float fills[4][4] = {
        {10, 10, 90, 460}, {540, 10, 90, 200}, {540, 230, 90, 30}, {120, 452, 430, 18}};
    for (const auto& f : fills)
    {
        quads.push_back({Path::Fill,
                         -1,
                         {f[0], f[0] + f[2], f[0], f[0] + f[2]},
                         {f[1], f[1], f[1] + f[3], f[1] + f[3]},
                         Color(0.1f, 0.1f, 0.3f, 0.6f)});
    }
    return quads;
}

// Built on the first call and shared by later scenes. The order is fixed by MakeFrame: 0 is the
// backdrop, 1 and 2 the board pieces, 3 the sparkle.
inline const std::vector<Picture>& Pictures()
{
    static const std::vector<Picture> pictures = {
        MakeBackdrop(kWidth, kHeight), MakeBlob(64, 0xFFD040, 0.15f), MakeBlob(64, 0x60C0FF, 0.15f),
        MakeBlob(16, 0xFFFFFF, 1.0f)};
    return pictures;
}

// ---- SoftwareDevice --------------------------------------------------------------------------------------

struct SoftScene
{
    explicit SoftScene(plat::PixelFormat format)
    {
        // Set before the device creates its surface, because the host's CreateSurface and
        // PackColor both read it.
        host.format = format;
        device.SetHost(&host);
        device.CreateSurface();
        const auto& pictures = Pictures();
        textureCount = pictures.size();
        textures = std::make_unique<Texture[]>(textureCount);
        for (size_t i = 0; i < pictures.size(); ++i)
        {
            const Picture& p = pictures[i];
            plat::SurfaceDesc want;
            want.flags = plat::DDSD_WIDTH | plat::DDSD_HEIGHT;
            want.width = p.w;
            want.height = p.h;
            Texture& t = textures[i];
            // The backdrop is a plain picture in the display's format; the rest are ARGB textures.
            plat::Surface* argb = nullptr;
            plat::CreateSurface(want, plat::PixelFormat::Argb8888, &argb);
            // Copied row by row, since a surface's pitch may be wider than the picture's w * 4
            // bytes.
            for (int y = 0; y < p.h; ++y)
            {
                std::memcpy(argb->Memory() + y * argb->Desc().pitch, &p.argb[y * p.w], p.w * 4);
            }
            if (i == 0)
            {
                plat::CreateSurface(want, format, &t.mSurface);
                t.mSurface->BltConverted(nullptr, argb, nullptr);
                argb->Release();
            }
            else
            {
                // The texture takes over this reference, and the destructor releases it; the
                // backdrop's branch above releases argb itself because only the converted copy is
                // kept.
                t.mSurface = argb;
            }
            // Read from the surface finally kept, as Draw steps through span texels by this pitch.
            t.mDesc = t.mSurface->Desc();
            t.mWidth = p.w;
            t.mHeight = p.h;
            t.mHasAlpha = true;
        }
        // Drawn as triangles, the backdrop sits in a power-of-two texture as the game's textures do.
        const Picture& back = pictures[0];
        plat::SurfaceDesc want;
        want.flags = plat::DDSD_WIDTH | plat::DDSD_HEIGHT;
        want.width = 1024;
        want.height = 512;
        plat::CreateSurface(want, plat::PixelFormat::Argb8888, &backdrop.mSurface);
        // Only the top-left 640 x 480 texels are written; Draw limits its texture coordinates to
        // that part.
        for (int y = 0; y < back.h; ++y)
        {
            std::memcpy(backdrop.mSurface->Memory() + y * backdrop.mSurface->Desc().pitch,
                        &back.argb[y * back.w], back.w * 4);
        }
        backdrop.mDesc = backdrop.mSurface->Desc();
        backdrop.mWidth = 1024;
        backdrop.mHeight = 512;
    }
    ~SoftScene()
    {
        device.ReleaseSurface();
        for (size_t i = 0; i < textureCount; ++i)
        {
            textures[i].mSurface->Release();
        }
        backdrop.mSurface->Release();
    }

    void Draw(const std::vector<Quad>& quads)
    {
        device.LockSurface();
        device.UpdateTransform();
        // Bytes per display pixel, 4 at 32 bits, used to turn an x position into a byte offset.
        const int bpp = static_cast<int>(device.mSurfaceDesc.bitCount / 8);
        for (const Quad& q : quads)
        {
            host.color = q.color;
            switch (q.path)
            {
            case Path::Blit:
                device.BlitTexture(textures[q.picture], static_cast<int>(q.x[0]), static_cast<int>(q.y[0]));
                break;
            case Path::Span:
            {
                Texture& t = textures[q.picture];
                device.SetTexture(&t);
                const int x0 = static_cast<int>(q.x[0]);
                const int y0 = static_cast<int>(q.y[0]);
                uint8_t* pixels = static_cast<uint8_t*>(device.mPixels);
                for (int r = 0; r < t.mHeight; ++r)
                {
                    // The target advances in bytes and the source in 32-bit texels, hence the
                    // pitch divided by 4.
                    device.BlitSpan(pixels + (y0 + r) * device.mSurfaceDesc.pitch + x0 * bpp,
                                    device.mTexels + r * (t.mDesc.pitch / 4), t.mWidth, true);
                }
                break;
            }
            case Path::Triangle:
            {
                const bool back = q.picture == 0;
                device.SetTexture(back ? &backdrop : &textures[q.picture]);
                // The backdrop fills 640 / 1024 = 0.625 of its texture across and 480 / 512 =
                // 0.9375 down.
                const float uMax = back ? 640.0f / 1024.0f : 1.0f;
                const float vMax = back ? 480.0f / 512.0f : 1.0f;
                const float u[4] = {0, uMax, 0, uMax};
                const float v[4] = {0, 0, vMax, vMax};
                float strip[4][5];
                for (int k = 0; k < 4; ++k)
                {
                    strip[k][0] = q.x[k], strip[k][1] = q.y[k], strip[k][2] = 0, strip[k][3] = u[k],
                    strip[k][4] = v[k];
                }
                // The corner order is already strip order: corners 0, 1, 2 make one triangle and
                // 1, 2, 3 the other.
                device.DrawPrimitive(strip, 4, SoftwareDevice::kFormatTexVertex);
                break;
            }
            case Path::Fill:
            {
                device.UnsetTexture();
                // Fills carry their color in the vertices as ARGB, each channel truncated: alpha
                // 0.6, red and green 0.1 and blue 0.3 give 0x9919194C.
                const uint32_t c = (static_cast<uint32_t>(q.color.a * 255) << 24) |
                                   (static_cast<uint32_t>(q.color.r * 255) << 16) |
                                   (static_cast<uint32_t>(q.color.g * 255) << 8) |
                                   static_cast<uint32_t>(q.color.b * 255);
                struct
                {
                    float x, y, z;
                    uint32_t color;
                    float u, v;
                } strip[4];
                for (int k = 0; k < 4; ++k)
                {
                    strip[k] = {q.x[k], q.y[k], 0, c, 0, 0};
                }
                device.DrawPrimitive(strip, 4, SoftwareDevice::kFormatVertex2D);
                break;
            }
            }
        }
        device.UnsetTexture();
        device.UnlockAll();
    }

    // Declared before the device, so it is destroyed after it; the device was given this member's
    // address.
    BenchHost host;
    SoftwareDevice device;
    // Textures are not copyable: one array, sized once.
    std::unique_ptr<Texture[]> textures;
    // Kept because the array does not expose its length and the destructor must release each
    // surface.
    size_t textureCount = 0;
    Texture backdrop;
};

} // namespace softframe
} // namespace bench
