// The scrambler: its lock relief and its draws for the six columns (a fat piece's two columns as one), the
// shake and the re-colouring that leaves no group, lock, super or fat piece, the geometric settle, its end
// on the board, the 88-byte record and the records it refuses; re-colouring that cannot succeed stops.
#include "game/board/Scrambler.h"

#include "engine/base/Random.h"
#include "engine/files/IOBuffer.h"
#include "game/GameApp.h"
#include "game/board/Board.h"
#include "game/board/Mopplet.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

using testing_support::Scenario;

namespace
{

// Runs a Scrambler against a real board without drawing anything. State 0 shakes the columns for
// 80 ticks; the last of them gives the pieces new colours, flips the offsets and moves to state 1,
// which shrinks the offsets to 0 and marks the scrambler as killed. The column motion lives in the
// scrambler while the offsets live on the board, so the tests read both. Draws are checked against
// a second generator with the board's seed, and saved records are checked byte by byte.
class ScramblerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mBoard = std::make_unique<Board>(nullptr);
        mBoard->mApp = &mGame;
    }

    // The board's scramble pointer is set as the board sets it.
    Scrambler* Start(bool resumed = false)
    {
        // The new scrambler is built before the old one is deleted, and a scrambler's end clears
        // the board's pointer. The pointer therefore has to be set after this line.
        mScrambler = std::make_unique<Scrambler>(mBoard.get(), resumed);
        mBoard->mScrambler = mScrambler.get();
        return mScrambler.get();
    }

    Scenario mScenario;
    GameApp mGame;
    std::unique_ptr<Board> mBoard;
    // Declared after the board so that it is destroyed first, as its end still writes to the
    // board.
    std::unique_ptr<Scrambler> mScrambler;
};

// The expected chances are 55 percent rounded down, and the allowed locks are halved: 25 x 0.55 =
// 13.75 gives 13, and 3 gives 1. A 1 becomes 0 in both.
TEST_F(ScramblerTest, StartingEasesTheLocks)
{
    struct Case
    {
        int chance, allowed, chanceAfter, allowedAfter;
    };
    for (const Case& c : {Case{25, 3, 13, 1}, Case{0, 0, 0, 0}, Case{100, 7, 55, 3}, Case{1, 1, 0, 0}})
    {
        SCOPED_TRACE(c.chance);
        mBoard->mChanceToLock = c.chance;
        mBoard->mAllowedLocks = c.allowed;
        mBoard->mLockFreeMoves = 2;
        mBoard->mPreviewPieces.push_back(mBoard->PieceAt(0, 0));
        Scrambler* s = Start();
        EXPECT_EQ(mBoard->mChanceToLock, c.chanceAfter);
        EXPECT_EQ(mBoard->mAllowedLocks, c.allowedAfter);
        EXPECT_EQ(mBoard->mLockFreeMoves, 10);
        EXPECT_TRUE(mBoard->mPreviewPieces.empty());
        EXPECT_TRUE(mBoard->mDraggingColumns);
        EXPECT_EQ(s->mTicks, 80);
        EXPECT_EQ(s->mState, 0);
        EXPECT_STREQ(s->mTypeName, "Scrambler");
        EXPECT_EQ(s->mRect.w, 0.0f);
        // Deletion is what releases the board: it clears the scramble pointer and ends the column
        // dragging.
        mScrambler.reset();
        EXPECT_EQ(mBoard->mScrambler, nullptr);
        EXPECT_FALSE(mBoard->mDraggingColumns);
    }

    // A scramble resumed from a saved game keeps the cut its record was saved with.
    mBoard->mChanceToLock = 13;
    mBoard->mAllowedLocks = 1;
    Start(true);
    EXPECT_EQ(mBoard->mChanceToLock, 13);
    EXPECT_EQ(mBoard->mAllowedLocks, 1);
    EXPECT_EQ(mBoard->mLockFreeMoves, 10);
}

