// The game's loader over a freshly generated tree: the whole list in safe and in hardware mode, what each
// mode does differently, and a quit that arrives while a step is still running.
#include "assets/AssetTree.h"
#include "engine/DebugLog.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Texture.h"
#include "game/GameApp.h"
#include "platform/Files.h"
#include "platform/Window.h"
#include "support/GameTree.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

using testing_support::Scenario;

namespace
{

namespace fs = std::filesystem;

constexpr auto kLoadBound = std::chrono::seconds(240);

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

class GameAppLoadTest : public testing::Test
{
protected:
    // Copies the tree in, chooses the display mode and starts the game headless.
    void StartGame(bool safeMode)
    {
        testing_support::CopyGeneratedTree(mScenario);
        for (const char* name : mRemove)
            RemovePicture(name);
        if (mBeforeStart)
            mBeforeStart();
        mScenario.Folder().WriteText("Profiles/CONFIG.CFG",
                                     safeMode ? "DX::SafeMode=1\r\n" : "DX::SafeMode=0\r\n");
        mGame = new GameApp();
        ASSERT_TRUE(mScenario.Start(mGame));
        ASSERT_EQ(gGraphics.mSafeMode, safeMode);
    }

    // Every file of that picture, whatever its extension and spelling.
    void RemovePicture(const std::string& gameName)
    {
        const std::string wanted = Lower(gameName);
        for (const auto& entry : fs::recursive_directory_iterator(mScenario.Folder().Path()))
        {
            std::string relative = fs::relative(entry.path(), mScenario.Folder().Path()).string();
            std::replace(relative.begin(), relative.end(), '/', '\\');
            relative = Lower(relative);
            if (relative.size() > wanted.size() && relative.compare(0, wanted.size(), wanted) == 0 &&
                relative[wanted.size()] == '.')
                fs::remove(entry.path());
        }
    }

