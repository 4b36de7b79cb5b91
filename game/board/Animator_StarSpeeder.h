// A yellow star flying along an angle from far out along it, fading over 60 to 120 ticks; with gravity
// it curves downward.
#pragma once

#include "engine/Object.h"
#include "engine/base/Point.h"

class GameApp;

class Animator_StarSpeeder : public Object
{
public:
    // The star starts 150 to 1043 px out along the angle (degrees, 0 up).
    Animator_StarSpeeder(GameApp* app, Point position, float angle);
    ~Animator_StarSpeeder() override;

    void Update() override;
    void Draw() override;

    GameApp* mApp = nullptr;
    float mAlpha = 2.0f;
    float mFade = 0.0f;
    float mSize = 1.0f;
    float mRotation = 0.0f;
    Point mPosition;
    Point mVelocity;
    // Adds 0.1 to the vertical velocity every tick.
    bool mGravity = false;
};
