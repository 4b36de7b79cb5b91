// The game screen as the board's host: construction with the board as child, the effects updated and
// drawn, scoring with its states and bonus scrambles, the level bar, trophies and pop totals, and the
// destructor's order. Where a popup (level-up, no moves, trophy award) would open, nothing opens yet.
#include "game/screens/GameInterface.h"

#include "engine/App.h"
#include "engine/GadgetManager.h"
#include "engine/Math.h"
#include "engine/Random.h"
#include "engine/Registry.h"
#include "game/GameApp.h"
#include "game/board/Board.h"
#include "game/board/Board_Rarudu.h"

#include <algorithm>
#include <cmath>

GameInterface::GameInterface(GameApp* app)
{
    mApp = app;
    mHintFlashTimer = 0;
    mBonusFlashTicks = 0;
    mSpeedBarHold = 0;
    mLockChanceFactor = gRandom.Get(6) + 3;

    {
        Registry config;
        config.Load("Profiles\\config.cfg");
        mTrophiesAllowed = config.GetBool("AllowTrophies");
        // Only read here: closing must not write the file back.
        config.mReadOnly = true;
        config.Close();
    }

    static const int kThresholds[5] = {150000, 300000, 450000, 750000, 1000000};
    for (int i = 0; i < 5; ++i)
        mBonusThresholds[i] = kThresholds[i] * (app != nullptr && app->mExpert ? 2 : 1);

    {
        Registry tuning;
        tuning.Load("data\\gamedata.cfg");
        mExpertLevelShift = tuning.GetInt("ClassicMopplet::ExpertStartsAtLevel") - 1;
        mScrambles = tuning.GetInt("ScrambleCount");
        tuning.mReadOnly = true;
        tuning.Close();
    }

    mScoreColor = Color(1.0f, 1.0f, 0.0f, 1.0f);
    SetRect(0, 0, 800, 600);
    mTypeName = "GameInterface";
    mScoreAnimTimer = 0;
    mFatState = 0;
    mScore = 0;
    AddScore(0);

    mLevel = 1;
    mBoard = new Board(this);
    AddChild(mBoard);

    mScoreBlink.mPeriod = 15;
    mBottleBounce = 0.0f;
    mFill = 0.0f;
    mCapacity = 120.0f;
    mCreatingTrophyPopup = false;
    mNotCountingPops = false;
    mCorkOffset = -600.0f;
    if (app != nullptr && app->mZenMode)
        mBoard->mFatAllowed = true;
    mClosing = false;
    if (app != nullptr && (app->mClassicMode || app->mSpeedMode))
    {
        if (app->mExpert)
            mBoard->mFatAllowed = true;
        else
            mBoard->mAssist = true;
    }
    if (app != nullptr && app->mGlimmerjigMode)
    {
        mBoard->mFreeColors = true;
        mBoard->mFatAllowed = false;
        mBoard->mSuperAllowed = false;
        mTrophiesAllowed = false;
        mScrambles = 0;
    }
    mLevelsWithoutWarning = 1;
    mLevelsWithoutLock = 1;
    mNoBadMove = true;
    mLockedThisGame = false;
}

GameInterface::~GameInterface()
{
    mClosing = true;
    mPendingTrophies.clear();
    mScoreStates.clear();
    // The popups live in the application's gadgets; they come with the screen's own work.
    mNoMovesPopup = nullptr;
    mLevelupPopup = nullptr;
    if (mBoard != nullptr)
    {
        mBoard->Kill();
        // Deleted now, while the screen it calls back into is still whole.
        if (mChildren != nullptr)
            mChildren->Purge();
        mBoard = nullptr;
    }
    mEffects.DeleteAll();
    mAmbientEffects.DeleteAll();
    if (mApp != nullptr && mApp->mGameScreen == this)
        mApp->mGameScreen = nullptr;
}

