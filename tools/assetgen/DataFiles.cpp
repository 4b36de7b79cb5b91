#include "tools/assetgen/DataFiles.h"

#include "tools/assetgen/PuzzleScramble.h"
#include "tools/assetgen/Rng.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace assetgen
{

namespace
{
void Line(std::string& out, const std::string& text)
{
    out += text + "\r\n";
}

std::string Format(const char* fmt, int n, double v)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, fmt, n, v);
    return buf;
}
} // namespace

std::string DataFiles::GameData()
{
    std::string out;
    Line(out, "ScrambleCount=3");
    Line(out, "ClassicMopplet::ExpertStartsAtLevel=4");
    for (int n = 1; n <= 10; ++n)
    {
        // Classic: a bigger bottle to fill, more locks and a higher lock chance as the rows go up.
        char buf[160];
        std::snprintf(buf, sizeof buf, "ClassicMopplet::BottleFill_%d=%d", n, 60 + 15 * (n - 1));
        Line(out, buf);
        std::snprintf(buf, sizeof buf, "ClassicMopplet::ChanceToLock_%d=%d", n, n == 1 ? 0 : 2 + 2 * (n - 2));
        Line(out, buf);
        std::snprintf(buf, sizeof buf, "ClassicMopplet::AllowedLocks_%d=%d", n,
                      n == 1 ? 0 : std::min(8, n - 1));
        Line(out, buf);
        // Speed: more to fill and a timer bar that grows faster.
        std::snprintf(buf, sizeof buf, "SpeedMopplet::BottleFill_%d=%d", n, 50 + 12 * (n - 1));
        Line(out, buf);
        Line(out, Format("SpeedMopplet::SpeedIncrement_%d=%f", n, 0.0004 + 0.00012 * (n - 1)));
    }
    return out;
}

std::string DataFiles::Puzzles()
{
    // Rising difficulty: more colours, fewer repeats, fat pieces from the fifth level on, and more
    // scramble moves. Fat pieces never share a row or a column, so a row or column step can always
    // carry its fat neighbour along.
    std::string out;
    Rng rng("data\\rarudus.txt");
    for (int i = 0; i < 100; ++i)
    {
        const int level = i / 5; // 0..19
        const int colours = std::min(8, 2 + level / 2);
        const int moves = std::min(99, 2 + level * 2 + (i % 5));
        const int fats = level < 4 ? 0 : (level < 10 ? 1 : (level < 15 ? 2 : 3));
        std::array<std::array<char, 6>, 6> cell{};
        // Colours in a shuffled order, so puzzles do not all start from red.
        std::array<int, 8> palette = {0, 1, 2, 3, 4, 5, 6, 7};
        for (int k = 7; k > 0; --k)
            std::swap(palette[k], palette[rng.Below(k + 1)]);
        // Plain cells: early levels are big shapes of two colours, then blocks, then patchwork.
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x)
            {
                int c;
                if (level < 2)
                {
                    const int ring = std::min(std::min(x, y), std::min(5 - x, 5 - y));
                    const bool shapes[5] = {(x / 3 + y / 3) % 2 == 1, ring >= 1 && ring < 2, x + y >= 6,
                                            (x / 2 + y / 3) % 2 == 1, x == 2 || x == 3 || y == 2 || y == 3};
                    c = shapes[i % 5] ? 1 : 0;
                }
                else if (level < 6)
                    c = rng.Below(4) == 0 ? rng.Below(colours) : (x / 2 + 2 * (y / 2)) % colours;
                else
                    c = rng.Below(colours);
                cell[y][x] = static_cast<char>('0' + palette[c]);
            }
        // Fat pieces on disjoint row pairs and column pairs.
        std::array<int, 3> rows = {0, 2, 4}, cols = {0, 2, 4};
        for (int k = 2; k > 0; --k)
        {
            std::swap(rows[k], rows[rng.Below(k + 1)]);
            std::swap(cols[k], cols[rng.Below(k + 1)]);
        }
        for (int f = 0; f < fats; ++f)
        {
            const int ay = rows[f], ax = cols[f];
            const int colour = palette[rng.Below(colours)];
            cell[ay][ax] = static_cast<char>('A' + colour);
            cell[ay][ax + 1] = static_cast<char>('I' + colour);
            cell[ay + 1][ax] = static_cast<char>('I' + colour);
            cell[ay + 1][ax + 1] = static_cast<char>('I' + colour);
        }
        // Make sure no row and no column is a single colour, so every step changes the board.
        for (int y = 0; y < 6; ++y)
        {
            bool same = true;
            for (int x = 1; x < 6; ++x)
                same = same && cell[y][x] == cell[y][0];
            if (same)
                for (int x = 0; x < 6; ++x)
                    if (cell[y][x] >= '0' && cell[y][x] <= '7')
                    {
                        cell[y][x] =
                            static_cast<char>('0' + palette[(cell[y][x] == '0' + palette[0]) ? 1 : 0]);
                        break;
                    }
        }
        std::string layout;
        for (int y = 0; y < 6; ++y)
        {
            layout.append(cell[y].begin(), cell[y].end());
            layout += y < 5 ? '/' : '.';
        }
        // Keep the first seed whose scramble the game will show as a real puzzle.
        int seed = rng.Below(1000);
        for (int tries = 0; tries < 1000 && !PuzzleScramble::IsGood(layout, seed, moves); ++tries)
            seed = (seed + 1) % 1000;
        if (!PuzzleScramble::IsGood(layout, seed, moves))
            std::fprintf(stderr, "assetgen: puzzle %d has no seed that scrambles it well\n", i);
        char head[16];
        std::snprintf(head, sizeof head, "%03d %02d ", seed, moves);
        const std::string line = head + layout;
        Line(out, line);
    }
    return out;
}

