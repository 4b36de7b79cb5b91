// The Trophy Room's trophies.
#pragma once

#include <cairo.h>

namespace assetgen
{

class Rng;

class TrophyArt
{
public:
    // The top-left corners of the trophies' 96-pixel pictures in the room, trophy n at n - 1; three stand
    // partly off the left edge.
    static const int kPlaces[26][2];

    // Where the room's strip draws a trophy inside its frame: moved right by dx and made smaller by scale
    // about the foot of its plinth, so that a trophy on a shelf the screen's edge cuts stands whole
    // inside the screen. Every other trophy stands in the middle of its frame at its full size.
    struct Stand
    {
        double dx = 0;
        double scale = 1;
    };
    static Stand StandOf(int number);
    // The middle of the shelf under trophy n, across the room.
    static double ShelfCentreX(int number);

    // Trophy number 1..26 of the room: centred in its picture, or, onShelf, as the strip stands it.
    static void DrawTrophy(cairo_t* cr, Rng& rng, int number, double w, double h, bool onShelf = false);
};

} // namespace assetgen
