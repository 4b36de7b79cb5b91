// A coloured ring of the screens that fades out in 100 ticks without growing, taking the next of the six
// ring colours.
#pragma once

#include "engine/Object.h"
#include "engine/base/Color.h"
#include "engine/base/Point.h"

class GameApp;

class Animator_RetroCircle : public Object
{
public:
    Animator_RetroCircle(GameApp* app, Point position);
    ~Animator_RetroCircle() override;

    void Update() override;
    void Draw() override;

    GameApp* mApp = nullptr;
    Point mPosition;
    float mAlpha = 0.5f;
    Color mColor;
};
