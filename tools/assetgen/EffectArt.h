// Light and motion: glows, stars, sparkles, rings, rainbows, bursts and the tufts of a popped piece.
#pragma once

#include "tools/assetgen/Manifest.h"
#include "tools/assetgen/Paint.h"

#include <cairo.h>

namespace assetgen
{

class Rng;

class EffectArt
{
public:
    // A soft round glow filling w x h, strength its centre's alpha.
    static void DrawGlow(cairo_t* cr, Rgb c, double w, double h, double strength);
    // The glow pictures: a round stage ("disc"), a light flash ("light") or a steady glow.
    static void DrawGlowPicture(cairo_t* cr, const Asset& a, Rgb color, double w, double h);
    static void DrawStar(cairo_t* cr, Rgb c, double w, double h, double rot);
    // A star, or for "ring" a pale one under the high score's caption.
    static void DrawStarPicture(cairo_t* cr, const Asset& a, Rgb color, double w, double h);
    static void DrawTransitionStar(cairo_t* cr, bool hole, double w, double h);
    static void DrawSparkle(cairo_t* cr, Rgb c, double w, double h);
    static void DrawGem(cairo_t* cr, Rgb c, double w, double h);
    // A gem in the piece colour of its frame, in its glow.
    static void DrawGlimmer(cairo_t* cr, int frame, double w, double h);
    static void DrawRing(cairo_t* cr, const Asset& a, double w, double h);
    static void DrawRainbowArc(cairo_t* cr, const Asset& a, double w, double h);
    static void DrawBurst(cairo_t* cr, const Asset& a, Rng& rng, int frame, double w, double h);
    static void DrawSplode(cairo_t* cr, Rng& rng, int frame, int frames, double w, double h);
    static void DrawSpiral(cairo_t* cr, const Asset& a, double w, double h);
    static void DrawFuzz(cairo_t* cr, Rng& rng, double w, double h);
    static void DrawDot(cairo_t* cr, Rgb color, double w, double h);
    // A soft halo of rays; the menu turns it slowly behind each mode button.
    static void DrawRayHalo(cairo_t* cr, double w, double h);
};

} // namespace assetgen
