// The move preview while a line is held still near a whole-cell position: the pieces the move would pop
// jiggle and raise their faces, and in beginner assistance the line clicks into place and the cursor is
// held there a moment. The grid itself never changes; the preview looks at a rotated copy.
#include "engine/Sound.h"
#include "game/GameApp.h"
#include "game/GameInterface.h"
#include "game/board/Board.h"
#include "game/board/Mopplet.h"

#include <algorithm>
#include <cmath>

static const char kSite[] = "BoardPreview";

namespace
{

int ReleaseSteps(float offset, int previous)
{
    const int d = static_cast<int>(std::trunc(offset));
    if (offset > 0.0f)
        return (d + 40) / Board::kCell;
    if (offset < 0.0f)
        return (d - 40) / Board::kCell;
    return previous;
}

} // namespace

void Board::PreviewRows(bool sparkle)
{
    if (mDraggingRows)
        PreviewLines(true, sparkle);
}

void Board::PreviewColumns(bool sparkle)
{
    if (mDraggingColumns)
        PreviewLines(false, sparkle);
}

void Board::PreviewLines(bool rows, bool sparkle)
{
    const float w = mAssist ? 15.0f : 30.0f;
    float* offsets = rows ? mRowOffset : mColumnOffset;
    const float o = offsets[mDragIndex[0]];
    const float d = std::fabs(static_cast<float>(static_cast<int>(std::trunc(o)) / kCell * kCell) - o);
    if (w < d && d < static_cast<float>(kCell) - w)
        return;

    std::copy(std::begin(mGrid), std::end(mGrid), std::begin(mBackup));
    int steps = 0;
    for (int i = 0; i < mDragCount; ++i)
    {
        const int line = mDragIndex[i];
        steps = ReleaseSteps(offsets[line], steps);
        for (int k = 0; k < std::abs(steps); ++k)
        {
            if (rows)
                RotateRow(steps > 0 ? 1 : -1, line);
            else
                RotateColumn(steps > 0 ? 1 : -1, line);
        }
    }

    mPreviewPieces.clear();
    mPreviewCells.clear();
    FindMatches(&mPreviewCells, false);
    for (const Point& c : mPreviewCells)
    {
        Mopplet* p = mGrid[Index(static_cast<int>(c.x), static_cast<int>(c.y))];
        if (p != nullptr)
            mPreviewPieces.push_back(p);
    }

    auto previewed = [this](const Mopplet* p)
    { return std::find(mPreviewPieces.begin(), mPreviewPieces.end(), p) != mPreviewPieces.end(); };
    if (sparkle)
    {
        bool marked = false;
        LIST_LOOP(Mopplet, piece, mPieces.mList, kSite, 0)
        {
            if (!previewed(piece))
                piece->mMark = 0.0f;
        }
        for (Mopplet* p : mPreviewPieces)
            if (p->mMark == 0.0f)
            {
                p->mMark = 10.0f;
                marked = true;
            }
        if (marked)
            PreviewSparkle();
    }
    else if (std::any_of(mPreviewPieces.begin(), mPreviewPieces.end(),
                         [](const Mopplet* p) { return p->mRaise == 0.0f; }))
        PreviewReact();

    mPreviewCells.clear();
    std::copy(std::begin(mBackup), std::end(mBackup), std::begin(mGrid));
}

void Board::PreviewReact()
{
    if (mApp == nullptr || mApp->mGlimmerjigMode || mApp->mRaruduMode)
        return;
    for (Mopplet* p : mPreviewPieces)
        if (mPieces.Holds(p))
        {
            p->mJiggle = 1.0f;
            p->ResetIdleTimer();
        }
    PlaySound(mApp->mSoundMoppled);
}

void Board::PreviewSparkle()
{
    mSparklePoint = mLastDragPoint;
    mCursorHold = 0;
    if (mAssist)
    {
        const bool trophies = mGameScreen != nullptr && mGameScreen->mTrophiesAllowed;
        mCursorHold = (!trophies && mBeginnerMoves > 0) ? 40 : 2;
    }
    if (mPreviewPieces.empty())
        return;
    // The line clicks into the whole cell; the sparkles round the outline are effects of the game screen.
    float* offsets = mDraggingRows ? mRowOffset : mColumnOffset;
    for (int i = 0; i < mDragCount; ++i)
    {
        float& o = offsets[mDragIndex[i]];
        o = std::round(o / static_cast<float>(kCell)) * static_cast<float>(kCell);
    }
}

void Board::KillPreviewSparkles()
{
    if (mGameScreen == nullptr)
        return;
    LIST_LOOP(Object, effect, mGameScreen->mEffects.mList, kSite, 1)
    {
        if (effect->mTag == 1002)
            effect->Kill();
    }
}
