// The caption height the options dialog reads: the window manager's title bar and borders round the game's
// window on a private X server, or the layer's estimate where no manager decorates it.
#include "ServerTest.h"

#include "engine/App.h"
#include "engine/graphics/Graphics.h"
#include "platform/Window.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

using testing_support::Scenario;
using testing_support::ScriptedApp;

namespace
{

class CaptionHeightTest : public testing_support::ServerTest
{
protected:
    static bool StartWindowed(Scenario& scenario)
    {
        scenario.Folder().WriteText("Profiles/CONFIG.CFG", "DX::Fullscreen=0\r\nDX::SafeMode=1\r\n");
        return scenario.Start(new ScriptedApp()) && !gGraphics.mFullscreen;
    }
};

TEST_F(CaptionHeightTest, TheWindowManagersFrameIsMeasuredAtStart)
{
    ASSERT_TRUE(mServer.StartWindowManager()) << mServer.Error();
    Scenario scenario;
    ASSERT_TRUE(StartWindowed(scenario));
    plat::FrameExtents frame;
    ASSERT_TRUE(plat::GetWindowFrameExtents(gApp->mWindow, frame));
    EXPECT_GT(frame.top, frame.bottom) << "a title bar above the client area";
    EXPECT_GT(gGraphics.mCaptionHeight, 0);
    EXPECT_EQ(gGraphics.mCaptionHeight, frame.top + frame.bottom);
    scenario.Finish();
}

TEST_F(CaptionHeightTest, WithoutAWindowManagerTheEstimateStands)
{
    Scenario scenario;
    ASSERT_TRUE(StartWindowed(scenario));
    plat::FrameExtents frame;
    EXPECT_FALSE(plat::GetWindowFrameExtents(gApp->mWindow, frame));
    EXPECT_EQ(gGraphics.mCaptionHeight, plat::kEstimatedCaptionHeight);
    scenario.Finish();
}

} // namespace
