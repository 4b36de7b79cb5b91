/*
 * Checks the generated level tuning, puzzle records and XML files as plain text, without the
 * engine's parsers. The tuning is split into a key map and its values are compared from level to
 * level. The puzzle file is tested twice: first the fixed layout of its records, then a replay in
 * which ScrambleBoard runs the scramble each record describes, using the engine's Random seeded
 * from that record. The replay relies on the column positions and letter codes that the format
 * test checks. The XML files are searched for syntax they must not contain and for a few required
 * entries.
 */
#include "AssetTree.h"

#include "engine/base/Random.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>

namespace assets_test
{
namespace
{

// Splits at the first '=', so a=b=c gives key a with value b=c. A line without '=' is reported and
// left out of the map, and a repeated key keeps its last value. The crlf pointer goes straight to
// SplitCrLf.
std::map<std::string, std::string> ReadSettings(const std::string& text, bool* crlf)
{
    std::map<std::string, std::string> keys;
    for (const std::string& line : SplitCrLf(text, crlf))
    {
        const size_t eq = line.find('=');
        EXPECT_NE(eq, std::string::npos) << "not a key=value line: " << line;
        if (eq != std::string::npos)
            keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
}

TEST(GeneratedData, LevelTuningHasEveryKeyWithSaneValues)
{
    bool crlf = false;
    const auto keys = ReadSettings(AssetTree::Shared().ReadText("data\\gamedata.cfg"), &crlf);
    EXPECT_TRUE(crlf);
    // ASSERT rather than EXPECT, because keys.at() further down throws on a missing key.
    ASSERT_TRUE(keys.count("ScrambleCount"));
    ASSERT_TRUE(keys.count("ClassicMopplet::ExpertStartsAtLevel"));
    EXPECT_GE(std::atoi(keys.at("ClassicMopplet::ExpertStartsAtLevel").c_str()), 1);
    // Starting at zero lets level 1 pass the comparisons with a previous level that does not
    // exist.
    int lastClassic = 0, lastSpeedFill = 0;
    double lastIncrement = 0;
    for (int n = 1; n <= 10; ++n)
    {
        SCOPED_TRACE(n);
        const std::string s = std::to_string(n);
        for (const char* key :
             {"ClassicMopplet::BottleFill_", "ClassicMopplet::ChanceToLock_", "ClassicMopplet::AllowedLocks_",
              "SpeedMopplet::BottleFill_", "SpeedMopplet::SpeedIncrement_"})
            ASSERT_TRUE(keys.count(key + s)) << key << n;
        // The capacity gets a random -14..14 on top, so it must stay above that.
        const int classic = std::atoi(keys.at("ClassicMopplet::BottleFill_" + s).c_str());
        EXPECT_GE(classic, 15);
        EXPECT_GE(classic, lastClassic) << "levels grow harder";
        lastClassic = classic;
        const int speedFill = std::atoi(keys.at("SpeedMopplet::BottleFill_" + s).c_str());
        EXPECT_GE(speedFill, lastSpeedFill);
        lastSpeedFill = speedFill;
        const std::string inc = keys.at("SpeedMopplet::SpeedIncrement_" + s);
        // Counts from the dot to the end, the dot included: 0.050000 has 8 characters with the dot
        // at 1, and 8 - 1 = 7.
        EXPECT_EQ(inc.size() - inc.find('.'), 7u) << "floats written with six decimals: " << inc;
        const double increment = std::atof(inc.c_str());
        // The speed must rise strictly, while the fill values above may repeat from one level to
        // the next.
        EXPECT_GT(increment, lastIncrement);
        lastIncrement = increment;
        const int chance = std::atoi(keys.at("ClassicMopplet::ChanceToLock_" + s).c_str());
        EXPECT_GE(chance, 0);
        EXPECT_LE(chance, 100);
    }
    EXPECT_EQ(keys.at("ClassicMopplet::ChanceToLock_1"), "0") << "the first level starts gentle";
}

// A record is three digits, a separator, two digits, a separator, then six rows of six cells, each
// followed by one more character. That makes 7 + 6 * 7 = 49, so the last row also has a trailing
// character.
TEST(GeneratedData, PuzzlesFollowTheRecordFormat)
{
    bool crlf = false;
    const auto lines = SplitCrLf(AssetTree::Shared().ReadText("data\\rarudus.txt"), &crlf);
    EXPECT_TRUE(crlf);
    ASSERT_EQ(lines.size(), 100u);
    int lastMoves = 0, lastLevelMoves = 0;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const std::string& l = lines[i];
        SCOPED_TRACE("puzzle " + std::to_string(i) + ": " + l);
        ASSERT_EQ(l.size(), 49u);
        for (int p : {0, 1, 2, 4, 5})
            EXPECT_TRUE(l[p] >= '0' && l[p] <= '9');
        const int moves = std::atoi(l.substr(4, 2).c_str());
        EXPECT_GE(moves, 1) << "a puzzle with no moves starts solved";
        // Only records 0, 5, 10 and so on up to 95 are compared, so the move count may rise and
        // fall inside a group of five.
        if (i % 5 == 0)
        {
            EXPECT_GE(moves, lastLevelMoves) << "rising difficulty";
            lastLevelMoves = moves;
        }
        lastMoves = moves;
        char grid[6][6];
        // Indexed [y][x] here, whereas ScrambleBoard uses [x][y].
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x)
                grid[y][x] = l[7 + y * 7 + x];
        bool partOf[6][6] = {};
        std::set<int> fatRows, fatCols;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x)
            {
                const char c = grid[y][x];
                // A letter from A to H is the top left cell of a 2x2 piece, and its other three
                // cells carry the letter eight places on: C at the anchor needs K to the right,
                // below and diagonally.
                if (c >= 'A' && c <= 'H')
                {
                    // An anchor in the last row or column has no room for its partners. Stopping
                    // here also keeps the x + 1 and y + 1 reads inside the grid.
                    ASSERT_LT(x, 5);
                    ASSERT_LT(y, 5);
                    const char partner = static_cast<char>('I' + (c - 'A'));
                    EXPECT_EQ(grid[y][x + 1], partner);
                    EXPECT_EQ(grid[y + 1][x], partner);
                    EXPECT_EQ(grid[y + 1][x + 1], partner);
                    // d counts through the four cells: d / 2 is the row step and d % 2 the column
                    // step, giving (0,0), (0,1), (1,0), (1,1).
                    for (int d = 0; d < 4; ++d)
                    {
                        EXPECT_FALSE(partOf[y + d / 2][x + d % 2]) << "fat pieces overlap";
                        partOf[y + d / 2][x + d % 2] = true;
                    }
                    // insert().second is false for a row already taken. An anchor in row 2 claims
                    // rows 2 and 3, so a puzzle has room for three fat pieces at most.
                    EXPECT_TRUE(fatRows.insert(y).second && fatRows.insert(y + 1).second)
                        << "two fat pieces share a row";
                    EXPECT_TRUE(fatCols.insert(x).second && fatCols.insert(x + 1).second)
                        << "two fat pieces share a column";
                }
                else if (c >= 'I' && c <= 'P')
                    continue; // checked from its anchor
                else
                    EXPECT_TRUE(c >= '0' && c <= '7') << "cell " << c;
            }
        // Needs a second pass, since partOf is complete only after all anchors have been visited.
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x)
                if (grid[y][x] >= 'I' && grid[y][x] <= 'P')
                {
                    EXPECT_TRUE(partOf[y][x]) << "partner without anchor at " << x << "," << y;
                }
    }
    (void)lastMoves;
}

