// The program-drawn cursor: composing over a clean frame, the built-in shapes, and a safe-mode run where
// the cursor follows the pointer, changes with the application's cursor and turns off and on.
#include "engine/graphics/CursorManager.h"
#include "engine/App.h"
#include "engine/graphics/Graphics.h"
#include "engine/softrender/SoftwareDevice.h"
#include "images/PictureFiles.h"
#include "platform/Window.h"
#include "support/Scenario.h"

#include <png.h>

#include <gtest/gtest.h>

#include "platform/Device3D.h"

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

using testing_support::Scenario;
using testing_support::ScriptedApp;

namespace
{
constexpr int kW = 100;
constexpr int kH = 80;
constexpr uint32_t kGround = 0x336699u;

std::vector<uint32_t> Ground()
{
    std::vector<uint32_t> frame(kW * kH);
    for (int i = 0; i < kW * kH; ++i)
        frame[static_cast<size_t>(i)] = kGround + static_cast<uint32_t>(i % 7);
    return frame;
}

// A manager drawing its rows through a renderer that publishes the display format.
struct Manager
{
    explicit Manager(plat::PixelFormat format = plat::PixelFormat::Xrgb8888)
    {
        plat::SurfaceDesc display;
        plat::DescribeFormat(format, display);
        device.SetDisplayDesc(display);
        m.SetSpanDevice(&device);
    }
    SoftwareDevice device;
    CursorManager m;
};

// Pixels that differ from the clean frame, and whether all of them lie in the cursor's cell at (x, y).
int ChangedOutside(const CursorManager& m, const std::vector<uint32_t>& clean, int x, int y, int* changed)
{
    int outside = 0;
    *changed = 0;
    for (int py = 0; py < kH; ++py)
        for (int px = 0; px < kW; ++px)
        {
            const size_t i = static_cast<size_t>(py * kW + px);
            if (m.Shown()[i] == clean[i])
                continue;
            ++*changed;
            if (px < x - 32 || px >= x + 32 || py < y + 3 - 32 || py >= y + 3 + 32)
                ++outside;
        }
    return outside;
}
} // namespace

TEST(CursorManagerTest, BuiltInSheetHoldsFiveDistinctPicturesAndTheArrowTip)
{
    const std::vector<uint32_t> sheet = CursorManager::BuiltInSheet();
    ASSERT_EQ(sheet.size(), 320u * 64u);
    EXPECT_EQ(sheet[28 * 320 + 31], 0xFF000000u);
    // The arrow's topmost pixels are (31, 28) to (34, 28); nothing of it lies higher.
    for (int x = 0; x < 64; ++x)
    {
        const bool tip = x >= 31 && x <= 34;
        EXPECT_EQ(sheet[static_cast<size_t>(28 * 320 + x)] >> 24, tip ? 0xFFu : 0u) << x;
        for (int y = 0; y < 28; ++y)
            ASSERT_EQ(sheet[static_cast<size_t>(y * 320 + x)], 0x00FF0000u) << x << "," << y;
    }
    for (int a = 0; a < 5; ++a)
        for (int b = a + 1; b < 5; ++b)
        {
            bool differ = false;
            for (int y = 0; y < 64 && !differ; ++y)
                for (int x = 0; x < 64 && !differ; ++x)
                    differ = sheet[static_cast<size_t>(y * 320 + a * 64 + x)] !=
                             sheet[static_cast<size_t>(y * 320 + b * 64 + x)];
            EXPECT_TRUE(differ) << a << " and " << b;
        }
}

TEST(CursorManagerTest, MovingRestoresWhatTheCursorCoveredAndLeavesNoTrail)
{
    Manager manager;
    CursorManager& m = manager.m;
    const std::vector<uint32_t> clean = Ground();
    m.SetVisible(true);
    m.PublishPointer(40, 30);
    m.TakeFrame(clean.data(), kW, kH);
    // The tip sits one pixel left of and above the pointer.
    EXPECT_EQ(m.Shown()[29 * kW + 39], 0u);
    EXPECT_EQ(m.Shown()[28 * kW + 39], clean[28 * kW + 39]);
    EXPECT_EQ(m.TakeComposed(), nullptr) << "the frame itself carries the cursor";

    EXPECT_FALSE(m.Step()) << "a pointer that does not move draws nothing";
    const struct
    {
        int x, y;
    } moves[] = {{60, 50}, {5, 5}, {kW - 2, kH - 2}, {-20, -20}, {kW + 40, 10}};
    for (const auto& to : moves)
    {
        m.PublishPointer(to.x, to.y);
        ASSERT_TRUE(m.Step());
        EXPECT_NE(m.TakeComposed(), nullptr);
        EXPECT_EQ(m.TakeComposed(), nullptr);
        int changed = 0;
        EXPECT_EQ(ChangedOutside(m, clean, to.x, to.y, &changed), 0) << to.x << "," << to.y;
        if (to.x > 0 && to.x < kW && to.y > 0 && to.y < kH)
        {
            EXPECT_GT(changed, 0);
        }
    }
    // A pointer far outside the frame draws nothing and restores everything.
    int changed = 0;
    ChangedOutside(m, clean, kW + 40, 10, &changed);
    EXPECT_EQ(changed, 0);
}

