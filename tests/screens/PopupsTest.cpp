// The popups over a game screen in a bare game object (no window, no device), stepped update by update:
// the level-up's bonus, dings, level and trophy; the no-moves popup's two roads; both saved records with
// their checks; the game-over screen's roads to the high scores; the name entry's answers.
#include "engine/base/Math.h"
#include "engine/base/Random.h"
#include "engine/files/IOBuffer.h"
#include "engine/gui/GadgetManager.h"
#include "game/GameApp.h"
#include "game/board/Board.h"
#include "game/board/Mopplet.h"
#include "game/dialogs/HighScoreDialog.h"
#include "game/dialogs/Levelup.h"
#include "game/dialogs/NoMoves.h"
#include "game/screens/GameInterface.h"
#include "game/screens/GameOver.h"
#include "game/screens/GameScreenPopups.h"
#include "game/screens/HighScores.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/System.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{

// MakeScreen turns the mode into four flags of the application, of which one is set and the other
// three are cleared, so a screen never starts with a flag left over from the case before.
enum class Mode
{
    Classic,
    Speed,
    Zen,
    Bonus,
};

// The application and the screen are raw pointers owned by the fixture. A popup that was added to
// the application's gadget list is deleted by DropGadgets; one built on the stack, or on the heap
// without being added, is the test's own to end before its screen goes.
class PopupsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The manual clock is installed before the application is built, so that nothing built
        // here reads the real time. No test moves it on: progress comes from calling Update, not
        // from time passing.
        plat::SetClock(&mClock);
        Board::ResetSharedState();
        mGame = new GameApp();
        mGame->mRandomGlasses = false;
        // Copied while the table is still untouched, because entering a name changes it and the
        // name entry test has to start its cases from the same five scores.
        mShippedScores = mGame->mPuzzleHighScores.mEntries;
        MakeScreen(Mode::Classic);
    }
    void TearDown() override
    {
        // The order matters: the gadgets point at the screen and the screen was built on the
        // application, so they go in that order. The clock is taken out last, since the
        // destructors may still run with it, and before the fixture's own mClock is destroyed.
        DropGadgets();
        delete mScreen;
        delete mGame;
        plat::SetClock(nullptr);
    }
    // Whatever the popups added to the application goes before the screen it points at.
    void DropGadgets()
    {
        // Null on the first call, which SetUp makes through MakeScreen. Later the two pointers are
        // cleared before the popups are deleted, so the screen is not left holding dead ones.
        if (mScreen != nullptr)
        {
            mScreen->mLevelupPopup = nullptr;
            mScreen->mNoMovesPopup = nullptr;
        }
        // The first entry is removed until the list is empty, so the list never holds a deleted
        // gadget. The screen may be in the list too, but deleting it is left to TearDown and
        // MakeScreen. Whatever else is still listed must come from new, so a gadget on the stack
        // has to be removed before this runs.
        while (mGame->mGadgets.mList.mCount > 0)
        {
            auto* g = mGame->mGadgets.mList.Get<Gadget>(0);
            mGame->mGadgets.Remove(g);
            if (g != mScreen)
                delete g;
        }
        mGame->mGameOverScreen = nullptr;
    }
    // Replaces the current screen by a fresh one, so a test can go through several cases with one
    // application. Popups and screen pointers kept from before the call are dead afterwards. What
    // the application itself holds, such as the high scores, carries over.
    void MakeScreen(Mode mode, bool expert = false)
    {
        DropGadgets();
        delete mScreen;
        mGame->mClassicMode = mode == Mode::Classic;
        mGame->mSpeedMode = mode == Mode::Speed;
        mGame->mZenMode = mode == Mode::Zen;
        mGame->mGlimmerjigMode = mode == Mode::Bonus;
        mGame->mExpert = expert;
        // Only the classic and speed modes have a table here. Zen and Bonus get null, which is how
        // the game-over cases cover a mode without high scores.
        mGame->mCurrentHighScores = mode == Mode::Classic ? &mGame->mPuzzleHighScores
                                    : mode == Mode::Speed ? &mGame->mSpeedHighScores
                                                          : nullptr;
        // Seeded again for each screen and before its constructor, so that a board does not depend
        // on how many random numbers earlier cases drew.
        gRandom.Seed(7);
        mScreen = mode == Mode::Zen ? new GameInterface_Zen(mGame) : new GameInterface(mGame);
        // The rectangle is fixed by hand as no window lays it out. It covers x from 0 to 112 and y
        // from 550 to 598, and the hit test points further down are chosen around these edges.
        mScreen->mMenuButton.SetRect(0, 550, 113, 49);
        mScreen->mTrophiesAllowed = true;
        mGame->mGameScreen = mScreen;
    }

    plat::ManualClock mClock{5000};
    testing_support::TempFolder mFolder;
    // The bare folder has no sounds: the loaders' complaints are answered, not shown.
    plat::MessageBoxRecorder mBoxes;
    GameApp* mGame = nullptr;
    GameInterface* mScreen = nullptr;
    std::vector<HighScoreEntry> mShippedScores;
};

// What one level-up did, update by update.
struct LevelupRun
{
    // Counts the calls to Update, starting at 1, and the other positions in this record use the
    // same count. The difference of two entries of stateAt is therefore the number of updates
    // between them.
    int updates = 0;
    // The update at which each state was first seen after an update; -1 never.
    int stateAt[Levelup::kLastState + 1];
    int levelRaises = 0;
    int levelRaisedAt = -1;
    int readyAppearedAt = -1;
    // One entry for each ding: the shown bonus at that moment as a whole number, and in dingSteps
    // under the same index the pitch step it left behind.
    std::vector<int> dingShown;
    std::vector<int> dingSteps;
    bool trophyBeforeEnd = false;
};

