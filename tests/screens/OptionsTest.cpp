// The options dialog over the real loaded game in safe mode: the resolution choice over an injected mode
// list and desktop height, the acceleration questions answered by queued clicks, what the deletion
// applies, the stored resolution a visit leaves, the check boxes' labels whole on the shrunk display, the
// volume preview, the panel under a screen the dialog opened, and pictures of both layouts written next
// to the test binary.
#include "game/dialogs/Options.h"
#include "engine/audio/Audio.h"
#include "engine/audio/Sound.h"
#include "engine/files/Registry.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/dialogs/GameMenu.h"
#include "game/screens/HowToPlay.h"
#include "game/screens/MainMenu.h"
#include "support/GameTree.h"
#include "support/Scenario.h"

#include "ScreenDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using screen_driver::Click;
using screen_driver::Probe;
using testing_support::Scenario;

namespace
{

const std::string gShotFolder = std::filesystem::current_path().string();

const Point kYes{323, 406}, kNo{477, 406}, kOK{400, 406};

// Screens that count their deletions, for what must go with the application.
int gDeleted = 0;
template <typename T> struct Counted : T
{
    using T::T;
    ~Counted() override { ++gDeleted; }
};

// Draws no glyph: the frame as it would be without any text.
class NoText : public FontGlyphDrawer
{
public:
    void DrawGlyph(const Font&, uint8_t, float, float) override {}
    void DrawGlyphTransformed(const Font&, uint8_t, const Matrix&) override {}
};

class OptionsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mGame = testing_support::StartLoadedGame(mScenario, true);
        ASSERT_NE(mGame, nullptr);
        ASSERT_TRUE(gGraphics.mSafeMode);
        mProbe = std::make_unique<Probe>(mGame, mScenario);
        mGame->mObjects.Add(mProbe.get());
        mSaved = {gGraphics.mDesktopWidth, gGraphics.mDesktopHeight, gGraphics.mSafeModeRequired,
                  gGraphics.mSafeModeRecommended, gGraphics.mWindowedImpossible};
    }
    void TearDown() override
    {
        SetModes({});
        gGraphics.mDesktopWidth = mSaved.desktopWidth;
        gGraphics.mDesktopHeight = mSaved.desktopHeight;
        gGraphics.mSafeModeRequired = mSaved.required;
        gGraphics.mSafeModeRecommended = mSaved.recommended;
        gGraphics.mWindowedImpossible = mSaved.windowedImpossible;
        gGraphics.mPendingModeChange = false;
        if (mGame != nullptr)
            mGame->mObjects.Remove(mProbe.get());
        mProbe.reset();
        mScenario.Finish();
    }

    static void SetDesktop(int width, int height)
    {
        gGraphics.mDesktopWidth = width;
        gGraphics.mDesktopHeight = height;
    }
    // The adapter's modes as the device lists them; none lets the device list them again.
    static void SetModes(const std::vector<Point>& modes)
    {
        for (int i = 0; i < gGraphics.mDisplayModes.mCount; ++i)
            delete gGraphics.mDisplayModes.Get<Point>(i);
        gGraphics.mDisplayModes.Clear();
        for (const Point& p : modes)
            gGraphics.mDisplayModes.Add(new Point(p));
    }
    Options* Open()
    {
        auto* options = new Options(mGame);
        mGame->mGadgets.Add(options);
        Pass(15);
        return options;
    }
    void Pass(int updates)
    {
        for (int i = 0; i < updates; ++i)
            mScenario.Advance(10);
    }
    // A press on a control; the message dialogs it opens get the answers in turn.
    void Press(const Gadget& control, const std::vector<Point>& answers = {})
    {
        EXPECT_TRUE(screen_driver::PressAndAnswer(mScenario, *mProbe, control, answers));
        // The answered messages fade out on top first.
        if (!answers.empty())
            Pass(22);
    }
    // Done, then updates until the dialog has been deleted.
    void CloseAndDelete(Options* options, const std::vector<Point>& answers = {})
    {
        // Only the pointer is used from here on: the dialog may be gone already.
        Press(options->mDoneButton, answers);
        for (int i = 0; i < 60 && mGame->mGadgets.Holds(options); ++i)
            Pass(1);
        Pass(2);
        EXPECT_FALSE(mGame->mGadgets.Holds(options));
    }
    // "true" or "false" once written, else what the test left there.
    static std::string Confirmation(const char* set = nullptr)
    {
        Registry r;
        r.Load("Profiles\\config.cfg");
        if (set != nullptr)
            r.SetString("DX::ConfirmHardware", set);
        const std::string v = r.GetString("DX::ConfirmHardware").c_str();
        r.Close();
        return v;
    }

    void ExitUnderTheOptionsTutorial(bool switchFirst);

    // The game and its dialogs drawn again, all text left out when asked, and extra drawing on top.
    std::vector<uint32_t> Redrawn(bool withText, const std::function<void()>& over = {})
    {
        NoText none;
        mGame->BeginFrame();
        if (!withText)
            Font::SetGlyphDrawer(&none);
        mGame->Draw();
        Font::SetGlyphDrawer(nullptr);
        if (over)
            over();
        mGame->EndFrame();
        gGraphics.Present();
        return screen_driver::ShownPixels();
    }
    // For each display column within the logical box, how many rows lie from its first pixel of a that
    // stands out from b's to its last; 0 where none does.
    static std::vector<int> InkHeights(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b,
                                       float x0, float y0, float x1, float y1)
    {
        const float unit = 800.0f / static_cast<float>(gGraphics.mWidth);
        std::vector<int> heights;
        for (int x = static_cast<int>(x0 / unit); x < static_cast<int>(std::ceil(x1 / unit)); ++x)
        {
            int first = -1;
            int last = -1;
            for (int y = static_cast<int>(y0 / unit); y < static_cast<int>(std::ceil(y1 / unit)); ++y)
            {
                const size_t i = static_cast<size_t>(y) * gGraphics.mWidth + x;
                bool ink = false;
                for (int shift = 0; shift < 24; shift += 8)
                    ink = ink || std::abs(static_cast<int>((a[i] >> shift) & 0xFFu) -
                                          static_cast<int>((b[i] >> shift) & 0xFFu)) > 24;
                if (!ink)
                    continue;
                if (first < 0)
                    first = y;
                last = y;
            }
            heights.push_back(first < 0 ? 0 : last - first + 1);
        }
        return heights;
    }
    // Ends this game and starts another over settings that also hold these lines.
    void Restart(const std::string& settings, bool safeMode = true)
    {
        if (mGame != nullptr)
            mGame->mObjects.Remove(mProbe.get());
        mScenario.Finish();
        mGame = testing_support::StartLoadedGame(mScenario, safeMode, settings);
        ASSERT_NE(mGame, nullptr);
        mProbe = std::make_unique<Probe>(mGame, mScenario);
        mGame->mObjects.Add(mProbe.get());
    }
    std::pair<int, int> StoredSize() const
    {
        Registry r;
        r.Load("Profiles\\config.cfg");
        const std::pair<int, int> size(r.GetInt("DX::ScreenWidth"), r.GetInt("DX::ScreenHeight"));
        r.mReadOnly = true;
        return size;
    }

    struct Saved
    {
        int desktopWidth, desktopHeight;
        bool required, recommended, windowedImpossible;
    } mSaved{};
    Scenario mScenario;
    GameApp* mGame = nullptr;
    std::unique_ptr<Probe> mProbe;
};

