/*
 * Implements a rectangle's containment, overlap, clipping and random point on plain float edges.
 * The right and bottom edges are derived as x + w and y + h and lie outside, so rectangles that
 * merely touch do not intersect.
 */
#include "engine/base/Rect.h"

#include "engine/base/Random.h"

#include <algorithm>

Rect::~Rect() = default;

void Rect::Set(float px, float py, float pw, float ph)
{
    x = px;
    y = py;
    w = pw;
    h = ph;
}

bool Rect::Contains(float px, float py) const
{
    return px >= x && py >= y && px < x + w && py < y + h;
}

bool Rect::Intersects(float ox, float oy, float ow, float oh) const
{
    return !(ox + ow <= x || oy + oh <= y || ox >= x + w || oy >= y + h);
}

void Rect::Clip(const Rect& other)
{
    float left = x;
    float right = x + w;
    float top = y;
    float bottom = y + h;
    float otherRight = other.x + other.w;
    float otherBottom = other.y + other.h;

    // Clamps both edges into the other's span: x 0, w 10 against x 20, w 5 moves left and right to
    // 20, leaving w 0.
    left = std::max(left, other.x);
    right = std::max(right, other.x);
    top = std::max(top, other.y);
    bottom = std::max(bottom, other.y);

    left = std::min(left, otherRight);
    right = std::min(right, otherRight);
    top = std::min(top, otherBottom);
    bottom = std::min(bottom, otherBottom);

    x = left;
    y = top;
    w = right - left;
    h = bottom - top;
}

Point Rect::RandomPoint() const
{
    int width = static_cast<int>(w);
    int height = static_cast<int>(h);
    int dx = gRandom.Get(width, width < 0);
    int dy = gRandom.Get(height, height < 0);
    return Point(x + static_cast<float>(dx), y + static_cast<float>(dy));
}