// Steps the popup until it marks itself killed and notes changes by comparing values from before
// and after each update. The limit of 5000 makes a popup that gets stuck fail the caller's check
// of mKilled instead of hanging the run. The popup is not deleted here.
LevelupRun RunLevelup(Levelup* popup, GameInterface* screen)
{
    LevelupRun run;
    for (int& s : run.stateAt)
        s = -1;
    // The state the popup starts in counts as seen at update 0, so it is not recorded again in the
    // loop.
    run.stateAt[popup->mState] = 0;
    for (int u = 1; u <= 5000 && !popup->mKilled; ++u)
    {
        const int level = screen->mLevel;
        const float ready = popup->mReadyAlpha;
        const int flash = popup->mFlashTimer;
        popup->Update();
        run.updates = u;
        if (run.stateAt[popup->mState] < 0)
            run.stateAt[popup->mState] = u;
        if (screen->mLevel != level)
        {
            ++run.levelRaises;
            run.levelRaisedAt = u;
        }
        if (ready == 0.0f && popup->mReadyAlpha > 0.0f)
            run.readyAppearedAt = u;
        // Only a ding raises the glowing picture's timer.
        if (popup->mFlashTimer > flash)
        {
            run.dingShown.push_back(WholeNumber(popup->mShownBonus));
            run.dingSteps.push_back(popup->mDingStep);
        }
        // The update that kills the popup is left out on purpose, because that is the one in which
        // the trophy may be queued.
        if (!popup->mKilled && !screen->mPendingTrophies.empty())
            run.trophyBeforeEnd = true;
    }
    return run;
}

// The expected gain follows 1000 times the level, with the level counted up to 10, doubled for an
// expert. The bonus on show stops at 10000 all the same: expert level 6 shows 10000 but gains
// 12000, and expert level 12 gains 2 x 10 x 1000 = 20000, while level 14 without expert stays at
// 10000 for both.
TEST_F(PopupsTest, LevelupCountsItsBonusRaisesTheLevelOnceAndDealsTheNextLevel)
{
    struct
    {
        int level;
        bool expert;
        int bonus;
        int scoreGain;
    } const cases[] = {
        {1, false, 1000, 1000},    {3, false, 3000, 3000},    {9, false, 9000, 9000},
        {10, false, 10000, 10000}, {14, false, 10000, 10000}, {1, true, 2000, 2000},
        {5, true, 10000, 10000},   {6, true, 10000, 12000},   {12, true, 10000, 20000},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "level " << c.level << (c.expert ? " expert" : ""));
        MakeScreen(Mode::Classic, c.expert);
        mScreen->mLevel = c.level;
        mScreen->mCapacity = 120.0f;
        mScreen->mFill = 119.0f;
        // One stored move is put in so that the check at the end, that none are left, has
        // something to prove.
        mScreen->mScoreStates.push_back({10, 5.0f});
        auto* popup = new Levelup(mScreen);
        mScreen->mLevelupPopup = popup;
        EXPECT_EQ(popup->mBonus, c.bonus);
        const int scoreBefore = mScreen->mScore;

        const LevelupRun run = RunLevelup(popup, mScreen);
        ASSERT_TRUE(popup->mKilled);
        EXPECT_EQ(mScreen->mLevelupPopup, nullptr);
        EXPECT_EQ(mScreen->mScore - scoreBefore, c.scoreGain);

        // The pause before the shaking, then the release at two counts an update.
        EXPECT_EQ(run.stateAt[4] - run.stateAt[3], 50);
        EXPECT_GE(run.stateAt[5] - run.stateAt[4], 155);
        // The release timer starts at 450 and loses two an update, which makes 225 updates. The
        // record test below refuses 451 for the same reason.
        EXPECT_EQ(run.stateAt[8] - run.stateAt[7], 225);

        // One ding per thousand, the last on the whole bonus; the pitch climbs nine steps and holds.
        ASSERT_EQ(run.dingShown.size(), static_cast<size_t>(c.bonus / 1000));
        for (size_t k = 0; k < run.dingShown.size(); ++k)
        {
            // Rounded to the thousand; a second count in the same update may add a few points.
            EXPECT_EQ(run.dingShown[k] / 1000, static_cast<int>(k + 1));
            // A bonus of 10000 has ten dings: the steps go 1 to 9, and the tenth ding repeats 9.
            EXPECT_EQ(run.dingSteps[k], std::min(static_cast<int>(k) + 1, 9));
        }
        EXPECT_EQ(run.dingShown.back(), c.bonus);

        // The level grows once, in the update in which "Ready" starts to show, and not before the count.
        EXPECT_EQ(run.levelRaises, 1);
        EXPECT_EQ(run.levelRaisedAt, run.readyAppearedAt);
        EXPECT_GT(run.levelRaisedAt, run.stateAt[8]);
        EXPECT_EQ(mScreen->mLevel, c.level + 1);

        // Trophy 12 only at the very end, tested with the new level.
        EXPECT_FALSE(run.trophyBeforeEnd);
        // The test for an empty list comes first because back() on an empty vector is undefined.
        // Level 9 is the lowest case that earns the trophy, as it is level 10 by the time it is
        // tested.
        const bool trophy = !mScreen->mPendingTrophies.empty() && mScreen->mPendingTrophies.back() == 12;
        EXPECT_EQ(trophy, c.level + 1 >= 10);
        // A screen going with awards still queued stores them as earned; each case starts unearned.
        mScreen->mPendingTrophies.clear();

        // The bar empties, the sweep rests and the next level starts without the old moves to take back.
        EXPECT_EQ(mScreen->mFill, 0.0f);
        EXPECT_EQ(mScreen->mLevelupSweep, 226.0f);
        EXPECT_TRUE(mScreen->mScoreStates.empty());
        EXPECT_EQ(mScreen->mDarkness, 0.0f);
        EXPECT_EQ(mScreen->mBottleOffset.y, 0.0f);
        // This popup was not put in the gadget list, so DropGadgets does not find it and the test
        // deletes it itself.
        delete popup;
    }
}

