// A white burst picture that fades out in 20 ticks (the cascade flash).
#pragma once

#include "engine/Object.h"
#include "engine/base/Point.h"

class GameApp;

class Animator_Burst : public Object
{
public:
    Animator_Burst(GameApp* app, Point position);
    ~Animator_Burst() override;

    void Update() override;
    void Draw() override;

    GameApp* mApp = nullptr;
    float mAlpha = 1.0f;
    Point mPosition;
    float mScale = 1.0f;
};
