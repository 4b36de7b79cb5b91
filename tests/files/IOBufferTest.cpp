/*
 * Checks a byte buffer whose typed values, text lines and statements are all read or written at
 * one shared position, mPosition, and the helpers that create, find and delete folders. Put calls
 * leave the position behind what they wrote, so a test rewinds or sets mPosition before it reads
 * back. A typed read that runs out of data gives an empty value and marks the buffer failed until
 * Rewind, while the text readers report their end with a null String and no failure. Most tests
 * walk a table of cases with a new buffer for each; the file tests create a TempFolder before they
 * touch a path.
 */
#include "engine/files/IOBuffer.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using testing_support::TempFolder;

namespace
{

// Takes exactly mSize bytes, so the size is compared along with the content.
std::vector<uint8_t> Bytes(const IOBuffer& buffer)
{
    return std::vector<uint8_t>(buffer.mData, buffer.mData + buffer.mSize);
}

// The length is passed explicitly, so NUL bytes inside the string count as data. Reading then
// starts at position 0, even in a buffer that was already read from.
void Fill(IOBuffer& buffer, const std::string& bytes)
{
    buffer.SetData(bytes.data(), static_cast<int>(bytes.size()));
}

// The write function makes the Put calls, and bytes is the complete content expected afterwards.
struct EncodingCase
{
    const char* name;
    std::function<void(IOBuffer&)> write;
    std::vector<uint8_t> bytes;
};

TEST(IOBufferTest, TypedValuesHaveTheirRecordLayout)
{
    // Numbers are stored lowest byte first, so -2 (0xFFFFFFFE) starts with 0xFE. A string's
    // four-byte length counts its closing NUL: abc gives 4, and the empty string gives 1 rather
    // than 0.
    const EncodingCase cases[] = {
        {"string abc", [](IOBuffer& b) { b.PutString("abc"); }, {4, 0, 0, 0, 'a', 'b', 'c', 0}},
        {"empty string", [](IOBuffer& b) { b.PutString(""); }, {1, 0, 0, 0, 0}},
        {"int -2", [](IOBuffer& b) { b.PutInt(-2); }, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"float 1.0", [](IOBuffer& b) { b.PutFloat(1.0f); }, {0x00, 0x00, 0x80, 0x3F}},
        {"bools",
         [](IOBuffer& b)
         {
             // PutBool hands back the value it was given, so both results are checked while
             // writing.
             EXPECT_TRUE(b.PutBool(true));
             EXPECT_FALSE(b.PutBool(false));
         },
         {1, 0}},
        {"byte and raw bytes",
         [](IOBuffer& b)
         {
             b.PutByte('\x80');
             // PutBytes stores no length, so a reader has to know the count itself.
             b.PutBytes("xy", 2);
         },
         {0x80, 'x', 'y'}},
    };
    for (const EncodingCase& c : cases)
    {
        IOBuffer buffer;
        c.write(buffer);
        EXPECT_EQ(Bytes(buffer), c.bytes) << c.name;
        EXPECT_EQ(buffer.mPosition, buffer.mSize) << c.name;
    }
}

TEST(IOBufferTest, ValuesReadBackInOrder)
{
    IOBuffer buffer;
    buffer.PutInt(48813);
    buffer.PutString("1.24");
    buffer.PutFloat(-0.25f);
    buffer.PutBool(true);
    buffer.PutByte(-7);
    buffer.PutString("");
    buffer.PutBytes("\x01\x02\x03", 3);
    // The writes left the position at the end; without this the first GetInt would find no data.
    buffer.Rewind();

    EXPECT_EQ(buffer.GetInt(), 48813);
    EXPECT_STREQ(buffer.GetString().c_str(), "1.24");
    EXPECT_EQ(buffer.GetFloat(), -0.25f);
    EXPECT_TRUE(buffer.GetBool());
    EXPECT_EQ(buffer.GetByte(), -7);
    String empty = buffer.GetString();
    // A stored empty string comes back empty but not null, because the null String stands for a
    // failed read.
    EXPECT_FALSE(empty.IsNull());
    EXPECT_STREQ(empty.c_str(), "");
    char raw[3] = {};
    buffer.GetBytes(raw, 3);
    EXPECT_EQ(std::string(raw, 3), "\x01\x02\x03");
    EXPECT_FALSE(buffer.Failed());
    EXPECT_EQ(buffer.mPosition, buffer.mSize);
}

TEST(IOBufferTest, WritingInsideTheContentOverwritesInPlace)
{
    IOBuffer buffer;
    buffer.PutBytes("ABCDEFGH", 8);
    buffer.Rewind();
    // Each byte of the value is 0x31, the character 1, so the result does not depend on byte
    // order. Only the first four of the eight bytes change.
    buffer.PutInt(0x31313131);
    EXPECT_EQ(buffer.mSize, 8);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.mData), 8), "1111EFGH");

    // Writing across the end grows the block to exactly what was written.
    buffer.mPosition = 6;
    // Four bytes from position 6 end at 10, two past the old size of 8.
    buffer.PutInt(0);
    EXPECT_EQ(buffer.mSize, 10);
}

