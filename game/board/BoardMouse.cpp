// The mouse at play with the pieces besides dragging: the piece under the pointer notices it, pressing one
// piece again and again provokes ever stronger reactions, a right click squishes it, and a pointer left
// still over the board is stared at and then pushed away.
#include "engine/App.h"
#include "engine/audio/Sound.h"
#include "engine/base/Math.h"
#include "engine/base/Random.h"
#include "game/GameApp.h"
#include "game/board/Board.h"
#include "game/board/Mopplet.h"
#include "game/screens/GameInterface.h"
#include "platform/Window.h"

#include <cmath>

namespace
{

constexpr int kStareTicks = 700;
constexpr int kPushTicks = 1100;
constexpr int kWindowCheck = 50;
constexpr float kPushSpeed = 12.0f;
constexpr float kPushSlowing = 0.95f;

// A poke count's reaction: -1 when the count has none, else whether it started.
int React(Mopplet& piece, int count)
{
    if (piece.mFatAnchor)
    {
        switch (count)
        {
        case 1:
        case 2:
            return piece.StartFatFlinch() ? 1 : 0;
        case 5:
        case 9:
            return piece.StartHurk() ? 1 : 0;
        case 7:
            return piece.StartBigHurk() ? 1 : 0;
        case 10:
            return piece.StartSweetRelief() ? 1 : 0;
        default:
            return -1;
        }
    }
    switch (count)
    {
    case 1:
    case 2:
        return piece.Flinch() ? 1 : 0;
    case 3:
        return piece.StartOggle() ? 1 : 0;
    case 5:
        return piece.StartCough() ? 1 : 0;
    case 7:
        return piece.StartSmallSneeze() ? 1 : 0;
    case 9:
        return piece.StartHugeSneeze() ? 1 : 0;
    default:
        return -1;
    }
}

} // namespace

Mopplet* Board::ReactingPiece(int x, int y) const
{
    if (x < 0 || y < 0 || x >= kSize || y >= kSize)
        return nullptr;
    Mopplet* piece = PieceAt(x, y);
    if (piece == nullptr || !piece->mFatPart)
        return piece;
    // Its own anchor, not the board's first one: the Vaze Rarudu board holds several fat pieces.
    const int ax = x + static_cast<int>(piece->mAnchorOffset.x);
    const int ay = y + static_cast<int>(piece->mAnchorOffset.y);
    if (ax < 0 || ay < 0 || ax >= kSize || ay >= kSize)
        return nullptr;
    Mopplet* anchor = PieceAt(ax, ay);
    return anchor != nullptr && anchor->mFatAnchor ? anchor : nullptr;
}

void Board::ButtonDown(int x, int y, int button)
{
    // Kept even while cells are empty: a press made while pieces fall may still start a drag once they
    // have landed, and a drag that turns restarts here.
    if (button == kButtonLeft)
        mPressPoint = {x, y};
    if (HasEmptyCell())
        return;

    if (button == kButtonRight)
    {
        if (mDraggingRows || mDraggingColumns || mInputFrozen || mGameScreen == nullptr)
            return;
        float cell[2];
        mGameScreen->GetPieceUnderMouse(cell);
        Mopplet* piece = ReactingPiece(static_cast<int>(cell[0]), static_cast<int>(cell[1]));
        if (piece == nullptr || piece->mLocked)
            return;
        if (mApp != nullptr)
        {
            if (piece->mFatAnchor)
                mApp->mSoundPokeBoredom.PlayAtRate(0.75f, 1.0f);
            else
                mApp->mSoundPokeBoredom.PlayAtPitch(
                    2.0 * static_cast<double>(x) / kCell + 0.5 * static_cast<double>(y) / kCell, 1.0f);
        }
        piece->ResetIdleTimer();
        piece->mEyesShut = true;
        piece->mEyesShutTicks = 50;
        piece->mMoveDown = 20.0f;
        piece->mJiggle = 1.5f;
        mHoverPiece = nullptr;
        return;
    }

    if (button != kButtonLeft || mInputFrozen || (mApp != nullptr && mApp->mGlimmerjigMode))
        return;
    Mopplet* previous = mPokedPiece;
    Mopplet* piece = nullptr;
    if (x >= 0 && y >= 0)
        piece = ReactingPiece(x / kCell, y / kCell);
    mPokedPiece = piece;
    if (piece != nullptr)
        piece->ResetIdleTimer();
    if (piece == nullptr || piece != previous)
    {
        mPokeCount = 0;
        return;
    }
    if (!piece->mFatAnchor && (piece->mLocked || piece->mSuper || piece->mColor == 8))
        return;
    // A refused reaction keeps the count, so the same one is tried at the next press.
    if (React(*piece, mPokeCount) != 0)
        mPokeCount++;
}

