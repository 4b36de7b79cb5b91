// Random play over many seeds (the base seed is printed; MOPPLET_BOARD_SEED repeats a run): drags, locks,
// scrambles and save/load round trips. At every rest the board is whole, and every release pays what an
// independent model of the scoring rule says of the grid before it.
#include "BoardFixture.h"

#include "engine/App.h"
#include "engine/files/IOBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>

namespace board_test
{
namespace
{

// A cell of the model: what the scoring rule looks at.
struct ModelCell
{
    // False marks an empty cell, so assigning a default ModelCell is how the model takes a piece
    // off the grid.
    bool present = false;
    int colour = 0;
    // A fat piece fills four cells: the anchor at its top left and three parts, with the anchor's
    // colour in all of them.
    bool anchor = false;
    bool part = false;
    bool super = false;
    bool locked = false;
    // From a part to its anchor, in cells.
    int ax = 0;
    int ay = 0;
};

// The board reduced to plain values, so the scoring rule can be played out on a copy without
// touching the game's pieces.
struct Model
{
    // Column first: cells[x][y], with y growing downwards.
    ModelCell cells[6][6];

    ModelCell& At(int x, int y) { return cells[x][y]; }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < 6 && y < 6; }

    // The same-colour cells reachable from (x, y), without wrapping.
    std::vector<std::pair<int, int>> Component(int x, int y)
    {
        // The list is both queue and result: cells appended while the loop runs are visited later
        // in the same loop. The order found matters, because ties for the new super's place go to
        // the first cell.
        std::vector<std::pair<int, int>> out = {{x, y}};
        bool seen[6][6] = {};
        seen[x][y] = true;
        const int colour = At(x, y).colour;
        for (size_t i = 0; i < out.size(); ++i)
        {
            // A copy, not a reference: the emplace_back below can reallocate the list.
            const auto [cx, cy] = out[i];
            const int d[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
            for (const auto& step : d)
            {
                const int nx = cx + step[0];
                const int ny = cy + step[1];
                if (Inside(nx, ny) && !seen[nx][ny] && At(nx, ny).present && At(nx, ny).colour == colour)
                {
                    seen[nx][ny] = true;
                    out.emplace_back(nx, ny);
                }
            }
        }
        // Parts have to be walked through, since a fat piece touches its neighbours with all four
        // cells, but they are dropped at the end so that it counts once. A fat piece with two
        // plain neighbours of its colour is thus a group of 3, not 6.
        std::erase_if(out, [this](const auto& c) { return At(c.first, c.second).part; });
        return out;
    }

    // Takes the anchor's cell and empties the 2 x 2 block from it: k = 0..3 gives (0,0), (0,1),
    // (1,0), (1,1).
    void RemoveFat(int x, int y)
    {
        for (int k = 0; k < 4; ++k)
            if (Inside(x + k / 2, y + k % 2))
                At(x + k / 2, y + k % 2) = ModelCell();
    }
};

// What one release pays: the groups through the moved lines, the explosions they set off, the locks they
// break, the combination and the big-group bonuses.
int ModelPoints(Model m, bool rows, const std::vector<int>& lines, int steps, int level, bool supersAllowed)
{
    // Turns the lines first, as the release will. The model is passed by value, so the caller's
    // snapshot stays as it was.
    for (int line : lines)
    {
        ModelCell copy[6];
        for (int k = 0; k < 6; ++k)
            copy[k] = rows ? m.At(k, line) : m.At(line, k);
        for (int k = 0; k < 6; ++k)
        {
            // The second + 6 keeps the result in 0..5 for negative steps: k = 0 with steps = -2
            // gives -2, then 4. Reading from the copy keeps cells already written from being moved
            // twice.
            const int to = ((k + steps) % 6 + 6) % 6;
            (rows ? m.At(to, line) : m.At(line, to)) = copy[k];
        }
    }
    int points = 0;
    int locks = 0;
    int groups = 0;
    bool big = false;
    bool huge = false;
    // Supers waiting to explode, and supers made by this very release, which no explosion may set
    // off.
    std::vector<std::pair<int, int>> pending;
    std::vector<std::pair<int, int>> fresh;
    const int outer = 6;
    // Only cells on the moved lines start a group, though a group may reach beyond them. Each
    // group is cleared as soon as it is found, so its emptied cells are skipped when the scan
    // comes to them.
    for (int a = 0; a < outer; ++a)
        for (int line : lines)
        {
            const int x = rows ? a : line;
            const int y = rows ? line : a;
            if (!m.At(x, y).present)
                continue;
            const auto group = m.Component(x, y);
            if (group.size() < 3)
                continue;
            groups++;
            int base = 0;
            bool hasSuper = false;
            bool rainbow = false;
            float sx = 0.0f;
            float sy = 0.0f;
            std::vector<std::pair<int, int>> plain;
            // Kept now because the loop below empties the cells, and a new super takes the group's
            // colour.
            const int colour = m.At(x, y).colour;
            for (const auto& [cx, cy] : group)
            {
                ModelCell& c = m.At(cx, cy);
                sx += cx * 80.0f + 295.0f;
                sy += cy * 80.0f + 97.0f;
                if (c.super)
                {
                    // A super stays on the grid until the explosions are worked out; its lock, if
                    // it has one, is counted there and not here.
                    pending.emplace_back(cx, cy);
                    hasSuper = true;
                    base += 10;
                }
                else if (c.anchor)
                {
                    m.RemoveFat(cx, cy);
                    base += 40;
                }
                else
                {
                    rainbow = rainbow || c.colour == 8;
                    locks += c.locked ? 1 : 0;
                    plain.emplace_back(cx, cy);
                    c = ModelCell();
                    base += 10;
                }
            }
            const int n = static_cast<int>(group.size());
            // Each level above the first adds 5, and each piece beyond the third 25. Four plain
            // pieces at level 3 pay 40 + 10 + 25 = 75.
            base += 5 * level - 5;
            if (n > 3)
                base += (n - 3) * 25;
            // Replaces the whole sum, so neither the level nor the pieces' own points count for a
            // rainbow group.
            if (rainbow)
                base = n == 3 ? 3000 : n == 4 ? 6000 : n == 5 ? 12000 : 21000;
            points += base;
            // A group that already holds a super makes no new one and earns no big-group bonus,
            // whatever its size; the bonus for six or more, below, has no such condition.
            if (n >= 5 && !hasSuper && supersAllowed)
            {
                big = true;
                // The new super goes into the emptied plain cell nearest the centre, the first on ties.
                const float cx = sx / static_cast<float>(n);
                const float cy = sy / static_cast<float>(n);
                float best = 9999.0f;
                std::pair<int, int> at(-1, -1);
                for (const auto& p : group)
                {
                    // Only a plain piece's cell can take the super; the cells of a fat piece are
                    // passed over.
                    if (std::find(plain.begin(), plain.end(), p) == plain.end())
                        continue;
                    const float d = std::hypot(p.first * 80.0f + 295.0f - cx, p.second * 80.0f + 97.0f - cy);
                    // Strictly less, so the first of equals wins. Six plain pieces in a row, found
                    // from the left end, have their centre at 2.5: columns 2 and 3 tie and column
                    // 2 gets the super.
                    if (d < best)
                    {
                        best = d;
                        at = p;
                    }
                }
                // Still -1 when the group held no plain piece; the bonus is paid but no super is
                // placed.
                if (at.first >= 0)
                {
                    ModelCell& c = m.At(at.first, at.second);
                    c.present = true;
                    c.super = true;
                    c.colour = colour;
                    fresh.push_back(at);
                }
            }
            huge = huge || n >= 6;
        }

    // Ordinary and fat pieces hit by explosions, each listed once, and removed only after the
    // whole chain of supers has gone off.
    std::vector<std::pair<int, int>> blast;
    auto add = [](std::vector<std::pair<int, int>>& list, std::pair<int, int> c)
    {
        if (std::find(list.begin(), list.end(), c) == list.end())
            list.push_back(c);
    };
    // The list grows as supers set off their neighbours, hence the index and the copied pair.
    for (size_t i = 0; i < pending.size(); ++i)
    {
        const auto [x, y] = pending[i];
        ModelCell& c = m.At(x, y);
        // A super can be queued by several neighbours; after the first time its cell is empty and
        // the entry does nothing.
        if (!c.present || !c.super)
            continue;
        locks += c.locked ? 1 : 0;
        c = ModelCell();
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
            {
                const int nx = x + dx;
                const int ny = y + dy;
                if ((dx == 0 && dy == 0) || !m.Inside(nx, ny) || !m.At(nx, ny).present)
                    continue;
                const ModelCell& n = m.At(nx, ny);
                if (n.super)
                {
                    // A fresh super is left alone altogether: it neither explodes nor joins the
                    // blast.
                    if (std::find(fresh.begin(), fresh.end(), std::make_pair(nx, ny)) == fresh.end())
                        pending.emplace_back(nx, ny);
                }
                else if (n.anchor || n.part)
                {
                    // Whichever of its cells is hit, a fat piece is listed by its anchor, so two
                    // hits remove it once. This relies on an anchor's own offset being zero.
                    add(blast, {nx + n.ax, ny + n.ay});
                }
                else
                    add(blast, {nx, ny});
            }
    }
    // Blown-up pieces pay nothing themselves; only the locks on them count.
    for (const auto& [x, y] : blast)
    {
        ModelCell& c = m.At(x, y);
        if (!c.present)
            continue;
        if (c.anchor)
            m.RemoveFat(x, y);
        else if (!c.part)
        {
            locks += c.locked ? 1 : 0;
            c = ModelCell();
        }
    }
    // The bonuses are flat, paid once per release however many groups earn them. A lone group of
    // six plain pieces at level 1 pays 60 + 75, then 250 if supers are allowed, then 1000.
    if (groups >= 2)
        points += 500;
    if (big)
        points += 250;
    if (huge)
        points += 1000;
    // The nth lock is worth n times 250: one pays 250, two 750, three 1500.
    return points + 250 * locks * (locks + 1) / 2;
}

class BoardProperty : public BoardFixture
{
protected:
    // Copies values, not pointers, so the picture still holds after the release has removed
    // pieces. It has to be taken before the press.
    Model Snapshot()
    {
        Model m;
        for (int x = 0; x < 6; ++x)
            for (int y = 0; y < 6; ++y)
            {
                const Mopplet* p = At(x, y);
                if (p == nullptr)
                    continue;
                ModelCell& c = m.At(x, y);
                c.present = true;
                c.colour = p->mColor;
                c.anchor = p->mFatAnchor;
                c.part = p->mFatPart;
                c.super = p->mSuper;
                c.locked = p->mLocked;
                c.ax = static_cast<int>(p->mAnchorOffset.x);
                c.ay = static_cast<int>(p->mAnchorOffset.y);
            }
        return m;
    }

