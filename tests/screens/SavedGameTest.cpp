// Saved games of the game screen inside a bare game object: the byte layout, round trips, when no file is
// written, the eyes in flight, a board run to rest, the main menu's check of corrupted and unreadable files,
// the copies kept of refused ones, a linked profile folder, and a saving process killed at random moments.
#include "game/screens/SavedGame.h"
#include "BareGameFixture.h"
#include "engine/App.h"
#include "engine/Object.h"
#include "engine/base/Random.h"
#include "engine/files/IOBuffer.h"
#include "engine/files/WriteFailureNotice.h"
#include "engine/gui/GadgetManager.h"
#include "game/GameApp.h"
#include "game/board/Board.h"
#include "game/board/Mopplet.h"
#include "game/dialogs/Levelup.h"
#include "game/dialogs/NoMoves.h"
#include "game/screens/GameInterface.h"
#include "game/screens/GameOver.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/System.h"
#include "support/DurableWrites.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

// Drives a GameInterface over a bare game, lets it write its save, and judges the result by the
// bytes on disk or by a second screen that loads them. Make builds the screen, Played brings it to
// a state that may be saved, and the tests then set fields by hand before SaveGame. Refused files
// go through SavedGame::HasValidSavedGame, whose message boxes gather in mBoxes, where Told picks
// out those about files. The tests share mGame and mScreen, and each new screen deletes the one
// before.
const char* const kClassicFile = "Profiles/Nobody/SAVEGAME-MOPPLETPUZZLE.DAT";

// Make and Played replace the screen, so a pointer obtained from an earlier call is dead after the
// next one. Tests copy what they still need, such as a popup's record or the board's bytes, before
// asking for a new screen.
class SavedGameTest : public BareGameFixture<GameInterface>
{
protected:
    SavedGameTest()
        : BareGameFixture(
              "ScrambleCount=2\r\nClassicMopplet::BottleFill_1=80\r\nSpeedMopplet::BottleFill_1=70\r\n")
    {
    }
    // With neither argument the game is classic. The mode flags and the seed are set before the
    // constructor runs, so the screen is built in its final mode, and mGameScreen follows mScreen
    // before the caller gets the pointer.
    GameInterface* Make(bool speed = false, bool bonus = false)
    {
        delete mScreen;
        mGame->mClassicMode = !speed && !bonus;
        mGame->mSpeedMode = speed;
        mGame->mGlimmerjigMode = bonus;
        // A fixed seed starts each screen from the same random sequence, which keeps failures
        // repeatable.
        gRandom.Seed(3);
        mScreen = new GameInterface(mGame);
        mGame->mGameScreen = mScreen;
        return mScreen;
    }
    // A settled board that has seen a matching move.
    GameInterface* Played(bool speed = false)
    {
        Make(speed);
        // Stops as soon as no piece is busy; 200 ticks is only a ceiling, and reaching it raises
        // no failure here.
        for (int i = 0; i < 200 && mScreen->mBoard->BusyCount() != 0; ++i)
            Tick();
        // Without a matching move SaveGame writes nothing, so the count is set by hand instead of
        // playing a move.
        mScreen->mBoard->mMovesMade = 1;
        return mScreen;
    }
    // A failed read is not reported, so a caller that goes on to fixed offsets should check the
    // size first, as the layout test does.
    std::vector<uint8_t> Bytes(const char* file = kClassicFile)
    {
        std::vector<uint8_t> out;
        plat::ReadWholeFile(file, out, SIZE_MAX);
        return out;
    }
    // The record is packed: the score starts at byte 14, which is no multiple of 4, so the value
    // is copied out rather than read through an int pointer. The caller must make sure that at + 4
    // lies within the bytes.
    static int32_t IntAt(const std::vector<uint8_t>& b, size_t at)
    {
        int32_t v = 0;
        std::memcpy(&v, b.data() + at, 4);
        return v;
    }
    // Copies the bit pattern, so even a value like 0.002f, which has no exact binary form, can be
    // compared with ==.
    static float FloatAt(const std::vector<uint8_t>& b, size_t at)
    {
        float v = 0;
        std::memcpy(&v, b.data() + at, 4);
        return v;
    }
    // The assert leaves only this helper: after a failed write the calling test carries on, with
    // the failure recorded.
    void WriteBytes(const std::vector<uint8_t>& b, const char* file = kClassicFile)
    {
        ASSERT_TRUE(plat::WriteWholeFile(file, b.data(), b.size()));
    }
    // The boxes about the player's files (a bare game has no pictures to load, and says so too).
    std::vector<plat::BoxRecord> Told() const
    {
        // The boxes keep the order of Records, so back() is the latest one and a difference in
        // size counts the new ones.
        std::vector<plat::BoxRecord> out;
        for (const plat::BoxRecord& r : mBoxes.Records())
            if (r.caption == SavedGame::kLoadErrorCaption || r.caption == SavedGame::kSaveErrorCaption ||
                r.caption == WriteFailureNotice::kCaption)
                out.push_back(r);
        return out;
    }
};

