/*
 * Checks the file layer on real temporary folders: how a name with either slash and any case finds
 * its entry, and how reads, writes, renames, deletes, folder creation and the clean-up of
 * leftovers behave on good and bad input. TempFolder serves as the program folder. Names whose
 * first part marks them as data go to the data folder, which is the program folder until a test
 * sets another. Results are often checked past the plat functions, with std::filesystem or stat,
 * so a wrong lookup cannot confirm itself. The data folder, the note sink and the injected errors
 * are state that tests share.
 */
#include "platform/Files.h"

#include "support/DurableWrites.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

using testing_support::TempFolder;

// Gives the names as they are spelled on disk, in the order ListFolder returns them. The callers
// compare whole lists and so rely on that order being by bytes, upper case before lower case.
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<plat::FolderEntry> entries;
    EXPECT_TRUE(plat::ListFolder(folder, entries)) << folder;
    std::vector<std::string> names;
    for (const auto& e : entries)
        names.push_back(e.name);
    return names;
}

// Drops the reason of a failure; tests that check it call plat::WriteWholeFile themselves.
bool Write(const std::string& name, const std::string& text)
{
    return plat::WriteWholeFile(name, text.data(), text.size());
}

// A failed read gives a marker text, so a test can expect it with a plain comparison and tell it
// from an empty file. SIZE_MAX means no limit.
std::string Read(const std::string& name)
{
    std::vector<uint8_t> bytes;
    if (!plat::ReadWholeFile(name, bytes, SIZE_MAX))
        return "<unreadable>";
    return std::string(bytes.begin(), bytes.end());
}

TEST(PlatformResolver, MatchesCaseExactFirstAndKeepsMissingSpelling)
{
    TempFolder tmp;
    tmp.WriteText("Profiles/Bob/INFO.CFG", "x");
    // Three files whose names differ only in case, so the test needs a file system that tells case
    // apart.
    tmp.WriteText("Config.cfg", "upper");
    tmp.WriteText("config.cfg", "lower");
    tmp.WriteText("cONFIG.CFG", "third");

    struct Case
    {
        const char* name;
        const char* real; // relative to the folder
    };
    // Names are matched part by part against what is on disk. From the first part that is missing,
    // the rest keeps the spelling given: profiles\NewOne\Data.Bin becomes
    // Profiles/NewOne/Data.Bin. CONFIG.CFG has no exact match among the three files, and
    // Config.cfg is taken because an upper-case C sorts before a lower-case one.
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
        // Success does not mean that the entry exists: new.txt resolves, and so does a name below
        // the file INFO.CFG. It is for the later operation to fail.
        ASSERT_TRUE(plat::ResolvePath(c.name, real)) << c.name;
        EXPECT_EQ(real, plat::ProgramFolder() + "/" + c.real) << c.name;
    }
}

// The sink is a plain function pointer and can carry no state of its own, so its lines go into
// this one list. A test has to clear it before use.
std::vector<std::string>& NotedLines()
{
    static std::vector<std::string> lines;
    return lines;
}

void CollectNote(const char* line)
{
    NotedLines().push_back(line);
}

// A copied or restored folder may hold one file under two spellings: every reader and writer takes the same
// one, the others stay as they are, and the choice is noted once.
TEST(PlatformResolver, EntriesThatDifferOnlyByCaseAreNotedOnceAndLeftAlone)
{
    TempFolder tmp;
    tmp.WriteText("Profiles/CONFIG.CFG", "upper");
    tmp.WriteText("Profiles/config.cfg", "lower");
    tmp.WriteText("Textures/Pic.png", "first");
    tmp.WriteText("Textures/pic.png", "second");
    NotedLines().clear();
    // The earlier sink is put back further down, before the checks on the collected lines.
    const plat::FileNoteSink before = plat::SetFileNoteSink(&CollectNote);

    // All three spellings lead to the same file, but only the first one adds a note. Its line in
    // the expected list therefore quotes Profiles\CONFIG.CFG.
    for (const char* name : {"Profiles\\CONFIG.CFG", "profiles\\Config.Cfg", "PROFILES\\CONFIG.CFG"})
    {
        std::string real;
        ASSERT_TRUE(plat::ResolvePath(name, real));
        EXPECT_EQ(real, tmp.Real("Profiles/CONFIG.CFG")) << name;
    }
    // The write has to land in the file that the reads take, or settings would be saved to one
    // file and loaded from the other.
    ASSERT_TRUE(Write("Profiles\\CONFIG.CFG", "written"));
    EXPECT_EQ(Read("profiles\\config.CFG"), "written");
    EXPECT_EQ(tmp.ReadText("Profiles/config.cfg"), "lower");
    // Shipped files are noted when the folder is searched anyway (no exact spelling).
    EXPECT_EQ(Read("textures\\PIC.png"), "first");
    // An exact spelling reaches the second file, and this read adds no note. Under Profiles a note
    // comes even for an exact spelling.
    EXPECT_EQ(Read("Textures\\pic.png"), "second");

    plat::SetFileNoteSink(before);
    // A note quotes the name as it was asked for, then the full path of the entry used, then the
    // bare names of the others.
    const std::vector<std::string> expected = {
        "Several entries answer to Profiles\\CONFIG.CFG: " + tmp.Real("Profiles/CONFIG.CFG") +
            " is used; left alone: config.cfg",
        "Several entries answer to textures\\PIC.png: " + tmp.Real("Textures/Pic.png") +
            " is used; left alone: pic.png",
    };
    EXPECT_EQ(NotedLines(), expected);
}

TEST(PlatformResolver, RefusesAbsoluteDotAndEmptyComponents)
{
    TempFolder tmp;
    tmp.WriteText("a/b", "x");
    // A dot part is refused even where the result would stay inside, as in a\.\b. One separator at
    // the end makes a folder name and is allowed elsewhere, but two leave an empty part between
    // them. The last name holds a zero byte, at which a C string would end and leave the existing
    // folder a.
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
        // A preset value, to show that a refusal leaves the output alone.
        std::string real = "untouched";
        EXPECT_FALSE(plat::ResolvePath(name, real)) << name;
        EXPECT_EQ(real, "untouched");
        EXPECT_FALSE(plat::Exists(name)) << name;
        EXPECT_FALSE(Write(name, "x")) << name;
        EXPECT_FALSE(plat::DeleteTree(name)) << name;
        EXPECT_EQ(plat::OpenForRead(name), -1) << name;
    }
    // The refused names include some that begin with the folder a; none of the deletes above may
    // have reached it.
    EXPECT_TRUE(tmp.Has("a/b"));
}

TEST(PlatformFiles, CreatesMissingFoldersWithTheSpellingGiven)
{
    TempFolder tmp;
    tmp.WriteText("Profiles/keep", "");
    // Only the missing parts take the spelling given. The write finds Profiles through "profiles"
    // and makes no second folder beside it, while Anna and Scores.DAT are made as written.
    ASSERT_TRUE(Write("profiles\\Anna\\Scores.DAT", "s"));
    EXPECT_EQ(Names("Profiles"), (std::vector<std::string>{"Anna", "keep"}));
    EXPECT_EQ(tmp.ReadText("Profiles/Anna/Scores.DAT"), "s");

    // Makes all the missing levels at once and accepts a separator at the end. MakeFolder makes
    // one level, so nowhere\child fails below because its parent is missing.
    ASSERT_TRUE(plat::MakeFolderChain("CACHED\\Sub\\Deep\\"));
    EXPECT_TRUE(plat::IsFolder("cached\\sub\\deep"));
    EXPECT_TRUE(tmp.Has("CACHED/Sub/Deep"));
    EXPECT_TRUE(plat::MakeFolder("cached")); // already there, another case
    EXPECT_FALSE(plat::MakeFolder("nowhere\\child"));
    EXPECT_FALSE(plat::MakeFolder("Profiles\\keep")); // a file is in the way
}

