// The end of a level in the Classic, Speed and bonus games: the last eyes reach the bottle, the cork
// drops in, the bottle shakes and pops, 300 eyes escape while the bottle drains and the level bonus
// counts up with rising dings, "Ready" shows, the level number grows and the board is dealt afresh.
// It lies over the whole screen and takes every click but those on the game screen's menu button.
#pragma once

#include "engine/ObjectManager.h"
#include "engine/base/ToggleTimer.h"
#include "engine/graphics/Sprite.h"
#include "engine/gui/Gadget.h"

#include <cstdint>

class Board;
class GameApp;
class GameInterface;
class IOBuffer;

// What a saved game keeps of a running level-up: 60 bytes.
struct LevelupRecord
{
    static constexpr int kSize = 60;

    float circleAlpha = 0.0f;
    float displayAlpha = 0.0f;
    float bonusAlpha = 0.0f;
    float readyAlpha = 0.0f;
    int32_t state = 0;
    int32_t timer = 0;
    float shakeAngle = 0.0f;
    float drainStep = 0.0f;
    float rainbowAlpha = 0.0f;
    int32_t rainbowScroll = 0;
    int32_t bonus = 0;
    int32_t bonusFactor = 1;
    float shownBonus = 0.0f;
    int32_t flashTimer = 0;
    int32_t dingStep = 0;

    void Write(IOBuffer& buffer) const;
    // False when the buffer ran short or a value is one no running level-up can hold.
    bool Read(IOBuffer& buffer);
    bool IsValid() const;
};

class Levelup : public Gadget
{
public:
    static constexpr int kLastState = 10;
    static constexpr int kReleasedEyes = 300;
    // Random picks for one sparkle before it gives up.
    static constexpr int kSparkleTries = 100;
    // The centre line of the disc the bonus stands on; the counted number and its glowing picture keep to
    // it.
    static constexpr float kDiscX = 499.0f;

    explicit Levelup(GameInterface* screen);
    ~Levelup() override;

    void Update() override;
    void Draw() override;
    void Kill() override;
    // Points on the game screen's menu button are left to the screen below.
    bool HitTest(int x, int y) override;
    // The same test for any popup over the game screen.
    static bool LeavesToMenuButton(GameInterface* screen, int x, int y);

    void SaveState(IOBuffer& buffer) const;
    // Reads and checks the record; nothing changes when it fails.
    bool LoadState(IOBuffer& buffer);
    LevelupRecord Record() const;
    void Apply(const LevelupRecord& record);

    GameApp* mApp = nullptr;
    GameInterface* mScreen = nullptr;
    Board* mBoard = nullptr;
    float mCircleAlpha = 0.0f;
    float mDisplayAlpha = 0.0f;
    float mBonusAlpha = 0.0f;
    float mReadyAlpha = 0.0f;
    int32_t mState = 0;
    int32_t mTimer = 0;
    float mShakeAngle = 0.0f;
    float mDrainStep = 0.0f;
    float mRainbowAlpha = 0.0f;
    int32_t mRainbowScroll = 0;
    ToggleTimer mSparkleClock;
    float mSpin = 0.0f;
    int32_t mBonus = 0;
    int32_t mBonusFactor = 1;
    float mShownBonus = 0.0f;
    int32_t mFlashTimer = 0;
    int32_t mDingStep = 0;
    ObjectManager mEffects;
    Sprite mBonusPicture;

private:
    void StepRelease();
    void StepReady();
    // One run of the release; false once the count has ended (the state is then 8).
    bool ReleaseBody();
    void Ding();
    void BuildBonusPicture();
    void ReleaseEyes();
    bool Held() const;
};
