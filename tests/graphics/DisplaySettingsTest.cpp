// The "DX::" settings, the card table's defaults, the safe-mode choice and window fitting, on a device
// object of its own in a fresh program folder.
#include "engine/files/Registry.h"
#include "engine/graphics/Graphics.h"
#include "platform/MessageBox.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using testing_support::TempFolder;

namespace
{

// Checks how a graphics device picks its size, depth, window mode and safe mode from three inputs:
// the stored settings, the card table and the hardware test's verdict. A typical test writes files
// into the temporary folder, makes a device, runs LoadConfig, Init or one narrower step, and then
// compares the device's fields or the settings file read back through a fresh Registry. The
// fixture swaps in a fixed desktop and mode list, so results do not depend on the real display.
// Files have to be written before the call that reads them, and hooks on the device set before
// Init.
const char* kCards = "<CARD name=\"Other Card\"><DEFAULTCOLORDEPTH>16</DEFAULTCOLORDEPTH></CARD>\r\n"
                     "<CARD name=\"test card\">\r\n"
                     "  <DEFAULTRESOLUTION>1024x768</DEFAULTRESOLUTION>\r\n"
                     "  <DEFAULTCOLORDEPTH>32</DEFAULTCOLORDEPTH>\r\n"
                     "  <DEFAULTFULLSCREEN>false</DEFAULTFULLSCREEN>\r\n"
                     "</CARD>\r\n";

// The folder is a member, so a test starts with a new one and it outlives TearDown. The injected
// display modes are process-wide instead and have to be taken back by hand.
class DisplaySettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The desktop size is deliberately absent from the mode list below, yet HasDisplayMode
        // later finds 1280 x 1024. A size outside both, such as 1234 x 999, counts as one the
        // display lacks.
        const plat::DisplayModeInfo desktop{1280, 1024, 32};
        const std::vector<plat::DisplayModeInfo> modes = {{640, 480, 32}, {800, 600, 16}, {1024, 768, 32}};
        plat::InjectDisplayModes(&desktop, &modes);
    }
    void TearDown() override { plat::InjectDisplayModes(nullptr, nullptr); }
    // The trailing blanks and capitals differ from the table's "test card", so finding that entry
    // depends on a match that ignores both.
    std::unique_ptr<Graphics> MakeDevice(const char* card = "Test Card   ")
    {
        auto g = std::make_unique<Graphics>();
        g->mCardName = card;
        // Both verdict flags start clear, so safe mode appears in a test only through a stored
        // key, a table entry, a failed device or a flag the test raises itself.
        g->mSafeModeRecommended = false;
        g->mSafeModeRequired = false;
        return g;
    }
    std::string Config() const { return mFolder.ReadText("Profiles/CONFIG.CFG"); }
    TempFolder mFolder;
};

TEST_F(DisplaySettingsTest, FirstStartTakesTheCardDefaultsAndWritesEveryKey)
{
    mFolder.WriteText("data/devices.xml", kCards);
    auto g = MakeDevice();
    // No DX::SafeMode is stored yet, so the recommendation alone decides and mSafeMode comes out
    // true.
    g->mSafeModeRecommended = true;
    g->LoadConfig();
    EXPECT_EQ(g->mWidth, 1024);
    EXPECT_EQ(g->mHeight, 768);
    EXPECT_EQ(g->mColorDepth, 32);
    EXPECT_FALSE(g->mFullscreen);
    EXPECT_TRUE(g->mSafeMode);
    // The whole text is compared, which pins the key order, the line ends and the spelling
    // "true"/"false", and shows that LoadConfig itself creates the file.
    EXPECT_EQ(Config(), "DX::ScreenWidth=1024\r\nDX::ScreenHeight=768\r\nDX::ColorDepth=32\r\n"
                        "DX::Fullscreen=false\r\nDX::UseCustomCursors=false\r\nDX::SafeMode=true\r\n");

    // Shut-down writes the fields back, a pending change applied first.
    g->mFullscreen = true;
    // The arguments are safe mode, width and height. Full screen is not among them, so it is set
    // on the field above and has to reach the file from there.
    g->RequestModeChange(false, 800, 600);
    // Init was not run on this device, so the flag is put into the running state by hand before
    // Shutdown.
    g->mShutDown = false;
    g->Shutdown();
    Registry cfg;
    cfg.Load("Profiles\\config.cfg");
    EXPECT_EQ(cfg.GetInt("DX::ScreenWidth"), 800);
    EXPECT_TRUE(cfg.GetBool("DX::Fullscreen"));
    // The first start stored true; the request's false replaces it.
    EXPECT_FALSE(cfg.GetBool("DX::SafeMode"));
    // Set as the last step before cfg goes out of scope, so the copy used for reading is already
    // marked read-only when it is destroyed.
    cfg.mReadOnly = true;
}

