// The application over the loaded game: its options and tables from the settings files, whatever those
// hold, written back whole at exit; the score factor; the red corners of a shaken frame; a start without a
// sound card.
#include "game/GameApp.h"
#include "engine/DebugLog.h"
#include "engine/audio/Audio.h"
#include "engine/files/Registry.h"
#include "engine/graphics/Graphics.h"
#include "game/screens/TitleScreen.h"
#include "platform/Music.h"
#include "platform/Sound.h"
#include "platform/Window.h"
#include "support/GameTree.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

using testing_support::Scenario;

namespace
{

// Taken while the program's globals are set up, before a test body runs, so a later change of the
// working directory would not move the screenshots.
const std::string gShotFolder = std::filesystem::current_path().string();

// Best score first, because ExpectTable compares entry by entry. The tests with partial tables
// fall back on single values from here: 64635 for the second puzzle entry, 33230 for the first
// speed entry.
constexpr int kPuzzleDefaults[] = {101340, 64635, 59620, 37220, 28330};
constexpr int kSpeedDefaults[] = {33230, 22960, 14250, 8600, 3080};

// Scores must match exactly, names need only be non-empty. The index is streamed into each check,
// so a failure names its entry.
void ExpectTable(const HighScoreTable& table, const int (&scores)[5])
{
    // The count comes first and is fatal: with fewer than five entries the loop below would index
    // past the table's end.
    ASSERT_EQ(table.mCount, 5);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(table.GetScore(i), scores[i]) << i;
        EXPECT_GT(table.GetName(i).Length(), 0) << i;
    }
}

// Every entry of the table file read back by a fresh table.
void ExpectStoredTable(const char* file, const int (&scores)[5])
{
    HighScoreTable stored;
    stored.SetSize(5);
    stored.Load(String(file));
    ExpectTable(stored, scores);
}

// Each test calls Start once with the files it wants found, works through mGame, and may call Quit
// to look at what was written. The fixture does not delete mGame; it drops the pointer once the
// scenario has finished.
class GameAppTest : public testing::Test
{
protected:
    void TearDown() override
    {
        // Null after Quit, or when the game did not start. In both cases there is no running game
        // left to finish.
        if (mGame != nullptr)
            mScenario.Finish();
    }
    // Starts over the tree, with the table files holding what is given (nothing when null).
    void Start(const std::string& settings, std::optional<std::string> puzzleTable,
               std::optional<std::string> speedTable)
    {
        // Copied before the tables are written, so the given text is what the game finds even if
        // the tree brings a file of the same name.
        testing_support::CopyGeneratedTree(mScenario);
        if (puzzleTable)
            mScenario.Folder().WriteText("Profiles/HSMoppletPuzzle.cfg", *puzzleTable);
        if (speedTable)
            mScenario.Folder().WriteText("Profiles/HSSpeedMopplet.cfg", *speedTable);
        mGame = testing_support::StartLoadedGame(mScenario, true, settings);
        ASSERT_NE(mGame, nullptr);
        mScenario.Clock().SetStep(5);
    }
    // Ends the run; the files are then as the next start finds them.
    void Quit()
    {
        // Finish ends the game, so the pointer is cleared right after it, which also keeps
        // TearDown from finishing twice. The scenario's folder stays readable until the fixture is
        // destroyed.
        mScenario.Finish();
        mGame = nullptr;
    }

    Scenario mScenario;
    GameApp* mGame = nullptr;
};

