// Row and column dragging: how a drag starts and picks its line (two lines for a fat piece), how the line
// follows the mouse within its limits, and how the release turns the offset into whole-cell rotations
// that stay when they make a group and glide back otherwise.
#include "engine/App.h"
#include "engine/audio/Sound.h"
#include "engine/base/Math.h"
#include "game/GameApp.h"
#include "game/board/Board.h"
#include "game/board/Mopplet.h"
#include "game/screens/GameInterface.h"
#include "platform/Window.h"

#include <algorithm>
#include <cmath>

namespace
{

// The row or column under a local coordinate; a fast pointer may already be past the board's edge.
int LineAt(int coordinate)
{
    // Integer division gives the line and the clamp keeps it valid, so a press past the last line
    // still picks kSize - 1.
    return std::clamp(coordinate / Board::kCell, 0, Board::kSize - 1);
}

} // namespace

// Rounds a pixel offset to signed whole cells by pushing it 40 away from zero before the
// truncating division. If kCell is 80, an offset of 39 gives 79 / 80 = 0, 40 gives 1 and -130
// gives -170 / 80 = -2. An offset of exactly zero has no direction, so the caller's previous
// result is returned.
int Board::ReleaseSteps(float offset, int previous)
{
    const int d = static_cast<int>(std::trunc(offset));
    if (offset > 0.0f)
        return (d + 40) / kCell;
    if (offset < 0.0f)
        return (d - 40) / kCell;
    return previous;
}

void Board::CancelPreview()
{
    mPreviewPieces.clear();
    mColumnReactTimer = 0;
    mRowReactTimer = 0;
    mColumnSparkleTimer = 0;
    mRowSparkleTimer = 0;
}

// Clears the state of the last gesture, then returns early while the board is busy. mDragActive is
// false before the first return, so DragMove and DragEnd ignore a gesture that was refused here.
void Board::DragStart(int x, int y)
{
    mShakeCount = 0.0f;
    mPokedPiece = nullptr;
    CancelPreview();
    mLockBump = false;
    mDragActive = false;
    if (!mFalling.empty() || mMoveCheckPending)
        return;
    mLockedPops = 0;
    mBigGroup = false;
    mHugeGroup = false;
    if (mScrambler != nullptr)
        return;
    mChain = 0;
    KillHint();
    mSpecialPopped = false;
    // A line still gliding back is found through mDragIndex and mDragCount in SettleOffsets.
    // Starting a new drag now would overwrite both and leave the old offset stranded.
    if (mRowsSettling || mColumnsSettling)
        return;
    // The larger distance from the press point picks the axis; a tie, such as 6 across and 6 down,
    // goes to the column.
    const int dx = std::abs(x - static_cast<int>(std::trunc(Gadget::mPressPoint.x)));
    const int dy = std::abs(y - static_cast<int>(std::trunc(Gadget::mPressPoint.y)));
    if (dx > dy)
        StartRowDrag(x, y);
    else
        StartColumnDrag(x, y);
    // The first DragMove measures from here and not from the press point, so the travel that
    // decided the axis is not added to the offset.
    mLastDragPoint = Point(static_cast<float>(x), static_cast<float>(y));
    mDragStarted = true;
}

void Board::StartRowDrag(int, int y)
{
    StartLineDrag(true, LineAt(y));
}

void Board::StartColumnDrag(int x, int)
{
    StartLineDrag(false, LineAt(x));
}

