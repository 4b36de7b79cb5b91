/*
 * Feeds window messages to a scripted application and checks which gadgets they reach, at what
 * coordinates and in what order. TestGadget turns each callback it receives into a text line in
 * the shared gLog, and the tests compare those lines with the state of mApp, the window capture
 * and the cursor. The fixture starts a new application for each test with a dialog, a button
 * inside it and a panel. Most input goes straight through HandleMessage; the modal click test
 * fills the input queue instead, because it is about what happens to messages still waiting.
 */
#include "engine/graphics/Graphics.h"
#include "engine/gui/Gadget.h"
#include "engine/gui/GadgetManager.h"
#include "platform/Shell.h"
#include "platform/Window.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace plat;
using testing_support::Scenario;
using testing_support::ScriptedApp;

namespace
{

std::vector<std::string> gLog;

// A zero extra leaves no trace in the line. The left button arrives as -1 and gives "button:down
// 5,5 -1", the right one as 1, while the middle one is 0 and gives just "button:down 5,5".
void Note(const std::string& who, const char* what, int x, int y, int extra = 0)
{
    gLog.push_back(who + ":" + what + " " + std::to_string(x) + "," + std::to_string(y) +
                   (extra != 0 ? " " + std::to_string(extra) : ""));
}

class TestGadget : public Gadget
{
public:
    TestGadget(const char* name, int x, int y, int w, int h) : mName(name) { SetRect(x, y, w, h); }

    void Update() override
    {
        if (mOnUpdate)
            mOnUpdate();
    }
    void Notify(Object* sender) override
    {
        // The cast relies on the sender being a TestGadget, which holds because ButtonUp below
        // passes itself.
        gLog.push_back(mName + ":notify " + static_cast<TestGadget*>(sender)->mName);
    }
    void MouseMove(int x, int y) override { Note(mName, "move", x, y); }
    void ButtonDown(int x, int y, int button) override
    {
        Note(mName, "down", x, y, button);
        if (mOnDown)
            mOnDown();
    }
    void ButtonDoubleClick(int x, int y, int button) override
    {
        Note(mName, "double", x, y, button);
        // Taken during the callback because mCurrentMessage is back to 0 once HandleMessage has
        // returned.
        mMessageSeen = gApp->mCurrentMessage;
    }
    void ButtonUp(int x, int y, int button) override
    {
        Note(mName, "up", x, y, button);
        // The parent hears of the release after the "up" line is logged. ReleaseMouse is tested
        // through this call too: it has to silence the notification although the gadget still
        // sends it.
        if (mParent)
            mParent->SendNotify(this);
    }
    void DragStart(int x, int y) override { Note(mName, "dragstart", x, y); }
    void DragMove(int x, int y) override { Note(mName, "drag", x, y); }
    void DragEnd(int x, int y) override { Note(mName, "dragend", x, y); }
    void MouseEnter() override { gLog.push_back(mName + ":enter"); }
    void MouseLeave() override { gLog.push_back(mName + ":leave"); }
    void KeyDown(int key) override
    {
        // The key code is logged as one character, so tests should send printable codes such as
        // 'A'.
        gLog.push_back(mName + ":key " + std::string(1, static_cast<char>(key)));
        if (mOnKey)
            mOnKey();
    }

    std::string mName;
    std::function<void()> mOnUpdate;
    std::function<void()> mOnDown;
    std::function<void()> mOnKey;
    uint32_t mMessageSeen = 0;
};

// A dialog at (100, 100) holding a button at (20, 20) of it, and a panel beside the dialog.
class MouseTest : public testing::Test
{
protected:
    void SetUp() override
    {
        gLog.clear();
        mScenario.UseHardwareMode();
        mApp = new ScriptedApp();
        // A failed assertion leaves SetUp at once with the gadget pointers still null. TearDown
        // runs even then, and deleting null pointers does nothing.
        ASSERT_TRUE(mScenario.Start(mApp));
        ASSERT_TRUE(mScenario.WaitLoaded());
        mDialog = new TestGadget("dialog", 100, 100, 200, 200);
        mButton = new TestGadget("button", 20, 20, 50, 30);
        mPanel = new TestGadget("panel", 400, 100, 100, 100);
        // As a child, the button is placed relative to the dialog, so its screen origin is (120,
        // 120). A press at (125, 125) is therefore (5, 5) for the button and would be (25, 25) for
        // the dialog.
        mDialog->AddChild(mButton);
        mApp->mGadgets.Add(mDialog);
        mApp->mGadgets.Add(mPanel);
    }
    void TearDown() override
    {
        // While the application lives, so the gadgets leave its managers.
        delete mButton;
        delete mDialog;
        delete mPanel;
        mScenario.Finish();
        // The logical size is global and outlives the test, so the 400 x 300 set by the scaling
        // test has to be undone here.
        gGraphics.SetLogicalSize(800, 600);
    }