// The board's scramble as the game runs it: row and column steps that carry a fat piece's other
// line along, and an extra step whenever a fat anchor is left on the last row or column.
struct ScrambleBoard
{
    // offX and offY lead from a part cell to its anchor and are 0 or -1. They stay 0 on anchors
    // and ordinary cells.
    struct Cell
    {
        int color = 0;
        bool anchor = false, part = false;
        int offX = 0, offY = 0;
    };
    Cell grid[6][6]; // [x][y]

    // Expects the record without its seven leading characters, so cell (x, y) is at y * 7 + x.
    // Digits, anchors and partners map to the same colors 0 to 7: '2', 'C' and 'K' all become 2.
    explicit ScrambleBoard(const std::string& layout)
    {
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x)
            {
                const char c = layout[static_cast<size_t>(y * 7 + x)];
                grid[x][y].color = c < 'A' ? c - '0' : (c <= 'H' ? c - 'A' : c - 'I');
            }
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x)
                if (layout[static_cast<size_t>(y * 7 + x)] >= 'A' &&
                    layout[static_cast<size_t>(y * 7 + x)] <= 'H')
                {
                    grid[x][y].anchor = true;
                    // Replaces the whole cell, so the color read in the first pass is passed back
                    // in.
                    grid[x + 1][y] = {grid[x + 1][y].color, false, true, -1, 0};
                    grid[x][y + 1] = {grid[x][y + 1].color, false, true, 0, -1};
                    grid[x + 1][y + 1] = {grid[x + 1][y + 1].color, false, true, -1, -1};
                }
    }
    // Moves a line one cell towards index 0 and wraps the first cell round to the end. Cells move
    // whole, so the flags and offsets travel with the color.
    void Rotate(bool row, int line)
    {
        if (row)
        {
            const Cell first = grid[0][line];
            for (int x = 0; x < 5; ++x)
                grid[x][line] = grid[x + 1][line];
            grid[5][line] = first;
        }
        else
        {
            const Cell first = grid[line][0];
            for (int y = 0; y < 5; ++y)
                grid[line][y] = grid[line][y + 1];
            grid[line][5] = first;
        }
    }
    // Moves a line and, if a fat piece lies across it, the neighbouring line that holds the
    // piece's other half. An anchor means the other half is in line + 1; a part whose offset
    // across the line is -1 means line - 1. A part beside its anchor in the same line gives 0 and
    // the scan goes on. The carry is worked out before the first Rotate, which changes the cells.
    void Step(bool row, int line)
    {
        int carry = 0;
        for (int i = 0; i < 6 && !carry; ++i)
        {
            const Cell& c = row ? grid[i][line] : grid[line][i];
            carry = c.anchor ? 1 : (c.part && (row ? c.offY : c.offX) == -1 ? -1 : 0);
        }
        Rotate(row, line);
        if (carry)
        {
            ASSERT_TRUE(line + carry >= 0 && line + carry < 6);
            Rotate(row, line + carry);
        }
    }
    bool AnchorOnEdge() const
    {
        for (int i = 0; i < 6; ++i)
            if (grid[5][i].anchor || grid[i][5].anchor)
                return true;
        return false;
    }
    // Checks both directions: a part must lead back to an anchor, and an anchor must have its
    // three parts. The range tests come first in each condition, so short-circuiting keeps the
    // reads inside the grid.
    bool FatPiecesWhole() const
    {
        for (int x = 0; x < 6; ++x)
            for (int y = 0; y < 6; ++y)
            {
                const Cell& c = grid[x][y];
                if (c.part && (x + c.offX < 0 || y + c.offY < 0 || !grid[x + c.offX][y + c.offY].anchor))
                    return false;
                if (c.anchor && (x > 4 || y > 4 || !grid[x + 1][y].part || !grid[x][y + 1].part ||
                                 !grid[x + 1][y + 1].part))
                    return false;
            }
        return true;
    }
};

