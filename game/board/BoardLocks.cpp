// Locks: the roll after each landing, the lock itself with its second roll, the graces the player earns
// from good play, and the locks broken in one sweep.
#include "engine/audio/Sound.h"
#include "engine/base/Math.h"
#include "engine/base/Random.h"
#include "game/GameApp.h"
#include "game/board/Board.h"
#include "game/board/BoardUtil.h"
#include "game/board/Mopplet.h"
#include "game/screens/GameInterface.h"

#include <algorithm>
#include <cmath>

static const char kSite[] = "BoardLocks";

// The grace stays at 0 or 1 whatever is added, so a grace of 0 plus 2 gives 1. In speed mode the
// bar hold is set to 100 even when the grace does not change.
void Board::AddLockGrace(int n)
{
    mLockGrace = std::clamp(SaturatingAdd(mLockGrace, n), 0, 1);
    if (mApp != nullptr && mApp->mSpeedMode && mGameScreen != nullptr)
        mGameScreen->mSpeedBarHold = 100;
}

int Board::EffectiveLevel() const
{
    if (mGameScreen == nullptr)
        return 1;
    return mGameScreen->mLevel + (mApp != nullptr && mApp->mExpert ? mGameScreen->mExpertLevelShift : 0);
}

int Board::CountLockedPieces()
{
    int locked = 0;
    LIST_LOOP(Mopplet, piece, mPieces.mList, kSite, 0)
    {
        if (piece->mLocked)
            locked++;
    }
    return locked;
}

void Board::MaybeLockPiece()
{
    if (mApp != nullptr && mApp->mGlimmerjigMode)
        return;
    // The zero chance needs its own test: the roll below uses >=, so a chance of 0 would still
    // lock one time in a hundred.
    if (TrophyPopupShown() || mChanceToLock == 0)
        return;
    if (mApp != nullptr && mApp->mClassicMode && (mLockGrace > 0 || mLockFreeMoves > 0))
        return;
    if (CountLockedPieces() >= mAllowedLocks)
        return;
    int a = mChanceToLock;
    const float fill = mGameScreen != nullptr ? mGameScreen->mFill : 0.0f;
    // Below half full the chance shrinks with the fill: a chance of 40 at fill 25 becomes about
    // 20.
    if (fill < 50.0f)
        a = WholeNumber(fill * 0.02f * static_cast<float>(a));
    if (a >= gRandom.Get(100))
        LockRandomPiece(false);
}

// A single draw may land on an empty, locked or fat cell and then locks nothing; persistent allows
// up to 151 draws. The roll for a second lock and the lock grace below follow even when nothing
// was chosen.
void Board::LockRandomPiece(bool persistent)
{
    Mopplet* chosen = nullptr;
    int cx = 0;
    int cy = 0;
    const int draws = persistent ? 151 : 1;
    for (int i = 0; i < draws && chosen == nullptr; ++i)
    {
        const int x = gRandom.Get(kSize);
        const int y = gRandom.Get(kSize);
        Mopplet* p = mGrid[Index(x, y)];
        if (p != nullptr && !p->mLocked && !p->mFatAnchor && !p->mFatPart)
        {
            chosen = p;
            cx = x;
            cy = y;
        }
    }

    if (chosen != nullptr)
    {
        chosen->Lock();
        if (mShownHint != nullptr)
        {
            const int fx = static_cast<int>(mStoredHint.first.x);
            const int fy = static_cast<int>(mStoredHint.first.y);
            // A hint slides its whole column or row, so a new lock anywhere on that line makes it
            // unplayable, not just one on the marked piece.
            const bool alongColumn = mStoredHint.first.x == mStoredHint.second.x && fx / kCell == cx;
            const bool alongRow = mStoredHint.first.y == mStoredHint.second.y && fy / kCell == cy;
            if (alongColumn || alongRow)
                KillHint();
        }
        // Drawn last, so its lock lies above the others.
        mPieces.Remove(chosen);
        mPieces.Add(chosen);
        // A line with a lock in it may not go on being dragged.
        if (IsRowDragged(cy) || IsColumnDragged(cx))
            ReleaseDrag();
    }

    const int level = EffectiveLevel();
    if (!board_shared::gNestedLockRoll)
    {
        if (chosen != nullptr)
        {
            if (mApp != nullptr)
                mApp->mSoundLockit.PlayAtRate(0.8f + gRandom.GetFloat() * 0.25f, mVolume);
            if (mGameScreen != nullptr)
            {
                mGameScreen->mLockedThisGame = true;
                mGameScreen->mLevelsWithoutLock = 0;
            }
        }
        const int factor = mGameScreen != nullptr ? mGameScreen->mLockChanceFactor : 0;
        // At level 10 with a factor of 5 this is 20 in 100. The flag keeps the nested roll from
        // starting a third one, and must be cleared afterwards.
        if (level > 6 && gRandom.Get(100) < (level - 6) * factor)
        {
            board_shared::gNestedLockRoll = true;
            MaybeLockPiece();
            board_shared::gNestedLockRoll = false;
        }
    }

    if (level < 8)
        AddLockGrace(1);
    else if (level <= 16)
    {
        // The grace gets rarer with the level: 9 times in 10 at level 8, 1 in 2 at level 16, and
        // none above that.
        const int n = 18 - level;
        if (gRandom.Get(n) > 0)
            AddLockGrace(1);
    }
}

// Counts first, so the awards are 250, 500, 750 and so on, and the trophy call comes from the
// third lock on.
void Board::CountLockedPop(Point cell)
{
    mLockedPops++;
    if (mLockedPops >= 3 && mGameScreen != nullptr)
        mGameScreen->AwardTrophy(14);
    AwardPoints(mLockedPops * 250, cell.x * kCell + kLeft, cell.y * kCell + kTop);
}
