// A game screen inside a bare game object (no window, no pictures) over a tuning file the test gives: a
// manual clock, the shared board counters reset, picture load errors answered and never shown, and the
// gadgets the screen opened (popups, pause screens) gone with the test.
#pragma once

#include "engine/gui/GadgetManager.h"
#include "game/GameApp.h"
#include "game/board/Board.h"
#include "game/screens/GameInterface.h"
#include "platform/MessageBox.h"
#include "platform/System.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

template <class Screen> class BareGameFixture : public testing::Test
{
protected:
    explicit BareGameFixture(std::string tuning) : mTuning(std::move(tuning)) {}

    void SetUp() override
    {
        plat::SetClock(&mClock);
        Board::ResetSharedState();
        mFolder.WriteText("data/gamedata.cfg", mTuning);
        mGame = new GameApp();
        mGame->mRandomGlasses = false;
    }
    void TearDown() override
    {
        CloseGadgets();
        delete mScreen;
        delete mGame;
        plat::SetClock(nullptr);
    }
    void CloseGadgets()
    {
        for (int i = 0; i < mGame->mGadgets.mList.mCount; ++i)
            if (!mGame->mGadgets.mList.Get<Gadget>(i)->mKilled)
                mGame->mGadgets.mList.Get<Gadget>(i)->Kill();
        mGame->mGadgets.Purge();
    }
    void Tick(int n = 1)
    {
        for (int i = 0; i < n; ++i)
        {
            mGame->mUpdateCount++;
            mScreen->Tick();
        }
    }

    std::string mTuning;
    testing_support::TempFolder mFolder;
    plat::MessageBoxRecorder mBoxes;
    plat::ManualClock mClock{5000};
    GameApp* mGame = nullptr;
    Screen* mScreen = nullptr;
};
