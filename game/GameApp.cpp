#include "game/GameApp.h"

#include "engine/audio/Audio.h"
#include "engine/base/Random.h"
#include "engine/files/PartnerProperties.h"
#include "engine/graphics/Graphics.h"
#include "engine/gui/EditBox.h"
#include "game/dialogs/UpdateCheckDialog.h"
#include "game/dialogs/YesNoDialog.h"
#include "game/screens/GameInterface.h"
#include "game/screens/TitleScreen.h"

#include <algorithm>

namespace
{

// The distributor's entries reach the application and the graphics device through this.
class PartnerSettings : public PartnerTarget
{
public:
    explicit PartnerSettings(App& app) : mApp(app) {}
    void SetDefaultWindowed(bool windowed) override { gGraphics.SetDefaultMode(800, 600, !windowed, 16); }
    void SetUpdateChecksAllowed(bool allowed) override { mApp.mUpdateChecksAllowed = allowed; }
    void SetTitle(const String& title) override { mApp.SetTitle(title); }
    // What the shipped "properties\partner.xml" says (tools/assetgen writes it).
    void UseShippedDefaults() override
    {
        SetDefaultWindowed(true);
        SetUpdateChecksAllowed(false);
        SetTitle("Mopplet Prime");
    }

private:
    App& mApp;
};

struct DefaultScore
{
    const char* mName;
    int mScore;
};

// Worst first, so each insert lands on top and the table ends best first.
constexpr DefaultScore kPuzzleDefaults[] = {
    {"Pip", 28330}, {"Bramble", 37220}, {"Tuft", 59620}, {"Marigold", 64635}, {"Fuzzby", 101340},
};
constexpr DefaultScore kSpeedDefaults[] = {
    {"Nib", 3080}, {"Clover", 8600}, {"Dash", 14250}, {"Whisk", 22960}, {"Zippy", 33230},
};

void SetUpTable(HighScoreTable& table, const DefaultScore (&defaults)[5], const char* file)
{
    table.SetSize(5);
    for (const DefaultScore& entry : defaults)
        table.Insert(String(entry.mName), entry.mScore);
    table.Load(String(file));
}

} // namespace

GameApp::GameApp()
{
    mAllowErrorReports = true;
    gEditBoxPasteDisabled = true;
    SetName(kName);
    SetVersion("1.0");
    SetUpTable(mPuzzleHighScores, kPuzzleDefaults, kPuzzleHighScoresFile);
    SetUpTable(mSpeedHighScores, kSpeedDefaults, kSpeedHighScoresFile);
    {
        // A file that cannot be read is left as it is and read as empty: the defaults stand.
        Registry config;
        config.mReadOnly = true;
        config.Load(kConfigFile);
        if (config.Find("ShowTips") != nullptr)
            mShowTips = config.GetBool("ShowTips");
        if (config.Find("ColorBlind") != nullptr)
            mColorBlind = config.GetBool("ColorBlind");
        mGlimmerjigUnlocked = config.GetBool("Glimmerjig");
    }
    mUseCache = true;
    mWarnLeakedDeviceObjects = false;
}

GameApp::~GameApp()
{
    CloseScreensForExit();
    mPuzzleHighScores.Save();
    mSpeedHighScores.Save();
    {
        Registry config;
        config.Load(kConfigFile);
        config.SetBool("ShowTips", mShowTips);
        config.SetBool("ColorBlind", mColorBlind);
        config.Close();
    }
    mProfiles.Close();
    // The screens go while the sounds and pictures they reach in their destructors still exist (a flying
    // eye stops the chirp loop and plays the bottle sound; the game screen writes the profile's counters).
    mGadgets.Purge();
    delete mTransition;
    mTransition = nullptr;
    SwitchAtlasOff();
}

void GameApp::Init(InstanceHandle instance)
{
    gGraphics.SetLogicalSize(800, 600);
    gGraphics.mHardwareTransform = false;
    {
        PartnerSettings settings(*this);
        PartnerProperties properties(settings);
    }
    App::Init(instance);
    mMusic.LoadJukebox("music\\jukebox");
    mMusic2.LoadFrom(mMusic);
    mMusic2.Play("Loading Theme", true);
    mProfiles.Load(kConfigFile);
    // The title screen writes with these while the loader thread brings the other fonts.
    mBauhaus9316.Load("Fonts\\bauhaus9316", false);
    mBauhaus9310.Load("Fonts\\bauhaus9310", false);
    mTitleScreen = new TitleScreen(this);
    mGadgets.Add(mTitleScreen);
}

void GameApp::Shutdown()
{
    mMusic.Stop();
    mMusic2.Stop();
    gAudio.StopAllSounds();
    SaveGameAtShutdown();
    App::Shutdown();
}

void GameApp::SetActive(bool active)
{
    App::SetActive(active);
    PauseGameOnFocusLoss(active);
}

void GameApp::LoadingFinished()
{
    if (mTitleScreen != nullptr)
        mTitleScreen->LoadingDone();
    AskForUpdateCheck();
}

void GameApp::AskForUpdateCheck()
{
    if (!IsUpdateCheckDue(false))
        return;
    auto* question = new YesNoDialog(this, true);
    question->mPicture = &mUpdate;
    question->SetText("Would you like to check if a new version of Mopplet is available? (This requires an "
                      "active internet connection)");
    if (question->RunModal() != 1)
        return;
    question->Kill();
    auto* check = new UpdateCheckDialog(this);
    // The question has darkened the screen already.
    check->mVeil = UpdateCheckDialog::kVeilMax;
    mGadgets.Add(check);
}

void GameApp::UnlockGlimmerjig()
{
    Registry config;
    config.Load(kConfigFile);
    config.SetBool("Glimmerjig", true);
    config.Close();
    mGlimmerjigUnlocked = true;
}

void GameApp::PostUpdate()
{
    mScreenShake = std::max(mScreenShake - 1.0f, 0.0f);
    UpdateTransition();
}

float GameApp::ShakeAngle(float shake, Random& random)
{
    const int n = static_cast<int>(shake * -0.5f);
    return static_cast<float>(random.Get(n, n < 0));
}

void GameApp::BeginFrame()
{
    App::BeginFrame();
    if (mScreenShake != 0.0f)
        gGraphics.SetRotation(ShakeAngle(mScreenShake, gRandom));
}

void GameApp::EndFrame()
{
    if (mScreenShake != 0.0f)
        gGraphics.SetRotation(0.0f);
    App::EndFrame();
}

void GameApp::DrawBackground()
{
    // The corners a tilted picture leaves uncovered show red.
    if (gGraphics.mTransformActive)
        gGraphics.Clear(1.0f, 0.0f, 0.0f);
}

void GameApp::DrawOverlay()
{
    if (mTransition != nullptr)
        mTransition->Draw();
}

String GameApp::GetExtendedInfo()
{
    return String("");
}

float GameApp::ApplyScoreFactor(float points) const
{
    return mExpert ? points * 2.0f : points;
}
