// Where a real start keeps its files: what the game writes goes under the user's data folder, so the
// program folder, which may be a read-only install, is only read, also when the data folder cannot be
// written; and links standing in for its folders never lead a change anywhere else.
#include "engine/files/WriteFailureNotice.h"
#include "game/GameApp.h"
#include "game/board/Board.h"
#include "game/screens/GameInterface.h"
#include "game/screens/GameOver.h"
#include "game/screens/SavedGame.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "support/GameTree.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace
{

namespace fs = std::filesystem;

struct Entry
{
    uintmax_t size = 0;
    fs::file_time_type written;
    bool operator==(const Entry&) const = default;
};

// Every file and folder below root, with its size and time of writing.
std::map<std::string, Entry> Listing(const fs::path& root)
{
    std::map<std::string, Entry> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
    {
        Entry entry;
        entry.size = e.is_regular_file() ? e.file_size() : 0;
        entry.written = e.last_write_time();
        out[fs::relative(e.path(), root).string()] = entry;
    }
    return out;
}

std::string Differences(const std::map<std::string, Entry>& before, const std::map<std::string, Entry>& after)
{
    std::string out;
    for (const auto& [name, entry] : after)
    {
        auto old = before.find(name);
        if (old == before.end())
            out += "new: " + name + "\n";
        else if (!(old->second == entry))
            out += "changed: " + name + "\n";
    }
    for (const auto& [name, entry] : before)
        if (after.count(name) == 0)
            out += "gone: " + name + "\n";
    return out;
}

// An XDG_DATA_HOME of the test's own, restored afterwards; no runtime folder, so the instance lock goes
// where the written files go.
class DataHome
{
public:
    DataHome()
    {
        std::string pattern = (fs::temp_directory_path() / "mopplet-xdg-XXXXXX").string();
        EXPECT_NE(mkdtemp(pattern.data()), nullptr);
        mPath = fs::canonical(pattern);
        if (const char* old = getenv("XDG_DATA_HOME"))
            mOld = old;
        Use(mPath);
        unsetenv("XDG_RUNTIME_DIR");
    }
    ~DataHome()
    {
        if (mOld.empty())
            unsetenv("XDG_DATA_HOME");
        else
            setenv("XDG_DATA_HOME", mOld.c_str(), 1);
        std::error_code ec;
        fs::remove_all(mPath, ec);
    }
    static void Use(const fs::path& home) { setenv("XDG_DATA_HOME", home.c_str(), 1); }
    const fs::path& Path() const { return mPath; }

private:
    fs::path mPath;
    std::string mOld;
};

// Starts the game over the program folder and passes until it has loaded.
void StartLoaded(testing_support::Scenario& scenario, GameApp* game)
{
    ASSERT_TRUE(scenario.Start(game));
    const auto start = std::chrono::steady_clock::now();
    while ((game->mLoading || !game->mLoaded || game->mJustLoaded) &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(240))
    {
        scenario.Advance(10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(game->mLoaded);
}

// Starts the game, passes until it has loaded and a little beyond, and ends it.
void StartAndEnd(testing_support::Scenario& scenario)
{
    StartLoaded(scenario, new GameApp());
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    for (int i = 0; i < 50; ++i)
        scenario.Advance(10);
    scenario.Finish();
}

TEST(GameDataFolder, AStartWritesNothingIntoTheProgramFolder)
{
    testing_support::Scenario scenario;
    testing_support::CopyGeneratedTree(scenario);
    const fs::path program = scenario.Folder().Path();

    DataHome home;
    ASSERT_TRUE(plat::EnterUserDataFolder("mopplet-prime"));
    const fs::path data = home.Path() / "mopplet-prime";
    EXPECT_EQ(plat::DataFolder(), data.string());
    fs::create_directories(data / "Profiles");
    std::ofstream(data / "Profiles" / "CONFIG.CFG", std::ios::binary) << "DX::SafeMode=1\r\n";

    const auto before = Listing(program);
    StartAndEnd(scenario);

    EXPECT_EQ(Differences(before, Listing(program)), "");
    EXPECT_TRUE(fs::is_regular_file(data / "Profiles" / "CONFIG.CFG"));
    EXPECT_TRUE(fs::is_directory(data / "cached"));
    bool lock = false;
    for (const auto& e : fs::directory_iterator(data))
        lock = lock || e.path().extension() == ".lock";
    EXPECT_TRUE(lock) << "the instance lock beside the written files";
    EXPECT_TRUE(scenario.Boxes().Records().empty());
}

// A data folder that cannot be written leaves the program folder as it was: nothing is written there
// instead, and the run says so in one box that names the folder.
TEST(GameDataFolder, AnUnwritableDataFolderLeavesTheProgramFolderAndSaysSoOnce)
{
    struct Case
    {
        const char* what;
        // Makes the data folder under the home unwritable; returns the data folder the game should name.
        std::function<fs::path(const fs::path& home)> spoil;
    };
    const Case cases[] = {
        {"the folder cannot be made (a file stands in its way)",
         [](const fs::path& home)
         {
             std::ofstream(home / "share") << "a file where the folder should be";
             DataHome::Use(home / "share");
             return home / "share" / "mopplet-prime";
         }},
        {"the folder is there but refuses writes",
         [](const fs::path& home)
         {
             fs::create_directories(home / "mopplet-prime" / "Profiles");
             std::ofstream(home / "mopplet-prime" / "Profiles" / "CONFIG.CFG", std::ios::binary)
                 << "DX::SafeMode=1\r\n";
             EXPECT_TRUE(plat::EnterUserDataFolder("mopplet-prime"));
             for (const char* name : {"Profiles", "cached", "HardwareTestResults"})
                 plat::SetWriteErrorForTests(name, EROFS);
             return home / "mopplet-prime";
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        testing_support::Scenario scenario;
        testing_support::CopyGeneratedTree(scenario);
        const fs::path program = scenario.Folder().Path();
        DataHome home;
        const fs::path data = c.spoil(home.Path());
        plat::EnterUserDataFolder("mopplet-prime");
        ASSERT_EQ(plat::DataFolder(), data.string());

        const auto before = Listing(program);
        StartAndEnd(scenario);
        for (const char* name : {"Profiles", "cached", "HardwareTestResults"})
            plat::SetWriteErrorForTests(name, 0);

        EXPECT_EQ(Differences(before, Listing(program)), "");
        const std::vector<plat::BoxRecord> boxes = scenario.Boxes().Records();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, WriteFailureNotice::kCaption);
        const std::string opening =
            "The game could not write to its data folder\r\n" + data.string() + "\r\n(Profiles\\";
        EXPECT_EQ(boxes[0].text.rfind(opening, 0), 0u) << boxes[0].text;
        EXPECT_NE(boxes[0].text.find(").\r\nThe progress of this run will not be kept."), std::string::npos)
            << boxes[0].text;
    }
}

// Everything below a folder: each entry with what a file holds or where a link leads.
std::map<std::string, std::string> Contents(const fs::path& root)
{
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
    {
        const std::string name = fs::relative(e.path(), root).string();
        if (e.is_symlink())
            out[name] = "-> " + fs::read_symlink(e.path()).string();
        else if (e.is_directory())
            out[name] = "folder";
        else
        {
            std::ifstream in(e.path(), std::ios::binary);
            out[name] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    return out;
}

// Links standing in for Profiles and cached, in a data folder that is itself a link: a start, a saved game,
// a game over and a new profile read through them but make, rename, write and delete nothing in what they
// lead to; the failed writes are told in the run's one box and the save's own.
TEST(GameDataFolder, LinkedProfilesAndCacheFoldersAreLeftAsTheyAre)
{
    testing_support::Scenario scenario;
    testing_support::CopyGeneratedTree(scenario);
    DataHome home;
    const fs::path data = home.Path() / "real-data";
    const fs::path profiles = home.Path() / "profiles-elsewhere";
    const fs::path cache = home.Path() / "cache-elsewhere";
    fs::create_directories(data);
    fs::create_directories(profiles / "Bob");
    fs::create_directories(cache);
    fs::create_directory_symlink(data, home.Path() / "mopplet-prime");
    fs::create_directory_symlink(profiles, data / "Profiles");
    fs::create_directory_symlink(cache, data / "cached");
    std::ofstream(profiles / "CONFIG.CFG", std::ios::binary)
        << "DX::SafeMode=1\r\nProfiles=Bob\r\nCurrentProfile=Bob\r\n";
    std::ofstream(profiles / "Bob" / "SAVEGAME-MOPPLETPUZZLE.DAT", std::ios::binary) << "Bob's game";
    std::ofstream(cache / "cacheinfo.cfg", std::ios::binary) << "Version=an older one\r\n";
    ASSERT_TRUE(plat::EnterUserDataFolder("mopplet-prime"));
    const auto profilesBefore = Contents(profiles);
    const auto cacheBefore = Contents(cache);

    auto* game = new GameApp();
    StartLoaded(scenario, game);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_STREQ(game->mProfiles.GetFolder().c_str(), "Profiles\\Bob");

    game->mClassicMode = true;
    auto* screen = new GameInterface(game);
    game->mGameScreen = screen;
    screen->mBoard->mMovesMade = 1;
    screen->SaveGame();
    {
        GameOver over(game);
    }
    game->mGameScreen = nullptr;
    delete screen;
    game->mClassicMode = false;
    game->mProfiles.Add("Ann");
    game->mProfiles.Save();
    EXPECT_STREQ(game->mProfiles.GetFolder().c_str(), "Profiles\\Ann");
    for (int i = 0; i < 20; ++i)
        scenario.Advance(10);
    scenario.Finish();

    EXPECT_EQ(Contents(profiles), profilesBefore);
    EXPECT_EQ(Contents(cache), cacheBefore);
    EXPECT_TRUE(fs::is_symlink(data / "Profiles"));
    EXPECT_TRUE(fs::is_symlink(data / "cached"));
    const std::string loop = plat::ErrorText(ELOOP);
    const std::vector<plat::BoxRecord> boxes = scenario.Boxes().Records();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, WriteFailureNotice::kCaption);
    EXPECT_EQ(boxes[0].text.rfind(
                  "The game could not write to its data folder\r\n" + data.string() + "\r\n(Profiles\\", 0),
              0u)
        << boxes[0].text;
    EXPECT_NE(boxes[0].text.find(": " + loop + ")."), std::string::npos) << boxes[0].text;
    EXPECT_EQ(boxes[1].caption, SavedGame::kSaveErrorCaption);
    EXPECT_EQ(boxes[1].text,
              "Your game could not be saved to Profiles\\Bob\\SAVEGAME-MOPPLETPUZZLE.DAT: " + loop + ".");
}

} // namespace
