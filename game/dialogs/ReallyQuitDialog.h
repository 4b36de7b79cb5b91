// The quit question (Yes 1, No 0) shown by a sad creature that weeps, blinks now and then, and shudders
// with closed eyes when the mouse comes onto No. Answered Yes, it shuts the game down once it has faded.
#pragma once

#include "engine/base/ToggleTimer.h"
#include "engine/graphics/Sprite.h"
#include "game/dialogs/YesNoDialog.h"

class ReallyQuitDialog : public YesNoDialog
{
public:
    ReallyQuitDialog(GameApp* app, bool dimBackground);

    void Update() override;
    void Draw() override;

    Sprite mCreature;
    Sprite mTears;
    // The creature with closed eyes.
    Sprite mBlink;
    // The question as a picture; the dialog has no text.
    Sprite mQuestion;
    // Moves the tears every 10 updates.
    ToggleTimer mTearTimer;
    // Updates left to show the closed eyes.
    int mBlinkTime = 0;
    // A blink starts with odds of 1 in this many per update.
    int mBlinkChance = 50;
    // The mouse was over No at the last update.
    bool mOnNo = false;
    float mShake = 0.0f;
};
