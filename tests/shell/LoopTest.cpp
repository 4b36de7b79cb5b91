#include "engine/graphics/Graphics.h"
#include "platform/Display.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

using testing_support::Scenario;
using testing_support::ScriptedApp;

namespace
{

class LoopTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mScenario.UseHardwareMode();
        mApp = new ScriptedApp();
        ASSERT_TRUE(mScenario.Start(mApp));
    }

    // Loaded, at 100 updates a second, the clock just reset.
    void Loaded()
    {
        ASSERT_TRUE(mScenario.WaitLoaded());
        mApp->ResetTimer();
        mApp->mUpdates = 0;
        mApp->mDraws = 0;
    }

    Scenario mScenario;
    ScriptedApp* mApp = nullptr;
};

struct Step
{
    uint32_t advanceMs;
    int updates; // run by this pass
    int draws;
    uint32_t sleptMs;
};

struct TimingCase
{
    const char* name;
    std::vector<Step> steps;
};

// Each case from a loaded application with its clock just reset, at 100 updates a second.
void RunTimingCases(Scenario& scenario, ScriptedApp& app)
{
    const TimingCase cases[] = {
        {"two due after 25 ms, then 7 ms of sleep at 27 ms", {{25, 2, 1, 0}, {2, 0, 0, 7}}},
        {"nothing due yet: the pass sleeps the time already past the last update", {{4, 0, 0, 4}}},
        {"a stall is caught up without limit before one drawing", {{1000, 100, 1, 0}}},
        {"exactly one period", {{10, 1, 1, 0}, {0, 0, 0, 0}}},
    };
    for (const TimingCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        app.ResetTimer();
        app.mUpdates = 0;
        app.mDraws = 0;
        for (const Step& step : c.steps)
        {
            const int updates = app.mUpdates;
            const int draws = app.mDraws;
            const uint32_t slept = scenario.Clock().SleptTotal();
            scenario.Advance(step.advanceMs);
            EXPECT_EQ(app.mUpdates - updates, step.updates);
            EXPECT_EQ(app.mDraws - draws, step.draws);
            EXPECT_EQ(scenario.Clock().SleptTotal() - slept, step.sleptMs);
        }
    }
}

TEST_F(LoopTest, PassesRunTheUpdatesDueAndSleepOtherwise)
{
    ASSERT_TRUE(mScenario.WaitLoaded());
    RunTimingCases(mScenario, *mApp);
}

// Safe mode once loaded sleeps exactly as hardware mode does, rather than running passes back to back.
TEST(SafeModeLoopTest, PassesSleepAsInHardwareMode)
{
    Scenario scenario;
    ASSERT_TRUE(scenario.StartSafeMode(plat::PixelFormat::Xrgb8888));
    ASSERT_TRUE(scenario.WaitLoaded());
    auto& app = static_cast<ScriptedApp&>(scenario.Get());
    RunTimingCases(scenario, app);

    // Standing still, each pass taking a millisecond: every pass without an update to run sleeps.
    app.ResetTimer();
    int sleepingPasses = 0;
    int spinningPasses = 0;
    for (int pass = 0; pass < 100; ++pass)
    {
        const int updates = app.mUpdates;
        const uint32_t slept = scenario.Clock().SleptTotal();
        scenario.Advance(1);
        if (app.mUpdates == updates)
            ++(scenario.Clock().SleptTotal() > slept ? sleepingPasses : spinningPasses);
    }
    EXPECT_GT(sleepingPasses, 0);
    EXPECT_EQ(spinningPasses, 0);
}

TEST_F(LoopTest, ResetInsideAnUpdateEndsTheCatchUp)
{
    Loaded();
    bool reset = false;
    mApp->mOnUpdate = [&]
    {
        if (!reset)
        {
            reset = true;
            mApp->ResetTimer();
        }
    };
    const int count = mApp->mUpdateCount;
    mScenario.Advance(50);
    EXPECT_EQ(mApp->mUpdates, 1);
    EXPECT_EQ(mApp->mUpdateCount, count + 1);
    EXPECT_EQ(mApp->mUpdatesDone, 0);
    // Counting starts again from the reset.
    mScenario.Advance(30);
    EXPECT_EQ(mApp->mUpdates, 4);
}

// A modal run started from an update (a dialog that resets the clock as it opens) runs passes of its own;
// once it returns, the pass that started it must not catch up on the time before the reset.
TEST_F(LoopTest, ResetBeforeANestedRunStillEndsTheOuterCatchUp)
{
    Loaded();
    bool nested = false;
    mApp->mOnUpdate = [&]
    {
        if (nested)
            return;
        nested = true;
        mApp->ResetTimer();
        for (int i = 0; i < 5; ++i)
        {
            mScenario.Clock().Advance(10);
            mApp->RunFrame();
        }
    };
    mScenario.Advance(500);
    // The one update that opened the run and the five of the run; none of the 49 due before the reset.
    EXPECT_EQ(mApp->mUpdates, 6);
    EXPECT_EQ(mApp->mUpdatesDone, 5);
    mScenario.Advance(10);
    EXPECT_EQ(mApp->mUpdates, 7);
}