// Rows and columns are the same rule transposed: "along" runs the dragged line, "across" picks the line.
void Board::StartLineDrag(bool rows, int line)
{
    // For a row, along is x and across is y; for a column they swap. Both lambdas below follow the
    // same rule.
    const auto cell = [&](int along, int across)
    { return mGrid[rows ? Index(along, across) : Index(across, along)]; };
    const auto alongOf = [&](const Point& p) { return rows ? p.x : p.y; };
    const auto acrossOf = [&](const Point& p) { return rows ? p.y : p.x; };
    mDragActive = true;
    mMoveMatched = false;
    mDraggingRows = rows;
    mDraggingColumns = !rows;
    mDragCount = 1;
    UseDragCursor();
    mDragIndex[0] = line;
    // In practice no limit: an ordinary line can be pulled round and round. A fat piece or a lock
    // narrows the range below.
    mDragMin = -100000.0f;
    mDragMax = 100000.0f;
    mDragLockLimited = false;

    // The first fat cell met on the line brings in the second line. An anchor has its other half
    // on line + 1, and so does a part in the anchor's own line; a part whose offset crosses lines
    // has its anchor on line - 1. Dragging row 4 through a part with a y offset of -1 therefore
    // also takes row 3.
    for (int along = 0; along < kSize; ++along)
    {
        const Mopplet* piece = cell(along, line);
        if (piece == nullptr || (!piece->mFatAnchor && !piece->mFatPart))
            continue;
        int second = Wrap(line + 1);
        if (piece->mFatPart && acrossOf(piece->mAnchorOffset) != 0.0f)
            second = Wrap(line - 1);
        mDragCount = 2;
        mDragIndex[1] = second;
        // A part adds its offset to reach the anchor's position along the line. The limits then
        // keep both cells of the piece on the board, since it cannot wrap: on a line of 8 cells
        // with the anchor at 3, the drag may run from -3 to +3 cells.
        const int first = along + static_cast<int>(piece->mFatPart ? alongOf(piece->mAnchorOffset) : 0.0f);
        mDragMin = static_cast<float>(-kCell * first);
        mDragMax = static_cast<float>((kSize - first - 2) * kCell);
        break;
    }
    JoinFatLines(rows);

    for (int along = 0; along < kSize; ++along)
        for (int i = 0; i < mDragCount; ++i)
        {
            const int across = mDragIndex[i];
            const Mopplet* piece = cell(along, across);
            // A hole in either line clears the direction flag, so DragMove shifts nothing and
            // DragEnd returns before rotating.
            if (piece == nullptr)
            {
                (rows ? mDraggingRows : mDraggingColumns) = false;
                continue;
            }
            // A lock overrides the limits set above, so this loop has to come after the fat piece
            // search. The line can then only be nudged by 10 pixels. With several locks the last
            // one scanned supplies the cell that flashes.
            if (piece->mLocked)
            {
                mDragMin = -10.0f;
                mDragMax = 10.0f;
                mDragLockLimited = true;
                mLockFlashTimer = 160;
                mLockFlashCell = rows ? Point(static_cast<float>(along), static_cast<float>(across))
                                      : Point(static_cast<float>(across), static_cast<float>(along));
                mLockFlashKind = rows ? 1 : 2;
            }
        }
}

