// The creatures: the pieces' furry bodies in every pose and look, their eyes and the moods drawn over
// their faces, the Zen game's launched pieces and the quit question's sad creature.
#pragma once

#include "tools/assetgen/Manifest.h"
#include "tools/assetgen/Paint.h"

#include <cairo.h>

namespace assetgen
{

class Rng;

class CreatureArt
{
public:
    // A frame of a body strip: the grey body, the sheen laid over it (the same creature as its base
    // strip) or a rainbow body under its sheen.
    static void DrawBodyStrip(cairo_t* cr, const Asset& a, int frame, double w, double h);
    static void DrawHiliteStrip(cairo_t* cr, const Asset& a, int frame, double w, double h);
    static void DrawRainbowStrip(cairo_t* cr, const Asset& a, int frame, double w, double h);
    static void DrawNaked(cairo_t* cr, double w, double h);

    // Eyes: a pair for icons and cards, a piece's own on a cell-sized frame, and its pupils.
    static void DrawEyePair(cairo_t* cr, double w, double h, int kind);
    static void DrawCellEyes(cairo_t* cr, int kind);
    static void DrawPupil(cairo_t* cr, int frame, double w, double h);

    // The moods, drawn where the piece lays them over its face.
    static void DrawAngryEyes(cairo_t* cr);
    static void DrawSleepyLids(cairo_t* cr);
    static void DrawWince(cairo_t* cr);
    static void DrawSleepyZ(cairo_t* cr, double w, double h);
    static void DrawPuffedCheeks(cairo_t* cr, double w, double h);
    static void DrawBlush(cairo_t* cr, double w, double h);
    static void DrawReliefFace(cairo_t* cr);

    // A small coloured creature with a face centred on (cx, cy); it leaves rng where it was.
    static void DrawCreatureIcon(cairo_t* cr, Rng& rng, Rgb color, double cx, double cy, double size);
    // The program's icon, a size x size picture: a blue mopplet's round furry face with big eyes, drawn
    // for its size, so the fur and the eyes' glints show where there are pixels for them.
    static void DrawAppIcon(cairo_t* cr, double size);
    // A piece of the target preview, in the board's colour of its frame.
    static void DrawMiniPiece(cairo_t* cr, Rng& rng, int frame, double w, double h);

    // The Zen game's pieces: squeezed out of the bottle, popping open in flight, landed on the pile.
    static void DrawSqueezer(cairo_t* cr, const Asset& a, int frame, double w, double h);
    static void DrawZenPop(cairo_t* cr, const Asset& a, int frame, double w, double h);
    static void DrawZenBody(cairo_t* cr, const Asset& a, double w, double h);

    // The quit question's creature (part 0), its tears (1) or its blink (2).
    static void DrawQuitCreature(cairo_t* cr, Rng& rng, int part, double w);
};

} // namespace assetgen