// The first half holds the popup in state 0 for as long as an object with tag 999 is among the
// screen's effects. The second half raises the flag for a trophy popup in the making and uses the
// cork, which moves in state 1, to tell a frozen popup from a running one.
TEST_F(PopupsTest, LevelupWaitsForTheLastFlyingEyeAndStandsStillWhileATrophyShows)
{
    auto* eye = new Object();
    eye->mTag = 999;
    mScreen->mEffects.Add(eye);
    Levelup popup(mScreen);
    for (int i = 0; i < 300; ++i)
        popup.Update();
    EXPECT_EQ(popup.mState, 0);
    eye->Kill();
    // The test updates the effects itself so that the killed object is dealt with before the popup
    // looks again; one more popup update is then enough to reach state 1.
    mScreen->mEffects.UpdateAll();
    popup.Update();
    EXPECT_EQ(popup.mState, 1);

    mScreen->mCreatingTrophyPopup = true;
    const float cork = mScreen->mCorkOffset;
    for (int i = 0; i < 100; ++i)
        popup.Update();
    EXPECT_EQ(popup.mState, 1);
    EXPECT_EQ(mScreen->mCorkOffset, cork);
    mScreen->mCreatingTrophyPopup = false;
    popup.Update();
    EXPECT_GT(mScreen->mCorkOffset, cork);
}

// A HitTest that answers false lets the point through to the screen below. The points include the
// button's last pixel at 112, 598 and its neighbours just outside at 113, 560 and 50, 549, so an
// edge that is off by one shows up.
TEST_F(PopupsTest, PopupsOverTheGameLeaveOnlyTheMenuButtonToTheScreen)
{
    Levelup levelup(mScreen);
    mScreen->mScrambles = 1;
    NoMoves noMoves(mScreen);
    GameOver gameOver(mGame);
    std::vector<std::pair<const char*, Gadget*>> popups = {
        {"level-up", &levelup}, {"no moves", &noMoves}, {"game over", &gameOver}};
    struct
    {
        int x, y;
    } const points[] = {{50, 575}, {0, 550}, {112, 598}, {113, 560}, {50, 549}, {400, 300}, {799, 599}};
    for (const auto& [name, popup] : popups)
        for (const auto& p : points)
        {
            SCOPED_TRACE(testing::Message() << name << " at " << p.x << ", " << p.y);
            // The right and upper edges are enough here, because none of the points lies below the
            // button in its own columns.
            const bool onButton = p.x < 113 && p.y >= 550;
            EXPECT_EQ(popup->HitTest(p.x, p.y), !onButton);
        }
}

// The bytes of a record as the saved game holds them.
template <class Record> std::vector<uint8_t> Bytes(const Record& record)
{
    // Two records are compared through what Write puts out, not field by field. That takes in
    // whatever is saved, and a NaN, which is not equal to itself as a float, would still match by
    // its bytes.
    IOBuffer buffer;
    record.Write(buffer);
    return std::vector<uint8_t>(buffer.mData, buffer.mData + buffer.mSize);
}

// Copies the value out with memcpy because a float or int inside a byte vector need not be
// aligned. The offset is not checked: the callers first assert the size of the record.
template <class T> T At(const std::vector<uint8_t>& bytes, size_t offset)
{
    T v;
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}

// A list of names and functions, each of which damages one copy of a good record. The name goes
// into the trace, so a failure tells which damage got through.
template <class Record> using Spoilers = std::vector<std::pair<const char*, std::function<void(Record&)>>>;

// Each spoilt copy of a good record, and the good one cut short anywhere, is refused by the popup's reader
// and leaves the popup as it was.
template <class Popup, class Record>
void ExpectRefused(Popup& popup, const Record& good, const Spoilers<Record>& bad,
                   const std::vector<uint8_t>& bytes)
{
    for (const auto& [name, spoil] : bad)
    {
        SCOPED_TRACE(name);
        Record r = good;
        spoil(r);
        IOBuffer b;
        r.Write(b);
        b.Rewind();
        // Taken anew before each attempt, so a reader that changes some fields before it refuses
        // is caught at the very case that did it.
        const std::vector<uint8_t> before = Bytes(popup.Record());
        EXPECT_FALSE(popup.LoadState(b));
        EXPECT_EQ(Bytes(popup.Record()), before);
    }
    // Tries the lengths from 0 to one byte short of the full size. The spoilt copies above have
    // their full length, so they are refused for what they contain and these for what they lack.
    for (int n = 0; n < Record::kSize; ++n)
    {
        IOBuffer b;
        b.SetData(bytes.data(), n);
        const std::vector<uint8_t> before = Bytes(popup.Record());
        EXPECT_FALSE(popup.LoadState(b)) << n;
        EXPECT_EQ(Bytes(popup.Record()), before);
    }
}