    // Handles the message before returning, without the input queue, so the log can be checked on
    // the next line. Key messages pass 0, 0 as the position and the key code in wParam.
    void Message(uint32_t msg, int x, int y, uint32_t wParam = 0)
    {
        mApp->HandleMessage(mApp->mWindow, msg, wParam, PackPoint(x, y));
    }
    bool Logged(const std::string& line) const
    {
        for (const std::string& l : gLog)
            if (l == line)
                return true;
        return false;
    }
    // Gives the first match, or -1 when the line is absent. Check for -1 before comparing order,
    // since it is smaller than any real index and would let an "earlier than" check pass.
    int Index(const std::string& line) const
    {
        for (size_t i = 0; i < gLog.size(); ++i)
            if (gLog[i] == line)
                return static_cast<int>(i);
        return -1;
    }

    Scenario mScenario;
    ScriptedApp* mApp = nullptr;
    TestGadget* mDialog = nullptr;
    TestGadget* mButton = nullptr;
    TestGadget* mPanel = nullptr;
};

TEST_F(MouseTest, PressReachesOnlyTheChildAndReleaseOutsideReachesIt)
{
    Message(WM_LBUTTONDOWN, 125, 125);
    EXPECT_TRUE(Logged("button:down 5,5 -1"));
    EXPECT_FALSE(Logged("dialog:down 25,25 -1"));
    // Two captures are in play: mCaptureGadget is the gadget that gets the rest of the press, and
    // GetCapture is the window holding the mouse. Both must be set here and both released below.
    EXPECT_EQ(mApp->mCaptureGadget, mButton);
    EXPECT_EQ(mApp->mButtonsDown, 1);
    EXPECT_EQ(GetCapture(), mApp->mWindow);

    // One pixel is below the drag threshold, so this remains a plain press when the release comes.
    Message(WM_MOUSEMOVE, 125, 126);
    Message(WM_LBUTTONUP, 600, 500);
    // Relative to the button's screen position (120, 120), far outside its rectangle.
    EXPECT_TRUE(Logged("button:up 480,380 -1"));
    EXPECT_TRUE(Logged("dialog:notify button"));
    EXPECT_EQ(mApp->mCaptureGadget, nullptr);
    EXPECT_EQ(mApp->mButtonsDown, 0);
    EXPECT_EQ(GetCapture(), WindowHandle::None);
    EXPECT_EQ(mApp->mMouse, Point(600.0f, 500.0f));
}

TEST_F(MouseTest, DragStartsPastTheThresholdAndEndsBeforeTheRelease)
{
    struct Case
    {
        int dx;
        bool starts;
    };
    // The threshold lies between these: a move of 2 pixels is still a click, a move of 3 is a
    // drag.
    const Case cases[] = {{2, false}, {3, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dx);
        gLog.clear();
        Message(WM_LBUTTONDOWN, 125, 125);
        Message(WM_MOUSEMOVE, 125 + c.dx, 125);
        // The start carries the position of the move that crossed the threshold, not that of the
        // press: for dx = 3 it is 8,5. The same move also yields the first "drag" line.
        EXPECT_EQ(Logged("button:dragstart " + std::to_string(5 + c.dx) + ",5"), c.starts);
        EXPECT_EQ(Logged("button:drag " + std::to_string(5 + c.dx) + ",5"), c.starts);
        Message(WM_LBUTTONUP, 125 + c.dx, 125);
        const int up = Index("button:up " + std::to_string(5 + c.dx) + ",5 -1");
        ASSERT_GE(up, 0);
        if (c.starts)
        {
            const int end = Index("button:dragend " + std::to_string(5 + c.dx) + ",5");
            ASSERT_GE(end, 0);
            EXPECT_LT(end, up);
        }
    }
}

TEST_F(MouseTest, OthersKeepTheirHoverDuringADragUnlessItIsExclusive)
{
    for (bool exclusive : {false, true})
    {
        SCOPED_TRACE(exclusive);
        gLog.clear();
        // The first pass ends with the pointer over the panel. Moving back to the button lets the
        // second pass show whether the panel is entered anew.
        Message(WM_MOUSEMOVE, 125, 125);
        Message(WM_LBUTTONDOWN, 125, 125);
        if (exclusive)
            mButton->SetExclusiveDrag();
        Message(WM_MOUSEMOVE, 450, 150);
        // The button keeps receiving the drag outside its rectangle: 450 - 120 = 330 and 150 - 120
        // = 30. The panel at (400, 100) sees the same point as 50,50, but only if the drag is not
        // exclusive.
        EXPECT_TRUE(Logged("button:drag 330,30"));
        EXPECT_EQ(Logged("panel:enter"), !exclusive);
        EXPECT_EQ(Logged("panel:move 50,50"), !exclusive);
        Message(WM_LBUTTONUP, 450, 150);
        // Cleared by hand so that the flag does not stay on the button after a pass.
        mButton->mExclusiveDrag = false;
    }
}

TEST_F(MouseTest, OnlyTheLeftButtonCapturesAndOnlyItsReleaseIsDelivered)
{
    struct Case
    {
        uint32_t down;
        uint32_t up;
        int button;
    };
    const Case cases[] = {{WM_RBUTTONDOWN, WM_RBUTTONUP, 1}, {WM_MBUTTONDOWN, WM_MBUTTONUP, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.button);
        gLog.clear();
        Message(c.down, 125, 125);
        EXPECT_TRUE(Logged("button:down 5,5" + (c.button != 0 ? " " + std::to_string(c.button) : "")));
        // No gadget is captured for these buttons, yet the window still holds the mouse until the
        // button is released.
        EXPECT_EQ(mApp->mCaptureGadget, nullptr);
        EXPECT_EQ(GetCapture(), mApp->mWindow);
        // Drops the press lines, so the empty log below proves that the release reached no gadget.
        gLog.clear();
        Message(c.up, 125, 125);
        EXPECT_TRUE(gLog.empty());
        EXPECT_EQ(GetCapture(), WindowHandle::None);
    }
    // The wheel distance sits in the high word of wParam, and 120 is one notch. No gadget callback
    // may result from it.
    Message(WM_MOUSEWHEEL, 125, 125, 120u << 16);
    EXPECT_TRUE(gLog.empty());
}

TEST_F(MouseTest, DoubleClickReachesTheGadgetWithTheCurrentMessage)
{
    Message(WM_LBUTTONDBLCLK, 125, 125);
    EXPECT_TRUE(Logged("button:double 5,5 -1"));
    EXPECT_EQ(mButton->mMessageSeen, WM_LBUTTONDBLCLK);
    EXPECT_EQ(mApp->mCurrentMessage, 0u);
    // A double click counts as a press, so it needs a release of its own to bring the count back
    // to 0.
    EXPECT_EQ(mApp->mButtonsDown, 1);
}

TEST_F(MouseTest, ButtonCountHoldsTheCaptureAndNeverGoesNegative)
{
    Message(WM_LBUTTONDOWN, 125, 125);
    Message(WM_RBUTTONDOWN, 125, 125);
    EXPECT_EQ(mApp->mButtonsDown, 2);
    // The count goes from 2 to 1, so the window keeps the mouse and the left press on the button
    // goes on.
    Message(WM_RBUTTONUP, 125, 125);
    EXPECT_EQ(GetCapture(), mApp->mWindow);
    EXPECT_EQ(mApp->mCaptureGadget, mButton);
    Message(WM_LBUTTONUP, 125, 125);
    EXPECT_EQ(GetCapture(), WindowHandle::None);
    // A release without a press must leave the count at 0. At -1 the next press would only bring
    // it to 0 and the count would no longer match the buttons held.
    Message(WM_LBUTTONUP, 125, 125);
    EXPECT_EQ(mApp->mButtonsDown, 0);
    EXPECT_EQ(GetCapture(), WindowHandle::None);
}

TEST_F(MouseTest, DeactivationReleasesThePressFarAway)
{
    // Puts the hover on the button first, so that deactivation has a hover to end as well as a
    // press.
    Message(WM_MOUSEMOVE, 125, 125);
    Message(WM_LBUTTONDOWN, 125, 125);
    mApp->SetActive(false);
    // The release is reported at (kMouseAway, kMouseAway) on the screen. Subtracting the button's
    // origin of 120 on both axes gives the logged position.
    EXPECT_TRUE(Logged("button:up " + std::to_string(kMouseAway - 120) + "," +
                       std::to_string(kMouseAway - 120) + " -1"));
    EXPECT_TRUE(Logged("button:leave"));
    EXPECT_EQ(mApp->mCaptureGadget, nullptr);
    EXPECT_EQ(mApp->mButtonsDown, 0);
}

TEST_F(MouseTest, ReleaseMouseEndsThePressWithoutNotifying)
{
    Message(WM_LBUTTONDOWN, 125, 125);
    mApp->ReleaseMouse();
    EXPECT_TRUE(Logged("button:up " + std::to_string(kMouseAway - 120) + "," +
                       std::to_string(kMouseAway - 120) + " -1"));
    // The button did call SendNotify from its ButtonUp, but the dialog must not hear it. The mute
    // is temporary, as the next check shows.
    EXPECT_FALSE(Logged("dialog:notify button"));
    EXPECT_FALSE(mApp->mMuteNotifications);
    EXPECT_EQ(mApp->mCaptureGadget, nullptr);
    EXPECT_EQ(mApp->mButtonsDown, 0);
    EXPECT_EQ(GetCapture(), WindowHandle::None);
}

TEST_F(MouseTest, PositionsAreScaledToLogicalCoordinates)
{
    // A window of 800 x 600 pixels showing a logical screen of 400 x 300.
    gGraphics.SetLogicalSize(400, 300);
    // Both axes are halved: 250 becomes 125, which is 5 inside the button.
    Message(WM_LBUTTONDOWN, 250, 250);
    EXPECT_TRUE(Logged("button:down 5,5 -1"));
    // Positions outside the window are scaled but not clamped, so -20 becomes -10 and 1000 becomes
    // 500. The negative value must also survive the packing into the message.
    Message(WM_LBUTTONUP, -20, 1000);
    EXPECT_EQ(mApp->mMouse, Point(-10.0f, 500.0f));
}

TEST_F(MouseTest, ModalRunsNestAndEnd)
{
    mScenario.Clock().SetStep(1);
    TestGadget outer("outer", 0, 0, 10, 10);
    TestGadget inner("inner", 0, 0, 10, 10);
    mApp->mGadgets.Add(&outer);
    int outerUpdates = 0;
    int innerUpdates = 0;
    int innerResult = -1;
    outer.mOnUpdate = [&]
    {
        // Tested with == so that the inner run starts once, even if the outer gadget is updated
        // again while that run is going on. The inner DoModal blocks inside this update until the
        // inner gadget ends it with 5, and only then does the outer run end with 7.
        if (++outerUpdates == 2)
        {
            mApp->mGadgets.Add(&inner);
            innerResult = inner.DoModal();
            outer.EndModal(7);
        }
    };
    inner.mOnUpdate = [&]
    {
        if (++innerUpdates == 3)
            inner.EndModal(5);
    };
    EXPECT_EQ(outer.DoModal(), 7);
    EXPECT_EQ(innerResult, 5);
    // A lower bound, since the test leaves open whether the inner gadget gets further updates
    // after EndModal.
    EXPECT_GE(innerUpdates, 3);
    EXPECT_FALSE(outer.mInModal);
    // Both gadgets are on the stack, so they leave the manager before the function ends.
    mApp->mGadgets.Remove(&inner);
    mApp->mGadgets.Remove(&outer);
}

TEST_F(MouseTest, AModalRunStartedByAClickDrainsTheRestOfTheQueue)
{
    mScenario.Clock().SetStep(1);
    TestGadget modal("modal", 600, 400, 50, 50);
    // The modal run starts inside the handling of the click, while both keys are still queued. The
    // modal gadget takes the focus first so that they go to it.
    mButton->mOnDown = [&]
    {
        mApp->mGadgets.Add(&modal);
        modal.TakeKeyboardFocus();
        modal.DoModal();
        gLog.push_back("modal returned");
    };
    // The key A already ends the run, but B must still be delivered before DoModal returns.
    modal.mOnKey = [&] { modal.EndModal(1); };
    const WindowHandle w = mApp->mWindow;
    mApp->QueueMessage(w, WM_LBUTTONDOWN, 0, PackPoint(125, 125));
    mApp->QueueMessage(w, WM_KEYDOWN, 'A', 0);
    mApp->QueueMessage(w, WM_KEYDOWN, 'B', 0);
    mApp->ProcessInputQueue();
    ASSERT_GE(Index("modal returned"), 0);
    EXPECT_LT(Index("modal:key A"), Index("modal:key B"));
    EXPECT_LT(Index("modal:key B"), Index("modal returned"));
    int keys = 0;
    // rfind with position 0 tests for a prefix. A total of 2 shows that neither key is delivered a
    // second time when the outer ProcessInputQueue resumes.
    for (const std::string& l : gLog)
        keys += l.rfind("modal:key", 0) == 0 ? 1 : 0;
    EXPECT_EQ(keys, 2);
    EXPECT_EQ(mApp->mInputQueue.mCount, 0);
    // The focus must not stay on a gadget that is about to go out of scope.
    modal.DropKeyboardFocus();
    mApp->mGadgets.Remove(&modal);
}

TEST_F(MouseTest, KeysGoToTheLivingFocusOnly)
{
    mPanel->TakeKeyboardFocus();
    Message(WM_KEYDOWN, 0, 0, 'Q');
    EXPECT_TRUE(Logged("panel:key Q"));
    gLog.clear();
    // The panel still exists and has not dropped the focus, but a killed gadget gets no keys.
    mPanel->Kill();
    Message(WM_KEYDOWN, 0, 0, 'R');
    EXPECT_TRUE(gLog.empty());
    // Takes the mark off again, since TearDown deletes the panel itself.
    mPanel->mKilled = false;
}

} // namespace

