// The board's construction and destruction, the cell arithmetic, the colour table and the level doors.
#include "game/board/Board.h"

#include "game/board/BoardUtil.h"

#include "engine/audio/Sound.h"
#include "game/GameApp.h"
#include "game/board/Mopplet.h"
#include "game/board/Scrambler.h"
#include "game/screens/GameInterface.h"
#include "platform/System.h"

#include <algorithm>

static const char kSite[] = "Board";

namespace board_shared
{
int32_t gShriekIndex = 0;
int32_t gShriekTestId = -1;
bool gNestedLockRoll = false;
} // namespace board_shared

// Puts back the same values the variables are defined with; the two places must stay in step.
void Board::ResetSharedState()
{
    board_shared::gShriekIndex = 0;
    board_shared::gShriekTestId = -1;
    board_shared::gNestedLockRoll = false;
}

// A null game screen is allowed: the application pointer is then null too, input is not frozen and
// three beginner moves are granted.
Board::Board(GameInterface* gameScreen)
{
    mGameScreen = gameScreen;
    mApp = gameScreen != nullptr ? gameScreen->mApp : nullptr;
    mVolume = 1.0f;
    // Columns run from 0 to 5, so -1 cannot be mistaken for a stored cell.
    mStoredHint.first.x = -1.0f;
    mLastChainTick = -1;
    mChainGraceChance = 100;
    mSuperAllowed = true;
    mFatAllowed = false;
    mNeedRefill = true;
    mSettling = true;
    mMoveCheckPending = false;
    mBeginnerMoves = (gameScreen != nullptr && gameScreen->mTrophiesAllowed) ? 0 : 3;
    mInputFrozen = mApp != nullptr && mApp->mGlimmerjigMode;
    mTypeName = "Board";
    SetExclusiveDrag();
    mHitShape = kHitRect;

    BuildColorTable();

    for (int x = 0; x < kSize; ++x)
        for (int y = 0; y < kSize; ++y)
        {
            // Each piece goes into both the grid and the manager. The manager owns it; the grid
            // only points to it.
            auto* piece = new Mopplet(this, -1);
            mGrid[Index(x, y)] = piece;
            mPieces.Add(piece);
        }

    SetRect(50, 50, kWidth, kHeight);
    // Reads the height just set by SetRect, so it must come after it: 480 / 2 + 25 = 265, the
    // value of kDoorsOpen. The corner given above is replaced just below.
    mDoorGap = mRect.h / 2.0f + 25.0f;
    mRect.x = static_cast<float>(kLeft);
    mRect.y = static_cast<float>(kTop);

    mDraggingRows = false;
    mDraggingColumns = false;
    mRowsSettling = false;
    mColumnsSettling = false;
    mDragIndex[0] = 0;
    mDragIndex[1] = 0;
    mRandom.Seed(static_cast<int>(plat::GetTickCount()));
}

Board::~Board()
{
    // A live child is not deleted by the child manager; the scrambler clears its pointer here itself.
    delete mScrambler;
    mScrambler = nullptr;
    mHoverPiece = nullptr;
    mPokedPiece = nullptr;
    mHintPiece = nullptr;
    mStaringPiece = nullptr;
    mPreviewPieces.clear();
    // Only the records and grid pointers are dropped here. Pieces in flight are held by mPieces as
    // well, so DeleteAll frees them along with those in the grid.
    mFalling.clear();
    std::fill(std::begin(mGrid), std::end(mGrid), nullptr);
    std::fill(std::begin(mBackup), std::end(mBackup), nullptr);
    mPieces.DeleteAll();
    mUnderEffects.DeleteAll();
    mScorePops.clear();
}

void Board::BuildColorTable()
{
    // Ordered by colour and then bank, while mColors is indexed by bank first: row 0, entry 2 ends
    // up in mColors[2][0].
    static const float kTable[9][3][3] = {
        {{0.65f, 0.0f, 0.0f}, {1.0f, 0.25f, 0.25f}, {1.0f, 0.45f, 0.45f}},
        {{0.0f, 0.65f, 0.0f}, {0.25f, 0.9f, 0.25f}, {0.25f, 0.9f, 0.5f}},
        {{0.0f, 0.0f, 1.0f}, {0.35f, 0.35f, 1.0f}, {0.55f, 0.55f, 1.0f}},
        {{1.0f, 0.4f, 0.0f}, {1.0f, 0.75f, 0.1f}, {1.0f, 0.85f, 0.55f}},
        {{1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.55f}, {1.0f, 1.0f, 0.75f}},
        {{0.8f, 0.0f, 0.8f}, {1.0f, 0.45f, 1.0f}, {1.0f, 0.6f, 1.0f}},
        {{1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}},
        {{0.325f, 0.75f, 0.85f}, {0.5f, 1.0f, 1.0f}, {0.65f, 1.0f, 1.0f}},
        {{1.0f, 1.0f, 0.5f}, {1.0f, 1.0f, 0.5f}, {1.0f, 1.0f, 0.5f}},
    };
    for (int colour = 0; colour < 9; ++colour)
        for (int bank = 0; bank < 3; ++bank)
        {
            const float* c = kTable[colour][bank];
            mColors[bank][colour] = Color(c[0], c[1], c[2], 1.0f);
        }
}

