/*
 * Checks which points a gadget counts as hits, and how mouse, key and notification events travel
 * through a small gadget tree. The tests call the Handle entry points, which choose the receiver
 * and turn the point into its own coordinates, then compare the shared log with the exact lines
 * expected. Capture, focus and hover live in the application, so a test with several scenarios
 * resets what the next one depends on.
 */
#include "Probes.h"

#include "engine/graphics/Image.h"

namespace
{

using GadgetTest = AppFixture;

// The box is half-open: from x 10 with width 30 the last column hit is 39, and from y 20 with
// height 40 the last row is 59. The circle includes its edge, so (50, 0), exactly 50 from the
// centre (50, 50), hits. (100, 50) is just as far away but misses, one column past the rect's 0 to
// 99.
TEST_F(GadgetTest, HitShapes)
{
    Gadget box;
    box.SetRect(10, 20, 30, 40);
    Gadget circle;
    circle.SetRect(0, 0, 100, 100);
    circle.mHitShape = Gadget::kHitCircle;
    circle.mHitRadius = 50.0f;
    struct
    {
        Gadget* gadget;
        int x, y;
        bool hit;
    } const cases[] = {
        {&box, 10, 20, true},   {&box, 39, 59, true},     {&box, 40, 30, false},     {&box, 20, 60, false},
        {&box, 9, 30, false},   {&circle, 50, 0, true},   {&circle, 0, 50, true},    {&circle, 50, 50, true},
        {&circle, 1, 1, false}, {&circle, 99, 99, false}, {&circle, 100, 50, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.gadget->HitTest(c.x, c.y), c.hit) << c.x << "," << c.y;

    // Shaped by a picture that is missing: nothing to hit.
    Gadget shaped;
    shaped.SetImageHitMask(0, 0, nullptr);
    EXPECT_FALSE(shaped.HitTest(0, 0));
}

TEST_F(GadgetTest, ImageAlphaHitsOnlyAboveTheThreshold)
{
    Image mask;
    mask.Create(3, 1);
    mask.mPixels[0] = 0x00FFFFFF;
    mask.mPixels[1] = 0x40FFFFFF; // 64 / 255 = 0.251, just above the default 0.25
    // 63 / 255 = 0.247, just below the threshold, so a partly opaque pixel can still miss.
    mask.mPixels[2] = 0x3FFFFFFF;
    Gadget g;
    // The gadget takes the picture's size, so x 5, 6 and 7 read pixels 0, 1 and 2, and x 8 is
    // outside.
    g.SetImageHitMask(5, 5, &mask);
    EXPECT_EQ(g.mRect, Rect(5, 5, 3, 1));
    EXPECT_FALSE(g.HitTest(5, 5));
    EXPECT_TRUE(g.HitTest(6, 5));
    EXPECT_FALSE(g.HitTest(7, 5));
    EXPECT_FALSE(g.HitTest(8, 5));
}

// A dialog at (100, 100) with a button at (10, 10) inside it.
class RoutingTest : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        mDialog = std::make_unique<ProbeGadget>(mLog, "dialog", 100, 100, 200, 200);
        mButton = std::make_unique<ProbeGadget>(mLog, "button", 10, 10, 50, 50);
        mDialog->AddChild(mButton.get());
    }
    // A dying gadget clears itself from the application's pointers, so both must go before the
    // base destroys the application.
    void TearDown() override
    {
        mButton.reset();
        mDialog.reset();
        AppFixture::TearDown();
    }
    std::unique_ptr<ProbeGadget> mDialog;
    std::unique_ptr<ProbeGadget> mButton;
};

TEST_F(RoutingTest, PressOnAChildReachesOnlyTheChild)
{
    mDialog->HandleMouseDown(20, 30, -1);
    EXPECT_EQ(mLog, (Log{"enter button", "down button 10,20 b-1"}));
    EXPECT_EQ(mApp->mCaptureGadget, mButton.get());
    // One press routed through two gadgets counts 2; the release below goes straight to the button
    // and takes back only 1.
    EXPECT_EQ(gGadgetPresses, 2);

    mLog.clear();
    mButton->HandleMouseUp(10, 20, -1);
    EXPECT_EQ(mLog, (Log{"up button 10,20 b-1"}));
    EXPECT_EQ(gGadgetPresses, 1);

    // Outside the child the dialog takes the press itself.
    mApp->mCaptureGadget = nullptr;
    mLog.clear();
    mDialog->HandleMouseDown(150, 150, 1);
    EXPECT_EQ(mLog, (Log{"leave button", "down dialog 150,150 b1"}));
    EXPECT_EQ(mApp->mCaptureGadget, nullptr) << "a right press captures nothing";
}

TEST_F(RoutingTest, DragStartsPastTheThreshold)
{
    struct
    {
        int x, y;
        bool drags;
    } const cases[] = {{2, 0, false}, {0, -2, false}, {2, 1, true}, {3, 0, true}};
    for (const auto& c : cases)
    {
        mLog.clear();
        mApp->mCaptureGadget = nullptr;
        mButton->HandleMouseDown(0, 0, -1);
        // Both axes count together: (2, 0) is still a press, but (2, 1) is a drag. The move that
        // crosses the threshold gives a start and a first move at the same point, and the drag
        // ends before the button goes up.
        mButton->HandleMouseDrag(c.x, c.y);
        EXPECT_EQ(mButton->mDragging, c.drags) << c.x << "," << c.y;
        mButton->HandleMouseUp(c.x, c.y, -1);
        std::string at = std::to_string(c.x) + "," + std::to_string(c.y);
        Log expected = {"down button 0,0 b-1"};
        if (c.drags)
            expected.insert(expected.end(),
                            {"dragstart button " + at, "dragmove button " + at, "dragend button " + at});
        expected.push_back("up button " + at + " b-1");
        EXPECT_EQ(mLog, expected);
    }
}

