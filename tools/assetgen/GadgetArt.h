// The interface's pieces: buttons, boxes, panels, titles, digits, bars, sliders, arrows and cursors.
#pragma once

#include "tools/assetgen/Manifest.h"
#include "tools/assetgen/Paint.h"

#include <cairo.h>
#include <string>

namespace assetgen
{

class Rng;

class GadgetArt
{
public:
    // Frames: normal, hover, pressed, disabled.
    static void DrawButton(cairo_t* cr, const Asset& a, int frame, double w, double h);
    static void DrawArrowButton(cairo_t* cr, const Asset& a, int frame, double w, double h);
    static void DrawCheckbox(cairo_t* cr, int frame, double w, double h);
    static void DrawCheck(cairo_t* cr, Rgb color, double w, double h);
    static void DrawStarButton(cairo_t* cr, int frame, double w, double h);

    // A panel, or for "display" the options' resolution list.
    static void DrawPanelPicture(cairo_t* cr, const Asset& a, Rgb color, double w, double h);
    static void DrawDialogBox(cairo_t* cr, const Asset& a, double w, double h);
    static void DrawListBox(cairo_t* cr, Rgb base);
    static void DrawNoMovesSign(cairo_t* cr, const Asset& a, double w, double h);
    static void DrawModeCard(cairo_t* cr, Rng& rng, const Asset& a, Rgb color, double w, double h);

    static void DrawTitle(cairo_t* cr, const std::string& text, Rgb base, double w, double h);
    // The title of the label, or for "menucontext" the main menu's line of its frame.
    static void DrawTitlePicture(cairo_t* cr, const Asset& a, int frame, Rgb color, double w, double h);
    static void DrawModeTitle(cairo_t* cr, int frame, double w, double h);
    // The puzzle screen's caption over the target preview: "Match this!" over an arrow that points down
    // at the preview, the arrow bobbing and a glow behind the words swelling from frame to frame.
    static void DrawMatchThis(cairo_t* cr, int frame, int frames, Rgb color, double w, double h);
    // The ten digits side by side, plain or outlined.
    static void DrawDigitStrip(cairo_t* cr, const Asset& a, Rgb color, double w, double h);
    static void DrawScoreUp(cairo_t* cr, const Asset& a, int frame, double w, double h);

    static void DrawSliderBar(cairo_t* cr, double w, double h);
    static void DrawSliderThumb(cairo_t* cr, double w, double h);
    static void DrawSpeedBar(cairo_t* cr, double w, double h);
    static void DrawSpeedBarOverlay(cairo_t* cr, double w, double h);
    static void DrawLoadBar(cairo_t* cr, double w, double h);

    static void DrawArrow(cairo_t* cr, const Asset& a, int frame, double w, double h);
    static void DrawCursor(cairo_t* cr, const Asset& a, int frame, double w, double h);
    // The symbols that tell the pieces' colours apart without colour, one a frame.
    static void DrawColorblindSymbol(cairo_t* cr, int frame, double w, double h);
    static void DrawLock(cairo_t* cr, double w, double h);
};

} // namespace assetgen
