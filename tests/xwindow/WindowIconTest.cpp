// The game's window on a private X server offers the desktop its icon at every size it ships, in the
// window's _NET_WM_ICON, so the title bar, the task bar and the window switcher each take a picture drawn
// for their size.
#include "ServerTest.h"

#include "engine/App.h"
#include "engine/graphics/Graphics.h"
#include "platform/WindowIcon.h"
#include "support/IconFiles.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

#include <vector>

using testing_support::Scenario;
using testing_support::ScriptedApp;

namespace
{

class WindowIconTest : public testing_support::ServerTest
{
};

TEST_F(WindowIconTest, TheWindowOffersEverySizeOfItsIcon)
{
    Scenario scenario;
    scenario.Folder().WriteText("Profiles/CONFIG.CFG", "DX::Fullscreen=0\r\nDX::SafeMode=1\r\n");
    ASSERT_TRUE(testing_support::WriteIconPictures(scenario.Folder()));
    ASSERT_TRUE(scenario.Start(new ScriptedApp()));
    EXPECT_EQ(plat::ShownWindowIconSizes(gApp->mWindow),
              (std::vector<plat::IconSize>{{16, 16}, {32, 32}, {48, 48}, {64, 64}}));
    scenario.Finish();
}

} // namespace
