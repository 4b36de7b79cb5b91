// The triangle scan converters: one per drawing mode and surface layout. Each fills one clipped triangle
// given in fixed point into locked pixel memory with the top-left fill rule (pixel centres on whole
// coordinates), interpolating colour (modes 2, 3) or texture coordinates (modes 8, 9, 12, 13).
// Modes 10, 11, 14 and 15 are never requested; their converters draw as 8, 9, 12 and 13. Modes 12 and 13
// plus kFilteredMode blend the four texels around each sample (bilinear), as the 3D device filters.
#pragma once

#include "engine/softrender/RowKernels.h"
#include "engine/softrender/SoftwareTypes.h"

using TriangleConverter = void (*)(const TriangleVertex* records, void* pixels, int pitch,
                                   const TextureSampler& sampler, DrawColor color);
// The same with an explicit clamp box (the plain converters clamp to the triangle's own box only) and
// the row table that draws the rows; null rows draw pixel by pixel, the reference every table matches.
// The plain converters draw with ActiveRows.
using ClampedTriangleConverter = void (*)(const TriangleVertex* records, void* pixels, int pitch,
                                          const TextureSampler& sampler, DrawColor color,
                                          const SpanClamp& clamp, const RowKernels* rows);

// Two triangles with their clamp boxes giving the pixels of the first one converted, then the second: the
// two halves of a quad walked together, a row of both at a time.
using ClampedPairConverter = void (*)(const TriangleVertex* first, const SpanClamp& firstClamp,
                                      const TriangleVertex* second, const SpanClamp& secondClamp,
                                      void* pixels, int pitch, const TextureSampler& sampler, DrawColor color,
                                      const RowKernels* rows);

// Added to a texel-alpha mode (12 or 13): the texels are filtered.
constexpr int kFilteredMode = 16;

// mode 0..15 as the device composes it; TriangleNone where a mode draws nothing. The clamped and pair
// converters also take 28 and 29, the filtered texel-alpha modes.
TriangleConverter TriangleConverterFor(PixelFamilyId family, int mode);
ClampedTriangleConverter ClampedTriangleConverterFor(PixelFamilyId family, int mode);
ClampedPairConverter ClampedPairConverterFor(PixelFamilyId family, int mode);

#define MOPPLET_DECLARE_TRIANGLE(name)                                                                       \
    void name(const TriangleVertex* records, void* pixels, int pitch, const TextureSampler& sampler,         \
              DrawColor color)

MOPPLET_DECLARE_TRIANGLE(TriangleNone);
MOPPLET_DECLARE_TRIANGLE(Triangle32Colored);
MOPPLET_DECLARE_TRIANGLE(Triangle32ColoredModulated);
MOPPLET_DECLARE_TRIANGLE(Triangle32Textured);
MOPPLET_DECLARE_TRIANGLE(Triangle32TexturedModulated);
MOPPLET_DECLARE_TRIANGLE(Triangle32TexturedColored);
MOPPLET_DECLARE_TRIANGLE(Triangle32TexturedColoredModulated);
MOPPLET_DECLARE_TRIANGLE(Triangle32TexturedAlpha);
MOPPLET_DECLARE_TRIANGLE(Triangle32TexturedAlphaModulated);
MOPPLET_DECLARE_TRIANGLE(Triangle32TexturedAlphaColored);
MOPPLET_DECLARE_TRIANGLE(Triangle32TexturedAlphaColoredModulated);
MOPPLET_DECLARE_TRIANGLE(Triangle565Colored);
MOPPLET_DECLARE_TRIANGLE(Triangle565ColoredModulated);
MOPPLET_DECLARE_TRIANGLE(Triangle565Textured);
MOPPLET_DECLARE_TRIANGLE(Triangle565TexturedModulated);
MOPPLET_DECLARE_TRIANGLE(Triangle565TexturedColored);
MOPPLET_DECLARE_TRIANGLE(Triangle565TexturedColoredModulated);
MOPPLET_DECLARE_TRIANGLE(Triangle565TexturedAlpha);
MOPPLET_DECLARE_TRIANGLE(Triangle565TexturedAlphaModulated);
MOPPLET_DECLARE_TRIANGLE(Triangle565TexturedAlphaColored);
MOPPLET_DECLARE_TRIANGLE(Triangle565TexturedAlphaColoredModulated);
MOPPLET_DECLARE_TRIANGLE(Triangle555Colored);
MOPPLET_DECLARE_TRIANGLE(Triangle555ColoredModulated);
MOPPLET_DECLARE_TRIANGLE(Triangle555Textured);
MOPPLET_DECLARE_TRIANGLE(Triangle555TexturedModulated);
MOPPLET_DECLARE_TRIANGLE(Triangle555TexturedColored);
MOPPLET_DECLARE_TRIANGLE(Triangle555TexturedColoredModulated);
MOPPLET_DECLARE_TRIANGLE(Triangle555TexturedAlpha);
MOPPLET_DECLARE_TRIANGLE(Triangle555TexturedAlphaModulated);
MOPPLET_DECLARE_TRIANGLE(Triangle555TexturedAlphaColored);
MOPPLET_DECLARE_TRIANGLE(Triangle555TexturedAlphaColoredModulated);

#undef MOPPLET_DECLARE_TRIANGLE
