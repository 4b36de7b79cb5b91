/*
 * Holds the constant tables from which the dance paints its background gradient and places its
 * dancers' pupils.
 */
#include "game/screens/DanceColors.h"

const DanceColorTables DanceColors = {
    {
        {1.0f, 0.0f, 0.0f, 1.0f},
        {1.0f, 0.0f, 1.0f, 1.0f},
        {0.0f, 0.0f, 1.0f, 1.0f},
        {1.0f, 0.5f, 1.0f, 1.0f},
        {1.0f, 0.0f, 0.0f, 1.0f},
        {1.0f, 0.0f, 1.0f, 1.0f},
        {0.5f, 0.0f, 1.0f, 1.0f},
        {0.0f, 0.0f, 1.0f, 1.0f},
        {0.0f, 0.0f, 0.5f, 1.0f},
        {0.5f, 0.0f, 1.0f, 1.0f},
    },
};

// One row for each eye type: Dance picks a type from 0 to 3 and indexes directly, so both must
// change together.
const EyeLayout EyeLayouts[4] = {
    {4.0f, 5.0f, Point(34.0f, 60.0f), Point(53.0f, 62.0f)},
    {5.0f, 4.0f, Point(33.0f, 62.0f), Point(53.0f, 63.0f)},
    {4.0f, 4.0f, Point(34.0f, 63.0f), Point(52.0f, 62.0f)},
    {5.0f, 4.0f, Point(35.0f, 62.0f), Point(54.0f, 62.0f)},
};
