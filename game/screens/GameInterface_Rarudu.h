// The Vaze Rarudu screen: a Board_Rarudu in place of the ordinary board, the 100 stored puzzles in 20
// levels of five slots, the strip over the board that goes on after a solve or replays a solved puzzle,
// the two level stars, and the puzzle progress kept in the saved game.
#pragma once

#include "engine/base/ToggleTimer.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Sprite.h"
#include "engine/gui/Button.h"
#include "game/screens/GameInterface.h"
#include "game/screens/PuzzleFile.h"

class Board_Rarudu;

class GameInterface_Rarudu : public GameInterface
{
public:
    static constexpr int kLevels = 20;
    static constexpr int kSlots = 5;
    static constexpr int kExtrasSize = 240;

    explicit GameInterface_Rarudu(GameApp* app);
    ~GameInterface_Rarudu() override;

    void Update() override;
    void Notify(Object* sender) override;
    void ButtonDown(int x, int y, int button) override;
    void DrawOverlay() override;
    void SaveExtras(IOBuffer& buffer) override;
    void LoadExtras(IOBuffer& buffer) override;

    void ShowLevel(int level);
    void SelectPuzzle(int slot, bool show);
    // Called once by the board after the move that solved the puzzle.
    virtual void PuzzleSolved();
    void UpdateLevelButtons();
    void DrawLevelSelector();

    // The extras at the buffer's position hold values the screen can show; the position is kept.
    static bool ExtrasGood(IOBuffer& buffer);

    Board_Rarudu* RaruduBoard() const;
    bool SlotSolved(int slot) const { return mSolved[kSlots * (mLevel - 1) + slot]; }

    Button mPuzzleButtons[kSlots];
    Button mClickHereButton;
    int32_t mSlotPuzzle[kSlots] = {};
    bool mSolved[kSlots * kLevels] = {};
    int32_t mLevelSeeds[kLevels] = {};
    int32_t mCurrentSlot = 0;
    int32_t mPreviewBlink[36] = {};
    int32_t mPreviewEyes[36] = {};
    float mGlintAngle = 0.0f;
    float mSelectPulse = 0.0f;
    int32_t mHighestUnlocked = 1;
    int32_t mUnlockShake = 0;
    Image mStarLeftImage;
    Image mStarRightImage;
    Button mNextLevelButton;
    Button mPrevLevelButton;
    ToggleTimer mLevelupTimer;
    int32_t mHighestReached = 1;
    bool mSlideForward = false;
    bool mSlideBack = false;
    float mSlideProgress = 0.0f;
    Sprite mDotSprite;
    float mMatchPulse = 0.0f;
    float mMatchPulseStep = 0.1f;
    float mSolvedReveal = 0.0f;
    float mSolvedSpin = 0.0f;
    PuzzleRecords mPuzzles = {};
    bool mJustSolved = false;
    // The puzzle file was read whole; without it the builder shows the main menu instead.
    bool mPuzzlesLoaded = false;
    // Saved and on the way to the dance: a second press would save and start it again.
    bool mLeaving = false;

private:
    void DrawPreview();
    void DrawSlots();
    void DrawSolved();
    void Shockwaves(int slot);
    void NextLevelPressed();
};