// Pins each field to its offset, because a shifted field would make existing saves unreadable. The
// values differ between neighbours of the same type where possible, so that two swapped fields
// show.
TEST_F(SavedGameTest, TheRecordsByteLayout)
{
    GameInterface* s = Played();
    mGame->mExpert = true;
    s->mScore = 123456;
    s->mScrambles = 2;
    s->mFill = 10.5f;
    s->mCapacity = 77.0f;
    s->mCorkOffset = -12.0f;
    s->mLevelupSweep = 200.0f;
    s->mDarkness = 0.25f;
    s->mLevelFade = 0.5f;
    s->mLevel = 7;
    s->mBottleBounce = 3.0f;
    s->mBottleOffset = Point(1.5f, -2.5f);
    s->mSpeedBar = 0.75f;
    s->mSpeedIncrement = 0.002f;
    s->mWarningShown = true;
    s->mLockThresholdPassed = false;
    s->mSpeedOverflow = true;
    s->mLevelupAmbience = false;
    s->mNoAmbientStars = true;
    s->mFatState = 2;
    s->mNoHintUsed = false;
    s->mNoBadMove = true;
    s->mLevelsWithoutWarning = 4;
    s->mLevelsWithoutLock = 5;
    s->mLockedThisGame = true;
    s->mBonusThresholds[0] = 0;
    s->mBonusThresholds[4] = 2000000;
    s->SaveGame();

    const std::vector<uint8_t> b = Bytes();
    // Must stop the test when it fails, since the checks below read up to byte 111 without looking
    // at the size again.
    ASSERT_GT(b.size(), 112u);
    EXPECT_EQ(IntAt(b, 0), 48813);
    EXPECT_EQ(IntAt(b, 4), 5);
    // The stamp's length, 5, counts the closing zero, and so does this comparison. Two ints and
    // the stamp take 4 + 4 + 5 = 13 bytes, which puts the expert flag at 13 and the score at 14.
    EXPECT_EQ(std::memcmp(b.data() + 8, "1.24", 5), 0);
    EXPECT_EQ(b[13], 1);
    EXPECT_EQ(IntAt(b, 14), 123456);
    EXPECT_EQ(IntAt(b, 18), 2);
    // Stored as set because no eye is in flight; each one would have added 1.
    EXPECT_EQ(FloatAt(b, 22), 10.5f);
    // Pairs of offset and value. The step from 42 to 50 leaves room for the level, an int at 46
    // that is checked on its own.
    const float floats[][2] = {{26, 77.0f}, {30, -12.0f}, {34, 200.0f}, {38, 0.25f}, {42, 0.5f},
                               {50, 3.0f},  {54, 1.5f},   {58, -2.5f},  {62, 0.75f}, {66, 0.002f}};
    for (const auto& f : floats)
        EXPECT_EQ(FloatAt(b, static_cast<size_t>(f[0])), f[1]) << f[0];
    EXPECT_EQ(IntAt(b, 46), 7);
    // The five flags from mWarningShown to mNoAmbientStars, in the order they were set above. They
    // alternate, so a shift by one byte fails. They end at 74, and the int mFatState follows at
    // 75.
    const uint8_t bools[] = {1, 0, 1, 0, 1};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(b[70 + i], bools[i]) << 70 + i;
    EXPECT_EQ(IntAt(b, 75), 2);
    EXPECT_EQ(b[79], 0);
    EXPECT_EQ(b[80], 1);
    EXPECT_EQ(IntAt(b, 81), 4);
    EXPECT_EQ(IntAt(b, 85), 5);
    EXPECT_EQ(b[89], 1);
    // The bonus thresholds are ints from byte 90 on, so index 4 lies at 90 + 4 * 4 = 106 and ends
    // just before the popup flags at 110.
    EXPECT_EQ(IntAt(b, 90), 0);
    EXPECT_EQ(IntAt(b, 106), 2000000);
    // No popup open: two zero bools, then the board's record whole.
    EXPECT_EQ(b[110], 0);
    EXPECT_EQ(b[111], 0);
    // The board is saved a second time to get the expected tail. That works because SaveGame
    // leaves it at rest, so both passes see the same state.
    IOBuffer board;
    s->mBoard->Save(board);
    // An exact size also proves that nothing follows the board's record.
    ASSERT_EQ(b.size(), 112u + static_cast<size_t>(board.mSize));
    EXPECT_EQ(std::memcmp(b.data() + 112, board.mData, static_cast<size_t>(board.mSize)), 0);
}

