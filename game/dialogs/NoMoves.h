// The board is stuck: a sign with the scrambles held flies in on a curve. With a scramble left a button
// rises and spends one (the sign slides away and the board is scrambled); with none the game ends after a
// short wait. In Zen nothing shows: the board is scrambled at once.
#pragma once

#include "engine/ObjectManager.h"
#include "engine/base/Point.h"
#include "engine/base/Spline.h"
#include "engine/gui/Button.h"
#include "engine/gui/Gadget.h"

#include <cstdint>

class GameApp;
class GameInterface;
class IOBuffer;

// What a saved game keeps of an open no-moves popup: 44 bytes.
struct NoMovesRecord
{
    static constexpr int kSize = 44;

    Point signPos;
    Point buttonPos;
    float pathT = 0.0f;
    int32_t ringTimer = 0;
    float buttonTop = 0.0f;
    int32_t state = 0;
    int32_t timer = 0;
    int32_t slideOut = 0;
    float alpha = 1.0f;

    void Write(IOBuffer& buffer) const;
    // False when the buffer ran short or a value is one no open popup can hold.
    bool Read(IOBuffer& buffer);
    bool IsValid() const;
};

class NoMoves : public Gadget
{
public:
    static constexpr int kLastState = 8;

    explicit NoMoves(GameInterface* screen);
    ~NoMoves() override;

    void Update() override;
    void Draw() override;
    void Notify(Object* sender) override;
    void Kill() override;
    bool HitTest(int x, int y) override;

    void SaveState(IOBuffer& buffer) const;
    // Reads and checks the record; nothing changes when it fails.
    bool LoadState(IOBuffer& buffer);
    NoMovesRecord Record() const;
    void Apply(const NoMovesRecord& record);

    GameApp* mApp = nullptr;
    GameInterface* mScreen = nullptr;
    Point mSignPos;
    Point mButtonPos;
    Spline mPath;
    float mPathT = 0.0f;
    ObjectManager mEffects;
    int32_t mRingTimer = 0;
    Button mScrambleButton;
    int32_t mState = 0;
    int32_t mTimer = 0;
    int32_t mSlideOut = 0;
    float mWobble = 0.0f;
    float mAlpha = 1.0f;
    bool mNoScramblesLeft = false;
    int32_t mGameOverDelay = 100;
    int32_t mStartDelay = 100;

private:
    void EndGame();
};
