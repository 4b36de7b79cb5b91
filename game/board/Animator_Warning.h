// Banners that fade in and out once while they grow: the speed warning (turning from red to yellow),
// and Animator_RaruduLevelup, the Vaze Rarudu level banner in its tint, which keeps the base's type name.
#pragma once

#include "engine/Object.h"
#include "engine/base/Color.h"

class GameApp;

class Animator_Warning : public Object
{
public:
    explicit Animator_Warning(GameApp* app);
    ~Animator_Warning() override;

    void Update() override;
    void Draw() override;

    GameApp* mApp = nullptr;
    // Degrees; the banner ends at 180.
    float mPhase = 0.0f;
    float mScale = 0.8f;
    float mGreen = 0.0f;
};

class Animator_RaruduLevelup : public Animator_Warning
{
public:
    Animator_RaruduLevelup(GameApp* app, const Color& tint);
    ~Animator_RaruduLevelup() override;

    void Update() override;
    void Draw() override;

    Color mTint;
};
