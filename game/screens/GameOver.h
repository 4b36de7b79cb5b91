// The end of a Classic, Speed or bonus game, over the game screen (which keeps running below): it deletes
// the mode's saved game, awards the end-of-game trophies, slides its banner in with the final score and
// then asks for a name when the score enters the mode's table; both roads lead to the high scores.
#pragma once

#include "engine/ObjectManager.h"
#include "engine/base/Color.h"
#include "engine/base/String.h"
#include "engine/base/ToggleTimer.h"
#include "engine/graphics/Sprite.h"
#include "engine/gui/Gadget.h"

#include <cstdint>

class GameApp;
class GameInterface;

class GameOver : public Gadget
{
public:
    explicit GameOver(GameApp* app);
    ~GameOver() override;

    // A separator before the last three digits, then one before the last seven: never more than two.
    static String WithSeparators(const String& digits);

    void Update() override;
    void Draw() override;
    void ButtonDown(int x, int y, int button) override;
    bool HitTest(int x, int y) override;
    // Once asked, the screen takes no more clicks.
    void GotoHighScores();

    GameApp* mApp = nullptr;
    float mDim = 0.0f;
    float mSlide = 800.0f;
    float mTrailAlpha = 1.0f;
    ObjectManager mRings;
    ToggleTimer mRingTimer;
    String mScoreText;
    int32_t mWait = 0;
    bool mAskName = false;
    float mStarAngle = 0.0f;
    Color mStarColor{1.0f, 1.0f, 1.0f, 1.0f};
    ToggleTimer mColorTimer;
    int32_t mNameCountdown = 999999;
    bool mLeaving = false;
    int32_t mLeaveCountdown = 0;
    bool mFirstUpdate = true;
    Sprite mFinalScoreLabel;
    Sprite mScorePicture;

private:
    GameInterface* Screen() const;
    bool Held() const;
    bool OnTop() const;
    void DrawStarRing(float x0);
};