void Board::DragMove(int x, int y)
{
    if (!mDragActive || mRowsSettling || mColumnsSettling)
        return;
    UseDragCursor();
    // During a hold the pointer is put back at the position saved by the last free move. The last
    // drag point still follows the incoming coordinates, so the travel is not applied in one jump
    // when the hold ends.
    if (mCursorHold > 0)
    {
        plat::SetPointerPosition(mHeldCursor.x, mHeldCursor.y);
        mLastDragPoint = Point(static_cast<float>(x), static_cast<float>(y));
        return;
    }
    plat::PointerPosition pointer;
    if (gApp != nullptr && plat::GetPointerPosition(gApp->mWindow, pointer))
        mHeldCursor = {pointer.screenX, pointer.screenY};

    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    float dx = fx - mLastDragPoint.x;
    float dy = fy - mLastDragPoint.y;
    if (std::fabs(fx - mSparklePoint.x) > 25.0f || std::fabs(fy - mSparklePoint.y) > 25.0f)
        KillPreviewSparkles();

    // Only a change of sign along the dragged axis counts, and both moves must be nonzero: 4 then
    // -3 is a reversal, while 4, 0, -3 is not, because the zero is stored as the last step.
    const bool reversed =
        (mDraggingRows && dx != 0.0f && mLastDx != 0.0f && (dx > 0.0f) != (mLastDx > 0.0f)) ||
        (mDraggingColumns && dy != 0.0f && mLastDy != 0.0f && (dy > 0.0f) != (mLastDy > 0.0f));
    if (reversed)
    {
        mShakeCount += 1.0f;
        // The sixth reversal is the first to make the pieces dizzy, and each later one does so
        // again until the count is reset.
        if (mShakeCount > 5.0f && (mApp == nullptr || !mApp->mGlimmerjigMode))
            for (int i = 0; i < mDragCount; ++i)
                for (int k = 0; k < kSize; ++k)
                {
                    Mopplet* piece =
                        mDraggingRows ? mGrid[Index(k, mDragIndex[i])] : mGrid[Index(mDragIndex[i], k)];
                    if (piece != nullptr)
                        piece->MakeDizzy();
                }
    }
    mLastDx = dx;
    mLastDy = dy;

    // The axis may still change while the line has moved less than 25 pixels and the pointer goes
    // more than three times as far the other way: 10 against 3 switches, 9 against 3 does not.
    // After a bump against a lock the axis stays fixed until the next DragStart.
    if (!mLockBump)
    {
        if (mDraggingRows && std::fabs(dy) / 3.0f > std::fabs(dx) &&
            std::fabs(mRowOffset[mDragIndex[0]]) < 25.0f)
        {
            // The offsets must be zeroed before the new drag starts, because starting it replaces
            // mDragIndex and mDragCount and the old lines could no longer be found.
            for (int i = 0; i < mDragCount; ++i)
                mRowOffset[mDragIndex[i]] = 0.0f;
            Gadget::mPressPoint = mLastDragPoint;
            StartColumnDrag(mPressPoint.x, mPressPoint.y);
        }
        else if (mDraggingColumns && std::fabs(dx) / 3.0f > std::fabs(dy) &&
                 std::fabs(mColumnOffset[mDragIndex[0]]) < 25.0f)
        {
            for (int i = 0; i < mDragCount; ++i)
                mColumnOffset[mDragIndex[i]] = 0.0f;
            Gadget::mPressPoint = mLastDragPoint;
            StartRowDrag(mPressPoint.x, mPressPoint.y);
        }
    }

    // Read again here because the axis may have just changed; the same mouse step then already
    // moves the new line.
    const bool rows = mDraggingRows;
    if (rows || mDraggingColumns)
    {
        float* offsets = rows ? mRowOffset : mColumnOffset;
        const float a = std::trunc(rows ? dx : dy);
        bool bump = false;
        bool reachedMax = false;
        // Both lines of a fat piece get the same step and the same limits, which keeps its halves
        // together.
        for (int i = 0; i < mDragCount; ++i)
        {
            float& offset = offsets[mDragIndex[i]];
            const float before = offset;
            float value = offset + a;
            bool clamped = false;
            if (value >= mDragMax)
            {
                value = mDragMax;
                clamped = true;
                reachedMax = true;
            }
            else if (value <= mDragMin)
            {
                value = mDragMin;
                clamped = true;
            }
            offset = value;
            // A bump is reported only when the offset changes on reaching the limit, so pushing on
            // against it does not repeat the sound.
            if (clamped && offset != before)
                bump = true;
        }
        if (bump && mApp != nullptr)
        {
            if (mDragLockLimited)
            {
                mLockBump = true;
                PlaySound(mApp->mSoundLockClank);
                if (rows)
                    mShakeCount = 0.0f;
                mLockFlashTimer = 40;
            }
            else
            {
                const Point anchor = FindFatAnchor();
                if (rows)
                    StarTrail(reachedMax ? mRect.w : 0.0f, anchor.y * kCell + 25.0f, 0.0f, 1.0f);
                else
                    StarTrail(anchor.x * kCell + 25.0f, reachedMax ? mRect.h : 0.0f, 1.0f, 0.0f);
                PlaySound(mApp->mSoundMoppletBump);
            }
        }
        const int react = mAssist ? 2 : 30;
        const int sparkle = mBeginnerMoves > 0 ? 2 : 30;
        if (rows)
        {
            mRowReactTimer = react;
            mRowSparkleTimer = sparkle;
        }
        else
        {
            mColumnReactTimer = react;
            mColumnSparkleTimer = sparkle;
        }
    }
    mLastDragPoint = Point(fx, fy);
}

