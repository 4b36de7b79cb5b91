// The 26 trophies: their titles and descriptions, and where each picture stands in the Trophy Room (its
// top-left corner in the 800 x 600 space). Trophy n is entry n - 1 of both tables and frame n - 1 of the
// room's trophy strip.
#pragma once

#include "engine/base/String.h"

struct TrophyText
{
    const char* title;
    const char* description;
};

struct TrophyPlace
{
    float x;
    float y;
};

constexpr int kTrophyCount = 26;

extern const TrophyText TrophyTable[kTrophyCount];
extern const TrophyPlace TrophyPositions[kTrophyCount];

// The value an award stores under "T%d": "Received <date> at <time>", today and now unless given
// (month 1..12; hour 0..23).
String TrophyReceivedText(int month = -1, int day = -1, int year = -1, int hour = -1, int minute = -1);
