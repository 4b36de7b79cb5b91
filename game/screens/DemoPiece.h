// One piece of the how-to-play board: a plain record that the demonstration copies whole as pieces
// fall, land and move with their line.
#pragma once

#include "engine/base/Point.h"

struct DemoPiece
{
    // 0 to 8: the row of the screen's colour tables.
    int mColor = 0;
    // Drawn and part of the board.
    bool mPresent = false;
    // Frame of the eye strip and row of the eye table (0 to 3).
    int mEyes = 0;
    // Frame of the pupil strip (0 to 5).
    int mPupils = 0;
    // Degrees, 0 up, 90 right.
    float mLookAngle = 0.0f;
    // How far the face is lifted, 0 to 0.5; grows while it differs from mRaiseTarget.
    float mRaise = 0.0f;
    float mRaiseTarget = 0.0f;
    float mShake = 0.0f;
    // Where its dragged line has carried it.
    Point mDragOffset;
    // A falling piece's screen position, speed downwards and the y it lands at.
    Point mFallPos;
    float mFallSpeed = 0.0f;
    float mLandY = 0.0f;
};