TEST(LoadingLoopTest, RunsAt33AndDrawsEverySecondPassWithUpdates)
{
    Scenario scenario;
    auto* app = new ScriptedApp();
    app->mHoldLoading = true;
    ASSERT_TRUE(scenario.Start(app));
    // The loader's rate request is applied by the main thread at its next pass.
    for (int i = 0; i < 5000 && !app->mLoaderRunning; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    scenario.Advance(0);
    ASSERT_EQ(app->mUpdateRate, 33);
    EXPECT_TRUE(app->mLoading);
    std::vector<int> drawn;
    for (int pass = 0; pass < 6; ++pass)
    {
        const int draws = app->mDraws;
        const int updates = app->mUpdates;
        scenario.Advance(31); // one update due at 33 a second
        ASSERT_EQ(app->mUpdates - updates, 1);
        drawn.push_back(app->mDraws - draws);
    }
    for (size_t i = 1; i < drawn.size(); ++i)
        EXPECT_NE(drawn[i], drawn[i - 1]) << "pass " << i;
    app->ReleaseLoading();
    ASSERT_TRUE(scenario.WaitLoaded());
    EXPECT_EQ(app->mUpdateRate, 100);
    // The first update after loading calls LoadingFinished once.
    scenario.Advance(10);
    EXPECT_EQ(app->mLoadingFinishedCalls, 1);
    scenario.Advance(10);
    EXPECT_EQ(app->mLoadingFinishedCalls, 1);
}

TEST(LoadingLoopTest, QuitKeepsPumpingUntilTheLoaderReturns)
{
    Scenario scenario;
    auto* app = new ScriptedApp();
    app->mHoldLoading = true;
    app->mStopOnQuit = false;
    ASSERT_TRUE(scenario.Start(app));
    for (int i = 0; i < 5000 && !app->mLoaderRunning; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(app->mLoaderRunning);
    app->Shutdown();
    const int updates = app->mUpdates;
    const uint32_t slept = scenario.Clock().SleptTotal();
    scenario.Pass();
    scenario.Pass();
    EXPECT_EQ(scenario.Clock().SleptTotal() - slept, 50u);
    EXPECT_EQ(app->mUpdates, updates);
    EXPECT_TRUE(app->mLoading);
    app->ReleaseLoading();
    for (int i = 0; i < 100000 && app->mLoading; ++i)
        scenario.Pass();
    EXPECT_FALSE(app->mLoading);
}

// A loader stuck in a long step does not keep a quitting program alive: the process ends (with 0, as a
// normal quit does) instead of waiting for it.
TEST(LoadingLoopTest, AQuitEndsTheProcessWhenTheLoaderDoesNotReturn)
{
    Scenario scenario;
    auto* app = new ScriptedApp();
    app->mHoldLoading = true;
    app->mStopOnQuit = false;
    ASSERT_TRUE(scenario.Start(app));
    for (int i = 0; i < 5000 && !app->mLoaderRunning; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(app->mLoaderRunning);
    app->Shutdown();
    int exitCode = -1;
    const auto start = std::chrono::steady_clock::now();
    try
    {
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
        {
            scenario.Pass();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    catch (const testing_support::ExitCalled& exit)
    {
        exitCode = exit.code;
    }
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(app->mLoaderRunning);
    app->ReleaseLoading();
    for (int i = 0; i < 5000 && app->mLoading; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST_F(LoopTest, SuspendedWhileInactiveAndNoBurstAfterwards)
{
    Loaded();
    mApp->mSuspendWhenInactive = true;
    mApp->SetActive(false);
    const int draws = mApp->mDraws;
    mScenario.Advance(500);
    EXPECT_EQ(mApp->mUpdates, 0);
    EXPECT_EQ(mApp->mDraws, draws);
    mApp->SetActive(true);
    mScenario.Advance(5);
    EXPECT_EQ(mApp->mUpdates, 0);
    mScenario.Advance(5);
    EXPECT_EQ(mApp->mUpdates, 1);
}

TEST_F(LoopTest, FullScreenInactiveUpdatesButNeitherDrawsNorPresents)
{
    Loaded();
    gGraphics.mFullscreen = true;
    mApp->SetActive(false);
    const int draws = mApp->mDraws;
    const int presents = gGraphics.mPresentCount;
    mScenario.Advance(50);
    EXPECT_EQ(mApp->mUpdates, 5);
    EXPECT_EQ(mApp->mDraws, draws);
    EXPECT_EQ(gGraphics.mPresentCount, presents);
    gGraphics.mFullscreen = false;
}

TEST_F(LoopTest, WindowedInactiveStillDraws)
{
    Loaded();
    mApp->SetActive(false);
    const int draws = mApp->mDraws;
    mScenario.Advance(20);
    EXPECT_EQ(mApp->mUpdates, 2);
    EXPECT_EQ(mApp->mDraws, draws + 1);
}

TEST_F(LoopTest, AHiddenWindowUpdatesButDrawsNothingUntilShownAgain)
{
    Loaded();
    plat::ShowWindow(gGraphics.mWindow, plat::ShowCommand::Hide);
    const int draws = mApp->mDraws;
    const int presents = gGraphics.mPresentCount;
    mScenario.Advance(50);
    EXPECT_EQ(mApp->mUpdates, 5);
    EXPECT_EQ(mApp->mDraws, draws);
    EXPECT_EQ(gGraphics.mPresentCount, presents);
    plat::ShowWindow(gGraphics.mWindow, plat::ShowCommand::Show);
    mScenario.Advance(10);
    EXPECT_EQ(mApp->mDraws, draws + 1);
    // Shown again, the first frame is drawn even though nothing in it changed.
    EXPECT_TRUE(gGraphics.LastFrameDrawn());
}

// Standing still: the frame is built every update, but one equal to the frame on show is drawn only when
// something makes the window need it again.
void ExpectStillFramesDrawnOnlyWhenForced(Scenario& scenario, ScriptedApp& app)
{
    app.ResetTimer();
    scenario.Advance(20);
    struct Case
    {
        const char* name;
        std::function<void()> before;
        int drawn;
    };
    const Case cases[] = {
        {"unchanged", [] {}, 0},
        {"a changed picture", [] { gGraphics.Clear(0.0f, 0.5f, 0.0f); }, 1},
        {"unchanged again", [] {}, 0},
        {"a paint",
         [&app] {
             app.WindowProc(plat::Message{app.mWindow, plat::WM_PAINT, 0, 0});
         },
         1},
        {"activation", [] { gGraphics.SetActive(true); }, 1},
        {"another cursor image", [] { gGraphics.SetCursor(gGraphics.mCursorImage == 0 ? 2 : 0); }, 1},
        {"the same cursor image", [] { gGraphics.SetCursor(gGraphics.mCursorImage); }, 0},
        {"the program cursor suppressed", [] { gGraphics.SetCursorSuppressed(true); }, 1},
        {"and back", [] { gGraphics.SetCursorSuppressed(false); }, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int drawsBefore = app.mDraws;
        c.before();
        // A paint draws at once.
        int drawn = app.mDraws != drawsBefore && gGraphics.LastFrameDrawn() ? 1 : 0;
        for (int i = 0; i < 3; ++i)
        {
            const int draws = app.mDraws;
            scenario.Advance(10);
            // A pass that recovers the device presents without building a frame.
            if (app.mDraws != draws)
                drawn += gGraphics.LastFrameDrawn() ? 1 : 0;
        }
        EXPECT_EQ(drawn, c.drawn);
    }
}

TEST_F(LoopTest, AStillFrameIsDrawnOnceUntilSomethingForcesIt)
{
    Loaded();
    ExpectStillFramesDrawnOnlyWhenForced(mScenario, *mApp);
}

TEST(SafeModeLoopTest, AStillFrameIsRasterisedOnceUntilSomethingForcesIt)
{
    Scenario scenario;
    ASSERT_TRUE(scenario.StartSafeMode(plat::PixelFormat::Rgb565));
    ASSERT_TRUE(scenario.WaitLoaded());
    ExpectStillFramesDrawnOnlyWhenForced(scenario, static_cast<ScriptedApp&>(scenario.Get()));
}

} // namespace

// Safe mode standing still: a frame like the one on show is not sent to the window again, unless the
// window lost its picture (a paint, a recovery after activation).
TEST(SafeModeLoopTest, AStillFrameIsSentOnceUntilTheWindowNeedsItAgain)
{
    Scenario scenario;
    ASSERT_TRUE(scenario.StartSafeMode(plat::PixelFormat::Xrgb8888));
    ASSERT_TRUE(scenario.WaitLoaded());
    auto& app = static_cast<ScriptedApp&>(scenario.Get());
    app.ResetTimer();
    scenario.Advance(20);

    struct Case
    {
        const char* name;
        std::function<void()> before;
        int64_t sent;
    };
    const Case cases[] = {
        {"unchanged", [] {}, 0},
        {"a changed pixel", [] { gGraphics.Clear(0.0f, 0.5f, 0.0f); }, 1},
        {"unchanged again", [] {}, 0},
        {"a paint shows it again",
         [&app] {
             app.WindowProc(plat::Message{app.mWindow, plat::WM_PAINT, 0, 0});
         },
         1},
        {"activation recovers the display", [] { gGraphics.SetActive(true); }, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int64_t sent = gGraphics.mDisplay.PicturesSent();
        c.before();
        // Three updates, each presented.
        for (int i = 0; i < 3; ++i)
            scenario.Advance(10);
        EXPECT_EQ(gGraphics.mDisplay.PicturesSent() - sent, c.sent);
    }
}
