/*
 * Tests the list that holds gadgets: who is hit, updated and drawn, who has the hover, and when
 * killed gadgets are deleted. Probe gadgets write each call they receive into a shared log, so
 * comparing the log checks both the calls and their order. Killing only marks a gadget; a later
 * update discards it, and the update after that deletes it. Gadgets on the stack must therefore
 * leave their manager or parent before that deletion could reach them.
 */
#include "Probes.h"

#include "engine/graphics/Graphics.h"

#include <algorithm>

namespace
{

using GadgetManagerTest = AppFixture;

bool Has(const Log& log, const std::string& line)
{
    // Matches a whole log line, for tests where the position among other lines does not matter.
    return std::find(log.begin(), log.end(), line) != log.end();
}

TEST_F(GadgetManagerTest, LastAddedIsOnTopForHitsAndDrawing)
{
    GadgetManager manager;
    ProbeGadget below(mLog, "below", 0, 0, 100, 100);
    ProbeGadget above(mLog, "above", 50, 50, 100, 100);
    ProbeGadget ghost(mLog, "ghost", 0, 0, 200, 200);
    ghost.mNoHitTest = true;
    manager.Add(&below);
    manager.Add(&above);
    manager.Add(&ghost);

    struct
    {
        int x, y;
        // Where the two overlap, as at (75, 75), the later one wins. "above" ends at 50 + 100 =
        // 150, exclusive, so 149 hits and 150 does not.
        Gadget* expected;
    } const cases[] = {
        {10, 10, &below},    {75, 75, &above},   {99, 99, &above}, {149, 149, &above},
        {150, 150, nullptr}, {120, 10, nullptr}, {-1, 0, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(manager.GadgetAt(c.x, c.y), c.expected) << c.x << "," << c.y;

    // Excluded from hit tests, yet updated and drawn like the others, in list order.
    manager.UpdateAll();
    manager.DrawAll();
    EXPECT_EQ(mLog, (Log{"update below", "update above", "update ghost", "draw below", "overlay below",
                         "draw above", "overlay above", "draw ghost", "overlay ghost"}));

    // A killed gadget stops being hit at once, before any update has discarded it.
    above.Kill();
    EXPECT_EQ(manager.GadgetAt(75, 75), &below);
    // It is on the stack and marked as killed, so it must leave the list before the manager would
    // delete it.
    manager.Remove(&above);
}

TEST_F(GadgetManagerTest, DrawingMovesTheOffsetClipsToTheParentAndRestoresTheState)
{
    struct Painter : Gadget
    {
        void Draw() override { onDraw(); }
        void DrawOverlay() override { onOverlay(); }
        // Empty lambdas by default, so a painter with no callback set can still be drawn.
        std::function<void()> onDraw = [] {};
        std::function<void()> onOverlay = [] {};
    };
    Painter screen;
    screen.SetRect(100, 50, 200, 100);
    Painter child;
    child.SetRect(190, -10, 40, 40); // sticks out of the screen's right and top edges
    screen.AddChild(&child);
    GadgetManager manager;
    manager.Add(&screen);

    Rect childClip;
    Point childOffset;
    Color childColor;
    Color overlayColor;
    // The screen draws in red and the child in blue. The child must start from white, and the
    // screen's overlay, drawn after the child, must find red again.
    screen.onDraw = [] { gGraphics.SetColor(1, 0, 0, 1); };
    child.onDraw = [&]
    {
        childClip = gGraphics.mClipRect;
        childOffset = Point(gGraphics.mOffsetX, gGraphics.mOffsetY);
        childColor = gGraphics.mColor;
        gGraphics.SetColor(0, 0, 1, 1);
    };
    screen.onOverlay = [&] { overlayColor = gGraphics.mColor; };
    gGraphics.mOffsetX = 3; // a screen shake
    gGraphics.mOffsetY = 4;
    manager.DrawAll();

    // With the shake the screen covers x 103 to 303 and y 54 to 154. The child starts at 103 + 190
    // = 293 and 54 - 10 = 44 and is 40 x 40, so 10 columns and 30 rows of it lie inside the
    // screen.
    EXPECT_EQ(childClip, Rect(293, 54, 10, 30));
    EXPECT_EQ(childOffset, Point(293, 44));
    EXPECT_EQ(childColor, Color(1, 1, 1, 1));
    EXPECT_EQ(overlayColor, Color(1, 0, 0, 1));
    EXPECT_EQ(gGraphics.mOffsetX, 3.0f);
    EXPECT_EQ(gGraphics.mOffsetY, 4.0f);
    EXPECT_EQ(gGraphics.mColorStack.size(), 0u);
    // gGraphics is shared by all tests, so the shake must not stay behind.
    gGraphics.mOffsetX = 0;
    gGraphics.mOffsetY = 0;
    screen.RemoveChild(&child);
}

TEST_F(GadgetManagerTest, KilledGadgetIsDiscardedThenDeletedOneUpdateLater)
{
    GadgetManager manager;
    auto* a = new ProbeGadget(mLog, "a", 0, 0, 100, 100);
    auto* b = new ProbeGadget(mLog, "b", 0, 0, 100, 100);
    manager.Add(a);
    manager.Add(b);
    manager.UpdateHover(10, 10);
    ASSERT_EQ(manager.mHover, b);
    // Kills "b" in the middle of the update pass, before its own turn has come.
    a->mOnUpdate = [b] { b->Kill(); };
    mLog.clear();

    manager.UpdateAll();
    // "b" gets no update in the pass that killed it, only the leave call that ends its hover.
    EXPECT_EQ(mLog, (Log{"update a", "leave b"}));
    EXPECT_TRUE(b->mDisabled);
    EXPECT_EQ(manager.mHover, nullptr);
    EXPECT_FALSE(manager.Holds(b));
    // Find returns an index, so 0 means "b" is the first entry: out of the list but not yet
    // deleted.
    EXPECT_EQ(manager.mGraveyard.Find(b), 0);

    mLog.clear();
    manager.DrawAll();
    EXPECT_EQ(mLog, (Log{"draw a", "overlay a"}));

    mLog.clear();
    a->mOnUpdate = nullptr;
    manager.UpdateAll();
    // The graveyard is emptied before the living gadgets are updated, so "a" runs after "b" is
    // gone.
    EXPECT_EQ(mLog, (Log{"~b", "update a"}));
    EXPECT_EQ(manager.mGraveyard.mCount, 0);

    a->Kill();
    mLog.clear();
    // Purge does not wait for the graveyard round: "a" is deleted in this one call.
    manager.Purge();
    EXPECT_EQ(mLog, (Log{"~a"}));
    EXPECT_EQ(manager.Count(), 0);
}

TEST_F(GadgetManagerTest, PurgeDeletesKilledAtOnceAndDestructionSparesTheLiving)
{
    auto* living = new ProbeGadget(mLog, "living");
    auto* killed = new ProbeGadget(mLog, "killed");
    auto* buried = new ProbeGadget(mLog, "buried");
    {
        GadgetManager manager;
        manager.Add(living);
        manager.Add(killed);
        manager.Add(buried);
        buried->Kill();
        manager.UpdateAll();
        // Killed after the update, so it is still in the list while "buried" is already in the
        // graveyard. The destructor has to delete from both places.
        killed->Kill();
        mLog.clear();
    }
    // Sorted because the order of the two deletions is not part of what is checked.
    std::sort(mLog.begin(), mLog.end());
    EXPECT_EQ(mLog, (Log{"~buried", "~killed"}));
    // The manager did not delete the gadget that was never killed, so the test still has to.
    delete living;
}

TEST_F(GadgetManagerTest, DiscardReachesChildrenAndTheirHover)
{
    GadgetManager manager;
    auto* dialog = new ProbeGadget(mLog, "dialog", 0, 0, 200, 200);
    ProbeGadget button(mLog, "button", 10, 10, 50, 50);
    dialog->AddChild(&button);
    manager.Add(dialog);
    // One call reaches through the dialog to the button: hover is tracked separately at each
    // level, here in the dialog's own child manager.
    manager.UpdateHover(20, 20);
    EXPECT_EQ(dialog->mChildren->mHover, &button);
    EXPECT_TRUE(button.mMouseOver);

    dialog->Kill();
    mLog.clear();
    manager.UpdateAll();
    EXPECT_TRUE(dialog->mDisabled);
    EXPECT_TRUE(button.mDisabled);
    EXPECT_FALSE(button.mMouseOver);
    EXPECT_EQ(dialog->mChildren->mHover, nullptr);
    EXPECT_TRUE(Has(mLog, "leave button"));

    // The child lives on the stack: out of its parent before the parent goes.
    dialog->RemoveChild(&button);
    // This second update deletes the dialog.
    manager.UpdateAll();
}

// The decision for deleted children: a child deleted on its own leaves its parent's child list.
TEST_F(GadgetManagerTest, DeletedChildLeavesItsParent)
{
    struct Screen : ProbeGadget
    {
        explicit Screen(Log& log) : ProbeGadget(log, "screen"), mOk(log, "ok", 10, 10, 20, 20)
        {
            // The child is a member, so it is destroyed with the screen and must not be deleted by
            // the child list as well. Members go before the base class, so mOk can still leave
            // that list while it exists.
            AddChild(&mOk);
        }
        ProbeGadget mOk;
    };
    GadgetManager manager;
    auto* screen = new Screen(mLog);
    auto* extra = new ProbeGadget(mLog, "extra", 40, 40, 20, 20);
    screen->AddChild(extra);
    manager.Add(screen);
    manager.UpdateHover(45, 45);
    ASSERT_EQ(screen->mChildren->mHover, extra);

    // Deleted directly while hovered, without Kill: both the list entry and the hover pointer must
    // go, or they would dangle.
    delete extra;
    EXPECT_EQ(screen->mChildren->Count(), 1);
    EXPECT_EQ(screen->mChildren->mHover, nullptr);

    screen->Kill();
    manager.UpdateAll();
    // The first update discards the screen, the second deletes it.
    manager.UpdateAll();
    EXPECT_TRUE(Has(mLog, "~ok"));
    EXPECT_TRUE(Has(mLog, "~screen"));
    EXPECT_EQ(manager.mHover, nullptr);
}

TEST_F(GadgetManagerTest, IsolationShowsOneGadgetAndEndingItRestoresTheOrder)
{
    GadgetManager manager;
    ProbeGadget a(mLog, "a");
    ProbeGadget b(mLog, "b");
    ProbeGadget c(mLog, "c");
    ProbeGadget late(mLog, "late");
    manager.Add(&a);
    manager.Add(&b);
    manager.Add(&c);

    manager.SetModal(&b);
    EXPECT_TRUE(manager.mModal);
    // Added during isolation, so it joins "b" in the temporary list, on top of it.
    manager.Add(&late);
    manager.UpdateAll();
    manager.DrawAll();
    EXPECT_EQ(mLog, (Log{"update b", "update late", "draw b", "overlay b", "draw late", "overlay late"}));
    EXPECT_EQ(manager.GadgetAt(10, 10), &late);

    manager.SetModal(nullptr);
    EXPECT_FALSE(manager.mModal);
    // The list from before the isolation is back, so "late" is gone with the temporary one. The
    // count is asserted first because the lines below read by index.
    ASSERT_EQ(manager.Count(), 3);
    EXPECT_EQ(manager.mList.Get(0), &a);
    EXPECT_EQ(manager.mList.Get(1), &b);
    EXPECT_EQ(manager.mList.Get(2), &c);

    // A gadget the manager does not hold isolates nothing.
    manager.SetModal(&late);
    EXPECT_FALSE(manager.mModal);
    EXPECT_EQ(manager.Count(), 3);
}

TEST_F(GadgetManagerTest, HoverSendsLeaveAndEnterOnlyOnChange)
{
    GadgetManager manager;
    ProbeGadget left(mLog, "left", 0, 0, 50, 50);
    ProbeGadget right(mLog, "right", 50, 0, 50, 50);
    manager.Add(&left);
    manager.Add(&right);

    EXPECT_EQ(manager.UpdateHover(10.7f, 10.2f), &left);
    // Still inside "left", so this call adds nothing to the log.
    EXPECT_EQ(manager.UpdateHover(20, 20), &left);
    EXPECT_EQ(manager.UpdateHover(60, 5), &right);
    // A point far outside every gadget is the way to end a hover without entering another.
    EXPECT_EQ(manager.UpdateHover(-9999, -9999), nullptr);
    EXPECT_EQ(mLog, (Log{"enter left", "leave left", "enter right", "leave right"}));
}

TEST_F(GadgetManagerTest, NonGadgetIsRefused)
{
    GadgetManager manager;
    Object plain;
    // Add accepts any Object, so it has to check for itself that it was given a gadget.
    manager.Add(&plain);
    EXPECT_EQ(manager.Count(), 0);
}

// A gadget appearing under a held press ends that press without a click.
TEST_F(GadgetManagerTest, GadgetAddedUnderAHeldPressReleasesIt)
{
    struct Case
    {
        int dialogX;
        bool released;
    } const cases[] = {{0, true}, {300, false}};
    for (const Case& c : cases)
    {
        Log log;
        ProbeGadget screen(log, "screen", 0, 0, 800, 600);
        ProbeGadget button(log, "button", 100, 100, 50, 50);
        button.mNotifyOnUp = &screen;
        screen.AddChild(&button);
        // The application's own manager is used here, not a local one, because the held press is
        // tracked by the application.
        mApp->mGadgets.Add(&screen);
        mApp->MouseMove(110, 110);
        mApp->MouseDown(110, 110, -1);
        ASSERT_EQ(mApp->mCaptureGadget, &button);

        // At x 0 the dialog covers the pointer at (110, 110); at x 300 it does not, and the press
        // goes on.
        ProbeGadget dialog(log, "dialog", c.dialogX, 0, 200, 200);
        log.clear();
        mApp->mGadgets.Add(&dialog);
        EXPECT_EQ(mApp->mCaptureGadget == nullptr, c.released) << c.dialogX;
        EXPECT_EQ(mApp->IsMouseDown(), !c.released) << c.dialogX;
        if (c.released)
        {
            // The press is released at (-9999, -9999), which is -10099 relative to the button at
            // 100, so it counts as off the button and gives no click.
            EXPECT_EQ(log, (Log{"up button -10099,-10099 b-1"})) << "muted: no notify of the screen";
        }

        // Ends the press still held in the second case. The gadgets then leave the application's
        // manager, which lives on after these stack objects.
        mApp->ReleaseMouse();
        mApp->mGadgets.Remove(&dialog);
        mApp->mGadgets.Remove(&screen);
        screen.RemoveChild(&button);
    }
}

} // namespace
