// The row routines that copy one run of 32-bit ARGB source pixels into a surface row: copy, modulate,
// alpha and alpha with modulation, for each of the three layouts. Per pixel they do what the scan
// converters' modes 8, 9, 12 and 13 do. Each runs the fastest row table of the processor.
#pragma once

#include "engine/softrender/RowKernels.h"

#define MOPPLET_DECLARE_SPAN(name) void name(void* dst, const uint32_t* src, int count, DrawColor color)

MOPPLET_DECLARE_SPAN(Span32Copy);
MOPPLET_DECLARE_SPAN(Span32Modulate);
MOPPLET_DECLARE_SPAN(Span32Alpha);
MOPPLET_DECLARE_SPAN(Span32AlphaModulate);
MOPPLET_DECLARE_SPAN(Span565Copy);
MOPPLET_DECLARE_SPAN(Span565Modulate);
MOPPLET_DECLARE_SPAN(Span565Alpha);
MOPPLET_DECLARE_SPAN(Span565AlphaModulate);
MOPPLET_DECLARE_SPAN(Span555Copy);
MOPPLET_DECLARE_SPAN(Span555Modulate);
MOPPLET_DECLARE_SPAN(Span555Alpha);
MOPPLET_DECLARE_SPAN(Span555AlphaModulate);

#undef MOPPLET_DECLARE_SPAN
