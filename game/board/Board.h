// The 6 x 6 playing field of every game mode: a gadget, child of the game screen, that owns its pieces
// and runs dragging with wrap-around, match finding and scoring, falling and refilling, special pieces,
// locks, hints, the match preview, the saved record and the per-update cycle.
//
// A cell is (column x, row y), both 0..5; the grid index is x * 6 + y. A cell handed over as a Point
// holds the column and row as floats. Cells are 80 x 80 logical pixels and the board's rectangle is
// 480 x 480 with its top-left corner at (255, 57); everything the board draws is relative to that corner.
//
// Main thread only. The code is split by topic: Board.cpp (construction, cells, doors), BoardDraw.cpp,
// BoardDrag.cpp, BoardMatch.cpp, BoardRefill.cpp, BoardLocks.cpp, BoardHints.cpp, BoardPreview.cpp,
// BoardMouse.cpp (pokes, hover, the idle mouse), BoardEffects.cpp, BoardRecord.cpp and BoardUpdate.cpp.
#pragma once

#include "engine/ObjectManager.h"
#include "engine/base/Color.h"
#include "engine/base/Line.h"
#include "engine/base/Point.h"
#include "engine/base/Random.h"
#include "engine/gui/Gadget.h"

#include <cstdint>
#include <vector>

class Animator_EscapingEye;
class Animator_Hint;
class GameApp;
class GameInterface;
class IOBuffer;
class Mopplet;
class Scrambler;

// A piece in flight: not in the grid, but in the board's piece manager and drawn at (x, y).
struct FallingPiece
{
    // Local pixels of the piece's top-left corner.
    float x = 0.0f;
    float y = 0.0f;
    // Pixels per update, positive downwards.
    float speed = 0.0f;
    float acceleration = 0.0f;
    Mopplet* piece = nullptr;
    // 0 lands in the grid; 1 was pushed out and falls off the board to be deleted.
    int32_t kind = 0;
};

// A score number waiting for the next update to become an effect.
struct QueuedScorePop
{
    int32_t points = 0;
    float x = 0.0f;
    float y = 0.0f;
};

class Board : public Gadget
{
public:
    static constexpr int kSize = 6;
    static constexpr int kCells = 36;
    static constexpr int kCell = 80;
    static constexpr int kLeft = 255;
    static constexpr int kTop = 57;
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 480;
    // Half the board's height plus 25: the doors are fully open.
    static constexpr float kDoorsOpen = 265.0f;
    // Loops that wait on chance give up after this many rounds.
    static constexpr int kChanceRounds = 100;

    explicit Board(GameInterface* gameScreen);
    ~Board() override;

    // Gadget operations.
    void Update() override;
    void Draw() override;
    void DrawOverlay() override;
    void ButtonDown(int x, int y, int button) override;
    void MouseMove(int x, int y) override;
    void MouseLeave() override;
    void DragEnd(int x, int y) override;
    void DragStart(int x, int y) override;
    void DragMove(int x, int y) override;

    // The board's own virtual operations, in slot order.
    virtual void LockRandomPiece(bool persistent);
    virtual void Scramble();
    virtual void Save(IOBuffer& buffer);
    // False, with one log line and the board left as it was, for a record the game never writes.
    virtual bool Load(IOBuffer& buffer);
    // Reads an ordinary board's record and checks it as Load does, applying nothing.
    static bool CheckRecord(IOBuffer& buffer);
    virtual void ShowHint();
    virtual void ShowHintAgain();
    virtual void ExplodeSuper(Point cell);
    virtual void PopFatEffect(Point cell);
    virtual void MatchEffect(Point cell);
    virtual void StarTrail(float x, float y, float dx, float dy);
    virtual void PopEffect(Point cell, Mopplet* piece);
    virtual void ShowScoreUp(float x, float y, int kind);
    virtual void SpiralBurst(Point cell);
    virtual void AwardPoints(int points, float x, float y);
    virtual void NoMoreMoves();
    virtual void OnHintShown(Point from, Point to, bool fat);

