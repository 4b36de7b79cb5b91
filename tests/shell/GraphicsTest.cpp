/*
 * Draws through the global gGraphics with the 3D device and reads single pixels back to check
 * filling, blending, clipping, scaling and the state stacks. The fixture starts an app in hardware
 * mode and opens a frame before each test, so the tests draw at once and read with PixelAt inside
 * that frame. Drawing state such as offset, clip rectangle and logical size lives in gGraphics and
 * lasts from call to call, so the tests put back what the next step relies on.
 */
#include "engine/graphics/Graphics.h"
#include "platform/Device3D.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

using testing_support::Scenario;
using testing_support::ScriptedApp;

namespace
{

class GraphicsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The mode has to be chosen before Start, which sets graphics up.
        mScenario.UseHardwareMode();
        ASSERT_TRUE(mScenario.Start(new ScriptedApp()));
        ASSERT_TRUE(gGraphics.IsReady());
        // Drawn by the 3D device and read back.
        ASSERT_NE(gGraphics.mDevice, nullptr);
        gGraphics.Clear(0.0f, 0.0f, 0.0f);
        gGraphics.BeginFrame();
    }
    // Closes the frame opened by SetUp and undoes the 400 x 300 size one test sets. It also runs
    // after the test that shuts graphics down, so EndFrame has to bear being called then.
    void TearDown() override
    {
        gGraphics.EndFrame();
        gGraphics.SetLogicalSize(800, 600);
    }

    Scenario mScenario;
};