void Board::MouseMove(int x, int y)
{
    if (mGameScreen != nullptr && mGameScreen->mPauseCount != 0)
        return;
    if (x < 0 || y < 0)
        return;
    if (Mopplet* piece = ReactingPiece(x / kCell, y / kCell))
        SetHoverPiece(piece);
}

void Board::MouseLeave()
{
    SetHoverPiece(nullptr);
}

void Board::SetHoverPiece(Mopplet* piece)
{
    // The idle prompt's piece rolls its eyes and does not turn to the mouse; leaving always forgets.
    if (piece == nullptr || piece != mHintPiece)
        mHoverPiece = piece;
    if (mHoverPiece != nullptr)
        mHoverPiece->ResetIdleTimer();
}

void Board::PushCursor()
{
    const int dx = static_cast<int>(std::trunc(mCursorPushSpeed.x));
    const int dy = static_cast<int>(std::trunc(mCursorPushSpeed.y));
    plat::PointerPosition pointer;
    if (gApp != nullptr && plat::GetPointerPosition(gApp->mWindow, pointer))
        plat::SetPointerPosition(pointer.screenX + dx, pointer.screenY + dy);
    mCursorPushSpeed.x *= kPushSlowing;
    mCursorPushSpeed.y *= kPushSlowing;
    if (std::trunc(mCursorPushSpeed.x) == 0.0f && std::trunc(mCursorPushSpeed.y) == 0.0f)
        mCursorPush = false;
}

void Board::UpdateIdleMouse()
{
    if (mDraggingRows || mDraggingColumns || gApp == nullptr || gApp->IsMouseDown() || mInputFrozen ||
        PopupOpen() || (mApp != nullptr && mApp->mGameOverScreen != nullptr))
        return;
    mMouseIdle++;
    auto stopStaring = [this]()
    {
        if (mStaringPiece != nullptr)
            mStaringPiece->StopStaring();
        mStaringPiece = nullptr;
    };
    const Point mouse = gApp->mMouse;
    if (mouse.x == mMouseSeen.x && mouse.y == mMouseSeen.y)
    {
        if (mMouseIdle % kWindowCheck == 0 && !plat::IsPointerOverWindow(gApp->mWindow))
        {
            mMouseIdle = 0;
            stopStaring();
            return;
        }
    }
    else
    {
        mMouseIdle = 0;
        mMouseSeen = mouse;
        stopStaring();
    }

    if (mMouseIdle == kStareTicks && mGameScreen != nullptr)
    {
        float cell[2];
        mGameScreen->GetPieceUnderMouse(cell);
        Mopplet* piece = ReactingPiece(static_cast<int>(cell[0]), static_cast<int>(cell[1]));
        if (piece != nullptr && !piece->mLocked)
        {
            piece->StartStaring();
            mStaringPiece = piece;
        }
    }
    if (mMouseIdle == kPushTicks && mStaringPiece != nullptr)
    {
        ReleaseDrag();
        if (mApp != nullptr)
            mApp->mSoundHandsOff.Play(1.0f);
        mStaringPiece->mMoveDown = 20.0f;
        mStaringPiece->StopStaring();
        mStaringPiece->mJiggle = 0.75f;
        mCursorPush = true;
        const Point direction = gMath.AngleToVector(static_cast<float>(gRandom.Get(360)));
        mCursorPushSpeed = Point(direction.x * kPushSpeed, direction.y * kPushSpeed);
    }
}
