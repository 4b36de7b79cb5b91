/*
 * Holds the generated music to what the jukebox file says of it. The test reads the jukebox text,
 * parses the XM module named there into an order table and unpacked pattern cells, and collects
 * the start order of each named song. Sorted, those starts are the only thing that marks where one
 * song stops and the next begins, so the names, the starts and the module must agree before the
 * cells are examined. The later steps index straight into the parsed module, which is why a failed
 * parse ends the test.
 */
#include "AssetTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>

namespace assets_test
{
namespace
{

// The fields stand in the order their bytes come in the file. A packed cell may leave some out,
// and those keep their zero.
struct XmCell
{
    int note = 0, instrument = 0, volume = 0, effect = 0, param = 0;
};

// The parts of an XM module the songs rely on: the order table and every pattern's cells.
struct Xm
{
    int channels = 0;
    // Each entry is an index into patterns, while a song's position is an index into this table,
    // so reaching a song's rows takes two lookups.
    std::vector<int> orders;
    std::vector<std::vector<std::vector<XmCell>>> patterns; // pattern, row, channel
};

// Appends to xm as it reads, so the caller passes an empty one and ignores it when the result is
// false.
bool ParseXm(const std::vector<uint8_t>& b, Xm& xm)
{
    // Little-endian, low byte first: 0x40 0x01 gives 320. Neither reader checks bounds, so size
    // tests come before them.
    auto u16 = [&](size_t o) { return b[o] | (b[o + 1] << 8); };
    auto u32 = [&](size_t o) { return static_cast<size_t>(u16(o) | (u16(o + 2) << 16)); };
    // 336 is offset 80, where the order table starts, plus its full 256 entries. The size test
    // stands first because b[37] relies on it.
    if (b.size() < 336 || std::string(b.begin(), b.begin() + 17) != "Extended Module: " || b[37] != 0x1A)
        return false;
    const size_t headerSize = u32(60);
    const int length = u16(64);
    xm.channels = u16(68);
    const int patterns = u16(70);
    for (int i = 0; i < length; ++i)
        xm.orders.push_back(b[80 + static_cast<size_t>(i)]);
    // The header size is counted from its own field at offset 60: a value of 276 puts the first
    // pattern at 336.
    size_t at = 60 + headerSize;
    for (int p = 0; p < patterns; ++p)
    {
        if (at + 9 > b.size())
            return false;
        const size_t plen = u32(at);
        const int rows = u16(at + 5);
        const size_t packed = static_cast<size_t>(u16(at + 7));
        // Cells start where the pattern's own header length says, so a header longer than the 9
        // bytes read here is skipped whole.
        size_t d = at + plen;
        const size_t end = d + packed;
        if (end > b.size())
            return false;
        std::vector<std::vector<XmCell>> grid(static_cast<size_t>(rows),
                                              std::vector<XmCell>(static_cast<size_t>(xm.channels)));
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < xm.channels; ++c)
            {
                if (d >= end)
                    return false;
                XmCell& cell = grid[static_cast<size_t>(r)][static_cast<size_t>(c)];
                int* fields[5] = {&cell.note, &cell.instrument, &cell.volume, &cell.effect, &cell.param};
                // With the high bit set, the low five bits tell which fields follow: 0x83 is
                // followed by a note and an instrument, and 0x80 alone is an empty cell. Without
                // it the byte is already the note, so d has not moved and all five fields are
                // read.
                const uint8_t first = b[d];
                if (first & 0x80)
                {
                    ++d;
                    for (int f = 0; f < 5; ++f)
                        if (first & (1 << f))
                            *fields[f] = b[d++];
                }
                else
                    for (int f = 0; f < 5; ++f)
                        *fields[f] = b[d++];
            }
        // The cells must use up the packed data exactly; otherwise the row or channel count does
        // not fit it.
        if (d != end)
            return false;
        xm.patterns.push_back(std::move(grid));
        at = end;
    }
    return true;
}

const char* const kSongs[] = {"Loading Theme", "Main Menu Theme", "Classic Theme",   "Speed Theme",
                              "Zen Theme",     "Rarudu Theme",    "Game Over Theme", "High Score Theme",
                              "Trophy Room",   "Mopplet Dance"};

// Gives an empty string when either mark is missing, the same as for an empty element. Matching is
// exact, including case.
std::string Between(const std::string& text, const std::string& open, const std::string& close,
                    size_t from = 0)
{
    const size_t a = text.find(open, from);
    if (a == std::string::npos)
        return {};
    const size_t b = text.find(close, a + open.size());
    return b == std::string::npos ? std::string() : text.substr(a + open.size(), b - a - open.size());
}

TEST(GeneratedMusic, JukeboxNamesEverySongAtItsOwnOrderAndEachLoopsToIt)
{
    const AssetTree& tree = AssetTree::Shared();
    const std::string jukebox = tree.ReadText("music\\jukebox.xml");
    EXPECT_EQ(Between(jukebox, "<BASE>", "</BASE>"), "16");
    const std::string songFile = Between(jukebox, "<SONGFILE>", "</SONGFILE>");
    Xm xm;
    ASSERT_TRUE(ParseXm(tree.Read(songFile), xm)) << songFile;

    std::map<std::string, int> positions;
    // The closing bracket in the mark keeps SONGFILE from being taken for a song.
    for (size_t at = jukebox.find("<SONG>"); at != std::string::npos; at = jukebox.find("<SONG>", at + 1))
    {
        const std::string body = Between(jukebox, "<SONG>", "</SONG>", at);
        const std::string hex = Between(body, "<HEX>", "</HEX>");
        ASSERT_FALSE(hex.empty());
        // strtol would accept blanks, a sign or a 0x prefix and stop quietly at a bad character,
        // so each character is checked first.
        for (char c : hex)
            EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))
                << "HEX holds only the number: " << hex;
        positions[Between(body, "<NAME>", "</NAME>")] =
            static_cast<int>(std::strtol(hex.c_str(), nullptr, 16));
    }
    ASSERT_EQ(positions.size(), std::size(kSongs));
    std::vector<int> starts;
    for (const char* song : kSongs)
    {
        ASSERT_TRUE(positions.count(song)) << song;
        starts.push_back(positions[song]);
    }
    // Sorting puts equal starts side by side for adjacent_find and is what upper_bound needs
    // further down.
    std::sort(starts.begin(), starts.end());
    EXPECT_EQ(std::adjacent_find(starts.begin(), starts.end()), starts.end())
        << "every song has its own order";

    for (const char* song : kSongs)
    {
        SCOPED_TRACE(song);
        const int first = positions[song];
        ASSERT_LT(first, static_cast<int>(xm.orders.size()));
        // Row 0 sets speed, tempo and global volume.
        const auto& row0 = xm.patterns.at(static_cast<size_t>(xm.orders[static_cast<size_t>(first)]))[0];
        bool speed = false, tempo = false, global = false;
        for (const XmCell& c : row0)
        {
            // Effect 0x0F has two meanings: 0x06 sets the speed, 0x7D the tempo. One cell can't do
            // both, so the row needs two.
            speed |= c.effect == 0x0F && c.param > 0 && c.param < 0x20;
            tempo |= c.effect == 0x0F && c.param >= 0x20;
            global |= c.effect == 0x10 && c.param > 0;
        }
        EXPECT_TRUE(speed && tempo && global);
        // Walking the orders from the song's start reaches a jump back to that start before any other song.
        auto next = std::upper_bound(starts.begin(), starts.end(), first);
        // With starts 0, 4 and 9, the song at 4 owns orders 4 to 8; the last song runs to the end
        // of the table.
        const int end = next == starts.end() ? static_cast<int>(xm.orders.size()) : *next;
        bool loops = false;
        for (int o = first; o < end && !loops; ++o)
            for (const auto& row : xm.patterns.at(static_cast<size_t>(xm.orders[static_cast<size_t>(o)])))
                for (const XmCell& c : row)
                {
                    if (c.effect == 0x0B)
                    {
                        EXPECT_EQ(c.param, first);
                        EXPECT_EQ(o, end - 1) << "the jump ends the song";
                        loops = true;
                    }
                }
        EXPECT_TRUE(loops);
        int notes = 0;
        for (int o = first; o < end; ++o)
            for (const auto& row : xm.patterns.at(static_cast<size_t>(xm.orders[static_cast<size_t>(o)])))
                for (const XmCell& c : row)
                    notes += c.note > 0 && c.note < 97;
        EXPECT_GT(notes, 32) << "not silent";
    }
}

} // namespace
} // namespace assets_test
