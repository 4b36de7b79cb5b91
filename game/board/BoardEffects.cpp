// The board's effect slots: what the board does when pieces pop, a lock breaks or a dragged fat piece
// hits the edge. Each slot keeps the game screen's pop counters, handles the lock of the piece first and,
// for super pieces and locks, adjusts the lock grace and shakes the screen. The effect objects they make
// (eyes, rings, puffs, stars) join the game screen's effects.
#include "engine/Random.h"
#include "engine/Sound.h"
#include "game/GameApp.h"
#include "game/GameInterface.h"
#include "game/board/Board.h"
#include "game/board/Mopplet.h"

namespace
{

bool InBoard(Point cell)
{
    return cell.x >= 0.0f && cell.x < Board::kSize && cell.y >= 0.0f && cell.y < Board::kSize;
}

} // namespace

Mopplet* Board::SlotPiece(Point cell) const
{
    if (!InBoard(cell))
        return nullptr;
    return mGrid[Index(static_cast<int>(cell.x), static_cast<int>(cell.y))];
}

void Board::HandleLock(Point cell)
{
    const Mopplet* piece = SlotPiece(cell);
    if (piece != nullptr && piece->mLocked)
    {
        CountLockedPop(cell);
        SpiralBurst(cell);
    }
}

void Board::ExplodeSuper(Point cell)
{
    HandleLock(cell);
    if (mGameScreen != nullptr)
    {
        mGameScreen->CountPop();
        mGameScreen->CountSuperPop();
    }
    mSupersExploded += 1;
    AddLockGrace(1);
    if (mSupersExploded > 1 && mChain < 5)
    {
        if (mApp != nullptr)
            mApp->mScreenShake = 25.0f;
        AddLockGrace(2);
        if (mSupersExploded > 2)
        {
            AddLockGrace(2);
            if (mApp != nullptr)
                mApp->mScreenShake = 50.0f;
        }
    }
}

void Board::PopFatEffect(Point cell)
{
    HandleLock(cell);
    if (mGameScreen != nullptr)
        mGameScreen->CountPop();
    if (mGameScreen != nullptr)
        mGameScreen->CountFatPop();
    AddLockGrace(1);
    if (mGameScreen != nullptr)
        mGameScreen->NoteFatPiecePopped();
}

void Board::MatchEffect(Point cell)
{
    if (mApp != nullptr && mApp->mGlimmerjigMode)
        return;
    HandleLock(cell);
    if (mGameScreen != nullptr)
        mGameScreen->CountPop();
    PlayPopShriek();
}

void Board::StarTrail(float, float, float, float) {}

void Board::PopEffect(Point cell, Mopplet*)
{
    const Mopplet* inCell = SlotPiece(cell);
    if (inCell != nullptr && inCell->mLocked)
        CountLockedPop(cell);
    if (mGameScreen != nullptr)
        mGameScreen->CountPop();
}

void Board::ShowScoreUp(float, float, int) {}

void Board::SpiralBurst(Point)
{
    AddLockGrace(1);
    if (mApp != nullptr)
        mApp->mSoundBreakLock.PlayAtRate(0.8f + gRandom.GetFloat() * 0.25f, mVolume);
    if (CountLockedPieces() >= mAllowedLocks)
        mLockFreeMoves = EffectiveLevel() < 8 ? 4 + gRandom.Get(4) : 2 + gRandom.Get(4);
}