// Only sets the direction; the door gap is not moved here. The two door flags are set as a pair so
// that both are not on at once.
void Board::StartHide()
{
    mDoorsClosing = true;
    mDoorsOpening = false;
    LIST_LOOP(Mopplet, piece, mPieces.mList, kSite, 0)
    {
        piece->ResetIdleTimer();
    }
}

void Board::StartReveal()
{
    // Restores the table's colours, undoing any change made to mColors since it was last built.
    BuildColorTable();
    mDoorsOpening = true;
    mDoorsClosing = false;
    mIntroActive = true;
    mIntroAlpha = 0.0f;
    mIntroState = 0;
}

// Leaves mGrid, mBackup and mFalling alone, so a caller that destroys the piece must clear those
// entries itself, as RemoveCellPiece does for the grid cell.
void Board::ForgetPiece(Mopplet* piece, bool destroy)
{
    if (piece == nullptr)
        return;
    if (mHoverPiece == piece)
        mHoverPiece = nullptr;
    if (mPokedPiece == piece)
        mPokedPiece = nullptr;
    if (mHintPiece == piece)
        mHintPiece = nullptr;
    if (mStaringPiece == piece)
        mStaringPiece = nullptr;
    // Repeated until the manager no longer holds the piece, so that it cannot delete it a second
    // time later.
    while (mPieces.Holds(piece))
        mPieces.Remove(piece);
    std::erase(mPreviewPieces, piece);
    if (destroy)
        delete piece;
}

// Column and row must be 0 to 5, since Index neither wraps nor checks them. An already empty cell
// is harmless: ForgetPiece ignores the null.
void Board::RemoveCellPiece(int x, int y, bool destroy)
{
    Mopplet*& cell = mGrid[Index(x, y)];
    Mopplet* piece = cell;
    cell = nullptr;
    ForgetPiece(piece, destroy);
}

bool Board::HasEmptyCell() const
{
    return std::any_of(std::begin(mGrid), std::end(mGrid), [](const Mopplet* p) { return p == nullptr; });
}

// Searches column by column, each from the top down, so of two anchors the one further left is
// found.
Point Board::FindFatAnchor() const
{
    for (int x = 0; x < kSize; ++x)
        for (int y = 0; y < kSize; ++y)
        {
            const Mopplet* piece = mGrid[Index(x, y)];
            if (piece != nullptr && piece->mFatAnchor)
                return Point(static_cast<float>(x), static_cast<float>(y));
        }
    return Point(-1.0f, -1.0f);
}

// Two falling pieces with a refill waiting give 3.
int Board::BusyCount() const
{
    return static_cast<int>(mFalling.size()) + (mNeedRefill ? 1 : 0) + (mSettling ? 1 : 0);
}

// Undoes Index: grid entry 13 is column 13 / 6 = 2, row 13 % 6 = 1. A piece in flight is not in
// the grid and yields (-1, -1).
Point Board::CellOf(const Mopplet* piece) const
{
    for (int i = 0; i < kCells; ++i)
        if (mGrid[i] == piece)
            return Point(static_cast<float>(i / kSize), static_cast<float>(i % kSize));
    return Point(-1.0f, -1.0f);
}

bool Board::PopupOpen() const
{
    return mGameScreen != nullptr &&
           (mGameScreen->mNoMovesPopup != nullptr || mGameScreen->mLevelupPopup != nullptr);
}

bool Board::TrophyPopupShown() const
{
    return mGameScreen != nullptr && mGameScreen->mCreatingTrophyPopup;
}

void Board::PlaySound(Sound& sound)
{
    sound.Play(mVolume);
}

// The pieces must already be out of the grid, because ForgetPiece does not clear cells, and each
// may be listed only once, because every entry is deleted. The caller's list comes back empty, so
// it keeps no pointers to freed pieces.
void Board::DestroyPieces(std::vector<Mopplet*>& pieces)
{
    for (Mopplet* piece : pieces)
    {
        ForgetPiece(piece, false);
        delete piece;
    }
    pieces.clear();
}
