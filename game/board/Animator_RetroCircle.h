// A coloured ring of the screens that fades out in 100 ticks without growing, taking the next of the six
// ring colours.
#pragma once

#include "engine/Color.h"
#include "engine/Object.h"
#include "engine/Point.h"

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
