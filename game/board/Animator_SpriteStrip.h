// Plays the frames of a sprite strip once at a position, tinted and scaled as its creator sets.
#pragma once

#include "engine/Object.h"
#include "engine/base/Color.h"
#include "engine/base/Point.h"

class GameApp;
class SpriteStrip;

class Animator_SpriteStrip : public Object
{
public:
    // The strip is borrowed; an on-demand strip loads its frames here.
    Animator_SpriteStrip(GameApp* app, Point position, SpriteStrip* strip, float frameStep);
    ~Animator_SpriteStrip() override;

    void Update() override;
    void Draw() override;

    GameApp* mApp = nullptr;
    SpriteStrip* mStrip = nullptr;
    Point mPosition;
    float mFrame = 0.0f;
    float mFrameStep = 1.0f;
    Color mTint{1.0f, 1.0f, 1.0f, 1.0f};
    float mScale = 1.0f;
};
