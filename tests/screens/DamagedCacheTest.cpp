// The files under cached/ are the program's own. A start over cache files that do not load whole (garbage,
// cut short, empty, far too large) makes them again from what ships, as a start without them does; a start
// whose cache folder cannot be written keeps the pictures in memory. Either way no box is shown and the title
// and the menu look exactly as after a clean start.
#include "engine/base/Random.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/ImageCache.h"
#include "game/GameApp.h"
#include "game/screens/MainMenu.h"
#include "images/LogText.h"
#include "support/Scenario.h"

#include "ScreenDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using testing_support::Scenario;

namespace
{

namespace fs = std::filesystem;

// Relative path ("/"-separated) to content.
using Files = std::map<std::string, std::string>;

std::string ReadReal(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteReal(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Names are logged and kept as the game spells them, which the file system's spelling may not match.
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char ch) { return std::tolower(ch); });
    return text;
}

enum class Damage
{
    kGarbage,
    kTruncated,
    kEmpty,
    // A terabyte that takes no disk: refused for its size before anything is read.
    kHuge,
};

std::string Damaged(const std::string& bytes, Damage damage)
{
    switch (damage)
    {
    case Damage::kGarbage:
        // The file's own length, so that no size check alone can tell.
        return std::string(bytes.size(), '\x5A');
    case Damage::kTruncated:
        return bytes.substr(0, bytes.size() / 2);
    case Damage::kHuge:
        return bytes;
    case Damage::kEmpty:
        break;
    }
    return std::string();
}

void WriteDamaged(const fs::path& path, const std::string& bytes, Damage damage)
{
    WriteReal(path, Damaged(bytes, damage));
    if (damage == Damage::kHuge)
        fs::resize_file(path, uintmax_t{1} << 40);
}

// What a player sees, and whether anything spoke up.
struct Look
{
    uint64_t title = 0;
    uint64_t menu = 0;
    // Each on-demand picture's frames as the first draw loads them: ready and logical size.
    std::string pictures;
    std::vector<std::string> boxes;
};

class DamagedCacheTest : public screen_driver::LoadedGameTest<testing::TestWithParam<bool>>
{
protected:
    bool SafeMode() const { return GetParam(); }
    fs::path Root() const { return mScenario.Folder().Path(); }

    // Every file under cached/ but the version file, which decides whether the folder is kept at all.
    Files CacheFiles() const
    {
        Files files;
        if (!fs::is_directory(Root() / "cached"))
            return files;
        for (const auto& e : fs::recursive_directory_iterator(Root() / "cached"))
            if (e.is_regular_file() && e.path().filename() != "cacheinfo.cfg")
                files[fs::relative(e.path(), Root()).generic_string()] = ReadReal(e.path());
        return files;
    }

    static std::string Describe(Sprite& sprite)
    {
        std::ostringstream out;
        out << (sprite.IsReady() ? "ready " : "not ready ") << sprite.mWidth << "x" << sprite.mHeight;
        return out.str();
    }

    std::vector<OnDemandSprite*> Sprites() const
    {
        GameApp& g = *mGame;
        return {&g.mAngryEyes,          &g.mSleepyEyes,       &g.mSleepyZ,        &g.mNakedMopplet,
                &g.mMoppletCheeks,      &g.mRosyCheeks,       &g.mBeauty,         &g.mCandy,
                &g.mClassicMoppletMenu, &g.mSpeedMoppletMenu, &g.mZenMoppletMenu, &g.mRaruduMenu,
                &g.mSecretSwirl};
    }
    std::vector<OnDemandSpriteStrip*> Strips() const
    {
        GameApp& g = *mGame;
        return {&g.mColorblindSymbols, &g.mColorblindSymbolsSmall, &g.mZaruzadadozeButton, &g.mQuitButton,
                &g.mOptionsButton,     &g.mTrophyRoomButton,       &g.mHighScoresButton,   &g.mGameButton,
                &g.mMainMenuContext,   &g.mSecretButton,           &g.mGlimmerbits,        &g.mZenPopRainbow,
                &g.mZenCharms,         &g.mZenGoldCharms,          &g.mZenRainbowCharms};
    }

    std::string DescribePictures()
    {
        std::string text;
        gGraphics.BeginFrame();
        for (OnDemandSprite* sprite : Sprites())
        {
            sprite->Prepare();
            text += std::string(sprite->mName.c_str()) + ": " + Describe(*sprite) + "\n";
        }
        for (OnDemandSpriteStrip* strip : Strips())
        {
            text += std::string(strip->mName.c_str()) + ":";
            for (int k = 0; k < strip->mTotalFrames; ++k)
            {
                Sprite* frame = strip->GetFrame(k);
                text += " " + (frame != nullptr ? Describe(*frame) : std::string("none"));
            }
            text += "\n";
        }
        gGraphics.EndFrame();
        return text;
    }