TEST_F(GameAppTest, AFreshFolderGivesTheDefaultsAndKeepsThemAfterAQuit)
{
    Start("", std::nullopt, std::nullopt);
    EXPECT_TRUE(mGame->mShowTips);
    EXPECT_FALSE(mGame->mColorBlind);
    EXPECT_FALSE(mGame->mGlimmerjigUnlocked);
    EXPECT_EQ(mGame->mSaveVersion, String("1.24"));
    ExpectTable(mGame->mPuzzleHighScores, kPuzzleDefaults);
    ExpectTable(mGame->mSpeedHighScores, kSpeedDefaults);
    EXPECT_NE(mGame->mTitleScreen, nullptr);
    Quit();

    // The file is searched as plain text here rather than parsed, so the key=value form and the
    // CRLF line ends are checked as well.
    const std::string config = mScenario.Folder().ReadText("Profiles/CONFIG.CFG");
    EXPECT_NE(config.find("ShowTips=true\r\n"), std::string::npos) << config;
    EXPECT_NE(config.find("ColorBlind=false\r\n"), std::string::npos) << config;
    // For these two entries only the key is required; their values are left open.
    EXPECT_NE(config.find("DX::SafeMode="), std::string::npos) << config;
    EXPECT_NE(config.find("Profiles="), std::string::npos) << config;
    // The secret must not show in the file at all before it is unlocked, not even as a false
    // entry.
    EXPECT_EQ(config.find("Glimmerjig"), std::string::npos) << config;
    ExpectStoredTable("Profiles\\HSMoppletPuzzle.cfg", kPuzzleDefaults);
    ExpectStoredTable("Profiles\\HSSpeedMopplet.cfg", kSpeedDefaults);
}