// At level 4 without expert the record must hold a bonus of 4000 and a factor of 4. It is saved 50
// updates into the release, so that about 100 of the 450 counts are spent and the timer, the shown
// bonus and the ding step are all under way. The fixed offsets tie the test to the layout of saved
// games: moving a field breaks it even if reading and writing still agree.
TEST_F(PopupsTest, LevelupRecordLayoutRoundTripMidReleaseAndRejections)
{
    mScreen->mLevel = 4;
    mScreen->mFill = 100.0f;
    Levelup popup(mScreen);
    while (popup.mState != 7)
        popup.Update();
    for (int i = 0; i < 50; ++i)
        popup.Update();
    IOBuffer saved;
    popup.SaveState(saved);
    ASSERT_EQ(saved.mSize, LevelupRecord::kSize);
    const std::vector<uint8_t> bytes(saved.mData, saved.mData + saved.mSize);
    EXPECT_EQ(At<int32_t>(bytes, 16), 7);
    EXPECT_EQ(At<int32_t>(bytes, 20), popup.mTimer);
    EXPECT_EQ(At<float>(bytes, 28), popup.mDrainStep);
    EXPECT_EQ(At<int32_t>(bytes, 40), 4000);
    EXPECT_EQ(At<int32_t>(bytes, 44), 4);
    EXPECT_EQ(At<float>(bytes, 48), popup.mShownBonus);
    EXPECT_EQ(At<int32_t>(bytes, 56), popup.mDingStep);

    // A continued game goes on from the saved values; the bonus picture waits for the next ding.
    Levelup loaded(mScreen);
    // Writing leaves the buffer's position at its end, so it is set back before the record is
    // read.
    saved.Rewind();
    ASSERT_TRUE(loaded.LoadState(saved));
    EXPECT_EQ(Bytes(loaded.Record()), bytes);
    EXPECT_FALSE(loaded.mBonusPicture.IsReady());
    for (int i = 0; i < 10; ++i)
        loaded.Update();
    // 50 updates before the save and 10 after it are far fewer than the 225 of the release, so the
    // state must still be 7.
    EXPECT_EQ(loaded.mState, 7);
    EXPECT_LT(mScreen->mFill, 100.0f);

    const LevelupRecord good = popup.Record();
    ASSERT_TRUE(good.IsValid());
    // NaN gets rows of its own because each ordered comparison with it is false: a check that only
    // asks whether a value is too small or too large would let it pass.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The rows start from a record in state 7. Those about another state's timer set the state as
    // well, since the range depends on it: the good record's timer of about 350 is fine in state
    // 7, while 51 is already too long in state 3.
    const Spoilers<LevelupRecord> bad = {
        {"state below 0", [](LevelupRecord& r) { r.state = -1; }},
        {"state past the end", [](LevelupRecord& r) { r.state = 11; }},
        {"release timer too long", [](LevelupRecord& r) { r.timer = 451; }},
        {"release timer spent", [](LevelupRecord& r) { r.timer = 0; }},
        {"ready timer spent", [](LevelupRecord& r) { r.state = 8, r.timer = 0; }},
        {"pause timer too long", [](LevelupRecord& r) { r.state = 3, r.timer = 51; }},
        {"circle alpha above 1", [](LevelupRecord& r) { r.circleAlpha = 1.5f; }},
        {"bonus alpha NaN", [nan](LevelupRecord& r) { r.bonusAlpha = nan; }},
        {"ready alpha below 0", [](LevelupRecord& r) { r.readyAlpha = -0.1f; }},
        {"rainbow too bright", [](LevelupRecord& r) { r.rainbowAlpha = 0.6f; }},
        {"shake infinite", [inf](LevelupRecord& r) { r.shakeAngle = inf; }},
        {"drain negative", [](LevelupRecord& r) { r.drainStep = -1.0f; }},
        {"shown bonus NaN", [nan](LevelupRecord& r) { r.shownBonus = nan; }},
        {"factor 0", [](LevelupRecord& r) { r.bonusFactor = 0; }},
        {"factor 11", [](LevelupRecord& r) { r.bonusFactor = 11; }},
        {"bonus above the cap", [](LevelupRecord& r) { r.bonus = 10001; }},
        {"bonus negative", [](LevelupRecord& r) { r.bonus = -1; }},
        {"flash too long", [](LevelupRecord& r) { r.flashTimer = 101; }},
        {"ding step 10", [](LevelupRecord& r) { r.dingStep = 10; }},
        {"scroll negative", [](LevelupRecord& r) { r.rainbowScroll = -20; }},
    };
    ExpectRefused(loaded, good, bad, bytes);

    // A drain step the record allows but no release makes runs the bar far below empty on the last count:
    // the shown bonus reaches the int limit, and the closing ding rounds it all the same.
    LevelupRecord overshoot = good;
    overshoot.drainStep = 1.0e7f;
    // With one count left, a single update ends the release and moves on to state 8, so the
    // overshoot and the closing ding fall into the same call.
    overshoot.timer = 1;
    overshoot.bonus = 10000;
    mScreen->mCapacity = 10.0f;
    IOBuffer damaged;
    overshoot.Write(damaged);
    damaged.Rewind();
    Levelup drained(mScreen);
    ASSERT_TRUE(drained.LoadState(damaged));
    drained.Update();
    EXPECT_EQ(drained.mState, 8);
    EXPECT_EQ(drained.mDingStep, std::min(good.dingStep + 1, 9));
    // The largest int is 2147483647. The bound lies a little below it, so the check does not
    // depend on the exact float the limit becomes.
    EXPECT_GE(drained.mShownBonus, 2.0e9f);
}

