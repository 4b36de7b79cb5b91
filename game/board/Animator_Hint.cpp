/*
 * Draws a move between two cells as a circle, an arrow and bars, with two labels beside them. The
 * constructor reduces the move to an arrow frame and a unit step and places the labels once;
 * Update just fades these in. Draw runs DrawMarker twice, first shifted in black and then in the
 * blink colour, so DrawMarker sets no colour itself and has to allow for the shifted drawing
 * offset.
 */
#include "game/board/Animator_Hint.h"

#include "engine/base/Random.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Sprite.h"
#include "game/GameApp.h"
#include "game/board/Animator.h"
#include "game/board/Board.h"
#include "game/screens/GameInterface.h"

#include <algorithm>
#include <cmath>

// With wraps set the arrow points against the line between the cells: a target further right is
// reached by leaving on the left, frame 3. Equal cells match no test and keep -1.
Animator_Hint::Animator_Hint(GameApp* app, Point from, Point to, bool wraps)
    : mApp(app), mFrom(from), mTo(to), mWraps(wraps)
{
    mTypeName = animator::kHint;
    mDirection = -1;
    if (!wraps)
    {
        if (to.y < from.y)
            mDirection = 0;
        if (to.x > from.x)
            mDirection = 1;
        if (to.y > from.y)
            mDirection = 2;
        if (to.x < from.x)
            mDirection = 3;
    }
    else
    {
        // The piece leaves the board the other way and comes back at the far edge.
        if (to.y > from.y)
            mDirection = 0;
        if (to.x < from.x)
            mDirection = 1;
        if (to.y < from.y)
            mDirection = 2;
        if (to.x > from.x)
            mDirection = 3;
    }
    Point step(to.x - from.x, to.y - from.y);
    step.SetLength(1.0f);
    // Rounding gives exact -1, 0 or 1, which DrawMarker's equality tests rely on.
    mStep = Point(std::round(step.x), std::round(step.y));

    mBlink.mPeriod = 50;
    mLabelsShown = true;
    // At 0.04 a tick the first label starts to show after 250 ticks and the second after 375; the
    // values below make that 75 and 250.
    mDragFromAlpha = -10.0f;
    mDragToAlpha = -15.0f;
    if (app != nullptr && app->mGameScreen != nullptr && app->mGameScreen->mBoard != nullptr &&
        app->mGameScreen->mBoard->mTestId <= 1)
    {
        // A fresh game shows the labels sooner.
        mDragFromAlpha = -3.0f;
        mDragToAlpha = -10.0f;
    }
    PlaceLabels();
}

Animator_Hint::~Animator_Hint() = default;

// The labels go beside the line of the move: above and below a row, left and right of a column.
// mStep must be set before this runs.
void Animator_Hint::PlaceLabels()
{
    const Sprite* dragFrom = mApp != nullptr ? &mApp->mDragFrom : nullptr;
    const Sprite* dragTo = mApp != nullptr ? &mApp->mDragTo : nullptr;
    const int fromW = dragFrom != nullptr ? dragFrom->mWidth / 2 : 0;
    const int fromH = dragFrom != nullptr ? dragFrom->mHeight / 2 : 0;
    const int toW = dragTo != nullptr ? dragTo->mWidth / 2 : 0;
    const int toH = dragTo != nullptr ? dragTo->mHeight / 2 : 0;
    if (mStep.x != 0.0f)
    {
        // For a cell at y = 90 the label would sit at 0, so it moves by 180 to 90 below the cell.
        mDragFromPosition = Point(mFrom.x, mFrom.y - 90.0f);
        mDragToPosition = Point(mTo.x, mTo.y + 45.0f);
        // Below the row instead of off the top; above the row instead of off the bottom.
        if (mDragFromPosition.y - static_cast<float>(fromH) < 5.0f)
            mDragFromPosition.y += 180.0f;
        if (mDragToPosition.y + static_cast<float>(toH) > 590.0f)
            mDragToPosition.y -= 90.0f;
    }
    if (mStep.y != 0.0f)
    {
        const float s = gRandom.Get(2) != 0 ? -1.0f : 1.0f;
        mDragFromPosition = Point(mFrom.x + 90.0f * s, mFrom.y);
        mDragToPosition = Point(mTo.x - 90.0f * s, mTo.y);
        float boardX = static_cast<float>(Board::kLeft);
        if (mApp != nullptr && mApp->mGameScreen != nullptr && mApp->mGameScreen->mBoard != nullptr)
            boardX = mApp->mGameScreen->mBoard->mRect.x;
        // A label lies 90 from its cell, so a shift of 180 mirrors it to the other side. The
        // right-edge test comes second and sees the already shifted label.
        const auto keepOnScreen = [boardX](Point& label, int halfWidth)
        {
            const float w = static_cast<float>(halfWidth);
            if (label.x - w < boardX)
                label.x += 180.0f;
            if (label.x + w > 790.0f)
                label.x -= 180.0f;
        };
        keepOnScreen(mDragFromPosition, fromW);
        keepOnScreen(mDragToPosition, toW);
    }
}

