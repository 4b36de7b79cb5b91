// A sprite that shrinks away in 15 ticks, in the colour current when it is drawn (the bonus mode's
// popped pieces).
#pragma once

#include "engine/Object.h"
#include "engine/base/Point.h"

class Sprite;

class Animator_SpriteFade : public Object
{
public:
    // The sprite is borrowed.
    Animator_SpriteFade(Sprite* sprite, Point position);
    ~Animator_SpriteFade() override;

    void Update() override;
    void Draw() override;

    Sprite* mSprite = nullptr;
    Point mPosition;
    float mSize = 1.0f;
    float mStep = 0.07f;
};
