/*
 * Drives the application's window procedure with hand-made messages and checks what each leaves
 * behind: the activity flag, the input queue, fullscreen state, draw and present counts, the
 * cursor. The fixture starts a scripted app and waits until it has loaded, so a test that needs
 * the loading state clears the flag itself. Most tests call the procedure directly and see its
 * effects on return; the close and layer tests post or inject an event and need a pass to deliver
 * it. The graphics object is a global that outlives each test, so whatever a test changes there
 * has to be put back.
 */
#include "engine/graphics/Graphics.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

using namespace plat;
using testing_support::Scenario;
using testing_support::ScriptedApp;

namespace
{

class WindowProcTest : public testing::Test
{
protected:
    // A fatal assertion here makes gtest skip the test body, so tests may use the app and its
    // window unchecked.
    void SetUp() override
    {
        mApp = new ScriptedApp();
        ASSERT_TRUE(mScenario.Start(mApp));
        ASSERT_NE(mApp->mWindow, WindowHandle::None);
        ASSERT_TRUE(mScenario.WaitLoaded());
    }
    // The maximise test ends in fullscreen; without this the next test would start there.
    void TearDown() override { gGraphics.mFullscreen = false; }

    // Bypasses the message queue, so the caller can check state and the procedure's own result at
    // once, with no pass between.
    int32_t Send(uint32_t msg, uint32_t wParam = 0, int32_t lParam = 0)
    {
        return mApp->WindowProc(Message{mApp->mWindow, msg, wParam, lParam});
    }
    int Queued() const { return mApp->mInputQueue.mCount; }