TEST_F(SavedGameTest, ARoundTripRestoresTheScreenAndTheBoard)
{
    for (bool speed : {false, true})
    {
        SCOPED_TRACE(speed ? "speed" : "classic");
        GameInterface* s = Played(speed);
        s->mScore = 4321;
        s->mLevel = 3;
        s->mFill = 20.0f;
        s->mScrambles = 1;
        s->mSpeedBar = 0.4f;
        s->mBonusThresholds[1] = 0;
        s->mFatState = 1;
        s->SaveGame();
        // Taken now because the Make below deletes this screen.
        IOBuffer saved;
        s->mBoard->Save(saved);

        GameInterface* t = Make(speed);
        ASSERT_TRUE(t->LoadGame());
        EXPECT_EQ(t->mScore, 4321);
        EXPECT_STREQ(t->mScoreText.c_str(), "4321");
        EXPECT_EQ(t->mLevel, 3);
        EXPECT_EQ(t->mFill, 20.0f);
        EXPECT_EQ(t->mScrambles, 1);
        EXPECT_EQ(t->mSpeedBar, 0.4f);
        EXPECT_EQ(t->mBonusThresholds[1], 0);
        EXPECT_EQ(t->mFatState, 1);
        EXPECT_TRUE(t->mCheckMatchesLater);
        IOBuffer loaded;
        t->mBoard->Save(loaded);
        // Saving the loaded board again compares whatever Board::Save writes without naming its
        // fields. Equal sizes come first so that memcmp stays inside both buffers.
        ASSERT_EQ(loaded.mSize, saved.mSize);
        EXPECT_EQ(std::memcmp(loaded.mData, saved.mData, static_cast<size_t>(saved.mSize)), 0);
        // A continued game counts its matching moves from 0 again.
        EXPECT_EQ(t->mBoard->mMovesMade, 0);
    }
}

TEST_F(SavedGameTest, OpenPopupsContinueWhereTheyStood)
{
    // A level-up in the middle of its release.
    GameInterface* s = Played();
    s->mFill = s->mCapacity - 1.0f;
    s->LevelComplete();
    ASSERT_NE(s->mLevelupPopup, nullptr);
    // The screen and the popup are ticked in turn until the popup reaches state 7; 3000 rounds is
    // a ceiling, and the assert after the loop catches a popup that never gets there.
    for (int i = 0; i < 3000 && s->mLevelupPopup->mState < 7; ++i)
    {
        Tick();
        s->mLevelupPopup->Tick();
    }
    ASSERT_EQ(s->mLevelupPopup->mState, 7);
    // A copy by value, which outlives the screen and popup that Make deletes.
    const LevelupRecord levelup = s->mLevelupPopup->Record();
    s->SaveGame();
    GameInterface* t = Make();
    ASSERT_TRUE(t->LoadGame());
    ASSERT_NE(t->mLevelupPopup, nullptr);
    EXPECT_EQ(t->mLevelupPopup->mState, levelup.state);
    EXPECT_EQ(t->mLevelupPopup->mTimer, levelup.timer);
    EXPECT_EQ(t->mLevelupPopup->mBonus, levelup.bonus);
    // The screen's pointer alone is not enough: the restored popup must also be in the game's
    // gadget list. Find gives a negative index for a gadget it does not hold.
    EXPECT_TRUE(mGame->mGadgets.mList.Find(t->mLevelupPopup) >= 0);
    EXPECT_EQ(t->mNoMovesPopup, nullptr);

    // The no-moves sign on its way in.
    s = Played();
    s->mFill = 5.0f;
    s->ShowNoMoves();
    ASSERT_NE(s->mNoMovesPopup, nullptr);
    // Only the sign is ticked, not the screen, so nothing else moves on before the record is
    // taken.
    for (int i = 0; i < 150; ++i)
        s->mNoMovesPopup->Tick();
    const NoMovesRecord noMoves = s->mNoMovesPopup->Record();
    s->SaveGame();
    t = Make();
    ASSERT_TRUE(t->LoadGame());
    ASSERT_NE(t->mNoMovesPopup, nullptr);
    EXPECT_EQ(t->mNoMovesPopup->mState, noMoves.state);
    EXPECT_EQ(t->mNoMovesPopup->mTimer, noMoves.timer);
    EXPECT_EQ(t->mNoMovesPopup->mSignPos.y, noMoves.signPos.y);
    EXPECT_EQ(t->mLevelupPopup, nullptr);
}

