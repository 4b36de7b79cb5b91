#include "game/Transition.h"

#include "engine/base/Matrix.h"
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/dialogs/GameMenu.h"
#include "game/dialogs/NewProfileDialog.h"
#include "game/dialogs/Options.h"
#include "game/dialogs/ProfilesDialog.h"
#include "game/screens/Dance.h"
#include "game/screens/GameInterface.h"
#include "game/screens/GameOver.h"
#include "game/screens/HighScores.h"
#include "game/screens/HowToPlay.h"
#include "game/screens/MainMenu.h"
#include "game/screens/TitleScreen.h"
#include "game/screens/TrophyRoom.h"

namespace
{

constexpr float kCentreX = 400.0f;
constexpr float kCentreY = 300.0f;

void DrawStar(Sprite& star, float scale)
{
    Matrix m;
    m.Identity();
    m.Scale(scale, scale, 1.0f);
    m.Translate(kCentreX, kCentreY, 0.0f);
    star.DrawTransformed(m);
}

} // namespace

Transition::Transition(GameApp* app, ScreenId target) : mApp(app), mTarget(target)
{
    mTypeName = "Transition";
    SetRect(0, 0, 800, 600);
}

void Transition::SwitchNow()
{
    mSwitching = true;
    mApp->mGadgets.Add(this);
    // The covered screen is on display before the slow build starts.
    RunUntilDrawn();
    if (!mReplaced)
        mApp->OpenScreen(mTarget);
    mApp->ResetTimer();
    mApp->mGadgets.Remove(this);
    mSwitching = false;
}

TransitionStar::TransitionStar(GameApp* app, ScreenId target) : Transition(app, target)
{
    mTypeName = "TransitionStar";
    app->mSoundTransition.Play(1.0f);
}

TransitionStar::~TransitionStar() = default;

void TransitionStar::Update()
{
    if (mSwitching)
        return;
    if (mPhase == 0)
    {
        mScale *= kCloseGrowth;
        if (mScale > kCloseEnd)
        {
            mScale = kOpenStart;
            mPhase = 1;
            mApp->ResetTimer();
            SwitchNow();
        }
    }
    else if (mPhase == 1)
    {
        mScale *= kOpenGrowth;
        if (mScale > kOpenEnd)
            Kill();
    }
}

void TransitionStar::Draw()
{
    if (mSwitching)
    {
        gGraphics.SetColor(1.0f, 1.0f, 0.0f, 1.0f);
        gGraphics.FillRect(0.0f, 0.0f, 800.0f, 600.0f);
        return;
    }
    if (mPhase == 0)
    {
        DrawStar(mApp->mTransitionStars[0], mScale);
        return;
    }
    if (mPhase != 1)
        return;
    DrawStar(mApp->mTransitionStars[1], mScale);
    const float w = static_cast<float>(mApp->mTransitionStars[0].mWidth) * mScale;
    const float h = static_cast<float>(mApp->mTransitionStars[0].mHeight) * mScale;
    const float x = kCentreX - w * 0.5f;
    const float y = kCentreY - h * 0.5f;
    // Each band overlaps the star's box by a unit, so no seam shows between them.
    gGraphics.SetColor(1.0f, 1.0f, 0.0f, 1.0f);
    gGraphics.FillRect(0.0f, 0.0f, 800.0f, y);
    gGraphics.FillRect(0.0f, y + h - 1.0f, 800.0f, 600.0f);
    gGraphics.FillRect(0.0f, y, x + 1.0f, h);
    gGraphics.FillRect(x + w - 1.0f, y, 800.0f, h);
}

void GameApp::Goto(ScreenId target)
{
    if (mTransition != nullptr)
    {
        // One inside its switch is still on the stack: its own update's caller deletes it on return.
        if (mTransition->mSwitching)
            mTransition->mReplaced = true;
        else
            delete mTransition;
    }
    mTransition = new TransitionStar(this, target);
}