// The same test as the display's: a window fits the desktop whatever modes the display lists, a full
// screen is a listed mode or fits the desktop (shown scaled to it).
TEST_F(OptionsTest, ResolutionFallsBackToWhatTheDesktopAndAdapterShow)
{
    const std::vector<Point> all = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}};
    const std::vector<Point> no1280 = {{640, 480}, {800, 600}, {1024, 768}};
    const std::vector<Point> oneMode = {{1280, 1024}};
    struct
    {
        const char* what;
        std::vector<Point> modes;
        int desktopWidth, desktopHeight;
        bool fullScreen;
        bool software;
        int chosen;
        int expected;
        // Enabled, smallest first.
        bool enabled[4];
    } const cases[] = {
        {"windowed on a 768 desktop", all, 1024, 768, false, false, 1280, 800, {true, true, false, false}},
        {"full screen on a 768 desktop", all, 1024, 768, true, false, 1280, 1280, {true, true, true, true}},
        {"full screen beyond the desktop and the modes",
         no1280,
         1024,
         768,
         true,
         false,
         1280,
         1024,
         {true, true, true, false}},
        {"full screen within the desktop on a one-mode display",
         oneMode,
         1280,
         1024,
         true,
         false,
         800,
         800,
         {true, true, true, true}},
        {"windowed on a one-mode display",
         oneMode,
         1600,
         1200,
         false,
         false,
         1024,
         1024,
         {true, true, true, true}},
        {"windowed on a 600 desktop", all, 800, 600, false, false, 1024, 640, {true, false, false, false}},
        {"a fitting choice stays", all, 1600, 1200, false, false, 1024, 1024, {true, true, true, true}},
        {"software keeps the choice", all, 800, 600, false, true, 1280, 1280, {false, false, false, false}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetModes(c.modes);
        SetDesktop(c.desktopWidth, c.desktopHeight);
        Options options(mGame);
        options.mFullScreen = c.fullScreen;
        options.mSoftware = c.software;
        options.mWidth = c.chosen;
        options.mHeight = Options::kResolutionHeights[0];
        for (Button& b : options.mResolutionButtons)
            b.ClearPressed();
        options.UpdateResolutionButtons();
        EXPECT_EQ(options.mWidth, c.expected);
        for (int i = 0; i < Options::kResolutions; ++i)
        {
            EXPECT_EQ(!options.mResolutionButtons[i].mDisabled, c.enabled[i]) << i;
            EXPECT_EQ(options.mResolutionButtons[i].mDown, Options::kResolutionWidths[i] == c.expected) << i;
        }
    }
}

