// A rainbow comet running outward along a spiral from a broken lock: a textured ribbon along the curve,
// drawn between a tail and a head that sweep along it, fading during its last ticks (39 to 42 in all).
#pragma once

#include "engine/Object.h"
#include "engine/base/Point.h"
#include "game/board/TexturedRibbon.h"

class GameApp;

class Animator_SpiralTrail : public Object
{
public:
    // Only the direction of the direction vector matters.
    Animator_SpiralTrail(GameApp* app, Point centre, Point direction);
    ~Animator_SpiralTrail() override;

    void Update() override;
    void Draw() override;

    GameApp* mApp = nullptr;
    TexturedRibbon mRibbon;
    float mTail = -0.5f;
    float mHead = 0.0f;
    float mAlpha = 1.0f;
};
