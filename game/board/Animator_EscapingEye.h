// The eyes a popped piece leaves behind: they fly a curved path up over the board and down into the
// bottle (the level bar), their pupils looking where they fly, and on deletion deliver their amount to
// the bar. A bonus eye (a big group's) shows a glare, drops small stars and delivers ten times as much;
// a rainbow piece's eye trails rainbow particles beneath the other effects.
//
// The delivery runs game logic from the destructor, inside the game screen's effect manager's pass (the
// level may complete); the manager's loops keep their place while objects are added and removed. The eye
// holds one use of the application's chirp loop while it lives.
#pragma once

#include "engine/Object.h"
#include "engine/base/Color.h"
#include "engine/base/Point.h"
#include "engine/base/Spline.h"
#include "engine/base/ToggleTimer.h"

class GameApp;
class GameInterface;
class Mopplet;

class Animator_EscapingEye : public Object
{
public:
    // Where the flight ends, in the bottle.
    static constexpr float kBottleX = 113.0f;
    static constexpr float kBottleY = 319.0f;

    Animator_EscapingEye(GameInterface* owner, Point position, Mopplet* piece, int amount);
    ~Animator_EscapingEye() override;

    void Update() override;
    void Draw() override;

    GameApp* mApp = nullptr;
    GameInterface* mOwner = nullptr;
    int32_t mEyeKind = 0;
    int32_t mPupilKind = 0;
    float mT = 0.0f;
    Spline mPath;
    Point mPosition;
    Point mPrevious;
    // Path units a tick.
    float mSpeed = 0.027f;
    float mLookAngle = 0.0f;
    float mLookAmount = 0.0f;
    bool mBlinking = false;
    int32_t mBlinkTicks = 0;
    ToggleTimer mBlinkToggle;
    Color mEyeColor;
    int32_t mAmount = 1;
    bool mBonus = false;
    float mGlareAlpha = 0.0f;
    int32_t mStarCountdown = 0;
    bool mTrail = false;
};