TEST(CursorManagerTest, ShapeAndVisibilityChangesRecompose)
{
    Manager manager;
    CursorManager& m = manager.m;
    const std::vector<uint32_t> clean = Ground();
    m.SetVisible(true);
    m.PublishPointer(50, 40);
    m.TakeFrame(clean.data(), kW, kH);
    const std::vector<uint32_t> arrow = m.Shown();
    m.SetCurrent(3);
    ASSERT_TRUE(m.Step());
    EXPECT_NE(m.Shown(), arrow);
    m.SetCurrent(7); // no such picture: the current one stays
    EXPECT_EQ(m.Current(), 3);
    m.RestoreBackground();
    EXPECT_NE(m.TakeComposed(), nullptr);
    EXPECT_EQ(m.Shown(), clean);
    EXPECT_FALSE(m.Step());
}

// An RGBA sheet, transparent but for one opaque pixel per frame at (31, 28), red in frame 0.
pictures::Bytes SheetPng(int width, int height)
{
    pictures::PngDesc desc;
    desc.width = width;
    desc.height = height;
    desc.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    for (int y = 0; y < height; ++y)
    {
        pictures::Bytes row(static_cast<size_t>(width) * 4, 0);
        for (int x = 31; y == 28 && x < width; x += 64)
        {
            row[static_cast<size_t>(x) * 4] = 0xFF;
            row[static_cast<size_t>(x) * 4 + 3] = 0xFF;
        }
        desc.rows.push_back(row);
    }
    return pictures::EncodePng(desc);
}

TEST(CursorManagerTest, SheetFileReplacesTheBuiltInPictures)
{
    testing_support::TempFolder folder;
    {
        CursorManager m;
        m.LoadSheet();
        EXPECT_EQ(m.Sheet(), CursorManager::BuiltInSheet());
    }
    std::filesystem::create_directories(folder.Real("Textures"));
    pictures::WriteFile(folder.Real("Textures/customcursors.png"), SheetPng(320, 64));
    {
        Manager manager;
        CursorManager& m = manager.m;
        m.LoadSheet();
        EXPECT_EQ(m.Sheet()[28 * 320 + 31], 0xFFFF0000u);
        EXPECT_EQ(m.Sheet()[28 * 320 + 32] >> 24, 0u);
        const std::vector<uint32_t> clean = Ground();
        m.SetVisible(true);
        m.PublishPointer(40, 30);
        m.TakeFrame(clean.data(), kW, kH);
        EXPECT_EQ(m.Shown()[29 * kW + 39], 0xFF0000u);
    }
    // Broken or of another size: no cursor rather than a cut one.
    const pictures::Bytes bad[] = {pictures::Bytes{'n', 'o', 't'}, SheetPng(64, 64), SheetPng(320, 65)};
    for (const pictures::Bytes& file : bad)
    {
        pictures::WriteFile(folder.Real("Textures/customcursors.png"), file);
        CursorManager m;
        m.LoadSheet();
        for (uint32_t p : m.Sheet())
            ASSERT_EQ(p >> 24, 0u);
    }
}

// Frame 0's row 28 from (31, 28) on: texel alphas 128, 8, 6 and 5 in black, then 240 in red.
pictures::Bytes SoftSheetPng()
{
    pictures::PngDesc desc;
    desc.width = 320;
    desc.height = 64;
    desc.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    const uint8_t texels[][4] = {{0, 0, 0, 128}, {0, 0, 0, 8}, {0, 0, 0, 6}, {0, 0, 0, 5}, {255, 0, 0, 240}};
    for (int y = 0; y < 64; ++y)
    {
        pictures::Bytes row(320 * 4, 0);
        for (size_t i = 0; y == 28 && i < std::size(texels); ++i)
            std::copy(texels[i], texels[i] + 4, row.begin() + static_cast<long>((31 + i) * 4));
        desc.rows.push_back(row);
    }
    return pictures::EncodePng(desc);
}

