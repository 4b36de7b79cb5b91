// The coloured halo that pulses out of a super piece: it lives in the board's under-effects, follows its
// piece to every place the piece is drawn, and ends when its life runs out or its piece is destroyed (the
// piece's destructor sends itself to every object there).
#pragma once

#include "engine/Object.h"
#include "engine/base/Color.h"

class GameApp;
class Mopplet;

class Animator_BoomHalo : public Object
{
public:
    Animator_BoomHalo(GameApp* app, Mopplet* piece);
    ~Animator_BoomHalo() override;

    void Update() override;
    void Draw() override;
    void Notify(Object* sender) override;

    GameApp* mApp = nullptr;
    // Not owned.
    Mopplet* mPiece = nullptr;
    float mLife = 1.0f;
    float mScale = 0.25f;
    float mGrowth = 0.0f;
    Color mColor;
};
