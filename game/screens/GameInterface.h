// The screen a game is played on: a full-screen gadget that owns the board as its child, the effects of
// the board, the pieces and the screen, the score with its states, the level bar, the trophy queue and
// the pop totals. The board calls back into it for scoring, the level bar, trophies and pop counting.
//
// The Zen and Vaze Rarudu screens derive from it. What the popups, buttons, backdrop and side panel add
// comes with the screen itself; here the operations the board calls stop where a popup would open.
#pragma once

#include "engine/Color.h"
#include "engine/Gadget.h"
#include "engine/ObjectManager.h"
#include "engine/String.h"
#include "engine/ToggleTimer.h"
#include "engine/graphics/Sprite.h"

#include <cstdint>
#include <vector>

class Board;
class GameApp;
class IOBuffer;
class Levelup;
class Mopplet;
class NoMoves;
class TrophyPopup;

class GameInterface : public Gadget
{
public:
    static constexpr int kTrophies = 26;

    explicit GameInterface(GameApp* app);
    ~GameInterface() override;

    void Update() override;
    void DrawOverlay() override;

    // The screen's own virtual operations, in slot order.
    virtual void AddScore(int points);
    virtual void AddToBottle(float amount);
    virtual void SaveExtras(IOBuffer& buffer);
    virtual void LoadExtras(IOBuffer& buffer);
    virtual void PushScoreState();
    virtual void DropScoreState();
    virtual void RestoreScoreState();
    virtual void LevelComplete();

    void AwardTrophy(int n);
    bool HasTrophy(int n) const;
    // Back from the Trophy Room: the open popups and the game-over screen go above the screen again.
    void ReattachPopups();
    void CountPop();
    void CountFatPop();
    void CountSuperPop();
    void NoteFatPiecePopped();
    void NoteFatPieceAppeared();
    void DrainSpeedBar(int amount);
    void FlashHintButton(int updates);
    // The board's piece under the application's mouse with its cell, or null and (-1, -1).
    Mopplet* GetPieceUnderMouse(float* cellOut);
    void ShowNoMoves();
    void ScrambleBoard();

    struct ScoreState
    {
        int32_t score = 0;
        float fill = 0.0f;
    };

    // Fields, in declaration order.
    GameApp* mApp = nullptr;
    Board* mBoard = nullptr;
    int32_t mScore = 0;
    String mScoreText;
    int32_t mBonusThresholds[5] = {};
    ObjectManager mEffects;
    ObjectManager mAmbientEffects;
    int32_t mScrambles = 0;
    int32_t mScramblesShown = 0;
    NoMoves* mNoMovesPopup = nullptr;
    Levelup* mLevelupPopup = nullptr;
    Color mScoreColor{1.0f, 1.0f, 0.0f, 1.0f};
    ToggleTimer mScoreBlink;
    int32_t mScoreAnimTimer = 0;
    float mBottleBounce = 0.0f;
    float mFill = 0.0f;
    float mCapacity = 120.0f;
    float mCorkOffset = -600.0f;
    int32_t mLevel = 1;
    float mSpeedBar = 0.0f;
    float mSpeedIncrement = 0.0008f;
    bool mWarningShown = false;
    bool mLockThresholdPassed = false;
    float mWarningThreshold = 0.68f;
    float mLockThreshold = 1.0f;
    bool mSpeedOverflow = false;
    bool mClosing = false;
    std::vector<ScoreState> mScoreStates;
    float mBottleSurfaceY = 0.0f;
    bool mLevelupAmbience = false;
    std::vector<int32_t> mPendingTrophies;
    bool mCreatingTrophyPopup = false;
    TrophyPopup* mTrophyPopup = nullptr;
    // The trophy a popup is showing, -1 when none.
    int32_t mShownTrophy = -1;
    // Trophy n at index n - 1.
    bool mTrophyEarned[kTrophies] = {};
    int32_t mTotalPopped = 0;
    int32_t mTotalPoppedFatties = 0;
    int32_t mTotalPoppedSupers = 0;
    int32_t mFatState = 0;
    int32_t mLevelsWithoutWarning = 1;
    int32_t mLevelsWithoutLock = 1;
    bool mLockedThisGame = false;
    bool mNoBadMove = true;
    bool mNotCountingPops = false;
    bool mTrophiesAllowed = false;
    int32_t mExpertLevelShift = 0;
    int32_t mHintFlashTimer = 0;
    bool mBonusFlashing = false;
    int32_t mBonusFlashTicks = 0;
    bool mLevelCompletePending = false;
    int32_t mLockChanceFactor = 3;
    Sprite mLevelNumber;
    int32_t mSpeedBarHold = 0;
    // Pieces the board popped (fat and super pieces once) and moves that popped two or more groups.
    int32_t mPoppedCount = 0;
    int32_t mComboCount = 0;
};

// The Zen mode's screen; the board reads its charm count (rainbow pieces come from two charms on).
class GameInterface_Zen : public GameInterface
{
public:
    explicit GameInterface_Zen(GameApp* app);
    ~GameInterface_Zen() override;

    int32_t mCharms = 0;
};

// The Vaze Rarudu mode's screen: it plays on a Board_Rarudu in place of the ordinary board, which tells it
// when a move has restored the target.
class GameInterface_Rarudu : public GameInterface
{
public:
    explicit GameInterface_Rarudu(GameApp* app);
    ~GameInterface_Rarudu() override;

    // Called once by the board after the move that solved the puzzle.
    virtual void PuzzleSolved();
};