// The offscreen display lists one mode, its 1024 x 768 desktop, as XWayland and Xvfb do. Turning
// acceleration on from safe mode keeps the size the player had (800 x 600, the default); an 800 x 600
// window opened and closed over the options stays so, in the settings too.
TEST_F(OptionsTest, AWindowKeepsItsSizeOnAOneModeDisplay)
{
    ASSERT_FALSE(gGraphics.HasDisplayMode(800, 600));
    ASSERT_FALSE(gGraphics.mFullscreen);
    gGraphics.mSafeModeRequired = false;
    gGraphics.mSafeModeRecommended = false;
    Options* options = Open();
    EXPECT_EQ(options->mWidth, 800);
    Press(options->mAccelerationBox);
    ASSERT_FALSE(options->mSoftware);
    EXPECT_EQ(options->mWidth, 800);
    CloseAndDelete(options, {kNo});
    EXPECT_TRUE(gGraphics.mPendingModeChange);
    EXPECT_EQ(gGraphics.mPendingWidth, 800.0f);
    EXPECT_EQ(gGraphics.mPendingHeight, 600.0f);

    Restart("DX::Fullscreen=0\r\nDX::ScreenWidth=800\r\nDX::ScreenHeight=600\r\n", false);
    ASSERT_FALSE(gGraphics.mSafeMode);
    ASSERT_FALSE(gGraphics.mFullscreen);
    ASSERT_EQ(gGraphics.mWidth, 800);
    options = Open();
    EXPECT_EQ(options->mWidth, 800);
    EXPECT_FALSE(options->mResolutionButtons[1].mDisabled);
    EXPECT_TRUE(options->mResolutionButtons[1].mDown);
    CloseAndDelete(options);
    EXPECT_EQ(gGraphics.mWidth, 800);
    EXPECT_EQ(gGraphics.mHeight, 600);
    EXPECT_FALSE(gGraphics.mPendingModeChange);
    mGame->mObjects.Remove(mProbe.get());
    mScenario.Finish();
    mGame = nullptr;
    EXPECT_EQ(StoredSize(), std::make_pair(800, 600));
}

