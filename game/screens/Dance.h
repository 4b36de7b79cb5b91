// The hidden dance after the last Vaze Rarudu level: over a slowly changing gradient, circling sparkles,
// a faint turning spiral (hardware mode), a glowing text for seven seconds and big dancing mopplets that
// spiral outwards from the middle and keep multiplying. Its Menu button opens the in-game menu.
#pragma once

#include "engine/base/Point.h"
#include "engine/graphics/Sprite.h"
#include "engine/gui/Button.h"
#include "engine/gui/Gadget.h"

#include <list>
#include <vector>

class GameApp;
class Image;

class Dance : public Gadget
{
public:
    struct Sparkle
    {
        Point mPosition;
        float mAngle = 0.0f;
        float mScale = 0.0f;
        float mBrightness = 0.0f;
    };
    struct Dancer
    {
        Point mPosition;
        Point mHome;
        float mDistanceScale = 0.0f;
        float mGrow = 0.0f;
        int mColor = 0;
        int mEyeType = 0;
        int mPupilFrame = 0;
        int mBlink = 0;
        bool mStar = false;
        bool mAdditive = false;
        float mAlpha = -2.0f;
        float mFrame = 0.0f;
        float mSpeed = 0.0f;
    };

    // Dancers stay while inside this rectangle.
    static constexpr float kKeepLeft = -400.0f;
    static constexpr float kKeepTop = -400.0f;
    static constexpr float kKeepRight = 1200.0f;
    static constexpr float kKeepBottom = 1000.0f;
    // A chance that chains on chance stops here (never reached in play).
    static constexpr int kMaxChainedStars = 8;

    explicit Dance(GameApp* app);
    ~Dance() override;

    // At the position, or anywhere on the screen with none; a star dancer is a yellow star.
    void SpawnDancer(const Point* position, bool star);
    void UpdateDancer();
    void DrawDancer(const Dancer& dancer);

    void Update() override;
    void Draw() override;
    void Notify(Object* sender) override;

    GameApp* mApp = nullptr;
    Button mMenuButton;
    std::vector<Sparkle> mSparkles;
    // New dancers go to the front; drawn front to back.
    std::list<Dancer> mDancers;
    float mFieldRotation = 0.0f;
    float mSpin = 0.1f;
    float mFrameCounter = 0.0f;
    Point mNextHome{400.0f, 300.0f};
    float mPhaseA = 0.0f;
    float mPhaseB = 1.0f;
    bool mAdditiveDancer = false;
    Sprite mTextPicture;
    // 70 falling by 0.1 an update, counted in whole updates so that it ends on the 700th.
    float mTextTimer = 70.0f;
    int mTextUpdatesLeft = 700;
    float mPulse = 0.0f;
    // The menu's quit has started the way to the main menu: the scene takes no more presses.
    bool mQuitting = false;

private:
    void SpawnDancer(const Point* position, bool star, int chained);
};
