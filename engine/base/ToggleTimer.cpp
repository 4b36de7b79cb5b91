/*
 * Counts updates and flips a flag whenever the count reaches the period.
 */
#include "engine/base/ToggleTimer.h"

#include "engine/App.h"

ToggleTimer::ToggleTimer()
{
    gApp->mObjects.Add(this);
}

ToggleTimer::~ToggleTimer()
{
    if (gApp != nullptr)
        gApp->mObjects.Remove(this);
}

void ToggleTimer::Update()
{
    mCounter++;
    if (mCounter >= mPeriod)
    {
        // Carries any excess into the next period.
        mCounter -= mPeriod;
        mState = !mState;
        mChanged = true;
    }
}