TEST(GeneratedData, EveryPuzzleScramblesAwayFromItsTargetAndKeepsFatPiecesWhole)
{
    const auto lines = SplitCrLf(AssetTree::Shared().ReadText("data\\rarudus.txt"), nullptr);
    ASSERT_EQ(lines.size(), 100u);
    for (const std::string& l : lines)
    {
        SCOPED_TRACE(l);
        ASSERT_EQ(l.size(), 49u);
        const std::string layout = l.substr(7);
        ScrambleBoard board(layout);
        Random rng(std::atoi(l.substr(0, 3).c_str()));
        const int moves = std::atoi(l.substr(4, 2).c_str());
        for (int m = 0; m < moves; ++m)
        {
            // The order of the draws is part of the result: they are taken left to right as a, b,
            // d, n, and all four are used up even though a move needs only one of a and b. The + 1
            // keeps a draw of zero from making an empty move.
            const int a = rng.Get(6), b = rng.Get(6), d = rng.Get(2), n = rng.Get(12) + 1;
            for (int s = 0; s < n; ++s)
            {
                board.Step(d == 0, d == 0 ? b : a);
                // An anchor at index 5 has its partner wrapped round to 0. One more step brings it
                // to 4 and the piece is together again; the limit of six, a full turn of the line,
                // keeps the loop finite.
                for (int extra = 0; board.AnchorOnEdge() && extra < 6; ++extra)
                    board.Step(d == 0, d == 0 ? b : a);
                ASSERT_FALSE(board.AnchorOnEdge());
                ASSERT_TRUE(board.FatPiecesWhole()) << "after move " << m;
            }
        }
        // A scramble can undo itself: six steps on a line without a fat piece bring it back to
        // where it began. Only colors are compared, using the same mapping as the constructor.
        bool differs = false;
        for (int x = 0; x < 6; ++x)
            for (int y = 0; y < 6; ++y)
            {
                const char c = layout[static_cast<size_t>(y * 7 + x)];
                differs |= board.grid[x][y].color != (c < 'A' ? c - '0' : (c <= 'H' ? c - 'A' : c - 'I'));
            }
        EXPECT_TRUE(differs) << "the scrambled start equals the target";
    }
}

