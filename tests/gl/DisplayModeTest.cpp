// Display modes, formats, device facts and the display's surfaces, loss and presenting.
#include "platform/Device3D.h"
#include "platform/Device3DRecorder.h"
#include "platform/Display.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace plat;

namespace
{

// Order counts here as well as content, so a caller's expected list has to follow the order in
// which the sizes come out. Bit depth is left out of the comparison.
bool SameSizes(const std::vector<DisplayModeInfo>& got, const std::vector<std::pair<int, int>>& want)
{
    // Equal lengths are checked first because the loop indexes both lists with one counter that
    // runs to the end of the first.
    if (got.size() != want.size())
    {
        return false;
    }
    for (size_t i = 0; i < got.size(); ++i)
    {
        if (got[i].width != want[i].first || got[i].height != want[i].second)
        {
            return false;
        }
    }
    return true;
}

// Sizes are expected in the order of their first appearance, with the desktop's size appended when
// the list lacks it. A mode of 0 x 0 is dropped whether it comes from the list or is the desktop
// itself.
TEST(DisplayModes, DistinctSizesWithoutEmptyEntriesAndAlwaysWithTheDesktop)
{
    struct Case
    {
        const char* name;
        std::vector<DisplayModeInfo> modes;
        DisplayModeInfo desktop;
        std::vector<std::pair<int, int>> want;
    };
    // In the first case 1024 x 768 is listed three times, at 32, 16 and 32 bits, and comes out
    // once. It is also the desktop, so nothing is appended and two sizes remain.
    const Case cases[] = {
        {"depths and repeats collapse",
         {{1024, 768, 32}, {1024, 768, 16}, {800, 600, 32}, {1024, 768, 32}},
         {1024, 768, 32},
         {{1024, 768}, {800, 600}}},
        {"empty entries dropped", {{0, 0, 32}, {640, 480, 16}, {0, 0, 0}}, {640, 480, 32}, {{640, 480}}},
        {"desktop added last when missing", {{800, 600, 32}}, {1920, 1080, 32}, {{800, 600}, {1920, 1080}}},
        {"nothing listed", {}, {1280, 1024, 32}, {{1280, 1024}}},
        {"no desktop known", {{640, 480, 32}}, {0, 0, 0}, {{640, 480}}},
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(SameSizes(DistinctModeSizes(c.modes, c.desktop), c.want)) << c.name;
    }
}

// No video subsystem is started here: the list and the desktop both come from the injection. The 0
// x 0 entry disappears and the 1280 x 1024 desktop, missing from the list, comes last, as in the
// table above.
TEST(DisplayModes, AnInjectedListStandsInForTheSystemsOne)
{
    const DisplayModeInfo desktop{1280, 1024, 16};
    const std::vector<DisplayModeInfo> modes{{640, 480, 32}, {1024, 768, 32}, {0, 0, 0}};
    InjectDisplayModes(&desktop, &modes);
    EXPECT_TRUE(SameSizes(ListDisplayModes(), {{640, 480}, {1024, 768}, {1280, 1024}}));
    SurfaceDesc desk;
    ASSERT_TRUE(GetDesktopMode(desk));
    EXPECT_EQ(desk.width, 1280);
    EXPECT_EQ(desk.bitCount, 16u);
    // A second injection replaces the first. The desktop's depth is passed on as given, so 24
    // stays 24 and is not rounded up to 32.
    const DisplayModeInfo deep{1024, 768, 24};
    InjectDisplayModes(&deep, &modes);
    ASSERT_TRUE(GetDesktopMode(desk));
    EXPECT_EQ(desk.bitCount, 24u);
    // The injected desktop is 24 bits deep while the next test expects 32 from the video driver,
    // so the injection may not outlive this test.
    InjectDisplayModes(nullptr, nullptr);
}

// SDL keeps a packed format's significant bits in its second lowest byte and its bytes per pixel
// in the lowest. XRGB8888 ends in 0x1804, 24 bits in 4 bytes, and has to count as 32; RGB24 ends
// in 0x1803 and stays 24; RGB555 ends in 0x0F02, 15 bits in 2 bytes, and counts as 16.
TEST(DisplayModes, FourByteFormatsCountThirtyTwoBitsAndTrueThreeByteOnesTwentyFour)
{
    struct Case
    {
        const char* name;
        uint32_t sdlFormat;
        uint32_t bits;
        uint32_t red;
    };
    const Case cases[] = {
        {"XRGB8888", 0x16161804u, 32, 0x00FF0000u}, {"ARGB8888", 0x16362004u, 32, 0x00FF0000u},
        {"RGB24", 0x17101803u, 24, 0x000000FFu},    {"RGB565", 0x15151002u, 16, 0xF800u},
        {"RGB555", 0x15130F02u, 16, 0x7C00u},
    };
    for (const Case& c : cases)
    {
        SurfaceDesc d;
        DescribeSdlFormat(c.sdlFormat, d);
        EXPECT_EQ(d.bitCount, c.bits) << c.name;
        EXPECT_EQ(d.redMask, c.red) << c.name;
    }
    // The table above is pure arithmetic on format values and runs without video. From here on the
    // driver's own desktop is asked, which needs the subsystem started first.
    ASSERT_TRUE(InitVideo()) << VideoError();
    SurfaceDesc desk;
    ASSERT_TRUE(GetDesktopMode(desk));
    EXPECT_GT(desk.width, 0);
    EXPECT_EQ(desk.bitCount, 32u); // the offscreen desktop is 4-byte XRGB
    EXPECT_FALSE(ListDisplayModes().empty());
    ShutdownVideo();
}

// The first two sources count in kilobytes and the third in megabytes, and -1 stands for no
// answer. With all three silent the result is 256 MB.
TEST(DeviceFactsTest, VideoMemoryComesFromTheFirstSourceThatAnswersAndSumsWithoutOverflow)
{
    EXPECT_EQ(ChooseFreeVideoMemory(2048, 4096, 64), 2048u * 1024u);
    EXPECT_EQ(ChooseFreeVideoMemory(-1, 4096, 64), 4096u * 1024u);
    EXPECT_EQ(ChooseFreeVideoMemory(-1, -1, 64), 64u << 20);
    EXPECT_EQ(ChooseFreeVideoMemory(-1, -1, -1), 256u << 20);
    EXPECT_EQ(ChooseFreeVideoMemory(-1, -1, 8192), uint64_t{8192} << 20); // beyond 32 bits
    // 8192 MB is 2^33 bytes, too much for 32 bits, so the cap gives the largest 32-bit value
    // instead of the low half, which would be 0.
    EXPECT_EQ(CapVideoMemory(uint64_t{8192} << 20), 0xFFFFFFFFu);
    EXPECT_EQ(CapVideoMemory(1000), 1000u);
    // The first argument is 1,920,000 bytes, about 1.83 MB. Added to 256 MB that makes 257.83, and
    // the fraction is cut off, leaving 257.
    EXPECT_EQ(VideoMemoryMB(4u * 800 * 600, 256u << 20), 257);
    // Twice 2^62 bytes is 2^43 MB, far above what the signed 32-bit result can hold, so it stops
    // at INT32_MAX. The next check uses two values whose sum does not even fit in 64 bits.
    EXPECT_EQ(VideoMemoryMB(uint64_t{1} << 62, uint64_t{1} << 62), INT32_MAX);
    EXPECT_EQ(VideoMemoryMB(UINT64_MAX, UINT64_MAX), INT32_MAX);
}

TEST(DeviceFactsTest, IdentifierIsStableAndTellsDriversApart)
{
    const auto a = DeviceIdentifier("Mesa", "llvmpipe", "4.5");
    EXPECT_EQ(a, DeviceIdentifier("Mesa", "llvmpipe", "4.5"));
    EXPECT_NE(a, DeviceIdentifier("Mesa", "llvmpipe", "4.6"));
    // Joined end to end, both sets of strings read "Mesallvmpipe4.5". The identifier therefore has
    // to depend on where one string ends and the next begins.
    EXPECT_NE(a, DeviceIdentifier("Mesallvm", "pipe", "4.5"));
}

// Fixture for tests that need a real window. Teardown runs against the order of creation: the
// display lets go of the window before the window is destroyed, and the video subsystem goes last.
// Close is also reached when no Open succeeded, so it has to cope with a closed display.
class DisplayTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(InitVideo()) << VideoError(); }
    void TearDown() override
    {
        mDisplay.Close();
        if (mWindow != WindowHandle::None)
        {
            DestroyWindow(mWindow);
        }
        ShutdownVideo();
    }
    // mWindow is overwritten without destroying what it held, so a caller that already has a
    // window must close the display and destroy the window first. A failed assertion leaves this
    // helper alone, not the calling test, with mWindow at None.
    void MakeWindow(bool openGL, int32_t width = 64, int32_t height = 48)
    {
        WindowOptions options;
        options.width = width;
        options.height = height;
        options.openGL = openGL;
        mWindow = CreateTopLevelWindow(options, nullptr);
        ASSERT_NE(mWindow, WindowHandle::None) << VideoError();
    }

    WindowHandle mWindow = WindowHandle::None;
    Display mDisplay;
};