TEST(IOBufferTest, BoolIsTrueOnlyForTheByteOne)
{
    IOBuffer buffer;
    // The explicit length keeps the last zero byte. Without it the string would hold three bytes
    // and the fourth read would fail instead of giving a real false.
    Fill(buffer, std::string("\x01\x02\xFF\x00", 4));
    EXPECT_TRUE(buffer.GetBool());
    EXPECT_FALSE(buffer.GetBool());
    EXPECT_FALSE(buffer.GetBool());
    EXPECT_FALSE(buffer.GetBool());
    EXPECT_FALSE(buffer.Failed());
}

// Truncated and corrupt records: every read stays inside the data, gives the empty value, leaves the
// position at the end and marks the buffer failed.
struct CorruptCase
{
    const char* name;
    std::string bytes;
    // Set as mPosition after the fill; it may lie outside the data on either side.
    int start;
    // Does exactly one read and tells whether the result was the empty value for its type.
    std::function<bool(IOBuffer&)> readGivesEmpty;
};

TEST(IOBufferTest, ShortAndCorruptDataGivesEmptyValuesAndFails)
{
    auto nullString = [](IOBuffer& b) { return b.GetString().IsNull(); };
    // In the case of a bool at the end, the byte is 1 but lies before the position, so true would
    // mean a read of the wrong place. The huge length is the largest int: adding the position 4 to
    // it would overflow, so a plain sum is no usable bounds check. A length of 0 is corrupt
    // because even an empty string stores 1.
    const CorruptCase cases[] = {
        {"int on empty", "", 0, [](IOBuffer& b) { return b.GetInt() == 0; }},
        {"string on empty", "", 0, nullString},
        {"byte on empty", "", 0, [](IOBuffer& b) { return b.GetByte() == 0; }},
        {"bool at end", "\x01", 1, [](IOBuffer& b) { return !b.GetBool(); }},
        {"int with 3 bytes left", "\x01\x02\x03", 0, [](IOBuffer& b) { return b.GetInt() == 0; }},
        {"float with 1 byte left", "\x01\x02\x03\x04\x05", 4,
         [](IOBuffer& b) { return b.GetFloat() == 0.0f; }},
        {"string length cut", std::string("\x05\x00", 2), 0, nullString},
        {"string length 0", std::string("\x00\x00\x00\x00xyz", 7), 0, nullString},
        {"string length negative", std::string("\xFF\xFF\xFF\xFFxyz", 7), 0, nullString},
        {"string past the end",
         std::string("\x09\x00\x00\x00"
                     "abc\x00",
                     8),
         0, nullString},
        {"string length huge",
         std::string("\xFF\xFF\xFF\x7F"
                     "abc\x00",
                     8),
         0, nullString},
        {"string without its text", std::string("\x01\x00\x00\x00", 4), 0, nullString},
        {"position moved past the end", "abcd", 9, [](IOBuffer& b) { return b.GetInt() == 0; }},
        {"negative position", "abcd", -3, [](IOBuffer& b) { return b.GetByte() == 0; }},
    };
    for (const CorruptCase& c : cases)
    {
        IOBuffer buffer;
        Fill(buffer, c.bytes);
        buffer.mPosition = c.start;
        EXPECT_TRUE(c.readGivesEmpty(buffer)) << c.name;
        EXPECT_TRUE(buffer.Failed()) << c.name;
        // This holds for positions that started outside as well: both 9 and -3 end at 4 for the
        // four bytes of abcd.
        EXPECT_EQ(buffer.mPosition, buffer.mSize) << c.name;
        // Further reads stay failed and stay put.
        EXPECT_EQ(buffer.GetInt(), 0) << c.name;
        EXPECT_EQ(buffer.mPosition, buffer.mSize) << c.name;
    }
}

