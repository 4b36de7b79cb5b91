// A test on a private X server where hardware is taken as fit, so the settings alone choose the mode.
#pragma once

#include "XvfbServer.h"

#include "engine/graphics/Graphics.h"

#include <gtest/gtest.h>

namespace testing_support
{

class ServerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mServer.Start()) << mServer.Error();
        gGraphics.mHardwareTest = [](bool& recommended, bool& required)
        {
            recommended = false;
            required = false;
        };
    }
    void TearDown() override { gGraphics.mHardwareTest = nullptr; }
    XvfbServer mServer;
};

} // namespace testing_support
