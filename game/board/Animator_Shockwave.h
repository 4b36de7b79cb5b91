// The expanding ring of a popped piece (12 to 17 ticks), and Animator_RainbowShockwave, the rainbow ring of
// a super explosion that starts small and grows slower (18 to 25 ticks) under the base's type name.
// Creators may change alpha, fade, scale and growth after construction.
#pragma once

#include "engine/Object.h"
#include "engine/base/Point.h"

class GameApp;
class Sprite;

class Animator_Shockwave : public Object
{
public:
    Animator_Shockwave(GameApp* app, Point position);
    ~Animator_Shockwave() override;

    void Update() override;
    void Draw() override;

    Point mPosition;
    // Drawn at most opaque: an alpha set above 1 holds the ring opaque for longer.
    float mAlpha = 1.0f;
    float mFade = 0.06f;
    float mScale = 1.0f;
    float mGrowth = 0.1f;
    GameApp* mApp = nullptr;

protected:
    void DrawRing(Sprite* sprite);
};

class Animator_RainbowShockwave : public Animator_Shockwave
{
public:
    Animator_RainbowShockwave(GameApp* app, Point position);
    ~Animator_RainbowShockwave() override;

    void Draw() override;
};
