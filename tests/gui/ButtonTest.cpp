/*
 * Drives push buttons and text links with simulated mouse events sent through the application
 * object, then compares the picture frame chosen, the sounds played and the reports heard by the
 * parent. The button fixture makes its button a child of the parent and gives it counting sounds,
 * so one gesture can be checked from all three sides. The link tests swap in an application that
 * records each address it is asked to open. Most steps depend on the state left by the step
 * before, so their order matters.
 */
#include "WidgetFixture.h"

#include "engine/gui/Button.h"
#include "engine/gui/Hyperlink.h"
#include "platform/Shell.h"

#include <string>

namespace
{

// A 100 x 50 button at (100, 100) whose parent hears its clicks.
class ButtonTest : public WidgetFixture
{
protected:
    ButtonTest()
    {
        // The button is a member of the fixture, not a heap object. The destructor therefore takes
        // it out of the parent while both still exist.
        mButton.SetOwner(mParent.get(), true);
        mButton.SetRect(100, 100, 100, 50);
        mButton.SetClickSound(&mClick);
        mButton.SetHoverSound(&mHover);
    }
    ~ButtonTest() override { mParent->RemoveChild(&mButton); }
    size_t Clicks() const { return mParent->mHeard.size(); }

    CountingSound mClick;
    CountingSound mHover;
    Button mButton;
};

TEST_F(ButtonTest, FramesFollowHoverPressAndDragOffAndBack)
{
    struct Step
    {
        const char* what;
        int x, y;
        int frame;
        // Running total since the start of the test, not the clicks of this step alone.
        size_t clicks;
    };
    // 'm' move, 'd' press, 'g' move while pressed, 'u' release.
    const Step steps[] = {
        {"m", 10, 10, Button::kFrameNormal, 0},   {"m", 150, 120, Button::kFrameHover, 0},
        {"d", 150, 120, Button::kFrameDown, 0},   {"g", 20, 20, Button::kFrameNormal, 0},
        {"g", 150, 125, Button::kFrameDown, 0},   {"u", 150, 125, Button::kFrameHover, 1},
        {"d", 150, 125, Button::kFrameDown, 1},   {"g", 300, 300, Button::kFrameNormal, 1},
        {"u", 300, 300, Button::kFrameNormal, 1}, {"m", 120, 110, Button::kFrameHover, 1},
    };
    for (const Step& s : steps)
    {
        // Copied into a std::string so that == below compares the characters; on two const char
        // pointers it would compare addresses.
        const std::string what(s.what);
        if (what == "m")
            mApp->MouseMove(s.x, s.y);
        else if (what == "g")
            mApp->MouseDrag(s.x, s.y);
        else if (what == "d")
            mApp->MouseDown(s.x, s.y, kButtonLeft);
        else
            mApp->MouseUp(s.x, s.y, kButtonLeft);
        EXPECT_EQ(mButton.ChooseFrame(3), s.frame) << s.what << " " << s.x << "," << s.y;
        EXPECT_EQ(Clicks(), s.clicks) << s.what << " " << s.x << "," << s.y;
    }
    // Two presses, two sounds: the sound belongs to the press. The second press was released at
    // (300, 300), off the button, so it sounded but added no click.
    EXPECT_EQ(mClick.mPlays, 2);
    // Entered three times: first move in, back after the drag-off, and at the end.
    EXPECT_EQ(mHover.mPlays, 3);
    for (Object* sender : mParent->mHeard)
        EXPECT_EQ(sender, &mButton);
}

TEST_F(ButtonTest, OnlyTheLeftButtonPresses)
{
    // The pointer is moved onto the button first, so only the choice of mouse button can explain
    // the missing click.
    mApp->MouseMove(150, 120);
    mApp->MouseDown(150, 120, kButtonRight);
    mApp->MouseUp(150, 120, kButtonRight);
    EXPECT_FALSE(mButton.mDown);
    EXPECT_EQ(Clicks(), 0u);
    EXPECT_EQ(mClick.mPlays, 0);
}

TEST_F(ButtonTest, DisabledShowsItsOwnFrameOnlyInStripsOfFour)
{
    mButton.mDisabled = true;
    // A strip of four has a frame for the disabled look; a strip of three has none and falls back
    // to the normal frame.
    EXPECT_EQ(mButton.ChooseFrame(4), Button::kFrameDisabled);
    EXPECT_EQ(mButton.ChooseFrame(3), Button::kFrameNormal);
    mApp->MouseMove(150, 120);
    mApp->MouseDown(150, 120, kButtonLeft);
    mApp->MouseUp(150, 120, kButtonLeft);
    EXPECT_EQ(Clicks(), 0u);
    EXPECT_EQ(mClick.mPlays, 0);
}

TEST_F(ButtonTest, StickyReportsOnThePressAndLatchesUntilCleared)
{
    mButton.mSticky = true;
    mApp->MouseMove(150, 120);
    // Three full press and release pairs give one report: the first press latches the button, and
    // the later ones find it already down.
    for (int i = 0; i < 3; ++i)
    {
        mApp->MouseDown(150, 120, kButtonLeft);
        mApp->MouseUp(150, 120, kButtonLeft);
    }
    EXPECT_EQ(Clicks(), 1u);
    EXPECT_TRUE(mButton.mDown);
    // While latched the button shows the arrow, since pressing it again does nothing;
    // SetPressed(false) below brings the hand back.
    EXPECT_EQ(mButton.mCursor, mApp->mArrowCursor);
    mApp->MouseMove(10, 10);
    EXPECT_EQ(mButton.ChooseFrame(3), Button::kFrameDown);

    mButton.SetPressed(false);
    EXPECT_FALSE(mButton.mDown);
    EXPECT_EQ(mButton.mCursor, mApp->mHandCursor);
    mApp->MouseMove(150, 120);
    mApp->MouseDown(150, 120, kButtonLeft);
    // No release has been sent since the last press, so the second report must come from the press
    // itself.
    EXPECT_EQ(Clicks(), 2u);
}

TEST_F(ButtonTest, DoubleClickCountsOnceNormallyAndTwiceOnPress)
{
    struct
    {
        bool onPress;
        size_t clicks;
    } const cases[] = {{false, 1}, {true, 2}};
    for (const auto& c : cases)
    {
        // The parent is shared by both cases, so its record is emptied to count each from zero.
        mParent->mHeard.clear();
        mButton.mClickOnPress = c.onPress;
        mApp->MouseMove(150, 120);
        mApp->MouseDown(150, 120, kButtonLeft);
        mApp->MouseUp(150, 120, kButtonLeft);
        // The second press of a double click arrives as its own event. Normally only the first
        // release reports, giving 1; with mClickOnPress both the press and the double click
        // report, giving 2.
        mApp->MouseDoubleClick(150, 120, kButtonLeft);
        mApp->MouseUp(150, 120, kButtonLeft);
        EXPECT_EQ(Clicks(), c.clicks) << c.onPress;
    }
}

TEST_F(ButtonTest, HitShapes)
{
    // Placed but without frames: no size, never hit.
    Button placed;
    placed.SetPosition(10, 10);
    EXPECT_EQ(placed.mRect, Rect(10, 10, 0, 0));
    EXPECT_FALSE(placed.HitTest(10, 10));

    Button round;
    round.SetRect(0, 0, 100, 100);
    round.mHitShape = Gadget::kHitCircle;
    round.mHitRadius = 50;
    Image mask;
    mask.Create(2, 1);
    // The two mask pixels differ only in their top byte, the alpha: column 0 is transparent and
    // must miss, column 1 is opaque and must hit.
    mask.mPixels[0] = 0x00FFFFFF;
    mask.mPixels[1] = 0xFFFFFFFF;
    Button shaped;
    shaped.SetImageHitMask(20, 20, &mask);
    struct
    {
        Button* button;
        int x, y;
        // Right and bottom edges are exclusive: the button spans x 100 to 199, so 200 misses. For
        // the circle, (3, 3) lies about 66 from the middle (50, 50), beyond the radius of 50,
        // while (99, 50) lies 49 away. The mask is placed at x 20 and is 2 wide, so 22 is already
        // outside.
        bool hit;
    } const cases[] = {
        {&mButton, 100, 100, true}, {&mButton, 199, 149, true}, {&mButton, 200, 120, false},
        {&round, 50, 50, true},     {&round, 3, 3, false},      {&round, 99, 50, true},
        {&shaped, 20, 20, false},   {&shaped, 21, 20, true},    {&shaped, 22, 20, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.button->HitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST_F(ButtonTest, FramesPerPictureWidth)
{
    struct
    {
        // 300 divides by both 3 and 4 and counts as three frames, so three wins a tie; 400 and 100
        // do not divide by 3 and give four.
        int width, frames;
    } const cases[] = {{300, 3}, {400, 4}, {3, 3}, {100, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(Button::FrameCountForWidth(c.width), c.frames) << c.width;
}

TEST_F(ButtonTest, MissingPictureLeavesNoFrames)
{
    Button b;
    b.SetPosition(5, 5);
    b.LoadImage("nothing here");
    EXPECT_EQ(b.mFrames, nullptr);
    EXPECT_FALSE(b.HitTest(5, 5));
}

// Records the addresses it is asked to open and what the layer answered.
class LinkApp : public App
{
public:
    // The base class still decides; its answer is recorded and passed on unchanged, so the link
    // behaves as it would with a plain App.
    bool OpenURL(const String& url) override
    {
        mAsked.push_back(url.c_str());
        mResults.push_back(App::OpenURL(url));
        return mResults.back();
    }
    std::vector<std::string> mAsked;
    std::vector<bool> mResults;
};

class HyperlinkTest : public WidgetFixtureFor<LinkApp>
{
protected:
    // The standard command "true" does nothing and succeeds, so an accepted address starts no
    // browser. The setting outlives the fixture, hence the reset in the destructor.
    HyperlinkTest() { plat::SetUrlOpener("true"); }
    ~HyperlinkTest() override
    {
        mParent->RemoveChild(&mLink);
        plat::SetUrlOpener("xdg-open");
    }
    LinkApp& Links() { return *mApp; }
    Hyperlink mLink;
};

TEST_F(HyperlinkTest, OpensItsAddressOnlyWithoutAnOwner)
{
    // The null owner is what makes the link open its address itself. Adding it to the parent only
    // lets mouse events reach it.
    mLink.Setup("Visit", nullptr, &mFont, Point(100, 100), false);
    mParent->AddChild(&mLink);
    struct
    {
        const char* url;
        bool opened;
    } const cases[] = {{"http://example.com/", true}, {"file:///etc/passwd", false}, {"javascript:x", false}};
    for (const auto& c : cases)
    {
        mLink.mURL = c.url;
        mApp->MouseMove(110, 105);
        mApp->MouseDown(110, 105, kButtonLeft);
        mApp->MouseUp(110, 105, kButtonLeft);
        // Stops the test here if nothing was recorded, because back() on an empty vector is
        // undefined.
        ASSERT_FALSE(Links().mResults.empty());
        EXPECT_EQ(Links().mAsked.back(), c.url);
        EXPECT_EQ(Links().mResults.back(), c.opened) << c.url;
    }
    EXPECT_EQ(Links().mAsked.size(), 3u);

    // With an owner it only tells the owner; a right press does nothing.
    mLink.mOwner = mParent.get();
    mApp->MouseMove(110, 105);
    mApp->MouseDown(110, 105, kButtonRight);
    mApp->MouseUp(110, 105, kButtonRight);
    mApp->MouseDown(110, 105, kButtonLeft);
    mApp->MouseUp(110, 105, kButtonLeft);
    EXPECT_EQ(Links().mAsked.size(), 3u);
    ASSERT_EQ(mParent->mHeard.size(), 1u);
    EXPECT_EQ(mParent->mHeard[0], &mLink);
}

TEST_F(HyperlinkTest, RectangleFromTheLabelAndKeptUntilAskedAgain)
{
    mLink.Setup("Hello", mParent.get(), &mFont, Point(100, 40), true);
    const Point size = mFont.GetTextSize("Hello");
    // With centring on, the given x of 100 is the middle of the label: "Hello" is 50 wide, so the
    // rectangle starts at 75.
    EXPECT_EQ(mLink.mRect, Rect(100 - size.x * 0.5f, 40, size.x, size.y));
    const Rect before = mLink.mRect;
    mLink.SetText("Hello there");
    EXPECT_EQ(mLink.mRect, before);
    mLink.UpdateRect(true);
    const Point wider = mFont.GetTextSize("Hello there");
    EXPECT_EQ(mLink.mRect, Rect(100 - wider.x * 0.5f, 40, wider.x, wider.y));
    // Without centring the left edge returns to 100, so the link keeps the position it was given
    // and does not derive it from the current rectangle.
    mLink.UpdateRect(false);
    EXPECT_EQ(mLink.mRect.x, 100);
    EXPECT_FALSE(mLink.mClip);
    EXPECT_EQ(mLink.mCursor, mApp->mHandCursor);
}

} // namespace
