// The question whether to continue the saved game (1) or start a new one (0). The dialog rises into
// place from below over a veil; its buttons answer at their final places while it rises. Answered with
// "new game" it goes at once, otherwise it fades out and kills itself; the caller never deletes it.
#pragma once

#include "engine/base/String.h"
#include "engine/gui/Button.h"
#include "engine/gui/Gadget.h"

class GameApp;

class ContinueGame : public Gadget
{
public:
    explicit ContinueGame(GameApp* app);

    int RunModal();

    void Notify(Object* sender) override;
    void Update() override;
    void Draw() override;

    GameApp* mApp;
    Button mContinueButton;
    Button mNewGameButton;
    float mBackdrop = 0.0f;
    float mFade = 1.0f;
    // How far below its place the dialog is drawn.
    float mSlide = 600.0f;
    bool mClosing = false;
    String mText;
};
