// The full-screen scenes: the nine level backdrops and the grounds of the title and the main menu.
#pragma once

#include <cairo.h>

namespace assetgen
{

class Rng;

class Scenery
{
public:
    // Level scenes 1..9, each its own place; the board and the panel stand in front of them.
    static void DrawLevel(cairo_t* cr, Rng& rng, int level, double w, double h);
    // A sunburst stage for the logo, which is drawn on top of it near the middle.
    static void DrawTitleGround(cairo_t* cr, Rng& rng, double w, double h);
    // A soft playroom for the menu's buttons and its description panel.
    static void DrawMenuGround(cairo_t* cr, Rng& rng, double w, double h);
    // A panelled room with a little wall shelf under each of the 26 places where a trophy stands.
    static void DrawTrophyRoom(cairo_t* cr, double w, double h);
    // The high-score hall in two layers: an opaque stage behind everything, and in front the
    // drapes and the floor, clear over the tables (187..630 across, 180..515 down).
    static void DrawHallBack(cairo_t* cr, Rng& rng, double w, double h);
    static void DrawHallFront(cairo_t* cr, double w, double h);
};

} // namespace assetgen
