// A yellow star near a point that swells from nothing to its size and back in 36 ticks.
#pragma once

#include "engine/Object.h"
#include "engine/base/Point.h"

class GameApp;

class Animator_Star : public Object
{
public:
    // The star lands up to 59 px from the position on each axis.
    Animator_Star(GameApp* app, Point position);
    ~Animator_Star() override;

    void Update() override;
    void Draw() override;

    GameApp* mApp = nullptr;
    float mPhase = 0.0f;
    float mRotation = 0.0f;
    float mSize = 1.0f;
    Point mPosition;
};
