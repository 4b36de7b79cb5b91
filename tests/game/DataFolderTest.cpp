// Where a real start keeps its files: what the game writes goes under the user's data folder, so the
// program folder, which may be a read-only install, is only read.
#include "game/GameApp.h"
#include "platform/Files.h"
#include "support/GameTree.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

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

TEST(GameDataFolder, AStartWritesNothingIntoTheProgramFolder)
{
    testing_support::Scenario scenario;
    testing_support::CopyGeneratedTree(scenario);
    const fs::path program = scenario.Folder().Path();

    std::string pattern = (fs::temp_directory_path() / "mopplet-xdg-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path xdg = fs::canonical(pattern);
    const std::string oldXdg = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
    setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    // The instance lock goes where the written files go when there is no runtime folder.
    unsetenv("XDG_RUNTIME_DIR");
    ASSERT_TRUE(plat::EnterUserDataFolder("mopplet-prime"));
    const fs::path data = xdg / "mopplet-prime";
    EXPECT_EQ(plat::DataFolder(), data.string());
    fs::create_directories(data / "Profiles");
    std::ofstream(data / "Profiles" / "CONFIG.CFG", std::ios::binary) << "DX::SafeMode=1\r\n";

    const auto before = Listing(program);
    auto* game = new GameApp();
    ASSERT_TRUE(scenario.Start(game));
    const auto start = std::chrono::steady_clock::now();
    while ((game->mLoading || !game->mLoaded || game->mJustLoaded) &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(240))
    {
        scenario.Advance(10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(game->mLoaded);
    for (int i = 0; i < 50; ++i)
        scenario.Advance(10);
    scenario.Finish();

    EXPECT_EQ(Differences(before, Listing(program)), "");
    EXPECT_TRUE(fs::is_regular_file(data / "Profiles" / "CONFIG.CFG"));
    EXPECT_TRUE(fs::is_directory(data / "cached"));
    bool lock = false;
    for (const auto& e : fs::directory_iterator(data))
        lock = lock || e.path().extension() == ".lock";
    EXPECT_TRUE(lock) << "the instance lock beside the written files";

    if (oldXdg.empty())
        unsetenv("XDG_DATA_HOME");
    else
        setenv("XDG_DATA_HOME", oldXdg.c_str(), 1);
    std::error_code ec;
    fs::remove_all(xdg, ec);
}

} // namespace
