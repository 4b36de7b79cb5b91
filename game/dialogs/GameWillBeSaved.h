// The notice shown when a Classic or Speed game is left through the menu, before it is saved.
#pragma once

#include "engine/base/String.h"
#include "engine/gui/Button.h"
#include "engine/gui/Gadget.h"

class GameApp;

class GameWillBeSaved : public Gadget
{
public:
    explicit GameWillBeSaved(GameApp* app);
    ~GameWillBeSaved() override;

    // Adds the notice on top and runs it until OK (1); then it fades out.
    int RunModal();

    void Update() override;
    void Draw() override;
    void Notify(Object* sender) override;

    GameApp* mApp = nullptr;
    Button mOkButton;
    // The caller may preset it so the veil stays as dark as the menu left it.
    float mFade = 1.0f;
    float mAlpha = 1.0f;
    float mSlide = 0.0f;
    bool mClosing = false;
    String mText;
};
