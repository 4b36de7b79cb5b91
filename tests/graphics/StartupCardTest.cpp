// The start-up order: the hardware test names the card before the display settings are read, so the card
// table's entry for the installed card applies on the first start.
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

} // namespace
