// A flag that flips every mPeriod updates: caret, button and eye blinks.
//
// It counts updates, not milliseconds, and is updated by the application's own object manager (which it
// joins at construction and leaves at destruction), so it runs whether or not its owner is paused or
// shown. Usually a member of the object that blinks; never static, since an object needs the
// application.
#pragma once

#include "engine/Object.h"

class ToggleTimer : public Object
{
public:
    ToggleTimer();
    ~ToggleTimer() override;

    void Update() override;

    int mCounter = 0;
    int mPeriod = 100;
    bool mState = false;
    // Set by every flip; the owner clears it to react once per flip.
    bool mChanged = false;
};