// Over a white frame in each display format: a half-transparent texel blends (a 16-bit display keeps 5 bits
// of the frame's weight, as on its own surface), texels of alpha 8 or less leave the frame alone and one of
// 240 is stored.
TEST(CursorManagerTest, TexelsBlendByTheirAlphaInTheDisplayFormat)
{
    testing_support::TempFolder folder;
    std::filesystem::create_directories(folder.Real("Textures"));
    pictures::WriteFile(folder.Real("Textures/customcursors.png"), SoftSheetPng());
    const struct
    {
        plat::PixelFormat format;
        uint32_t halfBlack;
    } cases[] = {
        // 255 x 127 >> 8 = 126; 16-bit: fields x ((255 - 128) >> 3) >> 5 = 14 (29 for green's 6 bits),
        // widened.
        {plat::PixelFormat::Xrgb8888, 0x7E7E7Eu},
        {plat::PixelFormat::Rgb565, 0x737573u},
        {plat::PixelFormat::Rgb555, 0x737373u},
    };
    const std::vector<uint32_t> white(kW * kH, 0xFFFFFFu);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.format));
        Manager manager(c.format);
        CursorManager& m = manager.m;
        m.LoadSheet();
        m.SetVisible(true);
        m.PublishPointer(40, 30);
        m.TakeFrame(white.data(), kW, kH);
        const uint32_t* row = m.Shown().data() + 29 * kW;
        EXPECT_EQ(row[39], c.halfBlack);
        EXPECT_EQ(row[40], 0xFFFFFFu);
        EXPECT_EQ(row[41], 0xFFFFFFu);
        EXPECT_EQ(row[42], 0xFFFFFFu);
        EXPECT_EQ(row[43], 0xFF0000u);
        int changed = 0;
        EXPECT_EQ(ChangedOutside(m, white, 40, 30, &changed), 0);
        EXPECT_EQ(changed, 2);
    }
}

// Without a display format to draw in, nothing is drawn.
TEST(CursorManagerTest, NoCursorWithoutADisplayFormat)
{
    CursorManager m;
    const std::vector<uint32_t> clean = Ground();
    m.SetVisible(true);
    m.PublishPointer(40, 30);
    m.TakeFrame(clean.data(), kW, kH);
    EXPECT_EQ(m.Shown(), clean);
}