TEST_F(DisplayTest, SoftwareDisplaysInEachFormatShowTheirPictureAndSurviveLoss)
{
    // Both kinds of window are tried because the software display reaches the screen by a
    // different route in each. The device stays null either way, since hardware is turned off in
    // the options.
    for (bool openGL : {false, true})
    {
        mDisplay.Close();
        if (mWindow != WindowHandle::None)
        {
            DestroyWindow(mWindow);
        }
        MakeWindow(openGL);
        // Open is called again on the display that is still open, without a Close between formats,
        // so it must replace the earlier surfaces itself.
        for (PixelFormat format : {PixelFormat::Xrgb8888, PixelFormat::Rgb565, PixelFormat::Rgb555})
        {
            DisplayOptions options;
            options.width = 64;
            options.height = 48;
            options.hardware = false;
            options.format = format;
            ASSERT_EQ(mDisplay.Open(mWindow, options), DD_OK);
            EXPECT_EQ(mDisplay.Device(), nullptr);
            SurfaceDesc want;
            DescribeFormat(format, want);
            EXPECT_EQ(mDisplay.Primary()->Desc().bitCount, want.bitCount);
            EXPECT_EQ(mDisplay.RenderSurface()->Desc().redMask, want.redMask);
            // The fill colour is packed with the expected format's masks. In Rgb565, red 255
            // becomes the 5-bit value 31; widening that by a plain shift would give 248, while the
            // check below wants 255 back.
            EXPECT_EQ(mDisplay.RenderSurface()->Fill(PackRgb(want, 255, 0, 0), nullptr), DD_OK);
            EXPECT_EQ(mDisplay.Present(), DD_OK);
            std::vector<uint32_t> shown;
            ASSERT_TRUE(SurfaceToArgb(*mDisplay.RenderSurface(), shown));
            EXPECT_EQ(shown[0], 0xFFFF0000u); // full channels stay full when widened

            // Once lost, both presenting and locking are refused until Restore. The failed Lock
            // holds nothing, so no Unlock follows it.
            mDisplay.MarkLost();
            EXPECT_EQ(mDisplay.Present(), DDERR_SURFACELOST);
            void* pixels = nullptr;
            EXPECT_EQ(mDisplay.RenderSurface()->Lock(&pixels, DDLOCK_WAIT), DDERR_SURFACELOST);
            EXPECT_EQ(mDisplay.Restore(), DD_OK);
            EXPECT_EQ(mDisplay.Present(), DD_OK)
                << (openGL ? "through OpenGL" : "through the window surface");
        }
    }
}