    // ---- Cells, pieces and doors (Board.cpp)
    // i modulo 6 into 0..5, negatives included.
    static int Wrap(int i)
    {
        const int r = i % kSize;
        return r < 0 ? r + kSize : r;
    }
    static int Index(int x, int y) { return x * kSize + y; }
    // Whole cells of one released drag offset: the nearest, a half cell rounding away from 0; no offset
    // keeps the previous count.
    static int ReleaseSteps(float offset, int previous);
    Mopplet* PieceAt(int x, int y) const { return mGrid[Index(x, y)]; }
    void BuildColorTable();
    void StartHide();
    void StartReveal();
    // Clears every pointer the board keeps to the piece, takes it out of the piece manager and the preview,
    // and deletes it when destroy is set. Null is ignored.
    void ForgetPiece(Mopplet* piece, bool destroy);
    void RemoveCellPiece(int x, int y, bool destroy);
    bool HasEmptyCell() const;
    // The first fat anchor in grid order, or (-1, -1).
    Point FindFatAnchor() const;
    // Falling records, +1 while a refill waits, +1 during the first settling; 0 at rest.
    int BusyCount() const;
    // The shriek's counters and the nested lock roll's flag are shared by all boards; tests start clean.
    static void ResetSharedState();

    // ---- Drawing (BoardDraw.cpp)
    // Step 2d of Draw without any device call: every piece's draw positions for this frame.
    void BuildDrawPositions();
    // The piece in cell (x, y), wrapped onto the board, is drawn there, shifted by its row and column.
    void AddDrawPosition(int x, int y);
    // The frame around the pieces, at x, y.
    void DrawBorder(float x, float y);
    // The frame picture's clear inside in its safe-mode texels (left, top, right, bottom; right > left when
    // there is one), found once for the surface holding them.
    struct ClearInside
    {
        const void* surface = nullptr;
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
    };
    ClearInside mBorderInside;
    // Off only for comparing with the frame drawn whole.
    bool mBorderInBands = true;

    // ---- Dragging (BoardDrag.cpp)
    void StartRowDrag(int x, int y);
    void StartColumnDrag(int x, int y);
    void StartLineDrag(bool rows, int line);
    void EndDrag(bool keep);
    void ReleaseDrag();
    void SettleOffsets();
    void RotateRow(int steps, int row);
    void RotateColumn(int steps, int column);
    bool IsRowDragged(int row) const;
    bool IsColumnDragged(int column) const;
    void FreezeInput();
    void UnfreezeInput();
    // The preview is cancelled: pieces list emptied, the four timers 0.
    void CancelPreview();

    // ---- Pokes, hover and the idle mouse (BoardMouse.cpp)
    void SetHoverPiece(Mopplet* piece);
    void UpdateIdleMouse();
    // One tick of a piece pushing the system cursor away.
    void PushCursor();
    // The piece that reacts for the one in cell (x, y): a fat part stands for its own anchor, found through
    // its anchor offset. Null for an empty cell or a cell off the board.
    Mopplet* ReactingPiece(int x, int y) const;

    // ---- Matching and scoring (BoardMatch.cpp)
    bool TestCellMatch(int x, int y);
    bool FindMatches(std::vector<Point>* out, bool stopAtFirst);
    void PopPending();
    void MakeSuperFromGroup(const std::vector<Point>& group, const std::vector<Mopplet*>& popped, float cx,
                            float cy);
    void ScoreCombination(int groups);
    void CheckAllMatches();
    void QueueScorePop(int points, float x, float y);
    void ShowQueuedScorePops();
    void CheckGroupTrophies(int cells);
    void PlayPopShriek();
    // Whether some group holds a cell of require (grid index bits; all 36 for any group at all).
    bool AnyGroup(uint64_t require) const;
    // The flood fill from a cell holding a piece, fat parts removed; empty for an empty cell.
    void FloodFill(int x, int y, std::vector<Point>& group) const;

