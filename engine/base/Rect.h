// A half-open rectangle: it covers x <= px < x + w and y <= py < y + h.
#pragma once

#include "engine/base/Point.h"

class Rect
{
public:
    Rect() = default;
    Rect(float px, float py, float pw, float ph) : x(px), y(py), w(pw), h(ph) {}
    Rect(const Rect&) = default;
    Rect& operator=(const Rect&) = default;
    virtual ~Rect();

    bool operator==(const Rect& other) const
    {
        return x == other.x && y == other.y && w == other.w && h == other.h;
    }

    void Set(float px, float py, float pw, float ph);
    bool Contains(float px, float py) const;
    // Touching edges do not count: the overlap must have positive area.
    bool Intersects(float ox, float oy, float ow, float oh) const;
    bool Intersects(const Rect& other) const { return Intersects(other.x, other.y, other.w, other.h); }
    // Intersects in place; a rectangle that misses the other collapses onto its nearest edge.
    void Clip(const Rect& other);
    // A whole-number offset inside the size, width drawn first from gRandom; a negative size gives an
    // offset of random sign.
    Point RandomPoint() const;

    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
};