TEST(IOBufferTest, StringWithoutItsNulStopsAtTheStatedLength)
{
    IOBuffer buffer;
    // The literal is split after the length because a hex escape takes every hex digit that
    // follows, and a, b and c are hex digits. Length 3 covers abc without any NUL, so the position
    // ends at 4 + 3 = 7 with def unread.
    Fill(buffer, std::string("\x03\x00\x00\x00"
                             "abcdef",
                             10));
    String text = buffer.GetString();
    EXPECT_STREQ(text.c_str(), "abc");
    EXPECT_EQ(buffer.mPosition, 7);
    EXPECT_FALSE(buffer.Failed());

    // A NUL early inside the stated length ends the text; the position still moves by the length.
    Fill(buffer, std::string("\x05\x00\x00\x00"
                             "a\x00zz\x00"
                             "!",
                             10));
    EXPECT_STREQ(buffer.GetString().c_str(), "a");
    // Four bytes of length and five of text give 9, so only the exclamation mark is left unread.
    EXPECT_EQ(buffer.mPosition, 9);
}

TEST(IOBufferTest, GetBytesBeyondTheDataZeroFills)
{
    IOBuffer buffer;
    Fill(buffer, "xyz");
    buffer.mPosition = 1;
    // Five bytes are asked for with only y and z left, so three zeros follow them. The sixth dash
    // must survive, which shows that nothing is written beyond the requested count.
    char out[6] = {'-', '-', '-', '-', '-', '-'};
    buffer.GetBytes(out, 5);
    EXPECT_EQ(std::string(out, 6), std::string("yz\0\0\0-", 6));
    EXPECT_TRUE(buffer.Failed());
    EXPECT_EQ(buffer.mPosition, 3);

    // Going back to the start also clears the failed mark, so the same buffer can be read again.
    buffer.Rewind();
    EXPECT_FALSE(buffer.Failed());
}

struct TextCase
{
    const char* name;
    std::string bytes;
    std::vector<const char*> pieces; // nullptr marks the null String
};

// Calls the given reader once per expected piece on a single buffer, so each piece also depends on
// where the one before it stopped. The null at the end of a list is the normal end of the text,
// hence the check that the buffer has not failed.
void ExpectPieces(const TextCase& c, String (IOBuffer::*read)())
{
    IOBuffer buffer;
    Fill(buffer, c.bytes);
    for (const char* expected : c.pieces)
    {
        String piece = (buffer.*read)();
        if (expected == nullptr)
            EXPECT_TRUE(piece.IsNull()) << c.name << ": got \"" << piece.c_str() << "\"";
        else
        {
            EXPECT_FALSE(piece.IsNull()) << c.name << ": wanted \"" << expected << "\"";
            EXPECT_STREQ(piece.c_str(), expected) << c.name;
        }
    }
    EXPECT_FALSE(buffer.Failed()) << c.name;
}