    // Main-loop passes until the loader has ended and, unless quitting, the first update has seen it.
    bool RunUntilLoaded()
    {
        const auto start = std::chrono::steady_clock::now();
        while (mGame->mLoading || !mGame->mLoaded || (!mGame->mQuit && mGame->mJustLoaded))
        {
            if (std::chrono::steady_clock::now() - start > kLoadBound)
                return false;
            mScenario.Advance(10);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    std::string ErrorBoxes()
    {
        std::string out;
        for (const auto& r : mScenario.Boxes().Records())
            if (r.caption == "Image Load Error" || r.caption == "Sound Error")
                out += r.caption + ": " + r.text + "\n";
        return out;
    }

    Scenario mScenario;
    GameApp* mGame = nullptr;
    std::vector<const char*> mRemove;
    // Changes the copied tree before the game starts.
    std::function<void()> mBeforeStart;
};

// What both modes load the same way.
void ExpectCommonResources(GameApp& game)
{
    EXPECT_EQ(game.mLoadTotal, GameApp::kLoadSteps);
    EXPECT_TRUE(game.mBauhaus9316.mLoaded);
    EXPECT_TRUE(game.mBauhaus9310.mLoaded);
    EXPECT_TRUE(game.mBauhaus9312.mLoaded);
    EXPECT_GT(game.mBauhaus9316.GetGlyphAdvance('M'), 0.0f);

    // The script font is tightened against the same font as it comes from its files.
    Font plain;
    plain.Load("fonts\\harlowsoliditalic28bold", false);
    EXPECT_EQ(game.mHarlowSolidItalic28Bold.GetGlyphAdvance('a'), plain.GetGlyphAdvance('a') - 4.0f);
    EXPECT_EQ(game.mHarlowSolidItalic28Bold.mSpaceWidth, plain.mSpaceWidth - 4.0f);
    EXPECT_EQ(game.mHarlowSolidItalic28Bold.mLineHeight, plain.mLineHeight - 15.0f);

    EXPECT_TRUE(game.mBorder.IsReady());
    EXPECT_TRUE(game.mTransitionStars[1].IsReady());
    EXPECT_TRUE(game.mRaruduGlints[1].IsReady());
    EXPECT_EQ(game.mMoppletBase.mFrameCount, 60);
    EXPECT_TRUE(game.mMoppletBase.mFrames[59].IsReady());
    EXPECT_EQ(game.mScoreUp.mFrameCount, 10);
    EXPECT_EQ(game.mGameModeTitle.mFrameCount, 5);
    EXPECT_EQ(game.mEyeFrames.mFrameCount, 4);
    EXPECT_EQ(game.mPupilFrames.mFrameCount, 6);
    EXPECT_EQ(game.mNoButton.mFrameCount, 3);
    EXPECT_FALSE(game.mMainMenuBackground.IsEmpty());
    EXPECT_TRUE(game.mLevelupDoors[0].IsReady());
    EXPECT_TRUE(game.mLevelupDoors[1].IsReady());
    EXPECT_TRUE(game.mDialogBox.IsReady());

    EXPECT_GT(game.mSoundPops[4].mChannels.mCount, 0);
    EXPECT_GT(game.mSoundPopShrieks[5].mChannels.mCount, 0);
    EXPECT_GT(game.mSoundGotRainbow.mChannels.mCount, 0);
    EXPECT_NE(game.mEyeChirpLoop.mChannel, nullptr);

    // On-demand sounds are only named; the rarely heard bonus sounds stay loaded longer once played.
    EXPECT_STREQ(game.mSoundSweetRelief.mFileName.c_str(), "sounds\\speaks\\sweetrelief");
    EXPECT_EQ(game.mSoundSweetRelief.mChannels.mCount, 0);
    EXPECT_EQ(game.mSoundSweetRelief.mKeepAlive, 150);
    EXPECT_EQ(game.mSoundGotJewel.mKeepAlive, 300);
    EXPECT_EQ(game.mSoundJewelLand.mKeepAlive, 300);
    EXPECT_EQ(game.mZenPopRainbow.mKeepAlive, 300);
    EXPECT_EQ(game.mZenCharms.mKeepAlive, 75);

    // The loader leaves no atlas current.
    EXPECT_EQ(gGraphics.mTextureSplatter, nullptr);
}

// An on-demand strip holds no frames until it is first used, then loads them from its cache files.
void ExpectStripLoadsOnFirstUse(OnDemandSpriteStrip& strip, int frames)
{
    EXPECT_EQ(strip.mFrameCount, 0);
    EXPECT_EQ(strip.mTotalFrames, frames);
    gGraphics.BeginFrame();
    Sprite* first = strip.GetFrame(0);
    gGraphics.EndFrame();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsReady());
    EXPECT_EQ(strip.mFrameCount, frames);
}

TEST_F(GameAppLoadTest, SafeModeLoadsEverythingIn225Steps)
{
    StartGame(true);
    ASSERT_TRUE(RunUntilLoaded());
    EXPECT_EQ(ErrorBoxes(), "");
    EXPECT_EQ(mGame->mLoadDone, 225);
    ExpectCommonResources(*mGame);

    // The score pops went into the atlas with the pieces.
    ASSERT_NE(mGame->mScoreUp.mFrames[0].mTexture, nullptr);
    EXPECT_TRUE(mGame->mScoreUp.mFrames[0].mTexture->mInAtlas);
    EXPECT_TRUE(mGame->mMoppletBase.mFrames[0].mTexture->mInAtlas);

    // The enlarged dialog box: 480 x 440 scaled by 1.25, beside the plain one.
    EXPECT_TRUE(mGame->mDialogBoxLarge.IsReady());
    EXPECT_EQ(mGame->mDialogBoxLarge.mWidth, 600);
    EXPECT_EQ(mGame->mDialogBoxLarge.mHeight, 550);
    EXPECT_EQ(mGame->mDialogBox.mWidth, 480);

    EXPECT_TRUE(mGame->mLevelupDoors[0].mSoftwareOnly);
    EXPECT_TRUE(mGame->mLevelupDoors[1].mSoftwareOnly);
    for (const Sprite& backdrop : mGame->mBackdrops)
        EXPECT_TRUE(backdrop.mSoftwareOnly);

    // The colour-blind strips count no steps in safe mode, yet are prepared for the option.
    EXPECT_EQ(mGame->mColorblindSymbols.mTotalFrames, 7);
    EXPECT_TRUE(plat::Exists("cached\\safemode\\Textures\\ColorblindSymbols_dynamic6.cached"));
    ExpectStripLoadsOnFirstUse(mGame->mColorblindSymbols, 7);
    EXPECT_EQ(mGame->mColorblindSymbolsSmall.mTotalFrames, 7);
    EXPECT_TRUE(plat::Exists("cached\\safemode\\Textures\\QuitButton_dynamic2.cached"));
    ExpectStripLoadsOnFirstUse(mGame->mQuitButton, 3);
}

TEST_F(GameAppLoadTest, HardwareModeLoadsEverythingIn229Steps)
{
    StartGame(false);
    ASSERT_TRUE(RunUntilLoaded());
    EXPECT_EQ(ErrorBoxes(), "");
    EXPECT_EQ(mGame->mLoadDone, 229);
    ExpectCommonResources(*mGame);

    // The score pops load after the atlas is switched off, whether or not this device packs pictures.
    ASSERT_NE(mGame->mScoreUp.mFrames[0].mTexture, nullptr);
    EXPECT_FALSE(mGame->mScoreUp.mFrames[0].mTexture->mInAtlas);
    if (gGraphics.mUseSplatter)
    {
        EXPECT_TRUE(mGame->mMoppletBase.mFrames[0].mTexture->mInAtlas);
    }

    EXPECT_FALSE(mGame->mDialogBoxLarge.IsReady());
    // The two regions of the doors picture (safe mode keeps its software pictures at device size).
    EXPECT_EQ(mGame->mLevelupDoors[0].mWidth, 493);
    EXPECT_EQ(mGame->mLevelupDoors[0].mHeight, 254);
    EXPECT_EQ(mGame->mLevelupDoors[1].mWidth, 493);
    EXPECT_EQ(mGame->mLevelupDoors[1].mHeight, 241);
    EXPECT_FALSE(mGame->mLevelupDoors[0].mSoftwareOnly);
    EXPECT_FALSE(mGame->mBackdrops[8].mSoftwareOnly);

    EXPECT_EQ(mGame->mColorblindSymbols.mTotalFrames, 7);
    EXPECT_TRUE(plat::Exists("cached\\hwmode\\Textures\\ColorblindSymbolsSmall_dynamic6.cached"));
    ExpectStripLoadsOnFirstUse(mGame->mColorblindSymbolsSmall, 7);
}

// A missing picture is reported and skipped; the loader does not stop for it.
TEST_F(GameAppLoadTest, AMissingPictureIsReportedAndLoadingGoesOn)
{
    mRemove = {"Textures\\Cork", "Textures\\Bonus\\Glimmerbits"};
    StartGame(true);
    ASSERT_TRUE(RunUntilLoaded());
    EXPECT_EQ(mGame->mLoadDone, 225);
    const std::string boxes = ErrorBoxes();
    EXPECT_NE(boxes.find("Image Load Error: Could not load image: Textures\\Cork"), std::string::npos)
        << boxes;
    EXPECT_NE(boxes.find("Glimmerbits"), std::string::npos) << boxes;
    // The shipped picture speaks for itself; its missing cache files never do.
    EXPECT_EQ(boxes.find("cached\\"), std::string::npos) << boxes;
    EXPECT_FALSE(mGame->mCork.IsReady());
    EXPECT_TRUE(mGame->mReleaseRainbow.IsReady());
}

// A shipped picture cut short shows what it holds; the library's complaint names the file.
TEST_F(GameAppLoadTest, ACutShippedJpegIsNamedInTheLog)
{
    mBeforeStart = [this]
    {
        const fs::path jpeg = fs::path(mScenario.Folder().Path()) / "Textures" / "MainMenuBackground.jpg";
        fs::resize_file(jpeg, fs::file_size(jpeg) * 7 / 8);
    };
    StartGame(true);
    ASSERT_TRUE(RunUntilLoaded());
    std::ifstream file(gDebugLog.Path(), std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("JPEG Textures\\MainMenuBackground.jpg: Premature end of JPEG file"),
              std::string::npos);
    EXPECT_FALSE(mGame->mMainMenuBackground.IsEmpty());
    EXPECT_EQ(ErrorBoxes(), "");
}

// Settings no display can give, in hardware mode: the display falls back to a size the desktop shows, the
// device's textures are of a usable size, so the border picture is a few textures and loading ends. The
// fitted size is what the next start reads.
TEST_F(GameAppLoadTest, ImpossibleDisplaySettingsFallBackAndLoad)
{
    testing_support::CopyGeneratedTree(mScenario);
    mScenario.Folder().WriteText("Profiles/CONFIG.CFG",
                                 "DX::ScreenWidth=100000\r\nDX::ScreenHeight=100000\r\n"
                                 "DX::Fullscreen=true\r\nDX::SafeMode=false\r\n");
    mGame = new GameApp();
    ASSERT_TRUE(mScenario.Start(mGame));
    ASSERT_FALSE(gGraphics.mSafeMode);
    ASSERT_NE(gGraphics.mDevice, nullptr);
    EXPECT_TRUE(gGraphics.mFullscreen);
    const int width = gGraphics.mWidth;
    const int height = gGraphics.mHeight;
    EXPECT_TRUE(width <= gGraphics.mDesktopWidth || gGraphics.HasDisplayMode(width, height)) << width;
    EXPECT_TRUE(height <= gGraphics.mDesktopHeight || gGraphics.HasDisplayMode(width, height)) << height;
    EXPECT_GE(gGraphics.mMaxTextureSize.x, 256.0f);
    ASSERT_TRUE(RunUntilLoaded());
    EXPECT_TRUE(mGame->mBorder.IsReady());
    EXPECT_LE(mGame->mBorder.mTiles.mCount, 4);

    mScenario.Finish();
    mGame = nullptr;
    const std::string config = mScenario.Folder().ReadText("Profiles/CONFIG.CFG");
    EXPECT_NE(config.find("DX::ScreenWidth=" + std::to_string(width) + "\r\n"), std::string::npos) << config;
    EXPECT_NE(config.find("DX::ScreenHeight=" + std::to_string(height) + "\r\n"), std::string::npos)
        << config;
}

// A stored size the game cannot be drawn at ("1e9", which the integer reader takes as 1; 300 x 200, below
// every size the options offer) starts the real game at the default size, in a window or full screen, and
// is written back so: the next start is playable without editing the file.
TEST(GameAppDisplaySize, ASizeTheGameCannotBeDrawnAtStartsAtTheDefaultAndIsWrittenBackSo)
{
    const struct
    {
        const char* width;
        const char* height;
        bool fullscreen;
    } cases[] = {{"1e9", "1e9", false}, {"300", "200", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.width) + " x " + c.height);
        Scenario scenario;
        testing_support::CopyGeneratedTree(scenario);
        scenario.Folder().WriteText(
            "Profiles/CONFIG.CFG",
            std::string("DX::ScreenWidth=") + c.width + "\r\nDX::ScreenHeight=" + c.height +
                "\r\nDX::ColorDepth=32\r\nDX::Fullscreen=" + (c.fullscreen ? "true" : "false") +
                "\r\nDX::SafeMode=false\r\n");
        auto* game = new GameApp();
        ASSERT_TRUE(scenario.Start(game));
        ASSERT_FALSE(gGraphics.mSafeMode);
        EXPECT_EQ(gGraphics.mFullscreen, c.fullscreen);
        EXPECT_EQ(gGraphics.mWidth, 800);
        EXPECT_EQ(gGraphics.mHeight, 600);
        // Full screen covers the desktop and shows the picture scaled.
        plat::ScreenRect client;
        ASSERT_TRUE(plat::GetClientRectOnScreen(game->mWindow, client));
        if (!c.fullscreen)
        {
            EXPECT_EQ(client.right - client.left, 800);
            EXPECT_EQ(client.bottom - client.top, 600);
        }
        EXPECT_EQ(scenario.Boxes().Records().size(), 0u);
        scenario.Finish();
        const std::string config = scenario.Folder().ReadText("Profiles/CONFIG.CFG");
        EXPECT_NE(config.find("DX::ScreenWidth=800\r\n"), std::string::npos) << config;
        EXPECT_NE(config.find("DX::ScreenHeight=600\r\n"), std::string::npos) << config;
    }
}

// The loader sits in step 19 (its picture is missing, and the box waits for the main thread's pump) when
// the application quits: that step ends, is counted, and nothing after it is loaded.
TEST_F(GameAppLoadTest, QuittingStopsAtTheNextStepBoundary)
{
    mRemove = {"Textures\\Lock"};
    StartGame(true);
    const auto start = std::chrono::steady_clock::now();
    while (mGame->mLoadDone < 18 && std::chrono::steady_clock::now() - start < kLoadBound)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(mGame->mLoadDone, 18);
    mGame->Shutdown();
    ASSERT_TRUE(RunUntilLoaded());

    EXPECT_EQ(mGame->mLoadDone, 19);
    EXPECT_LT(mGame->mLoadDone, mGame->mLoadTotal);
    EXPECT_TRUE(mGame->mSpeedBar.IsReady());
    EXPECT_FALSE(mGame->mLock.IsReady());
    EXPECT_FALSE(mGame->mShockwave.IsReady());
    EXPECT_EQ(mGame->mMoppletBase.mFrameCount, 0);
    EXPECT_EQ(mGame->mEyeChirpLoop.mChannel, nullptr);
    // Stopped inside the atlas's steps: it is no longer current, so nothing packs into it after it goes.
    EXPECT_EQ(gGraphics.mTextureSplatter, nullptr);
}

} // namespace
