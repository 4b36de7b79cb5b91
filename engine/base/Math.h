// The engine's value of pi and a few geometry routines, all used through gMath.
#pragma once

#include "engine/base/Point.h"

#include <bit>
#include <cstdint>

class Math
{
public:
    // One unit in the last place below the float nearest to pi; the engine uses this value everywhere.
    float pi = std::bit_cast<float>(uint32_t{0x40490FDA});

    // The smallest power of two >= n (1 for n <= 1); stops at 2^30, the largest an int holds.
    int NextPowerOfTwo(int n) const;
    bool IsPowerOfTwo(int n) const;
    float Distance(float x1, float y1, float x2, float y2) const;
    // c = centres, r = radii.
    bool EllipsesOverlap(Point c1, Point r1, Point c2, Point r2) const;
    // 0 degrees points up, 90 right, 180 down.
    Point AngleToVector(float degrees) const;
    // A whole-degree direction, then a length up to maxLength, both from gRandom in that order.
    Point RandomVector(float maxLength) const;
};

extern Math gMath;

// A float truncated toward zero to an int, saturating at the int range; NaN gives 0.
int WholeNumber(float v);
// a + b held at the int range instead of overflowing (counters and scores taken from files may be anywhere).
int SaturatingAdd(int a, int b);