TEST(IOBufferTest, ReadLineSplitsAtCrAndDropsLf)
{
    // Only CR ends a line. In the trailing CR LF case the LF is still unread after the first line,
    // so the next call finds a byte, drops it and returns an empty line before the null; two bare
    // CRs leave nothing behind and give just two lines. A NUL cuts the text, but reading goes on
    // to the CR, so cd is skipped and x comes next.
    const TextCase cases[] = {
        {"two lines", "a\r\nb", {"a", "b", nullptr}},
        {"trailing CR LF", "a\r\n", {"a", "", nullptr}},
        {"LF only", "a\nb", {"ab", nullptr}},
        {"empty lines", "\r\r", {"", "", nullptr}},
        {"empty buffer", "", {nullptr, nullptr}},
        {"LF anywhere", "\nk=\nv\r\n\n", {"k=v", "", nullptr}},
        {"NUL ends the text", std::string("ab\0cd\rx", 7), {"ab", "x", nullptr}},
    };
    for (const TextCase& c : cases)
        ExpectPieces(c, &IOBuffer::ReadLine);
}

TEST(IOBufferTest, ReadStatementCollapsesBlanksOutsideQuotes)
{
    // Leading blanks go and a run of blanks shrinks to one, but a single blank before the
    // semicolon stays. Inside quotes nothing is merged: blank, tab and two blanks become four
    // blanks. A quote of the other kind is plain text there, so the apostrophe in it's does not
    // open a string. The semicolon is consumed with its statement, so after the last one the next
    // read gives null and not an empty piece.
    const TextCase cases[] = {
        {"two statements", "  Move( 1,  2 ) ;sleep(5)", {"Move( 1, 2 ) ", "sleep(5)", nullptr}},
        {"double-quoted ;", "say(\"a; b\");x", {"say(\"a; b\")", "x", nullptr}},
        {"single-quoted ;", "c(';');", {"c(';')", nullptr}},
        {"single quote inside double", "t(\"it's;\");y", {"t(\"it's;\")", "y", nullptr}},
        {"blanks kept in quotes", "p(\"a \t  b\")", {"p(\"a    b\")", nullptr}},
        {"tabs become one blank", "a\t\t b;", {"a b", nullptr}},
        {"control and high bytes dropped", "\x80\x01go\x02\xFFne\r\n;", {"gone", nullptr}},
        {"unclosed quote runs to the end", "q(\";r;", {"q(\";r;", nullptr}},
        {"empty statements", ";;", {"", "", nullptr}},
    };
    for (const TextCase& c : cases)
        ExpectPieces(c, &IOBuffer::ReadStatement);
}

TEST(IOBufferTest, FilesLoadAndSaveWholeAndAtomically)
{
    TempFolder folder;
    IOBuffer buffer;
    EXPECT_FALSE(buffer.LoadFile("Profiles\\missing.dat", 1024));
    EXPECT_EQ(buffer.mSize, 0);
    EXPECT_EQ(buffer.mData, nullptr);

    folder.WriteText("Profiles/empty.dat", "");
    // An empty file counts as a failed load, the same as a missing one.
    EXPECT_FALSE(buffer.LoadFile("Profiles\\empty.dat", 1024));
    EXPECT_FALSE(buffer.SaveFile(nullptr));

    buffer.PutString("abc");
    // Saving must not move the position, so a caller can go on writing where it was.
    int position = buffer.mPosition;
    ASSERT_TRUE(buffer.SaveFile("Profiles\\Game.SAV"));
    EXPECT_EQ(buffer.mPosition, position);
    EXPECT_EQ(folder.ReadText("Profiles/Game.SAV"), std::string("\x04\x00\x00\x00"
                                                                "abc\x00",
                                                                8));

    // Names match without regard to case, and the old spelling is kept.
    IOBuffer other;
    ASSERT_TRUE(other.LoadFile("profiles\\game.sav", 1024));
    EXPECT_EQ(other.mSize, 8);
    EXPECT_EQ(other.mPosition, 0);
    EXPECT_STREQ(other.GetString().c_str(), "abc");
    // Reading the string left the position at 8, so the int is appended and the file grows to 12
    // bytes.
    other.PutInt(7);
    ASSERT_TRUE(other.SaveFile("PROFILES\\GAME.SAV"));
    EXPECT_TRUE(folder.Has("Profiles/Game.SAV"));
    // A second folder in capitals would mean that the save had followed the new spelling instead
    // of the existing file.
    EXPECT_FALSE(folder.Has("PROFILES"));
    EXPECT_EQ(folder.ReadText("Profiles/Game.SAV").size(), 12u);

    // A refused name fails and leaves the file alone.
    EXPECT_FALSE(other.SaveFile("..\\Game.SAV"));
    EXPECT_EQ(folder.ReadText("Profiles/Game.SAV").size(), 12u);
}

