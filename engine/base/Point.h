// A 2-D point or vector in logical screen coordinates (y grows downwards).
#pragma once

#include <cmath>

class Point
{
public:
    Point() = default;
    Point(float px, float py) : x(px), y(py) {}

    bool operator==(const Point& other) const { return x == other.x && y == other.y; }

    float Length() const
    {
        float s = x * x + y * y;
        return s <= 0.0f ? 0.0f : std::sqrt(s);
    }

    // A point of length 0 has no direction and stays where it is.
    void SetLength(float length)
    {
        float current = Length();
        if (current == 0.0f)
            return;
        float factor = length / current;
        x *= factor;
        y *= factor;
    }

    float x = 0.0f;
    float y = 0.0f;
};
