// The main menu over the real loaded game in safe mode: the shown name, the saved-game check over real
// saves and how it sets refused ones aside, the description panel following the mouse, the mode buttons
// answered through the real dialogs by queued clicks, the secret button's reveal, and pictures of the menu
// written next to the test binary.
#include "game/screens/MainMenu.h"
#include "engine/files/IOBuffer.h"
#include "engine/files/Registry.h"
#include "engine/graphics/Font.h"
#include "game/GameApp.h"
#include "game/board/Animator_Light.h"
#include "game/board/Board.h"
#include "game/dialogs/DifficultyDialog.h"
#include "game/screens/GameInterface.h"
#include "game/screens/GameInterface_Rarudu.h"
#include "game/screens/GameInterface_Zen.h"
#include "game/screens/SavedGame.h"
#include "platform/Files.h"
#include "support/GameTree.h"
#include "support/Scenario.h"

#include "ScreenDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using screen_driver::Click;
using screen_driver::MoveTo;
using screen_driver::Probe;
using testing_support::Scenario;

namespace
{

const std::string gShotFolder = std::filesystem::current_path().string();

constexpr float kYesX = 323, kNoX = 477, kAnswerY = 395;
constexpr float kCasualX = 337, kExpertX = 463, kDifficultyY = 392;
// The tutorial's play button.
constexpr float kPlayX = 516, kPlayY = 561;

using screen_driver::Centre;

std::string Bytes(std::initializer_list<int> ints, const std::string& tail = "")
{
    IOBuffer b;
    for (int v : ints)
        b.PutInt(v);
    std::string s(reinterpret_cast<const char*>(b.mData), static_cast<size_t>(b.mSize));
    return s + tail;
}

// A record head: the magic, then the stamp as the buffer writes strings.
std::string Head(int magic, const char* stamp)
{
    IOBuffer b;
    b.PutInt(magic);
    b.PutString(stamp);
    b.PutInt(7);
    return std::string(reinterpret_cast<const char*>(b.mData), static_cast<size_t>(b.mSize));
}

class MainMenuTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mGame = testing_support::StartLoadedGame(mScenario, true);
        ASSERT_NE(mGame, nullptr);
        mProbe = std::make_unique<Probe>(mGame, mScenario);
        mGame->mObjects.Add(mProbe.get());
        if (mGame->mProfiles.GetCount() == 0)
            mGame->mProfiles.Add("Tester");
        mGame->mProfiles.mJustCreated = false;
    }
    void TearDown() override
    {
        if (mGame != nullptr)
        {
            // A menu left open when the application is deleted is not deleted with it (to be looked into
            // with the exit path); the tests close theirs.
            for (int i = 0; i < mGame->mGadgets.mList.mCount; ++i)
                if (std::string(mGame->mGadgets.mList.Get<Gadget>(i)->mTypeName) == "MainMenu")
                    mGame->mGadgets.mList.Get<Gadget>(i)->Kill();
            Pass(3);
            mGame->mObjects.Remove(mProbe.get());
        }
        mProbe.reset();
        mScenario.Finish();
    }

    MainMenu* OpenMenu()
    {
        auto* menu = new MainMenu(mGame);
        mGame->mMainMenu = menu;
        mGame->mGadgets.Add(menu);
        Pass(1);
        return menu;
    }
    void Pass(int updates)
    {
        for (int i = 0; i < updates; ++i)
            mScenario.Advance(10);
    }
    // Presses a button of the menu; the modal runs it starts get the answers in turn.
    void Press(const Gadget& button, const std::vector<Point>& answers = {})
    {
        EXPECT_TRUE(screen_driver::PressAndAnswer(mScenario, *mProbe, button, answers));
    }
    std::string SavePath(const char* file) { return mGame->mProfiles.GetPath(file).c_str(); }
    // What the mode's own screen saves once it has seen a matching move: 0 Classic, 1 Speed, 2 Zen,
    // 3 Vaze Rarudu. The file it wrote is gone again.
    std::string RealSave(int mode)
    {
        if (!mSaves[mode].empty())
            return mSaves[mode];
        mGame->mClassicMode = mode == 0;
        mGame->mSpeedMode = mode == 1;
        mGame->mZenMode = mode == 2;
        mGame->mRaruduMode = mode == 3;
        GameInterface* screen = mode == 3   ? new GameInterface_Rarudu(mGame)
                                : mode == 2 ? new GameInterface_Zen(mGame)
                                            : new GameInterface(mGame);
        mGame->mGameScreen = screen;
        screen->mBoard->mMovesMade = 1;
        screen->SaveGame();
        const std::string path = SavedGame::PathFor(*mGame).c_str();
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(plat::ReadWholeFile(path, bytes, SIZE_MAX)) << mode;
        plat::DeleteFile(path);
        delete screen;
        mGame->mClassicMode = mGame->mSpeedMode = mGame->mZenMode = mGame->mRaruduMode = false;
        mSaves[mode].assign(bytes.begin(), bytes.end());
        return mSaves[mode];
    }
    void WriteSave(const char* file, const std::string& bytes)
    {
        IOBuffer b;
        b.SetData(bytes.data(), static_cast<int>(bytes.size()));
        ASSERT_TRUE(b.SaveFile(SavePath(file).c_str()));
    }
    bool ReadConfigBool(const char* key)
    {
        Registry r;
        r.Load(GameApp::kConfigFile);
        const bool v = r.GetBool(key);
        r.Close();
        return v;
    }
    void WriteConfigBool(const char* key, bool value)
    {
        Registry r;
        r.Load(GameApp::kConfigFile);
        r.SetBool(key, value);
        r.Close();
    }

    Scenario mScenario;
    GameApp* mGame = nullptr;
    std::unique_ptr<Probe> mProbe;
    std::string mSaves[4];
};