TEST(IOBufferTest, MakeFoldersCreatesTheFoldersOfAFilePath)
{
    TempFolder folder;
    // The last part of the path is taken as a file name, so only the folders before it are made.
    MakeFolders("Profiles\\Bob\\INFO.CFG");
    EXPECT_TRUE(folder.Has("Profiles/Bob"));
    EXPECT_FALSE(folder.Has("Profiles/Bob/INFO.CFG"));

    // A name without any separator is expected as a folder itself, and so is the last part before
    // a closing backslash.
    MakeFolders("cached");
    EXPECT_TRUE(std::filesystem::is_directory(folder.Real("cached")));
    MakeFolders("a\\b\\");
    EXPECT_TRUE(std::filesystem::is_directory(folder.Real("a/b")));
    // Existing folders are no failure, and a differently cased path reuses them.
    MakeFolders("PROFILES\\bob\\x");
    EXPECT_FALSE(folder.Has("PROFILES"));
    // FileExists answers true for a folder too, whatever the case of the path.
    EXPECT_TRUE(FileExists("profiles\\BOB"));
    EXPECT_FALSE(FileExists("Profiles\\Bob\\INFO.CFG"));
}

TEST(IOBufferTest, DeleteFolderRemovesTheTreeOnly)
{
    TempFolder folder;
    folder.WriteText("Profiles/Bob/INFO.CFG", "a=1\r\n");
    folder.WriteText("Profiles/Bob/saves/one.sav", "x");
    folder.WriteText("Profiles/Ann/INFO.CFG", "a=1\r\n");
    folder.WriteText("outside/keep.txt", "keep");
    // The link sits inside the tree to be deleted and points out of it, so a delete that followed
    // links would take keep.txt along.
    std::filesystem::create_directory_symlink(folder.Real("outside"), folder.Real("Profiles/Bob/link"));

    DeleteFolder("profiles\\bob\\");
    EXPECT_FALSE(folder.Has("Profiles/Bob"));
    EXPECT_TRUE(folder.Has("Profiles/Ann/INFO.CFG"));
    EXPECT_TRUE(folder.Has("outside/keep.txt"));

    // Refused are the empty and one-character names, the current and parent folder, bare drives
    // and roots, and paths that climb with two dots. The last one would lead to the real outside
    // folder, so keep.txt is at stake there.
    for (const char* refused :
         {"", "P", ".", "..", "C:", "C:\\", "c:/", "\\\\", "..\\outside", "Profiles\\..\\outside"})
    {
        DeleteFolder(refused);
        EXPECT_TRUE(folder.Has("Profiles/Ann/INFO.CFG")) << refused;
        EXPECT_TRUE(folder.Has("outside/keep.txt")) << refused;
    }
    // A folder that is itself a link goes without what it points to.
    std::filesystem::create_directory_symlink(folder.Real("outside"), folder.Real("Profiles/Eve"));
    DeleteFolder("Profiles\\Eve");
    EXPECT_TRUE(folder.Has("outside/keep.txt"));

    // A folder that does not exist and a path that names a file are both left without effect.
    DeleteFolder("Profiles\\Nobody");
    DeleteFolder("Profiles\\Ann\\INFO.CFG");
    EXPECT_TRUE(folder.Has("Profiles/Ann/INFO.CFG"));
}

} // namespace
