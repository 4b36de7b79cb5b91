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
#include <cstddef>
#include <cstdint>
#include <vector>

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
    // While on, strips drawn with a texture whose texels carry alpha blend the four texels around every
    // sample (bilinear) as the 3D device's linear filter does, within the texels the strip covers: for a
    // picture shown far larger than its texels, whose edges would otherwise step texel by texel.
    void SetFilterTexels(bool on) { mFilterTexels = on; }
    void BlitTexture(Texture& texture, int x, int y);
    // Hardware mode: the display's description, so the cursor rows find its pixel format. Call it under
    // the cursor lock; CreateSurface publishes its own description the same way.
    void SetDisplayDesc(const plat::SurfaceDesc& desc);

    void DrawPrimitive(const void* vertices, int count, uint32_t format);

    // Frames held while they repeat the last drawn one: between BeginHold and EndHold (the surface locked)
    // each drawing is held with everything it draws with while it equals the last frame's drawing at the
    // same place; a frame equal to the last one is not rasterised at all, and the first difference draws
    // what was held and the rest as it comes. Drawing outside a held frame is never held.
    void BeginHold();
    void EndHold();
    bool LastFrameSkipped() const { return mSkipped; }
    // The next frame is rasterised whatever it holds.
    void ForceNextFrame();
    void SetHoldFrames(bool on);
    // Something outside the drawing calls is about to read or write the surface: what is held is drawn
    // now, and the next frame is rasterised.
    void Touch();
    // The texture is going away: no held drawing may use it later.
    void ForgetTexture(const Texture* texture);
    // Rows a caller draws itself (the sprites' upright rows): held like the device's own drawing when
    // that is due, else false and the caller draws them now. The data is copied; draw gets it back.
    using RowDraw = void (*)(SoftwareDevice& device, const void* data, size_t bytes, int x, int y);
    bool HoldRows(RowDraw draw, const void* data, size_t bytes, int x, int y);
    // What the drawing reads of the graphics device: while held drawing is done, the state it was asked
    // with.
    const SoftwareHost& Host() const { return *mHost; }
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
    bool mFilterTexels = false;

private:
    // What every triangle of one strip draws with.
    struct StripDraw;
    struct HeldOp
    {
        enum class Kind : uint8_t
        {
            Primitive,
            Blit,
            Clear,
            Rows,
        };
        Kind kind = Kind::Primitive;
        Matrix transform;
        bool plainScale = true;
        bool filterTexels = false;
        Texture* texture = nullptr;
        const Texture* current = nullptr;
        plat::Surface* textureSurface = nullptr;
        uint64_t textureGeneration = 0;
        Color material;
        float clip[4] = {};
        float offset[2] = {};
        uint32_t format = 0;
        int count = 0;
        int x = 0;
        int y = 0;
        Texture* blit = nullptr;
        plat::Surface* blitSurface = nullptr;
        uint64_t blitGeneration = 0;
        Color clear;
        RowDraw rows = nullptr;
        size_t dataAt = 0;
        size_t dataBytes = 0;

        bool SameAs(const HeldOp& o) const;
    };
    struct HeldFrame
    {
        std::vector<HeldOp> ops;
        std::vector<uint8_t> data;
    };
    class HeldHost;

    void DrawPrimitiveNow(const void* vertices, int count, uint32_t format);
    void BlitTextureNow(Texture& texture, int x, int y);
    void ClearNow(Color c);
    // Records a drawing of the open frame; true when it is held rather than done now.
    bool Hold(HeldOp op, const void* data, size_t bytes);
    void ReplayHeld();
    void TargetChanged();

    // A strip triangle's clipped polygon of n corners drawn as a fan, clamped to the triangle's box.
    void DrawFan(ClipVertex* const* polygon, int n, ClipVertex* const tri[3], const StripDraw& draw);
    // Two strip triangles whole inside the box, drawn a row of both at a time.
    void DrawStripPair(ClipVertex* const first[3], ClipVertex* const second[3], const StripDraw& draw);
    void DrawTriangleClamped(int mode, const TriangleVertex* records, void* pixels, int pitch,
                             const TextureSampler& sampler, DrawColor color, const SpanClamp& clamp);
    ClipVertex* TakePoolVertex();
    void PublishFormat();

    SoftwareHost* mHost = nullptr;
    bool mHoldFrames = true;
    bool mInFrame = false;
    bool mHolding = false;
    bool mLastKnown = false;
    bool mSkipped = false;
    HeldFrame mFrame;
    HeldFrame mLast;
    const Texture* mCurrentTexture = nullptr;
    // The pixel family of mSurfaceDesc for the cursor thread: -1 none, else a PixelFamilyId.
    std::atomic<int> mCursorFamily{-1};
};
