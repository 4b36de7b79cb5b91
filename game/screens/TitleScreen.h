// The first screen of every run: the title picture, a loading bar filled by the loader's steps and
// pulsing rings, then the Play button. Play goes to the main menu when a profile exists; on a first start
// it asks for a name, shows the tutorial and starts a Classic game.
#pragma once

#include "engine/ObjectManager.h"
#include "engine/base/ToggleTimer.h"
#include "engine/graphics/Sprite.h"
#include "engine/gui/Button.h"
#include "engine/gui/Gadget.h"

class GameApp;

class TitleScreen : public Gadget
{
public:
    static constexpr float kBarX = 151.0f;
    static constexpr float kBarY = 339.0f;
    static constexpr float kLabelX = 400.0f;
    static constexpr float kLabelY = 480.0f;
    static constexpr int kRingPeriodLoading = 30;
    static constexpr int kRingPeriodReady = 90;
    static constexpr float kGlowStart = 3.5f;
    static constexpr float kGlowStep = 0.08f;

    explicit TitleScreen(GameApp* app);
    ~TitleScreen() override;

    // Loading has ended: Play becomes live.
    void LoadingDone();
    // The bar's loading state: the loader runs and has steps left.
    bool IsLoadingShown() const;

    void Update() override;
    void Draw() override;
    void Notify(Object* sender) override;

    GameApp* mApp;
    Sprite mBackground;
    Sprite mLogo;
    Sprite mDimBar;
    Sprite mFullBar;
    Sprite mLoadingLabel;
    Sprite mPlayLabel;
    Sprite mRingPicture;
    Button mPlayButton;
    ObjectManager mEffects;
    float mGlow = 0.0f;
    bool mWasHovered = false;
    ToggleTimer mRingTimer;

private:
    // The first start: a name, the tutorial, then the first Classic game.
    void StartFirstGame();
};
