// A tinted puff of fur that waits 17 ticks, then rocks, sinks and fades over 1.7 to 2 seconds.
#pragma once

#include "engine/Object.h"
#include "engine/base/Color.h"
#include "engine/base/Point.h"

class GameApp;

class Animator_Fuzz : public Object
{
public:
    Animator_Fuzz(GameApp* app, Point position, const Color& tint);
    ~Animator_Fuzz() override;

    void Update() override;
    void Draw() override;

    GameApp* mApp = nullptr;
    Point mPosition;
    // Pixels a tick downwards.
    float mDrift = 0.1f;
    float mAlpha = 1.0f;
    float mFade = 0.005f;
    float mRocking = 0.0f;
    float mPhase = 0.0f;
    Color mTint;
    // Creators may set 0.
    int32_t mStartDelay = 17;
};
