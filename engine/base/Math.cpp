/*
 * Provides small geometry helpers and integer conversions that saturate where a plain cast or sum
 * would be undefined. The only state is pi, apart from the shared gRandom that RandomVector draws
 * from.
 */
#include "engine/base/Math.h"

#include "engine/base/Random.h"

#include <cmath>

namespace
{
constexpr float kDegreesToUnit = 0.0055555557f; // nearest float to 1/180
}

int WholeNumber(float v)
{
    if (v != v)
        return 0;
    // 2147483520 is the largest float below 2^31; anything beyond it must not reach the cast.
    if (v < -2147483520.0f)
        return -2147483647;
    if (v > 2147483520.0f)
        return 2147483647;
    return static_cast<int>(v);
}

int Math::NextPowerOfTwo(int n) const
{
    int p = 1;
    while (p < n && p < (1 << 30))
        p *= 2;
    return p;
}

bool Math::IsPowerOfTwo(int n) const
{
    // Clearing the lowest set bit leaves 0 for 8 & 7, but 8 for 12 & 11.
    return n > 0 && (n & (n - 1)) == 0;
}

float Math::Distance(float x1, float y1, float x2, float y2) const
{
    float dx = x2 - x1;
    float dy = y2 - y1;
    return std::sqrt(dx * dx + dy * dy);
}

bool Math::EllipsesOverlap(Point c1, Point r1, Point c2, Point r2) const
{
    // Distances are scaled by the summed radii, so shapes that just touch give 1 and do not
    // overlap.
    float qx = (c1.x - c2.x) * (1.0f / (r1.x + r2.x));
    float qy = (c1.y - c2.y) * (1.0f / (r1.y + r2.y));
    return qx * qx + qy * qy < 1.0f;
}

Point Math::AngleToVector(float degrees) const
{
    float a = degrees * pi * kDegreesToUnit;
    return Point(std::sin(a), -std::cos(a));
}

Point Math::RandomVector(float maxLength) const
{
    Point v = AngleToVector(static_cast<float>(gRandom.Get(360)));
    float length = gRandom.GetFloat() * maxLength;
    return Point(v.x * length, v.y * length);
}

int SaturatingAdd(int a, int b)
{
    const int64_t sum = static_cast<int64_t>(a) + b;
    return sum > INT32_MAX ? INT32_MAX : (sum < INT32_MIN ? INT32_MIN : static_cast<int>(sum));
}
