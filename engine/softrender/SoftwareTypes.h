// The value records the software renderer passes between its clipper, scan converters and span blitters.
#pragma once

#include <cstdint>

// A vertex after the viewport mapping: position in display pixels, texture coordinates as fractions of
// the texture surface (outside 0..1 they repeat), colour as 32-bit ARGB.
struct ClipVertex
{
    float x = 0.0f;
    float y = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
    uint32_t color = 0xFFFFFFFF;
};

// A scan converter's vertex: position in 16.16 display pixels, colour channels in 8.16, texture
// coordinates in 16.16 texels.
struct TriangleVertex
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t a = 0;
    int32_t r = 0;
    int32_t g = 0;
    int32_t b = 0;
    int32_t u = 0;
    int32_t v = 0;
};

// The bound texture as the converters address it: a row is 2^(16 - shift) texels, and the masks keep the
// whole part of a 16.16 coordinate modulo the texture's width and height.
struct TextureSampler
{
    const uint32_t* texels = nullptr;
    int32_t shift = 16;
    int32_t uMask = 0;
    int32_t vMask = 0;
    // The texel columns and rows a filtered fetch blends from (the picture's own, inclusive): a texel at
    // its edge is not blended with its neighbour beyond, which belongs to another picture or to none.
    int32_t minColumn = 0;
    int32_t maxColumn = 0;
    int32_t minRow = 0;
    int32_t maxRow = 0;
};

// The three surface layouts the renderer draws, in table order.
enum class PixelFamilyId
{
    Family32,
    Family565,
    Family555,
};

// The draw colour as bytes.
struct DrawColor
{
    int32_t a = 255;
    int32_t r = 255;
    int32_t g = 255;
    int32_t b = 255;
};

// Columns [minCol, endCol) and rows [minRow, endRow) a converter may write; it also keeps to its own
// triangle's bounding box, so a near-horizontal sliver whose slopes wrap stays inside.
struct SpanClamp
{
    int32_t minCol = INT32_MIN;
    int32_t endCol = INT32_MAX;
    int32_t minRow = INT32_MIN;
    int32_t endRow = INT32_MAX;
};
