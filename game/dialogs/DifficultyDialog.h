// The choice between a casual (0) and an expert (1) game. Built with slide-in it rises into place from
// below while the veil darkens; without, it stands in place over the full veil at once. After its run it
// fades out and kills itself; the caller never deletes it.
#pragma once

#include "engine/base/String.h"
#include "engine/gui/Button.h"
#include "engine/gui/Gadget.h"

class GameApp;

class DifficultyDialog : public Gadget
{
public:
    DifficultyDialog(GameApp* app, bool slideIn);

    int RunModal();

    void Notify(Object* sender) override;
    void Update() override;
    void Draw() override;

    GameApp* mApp;
    bool mDimBackground = true;
    float mFade = 1.0f;
    float mBackdrop;
    bool mClosing = false;
    // How far below its place the dialog is drawn.
    float mSlide;
    Button mCasualButton;
    Button mExpertButton;
    String mText;
};
