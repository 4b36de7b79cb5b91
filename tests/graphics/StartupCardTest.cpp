// The start-up order: the hardware test runs before the display settings are read (forced by "-hwtest")
// and names the card, so the card table's entry for the installed card applies on the first start.
#include "engine/App.h"
#include "engine/graphics/Graphics.h"
#include "platform/Device3D.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

#include <string>

using testing_support::Scenario;
using testing_support::ScriptedApp;

namespace
{

std::string InstalledCardName()
{
    Scenario scenario;
    scenario.UseHardwareMode();
    if (!scenario.Start(new ScriptedApp()))
        return "";
    return gGraphics.mCardName.c_str();
}

TEST(StartupCardTest, TheCardTableAppliesOnTheFirstStart)
{
    const std::string card = InstalledCardName();
    ASSERT_FALSE(card.empty());

    // Hardware mode chosen, but the table forces safe mode for this card.
    Scenario scenario;
    scenario.UseHardwareMode();
    scenario.Folder().WriteText("data/devices.xml", "<CARD name=\"" + card +
                                                        "\">\r\n<FORCESAFEMODE>true</FORCESAFEMODE>\r\n"
                                                        "</CARD>\r\n");
    ASSERT_TRUE(scenario.Start(new ScriptedApp()));
    EXPECT_EQ(gGraphics.mCardName.c_str(), card);
    EXPECT_TRUE(gGraphics.mSafeModeRequired);
    EXPECT_TRUE(gGraphics.mSafeMode);
    EXPECT_EQ(gGraphics.mDevice, nullptr);
    EXPECT_EQ(gGraphics.mWidth, 640);
}

TEST(StartupCardTest, TheHardwareTestRunsAtStartAndItsSwitchForcesIt)
{
    {
        Scenario scenario;
        ASSERT_TRUE(scenario.Start(new ScriptedApp()));
        EXPECT_TRUE(scenario.Folder().Has("HardwareTestResults/Hardware.registry"));
        EXPECT_FALSE(scenario.Folder().Has("HardwareTestResults/IsAlphaCapable_Primary.bmp"));
        // llvmpipe is no card the tester knows: safe mode is recommended, not required.
        EXPECT_TRUE(gGraphics.mSafeModeRecommended);
        EXPECT_FALSE(gGraphics.mSafeModeRequired);
        EXPECT_TRUE(gGraphics.mSafeMode);
    }
    const char* const forced[] = {"mopplet", "-hwtest"};
    App::SetProcessArguments(2, forced);
    {
        Scenario scenario;
        const bool started = scenario.Start(new ScriptedApp());
        const char* const plain[] = {"mopplet"};
        App::SetProcessArguments(1, plain);
        ASSERT_TRUE(started);
        EXPECT_TRUE(scenario.Folder().Has("HardwareTestResults/IsAlphaCapable_Primary.bmp"));
        EXPECT_TRUE(scenario.Folder().Has("HardwareTestResults/IsClipProblem_Primary.bmp"));
    }
}

} // namespace
