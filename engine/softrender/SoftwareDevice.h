// The safe-mode renderer: owns one system-memory surface of the display's size and format and draws into
// it with the processor: triangle strips through the combined transform, texture blits, sprite and cursor
// rows. The graphics device holds one and forwards to it while safe mode is on.
#pragma once

#include "engine/base/Color.h"
#include "engine/base/Matrix.h"
#include "engine/softrender/SoftwareHost.h"
#include "engine/softrender/SoftwareTypes.h"
#include "engine/softrender/TriangleConverters.h"
#include "platform/Display.h"

#include <atomic>
#include <cstdint>

class Texture;

class SoftwareDevice
{
public:
    static constexpr int kClipPoolSize = 64;
    // Vertex format codes: a coloured vertex (x, y, z, ARGB, u, v) and a plain textured one (x, y, z, u, v).
    static constexpr uint32_t kFormatVertex2D = 0x142;
    static constexpr uint32_t kFormatTexVertex = 0x102;

    SoftwareDevice();
    // Neither unlocks nor releases the surface: the holder calls ReleaseSurface before.
    virtual ~SoftwareDevice();
    SoftwareDevice(const SoftwareDevice&) = delete;
    SoftwareDevice& operator=(const SoftwareDevice&) = delete;

    // The graphics device the renderer reads its state from; nothing draws without one.
    void SetHost(SoftwareHost* host) { mHost = host; }

    void CreateSurface();
    void ReleaseSurface();
    void LockSurface();
    void UnlockAll();
    void Clear(Color c);
    int32_t Present();
    // Binds the texture (null unbinds), keeping its surface locked while bound.
    void SetTexture(Texture* texture);
    void UnsetTexture();
    // Names the texture whose has-alpha flag decides texel alpha: atlas sprites share one bound surface,
    // and the flag must follow the sprite being drawn. Null falls back to the bound texture.
    void SetCurrentTexture(const Texture* texture) { mCurrentTexture = texture; }
    void UpdateTransform();
    void BlitTexture(Texture& texture, int x, int y);
    // Hardware mode: the display's description, so the cursor rows find its pixel format. Call it under
    // the cursor lock; CreateSurface publishes its own description the same way.
    void SetDisplayDesc(const plat::SurfaceDesc& desc);

    void DrawPrimitive(const void* vertices, int count, uint32_t format);
    int ClipPolygon(ClipVertex** out, ClipVertex* const in[3], float minX, float maxX, float minY,
                    float maxY);
    void DrawTriangle(bool textured, bool texelAlpha, bool colored, bool modulate,
                      const TriangleVertex* records, void* pixels, int pitch, const TextureSampler& sampler,
                      DrawColor color);

    void BlitSpan(void* dst, const uint32_t* src, int count, bool srcHasAlpha);
    // What BlitSpan runs for the current material, decided once for many rows; null draws nothing.
    SpanRoutine SpanRoutineFor(bool srcHasAlpha, DrawColor& color) const;
    // Safe on the cursor thread: reads only the published pixel format.
    void BlitCursorSpan(void* dst, const uint32_t* src, int count, bool hasAlpha);
    // The published display format the cursor rows draw in; false while there is none they can draw.
    bool CursorFamily(PixelFamilyId& family) const;

    int ClipMinX(ClipVertex* const* in, ClipVertex** out, float bound);
    int ClipMaxX(ClipVertex* const* in, ClipVertex** out, float bound);
    int ClipMinY(ClipVertex* const* in, ClipVertex** out, float bound);
    int ClipMaxY(ClipVertex* const* in, ClipVertex** out, float bound);
    static void LerpAtX(ClipVertex& out, const ClipVertex& inside, const ClipVertex& outside, float bound);
    static void LerpAtY(ClipVertex& out, const ClipVertex& inside, const ClipVertex& outside, float bound);

    plat::Surface* mSurface = nullptr;
    plat::SurfaceDesc mSurfaceDesc;
    void* mPixels = nullptr;
    Matrix mTransform;
    const uint32_t* mTexels = nullptr;
    Texture* mTexture = nullptr;
    float mImageFactorX = 0.0f;
    float mImageFactorY = 0.0f;
    ClipVertex mClipPool[kClipPoolSize];
    int mClipPoolUsed = 0;
    bool mPlainScale = true;

private:
    // What every triangle of one strip draws with.
    struct StripDraw;

    // A strip triangle's clipped polygon of n corners drawn as a fan, clamped to the triangle's box.
    void DrawFan(ClipVertex* const* polygon, int n, ClipVertex* const tri[3], const StripDraw& draw);
    // Two strip triangles whole inside the box, drawn a row of both at a time.
    void DrawStripPair(ClipVertex* const first[3], ClipVertex* const second[3], const StripDraw& draw);
    void DrawTriangleClamped(int mode, const TriangleVertex* records, void* pixels, int pitch,
                             const TextureSampler& sampler, DrawColor color, const SpanClamp& clamp);
    ClipVertex* TakePoolVertex();
    void PublishFormat();

    SoftwareHost* mHost = nullptr;
    const Texture* mCurrentTexture = nullptr;
    // The pixel family of mSurfaceDesc for the cursor thread: -1 none, else a PixelFamilyId.
    std::atomic<int> mCursorFamily{-1};
};
