// The dancers' colours (body and highlight by piece colour, the gradient's colours by phase) and the
// eye layout by eye type that the dancers and Zen's falling pieces share.
#pragma once

#include "engine/base/Color.h"
#include "engine/base/Point.h"
#include "game/screens/TrophyColors.h"

struct DanceColorTables
{
    // A dancer's body and highlight are the trophy screens' piece colours 0 to 7.
    const Color& Body(int colour) const { return TrophyColors.mPieces[colour]; }
    const Color& Highlight(int colour) const { return TrophyColors.mLightPieces[colour]; }
    Color mBackground[10];
};

extern const DanceColorTables DanceColors;

// In the eye strip's picture units: how far each pupil may look, and the two sockets.
struct EyeLayout
{
    float mTravelLeft;
    float mTravelRight;
    Point mLeftSocket;
    Point mRightSocket;
};

extern const EyeLayout EyeLayouts[4];
