// Match finding, popping and scoring: the flood fill shared by every search, the test of one cell that
// pops and scores its group, the super explosions, the combination bonus and the queued score numbers.
#include "engine/App.h"
#include "engine/audio/Sound.h"
#include "engine/base/Math.h"
#include "engine/base/Random.h"
#include "game/GameApp.h"
#include "game/board/Animator_Burst.h"
#include "game/board/Animator_EscapingEye.h"
#include "game/board/Animator_ScorePop.h"
#include "game/board/Animator_ScoreUp.h"
#include "game/board/Animator_StarSpeeder.h"
#include "game/board/Board.h"
#include "game/board/BoardUtil.h"
#include "game/board/Mopplet.h"
#include "game/screens/GameInterface.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace
{

// The flood fill on grid indices: cells in discovery order, fat parts included; returns the count.
int Flood(Mopplet* const* grid, int start, int* cells)
{
    // The cells array is both result and work queue: i reads entries while count grows behind it,
    // so the loop ends when no cell brings in a new neighbour. The caller must pass a start cell
    // that holds a piece, because its colour is read at once. The member bits let a cell in only
    // once, so an array of kCells entries is enough.
    const int colour = grid[start]->mColor;
    int count = 0;
    uint64_t member = 0;
    cells[count++] = start;
    member |= uint64_t{1} << start;
    for (int i = 0; i < count; ++i)
    {
        // A grid index is x * kSize + y, so the division gives the column and the remainder the
        // row. With six cells a side, index 13 is column 2, row 1.
        const int x = cells[i] / Board::kSize;
        const int y = cells[i] % Board::kSize;
        const int nx[4] = {x - 1, x + 1, x, x};
        const int ny[4] = {y, y, y - 1, y + 1};
        for (int k = 0; k < 4; ++k)
        {
            if (nx[k] < 0 || nx[k] >= Board::kSize || ny[k] < 0 || ny[k] >= Board::kSize)
                continue;
            const int n = Board::Index(nx[k], ny[k]);
            if ((member >> n) & 1u)
                continue;
            const Mopplet* piece = grid[n];
            if (piece == nullptr || piece->mColor != colour)
                continue;
            member |= uint64_t{1} << n;
            cells[count++] = n;
        }
    }
    return count;
}

// Drops the fat parts; what is left counts as the group's cells.
int WithoutParts(Mopplet* const* grid, int* cells, int count)
{
    // Works in place: kept never runs ahead of i, so no entry is overwritten before it has been
    // read, and the discovery order stays.
    int kept = 0;
    for (int i = 0; i < count; ++i)
        if (!grid[cells[i]]->mFatPart)
            cells[kept++] = cells[i];
    return kept;
}

// The reverse of Index, giving board cells and not screen pixels.
Point CellPoint(int index)
{
    return Point(static_cast<float>(index / Board::kSize), static_cast<float>(index % Board::kSize));
}

} // namespace

// Gives the cells of the group around one cell, or an empty list when that cell is empty. Fat
// parts carry the fill onwards but are dropped from the result, so a fat piece counts once,
// through its anchor. A search started on a fat part therefore returns a group without its own
// start cell.
void Board::FloodFill(int x, int y, std::vector<Point>& group) const
{
    group.clear();
    const int start = Index(x, y);
    if (mGrid[start] == nullptr)
        return;
    int cells[kCells];
    const int count = WithoutParts(mGrid, cells, Flood(mGrid, start, cells));
    for (int i = 0; i < count; ++i)
        group.push_back(CellPoint(cells[i]));
}

// Does the same as FloodFill and also records in visited what was reached. The bits are only
// added, so the caller has to clear the mask before a new scan.
void Board::FloodGroup(int x, int y, std::vector<Point>& group, uint64_t& visited) const
{
    group.clear();
    const int start = Index(x, y);
    if (mGrid[start] == nullptr)
        return;
    int cells[kCells];
    const int flooded = Flood(mGrid, start, cells);
    // Marked before the fat parts are dropped; otherwise a scan would start again from a part and
    // meet the same group twice.
    for (int i = 0; i < flooded; ++i)
        visited |= uint64_t{1} << cells[i];
    const int count = WithoutParts(mGrid, cells, flooded);
    for (int i = 0; i < count; ++i)
        group.push_back(CellPoint(cells[i]));
}