TEST_F(OptionsTest, ResolutionPressesLatchAndSoftwareIgnoresTheLargerOnes)
{
    SetModes({{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}});
    SetDesktop(1600, 1200);
    Options* options = Open();
    options->mSoftware = false;
    options->mWidth = 800;
    options->UpdateResolutionButtons();
    Button* buttons = options->mResolutionButtons;

    Press(buttons[2]);
    EXPECT_EQ(options->mWidth, 1024);
    EXPECT_EQ(options->mHeight, 768);
    EXPECT_FALSE(buttons[1].mDown);
    EXPECT_TRUE(buttons[2].mDown);
    // Again on the chosen one: nothing.
    Press(buttons[2]);
    EXPECT_EQ(options->mWidth, 1024);
    EXPECT_TRUE(buttons[2].mDown);

    // Software chosen while the device is in safe mode: the list is gone and takes no clicks.
    options->mSoftware = true;
    options->UpdateResolutionButtons();
    Press(buttons[3]);
    Press(buttons[0]);
    EXPECT_EQ(options->mWidth, 1024);
    for (int i = 0; i < Options::kResolutions; ++i)
        EXPECT_LT(buttons[i].mRect.w, 0.0f);
    options->Kill();
    Pass(3);
}

TEST_F(OptionsTest, AccelerationAsksWhereItMustAndDoneRestartsOnlyForAChange)
{
    struct
    {
        const char* what;
        bool required, recommended;
        std::vector<Point> answers;
        bool softwareAfter;
        // The confirmation in the settings file afterwards.
        const char* confirmed;
    } const cases[] = {
        {"impossible: explained", true, true, {kOK}, true, "untouched"},
        {"not recommended: no", false, true, {kNo}, true, "true"},
        {"not recommended: yes", false, true, {kYes}, false, "true"},
        {"recommended", false, false, {}, false, "untouched"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Confirmation("untouched");
        gGraphics.mSafeModeRequired = c.required;
        gGraphics.mSafeModeRecommended = c.recommended;
        Options* options = Open();
        ASSERT_TRUE(options->mSoftware);
        Press(options->mAccelerationBox, c.answers);
        EXPECT_EQ(options->mSoftware, c.softwareAfter);
        EXPECT_EQ(Confirmation(), c.confirmed);
        // Off and on again: Done asks nothing and requests no mode change.
        if (!options->mSoftware)
        {
            Press(options->mAccelerationBox);
            EXPECT_TRUE(options->mSoftware);
            EXPECT_EQ(Confirmation(), "false");
        }
        CloseAndDelete(options);
        EXPECT_FALSE(gGraphics.mPendingModeChange);
        EXPECT_FALSE(mGame->mRestart);
    }
}

TEST_F(OptionsTest, DeletionAppliesTheChoicesAndTheRestartComesLast)
{
    gGraphics.mSafeModeRequired = false;
    gGraphics.mSafeModeRecommended = false;
    SetModes({{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}});
    SetDesktop(1600, 1200);

    // Declined: the choice waits for the next start; the software device keeps its resolution.
    {
        Options* options = Open();
        Press(options->mColorBlindBox);
        Press(options->mAccelerationBox);
        ASSERT_FALSE(options->mSoftware);
        options->mWidth = 1024;
        options->mHeight = 768;
        CloseAndDelete(options, {kNo});
        EXPECT_TRUE(mGame->mColorBlind);
        EXPECT_TRUE(gGraphics.mPendingModeChange);
        EXPECT_FALSE(gGraphics.mPendingSafeMode);
        EXPECT_EQ(gGraphics.mPendingWidth, 1024.0f);
        EXPECT_EQ(gGraphics.mWidth, 640);
        EXPECT_TRUE(gGraphics.mSafeMode);
        EXPECT_FALSE(mGame->mRestart);
        EXPECT_FALSE(mGame->mQuit);
    }
    // A pending request is where the next dialog reads the choice from, and is kept.
    {
        Options* options = Open();
        EXPECT_FALSE(options->mSoftware);
        EXPECT_EQ(options->mWidth, 1024);
        Press(options->mColorBlindBox);
        CloseAndDelete(options, {kNo});
        EXPECT_FALSE(mGame->mColorBlind);
        EXPECT_TRUE(gGraphics.mPendingModeChange);
        EXPECT_EQ(gGraphics.mPendingWidth, 1024.0f);
    }
    // Accepted: the application restarts once the dialog is deleted.
    Options* options = Open();
    CloseAndDelete(options, {kYes});
    EXPECT_TRUE(mGame->mRestart);
    EXPECT_TRUE(mGame->mQuit);
}

TEST_F(OptionsTest, ClicksDuringTheFadeOutChangeNothing)
{
    Options* options = Open();
    const bool colorBlind = mGame->mColorBlind;
    Press(options->mDoneButton);
    ASSERT_TRUE(options->mClosing);
    Press(options->mColorBlindBox);
    Press(options->mDoneButton);
    EXPECT_EQ(options->mColorBlind, colorBlind);
    for (int i = 0; i < 40; ++i)
        Pass(1);
    EXPECT_EQ(mGame->mColorBlind, colorBlind);
    EXPECT_FALSE(mGame->mRestart);
}

TEST_F(OptionsTest, VolumePreviewNeverPlaysOverItself)
{
    Options* options = Open();
    ASSERT_NE(options->mPreviewChannel, nullptr);
    Slider& slider = options->mSoundSlider;
    const float thumb = slider.mRect.x + slider.GetThumbX();
    const float y = slider.mRect.y + slider.mRect.h * 0.5f;
    mScenario.Post(plat::WM_MOUSEMOVE, 0, screen_driver::WindowPoint(thumb, y));
    mScenario.Post(plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, screen_driver::WindowPoint(thumb, y));
    // A short first step, so the drag starts on the thumb.
    mScenario.Post(plat::WM_MOUSEMOVE, plat::MK_LBUTTON, screen_driver::WindowPoint(thumb - 4, y));
    mScenario.Post(plat::WM_MOUSEMOVE, plat::MK_LBUTTON, screen_driver::WindowPoint(thumb - 40, y));
    Pass(1);
    EXPECT_LT(gAudio.mSoundVolume, 1.0f);
    EXPECT_FLOAT_EQ(gAudio.mSoundVolume, slider.mValue);
    SoundChannel* preview = options->mPreviewChannel;
    EXPECT_TRUE(preview->IsPlaying());
    EXPECT_EQ(preview->mVolume, 1.0f);
    // Still playing (nothing advances on the silent output): a second play would set its volume again.
    preview->SetVolume(0.3f);
    mScenario.Post(plat::WM_MOUSEMOVE, plat::MK_LBUTTON, screen_driver::WindowPoint(thumb - 60, y));
    Pass(1);
    EXPECT_EQ(preview->mVolume, 0.3f);
    // Once it has ended the next move plays it again.
    preview->Stop();
    mScenario.Post(plat::WM_MOUSEMOVE, plat::MK_LBUTTON, screen_driver::WindowPoint(thumb - 70, y));
    Pass(1);
    EXPECT_TRUE(preview->IsPlaying());
    EXPECT_EQ(preview->mVolume, 1.0f);
    mScenario.Post(plat::WM_LBUTTONUP, 0, screen_driver::WindowPoint(thumb - 70, y));
    Pass(1);
    options->Kill();
    Pass(3);
}

TEST_F(OptionsTest, PanelHidesUnderAScreenItOpenedButNotUnderAMessage)
{
    Options* options = Open();
    Pass(5);
    const uint32_t panel = gGraphics.PixelAt(320, 110);
    // A see-through screen on top, as the credits and the tutorial lie.
    Gadget cover;
    cover.SetFullScreen();
    options->mPanelMayHide = true;
    mGame->mGadgets.Add(&cover);
    Pass(2);
    const uint32_t hidden = gGraphics.PixelAt(320, 110);
    EXPECT_NE(hidden, panel);
    // A message clears the flag first: the panel stays under it.
    options->mPanelMayHide = false;
    Pass(2);
    EXPECT_EQ(gGraphics.PixelAt(320, 110), panel);
    mGame->mGadgets.Remove(&cover);
    Pass(2);
    EXPECT_EQ(gGraphics.PixelAt(320, 110), panel);
    options->Kill();
    Pass(3);
}

TEST_F(OptionsTest, BothLayoutsOfTheBottomButtons)
{
    struct
    {
        const char* shot;
        bool updates;
        float creditsX, helpX;
    } const cases[] = {
        {"/Options_WithoutUpdate.png", false, 290, 399},
        {"/Options_WithUpdate.png", true, 245, 457},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.shot);
        mGame->mUpdateChecksAllowed = c.updates;
        // With acceleration chosen the resolution list shows; with software chosen in safe mode it does not.
        gGraphics.mPendingModeChange = c.updates;
        gGraphics.mPendingSafeMode = false;
        SetModes({{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}});
        SetDesktop(1600, 1200);
        Options* options = Open();
        EXPECT_EQ(options->mSoftware, !c.updates);
        Pass(10);
        EXPECT_EQ(options->mCreditsButton.mRect.x, c.creditsX);
        EXPECT_EQ(options->mHelpButton.mRect.x, c.helpX);
        EXPECT_EQ(options->mUpdateButton.mParent == options, c.updates);
        ASSERT_TRUE(Scenario::Screenshot(gShotFolder + c.shot));
        options->Kill();
        Pass(3);
        gGraphics.mPendingModeChange = false;
    }
}

