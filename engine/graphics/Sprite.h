// The engine's drawable picture: one texture (or a mosaic of them for large pictures in hardware mode),
// a ready-made quad per texture and a material. Drawn centred through a transform, so plain, centred,
// rotated and scaled drawing share one path. In safe mode pictures are shrunk to the 640 x 480 device
// when uploaded; a software-only sprite lives in a system-memory surface and is blitted. The opaque runs
// of the picture (spans) serve the program-drawn cursor.
#pragma once

#include "engine/base/List.h"
#include "engine/base/Matrix.h"
#include "engine/base/Point.h"
#include "engine/base/Rect.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/VertexBuffer.h"

#include <cstdint>

class Image;
class Texture;

struct SpriteTile
{
    Texture* mTexture = nullptr;
    // x, y, width, height in the sprite's logical space.
    Rect mPosition;
    // Corner form.
    Rect mTexRect;
};

// One run of pixels in one row.
struct SpriteSpan
{
    uint8_t mOpaque = 0;
    int32_t mCount = 0;
    // Column and row within the sprite's part of the texture.
    float mX = 0.0f;
    float mY = 0.0f;
    // Byte offset of the first pixel in the locked texture surface.
    int32_t mSourceOffset = 0;
};

class Sprite
{
public:
    Sprite();
    // Shares the texture (font glyphs): the region is in texels.
    Sprite(Texture* texture, const Rect& region);
    Sprite(const Image& image, const Rect& region);
    virtual ~Sprite();
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;

    // Called at the start of every draw.
    virtual void Prepare() {}

    void Free();
    void Load(const char* name);
    void LoadSoftware(const char* name);
    bool UseSoftwareInSafeMode();
    void SetImage(const Image* image);
    void SetImage(const Image& image) { SetImage(&image); }
    void SetImageRegion(const Image& image, const Rect& region);

    void Upload();
    void BuildQuads();
    void BuildSpans();
    float GetAlphaAt(float x, float y);

    void DrawTransformed(const Matrix& matrix);
    // Safe mode: copies the opaque runs unscaled with the top-left texel at display pixel (x, y), clipped
    // like the triangles; the material must be bound.
    void DrawSpans(int x, int y);
    // Where DrawSpans goes for the bound transform at plain scale: where it provably puts the triangles'
    // own pixels and texels (one texel per pixel on both axes, nothing clipped, the same blending), and
    // where the triangles would rescale the picture by a texel or more, which the rows never do. A sprite
    // with shifted copies gives the copy to draw in step (0 is the sprite itself).
    bool SpanPlacement(int& x, int& y, int* step = nullptr) const;
    void Draw(float x, float y);
    void DrawCentered(float x, float y);
    void DrawCentered(const Point& p) { DrawCentered(p.x, p.y); }
    void DrawRotated(float x, float y, float degrees, float scale = 1.0f);
    void DrawClippedX(float x, float y, float fraction, int direction);
    void DrawClippedY(float x, float y, float fraction, int direction);

    bool IsReady() const { return mReady; }
    bool IsMosaic() const { return mTiles.mCount > 0; }

    bool mReady = false;
    uint8_t* mAlphaMap = nullptr;
    int32_t mAlphaMapWidth = 0;
    int32_t mAlphaMapHeight = 0;
    Image* mSource = nullptr;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    bool mSharedTexture = false;
    Texture* mTexture = nullptr;
    Rect mUV{0.0f, 0.0f, 1.0f, 1.0f};
    List mTiles;
    VertexBuffer mQuads;
    Material mMaterial;
    bool mSoftwareOnly = false;
    List mSpans;
    bool mPrescaled = false;
    // Safe mode, drawn upright at the plain scale: by its rows, its top-left corner on the display pixel
    // nearest to where it is placed (glyphs: every letter of a line lands on its pen alike, wherever the
    // line lies on the display).
    bool mWholePixels = false;
    // Safe mode, a whole-pixel sprite's picture again with its left edge moved right by 1 to 4 fifths of a
    // display pixel (owned; glyphs have them): the sprite is drawn from the copy nearest to where its
    // corner falls between two pixels, as the 3D device would place its texels. Fifths, because the
    // display shrinks 800 x 600 by four fifths: every whole logical position lands on one.
    static constexpr int kSubPixelSteps = 5;
    Sprite* mShifted[kSubPixelSteps - 1] = {};
    // Safe mode, drawn through a scale or a turn: its texels filtered as the 3D device filters them (a
    // picture shown many times its size, whose edges would otherwise step texel by texel).
    bool mFilterInSafeMode = false;

private:
    void ResetMaterial();
    void FreeSpans();
    void BuildAlphaMap();
};