    Scenario mScenario;
    ScriptedApp* mApp = nullptr;
};

TEST_F(WindowProcTest, ActivationMessages)
{
    // A second window, so that a message can carry a handle other than the app's.
    const WindowHandle other = CreateMessageWindow(nullptr);
    struct Case
    {
        const char* name;
        uint32_t msg;
        uint32_t wParam;
        bool mainWindow;
        bool active;
    };
    // WM_ACTIVATE packs two values in wParam: the low word is the kind of activation, and a
    // non-zero high word means the window is minimised. So WA_ACTIVE | 0x10000 activates a
    // minimised window.
    const Case cases[] = {
        {"activate", WM_ACTIVATE, WA_ACTIVE, true, true},
        {"click activate", WM_ACTIVATE, WA_CLICKACTIVE, true, true},
        {"deactivate", WM_ACTIVATE, WA_INACTIVE, true, false},
        {"activated while minimised counts as inactive", WM_ACTIVATE, WA_ACTIVE | 0x10000u, true, false},
        {"another window's activation", WM_ACTIVATE, WA_ACTIVE, false, false},
        {"application activated", WM_ACTIVATEAPP, 1, true, true},
        {"application deactivated", WM_ACTIVATEAPP, 0, true, false},
        {"another window's application activation", WM_ACTIVATEAPP, 1, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starting from the opposite state makes every row need a real change. In the rows for the
        // other window the app starts active and must end inactive: such a message is not merely
        // ignored.
        mApp->SetActive(!c.active);
        mApp->WindowProc(Message{c.mainWindow ? mApp->mWindow : other, c.msg, c.wParam, 0});
        EXPECT_EQ(mApp->mActive, c.active);
    }
    DestroyWindow(other);
}

TEST_F(WindowProcTest, DeactivationRedrawsAndReactivationResetsTheClock)
{
    const int draws = mApp->mDraws;
    const int presents = gGraphics.mPresentCount;
    Send(WM_ACTIVATE, WA_INACTIVE);
    EXPECT_EQ(mApp->mDraws, draws + 1);
    EXPECT_EQ(gGraphics.mPresentCount, presents + 1);
    // Sets the moment of return apart from any earlier timer start, so the last check can't pass
    // on a stale value. The 500 spent away stay outside the timed span.
    mScenario.Clock().Advance(500);
    Send(WM_ACTIVATE, WA_ACTIVE);
    EXPECT_TRUE(mApp->mTimerReset);
    EXPECT_EQ(mApp->mTimerStart, mScenario.Clock().Now());
}

TEST_F(WindowProcTest, PaintDrawsAndPresentsInsideTheMessage)
{
    struct Case
    {
        const char* name;
        bool displayLost;
        int drawn;
    };
    const Case cases[] = {{"ordinary paint", false, 1}, {"display lost: nothing", true, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gGraphics.mDisplayLost = c.displayLost;
        const int draws = mApp->mDraws;
        const int presents = gGraphics.mPresentCount;
        // Zero is expected in both rows, even when nothing is drawn.
        EXPECT_EQ(Send(WM_PAINT), 0);
        EXPECT_EQ(mApp->mDraws - draws, c.drawn);
        EXPECT_EQ(gGraphics.mPresentCount - presents, c.drawn);
        gGraphics.mDisplayLost = false;
    }
}

TEST_F(WindowProcTest, AltEnterTogglesOncePerPressAndOnlyWhenLoaded)
{
    mApp->mLoaded = false;
    Send(WM_SYSKEYDOWN, VK_RETURN);
    EXPECT_FALSE(gGraphics.mFullscreen);
    // Ends the ignored press, so the first step below is a fresh press and not a repeat.
    Send(WM_SYSKEYUP, VK_RETURN);

    mApp->mLoaded = true;
    struct Step
    {
        uint32_t msg;
        bool fullscreen;
    };
    // The steps share one state and depend on their order: fullscreen goes from false to true,
    // stays true through the repeat and the release, then returns to false.
    const Step steps[] = {
        {WM_SYSKEYDOWN, true},  // toggles
        {WM_SYSKEYDOWN, true},  // held: the repeat does nothing
        {WM_SYSKEYUP, true},    // released
        {WM_SYSKEYDOWN, false}, // toggles back
    };
    for (const Step& s : steps)
    {
        Send(s.msg, VK_RETURN);
        EXPECT_EQ(gGraphics.mFullscreen, s.fullscreen);
    }
    EXPECT_EQ(Send(WM_SYSKEYDOWN, VK_MENU), 0);
}

TEST_F(WindowProcTest, MaximiseTogglesAfterLoadingAndBeepsBefore)
{
    mApp->mLoaded = false;
    // The counter is compared with this baseline: one beep while loading, none added by the later,
    // accepted maximise.
    const uint32_t beeps = BeepCount();
    EXPECT_EQ(Send(WM_SYSCOMMAND, SC_MAXIMIZE), 0);
    EXPECT_EQ(BeepCount(), beeps + 1);
    EXPECT_FALSE(gGraphics.mFullscreen);

    mApp->mLoaded = true;
    EXPECT_EQ(Send(WM_SYSCOMMAND, SC_MAXIMIZE), 0);
    EXPECT_TRUE(gGraphics.mFullscreen);
    // The flag must be down again once the switch is done.
    EXPECT_FALSE(mApp->mTogglingFullscreen);
    EXPECT_EQ(BeepCount(), beeps + 1);
}

TEST_F(WindowProcTest, InputIsQueuedAsTheWindowsActivityAllows)
{
    struct Case
    {
        const char* name;
        bool active;
        uint32_t msg;
        int queued;
        bool activeAfter;
    };
    // Keyboard input is queued whether or not the window is active, mouse input only while it is.
    // A press on the inactive window is used up by activating it, hence 0 queued but active
    // afterwards.
    const Case cases[] = {
        {"key while active", true, WM_KEYDOWN, 1, true},
        {"key while inactive", false, WM_KEYDOWN, 1, false},
        {"character while inactive", false, WM_CHAR, 1, false},
        {"move while active", true, WM_MOUSEMOVE, 1, true},
        {"move while inactive", false, WM_MOUSEMOVE, 0, false},
        {"release while inactive", false, WM_LBUTTONUP, 0, false},
        {"wheel while active", true, WM_MOUSEWHEEL, 1, true},
        {"press while active", true, WM_RBUTTONDOWN, 1, true},
        {"press on the inactive window only activates", false, WM_LBUTTONDOWN, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mApp->SetActive(c.active);
        // Earlier rows may have left entries, so each row is judged by the difference.
        const int before = Queued();
        Send(c.msg, 0, PackPoint(10, 10));
        EXPECT_EQ(Queued() - before, c.queued);
        EXPECT_EQ(mApp->mActive, c.activeAfter);
    }
    // The next update drains the queue.
    mApp->SetActive(true);
    mScenario.Advance(10);
    EXPECT_EQ(Queued(), 0);
}

TEST_F(WindowProcTest, SetCursorAnswersTrueAndCaptionDoubleClickIsSwallowed)
{
    EXPECT_EQ(Send(WM_SETCURSOR, 0, static_cast<int32_t>(HTCLIENT)), 1);
    mApp->SetActive(false);
    EXPECT_EQ(Send(WM_SETCURSOR, 0, static_cast<int32_t>(HTCLIENT)), 1);
    EXPECT_EQ(CurrentCursor(), mApp->mArrowCursor);
    // By default Windows would maximise or restore on this double-click; a zero result reports it
    // as handled.
    EXPECT_EQ(Send(WM_NCLBUTTONDBLCLK), 0);
}

TEST_F(WindowProcTest, NotifyBringsTheWindowBackWithoutQueuing)
{
    // Minimised first, so that the restoring can be seen.
    ShowWindow(mApp->mWindow, ShowCommand::Minimize);
    Send(mApp->mNotifyMessage);
    EXPECT_FALSE(IsMinimized(mApp->mWindow));
    EXPECT_EQ(Queued(), 0);
}

TEST_F(WindowProcTest, MonitorPowerMarksTheDisplayLost)
{
    Send(WM_SYSCOMMAND, SC_MONITORPOWER);
    EXPECT_TRUE(gGraphics.mDisplayLost);
    gGraphics.mDisplayLost = false;
}

TEST(WindowCloseTest, CloseAndEndSessionShutDown)
{
    for (uint32_t msg : {WM_CLOSE, WM_ENDSESSION})
    {
        // Each message shuts its app down, so each gets a fresh scenario instead of the shared
        // fixture.
        Scenario scenario;
        auto* app = new ScriptedApp();
        ASSERT_TRUE(scenario.Start(app));
        // Copied before the close, to ask about the window after it is gone.
        const WindowHandle window = app->mWindow;
        scenario.Post(msg);
        scenario.Pass();
        EXPECT_TRUE(app->mQuit);
        EXPECT_FALSE(IsWindow(window));
        // Nothing more is queued or handled.
        app->QueueMessage(window, WM_KEYDOWN, 'A', 0);
        EXPECT_EQ(app->mInputQueue.mCount, 0);
    }
}

TEST_F(WindowProcTest, EventsFromTheLayerReachTheProcedure)
{
    InputEvent focus;
    focus.kind = InputEvent::Kind::FocusLost;
    mScenario.Inject(focus);
    mScenario.Pass();
    EXPECT_FALSE(mApp->mActive);
    focus.kind = InputEvent::Kind::FocusGained;
    mScenario.Inject(focus);
    mScenario.Pass();
    EXPECT_TRUE(mApp->mActive);

    // Close goes last because it quits the app that the focus checks need.
    InputEvent close;
    close.kind = InputEvent::Kind::Close;
    mScenario.Inject(close);
    mScenario.Pass();
    EXPECT_TRUE(mApp->mQuit);
}

} // namespace

namespace
{

// Any run of window messages with any parameters is survived: queued, drained and routed.
TEST_F(WindowProcTest, GarbageMessagesAreSurvived)
{
    // WM_CLOSE and WM_ENDSESSION are left out: they shut the app down, and the checks at the end
    // need it running.
    const uint32_t kinds[] = {
        WM_KEYDOWN,         WM_KEYUP,     WM_CHAR,        WM_MOUSEMOVE,  WM_LBUTTONDOWN,   WM_LBUTTONUP,
        WM_RBUTTONDOWN,     WM_RBUTTONUP, WM_MBUTTONDOWN, WM_MBUTTONUP,  WM_LBUTTONDBLCLK, WM_MOUSEWHEEL,
        WM_SETCURSOR,       WM_ACTIVATE,  WM_ACTIVATEAPP, WM_SYSKEYDOWN, WM_SYSKEYUP,      WM_SYSCOMMAND,
        WM_NCLBUTTONDBLCLK, 0x7777,       WM_PAINT};
    // A fixed seed lets a failing run be repeated.
    uint32_t seed = 12345;
    auto next = [&seed]
    {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short cycles, so eight are dropped,
        // leaving values below 2^24.
        return seed >> 8;
    };
    for (int i = 0; i < 2000; ++i)
    {
        const uint32_t msg = kinds[next() % (sizeof(kinds) / sizeof(kinds[0]))];
        // About one value in four is wide; the others stay below 256, where the virtual key codes
        // lie.
        const uint32_t wParam = next() % 4 == 0 ? next() : next() % 256;
        // A draw has only 24 bits, so two are combined, one shifted up by 8, to reach all 32, sign
        // included.
        const int32_t lParam = static_cast<int32_t>(next() << 8 ^ next());
        Send(msg, wParam, lParam);
        // Lets up to 50 messages pile up between updates.
        if (i % 50 == 0)
            mScenario.Advance(10);
    }
    // The random run may end inactive or with the display lost; both are undone before the final
    // update that must empty the queue.
    mApp->SetActive(true);
    gGraphics.mDisplayLost = false;
    mScenario.Advance(10);
    EXPECT_EQ(Queued(), 0);
    // Releases also come without a press, and must not take the count below zero.
    EXPECT_GE(mApp->mButtonsDown, 0);
}

} // namespace
