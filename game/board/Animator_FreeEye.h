// A pair of eyes jumping out of the bottle's neck and flying off over the top of the screen. A waiting
// eye (a hint's) vanishes when its start delay ends on an empty bottle; with the restore flag it takes a
// move back (the game screen's last score state) as it sets off.
#pragma once

#include "engine/Object.h"
#include "engine/base/Point.h"

class GameApp;
class GameInterface;

class Animator_FreeEye : public Object
{
public:
    Animator_FreeEye(GameInterface* owner, bool restore);
    ~Animator_FreeEye() override;

    void Update() override;
    void Draw() override;

    GameInterface* mOwner = nullptr;
    GameApp* mApp = nullptr;
    int32_t mEyeKind = 0;
    int32_t mPupilKind = 0;
    Point mPosition;
    Point mPrevious;
    Point mVelocity;
    float mLookAngle = 0.0f;
    float mLookAmount = 1.0f;
    bool mRestore = false;
    int32_t mStartDelay = 0;
    bool mWaiting = true;
};
