// A short light flash: it swells and fades over 90 ticks while it turns slowly and drifts to a stop.
// Made without a position it takes the next of seventeen places round the board's frame; creators
// usually replace the position, set a velocity or dim it.
#pragma once

#include "engine/Object.h"
#include "engine/base/Color.h"
#include "engine/base/Point.h"

class GameApp;

class Animator_Light : public Object
{
public:
    explicit Animator_Light(GameApp* app);
    ~Animator_Light() override;

    void Update() override;
    void Draw() override;

    // The places round the board's frame, in the order successive lights take them.
    static constexpr int kBorderPlaces = 17;
    static const Point kBorderPositions[kBorderPlaces];

    GameApp* mApp = nullptr;
    Point mPosition;
    // Pixels a tick; shrinks by 0.95 a tick.
    Point mVelocity;
    float mSpin = 0.0f;
    // Degrees; the light ends at 180.
    float mPhase = 0.0f;
    float mBrightness = 1.0f;
    Color mTint;
};