// Answers whether some group of three or more counted cells includes a cell of require, without
// building any list. It follows the same rule as Flood and WithoutParts: fat parts connect a group
// but do not count towards the three.
bool Board::AnyGroup(uint64_t require) const
{
    // One bit a cell (grid index), a mask a colour: a component grows by the four shifts until it stops.
    constexpr uint64_t kRow0 = 0x041041041ull; // y = 0 of every column
    // The rows at both ends must not shift along y, as the bit would land in the neighbouring
    // column: index 5 is column 0, row 5, and index 6 is already column 1, row 0.
    constexpr uint64_t kRow5 = kRow0 << 5;
    uint64_t colours[9] = {};
    uint64_t parts = 0;
    for (int i = 0; i < kCells; ++i)
    {
        const Mopplet* p = mGrid[i];
        // Also keeps the colour within the nine entries of the array below.
        if (p == nullptr || p->mColor < 0 || p->mColor > 8)
            continue;
        colours[p->mColor] |= uint64_t{1} << i;
        if (p->mFatPart)
            parts |= uint64_t{1} << i;
    }
    for (uint64_t mask : colours)
    {
        // Only required cells that are not parts serve as seeds. A group that satisfies the caller
        // contains at least one of them, so nothing is missed by ignoring the rest.
        uint64_t left = mask & require & ~parts;
        while (left != 0)
        {
            // Isolates the lowest set bit as the seed: 10100 in binary gives 00100.
            uint64_t group = left & (~left + 1);
            // Runs until a pass adds nothing. The seed is never zero, so the first pass always
            // happens.
            for (uint64_t grown = 0; grown != group;)
            {
                grown = group;
                // Shifts by one move along y, shifts by kSize move to the next column. Bits pushed
                // past the last column need no guard, because the mask applied next has none
                // there.
                group |=
                    ((group & ~kRow5) << 1) | ((group & ~kRow0) >> 1) | (group << kSize) | (group >> kSize);
                group &= mask;
            }
            const uint64_t cells = group & ~parts;
            if (std::popcount(cells) >= 3 && (cells & require) != 0)
                return true;
            // Takes the whole component out, so its other required cells do not seed the same
            // search again.
            left &= ~group;
        }
    }
    return false;
}

// Without a list the question is only whether a match exists, and the bit version answers it for
// the whole board. With a list, the cells of the groups are appended one group after another with
// nothing to separate them, and stopAtFirst leaves just the first group in it.
bool Board::FindMatches(std::vector<Point>* out, bool stopAtFirst)
{
    if (out == nullptr)
        return AnyGroup((uint64_t{1} << kCells) - 1);
    out->clear();
    bool found = false;
    uint64_t visited = 0;
    int cells[kCells];
    for (int start = 0; start < kCells; ++start)
    {
        if (mGrid[start] == nullptr || ((visited >> start) & 1u))
            continue;
        // Every flooded cell is marked, even when the group turns out too small, so each group is
        // flooded once per scan.
        const int flooded = Flood(mGrid, start, cells);
        for (int i = 0; i < flooded; ++i)
            visited |= uint64_t{1} << cells[i];
        const int count = WithoutParts(mGrid, cells, flooded);
        if (count < 3)
            continue;
        found = true;
        if (out != nullptr)
            for (int i = 0; i < count; ++i)
                out->push_back(CellPoint(cells[i]));
        if (stopAtFirst)
            break;
    }
    return found;
}

