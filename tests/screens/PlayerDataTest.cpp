// What the player makes is on disk at once, and a save that fails says so, over the real loaded game in safe
// mode: a profile made in the name dialog outlives a process that ends without shutting down, and its saved
// game is continued at the next start; a saved game that cannot be written (the file alone, a read-only
// profile folder, a full disk) brings the box with the file and the system's reason, the earlier save stays
// and the game goes on.
#include "engine/DebugLog.h"
#include "engine/files/WriteFailureNotice.h"
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/dialogs/ContinueGame.h"
#include "game/dialogs/GameMenu.h"
#include "game/dialogs/GameWillBeSaved.h"
#include "game/dialogs/NewProfileDialog.h"
#include "game/screens/GameInterface.h"
#include "game/screens/HowToPlay.h"
#include "game/screens/MainMenu.h"
#include "game/screens/SavedGame.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "screens/ScreenDriver.h"
#include "support/GameTree.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <strings.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

using screen_driver::Centre;
using screen_driver::StepPlayer;

const char kClassicSave[] = "Profiles\\Pat\\SAVEGAME-MOPPLETPUZZLE.DAT";

std::vector<uint8_t> Bytes(const std::string& name)
{
    std::vector<uint8_t> out;
    plat::ReadWholeFile(name, out, SIZE_MAX);
    return out;
}

int32_t ScoreOf(const std::vector<uint8_t>& saved)
{
    // The score follows the magic, the stamp "1.24" and the expert flag.
    int32_t score = -1;
    if (saved.size() >= 18)
        std::memcpy(&score, saved.data() + 14, 4);
    return score;
}

class PlayerData : public screen_driver::LoadedGameTest<>
{
protected:
    // Starts the game over the folder as it stands, the player and the backstop among its objects.
    void StartHere()
    {
        mGame = testing_support::StartGameInFolder(mScenario);
        ASSERT_NE(mGame, nullptr);
        mGame->mShowTips = false;
        mPlayer.mApp = mGame;
        mProbe = std::make_unique<screen_driver::Probe>(mGame, mScenario);
        AddToGame(&mPlayer);
        AddToGame(mProbe.get());
        // Modal runs only read the clock: it moves by itself.
        mScenario.Clock().SetStep(5);
    }
    // Passes until every step is taken and nothing modal or moving is left; the backstop ends a modal run
    // that outlives the bound.
    void Play(std::vector<StepPlayer::Step> steps, int bound = 3000)
    {
        mPlayer.Begin(std::move(steps));
        mProbe->Arm(bound);
        for (int i = 0; i < bound &&
                        !(mPlayer.Done() && !screen_driver::AnyModal(mGame) && mGame->mTransition == nullptr);
             ++i)
            Pass();
        EXPECT_TRUE(mPlayer.Done()) << "stuck before step " << mPlayer.mNext;
        EXPECT_EQ(mProbe->mTimeouts, 0);
        mProbe->Arm(1 << 29);
    }
    static StepPlayer::Step Now(std::function<void()> act)
    {
        return {[] { return true; }, std::move(act)};
    }
    void Click(const Point& p) { screen_driver::Click(mScenario, p.x, p.y); }
    // One of the board's hints played and the board at rest again: the game has a matching move to save.
    void PlayAMove()
    {
        ASSERT_TRUE(PassUntil([&] { return screen_driver::BoardAtRest(mGame); }, 1500));
        Board& board = *mGame->mGameScreen->mBoard;
        const int before = board.mMovesMade;
        ASSERT_TRUE(screen_driver::DragHint(mScenario, board));
        ASSERT_TRUE(
            PassUntil([&] { return board.mMovesMade > before && screen_driver::BoardAtRest(mGame); }, 1500));
    }
    // The in-game menu's main-menu choice, the save notice's OK, and the main menu up.
    void LeaveThroughTheMenu()
    {
        Play({Now([&] { Click(Centre(mGame->mGameScreen->mMenuButton)); }),
              mPlayer.When<GameMenu>([&](GameMenu& m) { Click(Centre(m.mMainMenuButton)); }),
              mPlayer.When<GameWillBeSaved>([&](GameWillBeSaved& n) { Click(Centre(n.mOkButton)); })});
        ASSERT_TRUE(
            PassUntil([&] { return mGame->mGameScreen == nullptr && mGame->mMainMenu != nullptr; }, 400));
    }

