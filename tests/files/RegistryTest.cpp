#include "engine/Registry.h"
#include "engine/DebugLog.h"
#include "engine/IOBuffer.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using testing_support::TempFolder;

namespace
{

const char kFile[] = "Profiles\\CONFIG.CFG";
const char kReal[] = "Profiles/CONFIG.CFG";

std::string SavedText(Registry& registry)
{
    IOBuffer buffer;
    registry.SaveToBuffer(buffer);
    return std::string(reinterpret_cast<char*>(buffer.mData), static_cast<size_t>(buffer.mSize));
}

void LoadText(Registry& registry, const std::string& text)
{
    IOBuffer buffer;
    buffer.SetData(text.data(), static_cast<int>(text.size()));
    registry.LoadFromBuffer(buffer);
}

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
    registry.SetFloat("a", 0.5f);
    registry.Close();
    EXPECT_EQ(folder.ReadText(kReal), "A=0.500000\r\nb=x=y\r\nc=\r\nZ=-3\r\n");
    EXPECT_EQ(registry.mFileName, nullptr);
    EXPECT_EQ(registry.mEntries.mCount, 0);
}

// What a file reads as and how it is written back: order kept, CR LF written, LF ignored, lines without
// '=' dropped, blanks kept, duplicates kept separate.
struct RoundTripCase
{
    const char* name;
    std::string file;
    std::string saved;
};

TEST(RegistryTest, FilesRoundTripByteForByte)
{
    const RoundTripCase cases[] = {
        {"plain", "App::Name=Mopplet\r\nAudio::Volume=80\r\n", "App::Name=Mopplet\r\nAudio::Volume=80\r\n"},
        {"no final line end", "k=v", "k=v\r\n"},
        {"blanks are part of keys and values", " k = v \r\n", " k = v \r\n"},
        {"empty key", "=v\r\n", "=v\r\n"},
        {"duplicates stay", "k=1\r\nK=2\r\n", "k=1\r\nK=2\r\n"},
        {"LF-only file is one line", "a=1\nb=2\n", "a=1b=2\r\n"},
        {"stray LF dropped", "a=\n1\r\n\n\r\n", "a=1\r\n"},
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
        Registry again;
        LoadText(again, saved);
        EXPECT_EQ(SavedText(again), saved) << c.name;
    }
}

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
    registry.SetInt("i", -2147483647 - 1);
    registry.SetFloat("f", 0.75f);
    registry.SetFloat("g", -1e10f);
    registry.SetBool("t", true);
    registry.SetBool("u", false);
    registry.SetString("s", "a b=c");
    registry.SetString("n", nullptr);
    const char bytes[] = {-128, 0, 127, -1};
    registry.SetBytes("b", bytes, 4);
    registry.SetBytes("e", bytes, 0);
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
        EXPECT_EQ(registry.GetInt("K"), c.asInt) << c.value;
        EXPECT_EQ(registry.GetInt64("K"), c.asInt64) << c.value;
        EXPECT_EQ(registry.GetFloat("K"), c.asFloat) << c.value;
        EXPECT_EQ(registry.GetBool("K"), c.asBool) << c.value;
    }
}

struct BytesCase
{
    const char* value;
    int max;
    std::string expected; // the 4-byte destination afterwards, starting as "____"
};

TEST(RegistryTest, ByteListsFillOnlyTheItemsPresent)
{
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
    registry.Load("TWO.CFG");
    EXPECT_EQ(folder.ReadText("one.cfg"), "a=5\r\n");
    EXPECT_EQ(registry.Find("a"), nullptr);
    EXPECT_EQ(registry.GetInt("b"), 2);
    EXPECT_STREQ(registry.mFileName, "TWO.CFG");

    // Reloading the same file saves, then reads back what was saved.
    registry.SetString("b", registry.GetString("b").c_str());
    registry.SetInt("c", 3);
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
        EXPECT_FALSE(registry.Load("cached\\cacheinfo.cfg"));
    }
    EXPECT_EQ(folder.ReadText("cached/cacheinfo.cfg"), "");
    {
        Registry registry;
        registry.Load("Cached\\CacheInfo.cfg");
        registry.SetInt("Version", 3);
    }
    EXPECT_EQ(folder.ReadText("cached/cacheinfo.cfg"), "Version=3\r\n");
    EXPECT_FALSE(folder.Has("Cached"));

    // Without a file name there is nothing to write.
    Registry loose;
    loose.SetInt("x", 1);
    EXPECT_FALSE(loose.Save());
}

TEST(RegistryTest, ReadOnlyNeverWrites)
{
    TempFolder folder;
    folder.WriteText("Profiles/Bob/INFO.CFG", "Trophies=3\r\n");
    {
        Registry registry;
        registry.mReadOnly = true;
        registry.Load("Profiles\\Bob\\INFO.CFG");
        registry.SetInt("Trophies", 9);
        EXPECT_FALSE(registry.Save());
        registry.Load("Profiles\\Bob\\other.cfg");
    }
    EXPECT_EQ(folder.ReadText("Profiles/Bob/INFO.CFG"), "Trophies=3\r\n");
    EXPECT_FALSE(folder.Has("Profiles/Bob/other.cfg"));
}

std::string LogText()
{
    std::ifstream in(gDebugLog.Path(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(RegistryTest, DroppedLinesAndFailedWritesAreLogged)
{
    TempFolder folder;
    folder.WriteText("junk.cfg", "k=v\r\nnot a setting\r\n\r\nmore junk\r\n");
    Registry registry;
    registry.Load("junk.cfg");
    EXPECT_NE(LogText().find("Settings file junk.cfg: 2 lines without '=' ignored"), std::string::npos);

    // A folder in the place of the file makes the write fail; the folder stays.
    std::filesystem::remove(folder.Real("junk.cfg"));
    std::filesystem::create_directories(folder.Real("junk.cfg/inner"));
    EXPECT_FALSE(registry.Close());
    EXPECT_NE(LogText().find("Settings file junk.cfg could not be written"), std::string::npos);
    EXPECT_TRUE(folder.Has("junk.cfg/inner"));
}

} // namespace
