// Bytes as the settings file, through the real display set-up (settings, fitting, display and device) on
// the recording device: whatever the "DX::" values say, the display comes up in a size and mode that can
// be shown, with a device that can be drawn with or in safe mode, and never a crash.
#include "engine/graphics/Graphics.h"
#include "platform/Display.h"
#include "platform/Files.h"
#include "tests/fuzz/FuzzInput.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{

void Require(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "display set-up: %s (%dx%d, full screen %d, safe mode %d)\n", what, gGraphics.mWidth,
                 gGraphics.mHeight, gGraphics.mFullscreen ? 1 : 0, gGraphics.mSafeMode ? 1 : 0);
    std::abort();
}

void Prepare()
{
    // A small desktop keeps each run's pixel buffers small.
    static const plat::DisplayModeInfo desktop{1024, 768, 32};
    static const std::vector<plat::DisplayModeInfo> modes = {{640, 480, 32}, {800, 600, 16}, {1024, 768, 32}};
    plat::InjectDisplayModes(&desktop, &modes);
    plat::MakeFolderChain("Profiles");
}

} // namespace

int FuzzInput(const uint8_t* data, size_t size)
{
    static const bool prepared = (Prepare(), true);
    (void)prepared;
    if (size > 4096 || !plat::WriteWholeFile("Profiles\\CONFIG.CFG", data, size))
        return 0;

    gGraphics.Reset();
    gGraphics.mHardwareTest = [](bool& recommended, bool& required) { recommended = required = false; };
    gGraphics.mUseRecorder = true;
    Require(gGraphics.Init(plat::WindowHandle::None), "no start");
    Require(gGraphics.IsReady() && gGraphics.mRenderSurface != nullptr, "no display");
    Require(gGraphics.mWidth >= 640 && gGraphics.mHeight >= 480 && gGraphics.mStoredWidth >= 640 &&
                gGraphics.mStoredHeight >= 480,
            "a size below the smallest the options offer");
    Require(gGraphics.DisplayCanShow() || (gGraphics.mWidth <= 640 && gGraphics.mHeight <= 480),
            "a size the display cannot show");
    if (gGraphics.mSafeMode)
        Require(gGraphics.mDevice == nullptr && gGraphics.mWidth == 640 && gGraphics.mHeight == 480,
                "safe mode not at 640 x 480");
    else
        Require(gGraphics.mDevice != nullptr, "hardware mode without a device");
    Require(gGraphics.mMaxTextureSize.x >= 256.0f && gGraphics.mMaxTextureSize.y >= 256.0f,
            "textures below 256");
    Require(std::isfinite(gGraphics.mScaleWidth) && gGraphics.mScaleWidth > 0.0f &&
                std::isfinite(gGraphics.mScaleHeight) && gGraphics.mScaleHeight > 0.0f,
            "no screen scale");
    gGraphics.Shutdown();
    return 0;
}