    // ---- Falling, refilling and special pieces (BoardRefill.cpp)
    void DropAndRefill();
    void StartFall(int x, int y, int kind);
    void BlastFallingPieces();
    void RerollMatches();
    void CountSuperPieces();
    void ScatterSuperPieces();
    // One fall of every record: it moves, and lands, leaves the board or goes on falling.
    void FallOnce();
    // Colours every piece in grid order unequal to its left and upper neighbours: no group remains.
    void ColourWithoutGroups();

    // ---- Locks (BoardLocks.cpp)
    void AddLockGrace(int n);
    void MaybeLockPiece();
    void CountLockedPop(Point cell);
    int CountLockedPieces();
    // The level the lock rules see: the screen's, shifted in an expert game.
    int EffectiveLevel() const;

    // ---- Hints (BoardHints.cpp)
    Line FindHintMove();
    bool HasPossibleMove();
    bool HintWraps(Point from, Point to);
    void KillHint();
    void PlantFirstHint();
    void CheckForMoves();
    void UpdateIdlePrompts();

    // ---- Move preview (BoardPreview.cpp)
    void PreviewRows(bool sparkle);
    void PreviewColumns(bool sparkle);
    void PreviewReact();
    void PreviewSparkle();
    void KillPreviewSparkles();

    // ---- Making effects (BoardEffects.cpp)
    // The screen centre of a cell (column and row truncated).
    Point CellCentre(Point cell) const;
    // The board's colour for the piece (bank 0); white for none.
    Color PieceColour(const Mopplet* piece) const;
    // Into the game screen's effects; without a game screen the effect is dropped.
    void AddEffect(Object* effect);
    // An escaping eye worth 1, also kept in mGroupEyes; null without a game screen.
    Animator_EscapingEye* MakeEscapingEye(Point position, Mopplet* piece);
    // Puffs at centre + (sin a, -cos a) x radius + (Get(+-spread), Get(+-spread)) for a = 0, step, ... < end.
    void MakeFuzzRing(Point centre, float radius, int spread, float step, float end, const Color& tint);
    void MakeFuzzCloud(Point centre, int count, int spread, const Color& tint);
    // The popping strip ("Textures\Mopplet-Splode", frame step 0.5).
    void MakeSplode(Point centre, const Color& tint, float scale);
    void MakeStars(Point centre, int count);
    // The cascade's burst and speeding stars from chain 3 on.
    void MakeCascadeEffects(Point centre);
    // The ring of twelve stars round the board as the "Go" sign shows.
    void MakeIntroRing();