void Animator_Hint::Update()
{
    mDragFromAlpha = std::min(mDragFromAlpha + 0.04f, 1.0f);
    mDragToAlpha = std::min(mDragToAlpha + 0.04f, 1.0f);
}

void Animator_Hint::Draw()
{
    // mBig is no constructor argument, so the stretch waits for a draw. The labels keep the places
    // worked out from the unstretched end.
    if (mBig)
    {
        Point d(mTo.x - mFrom.x, mTo.y - mFrom.y);
        if (d.Length() <= 115.0f)
        {
            // Written once: the stretched end replaces the old one.
            d.SetLength(140.0f);
            mTo = Point(mFrom.x + d.x, mFrom.y + d.y);
        }
    }
    gGraphics.mOffsetX += 4.0f;
    gGraphics.mOffsetY += 4.0f;
    gGraphics.SetColor(0.0f, 0.0f, 0.0f, 1.0f);
    DrawMarker();
    gGraphics.mOffsetX -= 4.0f;
    gGraphics.mOffsetY -= 4.0f;

    // A paused hint stays red instead of blinking.
    if (!mBlink.mState && !IsPaused())
        gGraphics.SetColor(1.0f, 1.0f, 0.0f, 1.0f);
    else
        gGraphics.SetColor(1.0f, 0.0f, 0.0f, 1.0f);
    DrawMarker();

    if (mLabelsShown && mApp != nullptr && !mApp->mGlimmerjigMode)
    {
        gGraphics.SetColor(1.0f, 1.0f, 1.0f, std::max(mDragFromAlpha, 0.0f));
        mApp->mDragFrom.DrawCentered(mDragFromPosition);
        gGraphics.SetColor(1.0f, 1.0f, 1.0f, std::max(mDragToAlpha, 0.0f));
        mApp->mDragTo.DrawCentered(mDragToPosition);
    }
}

// Both ends get 5 more pixels: Bar(364, 388) fills 359 to 393.
void Animator_Hint::Bar(float a, float b) const
{
    if (mStep.x != 0.0f)
        gGraphics.FillRect(a - 5.0f, mFrom.y - 9.0f, b - a + 10.0f, 20.0f);
    else
        gGraphics.FillRect(mFrom.x - 9.0f, a - 5.0f, 20.0f, b - a + 10.0f);
}

void Animator_Hint::DrawMarker()
{
    if (mApp == nullptr)
        return;
    (mBig ? mApp->mHintCircleBig : mApp->mHintCircle).DrawCentered(mFrom);
    if (mDirection == -1)
        return;
    if (Sprite* arrow = mApp->mHintArrow.GetFrame(mDirection))
        arrow->DrawCentered(mTo);

    // Bars start 64 from the circle's centre, or 109 for the big circle, and stop 32 short of the
    // arrow's.
    const float big = mBig ? 45.0f : 0.0f;
    if (!mWraps)
    {
        if (mStep.x == 1.0f)
            Bar(mFrom.x + 64.0f + big, mTo.x - 32.0f);
        else if (mStep.x == -1.0f)
            Bar(mTo.x + 32.0f, mFrom.x - 64.0f - big);
        else if (mStep.y == 1.0f)
            Bar(mFrom.y + 64.0f + big, mTo.y - 32.0f);
        else if (mStep.y == -1.0f)
            Bar(mTo.y + 32.0f, mFrom.y - 64.0f - big);
        return;
    }

    // The shadow pass has offsets 4 higher, so subtracting them keeps the bars' outer ends on the
    // same screen edge: 252 drawn at offset 4 lands on 256.
    const float ox = gGraphics.mOffsetX;
    const float oy = gGraphics.mOffsetY;
    // The board's left and top edges in the current drawing space (256: the board's edge plus one).
    const float left = 256.0f - ox;
    const float top = 57.0f - oy;
    gGraphics.PushClipRect();
    gGraphics.SetClipRect(256.0f - std::trunc(ox), 57.0f - std::trunc(oy), 480.0f, 480.0f);
    if (mStep.x == 1.0f)
    {
        // The target is on the right but the piece leaves on the left. 800 lies beyond the clip's
        // right edge, 736 at offset 0, so the clip ends the bar at the board.
        Bar(left, mFrom.x - 64.0f - big);
        Bar(mTo.x + 32.0f, 800.0f);
    }
    else if (mStep.x == -1.0f)
    {
        Bar(left, mTo.x - 32.0f);
        Bar(mFrom.x + 64.0f + big, 800.0f);
    }
    else if (mStep.y == 1.0f)
    {
        Bar(top, mFrom.y - 64.0f - big);
        Bar(mTo.y + 32.0f, 800.0f);
    }
    else if (mStep.y == -1.0f)
    {
        Bar(top, mTo.y - 32.0f);
        Bar(mFrom.y + 64.0f + big, 800.0f);
    }
    gGraphics.PopClipRect();
}
