#include "platform/Files.h"

#include "support/TempFolder.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

using testing_support::TempFolder;

std::vector<std::string> Names(const std::string& folder)
{
    std::vector<plat::FolderEntry> entries;
    EXPECT_TRUE(plat::ListFolder(folder, entries)) << folder;
    std::vector<std::string> names;
    for (const auto& e : entries)
        names.push_back(e.name);
    return names;
}

bool Write(const std::string& name, const std::string& text)
{
    return plat::WriteWholeFile(name, text.data(), text.size());
}

std::string Read(const std::string& name)
{
    std::vector<uint8_t> bytes;
    if (!plat::ReadWholeFile(name, bytes))
        return "<unreadable>";
    return std::string(bytes.begin(), bytes.end());
}

TEST(PlatformResolver, MatchesCaseExactFirstAndKeepsMissingSpelling)
{
    TempFolder tmp;
    tmp.WriteText("Profiles/Bob/INFO.CFG", "x");
    tmp.WriteText("Config.cfg", "upper");
    tmp.WriteText("config.cfg", "lower");
    tmp.WriteText("cONFIG.CFG", "third");

    struct Case
    {
        const char* name;
        const char* real; // relative to the folder
    };
    const Case cases[] = {
        {"profiles\\bob\\info.cfg", "Profiles/Bob/INFO.CFG"},
        {"PROFILES/Bob\\Info.Cfg", "Profiles/Bob/INFO.CFG"},
        {"Profiles\\BOB\\new.txt", "Profiles/Bob/new.txt"},
        {"profiles\\NewOne\\Data.Bin", "Profiles/NewOne/Data.Bin"},
        {"Profiles\\Bob\\INFO.CFG\\below", "Profiles/Bob/INFO.CFG/below"},
        {"config.cfg", "config.cfg"}, // exact spelling wins
        {"cONFIG.CFG", "cONFIG.CFG"}, // exact spelling wins over an earlier case match
        {"CONFIG.CFG", "Config.cfg"}, // else the first in byte order
        {"Profiles\\", "Profiles/"},  // a folder name
        {"profiles\\bob/", "Profiles/Bob/"},
    };
    for (const Case& c : cases)
    {
        std::string real;
        ASSERT_TRUE(plat::ResolvePath(c.name, real)) << c.name;
        EXPECT_EQ(real, plat::ProgramFolder() + "/" + c.real) << c.name;
    }
}

TEST(PlatformResolver, RefusesAbsoluteDotAndEmptyComponents)
{
    TempFolder tmp;
    tmp.WriteText("a/b", "x");
    const std::string refused[] = {
        "",
        "\\",
        "/",
        "/etc/passwd",
        "\\a",
        ".",
        "..",
        "a\\..\\..\\x",
        "..\\x",
        "a\\.\\b",
        "a\\\\b",
        "a//b",
        "a\\\\",
        "a/.",
        std::string("a\0b", 3),
    };
    for (const std::string& name : refused)
    {
        std::string real = "untouched";
        EXPECT_FALSE(plat::ResolvePath(name, real)) << name;
        EXPECT_EQ(real, "untouched");
        EXPECT_FALSE(plat::Exists(name)) << name;
        EXPECT_FALSE(Write(name, "x")) << name;
        EXPECT_FALSE(plat::DeleteTree(name)) << name;
        EXPECT_EQ(plat::OpenForRead(name), -1) << name;
    }
    EXPECT_TRUE(tmp.Has("a/b"));
}

TEST(PlatformFiles, CreatesMissingFoldersWithTheSpellingGiven)
{
    TempFolder tmp;
    tmp.WriteText("Profiles/keep", "");
    ASSERT_TRUE(Write("profiles\\Anna\\Scores.DAT", "s"));
    EXPECT_EQ(Names("Profiles"), (std::vector<std::string>{"Anna", "keep"}));
    EXPECT_EQ(tmp.ReadText("Profiles/Anna/Scores.DAT"), "s");

    ASSERT_TRUE(plat::MakeFolderChain("CACHED\\Sub\\Deep\\"));
    EXPECT_TRUE(plat::IsFolder("cached\\sub\\deep"));
    EXPECT_TRUE(tmp.Has("CACHED/Sub/Deep"));
    EXPECT_TRUE(plat::MakeFolder("cached")); // already there, another case
    EXPECT_FALSE(plat::MakeFolder("nowhere\\child"));
    EXPECT_FALSE(plat::MakeFolder("Profiles\\keep")); // a file is in the way
}