// In safe mode and on the 3D device (whose persistent target must never carry the cursor).
class CursorRunTest : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        const bool safe = GetParam();
        mScenario.Folder().WriteText("Profiles/CONFIG.CFG", std::string("DX::SafeMode=") +
                                                                (safe ? "1" : "0") +
                                                                "\r\nDX::UseCustomCursors=0\r\n");
        ASSERT_TRUE(mScenario.Start(new ScriptedApp()));
        ASSERT_EQ(gGraphics.mSafeMode, safe);
        ASSERT_EQ(gGraphics.mDevice == nullptr, safe);
        ASSERT_TRUE(plat::GetClientRectOnScreen(gGraphics.mWindow, mClient));
    }
    void TearDown() override
    {
        plat::OverridePointerPosition(false);
        mScenario.Finish();
    }
    void PointAt(int x, int y) { plat::OverridePointerPosition(true, mClient.left + x, mClient.top + y); }
    // What the window's events say, through the layer's own translation.
    static void Send(plat::InputEvent::Kind kind, int x = 0, int y = 0)
    {
        plat::InputEvent event;
        event.kind = kind;
        event.x = x;
        event.y = y;
        plat::InjectInput(gGraphics.mWindow, event);
    }
    // Waits (bounded) until the cursor thread has composed a picture whose pixel (x, y) is that colour.
    bool ThreadComposed(int x, int y, uint32_t colour)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until)
        {
            {
                std::lock_guard<std::recursive_mutex> hold(gGraphics.mCursorManager.Mutex());
                if (Shown(x, y) == colour)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    void Frame()
    {
        gGraphics.BeginFrame();
        gGraphics.Clear(0.2f, 0.4f, 0.6f);
        gGraphics.EndFrame();
        gGraphics.Present();
    }
    uint32_t Shown(int x, int y) const
    {
        return gGraphics.mCursorManager.Shown()[static_cast<size_t>(y * gGraphics.mWidth + x)];
    }
    Scenario mScenario;
    plat::ScreenRect mClient{};
};

TEST_P(CursorRunTest, FollowsThePointerBetweenFramesAndTurnsOffAndOn)
{
    PointAt(200, 150);
    gGraphics.SetUseCustomCursors(true);
    Frame();
    const uint32_t ground = gGraphics.PixelAt(300, 300);
    EXPECT_EQ(Shown(199, 149), 0u);
    EXPECT_EQ(gGraphics.PixelAt(199, 149), ground) << "the presented frame itself stays clean";

    // Between frames the thread follows the window's motion events by itself; the main thread's pass
    // shows what it composed.
    Send(plat::InputEvent::Kind::MouseMove, 320, 240);
    EXPECT_TRUE(ThreadComposed(319, 239, 0u));
    gGraphics.PumpCursor();
    {
        std::lock_guard<std::recursive_mutex> hold(gGraphics.mCursorManager.Mutex());
        EXPECT_EQ(Shown(199, 149), ground) << "no trail at the old place";
        EXPECT_EQ(gGraphics.PixelAt(319, 239), ground) << "the frame underneath stays clean";
    }
    // Leaving the window takes the cursor away; the next move inside brings it back.
    Send(plat::InputEvent::Kind::MouseLeave);
    EXPECT_TRUE(ThreadComposed(319, 239, ground));
    Send(plat::InputEvent::Kind::MouseMove, 100, 120);
    EXPECT_TRUE(ThreadComposed(99, 119, 0u));
    Send(plat::InputEvent::Kind::MouseMove, 320, 240);
    EXPECT_TRUE(ThreadComposed(319, 239, 0u));

    gGraphics.SetUseCustomCursors(false);
    EXPECT_EQ(Shown(319, 239), ground);
    Frame();
    EXPECT_EQ(Shown(319, 239), ground);
    gGraphics.SetUseCustomCursors(true);
    Frame();
    EXPECT_EQ(Shown(319, 239), 0u);
}

// The game restarts in one process when the player changes the hardware acceleration: the next start's
// cursor thread runs again.
TEST_P(CursorRunTest, FollowsThePointerAfterARestartInOneProcess)
{
    gGraphics.SetUseCustomCursors(true);
    Frame();
    mScenario.Finish();
    ASSERT_TRUE(mScenario.Start(new ScriptedApp()));
    ASSERT_TRUE(plat::GetClientRectOnScreen(gGraphics.mWindow, mClient));
    Send(plat::InputEvent::Kind::MouseMove, 200, 150);
    gGraphics.SetUseCustomCursors(true);
    Frame();
    EXPECT_EQ(Shown(199, 149), 0u);
    const uint32_t ground = gGraphics.PixelAt(300, 300);
    Send(plat::InputEvent::Kind::MouseMove, 320, 240);
    EXPECT_TRUE(ThreadComposed(319, 239, 0u));
    std::lock_guard<std::recursive_mutex> hold(gGraphics.mCursorManager.Mutex());
    EXPECT_EQ(Shown(199, 149), ground);
}

TEST_P(CursorRunTest, ApplicationCursorChoosesThePictureAndSuppressionErasesAtOnce)
{
    App& app = mScenario.Get();
    PointAt(100, 100);
    gGraphics.SetUseCustomCursors(true);
    const plat::CursorHandle handles[] = {app.mArrowCursor, app.mWaitCursor, app.mHandCursor, app.mTextCursor,
                                          app.mDragCursor};
    std::vector<std::vector<uint32_t>> pictures;
    for (int i = 0; i < 5; ++i)
    {
        app.SetCursor(handles[i]);
        EXPECT_EQ(gGraphics.mCursorManager.Current(), i);
        Frame();
        std::lock_guard<std::recursive_mutex> hold(gGraphics.mCursorManager.Mutex());
        pictures.push_back(gGraphics.mCursorManager.Shown());
    }
    for (int i = 1; i < 5; ++i)
        EXPECT_NE(pictures[static_cast<size_t>(i)], pictures[0]) << i;

    app.SetCursor(app.mArrowCursor);
    Frame();
    const uint32_t ground = gGraphics.PixelAt(300, 300);
    gGraphics.SetCursorSuppressed(true);
    {
        std::lock_guard<std::recursive_mutex> hold(gGraphics.mCursorManager.Mutex());
        EXPECT_EQ(Shown(99, 99), ground);
    }
    gGraphics.SetCursorSuppressed(false);
    Frame();
    std::lock_guard<std::recursive_mutex> hold(gGraphics.mCursorManager.Mutex());
    EXPECT_EQ(Shown(99, 99), 0u);
}

INSTANTIATE_TEST_SUITE_P(Modes, CursorRunTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info)
                         { return info.param ? "safe" : "hardware"; });