TEST_F(ScramblerTest, ColumnsDrawTheirMotionAndAFatPieceMovesAsOne)
{
    // The column of the fat piece's anchor, or -1 for none. The piece also covers the column to
    // its right, so 4 is the last that fits.
    for (int fatColumn : {-1, 0, 2, 4})
    {
        SCOPED_TRACE(fatColumn);
        // Removes the anchor that the round before left on the board.
        for (int n = 0; n < Board::kCells; ++n)
            mBoard->mGrid[n]->mFatAnchor = false;
        if (fatColumn >= 0)
            mBoard->PieceAt(fatColumn, 3)->mFatAnchor = true;
        // Seeded before Start, because the constructor makes the draws.
        mBoard->mRandom.Seed(900 + fatColumn);
        Random replay(900 + fatColumn);
        Scrambler* s = Start();
        for (int c = 0; c < 6; ++c)
        {
            if (fatColumn >= 0 && c == fatColumn + 1)
            {
                EXPECT_EQ(s->mSpeed[c], s->mSpeed[c - 1]);
                EXPECT_EQ(s->mAccel[c], s->mAccel[c - 1]);
                continue;
            }
            // Each free column takes three draws: speed 1.0 to 1.9, acceleration 0.5 to 1.4, and a
            // sign that is negative on 0. That makes 18 draws without a fat piece and 15 with one.
            const float speed = 1.0f + 0.1f * static_cast<float>(replay.Get(10));
            float accel = 0.5f + 0.1f * static_cast<float>(replay.Get(10));
            if (replay.Get(2) == 0)
                accel = -accel;
            // A fat piece's columns always accelerate upwards in value. The sign is still drawn
            // and then dropped, so the replay has to draw it too.
            if (c == fatColumn)
                accel = std::fabs(accel);
            EXPECT_EQ(s->mSpeed[c], speed) << c;
            EXPECT_EQ(s->mAccel[c], accel) << c;
            EXPECT_GE(s->mSpeed[c], 1.0f);
            EXPECT_LE(s->mSpeed[c], 1.9f + 1e-6f);
        }
        EXPECT_EQ(mBoard->mRandom.Next(), replay.Next()) << "no draws for the fat piece's second column";
        // The arrays have ten entries for six columns; the last four stay 0.
        for (int i = 6; i < 10; ++i)
        {
            EXPECT_EQ(s->mSpeed[i], 0.0f);
            EXPECT_EQ(s->mAccel[i], 0.0f);
        }
    }
}

TEST_F(ScramblerTest, TheShakeEndsInANewLayoutWithoutGroups)
{
    for (int seed : {3, 41, 2024, 77777})
    {
        SCOPED_TRACE(seed);
        mBoard->mRandom.Seed(seed);
        // Locks, supers and a fat piece all go.
        mBoard->PieceAt(0, 0)->mLocked = true;
        mBoard->PieceAt(5, 5)->mSuper = true;
        mBoard->PieceAt(1, 1)->mFatAnchor = true;
        mBoard->PieceAt(2, 1)->mFatPart = true;
        // One colour everywhere makes the whole board a group, so the layout cannot pass without
        // being re-coloured.
        for (int n = 0; n < Board::kCells; ++n)
            mBoard->mGrid[n]->mColor = 0;
        // The sum below starts from 0, so offsets left by an earlier seed must not remain.
        for (float& offset : mBoard->mColumnOffset)
            offset = 0.0f;
        Scrambler* s = Start();
        const float speed0 = s->mSpeed[0];
        const float accel0 = s->mAccel[0];
        // Stops one tick short of the end, to see the state just before the switch.
        for (int tick = 1; tick < 80; ++tick)
            s->Update();
        EXPECT_EQ(s->mTicks, 1);
        EXPECT_EQ(s->mState, 0);
        // Offset after n ticks: n x speed + accel x n (n - 1) / 2, summed in floats.
        float offset = 0.0f;
        float speed = speed0;
        for (int tick = 1; tick < 80; ++tick)
        {
            // The offset grows before the speed does. With speed 1 and acceleration 0.5 it goes 1,
            // 2.5, 4.5.
            offset += speed;
            speed += accel0;
        }
        EXPECT_FLOAT_EQ(mBoard->mColumnOffset[0], offset);

        s->Update();
        EXPECT_EQ(s->mState, 1);
        EXPECT_EQ(s->mTicks, 0);
        // The 80th tick still adds its speed and then turns the sign, so the columns come back
        // from the opposite side with their new pieces.
        EXPECT_FLOAT_EQ(mBoard->mColumnOffset[0], -(offset + speed));
        EXPECT_FALSE(mBoard->FindMatches(nullptr, true));
        for (int n = 0; n < Board::kCells; ++n)
        {
            const Mopplet* p = mBoard->mGrid[n];
            EXPECT_FALSE(p->mLocked || p->mSuper || p->mFatAnchor || p->mFatPart) << n;
            EXPECT_GE(p->mColor, 0);
            EXPECT_LT(p->mColor, 8);
        }
        mScrambler.reset();
    }
}