TEST_F(RoutingTest, OnlyTheCaptureGadgetDragsAndADisabledOneStillGetsItsRelease)
{
    mApp->mCaptureGadget = mDialog.get();
    mButton->HandleMouseDrag(40, 40);
    EXPECT_FALSE(mButton->mDragging);

    mApp->mCaptureGadget = nullptr;
    mButton->HandleMouseDown(0, 0, -1);
    mButton->mDisabled = true;
    mButton->HandleMouseDrag(40, 40);
    EXPECT_FALSE(mButton->mDragging);
    mLog.clear();
    // The release must arrive although the button was disabled after its press; no dragend is
    // expected because no drag began.
    mButton->HandleMouseUp(5, 5, -1);
    EXPECT_EQ(mLog, (Log{"up button 5,5 b-1"}));

    mLog.clear();
    mButton->HandleMouseDown(0, 0, -1);
    mButton->HandleMouseMove(0, 0);
    EXPECT_TRUE(mLog.empty());
}

// Parent and child are not hovered together: the old one is left before the new one is entered.
TEST_F(RoutingTest, MovesHandTheHoverBetweenParentAndChild)
{
    mDialog->HandleMouseMove(150, 150);
    mDialog->HandleMouseMove(20, 20);
    mDialog->HandleMouseMove(21, 20);
    mDialog->HandleMouseMove(150, 150);
    mDialog->HandleMouseLeave();
    EXPECT_EQ(mLog, (Log{"enter dialog", "move dialog 150,150", "leave dialog", "enter button",
                         "move button 10,10", "move button 11,10", "leave button", "enter dialog",
                         "move dialog 150,150", "leave dialog"}));
}

TEST_F(RoutingTest, DoubleClickRoutesLikeAPress)
{
    mDialog->HandleMouseDoubleClick(20, 20, -1);
    EXPECT_EQ(mLog, (Log{"enter button", "double button 10,10 b-1"}));
    EXPECT_EQ(mApp->mCaptureGadget, mButton.get());
    EXPECT_EQ(gGadgetPresses, 0);
}

TEST_F(GadgetTest, KeysGoToTheFocusUnlessDisabled)
{
    ProbeGadget edit(mLog, "edit");
    edit.TakeKeyboardFocus();
    EXPECT_EQ(mApp->mKeyboardFocus, &edit);
    edit.HandleKeyDown(13);
    edit.HandleKeyChar('a');
    edit.mDisabled = true;
    edit.HandleKeyChar('b');
    EXPECT_EQ(mLog, (Log{"keydown edit 13", "char edit 97"}));

    ProbeGadget other(mLog, "other");
    other.mDisabled = true;
    // A disabled gadget cannot take the focus, and dropping a focus it does not hold must leave
    // edit's alone.
    other.TakeKeyboardFocus();
    other.DropKeyboardFocus();
    EXPECT_EQ(mApp->mKeyboardFocus, &edit);
    edit.DropKeyboardFocus();
    EXPECT_EQ(mApp->mKeyboardFocus, nullptr);
}

TEST_F(GadgetTest, DestroyedGadgetLeavesNoApplicationPointerBehind)
{
    // On the heap, so that it can be deleted while the application still points at it as hover,
    // focus, capture and list entry.
    auto* g = new ProbeGadget(mLog, "g");
    mApp->mGadgets.Add(g);
    mApp->mGadgets.UpdateHover(5, 5);
    g->TakeKeyboardFocus();
    mApp->mCaptureGadget = g;
    delete g;
    EXPECT_EQ(mApp->mKeyboardFocus, nullptr);
    EXPECT_EQ(mApp->mCaptureGadget, nullptr);
    EXPECT_EQ(mApp->mGadgets.mHover, nullptr);
    EXPECT_EQ(mApp->mGadgets.Count(), 0);
}

TEST_F(GadgetTest, NotificationsAreSilentWhileMuted)
{
    ProbeGadget owner(mLog, "owner");
    owner.SendNotify(&owner);
    mApp->mMuteNotifications = true;
    owner.SendNotify(&owner);
    mApp->mMuteNotifications = false;
    EXPECT_EQ(mLog, (Log{"notify owner"}));
}

TEST_F(GadgetTest, PositionsAndClipsAcrossTheTree)
{
    Gadget screen;
    screen.SetRect(10, 20, 300, 200);
    Gadget panel;
    panel.SetRect(5, 5, 100, 100);
    Gadget leaf;
    leaf.SetRect(1, 2, 3, 4);
    screen.AddChild(&panel);
    panel.AddChild(&leaf);
    EXPECT_EQ(leaf.GetScreenPosition(), Point(16, 27));

    // Rects are in the panel's own coordinates, so its position plays no part: -5 to 15 is cut to
    // 0 to 15, and 90 to 140 stops at 100, leaving 10.
    struct
    {
        Rect in;
        Rect out;
    } const cases[] = {
        {Rect(10, 10, 20, 20), Rect(10, 10, 20, 20)},
        {Rect(-5, -5, 20, 20), Rect(0, 0, 15, 15)},
        {Rect(90, 90, 50, 50), Rect(90, 90, 10, 10)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(panel.ClipChildRect(c.in), c.out) << c.in.x << "," << c.in.y;

    panel.RemoveChild(&leaf);
    screen.RemoveChild(&panel);
    EXPECT_EQ(leaf.mParent, nullptr);
    EXPECT_EQ(panel.mParent, nullptr);
}

} // namespace
