// The award of one trophy over the whole screen: a star rises, pulses and bursts into the trophy, coloured
// rays turn behind it, and the player's click takes the game to the Trophy Room over the held game. Its
// constructor stores the award in the profile at once, so the trophy is kept whatever happens after.
#pragma once

#include "engine/ObjectManager.h"
#include "engine/base/Rect.h"
#include "engine/base/String.h"
#include "engine/graphics/Sprite.h"
#include "engine/gui/Gadget.h"

class GameApp;

class TrophyPopup : public Gadget
{
public:
    TrophyPopup(GameApp* app, int trophy);
    ~TrophyPopup() override;

    // Shows the popup and returns once it has ended; the popup then kills itself.
    void Start();
    // The trophy, ray and prompt pictures and the rendered title, as Start makes them before showing.
    void LoadPictures();

    void Update() override;
    void Draw() override;
    void ButtonDown(int x, int y, int button) override;

    // Where the star and trophy stand: the board's centre (the usual board's when no game screen).
    float CentreX() const;
    // The description's block in the 800 x 600 space: the upper copy hangs under the top title, the lower
    // one ends over the bottom title (its second line goes above the first), both clear of the ring.
    Rect DescriptionBox(bool upper) const;

    // Wide enough for every description on two lines in the dialog font: a third line would reach into
    // the ring turning between the two copies.
    static constexpr float kDescriptionWidth = 270.0f;

    GameApp* mApp;
    int mTrophy;
    int mCounter = 0;
    float mDim = 0.0f;
    float mY = 0.0f;
    float mRayAlpha = 1.0f;
    float mWobble = 0.0f;
    float mFlash = 1.0f;
    float mGrowth = 1.0f;
    float mPulse = 0.0f;
    float mSpin = 0.0f;
    float mBandAlpha = 0.0f;
    float mRayScale = 1.0f;
    float mFade = 1.0f;
    float mPromptAlpha = 0.0f;
    bool mClicked = false;
    ObjectManager mStars;
    int mState = 0;
    Sprite mTrophyPicture;
    Sprite mNewTrophyPicture;
    Sprite mPromptPicture;
    String mDescription;
    Sprite mTitlePicture;
    bool mLeaving = false;

private:
    void Burst();
    void StepState();
};