// What popping one group gathers for its score.
struct Board::PoppedGroup
{
    // The points before the chain multiplier, which RewardGroup applies at the end.
    int base = 0;
    // Counts group cells, so a fat piece adds one here although it covers four cells. It is also
    // the divisor for the centre.
    int pieces = 0;
    bool hasSuper = false;
    bool hasRainbow = false;
    // The popped cells' centres on screen, added up.
    Point sum;
    // The pieces popped with an effect, in group order; every piece to delete.
    std::vector<Mopplet*> popped;
    // Filled while settling too, and it includes fat parts. The pieces have left the grid but must
    // stay alive until the rewards are done, since MakeSuperFromGroup still reads their colour.
    std::vector<Mopplet*> doomed;
};

// Finds the group at one cell, pops it and scores it. The result is true only for a group that
// scored: while the board is settling the pieces still go, but no points are given and the answer
// is false. Supers in the group are only queued here, and PopPending must run afterwards to
// explode them.
bool Board::TestCellMatch(int x, int y)
{
    // These belong to a single group, so they are emptied before any early return and nothing of
    // the previous cell's group remains.
    mGroupEyes.clear();
    std::fill(std::begin(mColumnsHit), std::end(mColumnsHit), false);
    std::fill(std::begin(mRowsHit), std::end(mRowsHit), false);
    if (!MayTestCell(x, y))
        return false;
    mTestId++;
    // Restarted with each tested cell; PopPending later compares this count with 3 and 4.
    mSupersExploded = 0;
    const bool noNewSuper = !mSuperAllowed;

    std::vector<Point> group;
    FloodFill(x, y, group);
    if (group.size() < 3)
        return false;

    const bool bonusMode = mApp != nullptr && mApp->mGlimmerjigMode;
    if (mChain >= 6 && mGameScreen != nullptr)
        mGameScreen->AwardTrophy(9);
    // Has to come before the pops, because PopGroupCell looks at the super flag to decide whether
    // a piece is removed or queued.
    if (mChain >= 5 && !bonusMode)
        MakeChainSuper(group);

    mMoveMatched = true;
    PoppedGroup pop;
    for (const Point& cell : group)
        PopGroupCell(cell, pop);
    AddGroupBonuses(pop);
    const bool scored = !mSettling && pop.pieces > 0;
    if (scored)
        RewardGroup(group, pop, noNewSuper, bonusMode);
    // Comes after RewardGroup, which still uses the popped pieces.
    DestroyPieces(pop.doomed);
    CheckLineTrophy();
    return scored;
}

bool Board::MayTestCell(int x, int y) const
{
    // Nothing is matched while a trophy popup shows or the doors are not fully open.
    if (TrophyPopupShown() || mDoorsClosing || mDoorsOpening || mDoorGap != kDoorsOpen)
        return false;
    if (mGrid[Index(x, y)] == nullptr)
        return false;
    // A super waiting to explode stays in its cell until the pops: its group was found already and is
    // not one more group of the move.
    const Point here(static_cast<float>(x), static_cast<float>(y));
    return std::find(mPendingSupers.begin(), mPendingSupers.end(), here) == mPendingSupers.end();
}

// Turns one ordinary piece of the group into a super. Random draws are limited to kChanceRounds,
// since a group may hold few eligible pieces; after that the first eligible one is taken. A group
// made up only of fat pieces gets none.
void Board::MakeChainSuper(const std::vector<Point>& group)
{
    auto eligible = [this](const Point& c)
    {
        const Mopplet* p = mGrid[Index(static_cast<int>(c.x), static_cast<int>(c.y))];
        return p != nullptr && !p->mFatAnchor && !p->mFatPart;
    };
    const Point* chosen = nullptr;
    for (int draw = 0; draw < kChanceRounds && chosen == nullptr; ++draw)
    {
        const Point& c = group[gRandom.Get(static_cast<int>(group.size()))];
        if (eligible(c))
            chosen = &c;
    }
    if (chosen == nullptr)
    {
        auto it = std::find_if(group.begin(), group.end(), eligible);
        if (it != group.end())
            chosen = &*it;
    }
    if (chosen != nullptr)
        mGrid[Index(static_cast<int>(chosen->x), static_cast<int>(chosen->y))]->mSuper = true;
}

