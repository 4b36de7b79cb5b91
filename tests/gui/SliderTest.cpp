#include "WidgetFixture.h"

#include "engine/gui/Slider.h"

namespace
{

// A 200 x 20 slider at (100, 100), its parent told of every change.
class SliderTest : public WidgetFixture
{
protected:
    SliderTest()
    {
        mSlider.SetRect(100, 100, 200, 20);
        mSlider.SetOwner(mParent.get(), true);
    }
    ~SliderTest() override { mParent->RemoveChild(&mSlider); }
    // A press at one point, moves through the others, a release at the last.
    void Drag(std::initializer_list<int> xs)
    {
        const int* x = xs.begin();
        mApp->MouseMove(*x, 110);
        mApp->MouseDown(*x, 110, kButtonLeft);
        for (++x; x != xs.end(); ++x)
            mApp->MouseDrag(*x, 110);
        mApp->MouseUp(xs.end()[-1], 110, kButtonLeft);
    }
    Slider mSlider;
};

TEST_F(SliderTest, ThumbTravelsBetweenHalfThumbsFromTheEnds)
{
    struct
    {
        float margin, value, centre;
    } const cases[] = {{0, 0, 5}, {0, 1, 195}, {0, 0.5f, 100}, {20, 0, 25}, {20, 1, 175}};
    for (const auto& c : cases)
    {
        mSlider.mMargin = c.margin;
        mSlider.mValue = c.value;
        EXPECT_FLOAT_EQ(mSlider.GetThumbX(), c.centre) << c.margin << " " << c.value;
    }
    mSlider.mMargin = 0;
    mSlider.mValue = 0;
    // The hit area is half-open and spans the whole height.
    EXPECT_TRUE(mSlider.HitThumb(0, 0));
    EXPECT_TRUE(mSlider.HitThumb(9, 19));
    EXPECT_FALSE(mSlider.HitThumb(10, 5));
    EXPECT_FALSE(mSlider.HitThumb(5, 20));
}

TEST_F(SliderTest, DraggingTheThumbKeepsItsGripClampsAndNotifiesEveryMove)
{
    // The drag begins at 106, one right of the centre (105 on screen); 50 further the centre is at 55.
    Drag({103, 106, 156});
    EXPECT_FLOAT_EQ(mSlider.mValue, 50.0f / 190.0f);
    EXPECT_FALSE(mSlider.mDragging);
    const size_t told = mParent->mHeard.size();
    EXPECT_GE(told, 2u);
    for (Object* sender : mParent->mHeard)
        EXPECT_EQ(sender, &mSlider);

    // Past either end the value clamps and the owner is still told.
    mSlider.mValue = 0.5f;
    Drag({198, 202, 600, 601});
    EXPECT_EQ(mSlider.mValue, 1.0f);
    EXPECT_GE(mParent->mHeard.size(), told + 3);
    Drag({298, 294, -300});
    EXPECT_EQ(mSlider.mValue, 0.0f);
}

TEST_F(SliderTest, PressOnTheTrackOrWithoutMovingLeavesTheValue)
{
    mSlider.mValue = 0.5f;
    Drag({130, 140, 250});
    EXPECT_EQ(mSlider.mValue, 0.5f);
    EXPECT_FALSE(mSlider.mDragging);
    // Under the drag threshold no drag begins.
    Drag({200, 201});
    EXPECT_EQ(mSlider.mValue, 0.5f);
    EXPECT_TRUE(mParent->mHeard.empty());
}

TEST_F(SliderTest, HoverFollowsTheThumbAndEndsOnLeaving)
{
    mSlider.mValue = 0.5f;
    mApp->MouseMove(200, 110);
    EXPECT_TRUE(mSlider.mHover);
    EXPECT_EQ(mSlider.mCursor, mApp->mDragCursor);
    mApp->MouseMove(150, 110);
    EXPECT_FALSE(mSlider.mHover);
    EXPECT_EQ(mSlider.mCursor, mApp->mArrowCursor);
    mApp->MouseMove(200, 110);
    mApp->MouseMove(200, 300);
    EXPECT_FALSE(mSlider.mHover);
}

TEST_F(SliderTest, NoWiderThanItsThumbStaysAtZero)
{
    mSlider.SetRect(100, 100, 10, 20);
    Drag({103, 106, 150});
    EXPECT_EQ(mSlider.mValue, 0.0f);
}

} // namespace