// With the recorder chosen, the display opens on no window at all, and the device behind it writes
// each call down as text. That lets drawing code be checked without a video driver.
TEST(RecordingDisplay, NeedsNoWindowAndRecordsWhatItShows)
{
    Display display;
    DisplayOptions options;
    options.width = 32;
    options.height = 24;
    options.recorder = true;
    ASSERT_EQ(display.Open(WindowHandle::None, options), DD_OK);
    auto* device = dynamic_cast<Device3DRecorder*>(display.Device());
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->Clear(0xFF102030u, 1, 0), DD_OK);
    EXPECT_EQ(display.Present(), DD_OK);
    // The device draws into its own target, so ReadBack has to bring the picture into the render
    // surface before its pixels are examined. It leaves no entry in the list of calls compared
    // below.
    ASSERT_EQ(display.ReadBack(), DD_OK);
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(SurfaceToArgb(*display.RenderSurface(), pixels));
    // Index 23 * 32 + 31 is 767, the bottom right pixel, which shows that the clear reached the
    // far end of the surface.
    EXPECT_EQ(pixels[23 * 32 + 31], 0xFF102030u);
    EXPECT_EQ(device->Calls(), (std::vector<std::string>{"clear ff102030", "present"}));
}

TEST_F(DisplayTest, HardwareDisplayDrawsIntoItsTargetAndFallsBackWithoutOpenGl)
{
    MakeWindow(true);
    DisplayOptions options;
    options.width = 64;
    options.height = 48;
    ASSERT_EQ(mDisplay.Open(mWindow, options), DD_OK);
    ASSERT_NE(mDisplay.Device(), nullptr) << mDisplay.DeviceError();
    EXPECT_EQ(mDisplay.Primary()->Desc().bitCount, 32u);
    EXPECT_EQ(mDisplay.Facts().description, mDisplay.Device()->Facts().description);
    ASSERT_EQ(mDisplay.Device()->Clear(0xFF123456u, 1, 0), DD_OK);
    ASSERT_EQ(mDisplay.ReadBack(), DD_OK);
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(SurfaceToArgb(*mDisplay.RenderSurface(), pixels));
    EXPECT_EQ(pixels[47 * 64 + 63], 0xFF123456u);
    EXPECT_EQ(mDisplay.Present(), DD_OK);

    // The loss is passed on to the device, which refuses to clear. Restore then builds a second
    // context, hence the count of 2.
    mDisplay.MarkLost();
    EXPECT_EQ(mDisplay.Device()->Clear(0xFF000000u, 1, 0), DDERR_SURFACELOST);
    EXPECT_EQ(mDisplay.Restore(), DD_OK);
    EXPECT_EQ(mDisplay.Device()->Stats().contexts, 2u);
    EXPECT_EQ(mDisplay.Present(), DD_OK);

    // Full screen and back on the same window.
    options.fullscreen = true;
    ASSERT_EQ(mDisplay.Open(mWindow, options), DD_OK);
    EXPECT_TRUE(mDisplay.Fullscreen());
    EXPECT_EQ(mDisplay.Present(), DD_OK);
    options.fullscreen = false;
    ASSERT_EQ(mDisplay.Open(mWindow, options), DD_OK);
    EXPECT_EQ(mDisplay.Present(), DD_OK);

    // The same options are used again on a window made without OpenGL. Open still succeeds, but
    // with no device, a reason in DeviceError and the software renderer's description.
    mDisplay.Close();
    DestroyWindow(mWindow);
    MakeWindow(false);
    ASSERT_EQ(mDisplay.Open(mWindow, options), DD_OK);
    EXPECT_EQ(mDisplay.Device(), nullptr);
    EXPECT_FALSE(mDisplay.DeviceError().empty());
    EXPECT_EQ(mDisplay.Facts().description, "Software renderer");
    EXPECT_EQ(mDisplay.Present(), DD_OK);
}

