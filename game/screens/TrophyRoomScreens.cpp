// The builders of the Trophy Room: from the menu, over a held game, and back to that game.
#include "game/GameApp.h"
#include "game/board/Board.h"
#include "game/dialogs/Levelup.h"
#include "game/dialogs/NoMoves.h"
#include "game/dialogs/TrophyPopup.h"
#include "game/screens/GameInterface.h"
#include "game/screens/GameOver.h"
#include "game/screens/TrophyRoom.h"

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

void GameInterface::ReattachPopups()
{
    GadgetManager& gadgets = mApp->mGadgets;
    auto restack = [&gadgets](Gadget* g)
    {
        if (g != nullptr && gadgets.Holds(g))
        {
            gadgets.Remove(g);
            gadgets.Add(g);
        }
    };
    restack(mLevelupPopup);
    restack(mNoMovesPopup);
    restack(mTrophyPopup);
    restack(mApp->mGameOverScreen);
    if (!mApp->mRaruduMode)
        mCheckMatchesLater = true;
    if (mBoard != nullptr)
    {
        const bool evaluating = mBoard->mEvaluatingMove;
        mBoard->ReleaseDrag();
        mBoard->mEvaluatingMove = evaluating;
    }
}
