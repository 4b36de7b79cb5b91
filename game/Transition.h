// Screen switching: a transition covers the whole screen, builds its target screen while the screen is
// covered and opens again. The application owns the running one and updates and draws it above every
// gadget; only while it builds does the gadget manager hold it (so its covered frame is drawn first).
#pragma once

#include "engine/gui/Gadget.h"

#include <cstdint>

class GameApp;

// The screen a transition builds.
enum ScreenId : int32_t
{
    kScreenClassicGame = 0,
    kScreenZenGame = 1,
    kScreenSpeedGame = 2,
    kScreenRaruduGame = 3,
    kScreenMainMenu = 4,
    kScreenHighScores = 5,
    kScreenTrophyRoom = 6,
    kScreenTrophyRoomOverGame = 7,
    kScreenReturnToGame = 8,
    kScreenNone = 9,
    kScreenDance = 10,
};

class Transition : public Gadget
{
public:
    Transition(GameApp* app, ScreenId target);

    void Update() override {}
    void Draw() override {}
    // Shows one covered frame, then builds the target.
    virtual void SwitchNow();

    GameApp* mApp;
    ScreenId mTarget;
    bool mSwitching = false;
    // Set when a newer starter replaced this one: it builds nothing any more.
    bool mReplaced = false;
};

// The star wipe: a star grows over the screen, the screen turns yellow while the new one is built, and a
// second star opens from the middle.
class TransitionStar : public Transition
{
public:
    static constexpr float kCloseStart = 0.1f;
    static constexpr float kCloseGrowth = 1.08f;
    static constexpr float kCloseEnd = 4.0f;
    static constexpr float kOpenStart = 0.2f;
    static constexpr float kOpenGrowth = 1.1f;
    static constexpr float kOpenEnd = 5.0f;

    TransitionStar(GameApp* app, ScreenId target);
    ~TransitionStar() override;

    void Update() override;
    void Draw() override;

    float mScale = kCloseStart;
    // 0 closing, 1 opening.
    int32_t mPhase = 0;
};