TEST(PlatformFiles, AtomicWriteReplacesTheFileWhateverItsCase)
{
    testing_support::DurableWrites durable;
    TempFolder tmp;
    tmp.WriteText("Profiles/CONFIG.CFG", "old settings");
    // The new contents go into the existing entry and its spelling stays CONFIG.CFG. The single
    // name in the list also shows that no temporary file was left beside it.
    ASSERT_TRUE(Write("Profiles\\config.cfg", "new"));
    EXPECT_EQ(Names("profiles"), (std::vector<std::string>{"CONFIG.CFG"}));
    EXPECT_EQ(tmp.ReadText("Profiles/CONFIG.CFG"), "new");
    // Writing no bytes is a proper write: the file is emptied, not removed or refused.
    ASSERT_TRUE(Write("profiles\\Config.Cfg", ""));
    EXPECT_EQ(Read("PROFILES\\CONFIG.cfg"), "");
    EXPECT_EQ(Names("profiles"), (std::vector<std::string>{"CONFIG.CFG"}));
}

TEST(PlatformFiles, FailedWriteKeepsTheOldFileAndLeavesNoTemporary)
{
    testing_support::DurableWrites durable;
    TempFolder tmp;
    tmp.WriteText("a.txt", "old");
    tmp.WriteText("Saves/x", "keep");

    EXPECT_FALSE(Write("A.TXT\\b.txt", "new")); // the parent is a file
    EXPECT_FALSE(Write("saves", "new"));        // a folder is in the way
    EXPECT_FALSE(Write("a.txt\\", "new"));      // a folder name
    // No data pointer but a length of 3: the call is refused and the file keeps its text.
    EXPECT_FALSE(plat::WriteWholeFile("a.txt", nullptr, 3));
    EXPECT_EQ(tmp.ReadText("a.txt"), "old");
    EXPECT_EQ(tmp.ReadText("Saves/x"), "keep");
    EXPECT_EQ(Names("Saves"), (std::vector<std::string>{"x"}));

    // A write that fails half-way (here: the file-size limit, as a full disk would).
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit is lowered, so that the process may raise it again afterwards. The
    // 100000 bytes run into it after 4096.
    small.rlim_cur = 4096;
    // By default this signal ends the process. Ignored, it lets the write return EFBIG, which the
    // file layer can pass on.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string big(100000, 'z');
    int error = 0;
    bool written = plat::WriteWholeFile("A.txt", big.data(), big.size(), &error);
    // Put back before the first check, since the limit holds for every file this process writes.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(error, EFBIG) << plat::ErrorText(error);
    EXPECT_EQ(tmp.ReadText("a.txt"), "old");
    // A temporary file left by the failed write would show up here as an extra name. The list is
    // sorted because directory_iterator gives no fixed order.
    std::vector<std::string> root;
    for (const auto& e : fs::directory_iterator(tmp.Path()))
        root.push_back(e.path().filename().string());
    std::sort(root.begin(), root.end());
    EXPECT_EQ(root, (std::vector<std::string>{"Saves", "a.txt"}));
}

