/*
 * Replays a seeded scramble of a six by six board and reports whether the result can serve as a
 * puzzle start. Run reads the layout into a grid, checks its fat pieces, then draws a line, a
 * direction and a step count per move and lets Step turn the line. After a step it first slides
 * fat pieces off the edge and then checks that they are whole, since a piece halfway through the
 * wrap is briefly split. The replay stops at the first failure.
 */
#include "tools/assetgen/PuzzleScramble.h"

#include <array>
#include <cstdint>

namespace assetgen
{

namespace
{
// The engine's generator: additive lagged Fibonacci over 55 words of 30 bits. It must match the
// game's bit for bit, or the stored seeds would scramble differently there.
class GameRandom
{
public:
    explicit GameRandom(int seed)
    {
        mState[0] = static_cast<uint32_t>(seed) & kMask;
        mState[1] = 1;
        // The remaining words continue as a Fibonacci sequence cut to 30 bits: seed 5 gives 5, 1,
        // 6, 7, 13 and so on.
        for (int i = 2; i < 55; i++)
            mState[static_cast<size_t>(i)] =
                (mState[static_cast<size_t>(i - 2)] + mState[static_cast<size_t>(i - 1)]) & kMask;
    }
    int Get(int n)
    {
        // b grows to the first power of two that is at least n. For n = 6 it is 8, so the raw
        // values 6 and 7 fold onto 0 and 1; evening out that bias would change the scrambles.
        uint32_t b = 2;
        while (b < static_cast<uint32_t>(n))
            b *= 2;
        const uint32_t v = (mState[static_cast<size_t>(mK)] + mState[static_cast<size_t>(mJ)]) & kMask;
        mState[static_cast<size_t>(mJ)] = v;
        mJ = (mJ + 1) % 55;
        mK = (mK + 1) % 55;
        return static_cast<int>(((v >> 6) & (b - 1)) % static_cast<uint32_t>(n));
    }

private:
    static constexpr uint32_t kMask = 0x3FFFFFFF;
    std::array<uint32_t, 55> mState{};
    int mJ = 0, mK = 31;
};

// One cell of the board. A fat piece covers two by two cells: the anchor is its top-left, and the
// other three are parts whose offsets lead back to it. Being relative, the offsets stay right
// while the cells travel together.
struct Piece
{
    int color = 0;
    bool anchor = false, part = false;
    int offX = 0, offY = 0;
};

using Grid = std::array<std::array<Piece, 6>, 6>; // [x][y]

void RotateRow(Grid& g, int y)
{
    const Piece first = g[0][static_cast<size_t>(y)];
    for (int x = 0; x < 5; ++x)
        g[static_cast<size_t>(x)][static_cast<size_t>(y)] =
            g[static_cast<size_t>(x + 1)][static_cast<size_t>(y)];
    g[5][static_cast<size_t>(y)] = first;
}

void RotateColumn(Grid& g, int x)
{
    auto& col = g[static_cast<size_t>(x)];
    const Piece first = col[0];
    for (int y = 0; y < 5; ++y)
        col[static_cast<size_t>(y)] = col[static_cast<size_t>(y + 1)];
    col[5] = first;
}

// One single step; false when the carried line would leave the board.
bool Step(Grid& g, bool row, int line)
{
    int carry = 0;
    // The first fat cell that reaches into a neighbouring line decides which line turns along. A
    // second fat piece paired with the opposite neighbour is torn by this, which FatPiecesWhole
    // then reports.
    for (int i = 0; i < 6 && carry == 0; ++i)
    {
        const Piece& p = row ? g[static_cast<size_t>(i)][static_cast<size_t>(line)]
                             : g[static_cast<size_t>(line)][static_cast<size_t>(i)];
        if (p.anchor)
            carry = 1;
        else if (p.part && (row ? p.offY : p.offX) == -1)
            carry = -1;
    }
    if (line + carry < 0 || line + carry > 5)
        return false;
    for (int l : {line, line + carry})
    {
        if (row)
            RotateRow(g, l);
        else
            RotateColumn(g, l);
        // Without a carried line both list entries name the same line, and a second pass would
        // turn it twice.
        if (carry == 0)
            break;
    }
    return true;
}

bool AnchorAtEdge(const Grid& g)
{
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 6; ++y)
            if (g[static_cast<size_t>(x)][static_cast<size_t>(y)].anchor && (x == 5 || y == 5))
                return true;
    return false;
}

bool FatPiecesWhole(const Grid& g)
{
    int anchors = 0, parts = 0;
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 6; ++y)
        {
            const Piece& p = g[static_cast<size_t>(x)][static_cast<size_t>(y)];
            parts += p.part;
            if (!p.anchor)
                continue;
            ++anchors;
            if (x > 4 || y > 4)
                return false;
            const Piece& r = g[static_cast<size_t>(x + 1)][static_cast<size_t>(y)];
            const Piece& d = g[static_cast<size_t>(x)][static_cast<size_t>(y + 1)];
            const Piece& rd = g[static_cast<size_t>(x + 1)][static_cast<size_t>(y + 1)];
            if (!(r.part && r.offX == -1 && r.offY == 0) || !(d.part && d.offX == 0 && d.offY == -1) ||
                !(rd.part && rd.offX == -1 && rd.offY == -1))
                return false;
        }
    // The count catches parts left without an anchor: two fat pieces need exactly six parts.
    return parts == 3 * anchors;
}
// The player undoes a move with one drag of its line, which goes as far as the first fat piece met
// along the line stays on the board: some turn of the move's count must stay within that.
bool Undoable(const Grid& g, bool row, int line, int steps)
{
    int low = -6, high = 6;
    for (int i = 0; i < 6; ++i)
    {
        const Piece& p = row ? g[static_cast<size_t>(i)][static_cast<size_t>(line)]
                             : g[static_cast<size_t>(line)][static_cast<size_t>(i)];
        if (!p.anchor && !p.part)
            continue;
        // along is the anchor's place on the line, allowed from 0 to 4 because the piece also
        // needs the next cell. An anchor at 1 gives turns from -1 to 3.
        const int along = i + (p.part ? (row ? p.offX : p.offY) : 0);
        low = -along;
        high = 4 - along;
        break;
    }
    // Six steps bring a line back to itself, so 5 steps can be undone by 5 one way or by 1 the
    // other (5 - 6 = -1).
    const int turn = steps % 6;
    return (turn >= low && turn <= high) || (turn - 6 >= low && turn - 6 <= high);
}
} // namespace