void GameInterface::Update()
{
    mSpeedBarHold = std::max(0, mSpeedBarHold - 1);
    mScramblesShown = mScrambles;
    if (mBonusFlashing)
    {
        mScramblesShown = mScrambles - 1;
        const int t = ++mBonusFlashTicks;
        if ((t == 50 || t == 100 || t == 150) && mApp != nullptr)
            mApp->mSoundBonusLife.Play(1.0f);
        if ((t >= 50 && t <= 75) || (t >= 100 && t <= 125) || (t >= 150 && t <= 175))
            mScramblesShown = mScrambles;
        if (t >= 175)
            mBonusFlashing = false;
    }
    mHintFlashTimer = std::max(0, mHintFlashTimer - 1);
    mEffects.UpdateAll();
    mBottleBounce *= 0.9f;
    if (mBottleBounce < 0.01f)
        mBottleBounce = 0.0f;
    mAmbientEffects.UpdateAll();
}

void GameInterface::DrawOverlay()
{
    mEffects.DrawAll();
    mAmbientEffects.DrawAll();
}

void GameInterface::AddScore(int points)
{
    const int p = WholeNumber(mApp != nullptr ? mApp->ApplyScoreFactor(static_cast<float>(points))
                                              : static_cast<float>(points));
    mScore += p;
    if (mApp != nullptr && (mApp->mClassicMode || mApp->mSpeedMode))
        for (int& threshold : mBonusThresholds)
            if (threshold != 0 && mScore >= threshold && mScrambles < 3)
            {
                mScrambles++;
                mBonusFlashing = true;
                mBonusFlashTicks = 0;
                threshold = 0;
            }
    if (mScore < 0)
        mScore = 0;
    mScoreText.Format("%d", mScore);
    if (p > 0)
    {
        static const Color kColours[5] = {Color(1.0f, 0.5f, 0.5f, 1.0f), Color(0.5f, 1.0f, 0.5f, 1.0f),
                                          Color(0.5f, 0.5f, 1.0f, 1.0f), Color(1.0f, 0.5f, 1.0f, 1.0f),
                                          Color(1.0f, 1.0f, 0.5f, 1.0f)};
        mScoreColor = kColours[gRandom.Get(5)];
        if (mLevelupPopup == nullptr)
        {
            mScoreAnimTimer = 70;
            mScoreBlink.mState = false;
        }
    }
}

void GameInterface::AddToBottle(float amount)
{
    const float old = mFill;
    mFill += amount;
    if (mTrophyPopup == nullptr && mLevelupPopup == nullptr && mFill >= mCapacity)
    {
        mFill = mCapacity;
        if (old != mCapacity)
            LevelComplete();
    }
    if (mFill >= mCapacity)
        mFill = mCapacity - 1.0f;
    if (mFill < 0.0f)
        mFill = 0.0f;
}

void GameInterface::SaveExtras(IOBuffer&) {}

void GameInterface::LoadExtras(IOBuffer&) {}

void GameInterface::PushScoreState()
{
    mScoreStates.push_back({mScore, mFill});
}

void GameInterface::DropScoreState()
{
    if (!mScoreStates.empty())
        mScoreStates.pop_back();
}

void GameInterface::RestoreScoreState()
{
    if (mScoreStates.empty())
        return;
    const ScoreState last = mScoreStates.back();
    mScoreStates.pop_back();
    mScore = last.score;
    mFill = last.fill;
    AddScore(0);
}

void GameInterface::LevelComplete()
{
    if (mCreatingTrophyPopup)
        return;
    if (mBoard != nullptr)
        mBoard->KillHint();
    if (mApp != nullptr && mApp->mSpeedMode)
    {
        if (mLevelsWithoutLock >= 2)
            AwardTrophy(11);
        if (mLevelsWithoutWarning >= 2)
            AwardTrophy(13);
        if (!mLockedThisGame && mLevel >= 5)
            AwardTrophy(15);
        if (!mPendingTrophies.empty())
        {
            mLevelCompletePending = true;
            return;
        }
    }
    mLevelCompletePending = false;
    if (mBoard != nullptr)
        mBoard->CountSuperPieces();
    // The level-up popup opens here.
}

