/*
 * Runs gadgets modally and checks how a run ends, what it returns and what goes on around it.
 * DoModal blocks while update passes go on beneath it, so the tests plant the ending beforehand in
 * a probe's mOnUpdate, which those passes call. RunUntilDrawn needs no such hook and ends by
 * itself. Results and log are checked once the call has returned.
 */
#include "Probes.h"

#include <algorithm>

namespace
{

// Moves on with every reading, as a real clock would while a modal run spins.
class SteppingClock : public plat::Clock
{
public:
    uint32_t Ticks() override { return mNow += 3; }
    // Returns at once with the time added, so a run that sleeps costs no real time.
    void Sleep(uint32_t ms) override { mNow += ms; }
    uint32_t mNow = 0;
};

class ModalTest : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // Replaces the manual clock the base has just set. The timer is reset afterwards so that
        // it starts from this clock's readings and not the old one's.
        plat::SetClock(&mStepping);
        mApp->mLoaded = true;
        mApp->ResetTimer();
    }
    bool Has(const std::string& line) const
    {
        return std::find(mLog.begin(), mLog.end(), line) != mLog.end();
    }

    SteppingClock mStepping;
};

// The dialog acts on its third update, inside a pass that runs many updates back to back.
struct EndingCase
{
    const char* name;
    std::function<void(ProbeGadget&)> act;
    int result;
    // Whether the update passes after the run delete the dialog; if not, the test still owns it.
    bool killed;
};

class ModalEndingTest : public ModalTest, public ::testing::WithParamInterface<EndingCase>
{
};

TEST_P(ModalEndingTest, RunEndsWithTheResultAndAKilledGadgetOutlivesIt)
{
    const EndingCase& c = GetParam();
    auto* dialog = new ProbeGadget(mLog, "dialog");
    int updates = 0;
    dialog->mOnUpdate = [&]
    {
        if (++updates == 3)
            c.act(*dialog);
    };
    mApp->mGadgets.Add(dialog);
    // Builds up a backlog of time, so the third update falls in the middle of a pass with more
    // updates still due.
    mStepping.mNow += 200;

    EXPECT_EQ(dialog->DoModal(), c.result);
    EXPECT_FALSE(Has("~dialog")) << "deleted while its own run was on the stack";
    EXPECT_FALSE(dialog->mInModal);

    // A killed dialog is deleted by these later passes, so it has to be on the heap and must not
    // be touched after them.
    mApp->mGadgets.UpdateAll();
    mApp->mGadgets.UpdateAll();
    EXPECT_EQ(Has("~dialog"), c.killed);
    if (!c.killed)
    {
        mApp->mGadgets.Remove(dialog);
        delete dialog;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModalEndingTest,
    ::testing::Values(EndingCase{"EndModal", [](ProbeGadget& g) { g.EndModal(7); }, 7, false},
                      EndingCase{"Killed", [](ProbeGadget& g) { g.Kill(); }, 0, true},
                      EndingCase{"EndedThenKilled",
                                 [](ProbeGadget& g)
                                 {
                                     // The result set first stands: the run returns 4, not the 0
                                     // that Kill gives on its own.
                                     g.EndModal(4);
                                     g.Kill();
                                 },
                                 4, true},
                      EndingCase{"ApplicationQuits", [](ProbeGadget&) { gApp->Shutdown(); }, 0, false}),
    [](const ::testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

TEST_F(ModalTest, PendingPressEndsBeforeTheRun)
{
    ProbeGadget screen(mLog, "screen", 0, 0, 800, 600);
    ProbeGadget button(mLog, "button", 100, 100, 50, 50);
    screen.AddChild(&button);
    mApp->mGadgets.Add(&screen);
    mApp->MouseMove(110, 110);
    mApp->MouseDown(110, 110, -1);
    ASSERT_EQ(gGadgetPresses, 2);

    ProbeGadget dialog(mLog, "dialog", 0, 0, 10, 10);
    dialog.mOnUpdate = [&] { dialog.EndModal(1); };
    mApp->mGadgets.Add(&dialog);
    mLog.clear();
    EXPECT_EQ(dialog.DoModal(), 1);
    ASSERT_FALSE(mLog.empty());
    // The forced release is at -9999 on screen, less the button's 100, so it falls far outside the
    // button it ends the press of.
    EXPECT_EQ(mLog.front(), "up button -10099,-10099 b-1");
    EXPECT_EQ(gGadgetPresses, 0);
    EXPECT_EQ(mApp->mCaptureGadget, nullptr);
    EXPECT_FALSE(mApp->IsMouseDown());

    mApp->mGadgets.Remove(&dialog);
    mApp->mGadgets.Remove(&screen);
    screen.RemoveChild(&button);
}

// A hidden gadget is never drawn, so a run that waited for its Draw would not end.
TEST_F(ModalTest, RunUntilDrawnEndsAfterTheGadgetsTurnEvenWhenHidden)
{
    for (bool hidden : {false, true})
    {
        mLog.clear();
        ProbeGadget popup(mLog, "popup");
        popup.mHidden = hidden;
        mApp->mGadgets.Add(&popup);
        EXPECT_EQ(popup.RunUntilDrawn(), 0);
        EXPECT_FALSE(popup.mEndModalOnDraw);
        EXPECT_TRUE(Has("update popup"));
        EXPECT_EQ(Has("draw popup"), !hidden);
        mApp->mGadgets.Remove(&popup);
    }
}

TEST_F(ModalTest, RunsNestAndEverythingBehindKeepsUpdating)
{
    ProbeGadget outer(mLog, "outer");
    ProbeGadget inner(mLog, "inner");
    int outerUpdates = 0;
    int outerWhenInnerEnded = 0;
    int innerUpdates = 0;
    int innerResult = -1;
    outer.mOnUpdate = [&]
    {
        // The inner run's passes call this again while the first call is still waiting in DoModal;
        // the test for 1 keeps it from starting a second inner run.
        if (++outerUpdates == 1)
        {
            mApp->mGadgets.Add(&inner);
            innerResult = inner.DoModal();
            outer.EndModal(2);
        }
    };
    inner.mOnUpdate = [&]
    {
        if (++innerUpdates == 3)
        {
            outerWhenInnerEnded = outerUpdates;
            inner.EndModal(9);
        }
    };
    mApp->mGadgets.Add(&outer);
    EXPECT_EQ(outer.DoModal(), 2);
    EXPECT_EQ(innerResult, 9);
    EXPECT_GE(outerWhenInnerEnded, 3) << "the outer gadget is updated by the inner run's passes";
    mApp->mGadgets.Remove(&inner);
    mApp->mGadgets.Remove(&outer);
}

} // namespace