void Board::PopGroupCell(Point cell, PoppedGroup& pop)
{
    Mopplet* p = mGrid[Index(static_cast<int>(cell.x), static_cast<int>(cell.y))];
    if (p == nullptr)
        return;
    // Counted before the kind is looked at, so queued supers also take part in the piece count and
    // the centre.
    pop.pieces++;
    pop.sum.x += mRect.x + cell.x * kCell + 40.0f;
    pop.sum.y += mRect.y + cell.y * kCell + 40.0f;
    if (p->mSuper)
    {
        // It stays for the pops, where it explodes.
        mPendingSupers.push_back(cell);
        pop.hasSuper = true;
        pop.base += 10;
    }
    else if (p->mFatAnchor)
        PopFatPiece(cell, p, pop);
    else
        PopPlainPiece(cell, p, pop);
}

// Pops a fat piece from its anchor, the cell with the lowest x and y of a two by two block. While
// settling, only the removal and the base points happen, with no effect, sound or counting.
void Board::PopFatPiece(Point cell, Mopplet* anchor, PoppedGroup& pop)
{
    const int cx = static_cast<int>(cell.x);
    const int cy = static_cast<int>(cell.y);
    if (!mSettling)
    {
        if (mGameScreen != nullptr)
            mGameScreen->mPoppedCount++;
        pop.popped.push_back(anchor);
        PopFatEffect(cell);
        // The block covers two columns and two rows, and all of them count for the line trophy.
        for (int k = 0; k < 2; ++k)
        {
            if (cx + k < kSize)
                mColumnsHit[cx + k] = true;
            if (cy + k < kSize)
                mRowsHit[cy + k] = true;
        }
        if (mApp != nullptr)
            PlaySound(mApp->mSoundBigPop);
    }
    RemoveFatPiece(cx, cy, pop.doomed);
    mSpecialPopped = true;
    // As much as four plain pieces at 10 each.
    pop.base += 40;
}

void Board::PopPlainPiece(Point cell, Mopplet* piece, PoppedGroup& pop)
{
    const int cx = static_cast<int>(cell.x);
    const int cy = static_cast<int>(cell.y);
    if (!mSettling)
    {
        if (piece->mColor == 8)
            pop.hasRainbow = true;
        pop.popped.push_back(piece);
        if (mGameScreen != nullptr)
            mGameScreen->mPoppedCount++;
        MatchEffect(cell);
        mColumnsHit[cx] = true;
        mRowsHit[cy] = true;
    }
    // Outside the settling test, because the piece must go in either case.
    pop.doomed.push_back(piece);
    RemoveCellPiece(cx, cy, false);
    pop.base += 10;
}

// Empties the block's cells and hands the pieces to the caller, who must pass the list to
// DestroyPieces. The given cell has to be the anchor; k runs through (0,0), (0,1), (1,0) and (1,1)
// from there.
void Board::RemoveFatPiece(int x, int y, std::vector<Mopplet*>& doomed)
{
    for (int k = 0; k < 4; ++k)
    {
        const int px = x + k / 2;
        const int py = y + k % 2;
        if (px >= kSize || py >= kSize || mGrid[Index(px, py)] == nullptr)
            continue;
        doomed.push_back(mGrid[Index(px, py)]);
        RemoveCellPiece(px, py, false);
    }
}

void Board::AddGroupBonuses(PoppedGroup& pop)
{
    const int level = mGameScreen != nullptr ? mGameScreen->mLevel : 1;
    // Level 1 adds nothing and each further level adds 5. Five plain pieces on level 3 come to 50
    // + 10 + 50 = 110, the last 50 being for the two pieces beyond three.
    pop.base += 5 * level - 5;
    if (pop.pieces > 3)
        pop.base += (pop.pieces - 3) * 25;
    if (pop.hasRainbow)
    {
        static const int kRainbow[4] = {3000, 6000, 12000, 21000};
        // Replaces the sum gathered so far. Three pieces give 3000, and six or more give 21000.
        // The index relies on at least three pieces, which TestCellMatch has already checked.
        pop.base = kRainbow[std::min(pop.pieces, 6) - 3];
        AddLockGrace(3);
        if (mApp != nullptr)
            PlaySound(mApp->mSoundGotRainbow);
    }
}

