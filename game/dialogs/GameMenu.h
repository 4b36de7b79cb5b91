// The in-game menu: it slides in from below over a dark-blue veil with three buttons, back to the game
// (0), the options, and leave for the main menu (1).
#pragma once

#include "engine/gui/Button.h"
#include "engine/gui/Gadget.h"

class GameApp;

class GameMenu : public Gadget
{
public:
    explicit GameMenu(GameApp* app);
    ~GameMenu() override;

    // Adds the menu on top and runs it until a button ends it. Leaving a game other than Zen removes the
    // menu at once (the save notice takes its place); otherwise it fades out by itself.
    int RunModal();

    void Update() override;
    void Draw() override;
    void Notify(Object* sender) override;

    GameApp* mApp = nullptr;
    Button mResumeButton;
    Button mOptionsButton;
    Button mMainMenuButton;
    float mFade = 0.0f;
    float mAlpha = 1.0f;
    float mSlide = 600.0f;
    bool mClosing = false;

private:
    void OpenOptions();
};