// Follows the road with a scramble through its states: the sign flies in during 0, the button
// rises and is up in 3, the click leads through 4, 5 and 6, and the slide out ends the popup. The
// loops have limits so that a state that never ends fails the counts instead of hanging.
TEST_F(PopupsTest, NoMovesWithAScrambleRisesItsButtonAndScramblesAfterTheClick)
{
    // Set before the popup is built, as are the scrambles in the other no-moves tests, so the
    // popup has the number from its first moment.
    mScreen->mScrambles = 1;
    auto* popup = new NoMoves(mScreen);
    mScreen->mNoMovesPopup = popup;
    mGame->mGadgets.Add(popup);
    const int cells[3][2] = {{0, 0}, {1, 2}, {5, 5}};
    for (const auto& cell : cells)
        EXPECT_EQ(mScreen->mBoard->PieceAt(cell[0], cell[1])->mJiggle, 1.25f);

    // 100 silent updates; then the flight of about a hundred.
    for (int i = 0; i < 100; ++i)
        popup->Update();
    EXPECT_EQ(popup->mSignPos, Point(493.0f, -255.0f));
    int flight = 0;
    while (popup->mState == 0 && flight < 200)
    {
        popup->Update();
        ++flight;
    }
    EXPECT_GE(flight, 100);
    EXPECT_LE(flight, 101);
    EXPECT_GT(popup->mEffects.Count(), 0);
    EXPECT_NEAR(popup->mSignPos.y, 225.0f, 2.0f);

    int rise = 0;
    while (popup->mState != 3 && rise < 200)
    {
        popup->Update();
        ++rise;
    }
    // Counted from the end of the flight: one update in between, then 58 in which the button
    // travels from its resting place at 1000 up to 335.
    EXPECT_EQ(rise, 1 + 58);
    EXPECT_EQ(popup->mScrambleButton.mRect.y, 335.0f);
    // State 3 has no time limit. However long the player waits, the popup stays and the scramble
    // is not spent.
    for (int i = 0; i < 500; ++i)
        popup->Update();
    EXPECT_EQ(popup->mState, 3);
    EXPECT_EQ(mScreen->mScrambles, 1);

    // Calls the popup directly, as a press of its button would, because there is no window to send
    // a click.
    popup->Notify(&popup->mScrambleButton);
    const int steps[] = {35, 10, 75};
    for (int s = 0; s < 3; ++s)
    {
        // Runs one update fewer than the state lasts and checks that it still holds, then lets the
        // last one change it. So 35, 10 and 75 are exact lengths, 120 updates from the click to
        // the slide.
        for (int i = 1; i < steps[s]; ++i)
            popup->Update();
        EXPECT_EQ(popup->mState, 4 + s);
        popup->Update();
        EXPECT_EQ(popup->mState, 5 + s);
    }
    EXPECT_EQ(mScreen->mScrambles, 0);
    int slide = 0;
    while (!popup->mKilled && slide < 100)
    {
        popup->Update();
        ++slide;
    }
    EXPECT_EQ(slide, 41);
    EXPECT_EQ(mScreen->mNoMovesPopup, nullptr);
    EXPECT_NE(mScreen->mBoard->mScrambler, nullptr);
    EXPECT_EQ(mGame->mGameOverScreen, nullptr);
}

// Without a scramble the sign comes to rest at 315 instead of 225, the button never leaves 1000,
// and the popup goes to state 8 without passing through the click states. The game-over screen
// appears exactly at the hundredth update of the wait, which is why 99 are run first.
TEST_F(PopupsTest, NoMovesWithoutScramblesEndsTheGameAndFades)
{
    mScreen->mScrambles = 0;
    auto* popup = new NoMoves(mScreen);
    mScreen->mNoMovesPopup = popup;
    mGame->mGadgets.Add(popup);
    int updates = 0;
    while (popup->mState < 2 && updates < 400)
    {
        popup->Update();
        ++updates;
    }
    EXPECT_NEAR(popup->mSignPos.y, 315.0f, 2.0f);
    for (int i = 1; i < 100; ++i)
        popup->Update();
    EXPECT_EQ(mGame->mGameOverScreen, nullptr);
    popup->Update();
    ASSERT_NE(mGame->mGameOverScreen, nullptr);
    EXPECT_TRUE(mGame->mGadgets.mList.Find(mGame->mGameOverScreen) >= 0);
    EXPECT_EQ(popup->mState, 8);
    EXPECT_EQ(popup->mScrambleButton.mRect.y, 1000.0f);
    int fade = 0;
    while (!popup->mKilled && fade < 100)
    {
        popup->Update();
        ++fade;
    }
    // Fading from 1 to 0 in 50 updates means steps of about 0.02. Float steps like that need not
    // add up to exactly 1, so one more update is allowed, but the final alpha has to be exactly 0.
    EXPECT_GE(fade, 50);
    EXPECT_LE(fade, 51);
    EXPECT_EQ(popup->mAlpha, 0.0f);
}

