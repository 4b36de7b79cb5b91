#include "game/GameApp.h"

#include "engine/PartnerProperties.h"
#include "engine/graphics/Graphics.h"
#include "game/screens/GameInterface.h"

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

private:
    App& mApp;
};

} // namespace

GameApp::GameApp()
{
    SetName("Mopplet Prime");
    SetVersion("1.0");
    mUseCache = true;
    mAllowErrorReports = true;
    mWarnLeakedDeviceObjects = false;
}

GameApp::~GameApp()
{
    HandBackGameScreen();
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
    // The title screen writes with these while the loader thread brings the other fonts.
    mBauhaus9316.Load("Fonts\\bauhaus9316", false);
    mBauhaus9310.Load("Fonts\\bauhaus9310", false);
}

void GameApp::Shutdown()
{
    // Music, sounds and the running game are stopped and saved here once they exist.
    SaveGameAtShutdown();
    App::Shutdown();
}

void GameApp::SetActive(bool active)
{
    App::SetActive(active);
    PauseGameOnFocusLoss(active);
}

void GameApp::LoadingFinished() {}

void GameApp::PostUpdate()
{
    if (mScreenShake > 0.0f)
        mScreenShake -= 1.0f;
}

void GameApp::BeginFrame()
{
    App::BeginFrame();
    gGraphics.SetRotation(0.0f);
}

void GameApp::EndFrame()
{
    if (gGraphics.mRotation != 0.0f)
        gGraphics.SetRotation(0.0f);
    App::EndFrame();
}

void GameApp::DrawBackground()
{
    // Until the title screen exists: the backdrop colour and, while loading, the progress bar.
    gGraphics.SetColor(0.18f, 0.36f, 0.62f, 1.0f);
    gGraphics.FillRect(0.0f, 0.0f, 800.0f, 600.0f);
    const int total = mLoadTotal;
    const float done = total > 0 ? static_cast<float>(mLoadDone) / static_cast<float>(total) : 1.0f;
    gGraphics.SetColor(0.1f, 0.1f, 0.2f, 1.0f);
    gGraphics.FillRect(200.0f, 500.0f, 400.0f, 24.0f);
    gGraphics.SetColor(1.0f, 0.8f, 0.25f, 1.0f);
    gGraphics.FillRect(204.0f, 504.0f, 392.0f * (done > 1.0f ? 1.0f : done), 16.0f);
    gGraphics.ResetColor();
}

void GameApp::DrawOverlay() {}

String GameApp::GetExtendedInfo()
{
    return String("");
}

float GameApp::ApplyScoreFactor(float points) const
{
    return mExpert ? points * 2.0f : points;
}
