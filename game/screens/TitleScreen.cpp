/*
 * Runs the start screen in two halves: Update advances the glow and the ring effects, and Draw
 * chooses between the loading bar and the Play label from the application's load counters. The
 * Play button stays parked until LoadingDone places it and makes this screen its owner; a press
 * then arrives in Notify, which leads to the main menu or to StartFirstGame. The hover flag, the
 * glow and the ring timer are what one update hands to the next.
 */
#include "game/screens/TitleScreen.h"

#include "engine/base/Random.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/ImageCanvas.h"
#include "game/GameApp.h"
#include "game/board/Animator_RetroCircle2.h"
#include "game/dialogs/NewProfileDialog.h"
#include "game/screens/HowToPlay.h"

namespace
{

constexpr float kRingX = 398.0f;
constexpr float kRingY = 209.0f;
constexpr float kLogoX = 69.0f;
constexpr float kLogoY = 78.0f;
constexpr float kGreyBrightness = 0.25f;

} // namespace

TitleScreen::TitleScreen(GameApp* app) : mApp(app)
{
    mTypeName = "titlescreen";
    SetRect(0, 0, 800, 600);
    // A direct copy of the full-screen picture is far cheaper for the software renderer.
    if (gGraphics.mSafeMode)
        mBackground.UseSoftwareInSafeMode();
    mBackground.Load("Textures\\Title");
    // One canvas serves both bars, so the coloured bar is taken before Greyscale changes the
    // pixels.
    ImageCanvas bar;
    bar.Load("Textures\\TitleScreen_Loadbar2");
    mFullBar.SetImageRegion(
        bar, Rect(0.0f, 0.0f, static_cast<float>(bar.mWidth), static_cast<float>(bar.mHeight)));
    bar.Greyscale(kGreyBrightness);
    mDimBar.SetImageRegion(bar,
                           Rect(0.0f, 0.0f, static_cast<float>(bar.mWidth), static_cast<float>(bar.mHeight)));
    mLoadingLabel.Load("Textures\\TitleScreen_Loading");
    mPlayLabel.Load("Textures\\TitleScreen_Play");
    mRingPicture.Load("Textures\\MoppOutline");
    mLogo.Load("Textures\\Title_Mopplet");
    // Parked off screen and outside the children until loading is done, so it takes no press.
    mPlayButton.SetRect(-1000, -1000, 0, 0);
    mRingTimer.mPeriod = kRingPeriodLoading;
    // Raised by hand so that, outside safe mode, the first Update adds a ring at once.
    mRingTimer.mChanged = true;
}

TitleScreen::~TitleScreen()
{
    // The rings were given the address of mRingPicture, so they go here, while the members still
    // exist.
    mEffects.DeleteAll();
    mApp->mSuspendWhenInactive = true;
    // Cleared only while it still points here, so a title screen registered since keeps its entry.
    if (mApp->mTitleScreen == this)
        mApp->mTitleScreen = nullptr;
}

void TitleScreen::LoadingDone()
{
    mPlayButton.SetRect(307, 428, 186, 96);
    mPlayButton.SetOwner(this, true);
    mPlayButton.SetHoverSound(&mApp->mSoundHilite);
    mPlayButton.SetClickSound(&mApp->mSoundGameSelect);
    // Latches on the first press, so every later press is ignored.
    mPlayButton.mSticky = true;
    mPlayButton.mClickOnPress = true;
    mRingTimer.mPeriod = kRingPeriodReady;
}

// A total of zero or less counts as unfinished, which also keeps it out of the division. At 3 of 4
// steps the ratio is 0.75 and loading shows; at 4 of 4 the answer is false even while mLoading is
// still set.
bool TitleScreen::IsLoadingShown() const
{
    const int total = mApp->mLoadTotal;
    const int done = mApp->mLoadDone;
    return mApp->mLoading && (total <= 0 || static_cast<float>(done) / static_cast<float>(total) < 1.0f);
}

void TitleScreen::Update()
{
    // The glow starts on the update in which the pointer enters, not while it rests there. Losing
    // 0.08 per update from 3.5, it reaches zero on the 44th; the whole number Draw takes from it
    // falls from 3 to 0 by the 32nd.
    const bool hovered = mPlayButton.mMouseOver;
    if (hovered && !mWasHovered)
        mGlow = kGlowStart;
    mGlow = std::max(mGlow - kGlowStep, 0.0f);
    mWasHovered = hovered;
    mEffects.UpdateAll();
    if (gGraphics.mSafeMode)
        return;
    if (mRingTimer.mChanged)
    {
        mRingTimer.mChanged = false;
        mEffects.Add(new Animator_TitleCircle(mApp, &mRingPicture, Point(kRingX, kRingY)));
    }
}

void TitleScreen::Draw()
{
    mBackground.Draw(0.0f, 0.0f);
    mEffects.DrawAll();
    const int total = mApp->mLoadTotal;
    const float fraction = total > 0 ? static_cast<float>(mApp->mLoadDone) / static_cast<float>(total) : 1.0f;
    mDimBar.Draw(kBarX, kBarY);
    if (IsLoadingShown())
    {
        mFullBar.DrawClippedX(kBarX, kBarY, fraction, 1);
        mLoadingLabel.DrawCentered(kLabelX, kLabelY);
    }
    else
    {
        // The loader can still be running with its steps used up; min holds the bar at full width
        // if more steps were done than announced.
        if (mApp->mLoading)
            mFullBar.DrawClippedX(kBarX, kBarY, std::min(fraction, 1.0f), 1);
        else
            mFullBar.Draw(kBarX, kBarY);
        if (mPlayButton.mMouseOver)
            gGraphics.SetColor(1.0f, 1.0f, 0.5f, 1.0f);
        const int n = static_cast<int>(mGlow);
        const float dy = static_cast<float>(gRandom.Get(n, true));
        const float dx = static_cast<float>(gRandom.Get(n, true));
        mPlayLabel.DrawCentered(kLabelX + dx, kLabelY + dy);
        gGraphics.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    }
    mLogo.Draw(kLogoX, kLogoY);
}

void TitleScreen::Notify(Object* sender)
{
    if (sender != &mPlayButton)
        return;
    if (mApp->mProfiles.GetCount() > 0)
    {
        mApp->OpenMainMenu();
        return;
    }
    StartFirstGame();
}

// The order matters: the name dialog ends before the tutorial opens, and the mode flags settle on
// Classic before GotoClassicGame.
void TitleScreen::StartFirstGame()
{
    auto* name = new NewProfileDialog(mApp);
    name->RunModal();
    mApp->mContinueSavedGame = false;
    mApp->mExpert = false;
    mApp->mSpeedMode = false;
    mApp->mZenMode = false;
    mApp->mRaruduMode = false;
    mApp->mClassicMode = true;
    // Left open over the first game, so the switch closes it with the other screens.
    auto* tutorial = new HowToPlay(mApp, false, true);
    tutorial->mKeepAlive = true;
    tutorial->RunModal();
    mApp->mTutorial = tutorial;
    mApp->GotoClassicGame();
}
