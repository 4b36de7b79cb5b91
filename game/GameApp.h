// The game's application object: names the program, applies the distributor properties before the
// engine starts, and holds the game-wide state the board, the pieces and the effects read.
#pragma once

#include "engine/App.h"

class Gadget;
class GameInterface;

class GameApp : public App
{
public:
    GameApp();
    ~GameApp() override;

    void PostUpdate() override;
    void BeginFrame() override;
    void EndFrame() override;
    void DrawBackground() override;
    void DrawOverlay() override;
    void Init(InstanceHandle instance) override;
    void Shutdown() override;
    void SetActive(bool active) override;
    void LoadResources() override;
    void LoadingFinished() override;
    String GetExtendedInfo() override;

    // Points are doubled in an expert game.
    float ApplyScoreFactor(float points) const;

    GameInterface* mGameScreen = nullptr;
    Gadget* mGameOverScreen = nullptr;
    bool mExpert = false;
    bool mClassicMode = false;
    bool mSpeedMode = false;
    bool mZenMode = false;
    bool mRaruduMode = false;
    bool mGlimmerjigMode = false;
    bool mShowTips = true;
    bool mColorBlind = false;
    bool mRandomGlasses = true;
    // Updates of screen shake left; lowered by one an update.
    float mScreenShake = 0.0f;

    static constexpr int kLoadSteps = 228;
};