// Building the popup takes the mouse capture and the pressed buttons away from the board, so a
// press that was under way does not go on beneath it. In Zen the first update already starts the
// scrambler and ends the popup, and the count of scrambles stays at 2.
TEST_F(PopupsTest, NoMovesEndsARunningPressAndInZenOnlyScrambles)
{
    mGame->mCaptureGadget = mScreen->mBoard;
    mGame->mButtonsDown = 1;
    {
        mScreen->mScrambles = 2;
        NoMoves popup(mScreen);
        EXPECT_EQ(mGame->mCaptureGadget, nullptr);
        EXPECT_EQ(mGame->mButtonsDown, 0);
    }

    MakeScreen(Mode::Zen);
    mScreen->mScrambles = 2;
    auto* popup = new NoMoves(mScreen);
    mScreen->mNoMovesPopup = popup;
    popup->Update();
    EXPECT_TRUE(popup->mKilled);
    EXPECT_EQ(mScreen->mNoMovesPopup, nullptr);
    EXPECT_NE(mScreen->mBoard->mScrambler, nullptr);
    EXPECT_EQ(mScreen->mScrambles, 2);
    delete popup;
}

TEST_F(PopupsTest, NoMovesRecordLayoutRoundTripAndRejections)
{
    mScreen->mScrambles = 1;
    NoMoves popup(mScreen);
    // 100 updates of waiting and about 50 of the flight: the state is still 0, but the sign and
    // its path are partway, so the record holds values other than the starting ones.
    for (int i = 0; i < 150; ++i)
        popup.Update();
    IOBuffer saved;
    popup.SaveState(saved);
    ASSERT_EQ(saved.mSize, NoMovesRecord::kSize);
    const std::vector<uint8_t> bytes(saved.mData, saved.mData + saved.mSize);
    EXPECT_EQ(At<float>(bytes, 0), popup.mSignPos.x);
    EXPECT_EQ(At<float>(bytes, 16), popup.mPathT);
    EXPECT_EQ(At<float>(bytes, 24), popup.mScrambleButton.mRect.y);
    EXPECT_EQ(At<int32_t>(bytes, 28), 0);
    EXPECT_EQ(At<float>(bytes, 40), 1.0f);

    NoMoves loaded(mScreen);
    saved.Rewind();
    ASSERT_TRUE(loaded.LoadState(saved));
    EXPECT_EQ(Bytes(loaded.Record()), bytes);
    EXPECT_FALSE(loaded.mScrambleButton.mDisabled);

    // From the click on, a continued popup's button takes no more presses.
    NoMovesRecord clicked = popup.Record();
    // State 5 lasts 10 updates, so a timer of 4 is within its range and the record must be
    // accepted.
    clicked.state = 5;
    clicked.timer = 4;
    IOBuffer b;
    clicked.Write(b);
    b.Rewind();
    ASSERT_TRUE(loaded.LoadState(b));
    EXPECT_TRUE(loaded.mScrambleButton.mDisabled);

    const NoMovesRecord good = popup.Record();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The timers are one past the lengths stepped through in the scramble test: 36 where state 4
    // lasts 35, and 76 where state 6 lasts 75. The other rows push one field of the good record
    // out of range.
    const Spoilers<NoMovesRecord> bad = {
        {"state below 0", [](NoMovesRecord& r) { r.state = -1; }},
        {"state past the end", [](NoMovesRecord& r) { r.state = 9; }},
        {"sign far away", [](NoMovesRecord& r) { r.signPos.x = 1.0e9f; }},
        {"sign NaN", [nan](NoMovesRecord& r) { r.signPos.y = nan; }},
        {"path past its end", [](NoMovesRecord& r) { r.pathT = 3.5f; }},
        {"path before its start", [](NoMovesRecord& r) { r.pathT = -0.1f; }},
        {"button below its start", [](NoMovesRecord& r) { r.buttonPos.y = 1010.0f; }},
        {"button above its stop", [](NoMovesRecord& r) { r.buttonPos.y = 400.0f; }},
        {"button elsewhere", [](NoMovesRecord& r) { r.buttonPos.x = 10.0f; }},
        {"ring timer 11", [](NoMovesRecord& r) { r.ringTimer = 11; }},
        {"click timer too long", [](NoMovesRecord& r) { r.state = 4, r.timer = 36; }},
        {"wait timer too long", [](NoMovesRecord& r) { r.state = 6, r.timer = 76; }},
        {"slid too far", [](NoMovesRecord& r) { r.slideOut = 616; }},
        {"slid backwards", [](NoMovesRecord& r) { r.slideOut = -15; }},
        {"alpha above 1", [](NoMovesRecord& r) { r.alpha = 1.01f; }},
        {"alpha NaN", [nan](NoMovesRecord& r) { r.alpha = nan; }},
    };
    ExpectRefused(loaded, good, bad, bytes);
}