void Board::DragEnd(int, int)
{
    KillHint();
    KillPreviewSparkles();
    mPreviewPieces.clear();
    UseArrowCursor();
    mColumnReactTimer = 0;
    mRowReactTimer = 0;
    mColumnSparkleTimer = 0;
    mRowSparkleTimer = 0;
    if (!(mDraggingRows || mDraggingColumns) || !mDragActive || mRowsSettling || mColumnsSettling)
        return;

    mEvaluatingMove = true;
    // The grid is saved before any rotation, since EndDrag copies this backup over it when the
    // move fails.
    std::copy(std::begin(mGrid), std::end(mGrid), std::begin(mBackup));
    mLockGrace = std::max(0, SaturatingAdd(mLockGrace, -1));
    if (mGameScreen != nullptr)
        mGameScreen->PushScoreState();

    int steps = 0;
    if (mDraggingRows)
    {
        for (int i = 0; i < mDragCount; ++i)
        {
            const int row = mDragIndex[i];
            // The result is passed on to the next line, so a second line whose offset is exactly
            // zero turns as far as the first and a fat piece is not torn apart.
            steps = ReleaseSteps(mRowOffset[row], steps);
            for (int k = 0; k < std::abs(steps); ++k)
                RotateRow(steps > 0 ? 1 : -1, row);
        }
        // Testing only the moved lines is enough, because a new group must contain a cell that
        // changed. Without a full step nothing is tested, and the release goes on to the check of
        // mMoveMatched, which StartLineDrag cleared.
        if (steps != 0)
        {
            int sum = 0;
            for (int x = 0; x < kSize; ++x)
                for (int i = 0; i < mDragCount; ++i)
                    sum += TestCellMatch(x, mDragIndex[i]) ? 1 : 0;
            PopPending();
            ScoreCombination(sum);
        }
    }
    else
    {
        for (int i = 0; i < mDragCount; ++i)
        {
            const int column = mDragIndex[i];
            steps = ReleaseSteps(mColumnOffset[column], steps);
            for (int k = 0; k < std::abs(steps); ++k)
                RotateColumn(steps > 0 ? 1 : -1, column);
        }
        if (steps != 0)
        {
            int sum = 0;
            for (int y = 0; y < kSize; ++y)
                for (int i = 0; i < mDragCount; ++i)
                    sum += TestCellMatch(mDragIndex[i], y) ? 1 : 0;
            PopPending();
            ScoreCombination(sum);
        }
    }

    if (mMoveMatched)
    {
        mDragIndex[0] = 0;
        mDragIndex[1] = 0;
        // The pieces now sit in their new cells, and drawing adds the offset to the cell position.
        // An offset left at 150 after a turn of two cells would show them shifted twice.
        std::fill(std::begin(mRowOffset), std::end(mRowOffset), 0.0f);
        std::fill(std::begin(mColumnOffset), std::end(mColumnOffset), 0.0f);
        mLockFreeMoves = std::max(0, mLockFreeMoves - 1);
        mNeedRefill = true;
        mStoredHint.first.x = -1.0f;
        mIdleCount = 0;
        mMovesMade++;
        if (!mSettling)
            mBeginnerMoves--;
    }
    else
    {
        if (mGameScreen != nullptr)
            mGameScreen->DropScoreState();
        // The direction flags must still be set here: EndDrag uses them to choose which lines
        // settle.
        EndDrag(false);
        if (mApp != nullptr && !mApp->mExpert && mApp->mShowTips && mMovesMade < 3)
            ShowHintAgain();
    }
    mEvaluatingMove = false;
    mDraggingRows = false;
    mDraggingColumns = false;
}

