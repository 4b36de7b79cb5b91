// Drawing: the lock flash or the drag highlight, the halos, the pieces at every draw position (a piece of
// a line that wraps is drawn at both ends), the level doors, the frame and the scramble panel; the lock
// layer drawn again above the neighbouring pieces.
#include "engine/base/Matrix.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Texture.h"
#include "game/GameApp.h"
#include "game/board/Board.h"
#include "game/board/Mopplet.h"
#include "game/screens/GameInterface.h"
#include "platform/Display.h"

#include <algorithm>
#include <cmath>
#include <vector>

static const char kSite[] = "BoardDraw";

void Board::AddDrawPosition(int x, int y)
{
    const int wx = Wrap(x);
    const int wy = Wrap(y);
    Mopplet* piece = mGrid[Index(wx, wy)];
    if (piece == nullptr)
        return;
    piece->AddDrawPosition(Point(static_cast<float>(x * kCell) + mRowOffset[wy],
                                 static_cast<float>(y * kCell) + mColumnOffset[wx]));
}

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

namespace
{

bool AllClear(const uint8_t* alpha, int pitch, int left, int top, int right, int bottom)
{
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (alpha[static_cast<size_t>(y) * static_cast<size_t>(pitch) + static_cast<size_t>(x)] != 0)
                return false;
    return true;
}

// The largest clear rectangle around the picture's centre that the clear cross through it allows, its
// corners pulled in until it is clear all over (a rounded inside); empty when the centre is not clear. Read
// from the texels the renderer samples (a bound texture stays locked, so not through its alpha map).
Board::ClearInside FindClearInside(Sprite& picture)
{
    Board::ClearInside inside;
    Texture* texture = picture.mTexture;
    if (texture == nullptr || picture.mTiles.mCount > 0 || texture->mSurface == nullptr ||
        texture->mDesc.bitCount != 32)
        return inside;
    inside.surface = texture->mSurface;
    const int sw = texture->mDesc.width;
    const int sh = texture->mDesc.height;
    const int x0 = static_cast<int>(static_cast<float>(sw) * picture.mUV.x);
    const int y0 = static_cast<int>(static_cast<float>(sh) * picture.mUV.y);
    const int w = static_cast<int>(picture.mUV.w * static_cast<float>(sw)) - x0;
    const int h = static_cast<int>(picture.mUV.h * static_cast<float>(sh)) - y0;
    if (x0 < 0 || y0 < 0 || w < 3 || h < 3 || x0 + w > sw || y0 + h > sh)
        return inside;
    std::vector<uint8_t> alpha(static_cast<size_t>(w) * static_cast<size_t>(h), 255);
    const size_t pitch = static_cast<size_t>(texture->mDesc.pitch);
    if (texture->mSurface->Inspect(
            [&](const uint8_t* pixels)
            {
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        alpha[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
                            pixels[static_cast<size_t>(y0 + y) * pitch + static_cast<size_t>(x0 + x) * 4 + 3];
            }) != plat::DD_OK)
        return inside;
    const uint8_t* a = alpha.data();
    const int cx = w / 2;
    const int cy = h / 2;
    auto at = [&](int x, int y)
    { return a[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]; };
    if (at(cx, cy) != 0)
        return inside;
    int left = cx;
    int right = cx + 1;
    int top = cy;
    int bottom = cy + 1;
    while (left > 0 && at(left - 1, cy) == 0)
        --left;
    while (right < w && at(right, cy) == 0)
        ++right;
    while (top > 0 && at(cx, top - 1) == 0)
        --top;
    while (bottom < h && at(cx, bottom) == 0)
        ++bottom;
    for (int k = 0; 2 * k < right - left && 2 * k < bottom - top; ++k)
        if (AllClear(a, w, left + k, top + k, right - k, bottom - k))
        {
            inside.left = left + k;
            inside.top = top + k;
            inside.right = right - k;
            inside.bottom = bottom - k;
            break;
        }
    return inside;
}

// A display pixel edge on the grid where logical and display coordinates are both whole (every fifth
// logical pixel at 640 x 480), as a logical coordinate.
float GridEdge(float display, bool up)
{
    const float cell = 4.0f;
    const float n = up ? std::ceil(display / cell) : std::floor(display / cell);
    return n * 5.0f;
}

} // namespace

void Board::DrawBorder(float x, float y)
{
    Sprite& border = mApp->mBorder;
    // In safe mode the pieces under the frame's clear inside would be read and written again for nothing:
    // the frame is drawn as the four bands around it. The bands meet on whole display pixels and leave a
    // margin of clear texels, so every pixel is drawn once. The clipped triangles step their texture
    // coordinates from other corners, so a pixel whose sample lies on a texel edge may take the texel
    // beside it (one step of colour at a few pixels of the frame's gradient).
    const bool grid = gGraphics.ScaleX() == 0.8f && gGraphics.ScaleY() == 0.8f;
    const float ax = gGraphics.mOffsetX + x;
    const float ay = gGraphics.mOffsetY + y;
    const bool whole = ax == std::trunc(ax) && ay == std::trunc(ay) &&
                       gGraphics.mOffsetX == std::trunc(gGraphics.mOffsetX) &&
                       gGraphics.mOffsetY == std::trunc(gGraphics.mOffsetY);
    if (!mBorderInBands || !gGraphics.mSafeMode || !grid || !whole || !border.IsReady())
    {
        border.Draw(x, y);
        return;
    }
    // The picture's texels never change while its surface lives.
    if (border.mTexture == nullptr || mBorderInside.surface != border.mTexture->mSurface)
        mBorderInside = FindClearInside(border);
    const ClearInside& c = mBorderInside;
    const float margin = 2.0f;
    const float left = GridEdge(ax * gGraphics.ScaleX() + static_cast<float>(c.left) + margin, true);
    const float right = GridEdge(ax * gGraphics.ScaleX() + static_cast<float>(c.right) - margin, false);
    const float top = GridEdge(ay * gGraphics.ScaleY() + static_cast<float>(c.top) + margin, true);
    const float bottom = GridEdge(ay * gGraphics.ScaleY() + static_cast<float>(c.bottom) - margin, false);
    float cx = 0.0f;
    float cy = 0.0f;
    float cw = 0.0f;
    float ch = 0.0f;
    gGraphics.GetClipRect(cx, cy, cw, ch);
    if (!(right > left && bottom > top) || cx != 0.0f || cy != 0.0f)
    {
        border.Draw(x, y);
        return;
    }
    // The bands in screen coordinates; the clip takes them from the drawing offset.
    const Rect bands[4] = {Rect(0.0f, 0.0f, cw, top), Rect(0.0f, bottom, cw, ch - bottom),
                           Rect(0.0f, top, left, bottom - top), Rect(right, top, cw - right, bottom - top)};
    const float ox = gGraphics.mOffsetX;
    const float oy = gGraphics.mOffsetY;
    for (const Rect& band : bands)
    {
        gGraphics.SetClipRect(band.x - ox, band.y - oy, band.w, band.h);
        border.Draw(x, y);
    }
    gGraphics.SetClipRect(cx - ox, cy - oy, cw, ch);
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
    DrawBorder(229.0f - kLeft, 29.0f - kTop);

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