TEST_F(DisplaySettingsTest, CardTableEntries)
{
    struct Case
    {
        const char* name;
        const char* content;
        const char* dxVersion;
        int depth;
        int width;
        bool forced;
    };
    // 16 and 800 are the built-in defaults, so they show that an entry was ignored. A dxversion
    // attribute matches as a prefix of the stored version: "7.0" fits "7.0A", while "7.0a" is
    // longer than "7.0" and cannot fit. Both "yes" and "1" count as true.
    const Case cases[] = {
        {"depth 24 gives 16", "<DEFAULTCOLORDEPTH>24</DEFAULTCOLORDEPTH>", "", 16, 800, false},
        {"a mode the display lacks is ignored", "<DEFAULTRESOLUTION>1234x999</DEFAULTRESOLUTION>", "", 16,
         800, false},
        {"forced safe mode", "<FORCESAFEMODE>yes</FORCESAFEMODE>", "", 16, 800, true},
        {"forced for a matching version", "<FORCESAFEMODE dxversion=\"7.0\">1</FORCESAFEMODE>", "7.0A", 16,
         800, true},
        {"version compared without case", "<FORCESAFEMODE dxversion=\"7.0a\">1</FORCESAFEMODE>", "7.0A", 16,
         800, true},
        {"a shorter stored version never matches", "<FORCESAFEMODE dxversion=\"7.0a\">1</FORCESAFEMODE>",
         "7.0", 16, 800, false},
        {"another first attribute does nothing", "<FORCESAFEMODE os=\"x\">1</FORCESAFEMODE>", "", 16, 800,
         false},
        {"false forces nothing", "<FORCESAFEMODE>0</FORCESAFEMODE>", "", 16, 800, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mFolder.WriteText("data/devices.xml",
                          std::string("<CARD name=\"Test Card\">") + c.content + "</CARD>");
        // Written in each round, even with an empty version, so the version of the round before
        // cannot decide this one.
        mFolder.WriteText("HardwareTestResults/Hardware.registry",
                          std::string("HWTEST::DXVersion=") + c.dxVersion + "\r\n");
        auto g = MakeDevice();
        // Called directly, without LoadConfig, so the defaults are seen before any stored setting
        // is laid over them.
        g->ReadDevicesXml();
        EXPECT_EQ(g->mDefaultColorDepth, c.depth);
        EXPECT_EQ(g->mDefaultWidth, c.width);
        EXPECT_EQ(g->mSafeModeRequired, c.forced);
        // A forcing entry raises the recommendation along with the requirement.
        EXPECT_EQ(g->mSafeModeRecommended, c.forced);
    }
}

TEST_F(DisplaySettingsTest, DamagedFilesLeaveTheDefaults)
{
    // The explicit length keeps the leading zero byte, which would otherwise end the string at
    // once. It also cuts the text: 25 characters reach the end of the CARD tag and 15 more stop
    // inside "<DEFAULTRESOLUT". The other two have a resolution without a width, an unclosed
    // depth, and a card without a name.
    const std::string damaged[] = {
        std::string("\0\xff<CARD name=\"Test Card\"><DEFAULTRESOLUTION>10", 40),
        "<CARD name=\"Test Card\"><DEFAULTRESOLUTION>x768</DEFAULTRESOLUTION><DEFAULTCOLORDEPTH>",
        "<CARD><DEFAULTCOLORDEPTH>32</DEFAULTCOLORDEPTH></CARD>",
    };
    for (const std::string& text : damaged)
    {
        mFolder.WriteText("data/devices.xml", text);
        // No colour depth is stored, so the damaged card table really is read; the last line
        // breaks off inside a key.
        mFolder.WriteText("Profiles/CONFIG.CFG", "DX::ScreenWidth=abc\r\nDX::Screen");
        auto g = MakeDevice();
        g->LoadConfig();
        EXPECT_EQ(g->mDefaultWidth, 800);
        EXPECT_EQ(g->mDefaultColorDepth, 16);
        // An unreadable stored width is as good as none: the default size, in the default window.
        EXPECT_EQ(g->mWidth, 800);
        EXPECT_EQ(g->mHeight, 600);
        EXPECT_FALSE(g->mFullscreen);
    }
}

TEST_F(DisplaySettingsTest, StoredKeysWinAndZeroSizesFallBack)
{
    // The table offers 1024 x 768, so a default width still at 800 further down proves that it was
    // not consulted.
    mFolder.WriteText("data/devices.xml", kCards);
    mFolder.WriteText("Profiles/CONFIG.CFG",
                      "DX::ScreenWidth=1280\r\nDX::ScreenHeight=1024\r\nDX::ColorDepth=16\r\n"
                      "DX::Fullscreen=1\r\nDX::SafeMode=1\r\n");
    auto g = MakeDevice();
    g->LoadConfig();
    // The colour depth is stored and nothing changed: the card table is not read.
    EXPECT_EQ(g->mDefaultWidth, 800);
    EXPECT_EQ(g->mWidth, 1280);
    EXPECT_TRUE(g->mFullscreen);
    EXPECT_TRUE(g->mSafeMode);

    // A zero width discards more than the size: the stored depth 32 gives way to 16 and the stored
    // safe mode to the clear recommendation. The size is 800 x 600 and not the card's 1024 x 768,
    // because a stored depth keeps the table unread.
    mFolder.WriteText("Profiles/CONFIG.CFG", "DX::ScreenWidth=0\r\nDX::ColorDepth=32\r\nDX::SafeMode=1\r\n");
    auto h = MakeDevice();
    h->LoadConfig();
    EXPECT_EQ(h->mWidth, 800);
    EXPECT_EQ(h->mHeight, 600);
    EXPECT_EQ(h->mColorDepth, 16);
    EXPECT_TRUE(h->mFullscreen);
    EXPECT_FALSE(h->mSafeMode);
}

// A stored size the game cannot be drawn at, or one that is not a whole number, is replaced by the default
// (here the card's 1024 x 768) the way a missing one is, in hardware and safe mode, windowed and full
// screen; the file says so at once and after the run.
TEST_F(DisplaySettingsTest, AStoredSizeBelowTheSmallestOrNotANumberGivesTheDefault)
{
    struct Size
    {
        const char* width;
        const char* height;
        int wantW, wantH;
    };
    // 640 x 480 is the smallest size accepted, and 639 or 479 is already refused. One bad half
    // replaces both: "abc" x 600 gives 1024 x 768, not 1024 x 600. Blanks, trailing letters and a
    // number too large for a 32-bit integer count as unreadable.
    const Size sizes[] = {
        // The integer reader takes "1e9" as 1.
        {"1e9", "768", 1024, 768},         {"300", "200", 1024, 768},
        {"300", "600", 1024, 768},         {"639", "480", 1024, 768},
        {"640", "479", 1024, 768},         {"1024", "300", 1024, 768},
        {"640", "480", 640, 480},          {"800", "600", 800, 600},
        {"abc", "600", 1024, 768},         {"", "600", 1024, 768},
        {"800px", "600", 1024, 768},       {" 800", "600", 1024, 768},
        {"99999999999", "600", 1024, 768},
    };
    struct Mode
    {
        const char* name;
        bool safe;
        bool fullscreen;
    };
    const Mode modes[] = {{"hardware window", false, false},
                          {"hardware full screen", false, true},
                          {"safe window", true, false},
                          {"safe full screen", true, true}};
    mFolder.WriteText("data/devices.xml", kCards);
    for (const Mode& mode : modes)
        for (const Size& size : sizes)
        {
            SCOPED_TRACE(std::string(mode.name) + ": \"" + size.width + "\" x \"" + size.height + "\"");
            // Without a stored depth the card table gives the defaults.
            mFolder.WriteText("Profiles/CONFIG.CFG",
                              std::string("DX::ScreenWidth=") + size.width + "\r\nDX::ScreenHeight=" +
                                  size.height + "\r\nDX::Fullscreen=" + (mode.fullscreen ? "1" : "0") +
                                  "\r\nDX::SafeMode=" + (mode.safe ? "1" : "0") + "\r\n");
            auto g = MakeDevice();
            // Replaces the hardware test with one that finds nothing wrong, so the stored
            // DX::SafeMode decides the mode.
            g->mHardwareTest = [](bool& recommended, bool& required) { recommended = required = false; };
            g->mUseRecorder = true;
            ASSERT_TRUE(g->Init(plat::WindowHandle::None));
            ASSERT_EQ(g->mSafeMode, mode.safe);
            EXPECT_EQ(g->mFullscreen, mode.fullscreen);
            // In safe mode the live size is 640 x 480 for all rows, so only mStoredWidth and
            // mStoredHeight can show which size was accepted.
            EXPECT_EQ(g->mWidth, mode.safe ? 640 : size.wantW);
            EXPECT_EQ(g->mHeight, mode.safe ? 480 : size.wantH);
            EXPECT_EQ(g->mStoredWidth, size.wantW);
            EXPECT_EQ(g->mStoredHeight, size.wantH);
            // The first pass reads the file as Init left it, the second after Shutdown has written
            // it again. The order matters, since the device is shut down once.
            for (bool afterTheRun : {false, true})
            {
                if (afterTheRun)
                    g->Shutdown();
                Registry cfg;
                cfg.Load("Profiles\\config.cfg");
                // Compared as text, so the file has to hold exactly the digits, with nothing
                // before or after them.
                EXPECT_STREQ(cfg.GetString("DX::ScreenWidth").c_str(), std::to_string(size.wantW).c_str())
                    << afterTheRun;
                EXPECT_STREQ(cfg.GetString("DX::ScreenHeight").c_str(), std::to_string(size.wantH).c_str())
                    << afterTheRun;
                cfg.mReadOnly = true;
            }
        }
}

TEST_F(DisplaySettingsTest, ConfirmationQuestionAtShutdown)
{
    for (const auto answer : {plat::BoxAnswer::Yes, plat::BoxAnswer::No})
    {
        SCOPED_TRACE(static_cast<int>(answer));
        mFolder.WriteText("Profiles/CONFIG.CFG", "DX::ColorDepth=32\r\nDX::SafeMode=0\r\n");
        // Made anew in each round, so the count of one box below covers this round's answer alone.
        plat::MessageBoxRecorder boxes(answer);
        auto g = MakeDevice();
        g->LoadConfig();
        // ConfirmHardware leaves the flag down on the running device; it takes the following
        // LoadConfig to raise it. That is why the settings are loaded twice.
        g->ConfirmHardware();
        EXPECT_FALSE(g->mConfirmHardware);
        g->LoadConfig();
        EXPECT_TRUE(g->mConfirmHardware);
        // With the question pending and safe mode recommended, SaveConfig shows the box.
        g->mSafeModeRecommended = true;
        g->SaveConfig();
        ASSERT_EQ(boxes.Records().size(), 1u);
        EXPECT_EQ(boxes.Records()[0].caption, "Hardware Acceleration Confirmation");
        Registry cfg;
        cfg.Load("Profiles\\CONFIG.CFG");
        EXPECT_FALSE(cfg.GetBool("DX::ConfirmHardware"));
        // Yes keeps hardware acceleration, No stores safe mode. Either answer clears the stored
        // question, so it is not put again.
        EXPECT_EQ(cfg.GetBool("DX::SafeMode"), answer == plat::BoxAnswer::No);
        cfg.mReadOnly = true;
        g->mConfigLoaded = false;
    }

    // As the session ends nobody answers: hardware stays on and the question waits for the next quit.
    mFolder.WriteText("Profiles/CONFIG.CFG", "DX::ColorDepth=32\r\nDX::SafeMode=0\r\n");
    // The recorder would answer Yes, so the empty record below shows that the box was skipped, not
    // declined.
    plat::MessageBoxRecorder boxes(plat::BoxAnswer::Yes);
    auto g = MakeDevice();
    g->LoadConfig();
    g->ConfirmHardware();
    g->LoadConfig();
    g->mSafeModeRecommended = true;
    plat::NoteTermination();
    g->SaveConfig();
    // The termination note belongs to the process, not to the device, so it is withdrawn straight
    // after the save, before any check.
    plat::ForgetTerminationForTests();
    EXPECT_TRUE(boxes.Records().empty());
    Registry cfg;
    cfg.Load("Profiles\\CONFIG.CFG");
    EXPECT_TRUE(cfg.GetBool("DX::ConfirmHardware"));
    EXPECT_FALSE(cfg.GetBool("DX::SafeMode"));
    cfg.mReadOnly = true;
    g->mConfigLoaded = false;
}

TEST_F(DisplaySettingsTest, CrashFallbackWritesSafeModeOnlyAfterSwitchingHardwareOn)
{
    mFolder.WriteText("Profiles/CONFIG.CFG", "DX::ColorDepth=32\r\nDX::SafeMode=0\r\n");
    auto g = MakeDevice();
    g->mSafeModeRecommended = true;
    g->ForceSafeModeAfterCrash();
    // The recommendation alone is not enough: without mConfirmHardware the file stays the same to
    // the byte.
    EXPECT_EQ(Config(), "DX::ColorDepth=32\r\nDX::SafeMode=0\r\n");
    g->mConfirmHardware = true;
    g->ForceSafeModeAfterCrash();
    // The one key is rewritten in place, from "0" to "true". No other key is added, although this
    // device never loaded the settings.
    EXPECT_EQ(Config(), "DX::ColorDepth=32\r\nDX::SafeMode=true\r\n");
}

TEST_F(DisplaySettingsTest, WindowFitsTheDesktopInModeSteps)
{
    struct Case
    {
        const char* name;
        bool fullscreen;
        int width, height;
        // Whether 1024 x 768 and 800 x 600 are added to the device's mode list; 640 x 480 and 1600
        // x 1200 are there in all cases.
        bool has1024, has800;
        int wantW, wantH;
    };
    // A window as large as the desktop does not fit, so 1280 x 1024 steps down. Full screen is
    // kept if the display lists the mode or the desktop can hold the size; otherwise it steps too.
    // 100000 x 100000 lands on 1024 x 768 even though that mode is unlisted, because the 1280 x
    // 1024 desktop has room for it.
    const Case cases[] = {
        {"1280 on 1280 x 1024 steps to 1024", false, 1280, 1024, true, true, 1024, 768},
        // The modes the display lists are for full screen: a window needs only room on the desktop.
        {"a window steps by the desktop alone", false, 1280, 1024, false, false, 1024, 768},
        {"an odd width steps to the next size that fits", false, 1100, 1000, false, false, 1024, 768},
        {"a narrow window taller than the desktop ends at 640 x 480", false, 640, 100000, true, true, 640,
         480},
        {"full screen keeps a mode above the desktop that the display offers", true, 1600, 1200, false, false,
         1600, 1200},
        {"full screen keeps a size within the desktop (shown scaled)", true, 900, 700, false, false, 900,
         700},
        {"full screen beyond every mode and the desktop steps down", true, 100000, 100000, false, true, 1024,
         768},
        {"full screen of a width within the desktop but too tall", true, 800, 100000, false, false, 640, 480},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto g = MakeDevice();
        // Desktop size and modes are set by hand because Init is not run; FitWindowSize works from
        // these fields.
        g->mDesktopWidth = 1280;
        g->mDesktopHeight = 1024;
        g->mDisplayModes.Add(new Point(640, 480));
        g->mDisplayModes.Add(new Point(1600, 1200));
        if (c.has1024)
            g->mDisplayModes.Add(new Point(1024, 768));
        if (c.has800)
            g->mDisplayModes.Add(new Point(800, 600));
        g->mFullscreen = c.fullscreen;
        g->mWidth = c.width;
        g->mHeight = c.height;
        g->FitWindowSize();
        EXPECT_EQ(g->mWidth, c.wantW);
        EXPECT_EQ(g->mHeight, c.wantH);
    }
    // The layer's mode sizes, the desktop's among them.
    auto modes = MakeDevice();
    EXPECT_TRUE(modes->HasDisplayMode(1024, 768));
    EXPECT_TRUE(modes->HasDisplayMode(1280, 1024));
    // Width and height have to come from the same mode: 1280 and 768 both occur, but not together.
    EXPECT_FALSE(modes->HasDisplayMode(1280, 768));

    // A 24-bit desktop cannot host a window.
    auto g = MakeDevice();
    g->mDesktopDepth = 24;
    EXPECT_FALSE(g->CheckDesktop());
    // CheckDesktop does more than report: after a refusal the device is full screen and holds the
    // reason as text for the user.
    EXPECT_TRUE(g->mFullscreen);
    EXPECT_STREQ(g->mWindowedImpossibleReason.c_str(),
                 "Your desktop color depth must be set to 16 bit or 32 bit color");
    g->mDesktopDepth = 16;
    EXPECT_TRUE(g->CheckDesktop());
    // The refusal is not permanent; a later check at a usable depth clears it on the same device.
    EXPECT_FALSE(g->mWindowedImpossible);
}

// The display set-up on the recording device: a device whose largest texture is below 256 is not drawn
// with, exactly like a device that cannot be made.
TEST_F(DisplaySettingsTest, ADeviceWithTinyTexturesMeansSafeMode)
{
    struct Case
    {
        int maxTexture;
        bool safe;
    };
    // 255 and 256 sit on either side of the limit, and 0 and 1 cover a device that reports next to
    // nothing.
    const Case cases[] = {{0, true}, {1, true}, {255, true}, {256, false}, {4096, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.maxTexture);
        mFolder.WriteText("Profiles/CONFIG.CFG", "DX::SafeMode=0\r\nDX::Fullscreen=0\r\n");
        auto g = MakeDevice();
        g->mHardwareTest = [](bool& recommended, bool& required) { recommended = required = false; };
        g->mUseRecorder = true;
        g->mRecorderMaxTextureSize = c.maxTexture;
        ASSERT_TRUE(g->Init(plat::WindowHandle::None));
        EXPECT_EQ(g->mSafeMode, c.safe);
        EXPECT_EQ(g->mDevice == nullptr, c.safe);
        // A surface to draw on has to exist in both modes, even when there is no 3D device.
        EXPECT_NE(g->mRenderSurface, nullptr);
        if (c.safe)
        {
            EXPECT_EQ(g->mWidth, 640);
            EXPECT_EQ(g->mHeight, 480);
        }
        // Holds in safe mode too: the limit of the rejected device, say 1, must not remain as the
        // size textures are fitted to.
        EXPECT_GE(g->mMaxTextureSize.x, 256.0f);
        EXPECT_GE(g->mMaxTextureSize.y, 256.0f);
        g->Shutdown();
    }
}

// Safe mode draws at 640 x 480 whatever size was chosen; the settings keep the chosen one, so a later
// switch to hardware starts from it.
TEST_F(DisplaySettingsTest, ASafeRunStoresTheChosenSizeNotTheSoftwareDisplays)
{
    struct Case
    {
        const char* what;
        const char* safeMode;
        int maxTexture;
        // A switch asked for during the run (RequestModeChange), or none.
        bool request;
        int wantW, wantH;
        bool wantSafe;
    };
    // The first two rows both run at 640 x 480, one by choice and one because the device was
    // refused, and both have to store 1024 x 768. In the third, the requested 800 x 600 replaces
    // the stored size, though safe mode will not draw at it.
    const Case cases[] = {
        {"safe mode stored", "1", 4096, false, 1024, 768, true},
        {"hardware that falls back to safe mode", "0", 0, false, 1024, 768, true},
        {"a switch to safe mode asked for", "0", 4096, true, 800, 600, true},
        {"hardware", "0", 4096, false, 1024, 768, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mFolder.WriteText("Profiles/CONFIG.CFG",
                          std::string("DX::ScreenWidth=1024\r\nDX::ScreenHeight=768\r\n"
                                      "DX::ColorDepth=32\r\nDX::Fullscreen=0\r\n"
                                      "DX::SafeMode=") +
                              c.safeMode + "\r\n");
        auto g = MakeDevice();
        g->mHardwareTest = [](bool& recommended, bool& required) { recommended = required = false; };
        g->mUseRecorder = true;
        g->mRecorderMaxTextureSize = c.maxTexture;
        ASSERT_TRUE(g->Init(plat::WindowHandle::None));
        if (g->mSafeMode)
        {
            EXPECT_EQ(g->mWidth, 640);
            EXPECT_EQ(g->mHeight, 480);
        }
        // The request is only noted here; the Shutdown that follows carries it into the file.
        if (c.request)
            g->RequestModeChange(true, 800, 600);
        g->Shutdown();
        Registry cfg;
        cfg.Load("Profiles\\config.cfg");
        EXPECT_EQ(cfg.GetInt("DX::ScreenWidth"), c.wantW);
        EXPECT_EQ(cfg.GetInt("DX::ScreenHeight"), c.wantH);
        EXPECT_EQ(cfg.GetBool("DX::SafeMode"), c.wantSafe);
        cfg.mReadOnly = true;
    }
}

TEST_F(DisplaySettingsTest, TextureSizesArePowersOfTwoWithinTheAspect)
{
    auto g = MakeDevice();
    struct Case
    {
        int w, h;
        float aspect;
        float wantW, wantH;
    };
    // Sides round up to powers of two, then the shorter one grows until the ratio is allowed. 300
    // x 10 becomes 512 x 16; a limit of 8 needs 512 / 8 = 64, so 16 is raised to 64, while a limit
    // of 32 needs just 16. A zero side gives 1.
    const Case cases[] = {{100, 60, 8, 128, 64},
                          {300, 10, 8, 512, 64},
                          {300, 10, 32, 512, 16},
                          {10, 300, 8, 64, 512},
                          {0, 1, 8, 1, 1}};
    for (const Case& c : cases)
    {
        g->mMaxTextureAspect = c.aspect;
        const Point p = g->FitTextureSize(c.w, c.h);
        EXPECT_EQ(p.x, c.wantW) << c.w << "x" << c.h;
        EXPECT_EQ(p.y, c.wantH) << c.w << "x" << c.h;
    }
}

// These checks make devices of their own; when one goes, objects still register with the process-wide one.
TEST_F(DisplaySettingsTest, ASecondDeviceGoneLeavesTheProcessWideOneAlive)
{
    // The device is destroyed at once, so the checks below run after its destructor.
    MakeDevice().reset();
    EXPECT_TRUE(Graphics::IsAlive());
    GraphicDevice object;
    object.Register();
    EXPECT_TRUE(object.mRegistered);
    // Find gives an index, so zero or more means the object is in the list of the process-wide
    // device.
    EXPECT_GE(gGraphics.mGraphicDevices.Find(&object), 0);
}

} // namespace