// The distributor's file as it ships turns update checks off. A damaged copy keeps what it says; only
// with no file at all are they allowed, as the engine has them.
TEST(GameAppPartnerFile, ADamagedFileKeepsTheUpdateCheckOff)
{
    // This scenario ends with the lambda and only the text outlives it, so the cases below each
    // start their own without another one running.
    const std::string shipped = []
    {
        Scenario scenario;
        testing_support::CopyGeneratedTree(scenario);
        return scenario.Folder().ReadText("properties/partner.xml");
    }();
    // The cut below depends on this. If the word were missing, find would give npos, npos + 4
    // wraps round to 3, and the case would quietly test a three-character file.
    ASSERT_NE(shipped.find("DontUpdate"), std::string::npos);
    // An empty string and nullopt are different cases: the first writes a file of no length, the
    // second leaves no file. Only the second may allow update checks.
    const struct
    {
        const char* name;
        std::optional<std::string> file;
        bool updatesAllowed;
    } cases[] = {
        {"as shipped", shipped, false},
        {"cut inside its update entry", shipped.substr(0, shipped.find("DontUpdate") + 4), false},
        {"cut before the entries' end", shipped.substr(0, shipped.find("</Properties>")), false},
        {"garbage", std::string(shipped.size(), '\x9C'), false},
        {"empty", std::string(), false},
        {"missing", std::nullopt, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Scenario scenario;
        testing_support::CopyGeneratedTree(scenario);
        // The copied tree brings its own partner file. It is removed in every case, or the
        // "missing" case would start with the shipped one.
        std::filesystem::remove(scenario.Folder().Real("properties/partner.xml"));
        if (c.file)
            scenario.Folder().WriteText("properties/partner.xml", *c.file);
        scenario.Folder().WriteText("Profiles/CONFIG.CFG", "DX::SafeMode=1\r\n");
        auto* game = new GameApp();
        ASSERT_TRUE(scenario.Start(game));
        EXPECT_EQ(game->mUpdateChecksAllowed, c.updatesAllowed);
        // Allowed does not mean due, so nothing is claimed about the missing file here; a
        // forbidden check, however, must not come up as due.
        if (!c.updatesAllowed)
        {
            EXPECT_FALSE(game->IsUpdateCheckDue(false));
        }
        // Caption and window mode are expected to be the same in all six cases, so damage to the
        // partner file must not reach them.
        EXPECT_EQ(plat::WindowCaption(game->mWindow), "Mopplet Prime 1.0");
        EXPECT_FALSE(gGraphics.mDefaultFullscreen);
        scenario.Finish();
    }
}

// On a machine without a sound card the game starts without a box: its music plays on the silent device,
// so the loading theme moves on in real time, and the log says why nothing is heard.
TEST(GameAppWithoutSound, StartsWithoutABoxAndItsMusicMovesOn)
{
    Scenario scenario;
    testing_support::CopyGeneratedTree(scenario);
    scenario.Folder().WriteText("Profiles/CONFIG.CFG", "DX::SafeMode=1\r\n");
    // Backend and driver are chosen before the start, since the game opens its sound while
    // starting. No driver has this name, so the opening fails as it would without a card.
    plat::SetAudioBackend(plat::AudioBackend::Sdl);
    plat::SetSdlAudioDriver("no-such-driver");
    auto* game = new GameApp();
    ASSERT_TRUE(scenario.Start(game));
    EXPECT_EQ(gAudio.mDirectSound, nullptr);
    // Each box becomes a failure of its own carrying its caption and text, which tells more than a
    // wrong count would.
    for (const plat::BoxRecord& box : scenario.Boxes().Records())
        ADD_FAILURE() << box.caption << ": " << box.text;
    const uint32_t theme = game->mMusic2.mHandle;
    ASSERT_NE(theme, 0u);
    EXPECT_EQ(plat::MusicGetState(theme), plat::MusicState::Playing);
    const uint32_t start = plat::MusicGetPosition(theme);
    // The scenario's clock is not advanced here, so the music has to move by itself. The loop ends
    // at the first change; a position that stands still costs ten seconds and then fails below.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (plat::MusicGetPosition(theme) == start && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_NE(plat::MusicGetPosition(theme), start) << "the theme stands still";
    std::ifstream file(gDebugLog.Path(), std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The text stops at the opening bracket because what follows it may differ between machines.
    EXPECT_NE(log.find("Music plays silently: there is no sound output ("), std::string::npos) << log;
    scenario.Finish();
    // The driver name is set outside the scenario and outlives it, so it is put back for the tests
    // that run after this one.
    plat::SetSdlAudioDriver(nullptr);
}

TEST_F(GameAppTest, StoredOptionsAndScoresAreReadAndTheSecretGameStaysUnlocked)
{
    // The puzzle table holds its first entry only. Score 0 must come from the file, while score 1
    // must still be the default 64635: gaps are filled entry by entry.
    Start("ShowTips=false\r\nColorBlind=true\r\n", "NAME0=Zora\r\nSCORE0=200000\r\n", std::nullopt);
    EXPECT_FALSE(mGame->mShowTips);
    EXPECT_TRUE(mGame->mColorBlind);
    EXPECT_STREQ(mGame->mPuzzleHighScores.GetName(0).c_str(), "Zora");
    EXPECT_EQ(mGame->mPuzzleHighScores.GetScore(0), 200000);
    EXPECT_EQ(mGame->mPuzzleHighScores.GetScore(1), 64635);
    mGame->UnlockGlimmerjig();
    EXPECT_TRUE(mGame->mGlimmerjigUnlocked);
    {
        // Read while the game is still running, so the unlock must have been saved at once and not
        // left for the exit.
        Registry config;
        config.mReadOnly = true;
        config.Load("Profiles\\config.cfg");
        EXPECT_TRUE(config.GetBool("Glimmerjig"));
    }
    // The file said true at the start, so finding false after Quit shows that the value in memory
    // was written back.
    mGame->mColorBlind = false;
    Quit();

    Registry config;
    config.mReadOnly = true;
    config.Load("Profiles\\config.cfg");
    EXPECT_FALSE(config.GetBool("ShowTips"));
    EXPECT_FALSE(config.GetBool("ColorBlind"));
    EXPECT_TRUE(config.GetBool("Glimmerjig"));
}

TEST_F(GameAppTest, GarbageSettingsAndTablesGiveTheDefaultsAndAreWrittenBackWhole)
{
    const char raw[] = "\x01\xff\xfe\x00ShowTips\rColorBlind\n\n\x7f==\r\xc3\x28 NAME0 SCORE9999\r";
    // The length is given because the text holds a NUL as its fourth byte; built from the pointer
    // alone, the string would end after three bytes. The 1 taken off is the literal's own
    // terminator.
    const std::string garbage(raw, sizeof raw - 1);
    // The speed table breaks off after a name, with no score and no line end, so its first score
    // must be the default 33230.
    Start(garbage, garbage, std::string("NAME0=Trunc"));
    EXPECT_TRUE(mGame->mShowTips);
    EXPECT_FALSE(mGame->mColorBlind);
    EXPECT_FALSE(mGame->mGlimmerjigUnlocked);
    ExpectTable(mGame->mPuzzleHighScores, kPuzzleDefaults);
    EXPECT_EQ(mGame->mSpeedHighScores.GetScore(0), kSpeedDefaults[0]);
    Quit();

    Registry config;
    config.mReadOnly = true;
    config.Load("Profiles\\config.cfg");
    EXPECT_TRUE(config.GetBool("ShowTips"));
    // Presence is checked separately, so the false below has to be a stored value and not an
    // absent entry.
    ASSERT_NE(config.Find("ColorBlind"), nullptr);
    EXPECT_FALSE(config.GetBool("ColorBlind"));
    ExpectStoredTable("Profiles\\HSMoppletPuzzle.cfg", kPuzzleDefaults);
}

TEST_F(GameAppTest, ExpertScoresCountDouble)
{
    struct Case
    {
        bool expert;
        float points;
        float result;
    };
    Start("", std::nullopt, std::nullopt);
    // The halves and whole numbers are exact in a float, so plain equality holds: 12.5 doubled is
    // exactly 25. Zero and a negative amount are covered too.
    for (const Case& c : {Case{true, 150, 300}, Case{false, 150, 150}, Case{true, 0, 0},
                          Case{true, 12.5f, 25}, Case{false, -40, -40}})
    {
        mGame->mExpert = c.expert;
        EXPECT_EQ(mGame->ApplyScoreFactor(c.points), c.result);
    }
}

TEST_F(GameAppTest, OnlyATiltedFrameHasRedCorners)
{
    Start("", std::nullopt, std::nullopt);
    // Bits 16 to 23 hold red, then green, then blue. A little tolerance is left: red above 240,
    // the others below 16, so 0xFFFF0000 passes. The top byte is ignored.
    const auto cornerIsRed = []
    {
        const uint32_t corner = gGraphics.PixelAt(2, 2);
        return ((corner >> 16) & 0xFFu) > 0xF0u && ((corner >> 8) & 0xFFu) < 0x10u &&
               (corner & 0xFFu) < 0x10u;
    };
    // The title's picture is copied straight to the safe-mode screen, untilted; without it only the red
    // clear reaches the corners.
    mScenario.Advance(10);
    mGame->mTitleScreen->mHidden = true;
    // A shake of 3 is too weak for a tilt, as ShakeTest shows with its bound of 0 for that value,
    // so the corners must stay covered while it dies away.
    mGame->mScreenShake = 3.0f;
    for (int i = 0; i < 3; ++i)
    {
        mScenario.Advance(10);
        EXPECT_FALSE(cornerIsRed());
    }
    EXPECT_EQ(mGame->mScreenShake, 0.0f);
    EXPECT_EQ(gGraphics.mRotation, 0.0f);
    mGame->mScreenShake = 50.0f;
    // The angle is random, so a single frame may come out almost level. Up to ten are tried,
    // stopping at the first red one so that the screenshot shows it.
    bool red = false;
    for (int i = 0; i < 10 && !red; ++i)
    {
        mScenario.Advance(10);
        red = cornerIsRed();
    }
    ASSERT_TRUE(Scenario::Screenshot(gShotFolder + "/GameApp_Shaken.png"));
    EXPECT_TRUE(red) << std::hex << gGraphics.PixelAt(2, 2);
    // The shake may still be running, but the rotation must be back at zero once the frame is
    // done.
    EXPECT_EQ(gGraphics.mRotation, 0.0f);
}

} // namespace