// Runs only for a group that popped outside settling, so pop.pieces is above zero and can be
// divided by. The chain is raised first, as the sound, the effects and the multiplier below all
// use the new value.
void Board::RewardGroup(const std::vector<Point>& group, const PoppedGroup& pop, bool noNewSuper,
                        bool bonusMode)
{
    CheckGroupTrophies(static_cast<int>(group.size()));
    if (mGameScreen != nullptr)
        mGameScreen->DrainSpeedBar(pop.pieces);
    // The groups of one update are one step of the cascade.
    if (!mEvaluatingMove && gApp != nullptr && mLastChainTick != gApp->mUpdateCount)
    {
        mChain++;
        mLastChainTick = gApp->mUpdateCount;
    }
    // Added up over all groups of a scan; ScoreCombination turns the sums into a common centre and
    // clears them.
    mComboSum.x += pop.sum.x;
    mComboSum.y += pop.sum.y;
    mComboPieces += pop.pieces;
    mPlayMatchSound = true;
    mMatchSoundIndex = std::min(mChain, 4);
    const Point centre(pop.sum.x / static_cast<float>(pop.pieces),
                       pop.sum.y / static_cast<float>(pop.pieces));
    RewardBigGroup(group, pop, centre, noNewSuper);
    if (mChain >= 1)
        RewardChainStep(centre, bonusMode);
    // A base of 110 at chain 2 gives 330 points.
    AwardPoints(pop.base * (mChain + 1), centre.x, centre.y);
}

void Board::RewardBigGroup(const std::vector<Point>& group, const PoppedGroup& pop, Point centre,
                           bool noNewSuper)
{
    // The two sizes build on each other: a group of six passes both tests and gets lock grace
    // twice. The flags are only remembered here, and ScoreCombination pays for them once per scan.
    if (group.size() >= 5)
    {
        mBigGroupCentre = centre;
        AddLockGrace(1);
        // A group with a super in it makes no new one. This also protects MakeSuperFromGroup,
        // which needs popped to match the group entry by entry.
        if (!pop.hasSuper && !noNewSuper)
        {
            if (mApp != nullptr)
                PlaySound(mApp->mSoundManyMopplets);
            mBigGroup = true;
            MakeSuperFromGroup(group, pop.popped, centre.x, centre.y);
        }
    }
    if (group.size() >= 6)
    {
        AddLockGrace(1);
        for (Object* effect : mGroupEyes)
            if (auto* eye = dynamic_cast<Animator_EscapingEye*>(effect))
                eye->mBonus = true;
        mHugeGroup = true;
    }
}

void Board::RewardChainStep(Point centre, bool bonusMode)
{
    ShowScoreUp(centre.x, centre.y, std::min(mChain, 10));
    // The chance is a percentage.
    if (gRandom.Get(100) < mChainGraceChance)
        AddLockGrace(1);
    if (!bonusMode)
        MakeCascadeEffects(centre);
}

// The hit arrays restart with each tested cell, so a single group has to reach every column or
// every row by itself.
void Board::CheckLineTrophy()
{
    bool allColumns = true;
    bool allRows = true;
    for (int i = 0; i < kSize; ++i)
    {
        allColumns = allColumns && mColumnsHit[i];
        allRows = allRows && mRowsHit[i];
    }
    if ((allColumns || allRows) && mGameScreen != nullptr)
        mGameScreen->AwardTrophy(3);
}

