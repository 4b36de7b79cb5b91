// The paused game's cover: a dark screen with a black band and its two lines. Any click or key resumes.
#pragma once

#include "engine/gui/Gadget.h"

class GameApp;

class PauseScreen : public Gadget
{
public:
    explicit PauseScreen(GameApp* app);
    ~PauseScreen() override;

    void Resume() override;

    void Draw() override;
    void ButtonDown(int x, int y, int button) override;
    void KeyChar(int ch) override;

    GameApp* mApp = nullptr;
};