TEST_F(GraphicsTest, FillRectCoversThePixelsWhoseCentresLieInside)
{
    struct Case
    {
        const char* name;
        float x, y, w, h;
        float offsetX;
        int insideX, insideY, outsideX, outsideY;
    };
    // A pixel is filled when its centre, at half a unit, lies inside. From 10.5 to 12.5 the
    // centres 10.5 and 11.5 count and 12.5, on the right edge, does not, so pixels 10 and 11 are
    // red. In the clipped case -10 + 15 = 5 leaves pixels 0 to 4.
    const Case cases[] = {
        {"whole pixels", 10, 20, 5, 5, 0, 14, 24, 15, 24},
        {"an edge through pixel centres takes the left, not the right", 10.5f, 20, 2, 1, 0, 10, 20, 12, 20},
        {"the drawing offset moves it", 10, 20, 5, 5, 100, 114, 24, 14, 24},
        {"clipped to the screen", -10, -10, 15, 15, 0, 0, 0, 5, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gGraphics.Clear(0.0f, 0.0f, 0.0f);
        gGraphics.mOffsetX = c.offsetX;
        gGraphics.SetColor(1.0f, 0.0f, 0.0f, 1.0f);
        gGraphics.FillRect(c.x, c.y, c.w, c.h);
        // Set back before the next case, whose expected pixels count on its own offset alone.
        gGraphics.mOffsetX = 0.0f;
        EXPECT_EQ(gGraphics.PixelAt(c.insideX, c.insideY), 0xFF0000u);
        EXPECT_EQ(gGraphics.PixelAt(c.outsideX, c.outsideY), 0u);
    }
}

TEST_F(GraphicsTest, FillRectBlendsByAlphaAndSkipsTransparent)
{
    gGraphics.Clear(0.0f, 0.0f, 1.0f);
    // With alpha 0 the blue background must stay exactly as it was.
    gGraphics.SetColor(1.0f, 1.0f, 1.0f, 0.0f);
    gGraphics.FillRect(0, 0, 10, 10);
    EXPECT_EQ(gGraphics.PixelAt(5, 5), 0x0000FFu);
    // Half of 255 is 127.5, and the fraction is dropped.
    gGraphics.SetColor(1.0f, 0.0f, 0.0f, 0.5f);
    gGraphics.FillRect(0, 0, 10, 10);
    // alpha byte 127: red 255 * 127 / 255, blue 255 * 128 / 255
    EXPECT_EQ(gGraphics.PixelAt(5, 5), 0x7F0080u);
}

TEST_F(GraphicsTest, ClipRectangleLimitsTheFillAndTheStackRestoresIt)
{
    gGraphics.Translate(5, 0);
    gGraphics.SetClipRect(0, 0, 10, 10); // (5, 0, 10, 10) with the offset
    gGraphics.PushClipRect();
    gGraphics.SetClipRect(0, 0, 2, 2);
    gGraphics.PopClipRect();
    EXPECT_EQ(gGraphics.mClipRect.x, 5.0f);
    EXPECT_EQ(gGraphics.mClipRect.w, 10.0f);
    // The offset was added when the clip rectangle was set, so moving back leaves the clip at 5 to
    // 15 while the fill starts at 0.
    gGraphics.Translate(-5, 0);
    gGraphics.SetColor(0.0f, 1.0f, 0.0f, 1.0f);
    gGraphics.FillRect(0, 0, 100, 100);
    // The fill would cover all three pixels; only 5 to 14 lie inside the restored clip. Had the 2
    // x 2 clip stayed, pixel 5 in row 5 would be empty.
    EXPECT_EQ(gGraphics.PixelAt(4, 5), 0u);
    EXPECT_EQ(gGraphics.PixelAt(5, 5), 0x00FF00u);
    EXPECT_EQ(gGraphics.PixelAt(15, 5), 0u);
    gGraphics.PopClipRect(); // empty stack: nothing
    gGraphics.ResetClipRect();
    EXPECT_EQ(gGraphics.mClipRect.w, 800.0f);
}

TEST_F(GraphicsTest, ColourStackAndLogicalScale)
{
    gGraphics.SetColor(0.25f, 0.5f, 0.75f, 1.0f);
    gGraphics.PushColor();
    // A single argument means white with that alpha.
    gGraphics.SetColor(0.5f);
    EXPECT_EQ(gGraphics.mColor, Color(1.0f, 1.0f, 1.0f, 0.5f));
    gGraphics.PopColor();
    EXPECT_EQ(gGraphics.mColor, Color(0.25f, 0.5f, 0.75f, 1.0f));
    // The stack is empty by now, so this pop must leave the colour alone.
    gGraphics.PopColor();
    EXPECT_EQ(gGraphics.mColor, Color(0.25f, 0.5f, 0.75f, 1.0f));

    // A 400 x 300 logical screen on the 800 x 600 display: one logical unit is two pixels.
    gGraphics.SetLogicalSize(400, 300);
    EXPECT_EQ(gGraphics.mScaleWidth, 2.0f);
    gGraphics.Clear(0.0f, 0.0f, 0.0f);
    gGraphics.ResetClipRect();
    gGraphics.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    // Scaled by two, the unit square from 1 to 2 covers the display pixels 2 and 3 in both
    // directions.
    gGraphics.FillRect(1, 1, 1, 1);
    EXPECT_EQ(gGraphics.PixelAt(2, 2), 0xFFFFFFu);
    EXPECT_EQ(gGraphics.PixelAt(3, 3), 0xFFFFFFu);
    EXPECT_EQ(gGraphics.PixelAt(4, 4), 0u);
}

TEST_F(GraphicsTest, StateStacksNestPastTheirReserveAndIgnoreAPopTooMany)
{
    // Each stack reserves 50 levels; that is no limit.
    constexpr int kDepth = 60;
    // Entries left by the start would shift the levels, and the extra pops at the end would then
    // restore something.
    ASSERT_TRUE(gGraphics.mColorStack.empty() && gGraphics.mClipStack.empty() &&
                gGraphics.mFilterStack.empty());
    for (int i = 0; i < kDepth; ++i)
    {
        // Colour and clip differ on each level and filtering alternates, so a pop that returns the
        // wrong level shows.
        gGraphics.SetColor(static_cast<float>(i) / kDepth, 0.0f, 0.0f, 1.0f);
        gGraphics.SetClipRect(static_cast<float>(i), 0.0f, 100.0f, 100.0f);
        gGraphics.SetFiltering(i % 2 == 0);
        gGraphics.PushColor();
        gGraphics.PushClipRect();
        gGraphics.PushFiltering();
    }
    // Replaces the values of the last level, which would otherwise still be in force and hide a
    // first pop that does nothing.
    gGraphics.SetColor(0.0f, 1.0f, 0.0f, 0.5f);
    gGraphics.ResetClipRect();
    for (int i = kDepth - 1; i >= 0; --i)
    {
        gGraphics.PopColor();
        gGraphics.PopClipRect();
        gGraphics.PopFiltering();
        ASSERT_EQ(gGraphics.mColor, Color(static_cast<float>(i) / kDepth, 0.0f, 0.0f, 1.0f)) << i;
        ASSERT_EQ(gGraphics.mClipRect, Rect(static_cast<float>(i), 0.0f, 100.0f, 100.0f)) << i;
        // The state is 1 for filtering on and 2 for off; even levels switched it on.
        ASSERT_EQ(gGraphics.mFilterState, i % 2 == 0 ? 1 : 2) << i;
    }
    // One pop more than was pushed: the values of level 0 have to stay in force.
    gGraphics.PopColor();
    gGraphics.PopClipRect();
    gGraphics.PopFiltering();
    EXPECT_EQ(gGraphics.mColor, Color(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(gGraphics.mClipRect, Rect(0.0f, 0.0f, 100.0f, 100.0f));
    EXPECT_EQ(gGraphics.mFilterState, 1);
    gGraphics.ResetClipRect();
}

TEST_F(GraphicsTest, ActivationAsksForRecoveryAndPresentCompletesIt)
{
    // Activation only notes that the display must be recovered, and deactivation withdraws the
    // request. The work itself waits for the next Present.
    gGraphics.SetActive(true);
    EXPECT_TRUE(gGraphics.RecoveryPending());
    gGraphics.SetActive(false);
    EXPECT_FALSE(gGraphics.RecoveryPending());
    gGraphics.SetActive(true);
    const int presents = gGraphics.mPresentCount;
    gGraphics.Present();
    EXPECT_FALSE(gGraphics.RecoveryPending());
    EXPECT_EQ(gGraphics.mPresentCount, presents + 1);
    gGraphics.Shutdown();
    // A repeated shutdown must do no harm, here even with the frame from SetUp still open.
    gGraphics.Shutdown();
    EXPECT_FALSE(gGraphics.IsReady());
}

} // namespace
