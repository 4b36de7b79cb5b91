// X errors the layer traps instead of letting Xlib end the process: the refusal of an OpenGL window by a
// private X server that serves no indirect contexts, and the nesting of traps.
#include "XvfbServer.h"

#include "platform/Device3D.h"
#include "platform/ScreenCapture.h"
#include "platform/Window.h"
#include "platform/XErrorTrap.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using testing_support::XvfbServer;

namespace
{

// No window has this id: the server answers a request for it with BadWindow.
constexpr uint64_t kNoWindow = 0x1FFFFFFF;

class OpenGlRefusedTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(mServer.Start()) << mServer.Error(); }
    void TearDown() override
    {
        plat::ShutdownVideo();
        unsetenv("LIBGL_DRIVERS_PATH");
    }
    static plat::WindowHandle MakeWindow(bool openGL)
    {
        plat::WindowOptions options;
        options.openGL = openGL;
        return plat::CreateTopLevelWindow(options, nullptr);
    }
    XvfbServer mServer;
};

TEST_F(OpenGlRefusedTest, TheRefusalIsTheReasonAndAPlainWindowServesInstead)
{
    // Without a driver of its own the GL library asks the server for an indirect context, which the
    // server refuses while SDL makes the window.
    setenv("LIBGL_DRIVERS_PATH", "/nonexistent", 1);
    ASSERT_TRUE(plat::InitVideo()) << plat::VideoError();
    EXPECT_EQ(MakeWindow(true), plat::WindowHandle::None);
    const std::string reason = plat::VideoError();
    EXPECT_EQ(reason.rfind("the X server refused an OpenGL request: ", 0), 0u) << reason;
    EXPECT_NE(reason.find("GLX"), std::string::npos) << reason;

    const plat::WindowHandle window = MakeWindow(false);
    ASSERT_NE(window, plat::WindowHandle::None) << plat::VideoError();
    std::string error;
    EXPECT_EQ(plat::Device3D::CreateGl(window, 64, 64, error), nullptr);
    EXPECT_EQ(error, "the window carries no OpenGL");
    // The connection still serves: the server shows the plain window.
    std::vector<uint32_t> pixels;
    int32_t width = 0;
    int32_t height = 0;
    bool shown = false;
    for (int round = 0; round < 200 && !shown; ++round)
    {
        plat::Message message;
        while (plat::PeekMessage(message))
            plat::DispatchMessage(message);
        shown = plat::CaptureWindowPixels(window, pixels, width, height);
        if (!shown)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(shown);
    EXPECT_EQ(width, 256);
}

TEST_F(OpenGlRefusedTest, AnErrorBelongsToTheInnermostTrap)
{
    ASSERT_TRUE(plat::InitVideo()) << plat::VideoError();
    const plat::WindowHandle window = MakeWindow(false);
    ASSERT_NE(window, plat::WindowHandle::None) << plat::VideoError();
    plat::XErrorTrap outer(static_cast<SDL_Window*>(plat::NativeWindow(window)));
    ASSERT_TRUE(outer.Active());
    // Its own trap holds the BadWindow.
    EXPECT_FALSE(plat::AskShownWindowToClose(mServer.DisplayName(), kNoWindow));
    EXPECT_FALSE(outer.Failed());
    EXPECT_EQ(outer.Reason(), "");
}

} // namespace