// A write that fails says why, with the error of the step that failed, so the player can be told.
TEST(PlatformFiles, AFailedWriteGivesTheSystemsReason)
{
    TempFolder tmp;
    tmp.WriteText("a.txt", "old");
    fs::create_directories(tmp.Real("Saves/x"));
    struct Case
    {
        const char* name;
        int error;
    };
    // The codes tell apart a name that is refused (EINVAL, for a dot part or a separator at the
    // end) from a name that is fine but blocked by what is on disk (ENOTDIR, EISDIR).
    const Case cases[] = {
        {"..\\a.txt", EINVAL},     // refused
        {"a.txt\\b.txt", ENOTDIR}, // the parent is a file
        {"saves\\x", EISDIR},      // a folder is in the way
        {"Saves\\x\\", EINVAL},    // a folder name
    };
    for (const Case& c : cases)
    {
        int error = 0;
        EXPECT_FALSE(plat::WriteWholeFile(c.name, "new", 3, &error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name << ": " << plat::ErrorText(error);
    }

    // A short write is told by the test above (EFBIG).
    EXPECT_EQ(plat::ErrorText(ENOSPC), "No space left on device");
    EXPECT_EQ(plat::ErrorText(EROFS), "Read-only file system");
    // No system error has the value -1, so a stored result would be noticed.
    int error = -1;
    EXPECT_TRUE(plat::WriteWholeFile("a.txt", "new", 3, &error));
    EXPECT_EQ(error, -1) << "a write that works leaves the error alone";
}

// The seam fails writes to a file, or to everything below a folder, before anything is made.
TEST(PlatformFiles, TheWriteErrorSeamFailsWritesUnderAName)
{
    TempFolder tmp;
    tmp.WriteText("Profiles/Ann/INFO.CFG", "old");
    plat::SetWriteErrorForTests("profiles", EROFS);
    plat::SetWriteErrorForTests("cached\\one.cached", ENOSPC);
    struct Case
    {
        const char* name;
        int error; // 0: written
    };
    // The seam matches by whole parts and in any case. "profiles" covers PROFILES\New\SAVEGAME.DAT
    // but not ProfilesOld\x, and cached\one.cached does not cover cached\one.cached.more.
    const Case cases[] = {
        {"Profiles\\Ann\\INFO.CFG", EROFS}, {"PROFILES\\New\\SAVEGAME.DAT", EROFS},
        {"Profiles\\CONFIG.CFG", EROFS},    {"ProfilesOld\\x", 0},
        {"cached\\one.cached", ENOSPC},     {"cached\\one.cached.more", 0},
        {"cached\\two.cached", 0},
    };
    for (const Case& c : cases)
    {
        int error = 0;
        EXPECT_EQ(plat::WriteWholeFile(c.name, "new", 3, &error), c.error == 0) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
    EXPECT_EQ(tmp.ReadText("Profiles/Ann/INFO.CFG"), "old");
    // The missing folder New was not made either: the error strikes before the write creates
    // anything.
    EXPECT_FALSE(tmp.Has("Profiles/New"));

    // An error of 0 takes the entry away again. It is found in any case, here set as "profiles"
    // and removed as "Profiles".
    plat::SetWriteErrorForTests("Profiles", 0);
    plat::SetWriteErrorForTests("cached\\one.cached", 0);
    EXPECT_TRUE(Write("Profiles\\Ann\\INFO.CFG", "new"));
    EXPECT_TRUE(Write("cached\\one.cached", "new"));
    EXPECT_EQ(tmp.ReadText("Profiles/Ann/INFO.CFG"), "new");
}

TEST(PlatformFiles, ReadsWholeRegularFilesOnly)
{
    TempFolder tmp;
    // The length is given because the first byte is a zero, at which the constructor would
    // otherwise stop: three bytes, a blank and "tail" make 8.
    std::string binary("\0\x01\xff tail", 8);
    tmp.WriteText("Data/blob.bin", binary);
    tmp.WriteText("Data/empty", "");
    EXPECT_EQ(Read("data\\BLOB.bin"), binary);
    // An empty file reads as empty text, while a folder, a missing file and a file's name with a
    // separator at the end count as failures.
    EXPECT_EQ(Read("data\\empty"), "");
    EXPECT_EQ(Read("data"), "<unreadable>");
    EXPECT_EQ(Read("data\\missing"), "<unreadable>");
    EXPECT_EQ(Read("data\\blob.bin\\"), "<unreadable>");

    int fd = plat::OpenForRead("DATA\\blob.BIN");
    ASSERT_GE(fd, 0);
    // Without this flag the descriptor would be inherited by any program the process starts with
    // exec.
    EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC);
    // OpenForRead hands over a plain descriptor, which the caller has to close.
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
    // The lines below index the list, so a wrong size must end the test. The order is by bytes:
    // A.txt, Inner, b.txt.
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
    // DeleteFile refuses a folder, whatever it holds; DeleteTree is the call for those.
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
        // mkdtemp replaces the X's inside the string's own buffer, so the pattern holds the real
        // path only after this call.
        EXPECT_NE(mkdtemp(pattern.data()), nullptr);
        mPath = pattern;
        fs::create_directories(mPath / "inner");
        std::ofstream(mPath / "keep.txt") << "keep";
        std::ofstream(mPath / "inner" / "deep.txt") << "deep";
    }
    ~OutsideFolder() { fs::remove_all(mPath); }
    const fs::path& Path() const { return mPath; }
    // Looks at one file at the top and one a level down, so a delete that came through a link
    // shows at either depth. What the files hold is not compared.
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
    // Three links to the outside: to a folder deep inside the tree that will be deleted, to a file
    // in that tree, and one at the top level that stands in for a folder itself.
    fs::create_directory_symlink(outside.Path(), tmp.Real("Profiles/Bob/Sub/outside"));
    fs::create_symlink(outside.Path() / "keep.txt", tmp.Real("Profiles/Bob/keep-link"));
    fs::create_directory_symlink(outside.Path(), tmp.Real("Linked"));

    // The links inside the tree are removed with it, but as entries of their folder: the walk does
    // not enter what they lead to.
    EXPECT_TRUE(plat::DeleteTree("profiles\\BOB"));
    EXPECT_FALSE(tmp.Has("Profiles/Bob"));
    EXPECT_TRUE(tmp.Has("Profiles/Anna/c.txt"));
    EXPECT_TRUE(outside.Intact());

    // The folder named must be a real one, and so must the parts on the way to it. Otherwise
    // deleting Linked\inner would empty a folder outside the program folder.
    EXPECT_FALSE(plat::DeleteTree("linked"));        // a link in place of the folder
    EXPECT_FALSE(plat::DeleteTree("Linked\\inner")); // a link on the way to it
    EXPECT_FALSE(plat::DeleteTree("Profiles\\Anna\\c.txt"));
    EXPECT_TRUE(fs::is_symlink(tmp.Real("Linked")));
    EXPECT_TRUE(tmp.Has("Profiles/Anna/c.txt"));
    EXPECT_TRUE(outside.Intact());

    EXPECT_TRUE(plat::DeleteTree("Profiles\\Nobody")); // nothing there is nothing to do
    // Takes Anna and her file along. Only the named folder goes; the program folder above it
    // stays.
    EXPECT_TRUE(plat::DeleteTree("profiles\\"));
    EXPECT_FALSE(tmp.Has("Profiles"));
    EXPECT_TRUE(fs::exists(tmp.Path()));
}

TEST(PlatformProgramFolder, SetAndEnterTheExecutableFolder)
{
    TempFolder tmp;
    // ProgramFolder gives the path with its links resolved, and the system's temporary folder may
    // itself be reached through a link. Without canonical the comparison could fail although the
    // folder is right.
    std::string folder = fs::canonical(tmp.Path()).string();
    EXPECT_EQ(plat::ProgramFolder(), folder);
    // The working folder moves along with the program folder, and the same holds for the two
    // changes below.
    EXPECT_EQ(fs::current_path().string(), folder);

    // A missing folder and an empty name are refused, and the folder set before stays in force.
    EXPECT_FALSE(plat::SetProgramFolder(folder + "/missing"));
    EXPECT_FALSE(plat::SetProgramFolder(""));
    EXPECT_EQ(plat::ProgramFolder(), folder);

    ASSERT_TRUE(plat::EnterExecutableFolder());
    std::string exeFolder = fs::path(plat::ExecutablePath()).parent_path().string();
    EXPECT_EQ(plat::ProgramFolder(), exeFolder);
    EXPECT_EQ(fs::current_path().string(), exeFolder);

    // Goes back to the test's own folder, as TempFolder had set it.
    ASSERT_TRUE(plat::SetProgramFolder(folder));
    EXPECT_EQ(fs::current_path().string(), folder);
}

// A second folder, for the program's files when the data folder is a test's own.
class ExtraFolder
{
public:
    ExtraFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "mopplet-extra-XXXXXX").string();
        EXPECT_NE(mkdtemp(pattern.data()), nullptr);
        // Resolved once, so that the plain string comparisons in the tests also hold where the
        // temporary folder is reached through a link.
        mPath = fs::canonical(pattern).string();
    }
    ~ExtraFolder() { fs::remove_all(mPath); }
    const std::string& Path() const { return mPath; }

private:
    std::string mPath;
};