std::string DataFiles::PartnerProperties()
{
    std::string out;
    Line(out, "<Properties>");
    Line(out, "<Property id=\"DefaultWindowed\">true</Property>");
    // No update service address is configured; the manual check in the options stays.
    Line(out, "<Property id=\"DontUpdate\">true</Property>");
    Line(out, "<Property id=\"Title\">Mopplet Prime</Property>");
    Line(out, "</Properties>");
    return out;
}

std::string DataFiles::Devices()
{
    std::string out;
    // Mesa's software rasteriser draws everything the game needs: windowed, 32 bits, hardware mode.
    // The device's description is Mesa's renderer string, so the usual ones are listed whole.
    const char* const kSoftware[] = {"llvmpipe", "llvmpipe (LLVM 15.0.6, 256 bits)",
                                     "llvmpipe (LLVM 15.0.6, 128 bits)", "softpipe", "Software Rasterizer"};
    for (const char* name : kSoftware)
    {
        Line(out, std::string("<CARD name=\"") + name + "\">");
        Line(out, "<DEFAULTRESOLUTION>800x600</DEFAULTRESOLUTION>");
        Line(out, "<DEFAULTCOLORDEPTH>32</DEFAULTCOLORDEPTH>");
        Line(out, "<DEFAULTFULLSCREEN>false</DEFAULTFULLSCREEN>");
        Line(out, "<FORCESAFEMODE>false</FORCESAFEMODE>");
        Line(out, "</CARD>");
    }
    // Cards with too little memory for the texture atlas start in safe mode.
    const char* const kOld[] = {"Generic VGA", "Legacy 2D Adapter"};
    for (const char* name : kOld)
    {
        Line(out, std::string("<CARD name=\"") + name + "\">");
        Line(out, "<DEFAULTCOLORDEPTH>16</DEFAULTCOLORDEPTH>");
        Line(out, "<FORCESAFEMODE>true</FORCESAFEMODE>");
        Line(out, "</CARD>");
    }
    return out;
}

std::string DataFiles::Jukebox(const std::string& moduleName,
                               const std::vector<std::pair<std::string, int>>& songs)
{
    std::string out;
    Line(out, "<BASE>16</BASE>");
    Line(out, "<SONGFILE>" + moduleName + "</SONGFILE>");
    for (const auto& [name, order] : songs)
    {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%X", order);
        Line(out, "<SONG>");
        Line(out, "<NAME>" + name + "</NAME>");
        Line(out, std::string("<HEX>") + hex + "</HEX>");
        Line(out, "</SONG>");
    }
    return out;
}

} // namespace assetgen
