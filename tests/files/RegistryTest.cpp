/*
 * Checks the settings store that keeps key=value lines in order: parsing, lookup without regard to
 * case, typed conversions, and when the file is written. Pure text tests go through an IOBuffer,
 * while the others use files in a temporary folder. Load first saves entries already held, and
 * Close and destruction save too, so many checks depend on where a Registry goes out of scope.
 * Files that could not be read are remembered beyond the life of one Registry and are then not
 * written. The simulated read errors and gWriteFailureNotice are also shared state, which the
 * tests set and reset themselves.
 */
#include "engine/files/Registry.h"
#include "engine/DebugLog.h"
#include "engine/files/HighScoreTable.h"
#include "engine/files/IOBuffer.h"
#include "engine/files/ProfileManager.h"
#include "engine/files/WriteFailureNotice.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using testing_support::TempFolder;

namespace
{

// One file in two spellings: backslashes for the code under test, forward slashes for the
// TempFolder helpers.
const char kFile[] = "Profiles\\CONFIG.CFG";
const char kReal[] = "Profiles/CONFIG.CFG";

// Builds the string from the buffer's size, so the comparison covers exactly the bytes a save
// would produce.
std::string SavedText(Registry& registry)
{
    IOBuffer buffer;
    registry.SaveToBuffer(buffer);
    return std::string(reinterpret_cast<char*>(buffer.mData), static_cast<size_t>(buffer.mSize));
}

// Passes the length explicitly so that NUL bytes inside the text reach the parser. No file name is
// set this way, so the registry has nothing to write when it is destroyed.
void LoadText(Registry& registry, const std::string& text)
{
    IOBuffer buffer;
    buffer.SetData(text.data(), static_cast<int>(text.size()));
    registry.LoadFromBuffer(buffer);
}

// A line is split at its first '=', so b=x=y has the value x=y, and junk is dropped, which leaves
// three entries. A key with an empty value reads as a null string, while an absent key reads as an
// empty, non-null one; Find tells the two apart as well.
TEST(RegistryTest, LoadsLinesWithEqualsAndLooksKeysUpWithoutCase)
{
    TempFolder folder;
    folder.WriteText(kReal, "A=1\r\nb=x=y\r\njunk\r\nc=\r\n");
    Registry registry;
    EXPECT_TRUE(registry.Load(kFile));
    EXPECT_EQ(registry.mEntries.mCount, 3);
    EXPECT_EQ(registry.GetInt("a"), 1);
    EXPECT_STREQ(registry.GetString("B").c_str(), "x=y");
    EXPECT_TRUE(registry.GetString("c").IsNull());
    ASSERT_NE(registry.Find("C"), nullptr);
    String absent = registry.GetString("d");
    EXPECT_FALSE(absent.IsNull());
    EXPECT_STREQ(absent.c_str(), "");
    EXPECT_EQ(registry.Find("d"), nullptr);

    registry.SetInt("Z", -3);
    // Setting a finds the entry A and keeps its spelling and place, while the new key Z goes to
    // the end. Close writes the file first and then clears the entries and the file name.
    registry.SetFloat("a", 0.5f);
    registry.Close();
    EXPECT_EQ(folder.ReadText(kReal), "A=0.500000\r\nb=x=y\r\nc=\r\nZ=-3\r\n");
    EXPECT_EQ(registry.mFileName, nullptr);
    EXPECT_EQ(registry.mEntries.mCount, 0);
}

// What a file reads as and how it is written back: order kept, CR LF written, CR LF, LF and CR read alike
// as line ends, lines without '=' dropped, blanks kept, duplicates kept separate.
struct RoundTripCase
{
    const char* name;
    std::string file;
    std::string saved;
};

TEST(RegistryTest, FilesRoundTripByteForByte)
{
    // The NUL case needs its length of 15, or the string would end at the NUL. In the case with a
    // line end inside a value, a= ends at the LF and the leftover 1 has no '=', so it is dropped.
    const RoundTripCase cases[] = {
        {"plain", "App::Name=Mopplet\r\nAudio::Volume=80\r\n", "App::Name=Mopplet\r\nAudio::Volume=80\r\n"},
        {"no final line end", "k=v", "k=v\r\n"},
        {"blanks are part of keys and values", " k = v \r\n", " k = v \r\n"},
        {"empty key", "=v\r\n", "=v\r\n"},
        {"duplicates stay", "k=1\r\nK=2\r\n", "k=1\r\nK=2\r\n"},
        {"LF line ends, as a Linux editor writes", "Profiles=Ann,Bob\nCurrentProfile=Bob\n",
         "Profiles=Ann,Bob\r\nCurrentProfile=Bob\r\n"},
        {"CR line ends", "a=1\rb=2\r", "a=1\r\nb=2\r\n"},
        {"mixed line ends", "a=1\r\nb=2\nc=3\rd=4", "a=1\r\nb=2\r\nc=3\r\nd=4\r\n"},
        {"LF CR is two line ends, empty lines dropped", "a=1\n\rb=2\n\n\r\n", "a=1\r\nb=2\r\n"},
        {"a line end inside a value ends it", "a=\n1\r\n", "a=\r\n"},
        {"lines without = dropped", "[section]\r\n# note\r\n\r\nk=v\r\n", "k=v\r\n"},
        {"NUL ends a line's text", std::string("k=v\0junk\r\nx=y\r\n", 15), "k=v\r\nx=y\r\n"},
        {"high bytes kept", "n=\xE9t\xE9\r\n", "n=\xE9t\xE9\r\n"},
        {"empty", "", ""},
    };
    for (const RoundTripCase& c : cases)
    {
        Registry registry;
        LoadText(registry, c.file);
        std::string saved = SavedText(registry);
        EXPECT_EQ(saved, c.saved) << c.name;
        // Saved text has to be stable: loading it and saving it again must give the same bytes, or
        // each run would alter the file further.
        Registry again;
        LoadText(again, saved);
        EXPECT_EQ(SavedText(again), saved) << c.name;
    }
}

// Looking a key up without regard to case means that ALPHA changes alpha in place and mid changes
// Mid. The spelling given first is the one that is saved.
TEST(RegistryTest, NewKeysGoAtTheEndWithTheSpellingFirstGiven)
{
    Registry registry;
    LoadText(registry, "Zeta=1\r\nalpha=2\r\n");
    registry.SetString("Mid", "m");
    registry.SetInt("ALPHA", 3);
    registry.SetBool("mid", false);
    registry.SetInt64("App::LastUpdate", 1700000000);
    EXPECT_EQ(SavedText(registry), "Zeta=1\r\nalpha=3\r\nMid=false\r\nApp::LastUpdate=1700000000\r\n");
}

TEST(RegistryTest, TypedValuesHaveTheirTextForm)
{
    Registry registry;
    // Written as a subtraction because 2147483648 does not fit an int, so the smallest int cannot
    // be written as one negated literal.
    registry.SetInt("i", -2147483647 - 1);
    registry.SetFloat("f", 0.75f);
    registry.SetFloat("g", -1e10f);
    registry.SetBool("t", true);
    registry.SetBool("u", false);
    registry.SetString("s", "a b=c");
    registry.SetString("n", nullptr);
    // Bytes are stored as signed decimal numbers with commas between them, so this array becomes
    // -128,0,127,-1. A count of zero stores an empty value, as a null string does.
    const char bytes[] = {-128, 0, 127, -1};
    registry.SetBytes("b", bytes, 4);
    registry.SetBytes("e", bytes, 0);
    // This value is above 2147483647, so it would be damaged if it passed through an int on the
    // way in or out.
    registry.SetInt64("big", INT64_C(4102444800));
    registry.SetInt64("small", 42);
    EXPECT_EQ(SavedText(registry),
              "i=-2147483648\r\nf=0.750000\r\ng=-10000000000.000000\r\nt=true\r\nu=false\r\n"
              "s=a b=c\r\nn=\r\nb=-128,0,127,-1\r\ne=\r\nbig=4102444800\r\nsmall=42\r\n");

    EXPECT_EQ(registry.GetInt("i"), -2147483647 - 1);
    EXPECT_EQ(registry.GetFloat("f"), 0.75f);
    EXPECT_TRUE(registry.GetBool("T"));
    EXPECT_FALSE(registry.GetBool("u"));
    EXPECT_EQ(registry.GetInt64("BIG"), INT64_C(4102444800));
    EXPECT_EQ(registry.GetInt64("small"), 42);
}

// Reading an absent key gives zero, false or an empty string and adds no entry. GetBytes leaves
// the destination as it was, so the caller's own defaults survive.
TEST(RegistryTest, AbsentKeysReadAsDefaults)
{
    Registry registry;
    EXPECT_EQ(registry.GetInt("x"), 0);
    EXPECT_EQ(registry.GetInt64("x"), 0);
    EXPECT_EQ(registry.GetFloat("x"), 0.0f);
    EXPECT_FALSE(registry.GetBool("x"));
    EXPECT_FALSE(registry.GetString("x").IsNull());
    char out[3] = {9, 9, 9};
    registry.GetBytes("x", out, 3);
    EXPECT_EQ(out[0], 9);
    EXPECT_EQ(registry.Find(nullptr), nullptr);
    EXPECT_EQ(registry.mEntries.mCount, 0);
}

// One stored text and what each of the four getters makes of it.
struct ValueCase
{
    const char* value;
    int asInt;
    int64_t asInt64;
    float asFloat;
    bool asBool;
};

TEST(RegistryTest, ValuesAreReadLikeTheStandardConversions)
{
    // Numbers are read up to the first character that does not fit: 1.5x is 1 as an int and 1.5 as
    // a float, and 1e999 is 1 as an int but overflows to HUGE_VALF as a float. Integers out of
    // range stop at the limit, so 99999999999 gives 2147483647 as an int and its full value as an
    // int64. Only 1, true, yes and on count as true among these cases; 2 and y do not.
    const ValueCase cases[] = {
        {"42", 42, 42, 42.0f, false},
        {"  -7xyz", -7, -7, -7.0f, false},
        {"+3", 3, 3, 3.0f, false},
        {"abc", 0, 0, 0.0f, false},
        {"1.5x", 1, 1, 1.5f, false},
        {"1", 1, 1, 1.0f, true},
        {"TRUE", 0, 0, 0.0f, true},
        {"Yes", 0, 0, 0.0f, true},
        {"on", 0, 0, 0.0f, true},
        {"2", 2, 2, 2.0f, false},
        {"y", 0, 0, 0.0f, false},
        {"", 0, 0, 0.0f, false},
        {"-", 0, 0, 0.0f, false},
        {"99999999999", 2147483647, INT64_C(99999999999), 99999999999.0f, false},
        {"-99999999999999999999999", -2147483647 - 1, INT64_MIN, -1e23f, false},
        {"1e999", 1, 1, HUGE_VALF, false},
    };
    for (const ValueCase& c : cases)
    {
        Registry registry;
        registry.SetString("k", c.value);
        // The value is stored under k and read under K, so each case also passes through the
        // lookup without regard to case.
        EXPECT_EQ(registry.GetInt("K"), c.asInt) << c.value;
        EXPECT_EQ(registry.GetInt64("K"), c.asInt64) << c.value;
        EXPECT_EQ(registry.GetFloat("K"), c.asFloat) << c.value;
        EXPECT_EQ(registry.GetBool("K"), c.asBool) << c.value;
    }
}

// A stored list, the number of items the caller has room for, and the destination that results.
struct BytesCase
{
    const char* value;
    int max;
    std::string expected; // the 4-byte destination afterwards, starting as "____"
};

TEST(RegistryTest, ByteListsFillOnlyTheItemsPresent)
{
    // An empty item between commas stores 0, but nothing after a final comma counts as an item, so
    // 5, fills one byte. Numbers keep their low eight bits: 300 becomes 44 (0x2C) and -129 becomes
    // 127 (0x7F). Text that is not a number stores 0. The lengths are explicit because some
    // results contain NUL.
    const BytesCase cases[] = {
        {"-128,0,127", 2, std::string("\x80\x00__", 4)},
        {"-128,0,127", 4, std::string("\x80\x00\x7F_", 4)},
        {"1,,3", 4, std::string("\x01\x00\x03_", 4)},
        {"5,", 4, std::string("\x05___", 4)},
        {"", 4, "____"},
        {"x,300,-129", 3, std::string("\x00\x2C\x7F_", 4)},
        {"7", 0, "____"},
    };
    for (const BytesCase& c : cases)
    {
        Registry registry;
        registry.SetString("b", c.value);
        // The underscores mark bytes that GetBytes did not touch, including the fourth byte when
        // the limit is smaller than the array.
        char out[4] = {'_', '_', '_', '_'};
        registry.GetBytes("B", out, c.max);
        EXPECT_EQ(std::string(out, 4), c.expected) << c.value << " into " << c.max;
    }
}

TEST(RegistryTest, LoadingAnotherFileSavesTheHeldEntriesFirst)
{
    TempFolder folder;
    folder.WriteText("one.cfg", "a=1\r\n");
    folder.WriteText("two.cfg", "b=2\r\n");
    Registry registry;
    registry.Load("one.cfg");
    registry.SetInt("a", 5);
    // The changed a=5 is written to one.cfg before its entries are replaced. TWO.CFG opens the
    // existing two.cfg, while mFileName keeps the spelling that was passed in.
    registry.Load("TWO.CFG");
    EXPECT_EQ(folder.ReadText("one.cfg"), "a=5\r\n");
    EXPECT_EQ(registry.Find("a"), nullptr);
    EXPECT_EQ(registry.GetInt("b"), 2);
    EXPECT_STREQ(registry.mFileName, "TWO.CFG");

    // Reloading the same file saves, then reads back what was saved.
    registry.SetString("b", registry.GetString("b").c_str());
    registry.SetInt("c", 3);
    // The argument is the registry's own mFileName, so Load must not give up the held name before
    // it has taken the argument over. The new key c is found again afterwards because the save
    // comes before the read.
    registry.Load(registry.mFileName);
    EXPECT_STREQ(registry.mFileName, "TWO.CFG");
    EXPECT_EQ(registry.mEntries.mCount, 2);
    EXPECT_EQ(folder.ReadText("two.cfg"), "b=2\r\nc=3\r\n");
}

TEST(RegistryTest, DestructionSavesAndReadingAMissingFileCreatesIt)
{
    TempFolder folder;
    {
        Registry registry;
        // Load returns false for a missing file, yet the file exists and is empty once the
        // registry is gone.
        EXPECT_FALSE(registry.Load("cached\\cacheinfo.cfg"));
    }
    EXPECT_EQ(folder.ReadText("cached/cacheinfo.cfg"), "");
    {
        Registry registry;
        // The other spelling leads to the existing cached folder, so no second folder appears. The
        // destructor saves the new key.
        registry.Load("Cached\\CacheInfo.cfg");
        registry.SetInt("Version", 3);
    }
    EXPECT_EQ(folder.ReadText("cached/cacheinfo.cfg"), "Version=3\r\n");
    EXPECT_FALSE(folder.Has("Cached"));

    // Without a file name there is nothing to write.
    Registry loose;
    // No file was ever loaded, so Save has no name to write to and returns false.
    loose.SetInt("x", 1);
    EXPECT_FALSE(loose.Save());
}

TEST(RegistryTest, ReadOnlyNeverWrites)
{
    TempFolder folder;
    folder.WriteText("Profiles/Bob/INFO.CFG", "Trophies=3\r\n");
    {
        Registry registry;
        // Set before Load, because Load itself can write: it creates a missing file and saves the
        // entries already held. Loading other.cfg while Trophies is 9 would otherwise do both.
        registry.mReadOnly = true;
        registry.Load("Profiles\\Bob\\INFO.CFG");
        registry.SetInt("Trophies", 9);
        EXPECT_FALSE(registry.Save());
        registry.Load("Profiles\\Bob\\other.cfg");
    }
    EXPECT_EQ(folder.ReadText("Profiles/Bob/INFO.CFG"), "Trophies=3\r\n");
    EXPECT_FALSE(folder.Has("Profiles/Bob/other.cfg"));
}

// Reads the whole log as it stands now. Without a log file the result is empty, so a search for a
// message simply fails.
std::string LogText()
{
    std::ifstream in(gDebugLog.Path(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(RegistryTest, DroppedLinesAndFailedWritesAreLogged)
{
    TempFolder folder;
    // The empty line is not counted as ignored, so the log reports two lines and not three.
    folder.WriteText("junk.cfg", "k=v\r\nnot a setting\r\n\r\nmore junk\r\n");
    Registry registry;
    registry.Load("junk.cfg");
    EXPECT_NE(LogText().find("Settings file junk.cfg: 2 lines without '=' ignored"), std::string::npos);

    // A folder in the place of the file makes the write fail; the folder stays.
    std::filesystem::remove(folder.Real("junk.cfg"));
    std::filesystem::create_directories(folder.Real("junk.cfg/inner"));
    // The file was read without trouble earlier, so this is a failed write and not a file held
    // back as unreadable. Close passes the failure on to the caller.
    EXPECT_FALSE(registry.Close());
    EXPECT_NE(LogText().find("Settings file junk.cfg could not be written"), std::string::npos);
    EXPECT_TRUE(folder.Has("junk.cfg/inner"));
}

// Counts matches at every position, overlapping ones included, because the search goes on one
// character after the last hit.
size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Gives the permission bits without the file type. A failed stat gives 0, so a file that has gone
// missing cannot pass a check for 0640.
unsigned Mode(const std::string& path)
{
    struct stat st
    {
    };
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// Settings, profiles and scores that cannot be read are not replaced by what little was read: the files
// stay byte for byte, with their mode, for the whole run, the log says so once per file, and the player is
// told once, at the first save held back.
TEST(RegistryTest, UnreadableFilesAreKeptForTheRun)
{
    TempFolder folder;
    plat::MessageBoxRecorder boxes;
    // The notice appears once a run, so it is reset here in case an earlier test has already used
    // it up.
    gWriteFailureNotice.Reset();
    const std::string config = "Profiles=Ann,Bob\r\nCurrentProfile=Bob\r\nAudio::MusicVolume=0.5\r\n";
    const std::string scores = "NAME0=Ann\r\nSCORE0=9000\r\n";
    folder.WriteText(kReal, config);
    folder.WriteText("Profiles/HSMoppletPuzzle.cfg", scores);
    // Replacing the file with a new one could lose this mode, so checking it later shows more than
    // the content does.
    ASSERT_EQ(chmod(folder.Real(kReal).c_str(), 0640), 0);
    plat::SetReadErrorForTests(kFile, EIO);
    plat::SetReadErrorForTests("Profiles\\HSMoppletPuzzle.cfg", EIO);

    {
        ProfileManager profiles;
        // Nothing could be read, so the list is empty. Saving Cleo now would replace Ann and Bob,
        // which is why Save must refuse.
        profiles.Load(kFile);
        EXPECT_EQ(profiles.GetCount(), 0);
        profiles.Add("Cleo");
        EXPECT_FALSE(profiles.Save());
        profiles.Close();

        Registry settings;
        // A different spelling of the same path is still recognised as the file that could not be
        // read.
        EXPECT_FALSE(settings.Load("profiles\\config.cfg"));
        settings.SetFloat("Audio::MusicVolume", 1.0f);
        EXPECT_FALSE(settings.Save());

        HighScoreTable table;
        table.SetSize(2);
        table.SetEntry(0, "Default", 10);
        // The table keeps its default entry when the load fails. Save must refuse here, or the
        // default and the new score would replace the stored 9000.
        table.Load("Profiles\\HSMoppletPuzzle.cfg");
        table.Insert("Cleo", 20);
        EXPECT_FALSE(table.Save());
    }
    // Readable again later in the run: still not written, as what was read before may be stale.
    plat::SetReadErrorForTests(kFile, 0);
    plat::SetReadErrorForTests("Profiles\\HSMoppletPuzzle.cfg", 0);
    {
        Registry settings;
        // This Load succeeds, yet the hold from the earlier failure still applies when the
        // destructor tries to save App::Later.
        EXPECT_TRUE(settings.Load(kFile));
        settings.SetInt("App::Later", 1);
    }
    EXPECT_EQ(folder.ReadText(kReal), config);
    EXPECT_EQ(folder.ReadText("Profiles/HSMoppletPuzzle.cfg"), scores);
    EXPECT_EQ(Mode(folder.Real(kReal)), 0640u);
    const std::string log = LogText();
    EXPECT_EQ(Count(log, "Settings file Profiles\\CONFIG.CFG could not be read (" + plat::ErrorText(EIO) +
                             "); it is kept as it is and not written in this run"),
              1u);
    EXPECT_EQ(Count(log, "Settings file Profiles\\HSMoppletPuzzle.cfg could not be read"), 1u);
    EXPECT_EQ(Count(log, "could not be written"), 0u);
    const std::vector<plat::BoxRecord> told = boxes.Records();
    // Two files were held back but there is one box. It names CONFIG.CFG because the profile save
    // was the first one refused.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].caption, WriteFailureNotice::kCaption);
    EXPECT_EQ(told[0].text,
              "The game could not read a file in its data folder\r\n" + plat::DataFolder() +
                  "\r\n(Profiles\\CONFIG.CFG: " + plat::ErrorText(EIO) +
                  ").\r\nThe file is left as it is, and the progress of this run will not be kept.");

    // Something that is not a file in its place is kept the same way.
    std::filesystem::create_directories(folder.Real("cached/cacheinfo.cfg/inner"));
    {
        Registry info;
        EXPECT_FALSE(info.Load("cached\\cacheinfo.cfg"));
        info.SetString("Version", "1");
    }
    EXPECT_TRUE(folder.Has("cached/cacheinfo.cfg/inner"));
    EXPECT_NE(LogText().find("Settings file cached\\cacheinfo.cfg could not be read"), std::string::npos);
    EXPECT_EQ(Count(LogText(), "could not be written"), 0u);

    // Nor is one far larger than any settings file (a terabyte that takes no disk): refused unread.
    folder.WriteText("Profiles/Ann/INFO.CFG", "Trophies=3\r\n");
    // Growing the file with resize_file makes it 2^40 bytes long without writing them. Load has to
    // judge it by its size, as reading it whole could use up the memory.
    std::filesystem::resize_file(folder.Real("Profiles/Ann/INFO.CFG"), uintmax_t{1} << 40);
    {
        Registry info;
        EXPECT_FALSE(info.Load("Profiles\\Ann\\INFO.CFG"));
        EXPECT_EQ(info.mEntries.mCount, 0);
        info.SetInt("Trophies", 4);
        EXPECT_FALSE(info.Save());
    }
    EXPECT_EQ(std::filesystem::file_size(folder.Real("Profiles/Ann/INFO.CFG")), uintmax_t{1} << 40);
    EXPECT_NE(
        LogText().find("Settings file Profiles\\Ann\\INFO.CFG could not be read (" + plat::ErrorText(EFBIG)),
        std::string::npos);
    EXPECT_EQ(boxes.Records().size(), 1u) << "one box a run";

    // The program's own file, once it has cleared its folder, is written afresh: nothing is left to keep.
    std::filesystem::remove_all(folder.Real("cached"));
    folder.WriteText("cached/cacheinfo.cfg", "Version=0.9\r\n");
    std::filesystem::resize_file(folder.Real("cached/cacheinfo.cfg"), uintmax_t{1} << 40);
    {
        Registry info;
        EXPECT_FALSE(info.Load("cached\\cacheinfo.cfg"));
        // The failed Load put the file on hold. After the folder is deleted and made again, the
        // same registry loads the absent file and may write it.
        EXPECT_FALSE(info.Save());
        DeleteFolder("cached");
        MakeFolders("cached\\");
        info.Load("cached\\cacheinfo.cfg");
        info.SetString("Version", "1.0");
        EXPECT_TRUE(info.Save());
    }
    EXPECT_EQ(folder.ReadText("cached/cacheinfo.cfg"), "Version=1.0\r\n");

    // Without the privilege that reads anything, permission bits keep a file from being read as well.
    if (geteuid() != 0)
    {
        folder.WriteText("Profiles/Bob/INFO.CFG", "Trophies=3\r\n");
        ASSERT_EQ(chmod(folder.Real("Profiles/Bob/INFO.CFG").c_str(), 0), 0);
        {
            Registry info;
            info.Load("Profiles\\Bob\\INFO.CFG");
            info.SetInt("Trophies", 0);
        }
        // The mode is restored after the registry is destroyed, so its attempt to save has passed
        // by then and the test can read the file.
        ASSERT_EQ(chmod(folder.Real("Profiles/Bob/INFO.CFG").c_str(), 0600), 0);
        EXPECT_EQ(folder.ReadText("Profiles/Bob/INFO.CFG"), "Trophies=3\r\n");
    }
    // Leaves the notice unused for whichever test runs next.
    gWriteFailureNotice.Reset();
}

// Load returns false for empty and absent files just as it does for unreadable ones, so its result
// alone does not say whether saving is allowed. Here there is nothing to lose, and Save writes the
// new key.
TEST(RegistryTest, AbsentAndEmptyFilesStartFresh)
{
    TempFolder folder;
    folder.WriteText("Profiles/empty.cfg", "");
    for (const char* name : {"Profiles\\empty.cfg", "Profiles\\absent.cfg"})
    {
        Registry registry;
        EXPECT_FALSE(registry.Load(name));
        registry.SetInt("Fresh", 1);
        EXPECT_TRUE(registry.Save()) << name;
    }
    EXPECT_EQ(folder.ReadText("Profiles/empty.cfg"), "Fresh=1\r\n");
    EXPECT_EQ(folder.ReadText("Profiles/absent.cfg"), "Fresh=1\r\n");
}

} // namespace