// Sets an environment variable for one scope; restores or removes it afterwards.
class EnvGuard
{
public:
    // A null value removes the variable for the scope. The old value is copied, since the string
    // from getenv may change with the next setenv. Guards on the same name can be nested: they are
    // destroyed in reverse order, so the outermost value comes back last.
    EnvGuard(const char* name, const char* value) : mName(name)
    {
        if (const char* old = getenv(name))
            mOld = old, mHad = true;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvGuard()
    {
        if (mHad)
            setenv(mName.c_str(), mOld.c_str(), 1);
        else
            unsetenv(mName.c_str());
    }

private:
    std::string mName;
    std::string mOld;
    // Tells a variable that was set to an empty string from one that was not set at all; the first
    // is restored, the second removed.
    bool mHad = false;
};

TEST(PlatformDataFolder, TheFirstPartDecidesWhereANameLives)
{
    TempFolder program;
    ExtraFolder data;
    ASSERT_TRUE(plat::SetDataFolder(data.Path()));
    const std::string programPath = fs::canonical(program.Path()).string();

    struct Case
    {
        const char* name;
        bool inData;
    };
    // The first part decides, as a whole and in any case. Profiles\config.cfg is a data name, but
    // config.cfg by itself is not, and ProfilesOld is a different name altogether.
    const Case cases[] = {
        {"Profiles\\config.cfg", true},
        {"PROFILES\\Bob\\INFO.CFG", true},
        {"cached\\cacheinfo.cfg", true},
        {"Cached\\Sounds\\x.cached", true},
        {"HardwareTestResults\\Hardware.registry", true},
        {"DEBUG.TXT", true},
        {"debug.txt", true},
        {"Textures\\border.png", false},
        {"data\\gamedata.cfg", false},
        {"properties\\x.xml", false},
        {"ProfilesOld\\x", false},
        {"config.cfg", false},
    };
    for (const Case& c : cases)
    {
        std::string real;
        ASSERT_TRUE(plat::ResolvePath(c.name, real)) << c.name;
        // rfind with position 0 can match only at the start, which makes this a test for a prefix.
        // The slash keeps out a folder whose name merely begins like the expected one.
        EXPECT_EQ(real.rfind((c.inData ? data.Path() : programPath) + "/", 0), 0u)
            << c.name << " -> " << real;
        EXPECT_EQ(plat::IsDataName(c.name), c.inData) << c.name;
    }

    ASSERT_TRUE(Write("Profiles\\Bob\\INFO.CFG", "t"));
    ASSERT_TRUE(Write("DEBUG.TXT", "log"));
    ASSERT_TRUE(Write("data\\gamedata.cfg", "d"));
    EXPECT_EQ(Read("profiles\\bob\\info.cfg"), "t");
    // Looked up by full path, since a read through plat would also succeed if both the write and
    // the read had gone to the wrong folder.
    EXPECT_TRUE(fs::exists(data.Path() + "/Profiles/Bob/INFO.CFG"));
    EXPECT_TRUE(fs::exists(data.Path() + "/DEBUG.TXT"));
    EXPECT_TRUE(program.Has("data/gamedata.cfg"));
    EXPECT_FALSE(program.Has("Profiles"));
    EXPECT_FALSE(program.Has("DEBUG.TXT"));
    EXPECT_TRUE(plat::DeleteTree("Profiles\\Bob"));
    EXPECT_FALSE(fs::exists(data.Path() + "/Profiles/Bob"));

    // A relative path and a missing folder are refused, and the data folder stays as it was.
    EXPECT_FALSE(plat::SetDataFolder("relative/folder"));
    EXPECT_FALSE(plat::SetDataFolder(data.Path() + "/missing"));
    EXPECT_EQ(plat::DataFolder(), data.Path());
    // An empty name makes the program folder serve as the data folder again.
    ASSERT_TRUE(plat::SetDataFolder(""));
    EXPECT_EQ(plat::DataFolder(), plat::ProgramFolder());
}

TEST(PlatformDataFolder, UnderXdgDataHomeElseTheHomeFolderMadeForTheOwnerOnly)
{
    TempFolder program;
    ExtraFolder xdg;
    ExtraFolder home;
    {
        // Neither deeper nor share exists yet, so the whole chain has to be made, not just the
        // last folder.
        EnvGuard x("XDG_DATA_HOME", (xdg.Path() + "/deeper/share").c_str());
        EnvGuard h("HOME", home.Path().c_str());
        ASSERT_TRUE(plat::EnterUserDataFolder("mopplet-prime"));
        EXPECT_EQ(plat::DataFolder(), xdg.Path() + "/deeper/share/mopplet-prime");
        // The word struct is needed because the function stat has the same name and hides the
        // type.
        struct stat st
        {
        };
        ASSERT_EQ(stat(plat::DataFolder().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        ASSERT_TRUE(plat::EnterUserDataFolder("mopplet-prime")); // already there
    }
    // Unset, empty and relative values are treated alike: they do not count and the folder below
    // HOME is used. The cast gives the list one element type, as nullptr next to string literals
    // would not compile here.
    for (const char* xdgValue : {static_cast<const char*>(nullptr), "", "relative/share"})
    {
        EnvGuard x("XDG_DATA_HOME", xdgValue);
        EnvGuard h("HOME", home.Path().c_str());
        ASSERT_TRUE(plat::EnterUserDataFolder("mopplet-prime"));
        EXPECT_EQ(plat::DataFolder(), home.Path() + "/.local/share/mopplet-prime");
    }
    {
        // Nothing names a folder: data names live nowhere, never in the program folder.
        EnvGuard x("XDG_DATA_HOME", nullptr);
        EnvGuard h("HOME", nullptr);
        EXPECT_FALSE(plat::EnterUserDataFolder("mopplet-prime"));
        EXPECT_EQ(plat::DataFolder(), "");
        std::string real;
        EXPECT_FALSE(plat::ResolvePath("Profiles\\CONFIG.CFG", real));
        EXPECT_FALSE(plat::ResolvePath("DEBUG.TXT", real));
        // Names of the program's own files still resolve; only data names are left without a
        // place.
        EXPECT_TRUE(plat::ResolvePath("Textures\\x.png", real));
        int error = 0;
        EXPECT_FALSE(plat::WriteWholeFile("Profiles\\CONFIG.CFG", "x", 1, &error));
        EXPECT_EQ(error, ENOENT);
        EXPECT_FALSE(plat::MakeFolder("Profiles"));
        // A folder that cannot be made stays the data folder; writes there fail.
        EnvGuard h2("HOME", "/proc/no-such-home");
        // Even root cannot make a folder below /proc, so this fails whoever runs the test.
        // DataFolder goes on naming the folder, unlike the case above, where there was nothing to
        // name and it was empty.
        EXPECT_FALSE(plat::EnterUserDataFolder("mopplet-prime"));
        EXPECT_EQ(plat::DataFolder(), "/proc/no-such-home/.local/share/mopplet-prime");
        EXPECT_FALSE(plat::WriteWholeFile("Profiles\\CONFIG.CFG", "x", 1, &error));
        EXPECT_NE(error, 0);
        EXPECT_FALSE(program.Has("Profiles"));
        EXPECT_FALSE(program.Has("DEBUG.TXT"));
    }
}

// A data folder that cannot be made at the start keeps its place: each write tries to make it again and
// fails with the reason, until it can be made.
TEST(PlatformDataFolder, AFolderThatCannotBeMadeStaysAndIsTriedAgain)
{
    TempFolder program;
    ExtraFolder xdg;
    const std::string blocked = xdg.Path() + "/share";
    // A file in the way blocks the folder for root as well, which taking away permissions would
    // not do.
    std::ofstream(blocked) << "a file where the folder should be";
    EnvGuard x("XDG_DATA_HOME", blocked.c_str());
    EXPECT_FALSE(plat::EnterUserDataFolder("mopplet-prime"));
    EXPECT_EQ(plat::DataFolder(), blocked + "/mopplet-prime");
    int error = 0;
    EXPECT_FALSE(plat::WriteWholeFile("Profiles\\CONFIG.CFG", "x", 1, &error));
    // The error comes from making the data folder: its parent is a file. Both names, the one in
    // Profiles and the one at the top, meet it before any file is touched.
    EXPECT_EQ(error, ENOTDIR);
    EXPECT_FALSE(plat::WriteWholeFile("DEBUG.TXT", "x", 1, &error));
    EXPECT_EQ(error, ENOTDIR);
    // Neither write may fall back to the program folder.
    EXPECT_TRUE(fs::is_empty(program.Path()));

    fs::remove(blocked);
    // No second EnterUserDataFolder call: this write itself makes share, mopplet-prime and
    // Profiles, now that the file is out of the way.
    ASSERT_TRUE(Write("Profiles\\CONFIG.CFG", "settings"));
    EXPECT_EQ(Read("Profiles\\CONFIG.CFG"), "settings");
    struct stat st
    {
    };
    ASSERT_EQ(stat((blocked + "/mopplet-prime").c_str(), &st), 0);
    // A folder made late by a write is for the owner only, just like one made at the start.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(fs::is_empty(program.Path()));
}

// A data folder of another user's, even one open to all, is not used: nothing is made, read or written in
// it, as without a data folder; the folder and its owner are kept for the player to be told. Once it is the
// user's own it serves again.
TEST(PlatformDataFolder, AFolderOfAnotherUserIsNotUsed)
{
    // Giving a folder to another user takes root, so without it the test is skipped rather than
    // failed.
    if (geteuid() != 0)
        GTEST_SKIP() << "a folder of another user needs root to be made";
    TempFolder program;
    ExtraFolder xdg;
    const std::string folder = xdg.Path() + "/mopplet-prime";
    fs::create_directories(folder + "/Profiles");
    std::ofstream(folder + "/Profiles/CONFIG.CFG") << "Profiles=Theirs\r\n";
    // Any id other than the one running the test would do; the same number is expected back as the
    // owner.
    for (const std::string& path : {folder, folder + "/Profiles", folder + "/Profiles/CONFIG.CFG"})
        ASSERT_EQ(chown(path.c_str(), 4242, 4242), 0) << path;
    // Open to all, so that a refusal can come only from the owner and not from missing
    // permissions.
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    // Reached through a link as well: the folder it leads to decides.
    const std::string link = xdg.Path() + "/link";
    fs::create_directories(link);
    fs::create_directory_symlink(folder, link + "/mopplet-prime");
    for (const std::string& base : {xdg.Path(), link})
    {
        SCOPED_TRACE(base);
        EnvGuard x("XDG_DATA_HOME", base.c_str());
        EXPECT_FALSE(plat::EnterUserDataFolder("mopplet-prime"));
        uint32_t owner = 0;
        // The folder is reported by the path it was reached by, through the link on the second
        // round, while the owner is that of the folder the link leads to.
        EXPECT_EQ(plat::RefusedDataFolder(&owner), base + "/mopplet-prime");
        EXPECT_EQ(owner, 4242u);
        // Empty, as if no folder had been named, so the calls below fail like those without a data
        // folder.
        EXPECT_EQ(plat::DataFolder(), "");
        std::string real;
        EXPECT_FALSE(plat::ResolvePath("Profiles\\CONFIG.CFG", real));
        EXPECT_FALSE(plat::ResolvePath("DEBUG.TXT", real));
        EXPECT_EQ(Read("Profiles\\CONFIG.CFG"), "<unreadable>");
        int error = 0;
        EXPECT_FALSE(plat::WriteWholeFile("Profiles\\CONFIG.CFG", "x", 1, &error));
        EXPECT_FALSE(plat::WriteWholeFile("cached\\cacheinfo.cfg", "x", 1, &error));
        EXPECT_FALSE(plat::MakeFolder("cached"));
        EXPECT_EQ(plat::RemoveStaleTemporaryFiles(), 0);
        std::vector<plat::FolderEntry> listed;
        EXPECT_FALSE(plat::ListFolder("Profiles", listed));
        // Read directly from the disk, since plat refuses to list anything here. Profiles was
        // there from the start; the failed write and MakeFolder must not have added cached.
        std::vector<std::string> inside;
        for (const auto& e : fs::directory_iterator(folder))
            inside.push_back(e.path().filename().string());
        EXPECT_EQ(inside, std::vector<std::string>{"Profiles"});
        EXPECT_TRUE(fs::is_empty(program.Path()));
    }
    EnvGuard x("XDG_DATA_HOME", xdg.Path().c_str());
    // Only the data folder itself changes hands; Profiles and the file inside still belong to the
    // other id and are read below. The owner of the top folder is what decides.
    ASSERT_EQ(chown(folder.c_str(), geteuid(), getegid()), 0);
    EXPECT_TRUE(plat::EnterUserDataFolder("mopplet-prime"));
    EXPECT_EQ(plat::RefusedDataFolder(), "");
    EXPECT_EQ(plat::DataFolder(), folder);
    EXPECT_EQ(Read("Profiles\\CONFIG.CFG"), "Profiles=Theirs\r\n");
}

TEST(PlatformFiles, ReadFailuresTellMissingFromUnreadableAndTooLarge)
{
    TempFolder tmp;
    tmp.WriteText("Profiles/config.cfg", "Profiles=Ann\r\n");
    tmp.WriteText("Profiles/empty.cfg", "");
    fs::create_directories(tmp.Real("Profiles/folder.cfg"));
    // Opening a pipe for reading normally waits until somebody writes to it. The read has to
    // notice that this is no regular file, or the test would hang here.
    ASSERT_EQ(mkfifo(tmp.Real("Profiles/pipe.cfg").c_str(), 0600), 0);
    // A terabyte that takes no disk: its size alone must not decide what is allocated.
    tmp.WriteText("Profiles/huge.cfg", "");
    fs::resize_file(tmp.Real("Profiles/huge.cfg"), uintmax_t{1} << 40);
    struct Case
    {
        const char* name;
        size_t limit;
        bool read;
        plat::ReadFailure failure;
        int error;
    };
    // The limit is inclusive: the text of config.cfg is 14 bytes long, so 14 reads it and 13 is
    // too small. A missing folder on the way counts as Missing, like a missing file, while a
    // folder or a pipe in the file's place is Unreadable.
    const Case cases[] = {
        {"Profiles\\config.cfg", SIZE_MAX, true, plat::ReadFailure::None, 0},
        {"Profiles\\config.cfg", 14, true, plat::ReadFailure::None, 0}, // exactly the limit
        {"Profiles\\config.cfg", 13, false, plat::ReadFailure::TooLarge, EFBIG},
        {"Profiles\\empty.cfg", 0, true, plat::ReadFailure::None, 0},
        {"Profiles\\huge.cfg", size_t{1} << 30, false, plat::ReadFailure::TooLarge, EFBIG},
        {"Profiles\\missing.cfg", SIZE_MAX, false, plat::ReadFailure::Missing, ENOENT},
        {"Nowhere\\missing.cfg", SIZE_MAX, false, plat::ReadFailure::Missing, ENOENT},
        {"Profiles\\folder.cfg", SIZE_MAX, false, plat::ReadFailure::Unreadable, EISDIR},
        {"Profiles\\pipe.cfg", SIZE_MAX, false, plat::ReadFailure::Unreadable, EINVAL},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " limit " + std::to_string(c.limit));
        // Filled beforehand, so a refused read has to clear the buffer. Failure and error also
        // start with values a success must overwrite: a read that works stores 0, whereas a write
        // that works leaves the error alone.
        std::vector<uint8_t> bytes{1, 2, 3};
        plat::ReadFailure failure = plat::ReadFailure::Unreadable;
        int error = -1;
        EXPECT_EQ(plat::ReadWholeFile(c.name, bytes, c.limit, &failure, &error), c.read);
        EXPECT_EQ(failure, c.failure);
        EXPECT_EQ(error, c.error);
        if (!c.read)
        {
            EXPECT_TRUE(bytes.empty());
        }
    }
    EXPECT_EQ(fs::file_size(tmp.Real("Profiles/huge.cfg")), uintmax_t{1} << 40) << "a refused file stays";

    // Set in one case and read in another. An injected error counts as Unreadable, not as Missing,
    // so a caller can tell a file it cannot read from one that is not there.
    plat::SetReadErrorForTests("PROFILES\\CONFIG.CFG", EIO);
    std::vector<uint8_t> bytes;
    plat::ReadFailure failure = plat::ReadFailure::None;
    int error = 0;
    EXPECT_FALSE(plat::ReadWholeFile("profiles\\config.cfg", bytes, SIZE_MAX, &failure, &error));
    EXPECT_EQ(failure, plat::ReadFailure::Unreadable);
    EXPECT_EQ(error, EIO);
    EXPECT_TRUE(bytes.empty());
    // Removes the injected error; the next line shows that the file itself was never touched.
    plat::SetReadErrorForTests("Profiles\\config.cfg", 0);
    EXPECT_EQ(Read("Profiles\\config.cfg"), "Profiles=Ann\r\n");
}

TEST(PlatformFiles, RenameMovesAFileOverAnyCaseOfTheNewNameAndNeverAFolder)
{
    TempFolder tmp;
    tmp.WriteText("Profiles/Ann/SAVE.DAT", "new damage");
    tmp.WriteText("Profiles/Ann/save.dat.DAMAGED", "old damage");
    fs::create_directories(tmp.Real("Profiles/Ann/Folder.dat"));
    int error = 0;
    // The new name finds the existing save.dat.DAMAGED in its other spelling and replaces it. One
    // entry remains, with the old spelling and the new contents.
    ASSERT_TRUE(plat::RenameFile("profiles\\ann\\save.dat", "Profiles\\Ann\\SAVE.DAT.damaged", &error));
    EXPECT_EQ(Names("Profiles\\Ann"), (std::vector<std::string>{"Folder.dat", "save.dat.DAMAGED"}));
    EXPECT_EQ(tmp.ReadText("Profiles/Ann/save.dat.DAMAGED"), "new damage");

    struct Case
    {
        const char* from;
        const char* to;
        int error;
    };
    // A folder is refused on either side, as the thing renamed and as the thing to be replaced. A
    // new name that leads out of the folder is refused like one given to a write.
    const Case refused[] = {
        {"Profiles\\Ann\\Folder.dat", "Profiles\\Ann\\Folder.dat.damaged", EISDIR},
        {"Profiles\\Ann\\save.dat.damaged", "Profiles\\Ann\\folder.DAT", EISDIR},
        {"Profiles\\Ann\\missing.dat", "Profiles\\Ann\\missing.dat.damaged", ENOENT},
        {"Profiles\\Ann\\save.dat.damaged", "..\\outside", EINVAL},
    };
    for (const Case& c : refused)
    {
        error = 0;
        EXPECT_FALSE(plat::RenameFile(c.from, c.to, &error)) << c.from << " -> " << c.to;
        EXPECT_EQ(error, c.error) << c.from << " -> " << c.to;
    }
    plat::SetWriteErrorForTests("Profiles", EROFS);
    EXPECT_FALSE(plat::RenameFile("Profiles\\Ann\\save.dat.damaged", "Profiles\\Ann\\again", &error));
    // Removed before the result is looked at, so that the write error does not outlast the call it
    // was meant for.
    plat::SetWriteErrorForTests("Profiles", 0);
    EXPECT_EQ(error, EROFS);
    EXPECT_EQ(tmp.ReadText("Profiles/Ann/save.dat.DAMAGED"), "new damage");
}

TEST(PlatformFiles, ARewriteKeepsTheModeAndReplacesALinkNeverItsTarget)
{
    testing_support::DurableWrites durable;
    TempFolder tmp;
    OutsideFolder outside;
    tmp.WriteText("Profiles/CONFIG.CFG", "old");
    // A mode that differs from the owner-only 0600 and the common 0644, so finding it after the
    // rewrite means that it was taken over from the old file.
    ASSERT_EQ(chmod(tmp.Real("Profiles/CONFIG.CFG").c_str(), 0640), 0);
    ASSERT_TRUE(Write("profiles\\config.cfg", "new"));
    struct stat st
    {
    };
    ASSERT_EQ(stat(tmp.Real("Profiles/CONFIG.CFG").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(tmp.ReadText("Profiles/CONFIG.CFG"), "new");

    // Links planted in a shared data folder: absolute, relative and chained, dangling, a loop, to a folder,
    // and a second name of a file elsewhere. Each is replaced by the file written; what it led to stays.
    const fs::path target = outside.Path() / "inner" / "scores.cfg";
    std::ofstream(target) << "old scores";
    // A second unusual mode, on the target, to show at the end that writing through its links
    // changed neither its text nor its mode.
    ASSERT_EQ(chmod(target.c_str(), 0604), 0);
    fs::remove(tmp.Real("Profiles/CONFIG.CFG"));
    fs::create_symlink(target, tmp.Real("Profiles/CONFIG.CFG"));
    fs::create_symlink(target, tmp.Real("Profiles/HSMoppletPuzzle.cfg"));
    // A relative link to another link, which leads on to the target. Writing chained.cfg must
    // replace this first link only and leave HSMoppletPuzzle.cfg a link.
    fs::create_symlink("HSMoppletPuzzle.cfg", tmp.Real("Profiles/chained.cfg"));
    fs::create_symlink(outside.Path() / "made.cfg", tmp.Real("Profiles/dangling.cfg"));
    fs::create_symlink("loop.cfg", tmp.Real("Profiles/loop.cfg"));
    fs::create_directory_symlink(outside.Path() / "inner", tmp.Real("Profiles/folder.cfg"));
    fs::create_hard_link(target, tmp.Real("Profiles/second.cfg"));
    // HSMoppletPuzzle.cfg is not in this list: it is checked as a link after the loop.
    for (const char* name :
         {"CONFIG.CFG", "chained.cfg", "dangling.cfg", "loop.cfg", "folder.cfg", "second.cfg"})
    {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Write(std::string("Profiles\\") + name, std::string("new ") + name));
        const fs::path written = tmp.Real(std::string("Profiles/") + name);
        EXPECT_FALSE(fs::is_symlink(written));
        // A count of 1 shows that the result is a file of its own. Had second.cfg been written in
        // place, it would still share its contents with the target outside.
        EXPECT_EQ(fs::hard_link_count(written), 1u);
        EXPECT_EQ(tmp.ReadText(std::string("Profiles/") + name), std::string("new ") + name);
    }
    EXPECT_TRUE(fs::is_symlink(tmp.Real("Profiles/HSMoppletPuzzle.cfg")));
    std::ifstream kept(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()),
              "old scores");
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0604u);
    // The dangling link named a file that did not exist; following it would have created that file
    // outside.
    EXPECT_FALSE(fs::exists(outside.Path() / "made.cfg"));
    // The two entries are deep.txt, which OutsideFolder made, and scores.cfg from above. A
    // temporary file placed next to a link's target would be a third.
    EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), fs::directory_iterator()), 2)
        << "nothing written beside the target";

    // A link in place of a folder on the way is not followed either: the write fails and makes nothing there.
    fs::create_directory_symlink(outside.Path() / "inner", tmp.Real("Profiles/Eve"));
    int error = 0;
    EXPECT_FALSE(plat::WriteWholeFile("Profiles\\Eve\\INFO.CFG", "x", 1, &error));
    // ELOOP is the system's answer when a link is met where none may be followed. It comes for a
    // file directly in the linked folder and for one in a folder that would have to be made first.
    EXPECT_EQ(error, ELOOP);
    EXPECT_FALSE(plat::WriteWholeFile("Profiles\\Eve\\Saves\\one.sav", "x", 1, &error));
    EXPECT_EQ(error, ELOOP);
    EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), fs::directory_iterator()), 2);
    EXPECT_TRUE(outside.Intact());
}

