/*
 * Runs the scramble as a two-phase animation of the board's column offsets. The constructor rolls
 * a motion for the columns and raises the board's dragging flag, which the destructor lowers
 * again. Update accelerates the offsets while the tick count lasts, then mirrors them, recolours
 * the pieces and shrinks the offsets to zero. A saved record holds motion and phase only; the
 * offsets belong to the board.
 */
#include "game/board/Scrambler.h"

#include "engine/base/Random.h"
#include "engine/files/IOBuffer.h"
#include "game/GameApp.h"
#include "game/board/Board.h"
#include "game/board/Mopplet.h"

#include <algorithm>
#include <cmath>

namespace
{

// The motion arrays hold ten entries, of which these six drive a column; Save still writes all
// ten.
constexpr int kColumns = 6;
// mTicks counts down from 80, so the sound starts on the eleventh update.
constexpr int kSoundTick = 70;
constexpr int kRerollsPerCell = 5;
constexpr float kSettleFactor = 0.93f;
constexpr float kMotionLimit = 1000.0f;

bool Plausible(float v)
{
    return std::isfinite(v) && std::fabs(v) <= kMotionLimit;
}

} // namespace

Scrambler::Scrambler(Board* board, bool resumed) : mBoard(board)
{
    mTypeName = "Scrambler";
    mBoard->mLockFreeMoves = 10;
    if (!resumed)
    {
        mBoard->mChanceToLock = static_cast<int32_t>(static_cast<float>(mBoard->mChanceToLock) * 0.55f);
        // The cast drops the fraction: an allowance of 3 becomes 1.
        mBoard->mAllowedLocks = static_cast<int32_t>(static_cast<float>(mBoard->mAllowedLocks) * 0.5f);
    }
    mBoard->mPreviewPieces.clear();

    for (int c = 0; c < kColumns; ++c)
    {
        Random& rng = mBoard->mRandom;
        mSpeed[c] = 1.0f + 0.1f * static_cast<float>(rng.Get(10));
        mAccel[c] = 0.5f + 0.1f * static_cast<float>(rng.Get(10));
        // A negative acceleration slows the column and turns it round: speed 1.5 with -0.5 is down
        // to 0 after three updates, then runs backwards.
        if (rng.Get(2) == 0)
            mAccel[c] = -mAccel[c];
        bool fat = false;
        for (int y = 0; y < Board::kSize; ++y)
        {
            const Mopplet* piece = mBoard->PieceAt(c, y);
            fat = fat || (piece != nullptr && piece->mFatAnchor);
        }
        // Both columns of a fat piece move as one.
        if (fat && c + 1 < kColumns)
        {
            mSpeed[c] = std::fabs(mSpeed[c]);
            mAccel[c] = std::fabs(mAccel[c]);
            // The neighbour takes over this column's motion, and the extra ++c keeps it from
            // rolling its own, which would pull the two halves apart.
            mSpeed[c + 1] = mSpeed[c];
            mAccel[c + 1] = mAccel[c];
            ++c;
        }
    }

    mBoard->mDraggingColumns = true;
    mState = 0;
    mTicks = kShakeTicks;
}

Scrambler::~Scrambler()
{
    if (mBoard != nullptr)
    {
        if (mBoard->mScrambler == this)
            mBoard->mScrambler = nullptr;
        mBoard->mDraggingColumns = false;
    }
}

void Scrambler::Update()
{
    if (mState == 0)
    {
        if (mTicks == kSoundTick && mBoard->mApp != nullptr)
            mBoard->mApp->mSoundScramble.Play(1.0f);
        for (int c = 0; c < kColumns; ++c)
        {
            // The offset moves before the speed changes: from 0, speed 1.0 and acceleration 0.5
            // reach 80 + 0.5 * 3160 = 1660 after 80 updates.
            mBoard->mColumnOffset[c] += mSpeed[c];
            mSpeed[c] += mAccel[c];
        }
        mTicks -= 1;
        if (mTicks > 0)
            return;
        // The new layout shows displaced by the same distance on the other side and glides back.
        for (int c = 0; c < kColumns; ++c)
            mBoard->mColumnOffset[c] = -mBoard->mColumnOffset[c];
        Recolour();
        mState = 1;
    }
    else if (mState == 1)
    {
        bool rest = true;
        for (int c = 0; c < kColumns; ++c)
        {
            float& offset = mBoard->mColumnOffset[c];
            offset *= kSettleFactor;
            // The test for rest needs exactly 0, which shrinking alone approaches very slowly;
            // from 1660 the snap comes after 134 updates.
            if (offset > -0.1f && offset < 0.1f)
                offset = 0.0f;
            rest = rest && offset == 0.0f;
        }
        if (rest)
            Kill();
    }
}

void Scrambler::Recolour()
{
    for (int round = 0;; ++round)
    {
        if (round == Board::kChanceRounds)
        {
            // Chance has had its rounds (every piece is reset by now): a layout without groups by
            // construction.
            mBoard->ColourWithoutGroups();
            return;
        }
        // FindMatches runs while later pieces still wait for their pick, so a fixed pattern
        // replaces the old colours first.
        for (int n = 0; n < Board::kCells; ++n)
            if (Mopplet* piece = mBoard->mGrid[n])
                piece->mColor = n % 8;
        for (int n = 0; n < Board::kCells; ++n)
        {
            Mopplet* piece = mBoard->mGrid[n];
            if (piece == nullptr)
                continue;
            piece->ResetState(false);
            piece->PickColor(mBoard->mRandom);
            // A piece gets up to six picks; a match that survives them is caught by the check
            // after the loop, which leads to another round.
            for (int rerolls = 0; rerolls < kRerollsPerCell && mBoard->FindMatches(nullptr, true); ++rerolls)
            {
                piece->ResetState(false);
                piece->PickColor(mBoard->mRandom);
            }
        }
        if (!mBoard->FindMatches(nullptr, true))
            return;
    }
}

void Scrambler::Save(IOBuffer& buffer) const
{
    for (int i = 0; i < 10; ++i)
    {
        buffer.PutFloat(mSpeed[i]);
        buffer.PutFloat(mAccel[i]);
    }
    buffer.PutInt(mTicks);
    buffer.PutInt(mState);
}

bool Scrambler::ReadRecord(IOBuffer& buffer, Record& out)
{
    if (buffer.Remaining() < kRecordSize)
    {
        buffer.mPosition = buffer.mSize;
        buffer.mFailed = true;
        return false;
    }
    Record record;
    bool plausible = true;
    for (int i = 0; i < 10; ++i)
    {
        // All ten pairs are read even after a bad value, so a rejected record still moves the
        // buffer past its full length.
        record.mSpeed[i] = buffer.GetFloat();
        record.mAccel[i] = buffer.GetFloat();
        plausible = plausible && Plausible(record.mSpeed[i]) && Plausible(record.mAccel[i]);
    }
    record.mTicks = buffer.GetInt();
    record.mState = buffer.GetInt();
    if (!plausible || record.mTicks < 0 || record.mTicks > kShakeTicks || record.mState < 0 ||
        record.mState > 1)
        return false;
    out = record;
    return true;
}

bool Scrambler::Load(IOBuffer& buffer)
{
    Record record;
    if (!ReadRecord(buffer, record))
        return false;
    Apply(record);
    return true;
}

void Scrambler::Apply(const Record& record)
{
    std::copy(std::begin(record.mSpeed), std::end(record.mSpeed), std::begin(mSpeed));
    std::copy(std::begin(record.mAccel), std::end(record.mAccel), std::begin(mAccel));
    mTicks = record.mTicks;
    mState = record.mState;
}
