// The Trophy Room's trophies.
#pragma once

#include <cairo.h>

namespace assetgen
{

class Rng;

class TrophyArt
{
public:
    // Trophy number 1..26 of the room.
    static void DrawTrophy(cairo_t* cr, Rng& rng, int number, double w, double h);
};

} // namespace assetgen