// The row of the chosen resolution reads brighter than the others at a glance, in both modes and wherever
// the choice moves; the sizes a window cannot take on a 768 desktop stay greyed, their labels darker than
// the others' and still clear of their rows.
TEST_F(OptionsTest, TheChosenResolutionStandsOutAndTheGreyedSizesStayApart)
{
    for (const bool safeMode : {true, false})
    {
        SCOPED_TRACE(safeMode ? "safe mode" : "hardware mode");
        // The fixture's game is in a window in safe mode.
        if (!safeMode)
            Restart("DX::Fullscreen=0\r\n", false);
        ASSERT_EQ(gGraphics.mSafeMode, safeMode);
        ASSERT_FALSE(gGraphics.mFullscreen);
        gGraphics.mSafeModeRequired = false;
        gGraphics.mSafeModeRecommended = false;
        // Chosen hardware, so the list shows in safe mode too.
        gGraphics.mPendingModeChange = safeMode;
        gGraphics.mPendingSafeMode = false;
        gGraphics.mPendingWidth = 800;
        gGraphics.mPendingHeight = 600;
        SetModes({{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}});
        SetDesktop(1024, 768);
        Options* options = Open();
        ASSERT_FALSE(options->mSoftware);
        ASSERT_FALSE(options->mFullScreen);
        Button* buttons = options->mResolutionButtons;
        ASSERT_TRUE(buttons[2].mDisabled);
        ASSERT_TRUE(buttons[3].mDisabled);

        const float unit = 800.0f / static_cast<float>(gGraphics.mWidth);
        auto luminance = [](uint32_t p)
        {
            return 0.299 * static_cast<double>((p >> 16) & 0xFFu) +
                   0.587 * static_cast<double>((p >> 8) & 0xFFu) + 0.114 * static_cast<double>(p & 0xFFu);
        };
        // Over each row's button less a margin of 2, in display pixels: the mean and the brightest.
        auto rows = [&](const std::vector<uint32_t>& picture, bool brightest)
        {
            std::vector<double> values;
            for (const Button& b : options->mResolutionButtons)
            {
                const Rect& r = b.mRect;
                double sum = 0;
                double peak = 0;
                int count = 0;
                for (int y = static_cast<int>(std::ceil((r.y + 2) / unit));
                     y < static_cast<int>((r.y + r.h - 2) / unit); ++y)
                    for (int x = static_cast<int>(std::ceil((r.x + 2) / unit));
                         x < static_cast<int>((r.x + r.w - 2) / unit); ++x)
                    {
                        const double l = luminance(picture[static_cast<size_t>(y) * gGraphics.mWidth + x]);
                        sum += l;
                        peak = std::max(peak, l);
                        ++count;
                    }
                values.push_back(brightest ? peak : sum / std::max(count, 1));
            }
            return values;
        };

        for (const int chosen : {0, 1})
        {
            SCOPED_TRACE(chosen);
            Press(buttons[chosen]);
            // The pointer off the list, so no label is lit by it.
            screen_driver::MoveTo(mScenario, 150.0f, 560.0f);
            Pass(2);
            ASSERT_EQ(options->mWidth, Options::kResolutionWidths[chosen]);
            const std::vector<double> bands = rows(Redrawn(false), false);
            for (int i = 0; i < Options::kResolutions; ++i)
            {
                if (i != chosen)
                {
                    EXPECT_GT(bands[chosen], bands[i] + 30.0) << "row " << i;
                }
            }

            const std::vector<double> labels = rows(Redrawn(true), true);
            if (chosen == 1)
            {
                ASSERT_TRUE(Scenario::Screenshot(gShotFolder +
                                                 (safeMode ? "/Options_ChosenResolution_SafeMode.png"
                                                           : "/Options_ChosenResolution_Hardware.png")));
            }
            const double enabled = std::min(labels[0], labels[1]);
            for (int i = 2; i < Options::kResolutions; ++i)
            {
                EXPECT_LT(labels[i], enabled - 40.0) << "row " << i;
                EXPECT_GT(labels[i], bands[i] + 40.0) << "row " << i;
            }
        }
        options->Kill();
        Pass(3);
        gGraphics.mPendingModeChange = false;
    }
}