    StepPlayer mPlayer;
    std::unique_ptr<screen_driver::Probe> mProbe;
};

// The tester's run: a first start, the name Eve, a move and the way out through the menu, then the process
// ends without shutting down. The next start knows Eve and continues her game.
TEST_F(PlayerData, AProfileMadeInTheDialogOutlivesAProcessEndedWithoutShutdown)
{
    testing_support::CopyGeneratedTree(mScenario);
    mScenario.Folder().WriteText("Profiles/CONFIG.CFG", "DX::SafeMode=1\r\n");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // The child's failures show in its exit code; _exit runs no destructor, as a kill would not.
        [&]
        {
            StartHere();
            ASSERT_NE(mGame->mTitleScreen, nullptr);
            Play({Now([&] { Click(Point(400, 476)); }),
                  mPlayer.When<NewProfileDialog>(
                      [&](NewProfileDialog& d)
                      {
                          for (char c : std::string("Eve"))
                              mScenario.Post(plat::WM_CHAR, static_cast<uint8_t>(c));
                          Click(Centre(d.mOKButton));
                      }),
                  mPlayer.When<HowToPlay>([&](HowToPlay& t) { Click(Centre(t.mPlayButton)); })});
            ASSERT_NE(mGame->mGameScreen, nullptr);
            ASSERT_TRUE(mGame->mClassicMode);
            PlayAMove();
            LeaveThroughTheMenu();
            ASSERT_TRUE(plat::Exists("Profiles\\Eve\\SAVEGAME-MOPPLETPUZZLE.DAT"));
            ASSERT_TRUE(mScenario.Boxes().Records().empty());
        }();
        _exit(testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the first run failed: " << status;
    const int32_t saved = ScoreOf(Bytes("Profiles\\Eve\\SAVEGAME-MOPPLETPUZZLE.DAT"));
    ASSERT_GT(saved, 0);

    StartHere();
    ASSERT_EQ(mGame->mProfiles.GetCount(), 1);
    EXPECT_STREQ(mGame->mProfiles.GetName(0).c_str(), "Eve");
    EXPECT_STREQ(mGame->mProfiles.mCurrent.c_str(), "Eve");
    Play({Now([&] { Click(Point(400, 476)); }),
          mPlayer.When<MainMenu>([&](MainMenu& m) { Click(Centre(m.mClassicButton)); },
                                 [&] { return mGame->mTransition == nullptr; }),
          mPlayer.When<ContinueGame>([&](ContinueGame& c) { Click(Centre(c.mContinueButton)); })});
    EXPECT_EQ(screen_driver::Live<NewProfileDialog>(mGame), nullptr);
    ASSERT_NE(mGame->mGameScreen, nullptr);
    EXPECT_EQ(mGame->mGameScreen->mScore, saved);
    EXPECT_TRUE(mScenario.Boxes().Records().empty());
}

// Settings that cannot be read make a first start: the player is told once that this run is not kept, the
// file stays as it was (never replaced by the little that was read), and the run goes on. (A file too large
// to be read takes the same way: the settings tests and the start of the real program show it.)
TEST_F(PlayerData, SettingsThatCannotBeReadAreToldOnceAndKeptAsTheyAre)
{
    namespace fs = std::filesystem;
    testing_support::CopyGeneratedTree(mScenario);
    const std::string config = mScenario.Folder().Real("Profiles/CONFIG.CFG");
    const std::string text = "DX::SafeMode=1\r\nProfiles=Pat\r\nCurrentProfile=Pat\r\n";
    struct Case
    {
        const char* what;
        std::function<void()> spoil;
        int error;
        // Whether the file is as spoil left it; it may set it right again.
        std::function<void()> check;
    };
    const Case cases[] = {
        {"a folder of that name", [&] { fs::create_directories(config + "/inner"); }, EISDIR,
         [&] { EXPECT_TRUE(fs::is_directory(config + "/inner")); }},
        // The privilege that reads anything reads this one too.
        {"no read permission",
         [&]
         {
             mScenario.Folder().WriteText("Profiles/CONFIG.CFG", text);
             ASSERT_EQ(chmod(config.c_str(), 0), 0);
         },
         EACCES,
         [&]
         {
             ASSERT_EQ(chmod(config.c_str(), 0600), 0);
             EXPECT_EQ(mScenario.Folder().ReadText("Profiles/CONFIG.CFG"), text);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.error == EACCES && geteuid() == 0)
            continue;
        c.spoil();
        const size_t before = mScenario.Boxes().Records().size();
        StartHere();
        ASSERT_NE(mGame->mTitleScreen, nullptr);
        EXPECT_EQ(mGame->mProfiles.GetCount(), 0);
        Play({Now([&] { Click(Point(400, 476)); }),
              mPlayer.When<NewProfileDialog>(
                  [&](NewProfileDialog& d)
                  {
                      for (char ch : std::string("Eve"))
                          mScenario.Post(plat::WM_CHAR, static_cast<uint8_t>(ch));
                      Click(Centre(d.mOKButton));
                  }),
              mPlayer.When<HowToPlay>([&](HowToPlay& t) { Click(Centre(t.mPlayButton)); })});
        EXPECT_NE(mGame->mGameScreen, nullptr);
        FinishGame();

        const std::vector<plat::BoxRecord> all = mScenario.Boxes().Records();
        ASSERT_EQ(all.size(), before + 1);
        EXPECT_EQ(all.back().caption, WriteFailureNotice::kCaption);
        EXPECT_EQ(all.back().text,
                  "The game could not read a file in its data folder\r\n" + plat::DataFolder() +
                      "\r\n(Profiles\\CONFIG.CFG: " + plat::ErrorText(c.error) +
                      ").\r\nThe file is left as it is, and the progress of this run will not be "
                      "kept.");
        c.check();
        std::vector<plat::FolderEntry> files;
        ASSERT_TRUE(plat::ListFolder("Profiles", files));
        for (const plat::FolderEntry& f : files)
            EXPECT_TRUE(strcasecmp(f.name.c_str(), "CONFIG.CFG") != 0 || f.name == "CONFIG.CFG") << f.name;
        fs::remove_all(config);
    }
}

// A copied or restored folder holding the settings under two spellings: every part of the game reads and
// writes the one the game writes, so what one run stores the next one finds; the other copy stays.
TEST_F(PlayerData, WithTheSettingsUnderTwoSpellingsAProfileMadeInOneRunIsThereInTheNext)
{
    testing_support::CopyGeneratedTree(mScenario);
    mScenario.Folder().WriteText("Profiles/CONFIG.CFG", "DX::SafeMode=1\r\n");
    const std::string old = "Profiles=Old\r\nCurrentProfile=Old\r\nDX::SafeMode=0\r\n";
    mScenario.Folder().WriteText("Profiles/config.cfg", old);
    StartHere();
    EXPECT_EQ(mGame->mProfiles.GetCount(), 0);
    Play({Now([&] { Click(Point(400, 476)); }),
          mPlayer.When<NewProfileDialog>(
              [&](NewProfileDialog& d)
              {
                  for (char ch : std::string("Eve"))
                      mScenario.Post(plat::WM_CHAR, static_cast<uint8_t>(ch));
                  Click(Centre(d.mOKButton));
              }),
          mPlayer.When<HowToPlay>([&](HowToPlay& t) { Click(Centre(t.mPlayButton)); })});
    gGraphics.ConfirmHardware();
    FinishGame();

    StartHere();
    ASSERT_EQ(mGame->mProfiles.GetCount(), 1);
    EXPECT_STREQ(mGame->mProfiles.GetName(0).c_str(), "Eve");
    EXPECT_STREQ(mGame->mProfiles.mCurrent.c_str(), "Eve");
    EXPECT_TRUE(gGraphics.mSafeMode);
    FinishGame();
    const std::string config = mScenario.Folder().ReadText("Profiles/CONFIG.CFG");
    EXPECT_NE(config.find("DX::ConfirmHardware=true\r\n"), std::string::npos) << config;
    EXPECT_EQ(mScenario.Folder().ReadText("Profiles/config.cfg"), old);
    EXPECT_TRUE(mScenario.Boxes().Records().empty());
}

// A file-size limit of nothing: every write that would grow a file fails as on a full disk.
class FullDisk
{
public:
    FullDisk()
    {
        getrlimit(RLIMIT_FSIZE, &mSaved);
        mOldHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit none = mSaved;
        none.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &none);
    }
    ~FullDisk()
    {
        setrlimit(RLIMIT_FSIZE, &mSaved);
        signal(SIGXFSZ, mOldHandler);
    }

private:
    rlimit mSaved{};
    void (*mOldHandler)(int) = nullptr;
};

// Each way a save can fail brings the box naming the file with the reason, after the notice; the file of
// the earlier save stays whole and the player goes on from the menu. The first failure of another of the
// player's files in the run brings the data folder's box once.
TEST_F(PlayerData, ASaveThatCannotBeWrittenSaysWhyAndTheGameGoesOn)
{
    testing_support::CopyGeneratedTree(mScenario);
    mScenario.Folder().WriteText("Profiles/CONFIG.CFG",
                                 "DX::SafeMode=1\r\nProfiles=Pat\r\nCurrentProfile=Pat\r\n");
    StartHere();
    ASSERT_NE(screen_driver::OpenGame(mGame, screen_driver::GameMode::kClassic), nullptr);
    PlayAMove();
    LeaveThroughTheMenu();
    const std::vector<uint8_t> earlier = Bytes(kClassicSave);
    ASSERT_GT(ScoreOf(earlier), 0);
    ASSERT_TRUE(mScenario.Boxes().Records().empty());

    struct Case
    {
        const char* what;
        std::function<std::shared_ptr<void>()> spoil; // the fault lasts while the result is held
        int error;
        bool folderBox; // the run's box for the data folder follows
    };
    const auto seam = [](const char* name, int error)
    {
        plat::SetWriteErrorForTests(name, error);
        return std::shared_ptr<void>(nullptr, [name](void*) { plat::SetWriteErrorForTests(name, 0); });
    };
    const Case cases[] = {
        {"the file alone cannot be written", [&] { return seam(kClassicSave, ENOSPC); }, ENOSPC, false},
        {"the profiles are read-only", [&] { return seam("Profiles", EROFS); }, EROFS, true},
        {"the disk is full", [] { return std::make_shared<FullDisk>(); }, EFBIG, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const size_t boxesBefore = mScenario.Boxes().Records().size();
        mGame->mContinueSavedGame = true;
        ASSERT_NE(screen_driver::OpenGame(mGame, screen_driver::GameMode::kClassic), nullptr);
        PlayAMove();
        {
            const std::shared_ptr<void> fault = c.spoil();
            LeaveThroughTheMenu();
        }
        const std::vector<plat::BoxRecord> all = mScenario.Boxes().Records();
        const std::vector<plat::BoxRecord> boxes(all.begin() + static_cast<long>(boxesBefore), all.end());
        ASSERT_EQ(boxes.size(), c.folderBox ? 2u : 1u);
        EXPECT_EQ(boxes[0].caption, SavedGame::kSaveErrorCaption);
        EXPECT_EQ(boxes[0].text, std::string("Your game could not be saved to ") + kClassicSave + ": " +
                                     plat::ErrorText(c.error) + ".");
        if (c.folderBox)
        {
            EXPECT_EQ(boxes[1].caption, WriteFailureNotice::kCaption);
            EXPECT_NE(boxes[1].text.find(": " + plat::ErrorText(c.error) + ").\r\nThe progress of this run"),
                      std::string::npos)
                << boxes[1].text;
        }
        EXPECT_EQ(Bytes(kClassicSave), earlier);
        std::vector<plat::FolderEntry> files;
        ASSERT_TRUE(plat::ListFolder("Profiles\\Pat", files));
        for (const plat::FolderEntry& f : files)
            EXPECT_NE(f.name.rfind(".tmp-", 0), 0u) << f.name;
        EXPECT_NE(mGame->mMainMenu, nullptr);
    }

    // The game goes on from the save that was kept.
    mGame->mContinueSavedGame = true;
    ASSERT_NE(screen_driver::OpenGame(mGame, screen_driver::GameMode::kClassic), nullptr);
    EXPECT_EQ(mGame->mGameScreen->mScore, ScoreOf(earlier));
    PlayAMove();
}

std::string LogText()
{
    std::ifstream file(gDebugLog.Path(), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Once the game is to end (SIGTERM, the window's close), nobody may be there to answer a box, and one up
// would hold the end: the save at quit that fails is told in the log, and the game goes on ending. The
// game's own quit tells the player in the box as ever.
TEST_F(PlayerData, ASaveFailingAsTheSessionEndsIsLoggedNotBoxed)
{
    testing_support::CopyGeneratedTree(mScenario);
    mScenario.Folder().WriteText("Profiles/CONFIG.CFG",
                                 "DX::SafeMode=1\r\nProfiles=Pat\r\nCurrentProfile=Pat\r\n");
    const std::string told =
        std::string("Your game could not be saved to ") + kClassicSave + ": " + plat::ErrorText(ENOSPC) + ".";
    const std::string noted = std::string("The game is ending: a box is not shown: ") +
                              SavedGame::kSaveErrorCaption + ": " + told + "\r\n";
    const struct
    {
        const char* what;
        std::function<void()> end;
        bool boxed;
    } cases[] = {
        {"SIGTERM", [] { std::raise(SIGTERM); }, false},
        {"the window's close", [&] { mScenario.Post(plat::WM_CLOSE); }, false},
        {"the game's quit", [&] { mGame->Shutdown(); }, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each end in a session of its own.
        plat::ShutdownVideo();
        ASSERT_TRUE(plat::InitVideo());
        StartHere();
        ASSERT_NE(screen_driver::OpenGame(mGame, screen_driver::GameMode::kClassic), nullptr);
        PlayAMove();
        const size_t boxesBefore = mScenario.Boxes().Records().size();
        const size_t logBefore = LogText().size();
        plat::SetWriteErrorForTests(kClassicSave, ENOSPC);
        c.end();
        ASSERT_TRUE(PassUntil([&] { return mGame->mQuit.load(); }, 20));
        FinishGame();
        plat::SetWriteErrorForTests(kClassicSave, 0);
        const std::vector<plat::BoxRecord> all = mScenario.Boxes().Records();
        const std::vector<plat::BoxRecord> boxes(all.begin() + static_cast<long>(boxesBefore), all.end());
        const std::string log = LogText().substr(logBefore);
        if (c.boxed)
        {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].caption, SavedGame::kSaveErrorCaption);
            EXPECT_EQ(boxes[0].text, told);
            EXPECT_EQ(log.find(noted), std::string::npos) << log;
        }
        else
        {
            EXPECT_TRUE(boxes.empty()) << boxes[0].caption << ": " << boxes[0].text;
            EXPECT_NE(log.find(noted), std::string::npos) << log;
        }
    }
}

} // namespace
