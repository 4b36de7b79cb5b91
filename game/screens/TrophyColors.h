// The colour tables of the trophy screens, every entry opaque: the hue wheel of the award popup's bands
// and the Trophy Room's unlock message, and the piece and light piece colours of Zen's falling pieces.
#pragma once

#include "engine/base/Color.h"

struct TrophyColorTables
{
    Color mHueWheel[10];
    Color mPieces[16];
    Color mLightPieces[16];
};

extern const TrophyColorTables TrophyColors;