// Safe mode shrinks the dialog's glyphs to the display: each check box's label keeps every row of ink it has
// drawn alone on a whole display row over the same panel.
TEST_F(OptionsTest, CheckBoxLabelsKeepTheirLowestRowsOfInk)
{
    Options* options = Open();
    Pass(5);
    const std::vector<uint32_t> dialog = Redrawn(true);
    const std::vector<uint32_t> blank = Redrawn(false);
    ASSERT_FALSE(dialog.empty());
    const Font& font = mGame->mBauhaus9316;
    const float scale = gGraphics.mSafeScaleHeight;
    const struct
    {
        const char* text;
        float y;
    } labels[] = {{"Windowed Mode", 285.0f},
                  {"Custom Cursors", 314.0f},
                  {"HW Acceleration", 343.0f},
                  {"Colorblind Mode", 373.0f}};
    for (const auto& label : labels)
    {
        SCOPED_TRACE(label.text);
        const float x1 = 261.0f + static_cast<float>(font.GetTextWidth(label.text));
        const float whole = std::floor(label.y * scale) / scale;
        // The label's own rows: the next one starts 29 below.
        const std::vector<int> shown = InkHeights(dialog, blank, 261.0f, label.y - 6.0f, x1, label.y + 22.0f);
        const std::vector<uint32_t> alone = Redrawn(false,
                                                    [&]
                                                    {
                                                        gGraphics.SetColor(1.0f);
                                                        font.Draw(label.text, 261.0f, whole);
                                                    });
        const std::vector<int> drawn = InkHeights(alone, blank, 261.0f, whole - 6.0f, x1, whole + 22.0f);
        ASSERT_GT(*std::max_element(drawn.begin(), drawn.end()), 0);
        EXPECT_EQ(shown, drawn);
    }
    Pass(1);
    ASSERT_TRUE(Scenario::Screenshot(gShotFolder + "/Options_Labels.png"));
    options->Kill();
    Pass(3);
}