TEST(MainMenuName, ShownNameIsCutBeforeTheCharacterThatReaches225)
{
    Font font;
    font.mGlyphs[static_cast<uint8_t>('a')].mAdvance = 25.0f;
    font.mGlyphs[static_cast<uint8_t>('b')].mAdvance = 24.0f;
    font.mGlyphs[static_cast<uint8_t>('c')].mAdvance = 1.0f;
    struct
    {
        const char* name;
        const char* shown;
    } const cases[] = {
        {"", ""},
        {"abc", "abc"},
        // 8 x 25 + 24 = 224: whole.
        {"aaaaaaaab", "aaaaaaaab"},
        // The ninth a brings the sum to exactly 225.
        {"aaaaaaaaa", "aaaaaaaa~"},
        {"aaaaaaaabc", "aaaaaaaab~"},
        {"aaaaaaaabcaaaa", "aaaaaaaab~"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(MainMenu::ShownName(font, c.name).c_str(), c.shown);
    }
    EXPECT_STREQ(MainMenu::ShownName(font, String()).c_str(), "");
}

// The box of a refused saved game, naming where it is kept.
std::string KeptBox(const std::string& reason, const std::string& kept)
{
    return "Your saved game could not be read: " + reason + ".\r\nIt is kept as\r\n" + kept +
           "\r\nA new game starts.";
}

TEST_F(MainMenuTest, SavedGameCheckSetsEveryRefusedFileAsideAndSaysWhere)
{
    const std::string speed = RealSave(1);
    const std::string zen = RealSave(2);
    ASSERT_GT(speed.size(), 120u);
    MainMenu* menu = OpenMenu();
    const char* kFile = "SAVEGAME-SPEEDMOPPLET.DAT";
    const std::string damagedPath = SavePath(kFile) + ".damaged";
    std::string damagedReal;
    ASSERT_TRUE(plat::ResolvePath(damagedPath, damagedReal));
    WriteSave("SAVEGAME-ZENMOPPLET.DAT", zen);
    std::string otherStamp = speed;
    otherStamp.replace(8, 5, std::string("1.23\0", 5));
    std::string fourScrambles = speed;
    fourScrambles.replace(18, 4, Bytes({4}));
    const std::string header = "it is not a saved game of version 1.24";
    struct
    {
        const char* what;
        std::string bytes;
        // Empty for a save that is continued.
        std::string reason;
    } const cases[] = {
        {"a real save", speed, ""},
        {"empty", "", "it is empty"},
        {"shorter than the magic", std::string("\xAD\xBE", 2), header},
        {"magic alone", Bytes({48813}), header},
        {"another magic", Bytes({48812}) + speed.substr(4), header},
        {"another stamp", otherStamp, header},
        {"stamp length 0", Bytes({48813, 0}, std::string("1.24\0", 5)), header},
        {"stamp past the end", Bytes({48813, 50}, std::string("1.24\0", 5)), header},
        {"negative stamp length", Bytes({48813, -3}, std::string("1.24\0", 5)), header},
        {"garbage", std::string(300, '\xFF'), header},
        {"the header alone", Head(48813, "1.24"), "it is damaged"},
        {"four scrambles", fourScrambles, "it is damaged"},
        {"the board cut short", speed.substr(0, speed.size() - 10), "it is damaged"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        plat::DeleteFile(damagedPath);
        WriteSave(kFile, c.bytes);
        const size_t boxes = mScenario.Boxes().Records().size();
        const bool kept = c.reason.empty();
        EXPECT_EQ(menu->HasValidSavedGame(SavePath(kFile).c_str()), kept);
        EXPECT_EQ(FileExists(SavePath(kFile).c_str()), kept);
        std::vector<uint8_t> damaged;
        EXPECT_EQ(plat::ReadWholeFile(damagedPath, damaged, SIZE_MAX), !kept);
        EXPECT_EQ(std::string(damaged.begin(), damaged.end()), kept ? "" : c.bytes);
        const std::vector<plat::BoxRecord> records = mScenario.Boxes().Records();
        ASSERT_EQ(records.size(), boxes + (kept ? 0 : 1));
        if (!kept)
        {
            EXPECT_EQ(records.back().caption, SavedGame::kLoadErrorCaption);
            EXPECT_EQ(records.back().text, KeptBox(c.reason, damagedReal));
        }
    }

    // A terabyte that takes no disk is refused unread, and kept.
    plat::DeleteFile(damagedPath);
    WriteSave(kFile, speed);
    std::string real;
    ASSERT_TRUE(plat::ResolvePath(SavePath(kFile), real));
    std::filesystem::resize_file(real, uintmax_t{1} << 40);
    EXPECT_FALSE(menu->HasValidSavedGame(SavePath(kFile).c_str()));
    EXPECT_EQ(std::filesystem::file_size(damagedReal), uintmax_t{1} << 40);
    EXPECT_EQ(mScenario.Boxes().Records().back().text,
              KeptBox("it is too large to be a saved game", damagedReal));

    // A missing file is not an error and deletes nothing; the other mode's file was never looked at.
    const size_t boxes = mScenario.Boxes().Records().size();
    EXPECT_FALSE(menu->HasValidSavedGame(SavePath(kFile).c_str()));
    EXPECT_TRUE(FileExists(SavePath("SAVEGAME-ZENMOPPLET.DAT").c_str()));
    EXPECT_EQ(mScenario.Boxes().Records().size(), boxes);

    // Something that cannot be read (a folder in its place) stays where it is, told once however often it
    // is tried.
    std::filesystem::create_directories(real);
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(menu->HasValidSavedGame(SavePath(kFile).c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(real));
    ASSERT_EQ(mScenario.Boxes().Records().size(), boxes + 1);
    EXPECT_EQ(mScenario.Boxes().Records().back().text,
              "Your saved game could not be read: " + plat::ErrorText(EISDIR) +
                  ".\r\nIt is left as it is:\r\n" + real +
                  "\r\nA new game starts, and is not saved over it.");
    std::filesystem::remove(real);
}

TEST_F(MainMenuTest, ADamagedSaveStartsANewGameWithoutTheQuestion)
{
    std::string classic = RealSave(0);
    // A level that play never reaches.
    classic.replace(46, 4, Bytes({0}));
    WriteSave("SAVEGAME-MOPPLETPUZZLE.DAT", classic);
    WriteConfigBool("SkipTutorial", true);
    MainMenu* menu = OpenMenu();
    // The only dialog is the difficulty, risen from below as for a player without a saved game.
    Press(menu->mClassicButton, {{kCasualX, kDifficultyY}});
    EXPECT_FALSE(mGame->mContinueSavedGame);
    EXPECT_TRUE(mGame->mClassicMode);
    auto* difficulty = static_cast<DifficultyDialog*>(screen_driver::TopOfType(mGame, "DifficultyDialog"));
    ASSERT_NE(difficulty, nullptr);
    EXPECT_LT(difficulty->mBackdrop, 0.5f);
    EXPECT_EQ(screen_driver::TopOfType(mGame, "ContinueGame"), nullptr);
    EXPECT_FALSE(FileExists(SavePath("SAVEGAME-MOPPLETPUZZLE.DAT").c_str()));
    EXPECT_TRUE(FileExists((SavePath("SAVEGAME-MOPPLETPUZZLE.DAT") + ".damaged").c_str()));
    // The player hears of it before the difficulty is asked, once.
    std::string kept;
    ASSERT_TRUE(plat::ResolvePath(SavePath("SAVEGAME-MOPPLETPUZZLE.DAT") + ".damaged", kept));
    const std::vector<plat::BoxRecord> boxes = mScenario.Boxes().Records();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, SavedGame::kLoadErrorCaption);
    EXPECT_EQ(boxes[0].text, KeptBox("it is damaged", kept));
    // The dialog fades out and goes before the application does.
    menu->Kill();
    Pass(25);
}

TEST_F(MainMenuTest, PanelFollowsTheMouseAndTheWelcomeSignReturns)
{
    MainMenu* menu = OpenMenu();
    EXPECT_EQ(menu->mPanelItem, MainMenu::kPanelWelcome);
    Pass(25);
    EXPECT_EQ(menu->mPanelAlpha, 1.0f);

    // From the welcome sign onto the buttons that keep it.
    for (const Gadget* keeper :
         {static_cast<Gadget*>(&menu->mQuitButton), static_cast<Gadget*>(&menu->mOptionsButton),
          static_cast<Gadget*>(&menu->mTrophyRoomButton), static_cast<Gadget*>(&menu->mHighScoresButton),
          static_cast<Gadget*>(&menu->mProfileButton)})
    {
        const Point c = Centre(*keeper);
        MoveTo(mScenario, c.x, c.y);
        Pass(3);
        EXPECT_EQ(menu->mPanelItem, MainMenu::kPanelWelcome);
        EXPECT_EQ(menu->mPanelAlpha, 1.0f);
    }
    MoveTo(mScenario, 5, 5);
    Pass(30);
    EXPECT_EQ(menu->mPanelItem, MainMenu::kPanelWelcome);

    // Onto a mode: the sign fades out in 20 updates, then the description fades in.
    const Point zen = Centre(menu->mZenButton);
    MoveTo(mScenario, zen.x, zen.y);
    Pass(1);
    EXPECT_EQ(menu->mPanelItem, 2);
    EXPECT_EQ(menu->mPreviousPanelItem, MainMenu::kPanelWelcome);
    Pass(19);
    EXPECT_GT(menu->mPanelAlpha, 0.0f);
    EXPECT_EQ(menu->mPanelItem, 2);
    Pass(1);
    EXPECT_EQ(menu->mPanelAlpha, 0.0f);
    Pass(25);
    EXPECT_EQ(menu->mPanelAlpha, 1.0f);
    ASSERT_TRUE(Scenario::Screenshot(gShotFolder + "/MainMenu_ModeDescription.png"));

    // Off every button: the welcome sign comes back on the 26th idle update.
    MoveTo(mScenario, 5, 5);
    Pass(1);
    EXPECT_EQ(menu->mPanelItem, MainMenu::kPanelNone);
    Pass(24);
    EXPECT_EQ(menu->mPanelItem, MainMenu::kPanelNone);
    Pass(1);
    EXPECT_EQ(menu->mPanelItem, MainMenu::kPanelWelcome);
    const float rising = menu->mPanelAlpha;
    Pass(1);
    EXPECT_GT(menu->mPanelAlpha, rising);
}

TEST_F(MainMenuTest, ModeButtonsSettleTheSavedGameAndTheDifficulty)
{
    struct
    {
        const char* what;
        const char* save;
        // Which button: 0 Classic, 1 Speed, 2 Zen, 3 Vaze Rarudu.
        int mode;
        std::vector<Point> answers;
        bool continued;
        bool expert;
        // The difficulty dialog rose from below (no saved game) or stood in place (-1: none shown).
        int slid;
        bool skipTutorial = true;
    } const cases[] = {
        {"classic: continue", "SAVEGAME-MOPPLETPUZZLE.DAT", 0, {{kYesX, kAnswerY}}, true, false, -1},
        {"classic: new game, expert",
         "SAVEGAME-MOPPLETPUZZLE.DAT",
         0,
         {{kNoX, kAnswerY}, {kExpertX, kDifficultyY}},
         false,
         true,
         0},
        {"classic: no save, casual", nullptr, 0, {{kCasualX, kDifficultyY}}, false, false, 1},
        {"speed: continue", "SAVEGAME-SPEEDMOPPLET.DAT", 1, {{kYesX, kAnswerY}}, true, false, -1},
        {"speed: no save, expert", nullptr, 1, {{kExpertX, kDifficultyY}}, false, true, 1},
        {"zen: resumed without a question", "SAVEGAME-ZENMOPPLET.DAT", 2, {}, true, false, -1},
        {"zen: new", nullptr, 2, {}, false, false, -1},
        {"rarudu: resumed without a question", "SAVEGAME-RARUDU.DAT", 3, {}, true, false, -1},
        {"rarudu: new", nullptr, 3, {}, false, false, -1},
        // The tutorial after the difficulty; never with a continued Classic or Speed game nor in Vaze Rarudu.
        {"classic: new game, then the tutorial",
         "SAVEGAME-MOPPLETPUZZLE.DAT",
         0,
         {{kNoX, kAnswerY}, {kCasualX, kDifficultyY}, {kPlayX, kPlayY}},
         false,
         false,
         0,
         false},
        {"speed: no save, then the tutorial",
         nullptr,
         1,
         {{kExpertX, kDifficultyY}, {kPlayX, kPlayY}},
         false,
         true,
         1,
         false},
        {"classic: continued, no tutorial",
         "SAVEGAME-MOPPLETPUZZLE.DAT",
         0,
         {{kYesX, kAnswerY}},
         true,
         false,
         -1,
         false},
        {"zen: resumed, still the tutorial",
         "SAVEGAME-ZENMOPPLET.DAT",
         2,
         {{kPlayX, kPlayY}},
         true,
         false,
         -1,
         false},
        {"rarudu: never the tutorial", nullptr, 3, {}, false, false, -1, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteConfigBool("SkipTutorial", c.skipTutorial);
        for (const char* f : {"SAVEGAME-MOPPLETPUZZLE.DAT", "SAVEGAME-SPEEDMOPPLET.DAT",
                              "SAVEGAME-ZENMOPPLET.DAT", "SAVEGAME-RARUDU.DAT"})
            plat::DeleteFile(SavePath(f));
        if (c.save != nullptr)
            WriteSave(c.save, RealSave(c.mode));
        WriteConfigBool("AllowTrophies", false);
        mGame->mExpert = !c.expert;
        MainMenu* menu = OpenMenu();
        const Button* buttons[4] = {&menu->mClassicButton, &menu->mSpeedButton, &menu->mZenButton,
                                    &menu->mRaruduButton};
        Press(*buttons[c.mode], c.answers);
        EXPECT_EQ(mGame->mContinueSavedGame, c.continued);
        EXPECT_EQ(mGame->mExpert, c.expert);
        const bool flags[4] = {mGame->mClassicMode, mGame->mSpeedMode, mGame->mZenMode, mGame->mRaruduMode};
        for (int m = 0; m < 4; ++m)
            EXPECT_EQ(flags[m], m == c.mode) << m;
        EXPECT_FALSE(mGame->mGlimmerjigMode);
        EXPECT_TRUE(ReadConfigBool("AllowTrophies"));
        // The tutorial's own button is the only thing that writes the key.
        EXPECT_EQ(ReadConfigBool("SkipTutorial"), c.skipTutorial);
        auto* difficulty =
            static_cast<DifficultyDialog*>(screen_driver::TopOfType(mGame, "DifficultyDialog"));
        if (c.slid < 0)
        {
            EXPECT_EQ(difficulty, nullptr);
        }
        else
        {
            ASSERT_NE(difficulty, nullptr);
            EXPECT_EQ(difficulty->mBackdrop > 0.5f, c.slid == 0);
            // Under the tutorial it fades out without darkening.
            EXPECT_EQ(difficulty->mDimBackground, c.skipTutorial);
        }
        // Declining the continue question keeps the file.
        if (c.save != nullptr)
        {
            EXPECT_TRUE(FileExists(SavePath(c.save).c_str()));
        }
        // Left for the transition: a second press does nothing.
        EXPECT_TRUE(menu->mDisabled);
        mGame->mClassicMode = mGame->mSpeedMode = mGame->mZenMode = mGame->mRaruduMode = false;
        Press(*buttons[(c.mode + 1) % 4]);
        EXPECT_FALSE(mGame->mClassicMode || mGame->mSpeedMode || mGame->mZenMode || mGame->mRaruduMode);
        menu->Kill();
        Pass(25);
    }
}

TEST_F(MainMenuTest, EveryButtonAllowsTrophiesAndQuitOptionsAndProfilesLeaveTheMenuOn)
{
    MainMenu* menu = OpenMenu();
    struct
    {
        const char* what;
        Gadget* button;
        std::vector<Point> answers;
        const char* opened;
    } const cases[] = {
        {"quit, answered no", &menu->mQuitButton, {{kNoX, 406}}, "YesNoDialog"},
        {"options", &menu->mOptionsButton, {}, "Options"},
        {"profiles, cancelled", &menu->mProfileButton, {{451, 435}}, "ProfilesDialog"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteConfigBool("AllowTrophies", false);
        Press(*c.button, c.answers);
        EXPECT_TRUE(ReadConfigBool("AllowTrophies"));
        EXPECT_FALSE(menu->mDisabled);
        // The profiles dialog is gone once cancelled; the others are still there to close.
        if (Gadget* opened = screen_driver::TopOfType(mGame, c.opened))
            opened->Kill();
        else
            EXPECT_STREQ(c.opened, "ProfilesDialog");
        Pass(25);
    }
    EXPECT_FALSE(mGame->mQuit);
    EXPECT_EQ(mGame->mMainMenu, menu);
    EXPECT_TRUE(mGame->mGadgets.Holds(menu));
}

TEST_F(MainMenuTest, SecretButtonIsRevealedOnceWithItsLights)
{
    {
        MainMenu* locked = OpenMenu();
        EXPECT_EQ(locked->mGlimmerjigButton.mParent, nullptr);
        locked->Kill();
        Pass(2);
    }
    mGame->mGlimmerjigUnlocked = true;
    mGame->mGlimmerjigJustUnlocked = true;
    auto* menu = new MainMenu(mGame);
    EXPECT_EQ(menu->mGlimmerjigButton.mParent, menu);
    EXPECT_TRUE(menu->mGlimmerjigButton.mHidden);
    mGame->mMainMenu = menu;
    mGame->mGadgets.Add(menu);
    Pass(1);
    EXPECT_FALSE(mGame->mGlimmerjigJustUnlocked);
    EXPECT_FALSE(menu->mGlimmerjigButton.mHidden);
    EXPECT_EQ(menu->mEffects.Count(), 72);
    const Point c = Centre(menu->mGlimmerjigButton);
    for (int i = 0; i < menu->mEffects.Count(); ++i)
    {
        auto* light = menu->mEffects.mList.Get<Animator_Light>(i);
        // Less than 50 units out from the button's centre, at a fifth, a third or half of its speed.
        const float dx = light->mPosition.x - c.x;
        const float dy = light->mPosition.y - c.y;
        EXPECT_LT(dx * dx + dy * dy, 50.0f * 50.0f);
        const float speed =
            std::sqrt(light->mVelocity.x * light->mVelocity.x + light->mVelocity.y * light->mVelocity.y);
        EXPECT_TRUE(std::abs(speed - 5.0f) < 1e-3f || std::abs(speed - 3.0f) < 1e-3f ||
                    std::abs(speed - 2.0f) < 1e-3f)
            << speed;
    }
    Pass(30);
    ASSERT_TRUE(Scenario::Screenshot(gShotFolder + "/MainMenu_SecretButton.png"));
    Pass(70);
    EXPECT_EQ(menu->mEffects.Count(), 0);

    Press(menu->mGlimmerjigButton);
    EXPECT_TRUE(mGame->mGlimmerjigMode);
    EXPECT_FALSE(mGame->mClassicMode);
    EXPECT_TRUE(menu->mDisabled);
}

TEST_F(MainMenuTest, WelcomeSignPictureAndAMenuReplacedByAMenu)
{
    mGame->mProfiles.Add("Wilhelmina Von Longname-Fuzzlebottom");
    MainMenu* first = OpenMenu();
    EXPECT_TRUE(first->mWelcomeSign.IsReady());
    EXPECT_TRUE(first->mNameSprite.IsReady());
    Pass(25);
    ASSERT_TRUE(Scenario::Screenshot(gShotFolder + "/MainMenu_Welcome.png"));

    // The successor is stored before the old menu dies: the pointer stays on the new one.
    MainMenu* second = new MainMenu(mGame);
    mGame->mMainMenu = second;
    mGame->mGadgets.Add(second);
    first->Kill();
    Pass(3);
    EXPECT_EQ(mGame->mMainMenu, second);
    second->Kill();
    Pass(3);
    EXPECT_EQ(mGame->mMainMenu, nullptr);
}

} // namespace