    // ---- Members, in declaration order.
    std::vector<Point> mPendingSupers;
    std::vector<Point> mNewSupers;
    GameInterface* mGameScreen = nullptr;
    GameApp* mApp = nullptr;
    float mColumnOffset[kSize] = {};
    float mRowOffset[kSize] = {};
    Mopplet* mGrid[kCells] = {};
    Mopplet* mBackup[kCells] = {};
    bool mMoveMatched = false;
    bool mDraggingRows = false;
    bool mDraggingColumns = false;
    float mDragMax = 0.0f;
    float mDragMin = 0.0f;
    bool mDragLockLimited = false;
    // 1, or 2 for a fat piece's lines; the Vaze Rarudu board drags every line its fat pieces join.
    int32_t mDragCount = 0;
    int32_t mDragIndex[kSize] = {};
    bool mRowsSettling = false;
    bool mColumnsSettling = false;
    Point mLastDragPoint;
    bool mDragActive = false;
    ObjectManager mPieces;
    std::vector<FallingPiece> mFalling;
    bool mSettling = true;
    bool mSpecialPopped = false;
    Point mLockFlashCell;
    int32_t mLockFlashTimer = 0;
    int32_t mLockFlashKind = 0;
    bool mNeedRefill = true;
    // The hint marker on screen (an effect of the game screen), or null.
    Animator_Hint* mShownHint = nullptr;
    bool mHintIsFat = false;
    Line mStoredHint;
    Scrambler* mScrambler = nullptr;
    int32_t mChanceToLock = 0;
    int32_t mAllowedLocks = 0;
    float mDoorGap = kDoorsOpen;
    bool mDoorsClosing = false;
    bool mDoorsOpening = false;
    bool mIntroActive = false;
    float mIntroAlpha = 0.0f;
    int32_t mIntroState = 0;
    int32_t mIntroTimer = 0;
    bool mFatAllowed = false;
    bool mSuperAllowed = true;
    int32_t mChain = 0;
    bool mEvaluatingMove = false;
    Point mComboSum;
    int32_t mComboPieces = 0;
    bool mBigGroup = false;
    bool mHugeGroup = false;
    Point mBigGroupCentre;
    ObjectManager mUnderEffects;
    std::vector<Point> mExplodedSupers;
    bool mFreeColors = false;
    Random mRandom;
    float mVolume = 1.0f;
    bool mMoveCheckPending = false;
    int32_t mMovesMade = 0;
    bool mLockBump = false;
    int32_t mSupersExploded = 0;
    Mopplet* mHoverPiece = nullptr;
    int32_t mColumnReactTimer = 0;
    int32_t mRowReactTimer = 0;
    int32_t mColumnSparkleTimer = 0;
    int32_t mRowSparkleTimer = 0;
    std::vector<Mopplet*> mPreviewPieces;
    std::vector<Point> mPreviewCells;
    bool mAssist = false;
    int32_t mLockGrace = 0;
    int32_t mLockFreeMoves = 0;
    int32_t mChainGraceChance = 100;
    int32_t mSuperCount = 0;
    int32_t mTestId = 0;
    int32_t mLastChainTick = -1;
    Color mColors[3][9];
    // Eye effects made for the group being tested.
    std::vector<Object*> mGroupEyes;
    int32_t mLockedPops = 0;
    struct PressPoint
    {
        int32_t x = 0;
        int32_t y = 0;
    };
    // The local position of the last left press (the gadget's own press point moves when a drag turns).
    PressPoint mPressPoint;
    int32_t mRainbowLandDelay = 0;
    int32_t mPokeCount = 0;
    Mopplet* mPokedPiece = nullptr;
    int32_t mIdleCount = 0;
    Mopplet* mHintPiece = nullptr;
    int32_t mHintPieceTimer = 0;
    std::vector<QueuedScorePop> mScorePops;
    bool mDragStarted = false;
    bool mColumnsHit[kSize] = {};
    bool mRowsHit[kSize] = {};
    float mShakeCount = 0.0f;
    float mLastDx = 0.0f;
    float mLastDy = 0.0f;
    int32_t mCursorHold = 0;
    // Screen pixels.
    struct ScreenPoint
    {
        int32_t x = 0;
        int32_t y = 0;
    };
    ScreenPoint mHeldCursor;
    Point mSparklePoint;
    int32_t mBeginnerMoves = 3;
    Point mMouseSeen;
    int32_t mMouseIdle = 0;
    Mopplet* mStaringPiece = nullptr;
    bool mCursorPush = false;
    Point mCursorPushSpeed;
    bool mInputFrozen = false;
    bool mPlayMatchSound = false;
    int32_t mMatchSoundIndex = 0;

protected:
    // Called by a drag start once it has chosen its lines and range from the first fat piece of the line:
    // the ordinary board holds at most one fat piece and keeps them.
    virtual void JoinFatLines(bool rows);
    // The fields of a subclass behind the board's record: read and checked first (the fault, or null),
    // applied only once the whole record is good.
    struct RecordTail
    {
        virtual ~RecordTail() = default;
        virtual const char* Read(IOBuffer& buffer) = 0;
        virtual void Apply() = 0;
    };
    // Load's reading, checks and application, with up to fatLimit fat pieces (each whole) and a tail.
    bool LoadRecord(IOBuffer& buffer, int fatLimit, RecordTail* tail);

private:
    // The steps of Update that have no other home.
    void UpdateIntro();
    void UpdatePreviewTimers();
    void LandingPass();
    // Pieces of the delete list of one test or blast.
    void DestroyPieces(std::vector<Mopplet*>& pieces);
    // The piece's cell, or (-1, -1).
    Point CellOf(const Mopplet* piece) const;
    bool PopupOpen() const;
    bool TrophyPopupShown() const;
    void PlaySound(class Sound& sound);
    // The move search: with hint set, locks stop a line and only a group holding a moved cell counts,
    // and the move is written to result.
    bool SearchMove(bool hint, Line* result);
    // The first group (in the order of FindMatches) with a cell in the mask of grid indices.
    bool FindGroupWith(uint64_t mask, std::vector<Point>* out);
    // The flood fill of FloodFill, marking every flooded cell (fat parts too) in visited.
    void FloodGroup(int x, int y, std::vector<Point>& group, uint64_t& visited) const;
    // OnHintShown and the marker for the stored hint.
    void ShowStoredHint();
    void PreviewLines(bool rows, bool sparkle);
    Mopplet* SlotPiece(Point cell) const;
    // The first step of the slots that pop a piece: a locked piece counts and bursts its lock.
    void HandleLock(Point cell);