TEST(PictureFit, TheWholeWindowForItsOwnSizeElseAsLargeAsFitsWithItsShapeKeptAndCentred)
{
    struct Case
    {
        const char* name;
        int32_t pw, ph, ww, wh;
        PictureArea want;
    };
    // For 800 x 600 in 1920 x 1080 the height is the limit: 1080 * 800 / 600 = 1440 wide, and
    // (1920 - 1440) / 2 = 240 on the left. In 1000 x 701 the width is 934.67, rounded to 935, and
    // the odd remainder of 65 gives 32. In 1 x 1000 the height of 0.75 rounds to 1.
    const Case cases[] = {
        {"same size", 800, 600, 800, 600, {0, 0, 800, 600}},
        {"same shape, larger", 800, 600, 1024, 768, {0, 0, 1024, 768}},
        {"bars at the sides", 800, 600, 1920, 1080, {240, 0, 1440, 1080}},
        {"bars above and below", 800, 600, 1280, 1024, {0, 32, 1280, 960}},
        {"a larger picture shrinks", 1280, 1024, 1024, 768, {32, 0, 960, 768}},
        {"rounded to the nearest pixel", 800, 600, 1000, 701, {32, 0, 935, 701}},
        {"a sliver of a window keeps a pixel", 800, 600, 1, 1000, {0, 499, 1, 1}},
        {"no window", 800, 600, 0, 600, {0, 0, 0, 0}},
        {"no picture", 0, 600, 800, 600, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const PictureArea a = FitPicture(c.pw, c.ph, c.ww, c.wh);
        EXPECT_EQ(a.x, c.want.x);
        EXPECT_EQ(a.y, c.want.y);
        EXPECT_EQ(a.width, c.want.width);
        EXPECT_EQ(a.height, c.want.height);
    }
}

// The offscreen display lists one mode, its 1024 x 768 desktop: a full screen of another size fills the
// desktop and the device's picture shows in its middle, black beside it. (The window starts at the
// desktop's size: this driver's OpenGL surface keeps the size the window was made with.)
TEST_F(DisplayTest, FullScreenWithoutSuchAModeShowsThePictureScaledIntoTheDesktop)
{
    MakeWindow(true, 1024, 768);
    DisplayOptions options;
    options.width = 80; // 5:3, wider than the desktop's 4:3
    options.height = 48;
    options.fullscreen = true;
    ASSERT_EQ(mDisplay.Open(mWindow, options), DD_OK);
    ASSERT_NE(mDisplay.Device(), nullptr) << mDisplay.DeviceError();
    // The width is the limit: 1024 * 48 / 80 = 614.4, rounded to 614 rows, and (768 - 614) / 2 =
    // 77 rows of black above. The picture thus fills rows 77 to 690, whose outer neighbours are
    // checked below.
    EXPECT_TRUE(mDisplay.ScaledToDesktop());
    PictureArea area;
    ASSERT_TRUE(mDisplay.ShownArea(area));
    EXPECT_EQ(area.x, 0);
    EXPECT_EQ(area.y, 77);
    EXPECT_EQ(area.width, 1024);
    EXPECT_EQ(area.height, 614);

    Device3D& device = *mDisplay.Device();
    // Capture is switched on before presenting, since ReadWindowPixels is to return what Present
    // put in the window.
    device.CaptureWindow(true);
    ASSERT_EQ(device.Clear(0xFFFF0000u, 1, 0), DD_OK);
    ASSERT_EQ(mDisplay.Present(), DD_OK);
    std::vector<uint32_t> shown;
    int32_t w = 0;
    int32_t h = 0;
    ASSERT_EQ(device.ReadWindowPixels(shown, w, h), DD_OK);
    ASSERT_EQ(w, 1024);
    ASSERT_EQ(h, 768);
    const auto at = [&](int x, int y) { return shown[static_cast<size_t>(y) * 1024 + x] & 0xFFFFFFu; };
    for (int x : {0, 512, 1023})
    {
        EXPECT_EQ(at(x, 0), 0u) << x;
        EXPECT_EQ(at(x, 76), 0u) << x;
        EXPECT_EQ(at(x, 77), 0xFF0000u) << x;
        EXPECT_EQ(at(x, 690), 0xFF0000u) << x;
        EXPECT_EQ(at(x, 691), 0u) << x;
        EXPECT_EQ(at(x, 767), 0u) << x;
    }
    // The picture the cursor is composed into takes the same way.
    std::vector<uint32_t> picture(80 * 48, 0xFF00FF00u);
    // The caller's picture has the display's size, 80 x 48, with its pitch in bytes. It must land
    // in the same rows as the device's own target.
    ASSERT_EQ(mDisplay.PresentPicture(picture.data(), 80 * 4), DD_OK);
    ASSERT_EQ(device.ReadWindowPixels(shown, w, h), DD_OK);
    EXPECT_EQ(at(512, 76), 0u);
    EXPECT_EQ(at(512, 77), 0x00FF00u);

    // Windowed again: the window is the picture.
    options.fullscreen = false;
    ASSERT_EQ(mDisplay.Open(mWindow, options), DD_OK);
    EXPECT_FALSE(mDisplay.ScaledToDesktop());
    ASSERT_TRUE(mDisplay.ShownArea(area));
    EXPECT_EQ(area.x, 0);
    EXPECT_EQ(area.y, 0);
    EXPECT_EQ(area.width, 80);
    EXPECT_EQ(area.height, 48);
}

TEST_F(DisplayTest, BadSizesAreRefused)
{
    MakeWindow(false);
    // Zero, negative and oversized values are each refused, and the display stays closed
    // afterwards. Hardware is off, so a missing OpenGL context cannot be what causes the refusal.
    for (auto [w, h] : {std::pair{0, 480}, std::pair{640, -1}, std::pair{20000, 480}})
    {
        DisplayOptions options;
        options.width = w;
        options.height = h;
        options.hardware = false;
        EXPECT_EQ(mDisplay.Open(mWindow, options), DDERR_INVALIDPARAMS) << w << "x" << h;
        EXPECT_FALSE(mDisplay.IsOpen());
    }
}

} // namespace
