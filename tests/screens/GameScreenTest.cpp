// The game screen's rules inside a bare game object (no window, no pictures) over a tuning file of its
// own: bonus scrambles, the level bar, the speed bar, score states and the hint's cost, tuning rows, the
// cell under the mouse, the pause's refusals and the level number's picture.
#include "BareGameFixture.h"
#include "engine/App.h"
#include "engine/base/Random.h"
#include "engine/files/Registry.h"
#include "engine/graphics/ImageCanvas.h"
#include "engine/gui/GadgetManager.h"
#include "game/GameApp.h"
#include "game/Transition.h"
#include "game/board/Board.h"
#include "game/board/Mopplet.h"
#include "game/dialogs/NoMoves.h"
#include "game/screens/GameInterface.h"
#include "platform/MessageBox.h"
#include "platform/System.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace
{

// Row n: Classic bottle 100 n, lock chance n, lock limit 10 + n; Speed bottle 1000 + n, growth n / 1000.
std::string Tuning(int scrambles = 2)
{
    // With expert play starting at level 4, an expert game reads three rows further on: expert
    // level 1 uses row 4, as the TuningRows test checks.
    std::string text =
        "ScrambleCount=" + std::to_string(scrambles) + "\r\nClassicMopplet::ExpertStartsAtLevel=4\r\n";
    // Only ten rows are written, so a level that would ask for row 11 or more has to be held at
    // row 10.
    for (int n = 1; n <= 10; ++n)
    {
        const std::string row = std::to_string(n);
        text += "ClassicMopplet::BottleFill_" + row + "=" + std::to_string(100 * n) + "\r\n";
        text += "ClassicMopplet::ChanceToLock_" + row + "=" + row + "\r\n";
        text += "ClassicMopplet::AllowedLocks_" + row + "=" + std::to_string(10 + n) + "\r\n";
        text += "SpeedMopplet::BottleFill_" + row + "=" + std::to_string(1000 + n) + "\r\n";
        text += "SpeedMopplet::SpeedIncrement_" + row + "=0.00" + row + "\r\n";
    }
    return text;
}

// Make turns the value into the game's three mode flags, setting one and clearing the other two.
enum class Mode
{
    Classic,
    Speed,
    Bonus,
};

// Counts the completed levels instead of opening the level-up.
class CountingScreen : public GameInterface
{
public:
    using GameInterface::GameInterface;
    void LevelComplete() override { mCompleted++; }
    int mCompleted = 0;
};

// The screen is built on demand by Make, often several times in one test, so nothing set on an
// earlier mScreen carries over to the next case. What is set on mGame does.
class GameScreenTest : public BareGameFixture<CountingScreen>
{
protected:
    // The tuning text goes to the base before any screen exists. A test that rewrites
    // data/gamedata.cfg has to call Make afterwards to see the new values.
    GameScreenTest() : BareGameFixture(Tuning()) {}
    void Make(Mode mode, bool expert = false, int level = 1)
    {
        // The old screen goes before the mode flags change. The flags must be in place before the
        // new one is constructed, because its constructor already loads the level 1 tuning for the
        // mode.
        delete mScreen;
        mGame->mClassicMode = mode == Mode::Classic;
        mGame->mSpeedMode = mode == Mode::Speed;
        mGame->mGlimmerjigMode = mode == Mode::Bonus;
        mGame->mExpert = expert;
        // The bottle size has a random spread, so a fixed seed gives each Make the same starting
        // point whatever ran before it.
        gRandom.Seed(7);
        mScreen = new CountingScreen(mGame);
        mGame->mGameScreen = mScreen;
        // Construction covers level 1. Any other level has to be set by hand, and the tuning
        // loaded again for it.
        if (level != 1)
        {
            mScreen->mLevel = level;
            mScreen->LoadLevelTuning();
        }
    }
};

// A threshold that has been granted is set to 0, which is how it is kept from granting twice.
// Expert doubles both the points and the thresholds, so 150000 points become 300000 and just reach
// the doubled first one, while 149999 become 299998 and miss it.
TEST_F(GameScreenTest, BonusThresholdsGrantOneScrambleEachWhileFewerThanThreeAreHeld)
{
    struct Case
    {
        const char* name;
        bool expert;
        int held;
        int points;
        int expectScrambles;
        // 0 means the first threshold has been spent; any other value is the score it still waits
        // for.
        int expectFirstThreshold;
    };
    const Case cases[] = {
        {"below the first", false, 1, 149999, 1, 150000},
        {"at the first", false, 1, 150000, 2, 0},
        {"past two at once", false, 0, 310000, 2, 0},
        {"held at three", false, 3, 500000, 3, 150000},
        {"half the first", false, 1, 75000, 1, 150000},
        {"expert: doubled points reach the doubled first", true, 1, 150000, 2, 0},
        {"expert: just below", true, 1, 149999, 1, 300000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Make(Mode::Classic, c.expert);
        mScreen->mScrambles = c.held;
        mScreen->AddScore(c.points);
        EXPECT_EQ(mScreen->mScrambles, c.expectScrambles);
        EXPECT_EQ(mScreen->mBonusThresholds[0], c.expectFirstThreshold);
        // The flash belongs to a grant, so a threshold reached while three scrambles are held must
        // not start it.
        EXPECT_EQ(mScreen->mBonusFlashing, c.expectScrambles > c.held);
    }

    // A threshold held back at three scrambles grants at a later score, and only once.
    Make(Mode::Classic);
    // With three held, 160000 points pass the 150000 threshold without spending it. Once one
    // scramble is used, even AddScore(0) checks again and grants it, back to three. The last call
    // brings the score to 160001 with the first threshold spent and the next not reached, so the
    // count stays at 1.
    mScreen->mScrambles = 3;
    mScreen->AddScore(160000);
    mScreen->mScrambles = 2;
    mScreen->AddScore(0);
    EXPECT_EQ(mScreen->mScrambles, 3);
    mScreen->mScrambles = 1;
    mScreen->AddScore(1);
    EXPECT_EQ(mScreen->mScrambles, 1);

    // Neither Speed's nor the bonus game's thresholds: the bonus game has none.
    Make(Mode::Bonus);
    // The score is far beyond what grants two scrambles in Classic, so a threshold left over from
    // that mode would show up here.
    mScreen->AddScore(2000000);
    EXPECT_EQ(mScreen->mScrambles, 0);
}

TEST_F(GameScreenTest, ScoreTextColourAndBlink)
{
    Make(Mode::Classic, true);
    // Adding 0 still writes the score text but does not start the animation.
    mScreen->AddScore(0);
    EXPECT_STREQ(mScreen->mScoreText.c_str(), "0");
    EXPECT_EQ(mScreen->mScoreAnimTimer, 0);
    const Color yellow = mScreen->mScoreColor;
    EXPECT_EQ(yellow.g, 1.0f);

    mScreen->AddScore(150);
    // Expert doubles the 150 points, and the text shows the new total at once while the animation
    // timer starts at its full 70.
    EXPECT_STREQ(mScreen->mScoreText.c_str(), "300");
    EXPECT_EQ(mScreen->mScoreAnimTimer, 70);
    EXPECT_FALSE(mScreen->mScoreBlink.mState);

    // Taking points below 0 stops at 0.
    mScreen->AddScore(-1000);
    EXPECT_EQ(mScreen->mScore, 0);
    EXPECT_STREQ(mScreen->mScoreText.c_str(), "0");
}

TEST_F(GameScreenTest, TheBottleCompletesOncePerFillingAndNeverStaysFull)
{
    // Only the address of this int is used, as a non-null level-up pointer. It is not a Levelup
    // and must not be used as one.
    int levelupStandIn = 0;
    struct Case
    {
        const char* name;
        float fill;
        float amount;
        bool levelupOpen;
        int expectCompleted;
        float expectFill;
    };
    // The level completes when an amount carries the fill from below the capacity to it or past
    // it: 90 + 30 = 120 counts once, and the fill is set back to 100 - 1 = 99. Starting at 100 is
    // not a crossing, so it only falls back to 99. 90 + 9.5 = 99.5 is short and stays as it is,
    // and 2 - 5 = -3 stops at 0.
    const Case cases[] = {
        {"fills", 90.0f, 30.0f, false, 1, 99.0f},
        {"just short", 90.0f, 9.5f, false, 0, 99.5f},
        {"already at the capacity", 100.0f, 1.0f, false, 0, 99.0f},
        {"with the level-up open", 90.0f, 30.0f, true, 0, 99.0f},
        {"taken below 0", 2.0f, -5.0f, false, 0, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Make(Mode::Classic);
        // The loaded capacity has a random spread, so a round one is set to make the expected
        // fills exact.
        mScreen->mCapacity = 100.0f;
        mScreen->mFill = c.fill;
        if (c.levelupOpen)
            mScreen->mLevelupPopup = reinterpret_cast<Levelup*>(&levelupStandIn);
        mScreen->AddToBottle(c.amount);
        // Cleared before the next Make deletes the screen, since the pointer leads to an int on
        // the stack.
        mScreen->mLevelupPopup = nullptr;
        EXPECT_EQ(mScreen->mCompleted, c.expectCompleted);
        EXPECT_FLOAT_EQ(mScreen->mFill, c.expectFill);
    }
}

TEST_F(GameScreenTest, TheSpeedBar)
{
    struct Case
    {
        const char* name;
        float bar;
        bool dragStarted;
        int hold;
        bool overflow;
        int updates;
        float expectBar;
        bool expectOverflow;
        int expectWarnings;
        int expectLocked;
    };
    // The bar moves by the increment of 0.01 on each update, up or down. Ten updates take 0.2 to
    // 0.3, or to 0.1 before the first drag. In the last case 0.005 falls below 0, which sets the
    // bar to 0 and ends the overflow; the two updates left then raise it to 0.02.
    const Case cases[] = {
        {"grows", 0.2f, true, 0, false, 10, 0.3f, false, 0, 0},
        {"held by a lock grace", 0.2f, true, 100, false, 10, 0.2f, false, 0, 0},
        {"falls before the first drag", 0.2f, false, 0, false, 10, 0.1f, false, 0, 0},
        {"the warning goes off once", 0.675f, true, 0, false, 5, 0.725f, false, 1, 0},
        {"overflow locks one piece", 1.005f, true, 0, false, 1, 1.015f, true, 0, 1},
        {"after an overflow it falls", 0.5f, true, 0, true, 10, 0.4f, true, 0, 0},
        {"below 0 the overflow ends and it grows again", 0.005f, true, 0, true, 3, 0.02f, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Make(Mode::Speed);
        mScreen->mSpeedIncrement = 0.01f;
        Board* board = mScreen->mBoard;
        board->mIntroActive = false;
        board->mDragStarted = c.dragStarted;
        board->mLockGrace = 0;
        mScreen->mSpeedBar = c.bar;
        mScreen->mSpeedBarHold = c.hold;
        mScreen->mSpeedOverflow = c.overflow;
        // A bar that starts past the threshold counts as already warned. Without this the overflow
        // case, starting at 1.005, could sound a warning where none is expected.
        mScreen->mWarningShown = c.bar >= mScreen->mWarningThreshold;
        int warnings = 0;
        for (int i = 0; i < c.updates; ++i)
        {
            mScreen->Update();
            // The warning sets this counter to 0, which is the sign the test looks for. Putting it
            // back to 1 lets a second warning be seen and counted, so "once" is really tested.
            if (mScreen->mLevelsWithoutWarning == 0)
            {
                warnings++;
                mScreen->mLevelsWithoutWarning = 1;
            }
        }
        EXPECT_NEAR(mScreen->mSpeedBar, c.expectBar, 1e-4f);
        EXPECT_EQ(mScreen->mSpeedOverflow, c.expectOverflow);
        EXPECT_EQ(warnings, c.expectWarnings);
        EXPECT_EQ(board->CountLockedPieces(), c.expectLocked);
    }
}

TEST_F(GameScreenTest, PopsDrainTheSpeedBarOnlyAtOneOrBelow)
{
    struct Case
    {
        float bar;
        int group;
        float expectBar;
        bool expectWarningShown;
    };
    // Each popped piece takes 0.04165 off, so three take 0.12495. Above 1 nothing is taken. From
    // 1.0 the bar falls to 0.87505, still in the warning range, so the warning stays shown; from
    // 0.7 it falls to 0.57505, which arms the warning again. Eight pieces would take 0.3332 from
    // 0.1, so the bar stops at 0.
    const Case cases[] = {
        {1.005f, 3, 1.005f, true},
        {1.0f, 3, 1.0f - 3 * 0.04165f, true},
        {0.7f, 3, 0.7f - 3 * 0.04165f, false},
        {0.1f, 8, 0.0f, false},
    };
    for (const Case& c : cases)
    {
        Make(Mode::Speed);
        mScreen->mSpeedBar = c.bar;
        mScreen->mWarningShown = true;
        mScreen->DrainSpeedBar(c.group);
        EXPECT_NEAR(mScreen->mSpeedBar, c.expectBar, 1e-5f) << c.bar;
        EXPECT_EQ(mScreen->mWarningShown, c.expectWarningShown) << c.bar;
    }
    // Outside Speed the bar stays.
    Make(Mode::Classic);
    mScreen->mSpeedBar = 0.5f;
    mScreen->DrainSpeedBar(3);
    EXPECT_EQ(mScreen->mSpeedBar, 0.5f);
}

TEST_F(GameScreenTest, AHintCostsTheLastFiveMovesOfTheLevel)
{
    Make(Mode::Classic);
    // The hint button is refused while pieces are still settling, so the board has to come to rest
    // first.
    Tick();
    ASSERT_EQ(mScreen->mBoard->BusyCount(), 0);
    // Row 1 of the tuning leaves a small chance of a lock; 0 keeps random locks out of this test.
    mScreen->mBoard->mChanceToLock = 0;
    for (int move = 1; move <= 7; ++move)
    {
        // The state is pushed before the move changes the score, so each entry holds what taking
        // that move back should restore.
        mScreen->PushScoreState();
        mScreen->mScore = 1000 * move;
        mScreen->mFill = static_cast<float>(move);
    }
    // The click only marks the hint as used and pending. The ticks that follow let it run its
    // course before the cost is checked.
    mScreen->Notify(&mScreen->mHintButton);
    EXPECT_FALSE(mScreen->mNoHintUsed);
    EXPECT_TRUE(mScreen->mHintPending);
    Tick(200);
    // Seven moves pushed (before each: 0, 1000, ... 6000); five taken back leaves the state before move 3.
    EXPECT_EQ(mScreen->mScore, 2000);
    EXPECT_FLOAT_EQ(mScreen->mFill, 2.0f);
    // Five of the seven states are used up, 6000 down to 2000, which leaves those holding 0 and
    // 1000.
    EXPECT_EQ(mScreen->mScoreStates.size(), 2u);

    // Score states: a drop forgets the newest, nothing happens on an empty list.
    mScreen->mScoreStates.clear();
    mScreen->DropScoreState();
    mScreen->RestoreScoreState();
    EXPECT_EQ(mScreen->mScore, 2000);
}

TEST_F(GameScreenTest, AHintWaitsForARestingBoardAndIsFreeInTheBonusGame)
{
    Make(Mode::Classic);
    // The first settling still runs.
    ASSERT_NE(mScreen->mBoard->BusyCount(), 0);
    mScreen->mHintFlashTimer = 100;
    // A click on a busy board is refused, yet it still stops the button's flashing.
    mScreen->Notify(&mScreen->mHintButton);
    EXPECT_FALSE(mScreen->mHintPending);
    EXPECT_EQ(mScreen->mHintFlashTimer, 0);

    Make(Mode::Bonus);
    Tick();
    mScreen->mFill = 50.0f;
    mScreen->PushScoreState();
    mScreen->mScore = 500;
    mScreen->Notify(&mScreen->mHintButton);
    Tick(200);
    EXPECT_EQ(mScreen->mScore, 500);
    // The pushed state is still there and the score is still 500, so the bonus game took no move
    // back.
    EXPECT_EQ(mScreen->mScoreStates.size(), 1u);
}

TEST_F(GameScreenTest, TuningRows)
{
    struct Case
    {
        const char* name;
        Mode mode;
        bool expert;
        int level;
        int expectRow;
    };
    // The row is the level plus the expert shift, held at 10. With the shift of 4 - 1 = 3, expert
    // level 1 gives row 4, and expert level 8 gives 11, which becomes 10.
    const Case cases[] = {
        {"classic level 1", Mode::Classic, false, 1, 1},
        {"classic expert level 1 shifts by 3", Mode::Classic, true, 1, 4},
        {"classic level 12 caps at 10", Mode::Classic, false, 12, 10},
        {"classic expert level 8 shifted past 10", Mode::Classic, true, 8, 10},
        {"speed level 2", Mode::Speed, false, 2, 2},
        {"speed expert level 1", Mode::Speed, true, 1, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Make(c.mode, c.expert, c.level);
        if (c.mode == Mode::Classic)
        {
            // The spread is Classic's alone.
            EXPECT_NEAR(mScreen->mCapacity, 100.0f * static_cast<float>(c.expectRow), 14.0f);
            EXPECT_EQ(mScreen->mBoard->mChanceToLock, c.expectRow);
            EXPECT_EQ(mScreen->mBoard->mAllowedLocks, 10 + c.expectRow);
        }
        else
        {
            // Speed's bottle has no random spread, so the value must match exactly.
            EXPECT_EQ(mScreen->mCapacity, static_cast<float>(1000 + c.expectRow));
            EXPECT_FLOAT_EQ(mScreen->mSpeedIncrement, 0.001f * static_cast<float>(c.expectRow));
        }
    }

    // The spread stays within -14..14.
    Make(Mode::Classic, false, 10);
    float low = 1000.0f;
    float high = 0.0f;
    for (int i = 0; i < 300; ++i)
    {
        // Each load draws a new spread around row 10's 1000, so many loads are needed to come near
        // both ends of the range.
        mScreen->LoadLevelTuning();
        low = std::min(low, mScreen->mCapacity);
        high = std::max(high, mScreen->mCapacity);
    }
    EXPECT_GE(low, 1000.0f - 14.0f);
    EXPECT_LE(high, 1000.0f + 14.0f);
}

TEST_F(GameScreenTest, MissingOrWildTuningIsKeptInRange)
{
    // The file now holds this one key. A missing bottle size falls back to 1, so the capacity
    // cannot be 0, and a missing growth to 0, while the scramble count is held between 0 and 3.
    mFolder.WriteText("data/gamedata.cfg", "ScrambleCount=7\r\n");
    Make(Mode::Speed);
    EXPECT_EQ(mScreen->mScrambles, 3);
    EXPECT_EQ(mScreen->mCapacity, 1.0f);
    EXPECT_EQ(mScreen->mSpeedIncrement, 0.0f);

    mFolder.WriteText("data/gamedata.cfg", "ScrambleCount=-2\r\n");
    Make(Mode::Classic);
    EXPECT_EQ(mScreen->mScrambles, 0);
    EXPECT_GE(mScreen->mCapacity, 1.0f);
    EXPECT_EQ(mScreen->mBoard->mChanceToLock, 0);
}

// An edited file may hold values at the ends of the int and int64 ranges: every key the screen does sums
// or products with is held in range first, and the counters a saved game brings saturate (the sanitizers
// stop the test on any overflow). Each file holds one end in every key, or the ends alternating.
TEST_F(GameScreenTest, ExtremeValuesFromFilesAreHeldBeforeArithmetic)
{
    const std::vector<std::string> ends = {"-2147483648", "2147483647", "-9223372036854775808",
                                           "9223372036854775807"};
    // Row keys get the value in every row; the first of a key in the file is the one read.
    const struct
    {
        const char* key;
        bool rows;
    } tuningKeys[] = {
        {"ScrambleCount", false},
        {"ClassicMopplet::ExpertStartsAtLevel", false},
        {"ClassicMopplet::BottleFill", true},
        {"ClassicMopplet::ChanceToLock", true},
        {"ClassicMopplet::AllowedLocks", true},
        {"SpeedMopplet::BottleFill", true},
        {"SpeedMopplet::SpeedIncrement", true},
    };
    const char* profileKeys[] = {"TotalPopped", "TotalPoppedFatties", "TotalPoppedSupers"};
    std::vector<std::vector<std::string>> files;
    // Ten values to a file: the seven tuning keys take the first seven and the three profile keys
    // the rest. A key added to either list needs this number raised, here and in the loop below.
    for (const std::string& end : ends)
        files.push_back(std::vector<std::string>(10, end));
    for (int shift : {0, 1})
    {
        std::vector<std::string> alternating;
        // The index moves between 2 and 3, the two int64 ends. Shift 0 starts with the lowest and
        // shift 1 with the highest, so each key meets both ends beside neighbours holding the
        // opposite one.
        for (int k = 0; k < 10; ++k)
            alternating.push_back(ends[static_cast<size_t>(2 + (k + shift) % 2)]);
        files.push_back(alternating);
    }
    const struct
    {
        Mode mode;
        bool expert;
        int level;
    } games[] = {{Mode::Classic, false, 1}, {Mode::Classic, true, 7}, {Mode::Speed, true, 2}};
    for (const std::vector<std::string>& values : files)
    {
        SCOPED_TRACE(values[0] + ", " + values[1] + ", ...");
        std::string tuning;
        size_t v = 0;
        for (const auto& k : tuningKeys)
        {
            // A key with rows runs from 1 to 10 and gets a "_n" suffix. A plain key runs once,
            // with row 0 and no suffix.
            for (int row = k.rows ? 1 : 0; row <= (k.rows ? 10 : 0); ++row)
                tuning +=
                    std::string(k.key) + (k.rows ? "_" + std::to_string(row) : "") + "=" + values[v] + "\r\n";
            ++v;
        }
        mFolder.WriteText("data/gamedata.cfg", tuning + Tuning());
        {
            // The block ends the Registry's life before a screen is made. The index v carries on
            // from the tuning keys, so the profile gets values 7 to 9.
            Registry profile;
            profile.Load(mGame->mProfiles.GetPath("INFO.CFG").c_str());
            for (const char* key : profileKeys)
                profile.SetString(key, values[v++].c_str());
        }
        for (const auto& g : games)
        {
            Make(g.mode, g.expert, g.level);
            EXPECT_GE(mScreen->mScrambles, 0);
            EXPECT_LE(mScreen->mScrambles, 3);
            EXPECT_GE(mScreen->mCapacity, 1.0f);
            EXPECT_GE(mScreen->mExpertLevelShift, 0);
            mScreen->AddScore(160000);
            for (float fill : {25.0f, 49.999f, 60.0f})
            {
                mScreen->mFill = fill;
                mScreen->mBoard->MaybeLockPiece();
            }
            mScreen->CountPop();
            mScreen->CountFatPop();
            mScreen->CountSuperPop();
            mScreen->StartNextLevel();
            Tick(3);
            // A total brought in at the top of the range and then counted up must stay there and
            // not wrap round to a negative number.
            EXPECT_GE(mScreen->mTotalPopped, 0);
        }
    }

    // What a saved game brings back: the score, the level counters and the board's graces at the ends.
    mFolder.WriteText("data/gamedata.cfg", Tuning());
    for (const int end : {INT32_MIN, INT32_MAX})
    {
        SCOPED_TRACE(end);
        Make(Mode::Classic, true, 7);
        // A score does not go below 0, so the low end is tried with 0 instead.
        mScreen->mScore = end == INT32_MIN ? 0 : end;
        mScreen->mLevelsWithoutWarning = end;
        mScreen->mLevelsWithoutLock = end;
        mScreen->mBoard->mChainGraceChance = end;
        mScreen->mBoard->mLockGrace = end;
        mScreen->mBoard->mChanceToLock = end;
        mScreen->AddScore(1000);
        // The grace is pushed outwards from the end it already stands at, one below the lowest or
        // one above the highest, where a plain sum would overflow.
        mScreen->mBoard->AddLockGrace(end == INT32_MIN ? -1 : 1);
        mScreen->mFill = 49.999f;
        mScreen->mBoard->MaybeLockPiece();
        mScreen->StartNextLevel();
        // From INT32_MAX the added points leave the score at INT32_MAX; from 0 they give a small
        // positive score.
        EXPECT_EQ(mScreen->mScore == INT32_MAX, end == INT32_MAX);
        EXPECT_GT(mScreen->mScore, 0);
        // The new level adds one to the counter: the lowest value moves up by one, and the highest
        // stays where it is.
        EXPECT_EQ(mScreen->mLevelsWithoutLock, end == INT32_MIN ? INT32_MIN + 1 : INT32_MAX);
    }
}

TEST_F(GameScreenTest, ThePieceUnderTheMouseAtCellEdges)
{
    Make(Mode::Classic);
    Tick();
    struct Case
    {
        float x;
        float y;
        float cellX;
        float cellY;
    };
    // The cells are 80 pixels wide and high, starting at (255, 57), six by six. The left and top
    // edges belong to a cell and the right and bottom ones do not: 334.9 is still column 0, 335 is
    // column 1, and 735 = 255 + 6 * 80 is already off the board.
    const Case cases[] = {
        {255.0f, 57.0f, 0, 0},    {334.9f, 136.9f, 0, 0},  {335.0f, 57.0f, 1, 0},
        {255.0f, 137.0f, 0, 1},   {734.9f, 536.9f, 5, 5},  {735.0f, 300.0f, -1, -1},
        {254.9f, 300.0f, -1, -1}, {400.0f, 56.9f, -1, -1}, {400.0f, 537.0f, -1, -1},
    };
    for (const Case& c : cases)
    {
        mGame->mMouse = Point(c.x, c.y);
        // 9 is no valid cell, so a -1 read back shows that the call wrote it and did not just
        // leave the array alone.
        float cell[2] = {9.0f, 9.0f};
        Mopplet* piece = mScreen->GetPieceUnderMouse(cell);
        EXPECT_EQ(cell[0], c.cellX) << c.x << ", " << c.y;
        EXPECT_EQ(cell[1], c.cellY) << c.x << ", " << c.y;
        Mopplet* expected = nullptr;
        if (c.cellX >= 0)
            expected = mScreen->mBoard->PieceAt(static_cast<int>(c.cellX), static_cast<int>(c.cellY));
        EXPECT_EQ(piece, expected);
    }
    // Without an out cell it still answers.
    mGame->mMouse = Point(300.0f, 100.0f);
    EXPECT_EQ(mScreen->GetPieceUnderMouse(nullptr), mScreen->mBoard->PieceAt(0, 0));
}

TEST_F(GameScreenTest, PauseRefusesWhatChangesNothing)
{
    Make(Mode::Classic);
    // It only serves to make the game's transition pointer non-null for the steps that need one
    // running.
    Transition transition(mGame, kScreenNone);
    struct Step
    {
        const char* name;
        bool transitionRuns;
        // 1 pauses, 0 resumes and -1 toggles.
        int mode;
        bool expectPaused;
    };
    // The steps run on one screen, each starting from the state the one before left, so their
    // order matters. A running transition blocks both pausing and resuming.
    const Step steps[] = {
        {"resume while running", false, 0, false},
        {"during a transition", true, 1, false},
        {"pause", false, 1, true},
        {"pause again", false, 1, true},
        {"toggle", false, -1, false},
        {"toggle back", false, -1, true},
        {"resume during a transition", true, 0, true},
        {"resume", false, 0, false},
    };
    for (const Step& s : steps)
    {
        mGame->mTransition = s.transitionRuns ? &transition : nullptr;
        mScreen->SetPaused(s.mode);
        EXPECT_EQ(mScreen->IsPaused(), s.expectPaused) << s.name;
        // Never paused twice over: one resume always ends it.
        EXPECT_LE(mScreen->mPauseCount, 1) << s.name;
    }
    // The transition lives on this test's stack, so the game must not go on pointing to it, and
    // the keys below would be refused while it is set.
    mGame->mTransition = nullptr;

    // 'P', 'p' and the space bar toggle; other keys do nothing.
    for (int key : {'P', 'p', ' ', 'x'})
    {
        const bool before = mScreen->IsPaused();
        mScreen->KeyChar(key);
        EXPECT_EQ(mScreen->IsPaused(), key == 'x' ? before : !before) << key;
    }
}

TEST_F(GameScreenTest, NoMovesOpensUnlessTheEyesInFlightWillFillTheBar)
{
    struct Case
    {
        float fill;
        int eyes;
        bool expectPopup;
    };
    // Each eye counts as one unit of fill. 96 + 3 = 99 is short of 100, so the sign opens; 97 + 3
    // = 100 will complete the level, so it does not.
    const Case cases[] = {
        {50.0f, 0, true}, {96.0f, 3, true}, {97.0f, 3, false}, {99.5f, 0, true}, {90.0f, 12, false}};
    for (const Case& c : cases)
    {
        Make(Mode::Classic);
        Tick();
        mScreen->mCapacity = 100.0f;
        mScreen->mFill = c.fill;
        for (int i = 0; i < c.eyes; ++i)
        {
            auto* eye = new Object();
            // The tag is what marks an effect as an eye in flight, so a bare Object is enough.
            eye->mTag = 999;
            mScreen->mEffects.Add(eye);
        }
        // Starting from 0 makes the 1 checked below the grant of this one call.
        mScreen->mBoard->mLockGrace = 0;
        mScreen->ShowNoMoves();
        EXPECT_EQ(mScreen->mNoMovesPopup != nullptr, c.expectPopup) << c.fill << " + " << c.eyes;
        // Either road grants the lock grace.
        EXPECT_EQ(mScreen->mBoard->mLockGrace, 1);
        if (c.expectPopup)
        {
            // The pieces stay quiet while the sign shows; a second call opens nothing more.
            EXPECT_GE(mScreen->mBoard->PieceAt(2, 2)->mIdleTicks, 30000);
            NoMoves* first = mScreen->mNoMovesPopup;
            mScreen->ShowNoMoves();
            EXPECT_EQ(mScreen->mNoMovesPopup, first);
            EXPECT_EQ(mGame->mGadgets.mList.mCount, 1);
        }
        // The sign must be gone before the next case, which replaces the screen and expects
        // exactly one gadget in the list.
        CloseGadgets();
    }
}

TEST_F(GameScreenTest, NextLevelMovesTheBackdropAndClearsTheLevelsState)
{
    Make(Mode::Classic, true, 5);
    mScreen->PushScoreState();
    mScreen->mWarningShown = true;
    mScreen->mBoard->mChainGraceChance = 100;
    // The level is raised by hand, as StartNextLevel is called directly here and is to set up the
    // level already stored.
    mScreen->mLevel = 6;
    mScreen->StartNextLevel();
    EXPECT_TRUE(mScreen->mScoreStates.empty());
    EXPECT_FALSE(mScreen->mWarningShown);
    EXPECT_TRUE(mScreen->mBackdropFading);
    // The backdrop moves on from the one showing, 0 to 1, even though the level is now 6.
    EXPECT_EQ(mScreen->mOldBackdrop, 0);
    EXPECT_EQ(mScreen->mNewBackdrop, 1);
    EXPECT_TRUE(mScreen->mBoard->mFatAllowed);
    EXPECT_FALSE(mScreen->mBoard->mAssist);
    // Expert from level 6 - 3: ten and two more off the cascade grace.
    EXPECT_EQ(mScreen->mBoard->mChainGraceChance, 88);
    EXPECT_TRUE(mScreen->mTrophiesAllowed);
    EXPECT_EQ(mScreen->mLevelsWithoutWarning, 2);
    // The fade is still running after 50 ticks and over by 110. Only then does the new backdrop
    // count as the current one.
    Tick(50);
    EXPECT_TRUE(mScreen->mBackdropFading);
    Tick(60);
    EXPECT_FALSE(mScreen->mBackdropFading);
    EXPECT_EQ(mScreen->mBackdrop, 1);

    // Backdrop numbers wrap after nine.
    mScreen->SetBackdrop(9, 10);
    // The arguments count from 1 and the stored numbers from 0, so 9 becomes 8, and 10 goes back
    // round to 0.
    EXPECT_EQ(mScreen->mOldBackdrop, 8);
    EXPECT_EQ(mScreen->mNewBackdrop, 0);
}

// Each digit is 20 pixels wide, so a number starts at (90 - 20 * digits) / 2: 35 for one digit, 25
// for two, 15 for three and 5 for four.
TEST(LevelNumberPicture, DigitsAreCentredInTheNinetyPixels)
{
    // Digit v of the colour strip is opaque red 20 v; the outline strip is opaque all over.
    ImageCanvas colour;
    ImageCanvas outline;
    colour.Create(200, 45);
    outline.Create(200, 45);
    // The outline is opaque everywhere, so any of it drawn outside the number's own digits would
    // show as a non-zero alpha there.
    outline.Fill(Color(1.0f, 1.0f, 1.0f, 1.0f), true);
    for (int y = 0; y < 45; ++y)
        for (int x = 0; x < 200; ++x)
            *colour.GetPixelPtr(x, y) = 0xFF000000u | static_cast<uint32_t>(20 * (x / 20)) << 16;
    struct
    {
        int level;
        int x0;
    } const cases[] = {{7, 35}, {42, 25}, {913, 15}, {1000, 5}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.level);
        ImageCanvas result;
        GameInterface::ComposeLevelNumber(c.level, colour, outline, result);
        ASSERT_EQ(result.mWidth, 90);
        ASSERT_EQ(result.mHeight, 45);
        const std::string digits = std::to_string(c.level);
        // One past the last digit column: for 913 it is 15 + 3 * 20 = 75, so columns 75 to 89 must
        // be clear.
        const int end = c.x0 + 20 * static_cast<int>(digits.size());
        for (int x = 0; x < 90; ++x)
            for (int y : {0, 22, 44})
            {
                const uint32_t p = result.GetPixel(x, y);
                if (x < c.x0 || x >= end)
                {
                    ASSERT_EQ(p >> 24, 0u) << x;
                    continue;
                }
                ASSERT_EQ(p >> 24, 255u) << x;
                // The distance from x0 divided by 20 gives the place of the digit. In 42, columns
                // 45 to 64 fall on the second digit, so their red must be 20 * 2 = 40.
                const int digit = digits[static_cast<size_t>((x - c.x0) / 20)] - '0';
                ASSERT_EQ((p >> 16) & 0xFF, static_cast<uint32_t>(20 * digit)) << x;
            }
    }
}

} // namespace