PuzzleScramble::Replay PuzzleScramble::Run(const std::string& layout, int seed, int moves)
{
    Replay out;
    // Six rows of seven characters make 42, and the last separator may be missing. A shorter
    // layout returns the default replay, whose whole is false.
    if (layout.size() < 41)
        return out;
    Grid g{};
    std::array<std::array<int, 6>, 6> target{};
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
        {
            const char c = layout[static_cast<size_t>(y * 7 + x)];
            Piece& p = g[static_cast<size_t>(x)][static_cast<size_t>(y)];
            // Three runs of characters share the colour numbers: 2, C and K all give colour 2.
            p.color = c < 'A' ? c - '0' : (c <= 'H' ? c - 'A' : c - 'I');
            target[static_cast<size_t>(x)][static_cast<size_t>(y)] = p.color;
        }
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
        {
            const char c = layout[static_cast<size_t>(y * 7 + x)];
            if (c < 'A' || c > 'H' || x > 4 || y > 4)
                continue;
            g[static_cast<size_t>(x)][static_cast<size_t>(y)].anchor = true;
            const int dx[3] = {1, 0, 1}, dy[3] = {0, 1, 1};
            for (int k = 0; k < 3; ++k)
            {
                Piece& p = g[static_cast<size_t>(x + dx[k])][static_cast<size_t>(y + dy[k])];
                p.part = true;
                p.offX = -dx[k];
                p.offY = -dy[k];
            }
        }
    const auto finish = [&](bool whole)
    {
        out.whole = whole;
        for (size_t x = 0; x < 6; ++x)
            for (size_t y = 0; y < 6; ++y)
            {
                out.colours[x][y] = g[x][y].color;
                out.anchors[x][y] = g[x][y].anchor;
                out.differs = out.differs || g[x][y].color != target[x][y];
            }
        return out;
    };
    if (!FatPiecesWhole(g))
        return finish(false);
    GameRandom rng(seed);
    for (int m = 0; m < moves; ++m)
    {
        // Four numbers are drawn in this order for each move, although a or b goes unused;
        // skipping one would shift the rest of the sequence.
        const int a = rng.Get(6), b = rng.Get(6), d = rng.Get(2), n = rng.Get(12) + 1;
        const bool row = d == 0;
        Move move;
        move.row = row;
        move.line = row ? b : a;
        for (int s = 0; s < n; ++s)
        {
            if (!Step(g, row, move.line))
                return finish(false);
            move.steps++;
            for (int guard = 0; AnchorAtEdge(g); ++guard)
            {
                // These extra steps count in the move but not towards n, and the replay gives up
                // after seven of them.
                if (guard > 6 || !Step(g, row, move.line))
                    return finish(false);
                move.steps++;
            }
            if (!FatPiecesWhole(g))
                return finish(false);
        }
        out.undoable = out.undoable && Undoable(g, row, move.line, move.steps);
        out.moves.push_back(move);
    }
    return finish(true);
}

bool PuzzleScramble::IsGood(const std::string& layout, int seed, int moves)
{
    const Replay replay = Run(layout, seed, moves);
    return replay.whole && replay.differs && replay.undoable;
}

} // namespace assetgen