// Explodes the queued supers, then pops what stood around them. Neighbouring supers join the
// queue, while other neighbours are collected and popped after the last explosion, so one touched
// by several blasts goes only once.
void Board::PopPending()
{
    std::vector<Point> blast;
    std::vector<Mopplet*> doomed;
    auto inList = [](const std::vector<Point>& list, const Point& c)
    { return std::find(list.begin(), list.end(), c) != list.end(); };

    // The queue grows inside the loop, so it is walked by index and the cell is copied; a
    // reference could dangle after push_back.
    for (size_t i = 0; i < mPendingSupers.size(); ++i)
    {
        const Point cell = mPendingSupers[i];
        const int x = static_cast<int>(cell.x);
        const int y = static_cast<int>(cell.y);
        Mopplet* piece = mGrid[Index(x, y)];
        // The same super can be queued by several neighbours. The first explosion empties its
        // cell, and later entries end here.
        if (piece == nullptr || !piece->mSuper)
            continue;
        if (!mSettling)
        {
            if (mGameScreen != nullptr)
                mGameScreen->mPoppedCount++;
            ExplodeSuper(cell);
        }
        mExplodedSupers.push_back(cell);
        doomed.push_back(piece);
        // Emptied before the neighbours are looked at, so two adjacent supers cannot queue each
        // other for ever.
        RemoveCellPiece(x, y, false);
        mSpecialPopped = true;

        static const int kAround[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                          {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
        for (const auto& d : kAround)
        {
            const int nx = x + d[0];
            const int ny = y + d[1];
            if (nx < 0 || nx >= kSize || ny < 0 || ny >= kSize)
                continue;
            const Mopplet* near = mGrid[Index(nx, ny)];
            if (near == nullptr)
                continue;
            const Point nearCell(static_cast<float>(nx), static_cast<float>(ny));
            if (near->mSuper)
            {
                // A super created by a group of this same scan is not set off by it.
                if (!inList(mNewSupers, nearCell))
                    mPendingSupers.push_back(nearCell);
            }
            else if (near->mFatAnchor || near->mFatPart)
            {
                // A part leads to its anchor through its offset, so a blast touching any cell of a
                // fat piece lists the same cell.
                const Point anchor = near->mFatPart ? Point(nearCell.x + near->mAnchorOffset.x,
                                                            nearCell.y + near->mAnchorOffset.y)
                                                    : nearCell;
                if (!inList(blast, anchor))
                    blast.push_back(anchor);
            }
            else if (!inList(blast, nearCell))
            {
                // Plain neighbours are counted when they are listed; fat ones are counted further
                // down, when they pop.
                if (!mSettling && mGameScreen != nullptr)
                    mGameScreen->mPoppedCount++;
                blast.push_back(nearCell);
            }
        }
        if (!mSettling && mApp != nullptr)
        {
            PlaySound(mChain >= 5 ? mApp->mSoundCascadePop : mApp->mSoundBigBang);
            if (mGameScreen != nullptr)
                mGameScreen->DrainSpeedBar(8);
        }
    }

    for (const Point& cell : blast)
    {
        const int x = static_cast<int>(cell.x);
        const int y = static_cast<int>(cell.y);
        // An anchor worked out from an offset is not checked before this point.
        if (x < 0 || x >= kSize || y < 0 || y >= kSize)
            continue;
        Mopplet* piece = mGrid[Index(x, y)];
        if (piece == nullptr)
            continue;
        if (piece->mFatAnchor)
        {
            if (!mSettling)
            {
                if (mGameScreen != nullptr)
                    mGameScreen->mPoppedCount++;
                PopFatEffect(cell);
                if (mApp != nullptr)
                    PlaySound(mApp->mSoundBigPop);
            }
            RemoveFatPiece(x, y, doomed);
            mSpecialPopped = true;
        }
        else if (!piece->mFatPart)
        {
            if (!mSettling)
                PopEffect(cell, piece);
            doomed.push_back(piece);
            RemoveCellPiece(x, y, false);
        }
    }

    // Deleted last, when no loop looks at these pieces any more.
    DestroyPieces(doomed);
    mPendingSupers.clear();
    // The protection of new supers ends here, so a later scan can set them off.
    mNewSupers.clear();
    if (mGameScreen != nullptr)
    {
        if (mSupersExploded == 4)
            mGameScreen->AwardTrophy(19);
        else if (mSupersExploded == 3)
            mGameScreen->AwardTrophy(18);
    }
}

// Puts a new super of the same colour in the popped cell nearest to the given screen point. It has
// to be called after the pieces left the grid and before DestroyPieces, since the colour comes
// from the old piece.
void Board::MakeSuperFromGroup(const std::vector<Point>& group, const std::vector<Mopplet*>& popped, float cx,
                               float cy)
{
    float best = 9999.0f;
    int chosen = -1;
    const size_t n = std::min(group.size(), popped.size());
    for (size_t i = 0; i < n; ++i)
    {
        // The super takes one cell, so cells of fat pieces are not candidates.
        if (popped[i]->mFatAnchor || popped[i]->mFatPart)
            continue;
        const float dx = group[i].x * kCell + kLeft + 40.0f - cx;
        const float dy = group[i].y * kCell + kTop + 40.0f - cy;
        const float d = std::sqrt(dx * dx + dy * dy);
        // With equal distances the earlier cell in group order wins.
        if (d < best)
        {
            best = d;
            chosen = static_cast<int>(i);
        }
    }
    if (chosen < 0)
        return;
    const Point cell = group[chosen];
    const int index = Index(static_cast<int>(cell.x), static_cast<int>(cell.y));
    // The new piece may only go into an empty cell; anything already there stays.
    if (mGrid[index] != nullptr)
        return;
    auto* piece = new Mopplet(this, -1);
    piece->mColor = popped[chosen]->mColor;
    piece->mSuper = true;
    // The piece has to be entered in the grid and in mPieces, as the searches use the one and the
    // loops over all pieces the other.
    mGrid[index] = piece;
    mPieces.Add(piece);
    // Noted so that PopPending, which follows in the same scan, leaves it alone.
    mNewSupers.push_back(cell);
}

// Pays the bonuses that depend on the whole scan. groups is the number of tested cells that
// returned true; with zero, the function leaves before the sums are cleared.
void Board::ScoreCombination(int groups)
{
    if (groups == 0)
        return;
    if (!(mEvaluatingMove && mSettling))
    {
        // The combination bonus needs two or more groups from one move; groups that fall together
        // in a cascade do not get it.
        if (mEvaluatingMove && groups >= 2 && mComboPieces > 0)
        {
            const Point centre(mComboSum.x / static_cast<float>(mComboPieces),
                               mComboSum.y / static_cast<float>(mComboPieces));
            if (mApp != nullptr)
                PlaySound(mApp->mSoundMultiPop);
            // The negative numbers, here and for the big group, stand where RewardChainStep passes
            // a chain length.
            ShowScoreUp(centre.x, centre.y, -1);
            if (mGameScreen != nullptr)
                mGameScreen->mComboCount++;
            AddLockGrace(3);
            AwardPoints(500, centre.x, centre.y);
            if (mGameScreen != nullptr)
            {
                if (groups == 3)
                    mGameScreen->AwardTrophy(16);
                else if (groups == 4)
                    mGameScreen->AwardTrophy(17);
            }
        }
        if (!mSettling)
        {
            // A group of six or more sets both flags and brings 250 + 1000 points, without the
            // chain multiplier.
            if (mBigGroup)
            {
                AwardPoints(250, mBigGroupCentre.x, mBigGroupCentre.y);
                ShowScoreUp(mBigGroupCentre.x, mBigGroupCentre.y, -2);
            }
            if (mHugeGroup)
            {
                if (mApp != nullptr)
                    PlaySound(mApp->mSoundBigScore);
                AwardPoints(1000, mBigGroupCentre.x, mBigGroupCentre.y);
            }
        }
    }
    mComboSum = Point();
    mComboPieces = 0;
    mBigGroup = false;
    mHugeGroup = false;
}

// One full scan of a filled board. Each group is popped at its first cell, so its other cells are
// empty when the loop reaches them and it counts once.
void Board::CheckAllMatches()
{
    if (HasEmptyCell())
        return;
    int sum = 0;
    for (int x = 0; x < kSize; ++x)
        for (int y = 0; y < kSize; ++y)
            sum += TestCellMatch(x, y) ? 1 : 0;
    // Supers explode only after every cell was tested; an earlier blast would tear pieces out of
    // groups not yet found.
    PopPending();
    ScoreCombination(sum);
    mNeedRefill = true;
}

void Board::AwardPoints(int points, float x, float y)
{
    if (mGameScreen != nullptr)
        mGameScreen->AddScore(points);
    QueueScorePop(points, x, y);
}

void Board::QueueScorePop(int points, float x, float y)
{
    mScorePops.push_back({points, x, y});
}

void Board::ShowQueuedScorePops()
{
    if (mGameScreen != nullptr)
        for (const QueuedScorePop& queued : mScorePops)
        {
            auto* pop = new Animator_ScorePop(mApp, queued.points, Point(queued.x, queued.y));
            mGameScreen->mEffects.Add(pop);
            // Moved one pixel further out at a random angle until it overlaps no other score effect.
            float d = 50.0f;
            // The distance grows with every try, so the search spreads outwards and leaves a
            // crowded area.
            while (Animator_ScoreUp::OverlapsScoreEffect(
                mGameScreen->mEffects.mList, pop, Animator_ScoreUp::SpriteRect(pop->mSprite, pop->mPosition)))
            {
                const Point v = gMath.AngleToVector(static_cast<float>(gRandom.Get(360)));
                pop->mPosition = Point(queued.x + v.x * d, queued.y + v.y * d);
                d += 1.0f;
            }
        }
    // Emptied even without a game screen, so old numbers do not pile up.
    mScorePops.clear();
}

void Board::MakeCascadeEffects(Point centre)
{
    if (mChain < 3)
        return;
    auto* burst = new Animator_Burst(mApp, centre);
    // Chain 3 gives scale 1, chain 4 gives 1.5, and 5 or more gives 2.
    burst->mScale = mChain >= 5 ? 2.0f : (mChain >= 4 ? 1.5f : 1.0f);
    AddEffect(burst);
    if (mApp != nullptr)
        PlaySound(mApp->mSoundFlash);
    // Rings of stars flying outwards at half their own speed: 12 from 25 px out, from chain 5 also 18
    // from 150 px out.
    const auto ring = [this, centre](int step, float start)
    {
        for (int a = 0; a < 360; a += step)
        {
            auto* star = new Animator_StarSpeeder(mApp, centre, static_cast<float>(a));
            const Point d = gMath.AngleToVector(static_cast<float>(a));
            star->mPosition = Point(centre.x + d.x * start, centre.y + d.y * start);
            star->mVelocity = Point(star->mVelocity.x * 0.5f, star->mVelocity.y * 0.5f);
            star->mSize = 1.0f;
            star->mAlpha = 1.0f;
            star->mFade = 0.025f;
            AddEffect(star);
        }
    };
    if (mChain >= 4)
        ring(30, 25.0f);
    if (mChain >= 5)
        ring(20, 150.0f);
}

void Board::CheckGroupTrophies(int cells)
{
    if (mGameScreen == nullptr)
        return;
    // A group earns one of the two trophies, not both.
    if (cells == 7)
        mGameScreen->AwardTrophy(1);
    else if (cells >= 8)
        mGameScreen->AwardTrophy(2);
}

// Plays at most once per tested cell, however many pieces pop: the test id is kept after playing
// and compared on the next call.
void Board::PlayPopShriek()
{
    if (mApp == nullptr || mApp->mGlimmerjigMode || board_shared::gShriekTestId == mTestId)
        return;
    mApp->mSoundPopShrieks[board_shared::gShriekIndex % 6].Play(mVolume);
    // Moves on by one or two places out of six, so the same shriek never comes twice running.
    board_shared::gShriekIndex += 1 + gRandom.Get(2);
    board_shared::gShriekTestId = mTestId;
}
