// A bubble rising in the bottle (the level bar) along one curve shared by all bubbles, mirrored and
// squeezed to its own width: blue inside the liquid, white above it, it pops with a sound once at the
// surface and escapes through the neck only while the cork is far away. It reads the game screen's
// liquid surface and cork offset every tick, and lives in the screen's mAmbientEffects.
#pragma once

#include "engine/Object.h"
#include "engine/base/Spline.h"

class GameApp;
class GameInterface;

// The bubbles' curve: x from the bottle's centre line, y on the screen, bottom to the top of the neck.
// Empty until the first bubble fills it; it keeps no reference to any other global.
extern Spline gPathStarPath;

class Animator_PathStar : public Object
{
public:
    // The bottle's centre line on the screen.
    static constexpr float kBottleCentreX = 116.0f;

    Animator_PathStar(GameApp* app, GameInterface* owner);
    ~Animator_PathStar() override;

    void Update() override;
    void Draw() override;

    GameApp* mApp = nullptr;
    GameInterface* mOwner = nullptr;
    // -1..1 (half that while the bottle is still).
    float mWidthFactor = 0.0f;
    float mRotation = 0.0f;
    float mSize = 1.0f;
    float mSpin = 0.0f;
    float mSpeed = 1.0f;
    float mT = 0.0f;
    float mAlpha = 0.0f;
    // The y it was last drawn at (written by Draw).
    float mLastY = 9999.0f;
    bool mArmed = false;
    // Set for the one frame drawn at twice the size after the pop (cleared by Draw).
    bool mPopFrame = false;
    bool mShaking = false;

private:
    bool AboveSurface() const;
};
