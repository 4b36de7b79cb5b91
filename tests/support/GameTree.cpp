#include "support/GameTree.h"

#include "assets/AssetTree.h"
#include "engine/graphics/ResizeStore.h"
#include "game/GameApp.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>

namespace testing_support
{

namespace
{

namespace fs = std::filesystem;

constexpr auto kLoadBound = std::chrono::seconds(240);

// What ships with the game; the build's run folder also holds the executable and whatever a run wrote.
constexpr const char* kShippedFolders[] = {"Textures", "Sounds", "Fonts", "music", "data", "properties"};

class TreeTemplate
{
public:
    TreeTemplate()
    {
#ifdef MOPPLET_GAME_TREE
        // The build generates the tree once; regenerating it in every test process cost more than the test.
        if (fs::exists(fs::path(MOPPLET_GAME_TREE) / "data"))
        {
            mPath = MOPPLET_GAME_TREE;
            mOwned = false;
            return;
        }
#endif

        std::string pattern = (fs::temp_directory_path() / "mopplet-gametree-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        mPath = pattern;
        if (assets_test::AssetTree::Generate(mPath) != 0)
            throw std::runtime_error("assetgen failed");
    }
    ~TreeTemplate()
    {
        if (!mOwned)
            return;
        std::error_code ec;
        fs::remove_all(mPath, ec);
    }
    const std::string& Path() const
    {
        return mPath;
    }

private:
    std::string mPath;
    bool mOwned = true;
};

// Every start of the loaded game in safe mode resizes the same shipped pictures: the processes of one build
// of a test program share the results in a folder beside the build's run folder, named by the program's
// size and time so a rebuilt program never reads an older one's (whose folders it clears).
void UseResizeStore()
{
#ifdef MOPPLET_GAME_TREE
    static bool done = false;
    if (done)
        return;
    done = true;
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    struct stat st
    {
    };
    if (ec || stat(self.c_str(), &st) != 0)
        return;
    const fs::path root = fs::path(MOPPLET_GAME_TREE).parent_path() / "tests" / "resize-store";
    const std::string prefix = self.filename().string() + "-";
    const std::string name = prefix + std::to_string(st.st_mtim.tv_sec) + "." +
                             std::to_string(st.st_mtim.tv_nsec) + "-" + std::to_string(st.st_size);
    if (!fs::exists(root / name))
        for (const auto& entry : fs::directory_iterator(root, ec))
            if (entry.path().filename().string().rfind(prefix, 0) == 0)
                fs::remove_all(entry.path(), ec);
    fs::create_directories(root / name, ec);
    if (!ec)
        resize_store::UseFolder((root / name).string());
#endif
}

} // namespace

const std::string& GeneratedTreePath()
{
    static std::unique_ptr<TreeTemplate> gTemplate;
    if (!gTemplate)
        gTemplate = std::make_unique<TreeTemplate>();
    return gTemplate->Path();
}

void CopyGeneratedTree(const Scenario& scenario)
{
    const fs::path from = GeneratedTreePath();
    for (const char* folder : kShippedFolders)
        if (fs::exists(from / folder))
            fs::copy(from / folder, fs::path(scenario.Folder().Path()) / folder,
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

GameApp* StartGameInFolder(Scenario& scenario, const std::function<void(GameApp&)>& eachPass)
{
    UseResizeStore();
    auto* game = new GameApp();
    if (!scenario.Start(game))
    {
        ADD_FAILURE() << "the game did not start";
        return nullptr;
    }
    const auto start = std::chrono::steady_clock::now();
    // The loader's last rate request may still wait for a pass: applying it resets the timer, and the pass
    // that does so runs no update, which a test counting updates from here would miss.
    while (game->mLoading || !game->mLoaded || game->mJustLoaded || game->mRequestedRate != 0)
    {
        if (std::chrono::steady_clock::now() - start > kLoadBound)
        {
            ADD_FAILURE() << "loading did not end";
            return nullptr;
        }
        if (eachPass)
            eachPass(*game);
        // The main thread draws a loading frame every few passes; passing slowly leaves the processor to
        // the loader, which is what the wait is for.
        scenario.Advance(10);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    return game;
}

GameApp* StartLoadedGame(Scenario& scenario, bool safeMode, const std::string& moreSettings)
{
    CopyGeneratedTree(scenario);
    scenario.Folder().WriteText("Profiles/CONFIG.CFG",
                                (safeMode ? "DX::SafeMode=1\r\n" : "DX::SafeMode=0\r\n") + moreSettings);
    return StartGameInFolder(scenario);
}

} // namespace testing_support