// Everything below a folder: each entry with what a file holds or where a link leads.
std::map<std::string, std::string> Snapshot(const fs::path& root)
{
    std::map<std::string, std::string> out;
    // By default this iterator does not go down into linked folders, so a link is a single entry
    // and a loop of links cannot trap it.
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it)
    {
        const std::string name = fs::relative(it->path(), root).string();
        // Asked first, since is_directory follows links and would report a link to a folder as a
        // folder.
        if (it->is_symlink())
            out[name] = "-> " + fs::read_symlink(it->path()).string();
        else if (it->is_directory())
            out[name] = "folder";
        else
        {
            std::ifstream in(it->path(), std::ios::binary);
            out[name] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    return out;
}

// Folder creation, renames and deletes go down from the data folder as writes do: a link standing in for
// Profiles, for a profile's folder or for cached fails each of them with the system's reason and what it
// leads to stays as it was.
TEST(PlatformFiles, FolderOperationsNeverGoThroughALinkBelowTheDataFolder)
{
    TempFolder tmp;
    OutsideFolder outside;
    const fs::path target = outside.Path() / "inner";
    std::ofstream(target / "SAVE.DAT") << "saved";
    fs::create_directories(target / "Ann");
    std::ofstream(target / "Ann" / "SAVE.DAT") << "Ann's";
    // One data folder whose Profiles is a link; one whose profile Eve and whose cached are.
    ExtraFolder linkedProfiles;
    fs::create_directory_symlink(target, linkedProfiles.Path() + "/Profiles");
    ExtraFolder linkedInside;
    fs::create_directories(linkedInside.Path() + "/Profiles/Real");
    std::ofstream(linkedInside.Path() + "/Profiles/Real/SAVE.DAT") << "real";
    std::ofstream(linkedInside.Path() + "/Profiles/Plain") << "a file";
    fs::create_directory_symlink(target, linkedInside.Path() + "/Profiles/Eve");
    fs::create_directory_symlink(target, linkedInside.Path() + "/cached");
    // Taken after the last of the preparations, so that any difference later on comes from the
    // operations alone.
    const auto before = Snapshot(outside.Path());
    const auto profilesBefore = Snapshot(linkedProfiles.Path());
    const auto insideBefore = Snapshot(linkedInside.Path());

    struct Case
    {
        const char* what;
        // Refers to one of the two folders above, so they have to outlive the table.
        const ExtraFolder& data;
        // Gets the address for the error and returns what the operation returned; failure is
        // expected in all cases.
        std::function<bool(int*)> operation;
        int error;
    };
    // With linkedProfiles the link is met at the first part; with linkedInside it is at the second
    // part or at cached. A rename fails whichever side has the link, into the linked profile as
    // well as out of it. The last case has a plain file in the way and gives ENOTDIR, so ELOOP is
    // not just the answer to everything.
    const Case cases[] = {
        {"make Profiles over the link", linkedProfiles,
         [](int* e) { return plat::MakeFolder("Profiles", e); }, ELOOP},
        {"make a profile", linkedProfiles, [](int* e) { return plat::MakeFolder("Profiles\\Bob", e); },
         ELOOP},
        {"make a chain", linkedProfiles,
         [](int* e) { return plat::MakeFolderChain("profiles\\Bob\\Deep", e); }, ELOOP},
        {"set a save aside", linkedProfiles,
         [](int* e)
         { return plat::RenameFile("Profiles\\Ann\\SAVE.DAT", "Profiles\\Ann\\SAVE.DAT.damaged", e); },
         ELOOP},
        {"set a save aside, never replacing", linkedProfiles,
         [](int* e)
         { return plat::RenameFileNoReplace("Profiles\\SAVE.DAT", "Profiles\\SAVE.DAT.damaged", e); },
         ELOOP},
        {"delete a save", linkedProfiles,
         [](int* e) { return plat::DeleteFile("Profiles\\Ann\\SAVE.DAT", e); }, ELOOP},
        {"write a file", linkedProfiles,
         [](int* e) { return plat::WriteWholeFile("Profiles\\Ann\\INFO.CFG", "x", 1, e); }, ELOOP},
        {"make the linked profile", linkedInside, [](int* e) { return plat::MakeFolder("Profiles\\EVE", e); },
         ELOOP},
        {"make inside the linked profile", linkedInside,
         [](int* e) { return plat::MakeFolder("Profiles\\Eve\\Sub", e); }, ELOOP},
        {"make a chain through it", linkedInside,
         [](int* e) { return plat::MakeFolderChain("Profiles\\Eve\\Sub\\Deep", e); }, ELOOP},
        {"make a cache folder", linkedInside,
         [](int* e) { return plat::MakeFolderChain("cached\\Sounds", e); }, ELOOP},
        {"rename inside the linked profile", linkedInside,
         [](int* e)
         { return plat::RenameFile("Profiles\\Eve\\SAVE.DAT", "Profiles\\Eve\\SAVE.DAT.damaged", e); },
         ELOOP},
        {"rename into the linked profile", linkedInside,
         [](int* e) { return plat::RenameFile("Profiles\\Real\\SAVE.DAT", "Profiles\\Eve\\SAVE.DAT", e); },
         ELOOP},
        {"rename out of the linked profile", linkedInside,
         [](int* e) { return plat::RenameFile("Profiles\\Eve\\SAVE.DAT", "Profiles\\Real\\SAVE.DAT", e); },
         ELOOP},
        {"delete in the linked profile", linkedInside,
         [](int* e) { return plat::DeleteFile("Profiles\\Eve\\Ann\\SAVE.DAT", e); }, ELOOP},
        {"make a folder over a file", linkedInside,
         [](int* e) { return plat::MakeFolder("Profiles\\plain", e); }, ENOTDIR},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Switched for each case, while the program folder stays the empty TempFolder, which is
        // checked after the loop for anything that ended up there.
        ASSERT_TRUE(plat::SetDataFolder(c.data.Path()));
        int error = 0;
        EXPECT_FALSE(c.operation(&error));
        EXPECT_EQ(error, c.error) << plat::ErrorText(error);
        // Compared after each operation, so the trace names the one that reached outside.
        EXPECT_EQ(Snapshot(outside.Path()), before);
    }
    EXPECT_EQ(Snapshot(linkedProfiles.Path()), profilesBefore);
    EXPECT_EQ(Snapshot(linkedInside.Path()), insideBefore);
    EXPECT_TRUE(fs::is_empty(tmp.Path()));

    // A link in a file's place goes as a link; what it leads to stays.
    ASSERT_TRUE(plat::SetDataFolder(linkedInside.Path()));
    // Deleting a file needs no look at what it is, so a link as the last part may go; only links
    // on the way to it stop a delete.
    fs::create_symlink(target / "SAVE.DAT", linkedInside.Path() + "/Profiles/Real/linked.dat");
    EXPECT_TRUE(plat::DeleteFile("Profiles\\Real\\LINKED.dat"));
    EXPECT_FALSE(fs::is_symlink(linkedInside.Path() + "/Profiles/Real/linked.dat"));
    EXPECT_EQ(Snapshot(outside.Path()), before);
}

// The data folder itself may be a link: everything goes on in the folder it leads to.
TEST(PlatformFiles, ADataFolderThatIsALinkStillServesEveryOperation)
{
    TempFolder program;
    ExtraFolder home;
    ExtraFolder real;
    // Here the link is the data folder itself, not something below it. This is the one place where
    // a link is followed.
    fs::create_directory_symlink(real.Path(), home.Path() + "/mopplet-prime");
    EnvGuard x("XDG_DATA_HOME", home.Path().c_str());
    ASSERT_TRUE(plat::EnterUserDataFolder("mopplet-prime"));

    int error = 0;
    EXPECT_TRUE(plat::MakeFolder("Profiles", &error)) << plat::ErrorText(error);
    EXPECT_TRUE(plat::MakeFolder("Profiles", &error)) << "already there";
    EXPECT_TRUE(plat::MakeFolderChain("Profiles\\Bob\\Deep", &error)) << plat::ErrorText(error);
    EXPECT_TRUE(plat::MakeFolderChain("cached\\Sounds", &error)) << plat::ErrorText(error);
    ASSERT_TRUE(Write("Profiles\\Bob\\SAVE.DAT", "first"));
    EXPECT_TRUE(
        plat::RenameFileNoReplace("Profiles\\Bob\\SAVE.DAT", "Profiles\\Bob\\SAVE.DAT.damaged", &error));
    ASSERT_TRUE(Write("Profiles\\Bob\\SAVE.DAT", "second"));
    // Both names match existing entries in another case, so the target counts as taken. The file
    // set aside first keeps its text and the newer save stays where it is.
    EXPECT_FALSE(
        plat::RenameFileNoReplace("Profiles\\Bob\\save.dat", "Profiles\\Bob\\SAVE.DAT.DAMAGED", &error));
    EXPECT_EQ(error, EEXIST);
    EXPECT_TRUE(plat::RenameFile("Profiles\\Bob\\SAVE.DAT", "Profiles\\Bob\\other.dat", &error));
    EXPECT_TRUE(plat::DeleteFile("Profiles\\Bob\\OTHER.DAT", &error));
    EXPECT_FALSE(plat::DeleteFile("Profiles\\Bob\\OTHER.DAT", &error));
    // A missing file is an error for DeleteFile, whereas DeleteTree counts a missing folder as
    // done.
    EXPECT_EQ(error, ENOENT);
    // The second save is not in the list because it was renamed to other.dat and then deleted;
    // "first" survives under its .damaged name.
    const std::map<std::string, std::string> expected = {
        {"Profiles", "folder"},
        {"Profiles/Bob", "folder"},
        {"Profiles/Bob/Deep", "folder"},
        {"Profiles/Bob/SAVE.DAT.damaged", "first"},
        {"cached", "folder"},
        {"cached/Sounds", "folder"},
    };
    EXPECT_EQ(Snapshot(real.Path()), expected);
    EXPECT_TRUE(plat::DeleteTree("Profiles\\Bob"));
    EXPECT_FALSE(fs::exists(real.Path() + "/Profiles/Bob"));
    // The delete worked inside the folder the link leads to and left the link itself in place.
    EXPECT_TRUE(fs::is_symlink(home.Path() + "/mopplet-prime"));
    EXPECT_TRUE(fs::is_empty(program.Path()));
}

// The id of a process that has ended.
pid_t EndedProcess()
{
    const pid_t pid = fork();
    // The child leaves with _exit, which skips the exit handlers and does not write out the
    // buffers it shares with the parent as copies.
    if (pid == 0)
        _exit(0);
    int status = 0;
    // Waiting for the child also releases its id. Until then it would remain as a zombie and its
    // id would still count as in use.
    waitpid(pid, &status, 0);
    return pid;
}

// Counts back from the file's present time, so the file has to exist already.
void Backdate(const std::string& path, int seconds)
{
    const auto when = fs::last_write_time(path) - std::chrono::seconds(seconds);
    fs::last_write_time(path, when);
}

TEST(PlatformFiles, StaleTemporaryFilesAreRemovedThoseOfRunningWritersKept)
{
    testing_support::DurableWrites durable;
    TempFolder tmp;
    const std::string ended = std::to_string(EndedProcess());
    const std::string self = std::to_string(getpid());
    // An older process that is still running: its files are its own unless older than it.
    const pid_t parent = getppid();
    const std::string running = std::to_string(parent);
    // A leftover is named .tmp-, the id of the process that wrote it, a hyphen and a number. The
    // examples lie at the top and up to three folders down, so the search has to go through the
    // whole tree.
    const std::vector<std::string> stale = {
        ".tmp-" + ended + "-0",
        "Profiles/.tmp-" + ended + "-17",
        "Profiles/Bob/.tmp-" + ended + "-3",
        "cached/Sounds/Bonus/.tmp-" + ended + "-9",
        "Profiles/.tmp-" + self + "-1", // this id's earlier owner, gone before this process began
    };
    // The first two belong to running processes and are newer than these. The others do not fit
    // the pattern: something before .tmp-, no number, a number with a letter after it, no id, an
    // id of 0, and an id too large for 32 bits.
    const std::vector<std::string> kept = {
        "Profiles/.tmp-" + self + "-2",
        "Profiles/.tmp-" + running + "-4",
        "Profiles/x.tmp-" + ended + "-1",
        "Profiles/.tmp-" + ended + "-",
        "Profiles/.tmp-" + ended + "-1a",
        "Profiles/.tmp--1",
        "Profiles/.tmp-0-1",
        "Profiles/.tmp-99999999999-1",
        "Profiles/CONFIG.CFG",
    };
    for (const std::string& name : stale)
        tmp.WriteText(name, "partial");
    for (const std::string& name : kept)
        tmp.WriteText(name, "keep");
    // Sets the file 400 days back, to before this process began. It then differs from the kept
    // file with the number 2 only in its age, which is what must decide when the id is in use.
    Backdate(tmp.Real("Profiles/.tmp-" + self + "-1"), 3600 * 24 * 400);
    // Links and folders of that pattern are not what a write leaves.
    fs::create_symlink(tmp.Real("Profiles/CONFIG.CFG"), tmp.Real("Profiles/.tmp-" + ended + "-5"));
    fs::create_directories(tmp.Real("Profiles/.tmp-" + ended + "-6"));

    // The result counts the files removed; the link and the folder with matching names are not
    // among them.
    EXPECT_EQ(plat::RemoveStaleTemporaryFiles(), static_cast<int>(stale.size()));
    for (const std::string& name : stale)
        EXPECT_FALSE(tmp.Has(name)) << name;
    for (const std::string& name : kept)
        EXPECT_TRUE(tmp.Has(name)) << name;
    EXPECT_TRUE(fs::is_symlink(tmp.Real("Profiles/.tmp-" + ended + "-5")));
    EXPECT_TRUE(fs::is_directory(tmp.Real("Profiles/.tmp-" + ended + "-6")));
    // A second run finds nothing more to remove, so what was kept the first time is not taken
    // later either.
    EXPECT_EQ(plat::RemoveStaleTemporaryFiles(), 0);
}

} // namespace