TEST(PlatformFiles, AtomicWriteReplacesTheFileWhateverItsCase)
{
    TempFolder tmp;
    tmp.WriteText("Profiles/CONFIG.CFG", "old settings");
    ASSERT_TRUE(Write("Profiles\\config.cfg", "new"));
    EXPECT_EQ(Names("profiles"), (std::vector<std::string>{"CONFIG.CFG"}));
    EXPECT_EQ(tmp.ReadText("Profiles/CONFIG.CFG"), "new");
    ASSERT_TRUE(Write("profiles\\Config.Cfg", ""));
    EXPECT_EQ(Read("PROFILES\\CONFIG.cfg"), "");
    EXPECT_EQ(Names("profiles"), (std::vector<std::string>{"CONFIG.CFG"}));
}

TEST(PlatformFiles, FailedWriteKeepsTheOldFileAndLeavesNoTemporary)
{
    TempFolder tmp;
    tmp.WriteText("a.txt", "old");
    tmp.WriteText("Saves/x", "keep");

    EXPECT_FALSE(Write("A.TXT\\b.txt", "new")); // the parent is a file
    EXPECT_FALSE(Write("saves", "new"));        // a folder is in the way
    EXPECT_FALSE(Write("a.txt\\", "new"));      // a folder name
    EXPECT_FALSE(plat::WriteWholeFile("a.txt", nullptr, 3));
    EXPECT_EQ(tmp.ReadText("a.txt"), "old");
    EXPECT_EQ(tmp.ReadText("Saves/x"), "keep");
    EXPECT_EQ(Names("Saves"), (std::vector<std::string>{"x"}));

    // A write that fails half-way (here: the file-size limit, as a full disk would).
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 4096;
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool written = Write("A.txt", std::string(100000, 'z'));
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(tmp.ReadText("a.txt"), "old");
    std::vector<std::string> root;
    for (const auto& e : fs::directory_iterator(tmp.Path()))
        root.push_back(e.path().filename().string());
    std::sort(root.begin(), root.end());
    EXPECT_EQ(root, (std::vector<std::string>{"Saves", "a.txt"}));
}

TEST(PlatformFiles, ReadsWholeRegularFilesOnly)
{
    TempFolder tmp;
    std::string binary("\0\x01\xff tail", 8);
    tmp.WriteText("Data/blob.bin", binary);
    tmp.WriteText("Data/empty", "");
    EXPECT_EQ(Read("data\\BLOB.bin"), binary);
    EXPECT_EQ(Read("data\\empty"), "");
    EXPECT_EQ(Read("data"), "<unreadable>");
    EXPECT_EQ(Read("data\\missing"), "<unreadable>");
    EXPECT_EQ(Read("data\\blob.bin\\"), "<unreadable>");

    int fd = plat::OpenForRead("DATA\\blob.BIN");
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC);
    close(fd);
    EXPECT_EQ(plat::OpenForRead("data"), -1);
}

TEST(PlatformFiles, ExistsListAndDeleteFile)
{
    TempFolder tmp;
    tmp.WriteText("Box/b.txt", "");
    tmp.WriteText("Box/A.txt", "");
    tmp.WriteText("Box/Inner/c", "");
    EXPECT_TRUE(plat::Exists("box\\B.TXT"));
    EXPECT_TRUE(plat::Exists("BOX"));
    EXPECT_FALSE(plat::Exists("box\\nothing"));
    EXPECT_FALSE(plat::IsFolder("box\\b.txt"));

    std::vector<plat::FolderEntry> entries;
    ASSERT_TRUE(plat::ListFolder("box", entries));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "A.txt");
    EXPECT_FALSE(entries[0].isFolder);
    EXPECT_EQ(entries[1].name, "Inner");
    EXPECT_TRUE(entries[1].isFolder);
    EXPECT_EQ(entries[2].name, "b.txt");
    EXPECT_FALSE(plat::ListFolder("box\\b.txt", entries));
    EXPECT_FALSE(plat::ListFolder("missing", entries));

    EXPECT_TRUE(plat::DeleteFile("BOX\\a.TXT"));
    EXPECT_FALSE(tmp.Has("Box/A.txt"));
    EXPECT_FALSE(plat::DeleteFile("box\\a.txt")); // already gone
    EXPECT_FALSE(plat::DeleteFile("box\\inner")); // a folder
    EXPECT_TRUE(tmp.Has("Box/Inner/c"));
}