// Each case sets up one reason to refuse. The checks look for the file itself and for stray files,
// and at the end for an older save left untouched.
TEST_F(SavedGameTest, NothingIsWrittenWhenTheGameCannotBeContinued)
{
    Gadget gameOver;
    struct Case
    {
        const char* name;
        std::function<void()> prepare;
    };
    const Case cases[] = {
        {"before the first matching move", [&] { Make(); }},
        {"the bonus game",
         [&]
         {
             Make(false, true);
             // Moves are counted here so that the bonus mode alone can hold the save back.
             mScreen->mBoard->mMovesMade = 3;
         }},
        {"a game-over screen exists",
         [&]
         {
             Played();
             // Only the pointer being set matters. It does not point to a real GameOver, so
             // nothing may use it as one, and it is cleared straight after the save.
             mGame->mGameOverScreen = reinterpret_cast<GameOver*>(&gameOver);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.prepare();
        mScreen->SaveGame();
        mGame->mGameOverScreen = nullptr;
        EXPECT_FALSE(plat::Exists(kClassicFile));
        std::vector<plat::FolderEntry> files;
        // The whole folder is searched so that a save under another mode's name, or a leftover of
        // a half-done write, is found too.
        plat::ListFolder("Profiles/Nobody", files);
        for (const plat::FolderEntry& f : files)
            EXPECT_EQ(f.name.find("SAVEGAME"), std::string::npos) << f.name;
    }
    // An earlier game's file stays as it was.
    WriteBytes({1, 2, 3});
    // A fresh screen has no move made, so its save is refused; the refusal must neither overwrite
    // nor delete the file already there.
    Make();
    mScreen->SaveGame();
    EXPECT_EQ(Bytes(), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(SavedGameTest, EyesInFlightCountAsArrivedAndFallingPiecesLandFirst)
{
    GameInterface* s = Played();
    s->mFill = 10.0f;
    for (int i = 0; i < 3; ++i)
    {
        auto* eye = new Object();
        // The tag is what makes an effect count as an eye on its way.
        eye->mTag = 999;
        s->mEffects.Add(eye);
    }
    // A column emptied as by a pop: its pieces fall and the refill waits.
    Board* board = s->mBoard;
    // Three cells of column 2 are emptied and the refill is left pending, so SaveGame has to run
    // the board on before writing it.
    for (int y = 0; y < 3; ++y)
        board->RemoveCellPiece(2, y, true);
    board->mNeedRefill = true;
    // Running the board to rest can pop pieces. Those pops must not reach the player's total, and
    // the flag that holds the count back must be down again afterwards.
    const int before = s->mTotalPopped;
    s->SaveGame();
    EXPECT_EQ(board->BusyCount(), 0);
    EXPECT_FALSE(board->HasEmptyCell());
    EXPECT_EQ(s->mTotalPopped, before);
    EXPECT_FALSE(s->mNotCountingPops);
    const std::vector<uint8_t> b = Bytes();
    ASSERT_GT(b.size(), 26u);
    // The fill of 10 plus three eyes gives 13 in the file, while the running screen keeps 10 and
    // adds the eyes when they land.
    EXPECT_EQ(FloatAt(b, 22), 13.0f);
    // The game goes on with the eyes still to arrive.
    EXPECT_EQ(s->mFill, 10.0f);
}

TEST_F(SavedGameTest, CorruptedFilesAreNeverContinued)
{
    Played()->SaveGame();
    const std::vector<uint8_t> good = Bytes();
    ASSERT_FALSE(good.empty());
    // Overwrites bytes in a copy of the good save and never lengthens it, so the patch must fit
    // inside the file.
    auto with = [&](size_t at, std::vector<uint8_t> bytes)
    {
        std::vector<uint8_t> b = good;
        std::memcpy(b.data() + at, bytes.data(), bytes.size());
        return b;
    };
    auto f32 = [](float v)
    {
        std::vector<uint8_t> b(4);
        std::memcpy(b.data(), &v, 4);
        return b;
    };
    auto i32 = [](int32_t v)
    {
        std::vector<uint8_t> b(4);
        std::memcpy(b.data(), &v, 4);
        return b;
    };
    enum Expect
    {
        Damaged,
        Kept,
    };
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        Expect expect;
    };
    // Each patched case changes one thing in a good file, so that one thing must cause the
    // refusal. NaN has its own case because every ordered comparison with it is false, and a plain
    // range test can let it through. The fill may exceed the capacity by the eyes counted in,
    // hence a value as far out as 2000.
    const Case cases[] = {
        {"good", good, Kept},
        {"empty", {}, Damaged},
        {"three bytes", {0xAD, 0xBE, 0}, Damaged},
        {"wrong magic", with(0, i32(48812)), Damaged},
        {"other stamp", with(8, {'1', '.', '2', '3', 0}), Damaged},
        {"stamp longer than the file", with(4, i32(100000)), Damaged},
        {"cut inside the screen", std::vector<uint8_t>(good.begin(), good.begin() + 60), Damaged},
        {"cut inside the board", std::vector<uint8_t>(good.begin(), good.end() - 10), Damaged},
        {"fill not a number", with(22, f32(std::nanf(""))), Damaged},
        {"capacity infinite", with(26, f32(INFINITY)), Damaged},
        {"capacity 0", with(26, f32(0.0f)), Damaged},
        {"fill above the capacity and the eyes", with(22, f32(2000.0f)), Damaged},
        {"fill below 0", with(22, f32(-1.0f)), Damaged},
        {"level 0", with(46, i32(0)), Damaged},
        {"four scrambles", with(18, i32(4)), Damaged},
        {"fat state 3", with(75, i32(3)), Damaged},
        {"a level-up record that is not there", with(110, {1}), Damaged},
        {"a board colour out of range", with(112 + 83 + 2, i32(99)), Damaged},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Frees the plain name; otherwise the next refused file would be kept as ".damaged2" and
        // the checks below would miss it.
        plat::DeleteFile(std::string(kClassicFile) + ".damaged");
        WriteBytes(c.bytes);
        GameInterface* fresh = Make();
        const int freshScore = fresh->mScore;
        // Loading is tried before the check, because the check moves a damaged file away.
        const bool loaded = fresh->LoadGame();
        EXPECT_EQ(loaded, c.expect == Kept);
        if (!loaded)
        {
            // A refused load must not leave the screen half filled.
            EXPECT_EQ(fresh->mScore, freshScore);
        }
        // Counted after LoadGame, so only boxes from the check itself are measured: one for a
        // damaged file, none for a good one.
        const size_t boxes = mBoxes.Records().size();
        EXPECT_EQ(SavedGame::HasValidSavedGame(*mGame), c.expect == Kept);
        EXPECT_EQ(mBoxes.Records().size(), boxes + (c.expect == Kept ? 0 : 1));
        EXPECT_EQ(plat::Exists(kClassicFile), c.expect == Kept);
        EXPECT_EQ(plat::Exists(std::string(kClassicFile) + ".damaged"), c.expect == Damaged);
        if (c.expect == Damaged)
        {
            std::vector<uint8_t> kept;
            plat::ReadWholeFile(std::string(kClassicFile) + ".damaged", kept, SIZE_MAX);
            EXPECT_EQ(kept, c.bytes);
        }
    }
}

// A file that cannot be opened or read may read the next time: it stays where it is, is told once, and no
// game of this run is saved over it or deletes it at its end, until a check reads it again.
TEST_F(SavedGameTest, ASaveThatCannotBeReadStaysInPlaceUntilItReadsAgain)
{
    Played()->SaveGame();
    const std::string good = mFolder.ReadText(kClassicFile);
    ASSERT_FALSE(good.empty());
    std::string real;
    ASSERT_TRUE(plat::ResolvePath(kClassicFile, real));
    for (const int error : {EIO, EACCES})
    {
        SCOPED_TRACE(plat::ErrorText(error));
        // The error stays in force for this path until it is set back to 0 further down.
        plat::SetReadErrorForTests(kClassicFile, error);
        const size_t boxes = Told().size();
        EXPECT_FALSE(SavedGame::HasValidSavedGame(*mGame));
        // The second call must refuse again without a second box.
        EXPECT_FALSE(SavedGame::HasValidSavedGame(*mGame));
        ASSERT_EQ(Told().size(), boxes + 1) << "told once";
        EXPECT_EQ(Told().back().caption, SavedGame::kLoadErrorCaption);
        EXPECT_EQ(Told().back().text, "Your saved game could not be read: " + plat::ErrorText(error) +
                                          ".\r\nIt is left as it is:\r\n" + real +
                                          "\r\nA new game starts, and is not saved over it.");
        // A file that could not be read has not been shown to be damaged, so it must not be
        // renamed.
        EXPECT_FALSE(plat::Exists(std::string(kClassicFile) + ".damaged"));

        // The new game's save is held back and told; its game over deletes nothing.
        Played()->mScore = 777;
        // This game has a move made and would normally be saved. The unread file alone holds it
        // back, and the score 777 never reaches the disk.
        mScreen->SaveGame();
        ASSERT_EQ(Told().size(), boxes + 2);
        EXPECT_EQ(Told().back().caption, SavedGame::kSaveErrorCaption);
        EXPECT_EQ(
            Told().back().text,
            "Your game could not be saved to Profiles\\Nobody\\SAVEGAME-MOPPLETPUZZLE.DAT: the saved game "
            "there could not be read, and is left as it is.");
        {
            // Making a GameOver normally deletes the save, as the end of this test shows; here the
            // file must survive it.
            GameOver over(mGame);
        }
        EXPECT_EQ(mFolder.ReadText(kClassicFile), good);

        // Once it reads it is offered again.
        plat::SetReadErrorForTests(kClassicFile, 0);
        // A check that reads the file lifts the hold, which is what lets the game after the loop
        // save over it.
        EXPECT_TRUE(SavedGame::HasValidSavedGame(*mGame));
        EXPECT_EQ(Told().size(), boxes + 2);
    }
    // And a game saves over it and ends it as ever.
    Played()->mScore = 778;
    mScreen->SaveGame();
    EXPECT_EQ(IntAt(Bytes(), 14), 778);
    {
        GameOver over(mGame);
    }
    EXPECT_FALSE(plat::Exists(kClassicFile));
}

// Every refused file is kept under a name of its own; none replaces an earlier one (whatever its case), and
// once every name is taken the file stays where it is.
TEST_F(SavedGameTest, RefusedSavesInARowKeepEveryCopy)
{
    Make();
    const std::string file = kClassicFile;
    // In capitals on purpose: the name must count as taken although its case differs.
    mFolder.WriteText(file + ".DAMAGED3", "kept by hand");
    // The first file takes the plain name and the second gets 2. The third finds 3 taken by the
    // hand-made copy and moves on to 4.
    const std::vector<std::pair<std::string, std::string>> rounds = {
        {"first", ".damaged"}, {"second", ".damaged2"}, {"third", ".damaged4"}};
    for (const auto& [bytes, kept] : rounds)
    {
        SCOPED_TRACE(bytes);
        WriteBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        EXPECT_FALSE(SavedGame::HasValidSavedGame(*mGame));
        EXPECT_FALSE(plat::Exists(file));
        EXPECT_EQ(mFolder.ReadText(file + kept), bytes);
        std::string real;
        ASSERT_TRUE(plat::ResolvePath(file + kept, real));
        EXPECT_NE(Told().back().text.find("\r\nIt is kept as\r\n" + real + "\r\n"), std::string::npos)
            << Told().back().text;
    }
    EXPECT_EQ(mFolder.ReadText(file + ".damaged"), "first");
    EXPECT_EQ(mFolder.ReadText(file + ".DAMAGED3"), "kept by hand");

    // Numbers up to 4 are taken by now, so filling 5 to the maximum leaves no name free.
    for (int copy = 5; copy <= SavedGame::kMaxDamagedCopies; ++copy)
        mFolder.WriteText(file + ".damaged" + std::to_string(copy), "older");
    WriteBytes({'l', 'a', 's', 't'});
    EXPECT_FALSE(SavedGame::HasValidSavedGame(*mGame));
    EXPECT_EQ(mFolder.ReadText(file), "last");
    // The search must end at the maximum rather than go one number further.
    EXPECT_FALSE(mFolder.Has(file + ".damaged" + std::to_string(SavedGame::kMaxDamagedCopies + 1)));
    EXPECT_NE(Told().back().text.find("\r\nIt is left as it is:\r\n"), std::string::npos);
    EXPECT_EQ(mFolder.ReadText(file + ".damaged2"), "second");
}

// A profile's folder that is a link: the saved game is read through it, but nothing is written, renamed or
// deleted in what it leads to, and each failure is told with the system's reason.
TEST_F(SavedGameTest, ALinkedProfileFolderIsNeverChangedThroughTheLink)
{
    const std::filesystem::path elsewhere = mFolder.Real("elsewhere");
    std::filesystem::create_directories(elsewhere);
    std::ofstream(elsewhere / "SAVEGAME-MOPPLETPUZZLE.DAT", std::ios::binary) << "damaged";
    std::filesystem::create_directories(mFolder.Real("Profiles"));
    // The real folder has to go before a link can take its name.
    std::filesystem::remove_all(mFolder.Real("Profiles/Nobody"));
    std::filesystem::create_directory_symlink(elsewhere, mFolder.Real("Profiles/Nobody"));
    // ELOOP is the system's error when a symbolic link is met where none may be followed; its text
    // must appear in the boxes.
    const std::string loop = plat::ErrorText(ELOOP);

    Make();
    // The content is read through the link and refused, but the renaming is not done, so the box
    // says the file is left as it is.
    EXPECT_FALSE(SavedGame::HasValidSavedGame(*mGame));
    ASSERT_FALSE(Told().empty());
    EXPECT_NE(Told().back().text.find("It is left as it is:"), std::string::npos);
    Played()->SaveGame();
    EXPECT_EQ(Told().back().caption, SavedGame::kSaveErrorCaption);
    EXPECT_NE(Told().back().text.find(": " + loop + "."), std::string::npos);
    // The profile's own writes have told the run's one box by now; as the first failure of a run, the game
    // over's delete brings it.
    EXPECT_TRUE(gWriteFailureNotice.Told());
    // The notice speaks once a run. Resetting it lets the next failed write bring a box again.
    gWriteFailureNotice.Reset();
    const size_t boxes = Told().size();
    {
        GameOver over(mGame);
    }
    ASSERT_EQ(Told().size(), boxes + 1);
    EXPECT_EQ(Told().back().caption, WriteFailureNotice::kCaption);
    EXPECT_NE(Told().back().text.find("(Profiles\\Nobody\\SAVEGAME-MOPPLETPUZZLE.DAT: " + loop + ")"),
              std::string::npos)
        << Told().back().text;

    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(elsewhere))
        names.push_back(entry.path().filename().string());
    // One name in the list proves that no renamed copy and no temporary file was left behind the
    // link.
    EXPECT_EQ(names, std::vector<std::string>{"SAVEGAME-MOPPLETPUZZLE.DAT"});
    EXPECT_EQ(mFolder.ReadText("elsewhere/SAVEGAME-MOPPLETPUZZLE.DAT"), "damaged");
}

// The box naming a refused file shows the data folder's UTF-8 path in its own cp1252.
TEST_F(SavedGameTest, TheBoxNamesAUtf8FolderInItsOwnEncoding)
{
    // The two UTF-8 sequences are U+00F6 and U+20AC. In cp1252 they become the single bytes F6 and
    // 80, which the expected text below contains; the second would not fit in Latin-1 at all.
    const std::string folder = mFolder.Path() + "/J\xC3\xB6rg\xE2\x82\xAC";
    std::filesystem::create_directory(folder);
    // Relative paths resolve below this folder from here on, so the short file written next lands
    // in it.
    ASSERT_TRUE(plat::SetDataFolder(folder));
    Make();
    WriteBytes({0xAD, 0xBE, 0});
    const size_t before = mBoxes.Records().size();
    EXPECT_FALSE(SavedGame::HasValidSavedGame(*mGame));
    const std::vector<plat::BoxRecord> boxes = mBoxes.Records();
    ASSERT_EQ(boxes.size(), before + 1);
    EXPECT_EQ(boxes.back().caption, SavedGame::kLoadErrorCaption);
    EXPECT_NE(boxes.back().text.find("\r\n" + mFolder.Path() + "/J\xF6rg\x80/Profiles/"), std::string::npos)
        << boxes.back().text;
}

TEST_F(SavedGameTest, ShuttingDownSavesOnce)
{
    Played();
    mGame->Shutdown();
    ASSERT_TRUE(plat::Exists(kClassicFile));
    // Deleting the file makes a second save visible: if the next Shutdown wrote again, the file
    // would be back.
    plat::DeleteFile(kClassicFile);
    mGame->Shutdown();
    EXPECT_FALSE(plat::Exists(kClassicFile));
}

// A child process saves without pause until it is killed, and the file it leaves must be a
// complete save. Twelve rounds with varied delays let the kill fall at different points of a
// write.
TEST_F(SavedGameTest, ASaverKilledAtRandomLeavesAWholeFile)
{
    testing_support::DurableWrites durable;
    Played();
    mScreen->SaveGame();
    const std::vector<uint8_t> first = Bytes();
    ASSERT_FALSE(first.empty());
    std::vector<int32_t> seen;
    for (int round = 0; round < 12; ++round)
    {
        // The child gets its own copy of the memory but shares the files, so its scores reach the
        // parent only through the save.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // Each round's child saves scores of its own, so its first whole save can be seen.
        const int32_t base = (round + 1) * 1000000;
        // The child never leaves this loop, so it cannot run on into the test framework's code;
        // only the kill ends it.
        if (child == 0)
        {
            // Saves as fast as it can, each with another score.
            for (int32_t score = base + 1;; ++score)
            {
                mScreen->mScore = score;
                mScreen->SaveGame();
            }
        }
        // A loaded machine can take longer than the kill's delay over the first save: the kill falls inside
        // a later one.
        for (int i = 0; i < 1000; ++i)
        {
            // The score occupies bytes 14 to 17, so 18 bytes are enough to read it.
            const std::vector<uint8_t> now = Bytes();
            if (now.size() >= 18 && IntAt(now, 14) > base)
                break;
            // With 1000 tries of 5 ms the wait for the child's first save is about 5 seconds at
            // most.
            usleep(5000);
        }
        // In microseconds: the delays cycle through 20, 35, 50, 65 and 80 ms.
        usleep(static_cast<useconds_t>(20000 + 15000 * (round % 5)));
        kill(child, SIGKILL);
        int status = 0;
        // Once this returns the child is gone, so the file cannot change during the checks.
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        IOBuffer file;
        ASSERT_TRUE(file.LoadFile("Profiles\\Nobody\\SAVEGAME-MOPPLETPUZZLE.DAT", SavedGame::kMaxFileSize));
        EXPECT_EQ(SavedGame::Examine(file, mGame->mSaveVersion, SavedGame::Body::Board),
                  SavedGame::Verdict::Good)
            << round;
        const std::vector<uint8_t> b = Bytes();
        // Only the score differs between saves and it always takes 4 bytes, so each whole file has
        // the length of the first.
        ASSERT_EQ(b.size(), first.size());
        seen.push_back(IntAt(b, 14));
    }
    // The children did write: not every file is the first one.
    bool changed = false;
    // The parent's own mScore still holds the score of the first save, since the children changed
    // only their copies.
    for (int32_t score : seen)
        changed = changed || score != mScreen->mScore;
    EXPECT_TRUE(changed);
}

} // namespace