namespace
{

TEST_F(MouseTest, DrawnCursorOnlyInsideTheClientArea)
{
    ScreenRect client;
    ASSERT_TRUE(GetClientRectOnScreen(mApp->mWindow, client));
    gGraphics.SetUseCustomCursors(true);
    mApp->SetCursor(mApp->mHandCursor);
    struct Case
    {
        const char* name;
        int32_t x, y;
        bool inside;
    };
    // The right and bottom edges count as inside; the first pixel beyond them does not.
    const Case cases[] = {
        {"top-left corner", client.left, client.top, true},
        {"bottom-right corner", client.right, client.bottom, true},
        {"left of the window", client.left - 1, client.top + 5, false},
        {"below the window", client.left + 5, client.bottom + 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        OverridePointerPosition(true, c.x, c.y);
        mApp->UpdateCursor();
        // Inside, the system cursor is hidden because the game draws its own. Outside, the drawn
        // one is suppressed and the system cursor shows the chosen hand.
        EXPECT_EQ(CurrentCursor(), c.inside ? mApp->mInvisibleCursor : mApp->mHandCursor);
        EXPECT_EQ(gGraphics.mCursorSuppressed, !c.inside);
    }
    // With drawn cursors off, a pointer inside the window gets the system cursor as well.
    gGraphics.SetUseCustomCursors(false);
    OverridePointerPosition(true, client.left + 5, client.top + 5);
    mApp->UpdateCursor();
    EXPECT_EQ(CurrentCursor(), mApp->mHandCursor);
    // The override is global, so it is lifted for the tests that follow.
    OverridePointerPosition(false);
}

TEST_F(MouseTest, CursorChoiceTellsTheDrawnCursorItsImage)
{
    const std::pair<CursorHandle, int> cases[] = {
        {mApp->mArrowCursor, 0}, {mApp->mWaitCursor, 1}, {mApp->mHandCursor, 2},
        {mApp->mTextCursor, 3},  {mApp->mDragCursor, 4},
    };
    for (const auto& [cursor, image] : cases)
    {
        mApp->SetCursor(cursor);
        EXPECT_EQ(gGraphics.mCursorImage, image);
    }
    // A cursor of someone else's leaves the drawn image alone.
    mApp->SetCursor(mApp->mInvisibleCursor);
    EXPECT_EQ(mApp->mCursor, mApp->mInvisibleCursor);
    // Still 4, the image of the drag cursor that came last in the table.
    EXPECT_EQ(gGraphics.mCursorImage, 4);
}

TEST_F(MouseTest, OpenUrlReleasesThePressAndRefusesWhatIsNotAWebAddress)
{
    // The command true succeeds without doing anything, so the test opens no browser. The usual
    // opener is put back at the end because the setting outlives the test.
    SetUrlOpener("true");
    Message(WM_MOUSEMOVE, 125, 125);
    Message(WM_LBUTTONDOWN, 125, 125);
    EXPECT_TRUE(mApp->OpenURL("https://example.com/page"));
    EXPECT_EQ(mApp->mCaptureGadget, nullptr);
    EXPECT_TRUE(Logged("button:leave"));
    // Refused for its scheme; the next one is refused although it is http, because a user name
    // stands before the host.
    EXPECT_FALSE(mApp->OpenURL("file:///etc/passwd"));
    EXPECT_FALSE(mApp->OpenURL("http://user@host.example"));
    SetUrlOpener("xdg-open");
}

} // namespace