TEST_F(ScramblerTest, SettlingDecaysToRestAndKillsItself)
{
    Scrambler* s = Start();
    // Skips the shake, so only the settling is timed.
    s->mState = 1;
    for (float& offset : mBoard->mColumnOffset)
        offset = 0.0f;
    mBoard->mColumnOffset[4] = 1000.0f;
    int ticks = 0;
    // The limit of 1000 ends the loop if the offset never comes to rest.
    while (!s->mKilled && ticks < 1000)
    {
        s->Update();
        ++ticks;
    }
    // Each tick keeps 0.93 of the offset: 1000 is about 0.107 after 126 ticks and about 0.099
    // after 127, which is under 0.1 and snaps to 0.
    EXPECT_EQ(ticks, 127);
    EXPECT_EQ(mBoard->mColumnOffset[4], 0.0f);
    EXPECT_TRUE(mBoard->mDraggingColumns) << "until the scrambler is deleted";

    // Negative offsets settle alike; values between -0.1 and 0.1 snap to 0.
    Scrambler* again = Start();
    again->mState = 1;
    // Chosen so that a single tick crosses the limit: -0.1075 x 0.93 is just inside -0.1.
    mBoard->mColumnOffset[0] = -0.1075f;
    again->Update();
    EXPECT_EQ(mBoard->mColumnOffset[0], 0.0f);
    EXPECT_TRUE(again->mKilled);

    // Any other state does nothing.
    Scrambler* odd = Start();
    odd->mState = 2;
    mBoard->mColumnOffset[1] = 50.0f;
    odd->Update();
    EXPECT_EQ(mBoard->mColumnOffset[1], 50.0f);
    EXPECT_FALSE(odd->mKilled);
}

TEST_F(ScramblerTest, TheRecordHoldsTenPairsThenTicksAndState)
{
    Scrambler* s = Start();
    // Thirteen ticks change the speeds, so the record must hold the current motion and not the one
    // first drawn.
    for (int tick = 0; tick < 13; ++tick)
        s->Update();
    IOBuffer out;
    s->Save(out);
    ASSERT_EQ(out.mSize, Scrambler::kRecordSize);
    for (int i = 0; i < 10; ++i)
    {
        float speed;
        float accel;
        std::memcpy(&speed, out.mData + i * 8, 4);
        std::memcpy(&accel, out.mData + i * 8 + 4, 4);
        EXPECT_EQ(speed, s->mSpeed[i]);
        EXPECT_EQ(accel, s->mAccel[i]);
        if (i >= 6)
        {
            EXPECT_EQ(speed, 0.0f);
            EXPECT_EQ(accel, 0.0f);
        }
    }
    int32_t ticks;
    int32_t state;
    // Ten pairs of 8 bytes fill the first 80, followed by the ticks and the state at 4 bytes each,
    // 88 in all.
    std::memcpy(&ticks, out.mData + 80, 4);
    std::memcpy(&state, out.mData + 84, 4);
    EXPECT_EQ(ticks, 67);
    EXPECT_EQ(state, 0);

    // Back into a fresh scrambler: the same motion, byte for byte.
    mScrambler.reset();
    Scrambler* loaded = Start(true);
    // Saving left the position at the end, so the buffer goes back to its start before the read.
    out.Rewind();
    ASSERT_TRUE(loaded->Load(out));
    IOBuffer again;
    loaded->Save(again);
    ASSERT_EQ(again.mSize, out.mSize);
    EXPECT_EQ(std::memcmp(again.mData, out.mData, static_cast<size_t>(out.mSize)), 0);
}