// Puts the saved grid back whatever keep says; true only spares mNoBadMove. The offsets are left
// alone, so the pieces are drawn where the mouse left them and SettleOffsets brings them home.
void Board::EndDrag(bool keep)
{
    if (!keep && !PopupOpen() && mGameScreen != nullptr)
        mGameScreen->mNoBadMove = false;
    if (mApp != nullptr)
        PlaySound(mApp->mSoundBadMove);
    std::copy(std::begin(mBackup), std::end(mBackup), std::begin(mGrid));
    if (mDraggingRows)
        mRowsSettling = true;
    if (mDraggingColumns)
        mColumnsSettling = true;
    mEvaluatingMove = false;
    mDraggingRows = false;
    mDraggingColumns = false;
}

// Ends a drag without trying it as a move. The current, unrotated grid is copied to the backup
// first, because EndDrag restores from there and would otherwise bring back the board of an
// earlier move.
void Board::ReleaseDrag()
{
    CancelPreview();
    UseArrowCursor();
    if ((mDraggingRows || mDraggingColumns) && mDragActive && !mRowsSettling && !mColumnsSettling)
    {
        std::copy(std::begin(mGrid), std::end(mGrid), std::begin(mBackup));
        mEvaluatingMove = true;
        EndDrag(true);
        mEvaluatingMove = false;
        mDraggingRows = false;
        mDraggingColumns = false;
    }
}

// Each call takes a tenth off the offsets of the settling lines and snaps to zero once less than
// one pixel is left. An offset of 100 takes 44 calls. Until the flag clears, DragStart, DragMove
// and DragEnd do nothing with the lines.
void Board::SettleOffsets()
{
    for (int kind = 0; kind < 2; ++kind)
    {
        bool& settling = kind == 0 ? mRowsSettling : mColumnsSettling;
        if (!settling)
            continue;
        float* offsets = kind == 0 ? mRowOffset : mColumnOffset;
        for (int i = 0; i < mDragCount; ++i)
        {
            float& offset = offsets[mDragIndex[i]];
            offset *= 0.9f;
            if (std::trunc(offset) == 0.0f)
            {
                offset = 0.0f;
                settling = false;
            }
        }
    }
}

void Board::RotateRow(int steps, int row)
{
    // The line is copied first because writing in place would overwrite pieces not yet moved. One
    // step turns A, B, C into C, A, B, and a negative step turns it the other way.
    Mopplet* line[kSize];
    for (int c = 0; c < kSize; ++c)
        line[c] = mGrid[Index(c, row)];
    for (int c = 0; c < kSize; ++c)
        mGrid[Index(Wrap(c + steps), row)] = line[c];
}

// The same rotation down a column: positive steps move pieces towards higher rows, and the last
// one wraps to the top.
void Board::RotateColumn(int steps, int column)
{
    Mopplet* line[kSize];
    for (int r = 0; r < kSize; ++r)
        line[r] = mGrid[Index(column, r)];
    for (int r = 0; r < kSize; ++r)
        mGrid[Index(column, Wrap(r + steps))] = line[r];
}

bool Board::IsRowDragged(int row) const
{
    // The search stops at mDragCount, since the second index may be left over from an earlier
    // two-line drag.
    return mDraggingRows && std::find(mDragIndex, mDragIndex + mDragCount, row) != mDragIndex + mDragCount;
}

bool Board::IsColumnDragged(int column) const
{
    return mDraggingColumns &&
           std::find(mDragIndex, mDragIndex + mDragCount, column) != mDragIndex + mDragCount;
}

void Board::JoinFatLines(bool) {}

void Board::FreezeInput()
{
    // The piece is told to stop before the pointer to it is dropped; afterwards it could not be
    // reached from here.
    if (mStaringPiece != nullptr)
        mStaringPiece->StopStaring();
    mStaringPiece = nullptr;
    mInputFrozen = true;
}

void Board::UnfreezeInput()
{
    // With mGlimmerjigMode on, the call has no effect and input stays frozen.
    if (mApp == nullptr || !mApp->mGlimmerjigMode)
        mInputFrozen = false;
}
