/*
 * Drives a ToggleTimer through the application's object manager and checks when it flips. The
 * timer joins mApp->mObjects when constructed and leaves when destroyed, so UpdateAll reaches it
 * with no further setup. After every mPeriod updates mState inverts and mChanged is raised; the
 * counting loop clears mChanged so that one flip is counted once.
 */
#include "gui/Probes.h"

#include "engine/base/ToggleTimer.h"

namespace
{

using ToggleTimerTest = AppFixture;

struct FlipCase
{
    int period;
    int updates;
    bool state;
    int flips;
};

TEST_F(ToggleTimerTest, FlipsEveryPeriodUpdatesThroughTheApplicationsManager)
{
    const FlipCase cases[] = {
        {100, 99, false, 0}, {100, 100, true, 1}, {100, 199, true, 1}, {100, 200, false, 2},
        {1, 1, true, 1},     {1, 2, false, 2},    {1, 7, true, 7},     {25, 75, true, 3},
    };
    for (const FlipCase& c : cases)
    {
        ToggleTimer timer;
        timer.mPeriod = c.period;
        int flips = 0;
        for (int i = 0; i < c.updates; i++)
        {
            mApp->mObjects.UpdateAll();
            if (timer.mChanged)
            {
                flips++;
                timer.mChanged = false;
            }
        }
        EXPECT_EQ(timer.mState, c.state) << c.period << " x " << c.updates;
        EXPECT_EQ(flips, c.flips) << c.period << " x " << c.updates;
    }
    EXPECT_EQ(mApp->mObjects.Count(), 0);
}

TEST_F(ToggleTimerTest, StartsClearAndJoinsTheApplicationsManager)
{
    ToggleTimer timer;
    EXPECT_TRUE(mApp->mObjects.Holds(&timer));
    EXPECT_EQ(timer.mPeriod, 100);
    EXPECT_FALSE(timer.mState);
    EXPECT_FALSE(timer.mChanged);
    EXPECT_EQ(timer.mCounter, 0);

    timer.mPeriod = 2;
    mApp->mObjects.UpdateAll();
    mApp->mObjects.UpdateAll();
    EXPECT_TRUE(timer.mState);
}

TEST_F(ToggleTimerTest, OutlivingTheApplicationIsHarmless)
{
    auto* timer = new ToggleTimer();
    // The manager goes first here, so the timer's destructor runs with no application to leave;
    // the new one must then start with no objects.
    mApp.reset();
    delete timer;

    mApp = std::make_unique<App>();
    EXPECT_EQ(mApp->mObjects.Count(), 0);
}

} // namespace
