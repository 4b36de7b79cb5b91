// Rings of the screens. Animator_RetroCircle2 is a coloured ring that grows while it fades (about 1.7 s),
// taking the next of the six ring colours. Animator_TitleCircle, the title screen's ring, draws a picture
// of its own additively, stretched upward as it grows, with three stars drifting apart; it keeps its
// real-time speed while the application runs at its loading rate.
#pragma once

#include "engine/Object.h"
#include "engine/base/Color.h"
#include "engine/base/Point.h"

class GameApp;
class Sprite;

class Animator_RetroCircle2 : public Object
{
public:
    Animator_RetroCircle2(GameApp* app, Point position);
    ~Animator_RetroCircle2() override;

    // The base step: fade, grow, end at alpha 0.
    void Update() override;
    void Draw() override;

    GameApp* mApp = nullptr;
    Point mPosition;
    float mAlpha = 0.5f;
    float mAlphaStep = 0.003f;
    float mScale = 1.0f;
    float mGrowth = 0.0f;
    Color mColor;
};

class Animator_TitleCircle : public Animator_RetroCircle2
{
public:
    Animator_TitleCircle(GameApp* app, Sprite* sprite, Point position);
    ~Animator_TitleCircle() override;

    void Update() override;
    void Draw() override;

    // Borrowed.
    Sprite* mSprite = nullptr;
    Point mStarOffsets[3];
    float mSpread = 1.0f;
};