void GameInterface::AwardTrophy(int n)
{
    if (!mTrophiesAllowed || mBoard == nullptr || n < 1 || n > kTrophies || mTrophyEarned[n - 1])
        return;
    mTrophyEarned[n - 1] = true;
    mPendingTrophies.push_back(n);
    if (n == 25)
        return;
    for (int k = 1; k <= kTrophies; ++k)
        if (k != 25 && !mTrophyEarned[k - 1])
            return;
    AwardTrophy(25);
}

bool GameInterface::HasTrophy(int n) const
{
    return n >= 1 && n <= kTrophies && mTrophyEarned[n - 1];
}

void GameInterface::CountPop()
{
    if (mNotCountingPops)
        return;
    mTotalPopped++;
    if (mTotalPopped > 10000)
        AwardTrophy(4);
    if (mTotalPopped > 100000)
        AwardTrophy(5);
    if (mTotalPopped > 1000000)
        AwardTrophy(6);
}

void GameInterface::CountFatPop()
{
    if (mNotCountingPops)
        return;
    mTotalPoppedFatties++;
    if (mTotalPoppedFatties > 1000)
        AwardTrophy(8);
}

void GameInterface::CountSuperPop()
{
    if (mNotCountingPops)
        return;
    mTotalPoppedSupers++;
    if (mTotalPoppedSupers > 1000)
        AwardTrophy(10);
}

void GameInterface::NoteFatPiecePopped()
{
    if (!mNotCountingPops)
        mFatState = 2;
}

void GameInterface::NoteFatPieceAppeared()
{
    if (mFatState == 0)
        mFatState = 1;
}

void GameInterface::DrainSpeedBar(int amount)
{
    if (mApp == nullptr || !mApp->mSpeedMode || mSpeedBar > 1.0f)
        return;
    mSpeedBar = std::max(0.0f, mSpeedBar - static_cast<float>(amount) * 0.04165f);
    if (mSpeedBar < mWarningThreshold)
        mWarningShown = false;
    if (mSpeedBar < mLockThreshold)
        mLockThresholdPassed = false;
}

void GameInterface::FlashHintButton(int updates)
{
    mHintFlashTimer = updates;
}

Mopplet* GameInterface::GetPieceUnderMouse(float* cellOut)
{
    if (mBoard != nullptr && gApp != nullptr && mBoard->mRect.Contains(gApp->mMouse.x, gApp->mMouse.y))
    {
        const int x = WholeNumber(gApp->mMouse.x - mBoard->mRect.x) / Board::kCell;
        const int y = WholeNumber(gApp->mMouse.y - mBoard->mRect.y) / Board::kCell;
        if (x >= 0 && x < Board::kSize && y >= 0 && y < Board::kSize)
        {
            if (cellOut != nullptr)
            {
                cellOut[0] = static_cast<float>(x);
                cellOut[1] = static_cast<float>(y);
            }
            return mBoard->PieceAt(x, y);
        }
    }
    if (cellOut != nullptr)
    {
        cellOut[0] = -1.0f;
        cellOut[1] = -1.0f;
    }
    return nullptr;
}

void GameInterface::ShowNoMoves()
{
    if (mNoMovesPopup != nullptr || mBoard == nullptr)
        return;
    mBoard->mRowReactTimer = 0;
    mBoard->mColumnReactTimer = 0;
    mBoard->AddLockGrace(8);
    mBoard->KillHint();
    if (mFill + static_cast<float>(mEffects.CountByTag(999)) >= mCapacity)
        return;
    // The no-moves popup opens here; it then gives every piece a new idle timer.
}

void GameInterface::ScrambleBoard()
{
    if (mBoard != nullptr)
        mBoard->Scramble();
}

GameInterface_Zen::GameInterface_Zen(GameApp* app) : GameInterface(app)
{
    mFill = 0.0f;
    mCapacity = 100.0f;
    mCharms = 0;
}

GameInterface_Zen::~GameInterface_Zen() = default;

GameInterface_Rarudu::GameInterface_Rarudu(GameApp* app) : GameInterface(app)
{
    // The ordinary board goes with the next purge of the children.
    mBoard->Kill();
    mBoard = new Board_Rarudu(this);
    AddChild(mBoard);
}

GameInterface_Rarudu::~GameInterface_Rarudu() = default;

void GameInterface_Rarudu::PuzzleSolved() {}