// The software display's 640 x 480 is not the player's choice: a visit to the options in safe mode, with
// nothing changed or only the window, leaves the stored size for a later switch to hardware.
TEST_F(OptionsTest, SafeModeKeepsTheStoredResolution)
{
    for (const bool windowed : {false, true})
    {
        SCOPED_TRACE(windowed ? "the window toggled" : "nothing changed");
        Restart("DX::ScreenWidth=1024\r\nDX::ScreenHeight=768\r\n");
        ASSERT_TRUE(gGraphics.mSafeMode);
        EXPECT_EQ(gGraphics.mWidth, 640);
        Options* options = Open();
        EXPECT_TRUE(options->mSoftware);
        EXPECT_EQ(options->mWidth, 1024);
        EXPECT_EQ(options->mHeight, 768);
        const bool fullScreen = gGraphics.mFullscreen;
        if (windowed)
        {
            gGraphics.mWindowedImpossible = false;
            options->mFullScreen = !options->mFullScreen;
        }
        CloseAndDelete(options);
        EXPECT_EQ(gGraphics.mFullscreen, windowed ? !fullScreen : fullScreen);
        EXPECT_EQ(gGraphics.mWidth, 640);
        EXPECT_FALSE(gGraphics.mPendingModeChange);
        mGame->mObjects.Remove(mProbe.get());
        mScenario.Finish();
        mGame = nullptr;
        EXPECT_EQ(StoredSize(), std::make_pair(1024, 768));
    }
}