// A folder outside the program folder that links point at; it must survive every delete.
class OutsideFolder
{
public:
    OutsideFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "mopplet-outside-XXXXXX").string();
        EXPECT_NE(mkdtemp(pattern.data()), nullptr);
        mPath = pattern;
        fs::create_directories(mPath / "inner");
        std::ofstream(mPath / "keep.txt") << "keep";
        std::ofstream(mPath / "inner" / "deep.txt") << "deep";
    }
    ~OutsideFolder() { fs::remove_all(mPath); }
    const fs::path& Path() const { return mPath; }
    bool Intact() const { return fs::exists(mPath / "keep.txt") && fs::exists(mPath / "inner" / "deep.txt"); }

private:
    fs::path mPath;
};

TEST(PlatformDeleteTree, RemovesLinksAsLinksAndNeverLeavesTheProgramFolder)
{
    TempFolder tmp;
    OutsideFolder outside;
    tmp.WriteText("Profiles/Bob/a.txt", "a");
    tmp.WriteText("Profiles/Bob/Sub/Deeper/b.txt", "b");
    tmp.WriteText("Profiles/Anna/c.txt", "c");
    fs::create_directory_symlink(outside.Path(), tmp.Real("Profiles/Bob/Sub/outside"));
    fs::create_symlink(outside.Path() / "keep.txt", tmp.Real("Profiles/Bob/keep-link"));
    fs::create_directory_symlink(outside.Path(), tmp.Real("Linked"));

    EXPECT_TRUE(plat::DeleteTree("profiles\\BOB"));
    EXPECT_FALSE(tmp.Has("Profiles/Bob"));
    EXPECT_TRUE(tmp.Has("Profiles/Anna/c.txt"));
    EXPECT_TRUE(outside.Intact());

    EXPECT_FALSE(plat::DeleteTree("linked"));        // a link in place of the folder
    EXPECT_FALSE(plat::DeleteTree("Linked\\inner")); // a link on the way to it
    EXPECT_FALSE(plat::DeleteTree("Profiles\\Anna\\c.txt"));
    EXPECT_TRUE(fs::is_symlink(tmp.Real("Linked")));
    EXPECT_TRUE(tmp.Has("Profiles/Anna/c.txt"));
    EXPECT_TRUE(outside.Intact());

    EXPECT_TRUE(plat::DeleteTree("Profiles\\Nobody")); // nothing there is nothing to do
    EXPECT_TRUE(plat::DeleteTree("profiles\\"));
    EXPECT_FALSE(tmp.Has("Profiles"));
    EXPECT_TRUE(fs::exists(tmp.Path()));
}

TEST(PlatformProgramFolder, SetAndEnterTheExecutableFolder)
{
    TempFolder tmp;
    std::string folder = fs::canonical(tmp.Path()).string();
    EXPECT_EQ(plat::ProgramFolder(), folder);
    EXPECT_EQ(fs::current_path().string(), folder);

    EXPECT_FALSE(plat::SetProgramFolder(folder + "/missing"));
    EXPECT_FALSE(plat::SetProgramFolder(""));
    EXPECT_EQ(plat::ProgramFolder(), folder);

    ASSERT_TRUE(plat::EnterExecutableFolder());
    std::string exeFolder = fs::path(plat::ExecutablePath()).parent_path().string();
    EXPECT_EQ(plat::ProgramFolder(), exeFolder);
    EXPECT_EQ(fs::current_path().string(), exeFolder);

    ASSERT_TRUE(plat::SetProgramFolder(folder));
    EXPECT_EQ(fs::current_path().string(), folder);
}

} // namespace