    // A start over the folder as it stands: the title once loaded, then the main menu.
    // whileRunning sees the game before it ends.
    Look StartAndLook(const std::function<void()>& whileRunning = {})
    {
        const size_t boxesBefore = mScenario.Boxes().Records().size();
        StartGame(SafeMode());
        Look look;
        if (mGame == nullptr)
            return look;
        Pass(2);
        // The title's rings come and go with the loader's pace; only safe mode draws none.
        if (SafeMode())
            look.title = Scenario::PictureHash();
        gRandom.Seed(7);
        mGame->mProfiles.Add("Tester");
        mGame->mProfiles.mJustCreated = false;
        auto* menu = new MainMenu(mGame);
        mGame->mMainMenu = menu;
        mGame->mGadgets.Add(menu);
        Pass(20);
        look.menu = Scenario::PictureHash();
        look.pictures = DescribePictures();
        const auto records = mScenario.Boxes().Records();
        for (size_t i = boxesBefore; i < records.size(); ++i)
            look.boxes.push_back(records[i].caption + ": " + records[i].text);
        if (whileRunning)
            whileRunning();
        FinishGame();
        return look;
    }

    // A start that made every cache file: what each holds and what the player saw.
    void StartClean()
    {
        mClean = StartAndLook();
        ASSERT_TRUE(mClean.boxes.empty()) << mClean.boxes.front();
        mCleanFiles = CacheFiles();
        ASSERT_GT(mCleanFiles.size(), 50u);
        // A second start reads them: the same again.
        const Look again = StartAndLook();
        ExpectSameLook(again);
        EXPECT_EQ(CacheFiles(), mCleanFiles);
    }

    void ExpectSameLook(const Look& look) const
    {
        EXPECT_TRUE(look.boxes.empty()) << look.boxes.front();
        EXPECT_EQ(look.title, mClean.title);
        EXPECT_EQ(look.menu, mClean.menu);
        EXPECT_EQ(look.pictures, mClean.pictures);
    }

    Look mClean;
    Files mCleanFiles;
};

TEST_P(DamagedCacheTest, DamagedCacheFilesAreMadeAgainWithoutABox)
{
    StartClean();
    const struct
    {
        Damage damage;
        const char* name;
    } cases[] = {{Damage::kGarbage, "garbage"},
                 {Damage::kTruncated, "truncated"},
                 {Damage::kEmpty, "empty"},
                 {Damage::kHuge, "huge"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (const auto& [name, bytes] : mCleanFiles)
            WriteDamaged(Root() / name, bytes, c.damage);
        const size_t mark = LogText().size();
        ExpectSameLook(StartAndLook());
        // Every file is whole again, and each damaged picture file was named once.
        EXPECT_EQ(CacheFiles(), mCleanFiles);
        const std::string log = Lower(LogSince(mark));
        for (const auto& [name, bytes] : mCleanFiles)
        {
            if (name.rfind("cached/Sounds/", 0) == 0)
                continue;
            std::string logged = Lower(name);
            std::replace(logged.begin(), logged.end(), '/', '\\');
            size_t lines = 0;
            for (size_t at = log.find(logged); at != std::string::npos; at = log.find(logged, at + 1))
                ++lines;
            EXPECT_EQ(lines, 1u) << logged;
        }
    }

    // A version file that does not read gives up the whole folder, which is then made again.
    const std::string version = ReadReal(Root() / "cached" / "cacheinfo.cfg");
    ASSERT_NE(version.find("Version="), std::string::npos);
    WriteReal(Root() / "cached" / "cacheinfo.cfg", Damaged(version, Damage::kGarbage));
    ExpectSameLook(StartAndLook());
    EXPECT_EQ(CacheFiles(), mCleanFiles);
    EXPECT_EQ(ReadReal(Root() / "cached" / "cacheinfo.cfg"), version);
}

TEST_P(DamagedCacheTest, ACacheFolderThatCannotBeWrittenKeepsThePicturesInMemory)
{
    StartClean();
    fs::remove_all(Root() / "cached");
    WriteReal(Root() / "cached", "a file where the cache folder goes");
    // What each picture keeps in memory is what a clean start wrote into its files.
    const auto expectHeld = [this](const CachedPicture& cache)
    {
        SCOPED_TRACE(cache.mName.c_str());
        ASSERT_EQ(static_cast<int>(cache.mMemory.size()), cache.mFrameCount);
        for (int k = 0; k < cache.mFrameCount; ++k)
        {
            std::string name = cache.mName.c_str();
            std::replace(name.begin(), name.end(), '\\', '/');
            name += cache.mStrip ? "_dynamic" + std::to_string(k) + ".cached" : ".cached";
            std::vector<uint8_t> bytes;
            ImageCache::Encode(cache.mMemory[static_cast<size_t>(k)], bytes);
            const auto clean =
                std::find_if(mCleanFiles.begin(), mCleanFiles.end(),
                             [&](const auto& file) { return Lower(file.first) == Lower(name); });
            ASSERT_NE(clean, mCleanFiles.end()) << name;
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), clean->second) << name;
        }
    };
    ExpectSameLook(StartAndLook(
        [&]
        {
            for (OnDemandSprite* sprite : Sprites())
                expectHeld(sprite->mCache);
            for (OnDemandSpriteStrip* strip : Strips())
                expectHeld(strip->mCache);
        }));
    EXPECT_TRUE(fs::is_regular_file(Root() / "cached"));
}

INSTANTIATE_TEST_SUITE_P(Modes, DamagedCacheTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info)
                         { return info.param ? "SafeMode" : "HardwareMode"; });

} // namespace
