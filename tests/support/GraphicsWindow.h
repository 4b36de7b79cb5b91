// gGraphics driven on a window made for OpenGL without an App: the 3D device needs a GL window, and
// comparing modes wants both displays on the same window.
#pragma once

#include "engine/graphics/Graphics.h"
#include "platform/Window.h"

namespace testing_support
{

class GraphicsWindow
{
public:
    GraphicsWindow() = default;
    GraphicsWindow(const GraphicsWindow&) = delete;
    GraphicsWindow& operator=(const GraphicsWindow&) = delete;
    ~GraphicsWindow()
    {
        gGraphics.mDisplayFormatForced = false;
        gGraphics.mHardwareTransform = true;
        gGraphics.Shutdown();
        if (mWindow != plat::WindowHandle::None)
            plat::DestroyWindow(mWindow);
    }

    // The window, and gGraphics reset onto it: windowed, the display in 32-bit XRGB. False without video.
    bool Open(int width, int height)
    {
        if (!plat::InitVideo())
            return false;
        plat::WindowOptions options;
        options.width = width;
        options.height = height;
        options.openGL = true;
        mWindow = plat::CreateTopLevelWindow(options, nullptr);
        if (mWindow == plat::WindowHandle::None)
            return false;
        mWidth = width;
        mHeight = height;
        gGraphics.Reset();
        gGraphics.mWindow = mWindow;
        gGraphics.mFullscreen = false;
        gGraphics.mDisplayFormatForced = true;
        gGraphics.mForcedDisplayFormat = plat::PixelFormat::Xrgb8888;
        return true;
    }

    // A display of the window's size in the mode asked for (safe mode makes its own 640 x 480).
    void CreateDisplay(bool safe)
    {
        gGraphics.mSafeMode = safe;
        gGraphics.mWidth = mWidth;
        gGraphics.mHeight = mHeight;
        gGraphics.CreateDisplay();
    }

    plat::WindowHandle Window() const { return mWindow; }

private:
    plat::WindowHandle mWindow = plat::WindowHandle::None;
    int mWidth = 0;
    int mHeight = 0;
};

} // namespace testing_support