    // The steps of TestCellMatch (BoardMatch.cpp).
    struct PoppedGroup;
    // No popup, the doors open, a piece in the cell and no super piece there waiting to explode.
    bool MayTestCell(int x, int y) const;
    // Deep in a cascade a piece of the group drawn at random, never a fat one, becomes a super piece.
    void MakeChainSuper(const std::vector<Point>& group);
    void PopGroupCell(Point cell, PoppedGroup& pop);
    void PopFatPiece(Point cell, Mopplet* anchor, PoppedGroup& pop);
    void PopPlainPiece(Point cell, Mopplet* piece, PoppedGroup& pop);
    // The cells of the fat piece anchored at (x, y) leave the grid, their pieces added to doomed.
    void RemoveFatPiece(int x, int y, std::vector<Mopplet*>& doomed);
    // The level's points, the points for each piece past three, and the rainbow's fixed points.
    void AddGroupBonuses(PoppedGroup& pop);
    void RewardGroup(const std::vector<Point>& group, const PoppedGroup& pop, bool noNewSuper,
                     bool bonusMode);
    // Five pieces and more: lock grace, a new super piece where the group was; six and more: bonus eyes.
    void RewardBigGroup(const std::vector<Point>& group, const PoppedGroup& pop, Point centre,
                        bool noNewSuper);
    void RewardChainStep(Point centre, bool bonusMode);
    // Trophy 3 when the group reached every column or every row.
    void CheckLineTrophy();

    // The steps of DropAndRefill, on the refill's copy of the grid (BoardRefill.cpp).
    struct Refill;
    // Whether a new piece may be a rainbow piece: outside the bonus game, with fewer than three on the board,
    // from level 5 on (in Zen, from two charms on).
    bool RainbowAllowed(bool bonusMode) const;
    void MakeNewPieces(Refill& refill, bool rainbowAllowed);
    // Four new pieces in a square may become a fat piece (its anchor, or null).
    Mopplet* MakeFatPiece(Refill& refill);
    // The new pieces' colours; returns the fat anchor, or null when the attempts took the fat piece back.
    Mopplet* ColourNewPieces(Refill& refill, Mopplet* fat);
    void ColourAttempt(Refill& refill, int attempt);
    // Falling records for the new pieces; the parts of a fat piece go, its anchor falls for them.
    void StartNewPieces(Refill& refill, const Mopplet* fat);
};
