// The vertex list of a polygon being clipped: room for 100 vertices in place, doubling on the heap.
#pragma once

template <typename V>
class PolygonBuffer;