TEST_F(ScramblerTest, RecordsAScrambleNeverWritesAreRefused)
{
    // Speed and acceleration go into different columns, neither of them the first, so a check of
    // column 0 alone would not be enough.
    auto record = [](float speed, float accel, int ticks, int state)
    {
        Scrambler::Record r;
        r.mSpeed[2] = speed;
        r.mAccel[3] = accel;
        r.mTicks = ticks;
        r.mState = state;
        return r;
    };
    struct Case
    {
        const char* name;
        Scrambler::Record record;
        int length;
        bool accepted;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Every comparison with a NaN is false, so a check that only asks whether a value is too large
    // would let it through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"plain", record(1.5f, -0.5f, 40, 0), 88, true},
        {"at the limits", record(1000.0f, -1000.0f, 80, 1), 88, true},
        {"settled, no ticks", record(0.0f, 0.0f, 0, 1), 88, true},
        {"short by one", record(1.5f, 0.5f, 40, 0), 87, false},
        {"empty", record(1.5f, 0.5f, 40, 0), 0, false},
        {"state 2", record(1.5f, 0.5f, 40, 2), 88, false},
        {"state -1", record(1.5f, 0.5f, 40, -1), 88, false},
        {"ticks 81", record(1.5f, 0.5f, 81, 0), 88, false},
        {"ticks -1", record(1.5f, 0.5f, -1, 0), 88, false},
        {"speed beyond 1000", record(1000.5f, 0.5f, 40, 0), 88, false},
        {"acceleration beyond -1000", record(1.0f, -1001.0f, 40, 0), 88, false},
        {"infinite speed", record(inf, 0.5f, 40, 0), 88, false},
        {"speed not a number", record(nan, 0.5f, 40, 0), 88, false},
    };
    Scrambler* s = Start();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Scrambler writer(mBoard.get(), true);
        // Apply takes the values unchecked, which lets Save write records that no real scramble
        // produces. The writer is built as resumed so that it does not cut the board's lock
        // values.
        writer.Apply(c.record);
        IOBuffer full;
        writer.Save(full);
        IOBuffer buffer;
        // Passes on only the first c.length bytes, which makes the short and the empty record.
        buffer.SetData(full.mData, c.length);

        Scrambler::Record read;
        EXPECT_EQ(Scrambler::ReadRecord(buffer, read), c.accepted);

        // Sevens appear in none of the cases, so a partly applied record would show.
        const Scrambler::Record before = record(7.0f, 7.0f, 7, 1);
        s->Apply(before);
        // ReadRecord has used the buffer, so Load needs it back at the start.
        buffer.Rewind();
        EXPECT_EQ(s->Load(buffer), c.accepted);
        if (c.accepted)
        {
            EXPECT_EQ(s->mTicks, c.record.mTicks);
            EXPECT_EQ(s->mSpeed[2], c.record.mSpeed[2]);
        }
        else
        {
            EXPECT_EQ(s->mTicks, 7) << "a refused record changes nothing";
            EXPECT_EQ(s->mSpeed[2], 7.0f);
        }
    }
}

TEST_F(ScramblerTest, ReColouringThatCannotSucceedStops)
{
    // One piece standing in three cells of a column is a group whatever colour it takes.
    Mopplet* saved[2] = {mBoard->mGrid[1], mBoard->mGrid[2]};
    mBoard->mGrid[1] = mBoard->mGrid[0];
    mBoard->mGrid[2] = mBoard->mGrid[0];
    Scrambler* s = Start();
    for (int tick = 0; tick < 80; ++tick)
        s->Update();
    // Reaching this line shows that the attempts are limited. The scramble goes on to settle even
    // though the group is still there.
    EXPECT_EQ(s->mState, 1);
    mBoard->mGrid[1] = saved[0];
    mBoard->mGrid[2] = saved[1];
}

} // namespace
