// The starters of the screen switches and the update that retires a finished or replaced transition.
#include "game/GameApp.h"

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
