// The builders of every screen, each closing the screens open before it, the closers, and the game
// screen's part of the application's shutdown and focus loss.
#include "engine/gui/GadgetManager.h"
#include "game/GameApp.h"
#include "game/dialogs/NewProfileDialog.h"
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

template <class Screen> Screen* BuildGameScreen(GameApp& app)
{
    const bool gameOpen = app.mGameScreen != nullptr;
    app.CloseAllScreens();
    // A game screen closed just now would, deleted an update later, free this one's backdrops, stop its
    // music and close the profile it reads: it goes first.
    if (gameOpen)
        app.mGadgets.Purge();
    auto* screen = new Screen(&app);
    app.mGameScreen = screen;
    app.mGadgets.Add(screen);
    if (app.mContinueSavedGame)
        screen->LoadGame();
    return screen;
}

template <typename T> void Close(T*& screen)
{
    if (screen != nullptr)
        screen->Kill();
    screen = nullptr;
}

} // namespace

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

void GameApp::OpenClassicGame()
{
    BuildGameScreen<GameInterface>(*this);
    // The secret bonus game keeps no table.
    mCurrentHighScores = mClassicMode ? &mPuzzleHighScores : nullptr;
}

void GameApp::OpenSpeedGame()
{
    BuildGameScreen<GameInterface>(*this);
    mCurrentHighScores = &mSpeedHighScores;
}

void GameApp::OpenZenGame()
{
    BuildGameScreen<GameInterface_Zen>(*this);
    // Zen never ends, so it keeps no table.
    mCurrentHighScores = nullptr;
}

void GameApp::OpenRaruduGame()
{
    CloseAllScreens();
    auto* screen = new GameInterface_Rarudu(this);
    if (!screen->mPuzzlesLoaded)
    {
        delete screen;
        OpenMainMenu();
        return;
    }
    mGameScreen = screen;
    mGadgets.Add(screen);
    if (mContinueSavedGame)
        screen->LoadGame();
}

void GameApp::OpenMainMenu()
{
    CloseAllScreens();
    mMainMenu = new MainMenu(this);
    mGadgets.Add(mMainMenu);
    if (mProfiles.GetCount() == 0)
        mGadgets.Add(new NewProfileDialog(this));
}

void GameApp::OpenHighScores()
{
    CloseAllScreens();
    mHighScoresScreen = new HighScores(this);
    mGadgets.Add(mHighScoresScreen);
}

void GameApp::OpenTrophyRoom()
{
    CloseAllScreens();
    mTrophyRoom = new TrophyRoom(this);
    mGadgets.Add(mTrophyRoom);
}

void GameApp::OpenTrophyRoomOverGame()
{
    // The game stays alive and stays mGameScreen, but is neither updated nor drawn while it is out.
    if (mGameScreen != nullptr)
        mGadgets.Remove(mGameScreen);
    mTrophyRoom = new TrophyRoom(this);
    mGadgets.Add(mTrophyRoom);
}

void GameApp::ReturnToGame()
{
    if (mTrophyRoom != nullptr)
        mTrophyRoom->Kill();
    if (mGameScreen == nullptr)
        return;
    mGadgets.Add(mGameScreen);
    mGameScreen->ReattachPopups();
}

void GameApp::OpenDance()
{
    CloseAllScreens();
    mDanceScreen = new Dance(this);
    mGadgets.Add(mDanceScreen);
}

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
    // Every dialog and popup still listed (a name dialog, the options, the in-game menu, a notice or question
    // whose run the quit ended) has no owner but the application's list, whose end deletes only what was
    // killed. The transition is the application's own and goes after the list.
    for (int i = 0; i < mGadgets.mList.mCount; ++i)
    {
        Gadget* g = mGadgets.mList.Get<Gadget>(i);
        if (g != mTransition && !g->mKilled)
            g->Kill();
    }
}

void GameApp::SaveGameAtShutdown()
{
    // Once: a later call, after quitting has begun, finds the quit flag set.
    if (mGameScreen != nullptr && !mQuit)
        mGameScreen->SaveGame();
}

void GameApp::PauseGameOnFocusLoss(bool active)
{
    // Becoming active again leaves the pause screen for the player to close.
    if (!active && mGameScreen != nullptr)
        mGameScreen->SetPaused(1);
}
