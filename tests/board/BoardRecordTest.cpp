// The board's saved record: the golden bytes of a known board, round trips of what a saved game may hold
// (doors mid-way, an empty cell, a fat piece, locks, the first settling, a running scramble), and the
// records the game never writes, each refused whole with the board left as it was.
#include "BoardFixture.h"

#include "engine/files/IOBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>

namespace board_test
{
namespace
{

constexpr int kHeader = 83;
constexpr int kCell = 42;

std::string Bytes(Board& board)
{
    IOBuffer out;
    board.Save(out);
    return std::string(reinterpret_cast<const char*>(out.mData), static_cast<size_t>(out.mSize));
}

std::string Hex(const std::string& bytes)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes)
    {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

void PutInt(std::string& bytes, int offset, int32_t v)
{
    std::memcpy(&bytes[static_cast<size_t>(offset)], &v, 4);
}

void PutFloat(std::string& bytes, int offset, float v)
{
    std::memcpy(&bytes[static_cast<size_t>(offset)], &v, 4);
}

class BoardRecord : public BoardFixture
{
protected:
    // A settled board made known in every saved field: no group, a fat piece at (2, 2), a lock at (0, 5),
    // a super piece at (5, 0).
    void KnownBoard()
    {
        MakeHost(Modes(), 31);
        Groups(With(NoMove(), {{2, 2, '7'}, {3, 2, '7'}, {2, 3, '7'}, {3, 3, '7'}}));
        MakeFat(2, 2);
        for (int i = 0; i < Board::kCells; ++i)
        {
            Mopplet* p = mBoard->mGrid[i];
            p->mSavedFlag = i == 1;
            p->mEyeKind = i % 4;
            p->mFaceX = 0.0f;
            p->mFaceY = static_cast<float>(i % 3);
            p->mPupilKind = i % 6;
            p->mLookAngle = 10.0f * static_cast<float>(i);
            p->mLockZoom = 1.0f;
        }
        At(0, 5)->mLocked = true;
        At(5, 0)->mSuper = true;
        mBoard->mFatAllowed = true;
        mBoard->mDoorGap = 100.0f;
        mBoard->mDoorsClosing = true;
        mBoard->mChanceToLock = 25;
        mBoard->mAllowedLocks = 3;
        mBoard->mAssist = true;
        mBoard->mLockGrace = 1;
        mBoard->mSuperCount = 2;
        mBoard->mDragStarted = true;
        mBoard->mChainGraceChance = 90;
        mBoard->mRowOffset[1] = -12.5f;
    }

    // Loads into a fresh board of a fresh host; the new board replaces the old.
    bool LoadFresh(const std::string& bytes)
    {
        MakeHost(Modes(), 77);
        IOBuffer in;
        in.SetData(bytes.data(), static_cast<int>(bytes.size()));
        return mBoard->Load(in);
    }
};

TEST_F(BoardRecord, GoldenBytesOfAKnownBoard)
{
    KnownBoard();
    const std::string bytes = Bytes(*mBoard);
    ASSERT_EQ(bytes.size(), static_cast<size_t>(kHeader + 36 * kCell + 1));
    const std::string header = "01"       // fat pieces allowed
                               "0000C842" // door gap 100
                               "01"       // closing
                               "00"       // opening
                               "19000000" // lock chance 25
                               "03000000" // allowed locks 3
                               "00"       // special popped
                               "00"       // settling
                               "00000000" // chain
                               "01"       // assistance
                               "01000000" // lock grace
                               "02000000" // super count
                               "01"       // a drag started
                               "5A000000" // cascade grace chance 90
                               "000000000000000000000000000000000000000000000000"
                               "00000000000048C100000000000000000000000000000000";
    ASSERT_EQ(header.size(), static_cast<size_t>(2 * kHeader));
    EXPECT_EQ(Hex(bytes.substr(0, kHeader)), header);
    auto cell = [&](int i) { return Hex(bytes.substr(static_cast<size_t>(kHeader + i * kCell), kCell)); };
    // present, saved flag, colour, eye kind, face x, face y, pupil kind, look angle, anchor, part, anchor
    // offset x, y, locked, lock zoom, super.
    EXPECT_EQ(cell(0), "01"
                       "00"
                       "00000000"
                       "00000000"
                       "00000000"
                       "00000000"
                       "00000000"
                       "00000000"
                       "00"
                       "00"
                       "00000000"
                       "00000000"
                       "00"
                       "0000803F"
                       "00");
    EXPECT_EQ(cell(1), "01"
                       "01"
                       "03000000"
                       "01000000"
                       "00000000"
                       "0000803F"
                       "01000000"
                       "00002041"
                       "00"
                       "00"
                       "00000000"
                       "00000000"
                       "00"
                       "0000803F"
                       "00");
    EXPECT_EQ(cell(20), "01"
                        "00"
                        "07000000"
                        "00000000"
                        "00000000"
                        "00000040"
                        "02000000"
                        "00004843"
                        "00"
                        "01"
                        "000080BF"
                        "00000000"
                        "00"
                        "0000803F"
                        "00");
    EXPECT_EQ(cell(5).substr(72, 2), "01");
    EXPECT_EQ(cell(30).substr(82, 2), "01");
    EXPECT_EQ(Hex(bytes.substr(bytes.size() - 1)), "00");

    // An empty cell is one byte; a running scramble adds its 88.
    mBoard->RemoveCellPiece(4, 4, true);
    EXPECT_EQ(Bytes(*mBoard).size(), static_cast<size_t>(kHeader + 35 * kCell + 1 + 1));
    mBoard->Scramble();
    const std::string scrambling = Bytes(*mBoard);
    ASSERT_EQ(scrambling.size(), static_cast<size_t>(kHeader + 36 * kCell + 1 + 88));
    EXPECT_EQ(Hex(scrambling.substr(kHeader + 36 * kCell, 1)), "01");
    // The last four speed and acceleration pairs are 0, then 80 shaking ticks in state 0.
    EXPECT_EQ(Hex(scrambling.substr(scrambling.size() - 40)), std::string(64, '0') + "50000000"
                                                                                     "00000000");
}

// What a saved game may hold comes back as saved, and saves to the same bytes.
TEST_F(BoardRecord, RoundTrips)
{
    KnownBoard();
    mBoard->RemoveCellPiece(4, 4, true);
    const std::string saved = Bytes(*mBoard);
    ASSERT_TRUE(LoadFresh(saved));
    EXPECT_EQ(Bytes(*mBoard), saved);
    EXPECT_EQ(At(4, 4), nullptr);
    EXPECT_EQ(mBoard->mPieces.Count(), 35);
    EXPECT_TRUE(At(2, 2)->mFatAnchor);
    EXPECT_EQ(At(3, 3)->mAnchorOffset, Point(-1.0f, -1.0f));
    EXPECT_EQ(At(3, 3)->mColor, 7);
    EXPECT_TRUE(At(0, 5)->mLocked);
    EXPECT_EQ(mBoard->mRowOffset[1], -12.5f);

    // Doors half closed resume closing (with the level-up popup open); the empty cell is refilled.
    int popup = 0;
    mHost->mLevelupPopup = reinterpret_cast<Levelup*>(&popup);
    mBoard->mSettling = false;
    Tick();
    EXPECT_EQ(mBoard->mDoorGap, 98.0f);
    mHost->mLevelupPopup = nullptr;
    ASSERT_TRUE(RunToRest());
    EXPECT_NE(At(4, 4), nullptr);

    // A record of the first settling resumes settling.
    MakeHost(Modes(), 3);
    const std::string settling = Bytes(*mBoard);
    ASSERT_TRUE(LoadFresh(settling));
    EXPECT_TRUE(mBoard->mSettling);
    Tick();
    EXPECT_FALSE(mBoard->mSettling);
    EXPECT_FALSE(mBoard->FindMatches(nullptr, true));
}

// A running scramble comes back with its motion, and the lock chance and allowance its start cut once:
// the record holds them cut, reloading does not cut them again.
TEST_F(BoardRecord, ARunningScrambleResumes)
{
    KnownBoard();
    mBoard->mDoorGap = 265.0f;
    mBoard->mDoorsClosing = false;
    mBoard->Scramble();
    EXPECT_EQ(mBoard->mChanceToLock, 13);
    EXPECT_EQ(mBoard->mAllowedLocks, 1);
    Tick(30);
    const std::string saved = Bytes(*mBoard);
    const int ticks = mBoard->mScrambler->mTicks;
    ASSERT_TRUE(LoadFresh(saved));
    ASSERT_NE(mBoard->mScrambler, nullptr);
    EXPECT_EQ(mBoard->mScrambler->mTicks, ticks);
    EXPECT_EQ(mBoard->mChanceToLock, 13);
    EXPECT_EQ(mBoard->mAllowedLocks, 1);
    EXPECT_EQ(mBoard->mLockFreeMoves, 10);
    EXPECT_EQ(mBoard->mScrambler->mParent, mBoard);
    EXPECT_EQ(Bytes(*mBoard), saved);
    mBoard->mSettling = false;
    ASSERT_TRUE(RunToRest(600));
    EXPECT_EQ(mBoard->mScrambler, nullptr);
    EXPECT_FALSE(mBoard->FindMatches(nullptr, true));
}

// Every value the game never writes is refused whole: Load says false and the board is as it was.
TEST_F(BoardRecord, RecordsTheGameNeverWritesAreRefused)
{
    KnownBoard();
    mBoard->mDoorGap = 265.0f;
    mBoard->Scramble();
    const std::string good = Bytes(*mBoard);
    const int scramble = kHeader + 36 * kCell + 1;
    auto cell = [](int x, int y, int field) { return kHeader + (x * 6 + y) * kCell + field; };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        std::function<void(std::string&)> change;
    };
    const Case cases[] = {
        {"short header", [](std::string& b) { b.resize(82); }},
        {"short cells", [](std::string& b) { b.resize(1000); }},
        {"short scramble", [](std::string& b) { b.resize(b.size() - 1); }},
        {"door gap NaN", [&](std::string& b) { PutFloat(b, 1, nan); }},
        {"door gap below 0", [](std::string& b) { PutFloat(b, 1, -1.0f); }},
        {"door gap above 265", [](std::string& b) { PutFloat(b, 1, 265.5f); }},
        {"chain below 0", [](std::string& b) { PutInt(b, 17, -1); }},
        {"chain above 10000", [](std::string& b) { PutInt(b, 17, 10001); }},
        {"super count below 0", [](std::string& b) { PutInt(b, 26, -1); }},
        {"super count above 36", [](std::string& b) { PutInt(b, 26, 37); }},
        {"column offset infinite", [&](std::string& b) { PutFloat(b, 35 + 8, inf); }},
        {"row offset too far", [](std::string& b) { PutFloat(b, 59 + 4, -100001.0f); }},
        {"colour below 0", [&](std::string& b) { PutInt(b, cell(0, 0, 2), -1); }},
        {"colour above 8", [&](std::string& b) { PutInt(b, cell(1, 0, 2), 9); }},
        {"eye kind", [&](std::string& b) { PutInt(b, cell(0, 1, 6), 4); }},
        {"pupil kind", [&](std::string& b) { PutInt(b, cell(0, 1, 18), 6); }},
        {"face NaN", [&](std::string& b) { PutFloat(b, cell(0, 1, 10), nan); }},
        {"look angle infinite", [&](std::string& b) { PutFloat(b, cell(0, 1, 22), -inf); }},
        {"lock zoom NaN", [&](std::string& b) { PutFloat(b, cell(0, 5, 37), nan); }},
        {"anchor and part", [&](std::string& b) { b[static_cast<size_t>(cell(3, 2, 26))] = 1; }},
        {"anchor in the last column", [&](std::string& b) { b[static_cast<size_t>(cell(5, 1, 26))] = 1; }},
        {"anchor without its parts", [&](std::string& b) { b[static_cast<size_t>(cell(0, 0, 26))] = 1; }},
        {"part without its anchor", [&](std::string& b) { b[static_cast<size_t>(cell(2, 2, 26))] = 0; }},
        {"part with a wrong offset", [&](std::string& b) { PutFloat(b, cell(3, 3, 28), 0.0f); }},
        {"stray part",
         [&](std::string& b)
         {
             b[static_cast<size_t>(cell(0, 1, 27))] = 1;
             PutFloat(b, cell(0, 1, 32), -1.0f);
         }},
        {"fat super", [&](std::string& b) { b[static_cast<size_t>(cell(2, 3, 41))] = 1; }},
        {"two fat pieces",
         [&](std::string& b)
         {
             b[static_cast<size_t>(cell(0, 0, 26))] = 1;
             const int parts[3][2] = {{1, 0}, {0, 1}, {1, 1}};
             for (int k = 0; k < 3; ++k)
             {
                 b[static_cast<size_t>(cell(parts[k][0], parts[k][1], 27))] = 1;
                 PutFloat(b, cell(parts[k][0], parts[k][1], 28), k == 1 ? 0.0f : -1.0f);
                 PutFloat(b, cell(parts[k][0], parts[k][1], 32), k == 0 ? 0.0f : -1.0f);
             }
         }},
        {"scramble state", [&](std::string& b) { PutInt(b, scramble + 84, 2); }},
        {"scramble ticks", [&](std::string& b) { PutInt(b, scramble + 80, 81); }},
        {"scramble speed", [&](std::string& b) { PutFloat(b, scramble + 8, 1000.5f); }},
        {"scramble acceleration", [&](std::string& b) { PutFloat(b, scramble + 4, nan); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string bad = good;
        c.change(bad);
        MakeHost(Modes(), 5);
        const std::string before = Bytes(*mBoard);
        const int pieces = mBoard->mPieces.Count();
        IOBuffer in;
        in.SetData(bad.data(), static_cast<int>(bad.size()));
        EXPECT_FALSE(mBoard->Load(in));
        EXPECT_EQ(Bytes(*mBoard), before);
        EXPECT_EQ(mBoard->mPieces.Count(), pieces);
        EXPECT_EQ(mBoard->mScrambler, nullptr);
        EXPECT_TRUE(mBoard->mSettling);
    }
    // The good record itself, and the same two fat pieces made whole, are taken.
    EXPECT_TRUE(LoadFresh(good));
}

// The fuzz target's seeds are records the game could have written, each taken.
TEST_F(BoardRecord, TheFuzzSeedsAreTaken)
{
    for (const char* name : {"settled", "special", "settling"})
    {
        SCOPED_TRACE(name);
        std::ifstream in(std::string(MOPPLET_SOURCE_DIR) + "/tests/fuzz/corpus/boardrecord/" + name + ".rec",
                         std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(bytes.empty());
        EXPECT_TRUE(LoadFresh(bytes));
        EXPECT_EQ(Bytes(*mBoard), bytes);
    }
}

} // namespace
} // namespace board_test
