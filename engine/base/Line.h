// A pair of points: a ribbon cross-section's two edges, a hint's from and to cells.
#pragma once

#include "engine/base/Point.h"

class Line
{
public:
    Line() = default;
    Line(const Point& from, const Point& to) : first(from), second(to) {}
    Line(const Line&) = default;
    Line& operator=(const Line&) = default;
    virtual ~Line() = default;

    Point first;
    Point second;
};
