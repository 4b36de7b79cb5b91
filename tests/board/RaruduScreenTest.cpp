// The Vaze Rarudu screen over the stored puzzles: a new game, unlocking at the third solve, the strip's
// search for the next unsolved slot, a solved slot replayed from its start, and the extras' 240 bytes with
// the values a saved game may hold.
#include "BoardFixture.h"

#include "assets/AssetTree.h"
#include "engine/App.h"
#include "engine/files/IOBuffer.h"
#include "game/board/Animator.h"
#include "game/board/Board_Rarudu.h"
#include "game/screens/GameInterface_Rarudu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace board_test
{
namespace
{

// Runs the whole puzzle screen with its board on puzzle and texture files copied into the
// fixture's folder. Solve stands in for playing: it selects a slot, loads the target layout and
// reports the solve as the board would, after which the tests read the level, strip and unlock
// state. Make replaces the screen, which is how a saved state is read back into a fresh one. The
// save tests fix the byte layout of the extras, so a change in field order or size shows there
// first.
class RaruduScreen : public BoardFixture
{
protected:
    void SetUp() override
    {
        BoardFixture::SetUp();
        const auto& tree = assets_test::AssetTree::Shared();
        // The files must be in place before Make, because the screen has already loaded its
        // puzzles when its constructor returns.
        mFolder.WriteText("data/rarudus.txt", tree.ReadText("data\\rarudus.txt"));
        std::filesystem::create_directories(mFolder.Real("Textures"));
        for (const char* name : {"Textures\\rarudusmallstarleft.png", "Textures\\rarudusmallstarright.png"})
        {
            const auto path = tree.Find(name);
            ASSERT_TRUE(path.has_value()) << name;
            // The copy takes the spelling of the file that was found, not of the name that was
            // asked for.
            std::filesystem::copy_file(
                *path, mFolder.Real("Textures/" + std::filesystem::path(*path).filename().string()));
        }
        mScreen = Make();
    }
    // Deletes the current screen first, so mScreen dangles until the caller stores the result in
    // it. The host, game screen and board pointers are all moved to the new screen here.
    GameInterface_Rarudu* Make()
    {
        delete mHost;
        mGame->mClassicMode = false;
        mGame->mRaruduMode = true;
        auto* screen = new GameInterface_Rarudu(mGame);
        EXPECT_TRUE(screen->mPuzzlesLoaded);
        mHost = screen;
        mGame->mGameScreen = mHost;
        mBoard = mHost->mBoard;
        return screen;
    }
    Board_Rarudu* RBoard() { return mScreen->RaruduBoard(); }
    // The current slot shows its target and counts as solved, as after the board's solving move.
    void Solve(int slot)
    {
        mScreen->SelectPuzzle(slot, true);
        // A slot does not name its record directly: mSlotPuzzle gives the record's index, and the
        // layout starts 7 characters into the record. A failed ASSERT leaves only this helper, and
        // the calling test goes on.
        ASSERT_TRUE(RBoard()->LoadLayout(mScreen->mPuzzles[mScreen->mSlotPuzzle[slot]] + 7));
        mScreen->PuzzleSolved();
    }
    int LiveNotices() const
    {
        int n = 0;
        for (int i = 0; i < mScreen->mEffects.mList.mCount; ++i)
        {
            const auto* o = static_cast<const Object*>(mScreen->mEffects.mList.Get(i));
            // A killed notice can still be in the list, so it is left out of the count.
            n += o->mTag == animator::kTagRaruduLevelup && !o->mKilled ? 1 : 0;
        }
        return n;
    }
    // The strip has no flag of its own here: it counts as shown when its button stands at x 315.
    bool StripShown() const { return mScreen->mClickHereButton.mRect.x == 315.0f; }

    GameInterface_Rarudu* mScreen = nullptr;
};

TEST_F(RaruduScreen, ANewGameStartsOnLevelOneScrambled)
{
    EXPECT_EQ(mScreen->mLevel, 1);
    EXPECT_EQ(mScreen->mCurrentSlot, 0);
    EXPECT_EQ(std::vector<int>(mScreen->mSlotPuzzle, mScreen->mSlotPuzzle + 5),
              (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_FALSE(RBoard()->mShowingLayout);
    EXPECT_FALSE(RBoard()->IsSolved());
    // There is no level before the first, and the next one stays closed until three puzzles are
    // solved.
    EXPECT_TRUE(mScreen->mPrevLevelButton.mDisabled);
    EXPECT_TRUE(mScreen->mNextLevelButton.mDisabled);
    EXPECT_FALSE(StripShown());
    EXPECT_FALSE(mHost->mChildren->Holds(&mHost->mHintButton));
    for (int seed : mScreen->mLevelSeeds)
        EXPECT_TRUE(seed >= 0 && seed < 100000);
}

TEST_F(RaruduScreen, TheThirdSolveOpensTheNextLevelAndTheStripGoesOn)
{
    Solve(0);
    Solve(1);
    // Two solves are not enough; the third, in any slot, opens the level. Slot 2 is left unsolved
    // on purpose for the strip's search below.
    EXPECT_EQ(mScreen->mHighestUnlocked, 1);
    EXPECT_TRUE(mScreen->mNextLevelButton.mDisabled);
    EXPECT_TRUE(StripShown());
    Solve(3);
    EXPECT_EQ(mScreen->mHighestUnlocked, 2);
    EXPECT_EQ(mScreen->mUnlockShake, 50);
    EXPECT_FALSE(mScreen->mNextLevelButton.mDisabled);
    // A notice every 80 updates until the player goes there.
    for (int i = 0; i < 81; ++i)
        mScreen->Update();
    EXPECT_EQ(mScreen->mUnlockShake, 0);
    EXPECT_GE(LiveNotices(), 1);
    // From slot 3 the strip looks at 4, then wraps to 0, 1 and 2.
    Solve(4);
    // A fourth solve opens nothing more, so the shake does not start again.
    EXPECT_EQ(mScreen->mUnlockShake, 0);
    mScreen->mCurrentSlot = 4;
    mScreen->Notify(&mScreen->mClickHereButton);
    // Starting from slot 4, the search wraps to 0 and 1, which are solved, and stops at 2.
    EXPECT_EQ(mScreen->mCurrentSlot, 2);
    EXPECT_FALSE(RBoard()->mShowingLayout);
    EXPECT_FALSE(StripShown());
    // All five solved: on to the next level.
    Solve(2);
    mScreen->Notify(&mScreen->mClickHereButton);
    EXPECT_EQ(mScreen->mLevel, 2);
    EXPECT_TRUE(mScreen->mSlideForward);
    // Level 2 takes the next five records, so its slot 0 holds puzzle 5.
    EXPECT_EQ(mScreen->mSlotPuzzle[0], 5);
    EXPECT_EQ(LiveNotices(), 0);
}

TEST_F(RaruduScreen, ASolvedSlotReplaysFromTheSameStart)
{
    // The colours of the first scramble, taken before Solve replaces them with the target.
    const std::vector<std::string> start = Colours(*mBoard);
    Solve(0);
    // Leaving the slot and coming back shows a solved slot as revisited, which mJustSolved tells
    // apart from one solved a moment ago.
    mScreen->SelectPuzzle(1, true);
    mScreen->SelectPuzzle(0, true);
    EXPECT_TRUE(RBoard()->mShowingLayout);
    EXPECT_TRUE(RBoard()->IsSolved());
    EXPECT_TRUE(StripShown());
    EXPECT_FALSE(mScreen->mJustSolved);
    mScreen->Notify(&mScreen->mClickHereButton);
    EXPECT_FALSE(RBoard()->mShowingLayout);
    EXPECT_FALSE(StripShown());
    // The replay scrambles the same layout from the same seed, so every colour matches the first
    // start.
    EXPECT_EQ(Colours(*mBoard), start);
}

// In memory the solved flags run level by level, 5 x (level - 1) + slot. In the file they run slot
// by slot, at byte 20 + 20 x slot + level - 1. So index 2 lands at byte 60 and index 95 at byte
// 39.
TEST_F(RaruduScreen, TheExtrasAre240BytesSlotBySlot)
{
    mScreen->mSolved[5 * 0 + 2] = true;  // level 1, slot 2
    mScreen->mSolved[5 * 19 + 0] = true; // level 20, slot 0
    mScreen->mCurrentSlot = 3;
    mScreen->mHighestUnlocked = 21;
    mScreen->mHighestReached = 20;
    mScreen->mUnlockShake = 7;
    mScreen->mSolvedReveal = 160.0f;
    mScreen->mSolvedSpin = 360.0f;
    mScreen->mClickHereButton.SetRect(315, 317, 363, 31);
    IOBuffer out;
    mScreen->SaveExtras(out);
    ASSERT_EQ(out.mSize, GameInterface_Rarudu::kExtrasSize);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(out.mData[20 + i], (i == 2 * 20 + 0 || i == 0 * 20 + 19) ? 1 : 0) << i;
    const auto intAt = [&](int at)
    {
        // Puts four bytes together with the lowest first.
        return static_cast<int>(out.mData[at] | out.mData[at + 1] << 8 | out.mData[at + 2] << 16 |
                                out.mData[at + 3] << 24);
    };
    EXPECT_EQ(intAt(0), 0);
    EXPECT_EQ(intAt(16), 4);
    EXPECT_EQ(intAt(120), 3);
    // One more than the 20 levels is a valid value here; the damaged cases below show that 22 is
    // not.
    EXPECT_EQ(intAt(124), 21);
    EXPECT_EQ(intAt(128), 7);
    EXPECT_EQ(intAt(132), 20);
    EXPECT_EQ(intAt(160), mScreen->mLevelSeeds[0]);

    // Back in a new screen, every value returns; the strip then replays.
    out.mPosition = 0;
    ASSERT_TRUE(GameInterface_Rarudu::ExtrasGood(out));
    // The check leaves the read position where it was, so LoadExtras can start from the same
    // buffer.
    EXPECT_EQ(out.mPosition, 0);
    GameInterface_Rarudu* again = Make();
    mScreen = again;
    again->LoadExtras(out);
    EXPECT_EQ(out.mPosition, 240);
    EXPECT_TRUE(again->mSolved[2] && again->mSolved[95]);
    EXPECT_EQ(again->mCurrentSlot, 3);
    EXPECT_EQ(again->mHighestUnlocked, 21);
    EXPECT_EQ(again->mHighestReached, 20);
    EXPECT_EQ(again->mClickHereButton.mRect.w, 363.0f);
    EXPECT_FALSE(again->mJustSolved);

    struct Case
    {
        const char* what;
        int at;
        std::function<void(IOBuffer&, int)> put;
    };
    // Writes the value's four bytes over the field at the given offset and leaves the rest of the
    // record as it was.
    const auto putInt = [](int v) { return [v](IOBuffer& b, int at) { std::memcpy(b.mData + at, &v, 4); }; };
    const auto putFloat = [](float v)
    { return [v](IOBuffer& b, int at) { std::memcpy(b.mData + at, &v, 4); }; };
    // Each case pushes one field just past its range or makes it not finite: 100 is one beyond the
    // last puzzle, 51 one beyond the longest shake. The undamaged record already passed with a
    // reveal of 160 and a spin of 360, so those limits themselves are allowed.
    const Case cases[] = {
        {"slot's puzzle", 4, putInt(100)},
        {"slot's puzzle below", 8, putInt(-1)},
        {"current slot", 120, putInt(5)},
        {"unlocked 0", 124, putInt(0)},
        {"unlocked 22", 124, putInt(22)},
        {"shake", 128, putInt(51)},
        {"reached 21", 132, putInt(21)},
        {"reveal", 136, putFloat(160.5f)},
        {"spin", 140, putFloat(std::nanf(""))},
        {"strip", 148, putFloat(std::numeric_limits<float>::infinity())},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so no damage carries over and each refusal has a single
        // cause.
        IOBuffer damaged;
        damaged.SetData(out.mData, out.mSize);
        c.put(damaged, c.at);
        EXPECT_FALSE(GameInterface_Rarudu::ExtrasGood(damaged));
    }
    IOBuffer shortened;
    shortened.SetData(out.mData, 239);
    EXPECT_FALSE(GameInterface_Rarudu::ExtrasGood(shortened));
}

TEST_F(RaruduScreen, TheExtrasGoldenBytes)
{
    mScreen->mLevel = 3;
    // Level 3 holds puzzles 10 to 14, the 0a to 0e that open the expected bytes.
    mScreen->ShowLevel(3);
    mScreen->mSolved[5 * 2 + 1] = true;  // level 3, slot 1
    mScreen->mSolved[5 * 19 + 4] = true; // level 20, slot 4
    mScreen->mCurrentSlot = 1;
    mScreen->mHighestUnlocked = 4;
    mScreen->mUnlockShake = 32;
    mScreen->mHighestReached = 3;
    mScreen->mSolvedReveal = 160.0f;
    mScreen->mSolvedSpin = 360.0f;
    mScreen->mClickHereButton.SetRect(315, 317, 363, 31);
    // The screen's own seeds are random, so they are replaced by 1 to 20 to keep the bytes fixed.
    for (int i = 0; i < GameInterface_Rarudu::kLevels; ++i)
        mScreen->mLevelSeeds[i] = i + 1;
    IOBuffer out;
    mScreen->SaveExtras(out);
    std::string hex;
    for (int i = 0; i < out.mSize; ++i)
    {
        static const char kDigits[] = "0123456789abcdef";
        hex += kDigits[out.mData[i] >> 4];
        hex += kDigits[out.mData[i] & 15];
    }
    // Two digits for each of the 100 flags. A set flag is the byte 01, so the 1 goes on the second
    // digit: 2 x 22 + 1 = 45 for the first and 199, the very last digit, for the second.
    std::string solved(200, '0');
    solved[2 * (20 * 1 + 2) + 1] = '1';  // slot 1's run of 20 levels, level 3
    solved[2 * (20 * 4 + 19) + 1] = '1'; // slot 4's, level 20
    std::string seeds;
    for (int i = 1; i <= 20; ++i)
    {
        static const char kDigits[] = "0123456789abcdef";
        seeds += std::string{kDigits[i >> 4], kDigits[i & 15]} + "000000";
    }
    // Numbers are stored lowest byte first, so the shake of 32, hex 20, reads 20000000, and the
    // float 160, hex 43200000, reads 00002043.
    const std::string golden = "0a0000000b0000000c0000000d0000000e000000" + solved +
                               "01000000"   // current slot
                               "04000000"   // highest unlocked
                               "20000000"   // shake
                               "03000000"   // highest reached
                               "00002043"   // reveal 160
                               "0000b443"   // spin 360
                               "00809d43"   // strip x 315
                               "00809e43"   // y 317
                               "0080b543"   // width 363
                               "0000f841" + // height 31
                               seeds;
    EXPECT_EQ(hex, golden);
}

} // namespace
} // namespace board_test