    // Holds only at rest. The ASSERTs leave just this helper, so the test has to look for a fatal
    // failure itself.
    void ExpectWhole(int seed, int step)
    {
        SCOPED_TRACE(testing::Message() << "seed " << seed << " step " << step);
        std::set<const Mopplet*> seen;
        for (int i = 0; i < Board::kCells; ++i)
        {
            const Mopplet* p = mBoard->mGrid[i];
            ASSERT_NE(p, nullptr) << "cell " << i;
            // No piece may sit in two cells; with the count of 36 below, this also shows that no
            // piece lives outside the grid.
            ASSERT_TRUE(seen.insert(p).second) << "cell " << i;
            ASSERT_TRUE(mBoard->mPieces.Holds(p));
        }
        ASSERT_EQ(mBoard->mPieces.Count(), 36);
        ASSERT_TRUE(mBoard->mFalling.empty());
        for (int x = 0; x < 6; ++x)
            for (int y = 0; y < 6; ++y)
            {
                const Mopplet* p = At(x, y);
                if (p->mFatPart)
                {
                    // The offset leads from the part to its anchor, so it is added: a part at (3,
                    // 2) with offset (-1, 0) belongs to (2, 2).
                    const int ax = x + static_cast<int>(p->mAnchorOffset.x);
                    const int ay = y + static_cast<int>(p->mAnchorOffset.y);
                    ASSERT_TRUE(ax >= 0 && ay >= 0 && At(ax, ay)->mFatAnchor) << x << "," << y;
                    EXPECT_EQ(p->mColor, At(ax, ay)->mColor);
                }
                if (p->mFatAnchor)
                {
                    // An anchor in the last column or row would have parts off the board.
                    ASSERT_TRUE(x < 5 && y < 5);
                    ASSERT_TRUE(At(x + 1, y)->mFatPart && At(x, y + 1)->mFatPart &&
                                At(x + 1, y + 1)->mFatPart);
                }
            }
        // A match left standing would mean that the board came to rest too early.
        EXPECT_FALSE(mBoard->FindMatches(nullptr, true));
        for (int i = 0; i < 6; ++i)
        {
            EXPECT_EQ(mBoard->mRowOffset[i], 0.0f);
            EXPECT_EQ(mBoard->mColumnOffset[i], 0.0f);
        }
    }
};

// Twelve boards of thirty steps. Each step does one random thing, lets the board come to rest and
// checks it whole; a drag also has its pay compared with the model's.
TEST_F(BoardProperty, RandomPlayKeepsTheBoardWholeAndPaysByTheRule)
{
    unsigned base = std::random_device{}();
    if (const char* fixed = std::getenv("MOPPLET_BOARD_SEED"))
        base = static_cast<unsigned>(std::strtoul(fixed, nullptr, 10));
    std::printf("BoardProperty base seed %u (MOPPLET_BOARD_SEED=%u repeats it)\n", base, base);
    // Drives the test's own choices; the board gets a seed of its own through MakeHost. Both
    // follow from the base, so the base alone repeats a run.
    std::mt19937 choose(base);
    constexpr int kSeeds = 12;
    constexpr int kSteps = 30;
    int paid = 0;
    int special = 0;
    for (int s = 0; s < kSeeds; ++s)
    {
        // Always 1 to 1000000, never 0.
        const int seed = static_cast<int>((base + static_cast<unsigned>(s)) % 1000000u) + 1;
        SCOPED_TRACE(testing::Message() << "seed " << seed << " (base " << base << ")");
        MakeHost(Modes(), seed);
        mHost->mLevel = 1 + static_cast<int>(choose() % 9);
        Settle();
        mBoard->mFatAllowed = true;
        mBoard->mChanceToLock = 30;
        mBoard->mAllowedLocks = 3;
        mHost->mFill = 60.0f;
        ASSERT_TRUE(RunToRest());
        // Step -1 in a failure message means the board before its first step.
        ExpectWhole(seed, -1);
        for (int step = 0; step < kSteps; ++step)
        {
            // Of twelve values, 0 to 7 drag, 8 locks a piece, 9 scrambles, 10 rerolls the colours
            // and 11 saves and loads.
            const unsigned action = choose() % 12;
            if (action < 8)
            {
                bool row = choose() % 2 == 0;
                int line = static_cast<int>(choose() % 6);
                int along = static_cast<int>(choose() % 6);
                int distance = static_cast<int>(choose() % 400) - 200;
                // Half the drags play the move the hint search finds, so most of them pay.
                const Line hint = action < 4 ? mBoard->FindHintMove() : Line(Point(-1.0f, 0.0f), Point());
                // An x of -1 means no hint, either because none was asked for or because the
                // search found no move; the random drag then stands.
                if (hint.first.x != -1.0f)
                {
                    // A move that keeps its y is along a row. Its points are in board pixels, so
                    // dividing by 80 gives the cell.
                    row = hint.first.y == hint.second.y;
                    const int fx = static_cast<int>(hint.first.x) / 80;
                    const int fy = static_cast<int>(hint.first.y) / 80;
                    line = row ? fy : fx;
                    along = row ? fx : fy;
                    distance =
                        static_cast<int>(row ? hint.second.x - hint.first.x : hint.second.y - hint.first.y);
                }
                const int x = (row ? along : line) * 80 + 40;
                const int y = (row ? line : along) * 80 + 40;
                // Grid, level and score are all read before the press, since the release changes
                // the grid and may change the others.
                const Model before = Snapshot();
                const int level = mHost->mLevel;
                const int score = Score();
                gApp->mCaptureGadget = nullptr;
                mBoard->HandleMouseDown(x, y, kButtonLeft);
                const int sign = distance >= 0 ? 1 : -1;
                // The pointer moves 3 pixels first, then on in tens: a distance of 80 ends at 83,
                // one of 25 at 23.
                mBoard->HandleMouseDrag(x + (row ? 3 * sign : 0), y + (row ? 0 : 3 * sign));
                for (int d = 10; d <= std::abs(distance); d += 10)
                    mBoard->HandleMouseDrag(x + (row ? sign * (3 + d) : 0), y + (row ? 0 : sign * (3 + d)));
                // What the release will rotate, read from the board.
                int expected = 0;
                // Without an active line drag the release must pay nothing, so the expected sum
                // stays 0.
                if ((mBoard->mDraggingRows || mBoard->mDraggingColumns) && mBoard->mDragActive)
                {
                    const bool rows = mBoard->mDraggingRows;
                    std::vector<int> lines;
                    for (int i = 0; i < mBoard->mDragCount; ++i)
                        lines.push_back(mBoard->mDragIndex[i]);
                    // The first line's offset stands for all the dragged lines.
                    const float o = (rows ? mBoard->mRowOffset : mBoard->mColumnOffset)[lines[0]];
                    const int t = static_cast<int>(std::trunc(o));
                    // Rounds to the nearest whole cell, halves away from zero: 83 gives 1, 39
                    // gives 0, -40 gives -1. The signs are handled apart because integer division
                    // cuts towards zero.
                    const int steps = o > 0.0f ? (t + 40) / 80 : o < 0.0f ? (t - 40) / 80 : 0;
                    if (steps != 0)
                        expected = ModelPoints(before, rows, lines, steps, level, mBoard->mSuperAllowed);
                }
                mBoard->HandleMouseUp(x, y, kButtonLeft);
                gApp->mCaptureGadget = nullptr;
                // Compared at once, before the board runs on, so that matches made by falling
                // pieces do not mix into the sum.
                ASSERT_EQ(Score() - score, expected) << "step " << step;
                paid += expected > 0 ? 1 : 0;
                special += (mBoard->mSpecialPopped || mBoard->mLockedPops > 0) ? 1 : 0;
            }
            else if (action == 8)
                mBoard->LockRandomPiece(true);
            else if (action == 9)
                mBoard->Scramble();
            else if (action == 10)
            {
                // A new level: colours again, two super pieces kept.
                mBoard->mSuperCount = 2;
                mBoard->RerollMatches();
                mBoard->ScatterSuperPieces();
            }
            else
            {
                // The board is saved at rest, so the loaded one can be held to the same checks.
                ASSERT_TRUE(RunToRest());
                IOBuffer out;
                mBoard->Save(out);
                const std::string saved(reinterpret_cast<const char*>(out.mData),
                                        static_cast<size_t>(out.mSize));
                const int level = mHost->mLevel;
                // Another seed than the saved board's, so an equal second save has to come from
                // what Load restored. Level and fill are set on the new host by hand.
                MakeHost(Modes(), seed + step + 1);
                mHost->mLevel = level;
                mHost->mFill = 60.0f;
                IOBuffer in;
                in.SetData(saved.data(), static_cast<int>(saved.size()));
                ASSERT_TRUE(mBoard->Load(in));
                IOBuffer again;
                mBoard->Save(again);
                // Compares every byte by the buffer's size, as the data may contain zeros.
                ASSERT_EQ(
                    std::string(reinterpret_cast<const char*>(again.mData), static_cast<size_t>(again.mSize)),
                    saved);
            }
            ASSERT_TRUE(RunToRest()) << "step " << step;
            ExpectWhole(seed, step);
            // A fatal failure inside ExpectWhole returns only from there; without this the run
            // would go on with a broken board.
            if (HasFatalFailure())
                return;
        }
    }
    std::printf("BoardProperty: %d paying releases, %d with fat, super or locked pops\n", paid, special);
    // Only guards against a run that never pays; about 47 releases pay on average, and a bound near
    // that failed one base seed in a few hundred.
    EXPECT_GE(paid, kSeeds);
}

} // namespace
} // namespace board_test