// Goes the whole way through a saved game instead of a single record. The popup's bytes are noted
// before saving; then MakeScreen deletes popup and screen, so what LoadGame brings back can only
// come from the save.
TEST_F(PopupsTest, ASavedGameResumesAnOpenPopupFromItsRecord)
{
    for (const bool levelup : {true, false})
    {
        SCOPED_TRACE(levelup ? "level-up mid-release" : "no moves, button up");
        MakeScreen(Mode::Classic);
        // Lets the board settle before anything is changed, for at most 300 ticks. The update
        // count is raised by hand because no application loop runs here.
        for (int i = 0; i < 300 && mScreen->mBoard->BusyCount() != 0; ++i)
        {
            mGame->mUpdateCount++;
            mScreen->Tick();
        }
        mScreen->mBoard->mMovesMade = 1;
        mScreen->mScrambles = 1;
        mScreen->mFill = 40.0f;
        std::vector<uint8_t> record;
        if (levelup)
        {
            GameScreenPopups::OpenLevelup(*mScreen);
            Levelup* popup = mScreen->mLevelupPopup;
            while (popup->mState != 7)
                popup->Update();
            for (int i = 0; i < 40; ++i)
                popup->Update();
            record = Bytes(popup->Record());
        }
        else
        {
            ASSERT_TRUE(GameScreenPopups::OpenNoMoves(*mScreen));
            NoMoves* popup = mScreen->mNoMovesPopup;
            while (popup->mState != 3)
                popup->Update();
            record = Bytes(popup->Record());
        }
        mScreen->SaveGame();

        MakeScreen(Mode::Classic);
        ASSERT_TRUE(mScreen->LoadGame());
        if (levelup)
        {
            ASSERT_NE(mScreen->mLevelupPopup, nullptr);
            EXPECT_EQ(Bytes(mScreen->mLevelupPopup->Record()), record);
            // The pointer alone is not enough: the restored popup must also be in the gadget list,
            // which is also where DropGadgets finds it to delete it.
            EXPECT_TRUE(mGame->mGadgets.mList.Find(mScreen->mLevelupPopup) >= 0);
            EXPECT_EQ(mScreen->mNoMovesPopup, nullptr);
        }
        else
        {
            ASSERT_NE(mScreen->mNoMovesPopup, nullptr);
            EXPECT_EQ(Bytes(mScreen->mNoMovesPopup->Record()), record);
            EXPECT_FALSE(mScreen->mNoMovesPopup->mScrambleButton.mDisabled);
            EXPECT_EQ(mScreen->mLevelupPopup, nullptr);
        }
    }
}

// Commas are placed from the right and stop after the second, so ten digits become 1234,567,890
// with four in front. An empty text stays empty.
TEST(GameOverSeparators, AtMostTwoAfterTheLastThreeAndSevenDigits)
{
    struct
    {
        const char* digits;
        const char* shown;
    } const cases[] = {{"", ""},
                       {"0", "0"},
                       {"999", "999"},
                       {"1000", "1,000"},
                       {"123456", "123,456"},
                       {"1234567", "1,234,567"},
                       {"12345678", "12,345,678"},
                       {"1234567890", "1234,567,890"}};
    for (const auto& c : cases)
        EXPECT_STREQ(GameOver::WithSeparators(c.digits).c_str(), c.shown) << c.digits;
}

// Steps the screen while it lies on top: the slide, then the wait to the decision.
void RunToDecision(GameOver& over)
{
    // The slide starts at 800 and moves 15 an update: 53 updates cover 795 and leave 5, and the
    // next one stops at exactly 0 instead of going past it.
    for (int i = 0; i < 53; ++i)
        over.Update();
    ASSERT_GT(over.mSlide, 0.0f);
    over.Update();
    ASSERT_EQ(over.mSlide, 0.0f);
    // Set to 150 and counted down in the same update.
    ASSERT_EQ(over.mWait, 149);
    // 149 less 147 leaves 2, and still nothing is decided; the update after the check makes the
    // decision. The function returns void because the ASSERT macros require it. A failure leaves
    // only this function, not the test that called it.
    for (int i = 0; i < 147; ++i)
        over.Update();
    ASSERT_FALSE(over.mAskName || over.mLeaving);
    over.Update();
}

// The fifth scores are 28330 in classic and 3080 in speed. An equal score does not ask for a name
// and one point more does. The bonus mode has no table, so even 500000 leaves without asking.
TEST_F(PopupsTest, GameOverAsksANameOnlyForAScoreAboveTheFifth)
{
    struct
    {
        Mode mode;
        int score;
        bool asks;
    } const cases[] = {
        {Mode::Classic, 28330, false}, {Mode::Classic, 28331, true}, {Mode::Classic, 0, false},
        {Mode::Speed, 3080, false},    {Mode::Speed, 3081, true},    {Mode::Bonus, 500000, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.mode) << " score " << c.score);
        MakeScreen(c.mode);
        mScreen->mScore = c.score;
        auto* over = new GameOver(mGame);
        mGame->mGameOverScreen = over;
        mGame->mGadgets.Add(over);
        RunToDecision(*over);
        EXPECT_EQ(over->mAskName, c.asks);
        EXPECT_EQ(over->mLeaving, !c.asks);
        // Each countdown starts in the update that decides, on top.
        EXPECT_EQ(over->mNameCountdown, c.asks ? 199 : 999999);
        EXPECT_EQ(over->mLeaveCountdown, c.asks ? 0 : 399);
    }
}

// A click is only noted when it comes, and the next update acts on it, so mDisabled is still false
// right after ButtonDown. The early click during the slide must leave no trace: the countdown
// stands at 399 after the decision, as without it.
TEST_F(PopupsTest, GameOverLeavesAfterItsCountdownOrAtTheUpdateAfterAClick)
{
    auto* over = new GameOver(mGame);
    mGame->mGameOverScreen = over;
    mGame->mGadgets.Add(over);
    // A click during the slide or the wait changes nothing.
    over->ButtonDown(400, 300, -1);
    RunToDecision(*over);
    ASSERT_TRUE(over->mLeaving);
    EXPECT_EQ(over->mLeaveCountdown, 399);
    for (int i = 0; i < 10; ++i)
        over->Update();
    over->ButtonDown(400, 300, -1);
    EXPECT_FALSE(over->mDisabled);
    over->Update();
    EXPECT_TRUE(over->mDisabled);

    // Without a click, 400 updates, and only while the screen is on top.
    MakeScreen(Mode::Classic);
    over = new GameOver(mGame);
    mGame->mGadgets.Add(over);
    RunToDecision(*over);
    Gadget above;
    mGame->mGadgets.Add(&above);
    for (int i = 0; i < 600; ++i)
        over->Update();
    EXPECT_EQ(over->mLeaveCountdown, 399);
    // Taken out again before the end of the test because it lives on the stack, and DropGadgets
    // deletes whatever it finds in the list. From here the screen is on top again and the
    // countdown goes on from 399.
    mGame->mGadgets.Remove(&above);
    for (int i = 1; i < 399; ++i)
        over->Update();
    EXPECT_FALSE(over->mDisabled);
    over->Update();
    EXPECT_TRUE(over->mDisabled);
}

