// The puzzle file's reader over the generated file and damaged copies of it: what it takes, the first
// bad line and its reason, the file missing, and the player's message.
#include "game/screens/PuzzleFile.h"
#include "engine/files/IOBuffer.h"
#include "support/GameTree.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// Gives the generated puzzle lines without their line ends, so a test can damage single characters
// and put back whatever ends it needs.
std::vector<std::string> GeneratedLines()
{
    // Binary mode keeps the carriage returns as stored on every platform; the loop below strips
    // them itself.
    std::ifstream in(testing_support::GeneratedTreePath() + "/data/rarudus.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(text, line, '\n'))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The end is added after the last line too, and no lines at all give an empty text.
std::string Join(const std::vector<std::string>& lines, const char* end)
{
    std::string out;
    for (const std::string& l : lines)
        out += l + end;
    return out;
}

bool Read(const std::string& text, PuzzleRecords& records, PuzzleFileFault& fault)
{
    IOBuffer buffer;
    // The length is passed explicitly, because the "NUL inside" case needs the text after the NUL
    // to reach the reader.
    buffer.SetData(text.data(), static_cast<int>(text.size()));
    return ReadPuzzles(buffer, records, fault);
}

TEST(PuzzleFile, TheGeneratedFileIsTakenWithAnyLineEnds)
{
    const auto lines = GeneratedLines();
    ASSERT_EQ(lines.size(), 100u);
    // The generated lines have 49 characters. The reader takes 48 as well, so dropping the last
    // one must do no harm.
    std::vector<std::string> short48 = lines;
    for (auto& l : short48)
        l.pop_back();
    std::vector<std::string> longer = lines;
    longer.push_back("garbage after the hundredth line");
    const std::string texts[] = {Join(lines, "\r\n"), Join(lines, "\r"), Join(lines, "\n\r\n"),
                                 Join(short48, "\r\n"), Join(longer, "\r\n")};
    for (const std::string& text : texts)
    {
        PuzzleRecords records = {};
        PuzzleFileFault fault;
        ASSERT_TRUE(Read(text, records, fault)) << fault.mLine << " " << fault.mReason.c_str();
        // Only the record's own length is compared, so a record of 48 characters still matches its
        // 49-character source line.
        for (int i = 0; i < kPuzzleCount; ++i)
            EXPECT_EQ(lines[i].substr(0, std::string(records[i]).size()), records[i]);
        EXPECT_EQ(PuzzleSeed(records[0]), std::stoi(lines[0].substr(0, 3)));
        EXPECT_EQ(PuzzleMoves(records[99]), std::stoi(lines[99].substr(4, 2)));
    }
}

TEST(PuzzleFile, TheFirstBadLineIsNamedWithItsReason)
{
    const auto lines = GeneratedLines();
    ASSERT_EQ(lines.size(), 100u);
    struct Case
    {
        const char* what;
        std::function<void(std::vector<std::string>&)> damage;
        int line;
        const char* reason;
    };
    // Layout rows are 7 characters apart: x 1, y 1 lies 8 characters past the layout's start.
    const auto cell = [](std::vector<std::string>& l, int line, int x, int y, char c)
    { l[static_cast<size_t>(line)][static_cast<size_t>(kPuzzleLayoutOffset + 7 * y + x)] = c; };
    const Case cases[] = {
        {"short", [](auto& l) { l.resize(99); }, 100, "ends"},
        {"empty", [](auto& l) { l.clear(); }, 1, "ends"},
        {"blank line", [](auto& l) { l[1] = ""; }, 2, "48 or 49"},
        {"50 characters", [](auto& l) { l[6] += "x"; }, 7, "48 or 49"},
        {"47 characters", [](auto& l) { l[6].resize(47); }, 7, "48 or 49"},
        {"NUL inside", [](auto& l) { l[8][20] = '\0'; }, 9, "48 or 49"},
        {"seed", [](auto& l) { l[2][1] = 'a'; }, 3, "seed"},
        {"move count", [](auto& l) { l[3][4] = '-'; }, 4, "move count"},
        {"rainbow", [&](auto& l) { cell(l, 4, 2, 2, '8'); }, 5, "above 7"},
        {"rainbow part", [&](auto& l) { cell(l, 5, 0, 0, 'Q'); }, 6, "above 7"},
        {"foreign character", [&](auto& l) { cell(l, 10, 3, 1, 'z'); }, 11, "outside"},
        {"fat in the last column", [&](auto& l) { cell(l, 11, 5, 0, 'B'); }, 12, "last row or column"},
        {"fat pieces overlap",
         [&](auto& l)
         {
             // The piece at 0,0 also covers the cell diagonally below it, where the second one
             // starts.
             cell(l, 12, 0, 0, 'A');
             cell(l, 12, 1, 1, 'A');
         },
         13, "overlap"},
        {"two faults", [](auto& l) { l[40] = l[30] = "x"; }, 31, "48 or 49"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<std::string> damaged = lines;
        c.damage(damaged);
        PuzzleRecords records = {};
        PuzzleFileFault fault;
        EXPECT_FALSE(Read(Join(damaged, "\r\n"), records, fault));
        EXPECT_EQ(fault.mLine, c.line);
        // The reason is matched by a fragment, while the player's message below is compared whole
        // and carries just the line number.
        EXPECT_TRUE(fault.mReason.Contains(c.reason)) << fault.mReason.c_str();
        EXPECT_EQ(fault.Message(),
                  FormatString("The puzzle file data\\rarudus.txt is damaged at line %d.", c.line));
    }
}

TEST(PuzzleFile, AMissingFileIsRefusedAndNamed)
{
    testing_support::TempFolder folder;
    PuzzleRecords records = {};
    PuzzleFileFault fault;
    EXPECT_FALSE(ReadPuzzleFile(records, fault));
    EXPECT_EQ(fault.mLine, 0);
    EXPECT_EQ(fault.Message(), "The puzzle file data\\rarudus.txt could not be read.");
    // Present, it is read from the program folder.
    const auto lines = GeneratedLines();
    folder.WriteText("data/rarudus.txt", Join(lines, "\r\n"));
    EXPECT_TRUE(ReadPuzzleFile(records, fault));
    // The whole line is compared here, so the 49th character must be kept in the record.
    EXPECT_STREQ(records[42], lines[42].c_str());
}

} // namespace
