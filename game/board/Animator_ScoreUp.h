// A score-up picture (a cascade count, "Combo", "Chaboom", "matched") that spins in, holds and fades
// (about 1.55 s). It is placed clear of the score numbers and score-ups already on the game screen.
#pragma once

#include "engine/Object.h"
#include "engine/base/Point.h"
#include "engine/base/Rect.h"

class GameApp;
class List;
class Sprite;

class Animator_ScoreUp : public Object
{
public:
    // Kinds 1..10 the cascade frames (above 10 as 10); -1 "Combo", -2 "Chaboom", -3 "matched".
    Animator_ScoreUp(GameApp* app, Point position, int kind);
    ~Animator_ScoreUp() override;

    void Update() override;
    void Draw() override;

    // The rectangle of the sprite centred on the position (half sizes in whole pixels); empty without one.
    static Rect SpriteRect(const Sprite* sprite, const Point& position);
    // Whether a score number or score-up other than self, among the objects of the list, overlaps the
    // rectangle with a positive area. Those without a sprite take no room.
    static bool OverlapsScoreEffect(const List& effects, const Object* self, const Rect& rect);

    GameApp* mApp = nullptr;
    float mSpin = 0.0f;
    Point mPosition;
    float mAge = 0.0f;
    float mAlpha = 1.5f;
    int32_t mKind = 0;
    // Borrowed from the application.
    Sprite* mSprite = nullptr;

private:
    // Moves the position one pixel further out at a random angle until no score effect overlaps it.
    void FindClearPlace();
};
