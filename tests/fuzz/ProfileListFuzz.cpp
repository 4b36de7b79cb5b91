// Bytes as the global settings file, whose profile list and current name become folder names. Whatever
// they hold, the manager keeps only names it may use, every folder it makes or deletes is one of those
// directly inside Profiles, a link there is never followed, nothing outside Profiles is touched, and the list
// it saves reads back as the same names.
#include "engine/DebugLog.h"
#include "engine/files/ProfileManager.h"
#include "platform/Files.h"
#include "tests/fuzz/FuzzInput.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// A folder of its own (in memory where there is one, as every run writes files), made the program and
// the data folder.
class Sandbox
{
public:
    Sandbox()
    {
        std::error_code ec;
        const fs::path base =
            fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "mopplet-profilefuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        mRoot = pattern;
        if (!plat::SetProgramFolder(mRoot.string()) || !plat::SetDataFolder(mRoot.string()))
            std::abort();
        fs::create_directories(mRoot / "outside" / "inner");
        std::ofstream(mRoot / "outside" / "keep.txt") << "keep";
        // Every run logs its refused names; the lines would only slow the search.
        gDebugLog.mEnabled = false;
    }
    ~Sandbox()
    {
        std::error_code ec;
        fs::remove_all(mRoot, ec);
    }
    const fs::path& Root() const { return mRoot; }

private:
    fs::path mRoot;
};

std::vector<std::string> Names(ProfileManager& manager)
{
    std::vector<std::string> names;
    for (int i = 0; i < manager.GetCount(); ++i)
        names.push_back(manager.GetName(i).c_str());
    return names;
}

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

// Only the settings file, the link and folders of usable names stand in Profiles; outside is whole.
void CheckTree(const fs::path& root)
{
    for (const auto& entry : fs::directory_iterator(root))
    {
        const std::string name = entry.path().filename().string();
        Check(name == "Profiles" || name == "outside");
    }
    Check(fs::exists(root / "outside" / "keep.txt") && fs::is_directory(root / "outside" / "inner"));
    for (const auto& entry : fs::directory_iterator(root / "Profiles"))
    {
        const std::string name = entry.path().filename().string();
        if (name == "CONFIG.CFG" || name == "link")
            continue;
        Check(entry.is_directory() && !entry.is_symlink() &&
              ProfileManager::IsValidName(String(name.c_str())));
    }
    Check(fs::is_symlink(root / "Profiles" / "link"));
}

} // namespace

int FuzzInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    static Sandbox sandbox;
    const fs::path& root = sandbox.Root();
    std::error_code ec;
    fs::remove_all(root / "Profiles", ec);
    fs::create_directories(root / "Profiles");
    fs::create_directory_symlink("../outside", root / "Profiles" / "link");
    {
        std::ofstream out(root / "Profiles" / "CONFIG.CFG", std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    ProfileManager manager;
    manager.Load("Profiles\\CONFIG.CFG");
    for (const std::string& name : Names(manager))
        Check(ProfileManager::IsValidName(String(name.c_str())));
    const String folder = manager.GetFolder();
    Check(ProfileManager::IsValidName(manager.mCurrent));
    (void)manager.GetPath("INFO.CFG");
    (void)manager.GetCurrentIndex();
    if (manager.GetCount() > 0)
    {
        (void)manager.Exists(manager.GetName(0));
        manager.Select(manager.GetCount() - 1);
        (void)manager.GetFolder();
        manager.Delete(0);
        (void)manager.GetFolder();
    }
    Check(manager.Add("Fuzz"));
    CheckTree(root);

    const std::vector<std::string> saved = Names(manager);
    const std::string current = manager.mCurrent.c_str();
    manager.Close();
    ProfileManager again;
    again.Load("Profiles\\CONFIG.CFG");
    Check(Names(again) == saved && current == again.mCurrent.c_str());
    for (int i = again.GetCount() - 1; i >= 0; --i)
        again.Delete(i);
    CheckTree(root);
    return 0;
}
