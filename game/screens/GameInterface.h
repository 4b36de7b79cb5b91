// The screen a game is played on: a full-screen gadget that owns the board as its child and everything
// round it: the backdrop, the side panel with the mode label and the score, the bottle that serves as the
// level bar, the cork, the hint and menu buttons, the speed bar, two effect managers, the bonus scrambles,
// the score states a hint takes back, the level and its tuning, and the queue of awarded trophies. It
// plays Classic, Speed and the secret bonus game itself; the Zen and Vaze Rarudu screens derive from it.
//
// GameInterface.cpp: construction, the update, scoring, the level bar, buttons, pause and trophies;
// GameInterfaceDraw.cpp: backdrops and drawing; SavedGame.cpp: saving and loading.
#pragma once

#include "engine/ObjectManager.h"
#include "engine/base/Color.h"
#include "engine/base/Point.h"
#include "engine/base/String.h"
#include "engine/base/ToggleTimer.h"
#include "engine/files/Registry.h"
#include "engine/graphics/Sprite.h"
#include "engine/gui/Button.h"
#include "engine/gui/Gadget.h"

#include <cstdint>
#include <vector>

class Board;
class GameApp;
class IOBuffer;
class Image;
class ImageCanvas;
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
    void Draw() override;
    void Notify(Object* sender) override;
    void DrawOverlay() override;
    void KeyChar(int ch) override;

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

    // -1 toggles, 1 pauses, 0 resumes; refused while a screen transition runs or when nothing changes.
    void SetPaused(int mode);
    void StartNextLevel();
    void LoadLevelTuning();
    // Writes the running mode's file, or nothing (game over, no matching move yet, the bonus game).
    void SaveGame();
    // Reads the running mode's file into this freshly built screen; false, keeping the new game, for a
    // file that is missing or fails the saved-game checks.
    bool LoadGame();
    // The reading of LoadGame from a saved game's bytes.
    bool LoadFrom(IOBuffer& buffer);

    // ---- Drawing (GameInterfaceDraw.cpp)
    void SetBackdrop(int from, int to);
    void UpdateBackdropFade();
    void DrawBackdrop();
    // The pulsing glow and the hint button, drawn before the board.
    void DrawHintButton();
    void RenderLevelNumber(int level, Sprite* out);
    // The level number's 90 x 45 picture from the two digit strips (ten digits side by side each).
    static void ComposeLevelNumber(int level, const Image& colour, const Image& outline, ImageCanvas& result);
    // Bottle, fill, surface, rising stars and cork.
    void DrawBottle();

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
    Button mHintButton;
    Button mMenuButton;
    int32_t mScrambles = 0;
    int32_t mScramblesShown = 0;
    NoMoves* mNoMovesPopup = nullptr;
    Levelup* mLevelupPopup = nullptr;
    float mLevelFade = 1.0f;
    Color mScoreColor{1.0f, 1.0f, 0.0f, 1.0f};
    ToggleTimer mScoreBlink;
    int32_t mScoreAnimTimer = 0;
    bool mScoreSliding = false;
    float mScoreSlide = 0.0f;
    int32_t mScoreSlideDir = 1;
    float mBottleBounce = 0.0f;
    Point mBottleOffset;
    bool mHintPending = false;
    int32_t mHintDelay = 0;
    float mFill = 0.0f;
    float mCapacity = 120.0f;
    float mCorkOffset = -600.0f;
    float mLevelupSweep = 226.0f;
    float mDarkness = 0.0f;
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
    float mGlowAngle = 0.0f;
    float mBottleSurfaceY = 0.0f;
    bool mLevelupAmbience = false;
    float mFillAlpha = 0.5f;
    Registry mLevelTuning;
    std::vector<int32_t> mPendingTrophies;
    bool mCreatingTrophyPopup = false;
    bool mNoAmbientStars = false;
    TrophyPopup* mTrophyPopup = nullptr;
    bool mCheckMatchesLater = false;
    // The trophy a popup is showing, -1 when none.
    int32_t mShownTrophy = -1;
    // Trophy n at index n - 1.
    bool mTrophyEarned[kTrophies] = {};
    int32_t mTotalPopped = 0;
    int32_t mTotalPoppedFatties = 0;
    int32_t mTotalPoppedSupers = 0;
    int32_t mFatState = 0;
    bool mNoHintUsed = true;
    int32_t mLevelsWithoutWarning = 1;
    int32_t mLevelsWithoutLock = 1;
    bool mLockedThisGame = false;
    bool mNoBadMove = true;
    bool mNotCountingPops = false;
    bool mBackdropFading = false;
    float mOldBackdropAlpha = 1.0f;
    float mNewBackdropAlpha = 0.0f;
    int32_t mOldBackdrop = 0;
    int32_t mNewBackdrop = 0;
    int32_t mBackdrop = 0;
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

protected:
    // Whether the mode's extras and the board's record behind the screen's record in a saved game pass
    // their checks; the position is left where it was.
    virtual bool SavedBodyGood(IOBuffer& buffer);

private:
    // The constructor's steps, in the order it takes them.
    void ReadTrophiesAllowed();
    // Doubled in an expert game.
    void SetBonusThresholds();
    void LoadTuningFile();
    // The profile's trophies and pop totals.
    void ReadProfileTotals();
    void SetUpButtons();
    void ReadScrambleCount();
    // The mode's board flags and its song.
    void SetUpMode();
    void LoadStartBackdrop();

    // The tuning row of the level: shifted in an expert game, at most 10.
    int TuningRow(int shift) const;
    // The key of a tuning row: "<key>_<row>", kept within a million either side of 0.
    int TuningInt(const char* key, int row);
    // The level an expert game's tuning starts at, kept within 1 to a million (with a log line outside).
    int ExpertStartLevel();
    void UpdateSpeedBar();
    void UpdateTrophies();
    void HintPressed();
    void MenuPressed();
    // Pause or resume the screen and its two popups together.
    void PauseWithPopups(bool pause);
};

// Derive from the screen above.
#include "game/screens/GameInterface_Rarudu.h"
#include "game/screens/GameInterface_Zen.h"