// Open at the exit (a quit, a restart), the options and the in-game menu have no owner but the
// application's list: they go with the application, not left behind.
TEST_F(OptionsTest, OpenAtExitTheOptionsAndTheGameMenuGoWithTheApplication)
{
    gDeleted = 0;
    mGame->mGadgets.Add(new Counted<GameMenu>(mGame));
    mGame->mGadgets.Add(new Counted<Options>(mGame));
    mScenario.Advance(10);
    mGame->mObjects.Remove(mProbe.get());
    mScenario.Finish();
    mGame = nullptr;
    EXPECT_EQ(gDeleted, 2);
}

// The tutorial the options show isolates itself over the options and the main menu: quitting then, every
// screen set aside by the isolation goes with the application, the tutorial too; a screen switch then
// closes the tutorial and the new screen stays listed once it is gone.
TEST_F(OptionsTest, UnderTheTutorialOfTheOptionsTheExitAndASwitchLoseNoScreen)
{
    for (const bool switchFirst : {false, true})
    {
        SCOPED_TRACE(switchFirst ? "a switch, then the exit" : "the exit");
        if (mGame == nullptr)
            SetUp();
        ExitUnderTheOptionsTutorial(switchFirst);
    }
}

void OptionsTest::ExitUnderTheOptionsTutorial(bool switchFirst)
{
    gDeleted = 0;
    mGame->CloseAllScreens();
    mGame->mMainMenu = new Counted<MainMenu>(mGame);
    mGame->mGadgets.Add(mGame->mMainMenu);
    auto* options = new Counted<Options>(mGame);
    mGame->mGadgets.Add(options);
    Pass(15);
    Press(options->mHelpButton);
    Pass(5);
    HowToPlay* tutorial = nullptr;
    for (int i = 0; i < mGame->mGadgets.mList.mCount; ++i)
        if (auto* t = dynamic_cast<HowToPlay*>(mGame->mGadgets.mList.Get<Gadget>(i)))
            tutorial = t;
    ASSERT_NE(tutorial, nullptr);
    ASSERT_TRUE(mGame->mGadgets.mModal);
    if (switchFirst)
    {
        mGame->OpenMainMenu();
        Pass(5);
        EXPECT_EQ(mGame->mTutorial, nullptr);
        EXPECT_FALSE(mGame->mGadgets.mModal);
        EXPECT_TRUE(mGame->mGadgets.Holds(mGame->mMainMenu));
        EXPECT_TRUE(mGame->mGadgets.Holds(options));
        EXPECT_EQ(gDeleted, 1) << "the old menu";
    }
    mGame->mObjects.Remove(mProbe.get());
    mScenario.Finish();
    mGame = nullptr;
    EXPECT_EQ(gDeleted, 2);
}

} // namespace