// Both effects come from the constructor alone, so no update is run. Both files are written again
// for each mode, and only their existence counts, so one byte will do.
TEST_F(PopupsTest, GameOverDeletesTheModesSaveAndAwardsItsTrophiesInOrder)
{
    const std::string folder = std::string(mGame->mProfiles.GetFolder().c_str());
    const std::string classic = folder + "\\SAVEGAME-MOPPLETPUZZLE.DAT";
    const std::string speed = folder + "\\SAVEGAME-SPEEDMOPPLET.DAT";
    struct
    {
        Mode mode;
        bool classicStays, speedStays;
    } const cases[] = {{Mode::Bonus, true, true}, {Mode::Classic, false, true}, {Mode::Speed, true, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.mode));
        MakeScreen(c.mode);
        for (const std::string& f : {classic, speed})
            ASSERT_TRUE(plat::WriteWholeFile(f, "x", 1));
        GameOver over(mGame);
        EXPECT_EQ(plat::Exists(classic), c.classicStays);
        EXPECT_EQ(plat::Exists(speed), c.speedStays);
    }

    struct
    {
        int fatState, level;
        bool noHint, noBadMove;
        // Read from the rows: fat state 1 gives 7, no hint gives 26 and no bad move gives 20, the
        // last two only from level 2 on, as the row with level 1 shows. They are queued in the
        // order 7, 26, 20, not by number, and the whole list is compared.
        std::vector<int32_t> trophies;
    } const awards[] = {{1, 2, true, true, {7, 26, 20}},
                        {1, 1, true, true, {7}},
                        {2, 3, false, true, {20}},
                        {0, 3, true, false, {26}}};
    for (const auto& a : awards)
    {
        MakeScreen(Mode::Classic);
        mScreen->mFatState = a.fatState;
        mScreen->mLevel = a.level;
        mScreen->mNoHintUsed = a.noHint;
        mScreen->mNoBadMove = a.noBadMove;
        GameOver over(mGame);
        EXPECT_EQ(mScreen->mPendingTrophies, a.trophies);
        mScreen->mPendingTrophies.clear();
    }
}

// The hundred updates must change neither the slide nor the dimming. The first one after the flag
// is lowered moves the slide by its usual 15, from 800 to 785, so the lost updates are not caught
// up.
TEST_F(PopupsTest, GameOverStandsStillWhileATrophyPopupIsBeingMade)
{
    GameOver over(mGame);
    mScreen->mCreatingTrophyPopup = true;
    for (int i = 0; i < 100; ++i)
        over.Update();
    EXPECT_EQ(over.mSlide, 800.0f);
    EXPECT_EQ(over.mDim, 0.0f);
    mScreen->mCreatingTrophyPopup = false;
    over.Update();
    EXPECT_EQ(over.mSlide, 785.0f);
}

// The name box has no parent until the fiftieth update ends the spin; only then does it belong to
// the dialog. An empty name closes the dialog just the same but enters nothing.
TEST_F(PopupsTest, NameEntrySpinsInThenOKAndEnterEnterTheScoreOnce)
{
    struct
    {
        const char* how;
        const char* name;
        bool entered;
    } const cases[] = {{"ok", "Ann", true}, {"enter", "Ann", true}, {"ok", "", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.how << " '" << c.name << "'");
        // The application outlives the cases, so without this an Ann entered in one case would
        // still be in the table for the next and spoil the count.
        mGame->mPuzzleHighScores.mEntries = mShippedScores;
        mScreen->mScore = 50000;
        HighScoreDialog dialog(mGame);
        EXPECT_EQ(dialog.mNameBox.mParent, nullptr);
        for (int i = 0; i < 49; ++i)
            dialog.Update();
        EXPECT_TRUE(dialog.mIntro);
        dialog.Update();
        EXPECT_FALSE(dialog.mIntro);
        EXPECT_EQ(dialog.mNameBox.mParent, &dialog);
        EXPECT_EQ(dialog.mIntroAngle, 0.0f);

        dialog.mNameBox.SetText(c.name);
        if (std::string(c.how) == "enter")
            dialog.Notify(&dialog.mNameBox);
        else
            dialog.Notify(&dialog.mOKButton);
        EXPECT_TRUE(dialog.mClosing);
        // A second answer during the fade is not a second entry.
        dialog.Notify(&dialog.mOKButton);
        const HighScoreTable& t = mGame->mPuzzleHighScores;
        int found = 0;
        for (int i = 0; i < 5; ++i)
            found += t.GetName(i) == String("Ann") ? 1 : 0;
        EXPECT_EQ(found, c.entered ? 1 : 0);
        // 50000 takes the fourth place, moves 37220 to the fifth and pushes 28330 out. Had the
        // second answer counted as well, the fifth would be 50000 too.
        EXPECT_EQ(t.GetScore(3), c.entered ? 50000 : 37220);
        EXPECT_EQ(t.GetScore(4), c.entered ? 37220 : 28330);
    }
}

} // namespace
