// The room of the current profile's trophies: each earned one at its place, the newest flying in along a
// spiral of lights, hover texts for every place, a zoom with the date of the award, and the five-click
// secret that unlocks the bonus game. Its back button returns to the held game or to the main menu.
#pragma once

#include "engine/ObjectManager.h"
#include "engine/audio/Sound.h"
#include "engine/base/Spline.h"
#include "engine/files/Registry.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteStrip.h"
#include "engine/gui/Button.h"
#include "engine/gui/Gadget.h"

#include <cstdint>

class GameApp;

class TrophyRoom : public Gadget
{
public:
    explicit TrophyRoom(GameApp* app);
    ~TrophyRoom() override;

    void Update() override;
    void Draw() override;
    void MouseMove(int x, int y) override;
    void ButtonDown(int x, int y, int button) override;
    void Notify(Object* sender) override;

    static constexpr int kUnlockLength = 5;
    static const int32_t kUnlockSequence[kUnlockLength];

    GameApp* mApp;
    Button mBackButton;
    ObjectManager mEffects;
    bool mEarned[26] = {};
    int mHover = -1;
    Image mStripImage;
    SpriteStrip mStrip;
    int mFlying = -1;
    Spline mPath;
    float mPathT = 0.0f;
    bool mAnimating = false;
    Sound mEnlargeSound;
    Sound mShrinkSound;
    Sprite mZoomPicture;
    int mZoomed = -1;
    float mZoomPulse = 0.0f;
    float mDim = 0.0f;
    Sprite mBackground;
    int mProgress = 0;
    int mUnlockMessage = 0;
    Sprite mUnlockPicture;
    Sprite mReceivedPicture;
    Registry mInfo;

    // Rows of the strip picture a trophy takes.
    int FrameHeight() const;
    // The centre of trophy i's picture at its place.
    Point PlaceCentre(int i) const;
    // The number of points of the flight path made so far.
    int mPathPoints = 0;

private:
    void BuildPath();
    void StepFlight();
    void Zoom();
    void BuildUnlockPicture();
    // Particles of the zoomed picture between the centre and the trophy's place.
    void LayTrail(bool towardsCentre);
};