TEST(GeneratedData, XmlFilesKeepToTheReadersSyntax)
{
    const AssetTree& tree = AssetTree::Shared();
    for (const char* name : {"properties\\partner.xml", "data\\devices.xml"})
    {
        SCOPED_TRACE(name);
        bool crlf = false;
        const std::string text = tree.ReadText(name);
        for (const std::string& line : SplitCrLf(text, &crlf))
        {
            EXPECT_EQ(line.find("<?"), std::string::npos);
            EXPECT_EQ(line.find("<!--"), std::string::npos);
            EXPECT_EQ(line.find("/>"), std::string::npos);
            EXPECT_EQ(line.find('&'), std::string::npos);
            EXPECT_EQ(line.find('\t'), std::string::npos);
        }
        EXPECT_TRUE(crlf);
    }
    const std::string partner = tree.ReadText("properties\\partner.xml");
    // The closing < is part of the search, so the value must end there and true cannot match a
    // longer word.
    for (const char* entry :
         {"id=\"DefaultWindowed\">true<", "id=\"DontUpdate\">true<", "id=\"Title\">Mopplet Prime<"})
        EXPECT_NE(partner.find(entry), std::string::npos) << entry;
    EXPECT_EQ(partner.rfind("<Properties>", 0), 0u);

    // Mesa's software rasteriser must not be pushed into safe mode.
    const std::string devices = tree.ReadText("data\\devices.xml");
    const size_t card = devices.find("<CARD name=\"llvmpipe\">");
    ASSERT_NE(card, std::string::npos);
    // Cuts out the text up to the first closing tag after this card, so a flag on another card
    // cannot affect the result.
    const std::string entry = devices.substr(card, devices.find("</CARD>", card) - card);
    EXPECT_EQ(entry.find("<FORCESAFEMODE>true"), std::string::npos);
}

} // namespace
} // namespace assets_test