void GameApp::GotoClassicGame()
{
    Goto(kScreenClassicGame);
}
void GameApp::GotoZenGame()
{
    Goto(kScreenZenGame);
}
void GameApp::GotoSpeedGame()
{
    Goto(kScreenSpeedGame);
}
void GameApp::GotoRaruduGame()
{
    Goto(kScreenRaruduGame);
}
void GameApp::GotoMainMenu()
{
    Goto(kScreenMainMenu);
}
void GameApp::GotoHighScores()
{
    Goto(kScreenHighScores);
}
void GameApp::GotoTrophyRoom()
{
    Goto(kScreenTrophyRoom);
}
void GameApp::GotoTrophyRoomFromGame()
{
    Goto(kScreenTrophyRoomOverGame);
}
void GameApp::GotoGameFromTrophyRoom()
{
    Goto(kScreenReturnToGame);
}
void GameApp::GotoDance()
{
    Goto(kScreenDance);
}

void GameApp::UpdateTransition()
{
    Transition* transition = mTransition;
    if (transition == nullptr)
        return;
    transition->Update();
    if (transition != mTransition)
    {
        // Replaced during its own switch, which has returned now.
        if (!transition->mSwitching)
            delete transition;
        return;
    }
    if (transition->mKilled)
    {
        delete transition;
        mTransition = nullptr;
    }
}

void GameApp::OpenScreen(ScreenId target)
{
    switch (target)
    {
    case kScreenClassicGame:
        OpenClassicGame();
        break;
    case kScreenZenGame:
        OpenZenGame();
        break;
    case kScreenSpeedGame:
        OpenSpeedGame();
        break;
    case kScreenRaruduGame:
        OpenRaruduGame();
        break;
    case kScreenMainMenu:
        OpenMainMenu();
        break;
    case kScreenHighScores:
        OpenHighScores();
        break;
    case kScreenTrophyRoom:
        OpenTrophyRoom();
        break;
    case kScreenTrophyRoomOverGame:
        OpenTrophyRoomOverGame();
        break;
    case kScreenReturnToGame:
        ReturnToGame();
        break;
    case kScreenDance:
        OpenDance();
        break;
    case kScreenNone:
    default:
        break;
    }
}

namespace
{

template <typename T> void Close(T*& screen)
{
    if (screen != nullptr)
        screen->Kill();
    screen = nullptr;
}

} // namespace

void GameApp::CloseGameScreen()
{
    if (mGameScreen == nullptr)
        return;
    mGameScreen->Kill();
    // One set aside for the Trophy Room is out of the list, whose update deletes only what it holds.
    if (mGadgets.FindById(mGameScreen->mID) == nullptr)
        mGadgets.Add(mGameScreen);
    mGameScreen = nullptr;
}

void GameApp::CloseAllScreens()
{
    // The options' tutorial isolates the list without a run of its own: a screen added under it would be
    // dropped when the isolation ends, and the screens it set aside must be back to be deleted.
    mGadgets.SetModal(nullptr);
    Close(mTutorial);
    Close(mTitleScreen);
    Close(mGameOverScreen);
    CloseGameScreen();
    Close(mHighScoresScreen);
    Close(mMainMenu);
    Close(mTrophyRoom);
    Close(mDanceScreen);
    mCurrentHighScores = nullptr;
}

void GameApp::OpenMainMenu()
{
    CloseAllScreens();
    mMainMenu = new MainMenu(this);
    mGadgets.Add(mMainMenu);
    if (mProfiles.GetCount() == 0)
        mGadgets.Add(new NewProfileDialog(this));
}

void GameApp::CloseScreensForExit()
{
    // What an isolation set aside (the options' tutorial over the options and the menu) goes too.
    mGadgets.SetModal(nullptr);
    Close(mTitleScreen);
    // Not among the screens the application closes at exit, but alive it would never be deleted.
    Close(mTutorial);
    CloseGameScreen();
    Close(mHighScoresScreen);
    Close(mTrophyRoom);
    Close(mDanceScreen);
    Close(mMainMenu);
    Close(mGameOverScreen);
    Close(mProfilesDialog);
    // A name dialog (the first start, or one the profiles dialog opened), the options and the in-game
    // menu still open have no owner but the application's list, whose end deletes only what was killed.
    for (int i = 0; i < mGadgets.mList.mCount; ++i)
    {
        Gadget* g = mGadgets.mList.Get<Gadget>(i);
        if (dynamic_cast<NewProfileDialog*>(g) != nullptr || dynamic_cast<Options*>(g) != nullptr ||
            dynamic_cast<GameMenu*>(g) != nullptr)
            g->Kill();
    }
}
