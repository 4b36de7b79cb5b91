// Drawing: the lock flash or the drag highlight, the halos, the pieces at every draw position (a piece of
// a line that wraps is drawn at both ends), the level doors, the frame and the scramble panel; the lock
// layer drawn again above the neighbouring pieces.
#include "engine/Matrix.h"
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/board/Board.h"
#include "game/board/Mopplet.h"
#include "game/screens/GameInterface.h"

#include <algorithm>
#include <cmath>

static const char kSite[] = "BoardDraw";

void Board::BuildDrawPositions()
{
    LIST_LOOP(Mopplet, piece, mPieces.mList, kSite, 0)
    {
        piece->ClearDrawPositions();
    }
    const bool rows = mDraggingRows || mRowsSettling;
    const bool columns = mDraggingColumns || mColumnsSettling;
    if (!rows && !columns)
    {
        for (int x = -1; x < kSize; ++x)
            for (int y = -1; y < kSize; ++y)
                AddDrawPosition(x, y);
    }
    else if (rows)
    {
        for (int y = -1; y < kSize; ++y)
        {
            const int q = static_cast<int>(std::trunc(mRowOffset[Wrap(y)])) / -kCell;
            for (int x = q - 1; x <= q + kSize; ++x)
                AddDrawPosition(x, y);
        }
    }
    else
    {
        for (int x = -1; x < kSize; ++x)
        {
            const int q = static_cast<int>(std::trunc(mColumnOffset[Wrap(x)])) / -kCell;
            for (int y = q - 1; y <= q + kSize; ++y)
                AddDrawPosition(x, y);
        }
    }
    for (const FallingPiece& record : mFalling)
        record.piece->AddDrawPosition(Point(record.x, record.y));
}

void Board::Draw()
{
    if (mSettling)
        return;

    if (mDoorGap != 0.0f)
    {
        const bool flashShows = mLockFlashTimer != 0 && mLockFlashTimer % 40 > 20;
        if (flashShows)
        {
            gGraphics.PushColor();
            gGraphics.PushClipRect();
            gGraphics.ResetClipRect();
            gGraphics.SetColor(0.5f, 0.0f, 0.0f, 1.0f);
            if (mLockBump)
            {
                if (mLockFlashKind == 2)
                    gGraphics.FillRect(mLockFlashCell.x * kCell + 10.0f, -25.0f, 60.0f, mRect.h + 50.0f);
                else if (mLockFlashKind == 1)
                    gGraphics.FillRect(-25.0f, mLockFlashCell.y * kCell + 10.0f, mRect.w + 50.0f, 60.0f);
            }
            gGraphics.PopClipRect();
            gGraphics.PopColor();
        }
        else if (mLockFlashTimer == 0)
        {
            const bool columns = mDraggingColumns && mScrambler == nullptr;
            const bool rows =
                mDraggingRows && (mGameScreen == nullptr || mGameScreen->mNoMovesPopup == nullptr);
            if ((columns || rows) && mApp != nullptr)
            {
                // The dragged lines lie side by side: one fat piece's two, or the run its fat pieces join.
                const int n = std::clamp(mDragCount, 1, kSize);
                int first = mDragIndex[0];
                for (int i = 1; i < n; ++i)
                    first = std::min(first, mDragIndex[i]);
                const float p = static_cast<float>(first * kCell);
                const float offset =
                    columns ? mColumnOffset[Wrap(mDragIndex[0])] : mRowOffset[Wrap(mDragIndex[0])];
                float a = std::min(std::fabs(offset), 400.0f) * 0.004f;
                if (columns && a > 0.65f)
                    a = 0.65f;
                // Rows take the column's cap above their own threshold, as the game always did.
                if (rows && a > 0.55f)
                    a = 0.65f;
                const float along = p + static_cast<float>((n * kCell - 20) / 2) + 10.0f;
                gGraphics.PushColor();
                gGraphics.PushClipRect();
                gGraphics.ResetClipRect();
                gGraphics.SetColor(1.0f, 1.0f, 1.0f, a);
                Matrix m;
                if (columns)
                {
                    m.Scale(static_cast<float>(n), 1.0f, 1.0f);
                    m.Translate(along, mRect.h / 2.0f, 0.0f);
                }
                else
                {
                    m.Rotate(90.0f);
                    m.Scale(1.0f, static_cast<float>(n), 1.0f);
                    m.Translate(mRect.w / 2.0f, along, 0.0f);
                }
                mApp->mDragRainbow.DrawTransformed(m);
                gGraphics.PopClipRect();
                gGraphics.PopColor();
            }
        }
        mUnderEffects.DrawAll();
        BuildDrawPositions();
        mPieces.DrawAll();
    }

    if (mApp == nullptr)
        return;
    gGraphics.ResetColor();
    if (mDoorGap != kDoorsOpen)
    {
        mApp->mLevelupDoors[0].Draw(-8.0f, -mDoorGap - 7.0f);
        mApp->mLevelupDoors[1].Draw(-8.0f, mDoorGap + 247.0f);
    }
    gGraphics.ResetClipRect();
    mApp->mBorder.Draw(229.0f - kLeft, 29.0f - kTop);

    if (!mApp->mZenMode && !mApp->mRaruduMode && !mApp->mGlimmerjigMode)
    {
        const float offsetX = gGraphics.mOffsetX;
        const float offsetY = gGraphics.mOffsetY;
        gGraphics.mOffsetX = 0.0f;
        gGraphics.mOffsetY = 0.0f;
        mApp->mScrambles.Draw(497.0f, 0.0f);
        const int shown = mGameScreen != nullptr ? mGameScreen->mScramblesShown : 0;
        static const float kStarX[3] = {675.0f, 711.0f, 747.0f};
        for (int i = 0; i < 3; ++i)
            if (shown > i)
                mApp->mScrambleStar.Draw(kStarX[i], 0.0f);
        mApp->mLevelStar.Draw(627.0f, 535.0f);
        if (mGameScreen != nullptr)
            mGameScreen->mLevelNumber.DrawCentered(731.0f, 573.0f);
        gGraphics.mOffsetX = offsetX;
        gGraphics.mOffsetY = offsetY;
    }
    gGraphics.ResetColor();
}

void Board::DrawOverlay()
{
    gGraphics.ResetClipRect();
    bool pushed = false;
    if (mDoorGap != kDoorsOpen)
    {
        gGraphics.PushClipRect();
        pushed = true;
        const float top = std::trunc(254.0f - (mDoorGap + 7.0f));
        const float height = std::trunc(mDoorGap + 247.0f - (254.0f - (mDoorGap + 7.0f)));
        gGraphics.SetClipRect(0.0f, top, 800.0f, height);
    }
    const bool flashShows = mLockFlashTimer % 40 > 20 && mLockBump;
    LIST_LOOP(Mopplet, piece, mPieces.mList, kSite, 1)
    {
        if (flashShows)
        {
            const Point cell = CellOf(piece);
            if ((mLockFlashKind == 1 && cell.y == mLockFlashCell.y && cell.y >= 0.0f) ||
                (mLockFlashKind == 2 && cell.x == mLockFlashCell.x && cell.x >= 0.0f))
                gGraphics.SetColor(1.0f, 0.0f, 0.0f, 1.0f);
        }
        piece->DrawLock();
        gGraphics.ResetColor();
    }
    if (pushed)
        gGraphics.PopClipRect();
}
