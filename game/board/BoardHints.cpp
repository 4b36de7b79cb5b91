// Hints: the search for a row or column rotation that makes a group (with and without the lock test),
// the hint request, the move check that finds no move left, the guaranteed first move of a new game and
// the idle prompts.
#include "engine/base/Random.h"
#include "game/GameApp.h"
#include "game/board/Animator_Hint.h"
#include "game/board/Board.h"
#include "game/board/BoardUtil.h"
#include "game/board/Mopplet.h"
#include "game/screens/GameInterface.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// Names one line of the board: index is the x of a column or the y of a row, and k in the helpers
// below runs down the column or along the row.
struct SearchLine
{
    bool column;
    int index;
};

// One step of a line towards the top or the left: cell k takes cell k + 1, the last one the first.
void StepLine(Mopplet** grid, const SearchLine& line)
{
    if (line.column)
    {
        // The first piece is saved because the loop overwrites its cell before the last cell can
        // take it.
        Mopplet* first = grid[Board::Index(line.index, 0)];
        for (int r = 0; r < Board::kSize - 1; ++r)
            grid[Board::Index(line.index, r)] = grid[Board::Index(line.index, r + 1)];
        grid[Board::Index(line.index, Board::kSize - 1)] = first;
    }
    else
    {
        Mopplet* first = grid[Board::Index(0, line.index)];
        for (int c = 0; c < Board::kSize - 1; ++c)
            grid[Board::Index(c, line.index)] = grid[Board::Index(c + 1, line.index)];
        grid[Board::Index(Board::kSize - 1, line.index)] = first;
    }
}

Mopplet* LineCell(Mopplet* const* grid, const SearchLine& line, int k)
{
    return line.column ? grid[Board::Index(line.index, k)] : grid[Board::Index(k, line.index)];
}

// Bit n stands for the cell whose Index is n, the same numbering that FindGroupWith tests. The
// 64-bit one matters: the board has more than 32 cells, and a plain int shift would not reach the
// last ones.
uint64_t LineMask(const SearchLine& line)
{
    uint64_t mask = 0;
    for (int k = 0; k < Board::kSize; ++k)
        mask |= uint64_t{1} << (line.column ? Board::Index(line.index, k) : Board::Index(k, line.index));
    return mask;
}

} // namespace

// Tries the moves on mGrid itself, because the group tests read it, and puts the saved pieces back
// before returning. With hint set, lines holding a lock are skipped and the group is recorded; a
// result can only be filled in that mode, since otherwise the group stays empty.
bool Board::SearchMove(bool hint, Line* result)
{
    Mopplet* copy[kCells];
    std::copy(std::begin(mGrid), std::end(mGrid), copy);
    std::vector<SearchLine> lines;
    for (int i = 0; i < kSize; ++i)
        lines.push_back({true, i});
    for (int j = 0; j < kSize; ++j)
        lines.push_back({false, j});
    // The random order keeps the hints from favouring columns or the top left of the board.
    board_shared::Shuffle(lines, gRandom);

    bool found = false;
    std::vector<Point> group;
    uint64_t mask = 0;
    // Without a group at the start, a group after a step holds a moved cell: the pieces that never move
    // would have made it at the start already. So the cheaper test of the moved cells says the same.
    constexpr uint64_t kAll = (uint64_t{1} << kCells) - 1;
    const bool standing = !hint && AnyGroup(kAll);
    for (const SearchLine& line : lines)
    {
        std::copy(std::begin(copy), std::end(copy), mGrid);
        // A fat piece covers two neighbouring lines, so both must move together. The scan meets an
        // anchor before the part that follows it on the same line, so an anchor met first means
        // the partner is the next line, and a part met first means it is the previous one.
        SearchLine moved[2] = {line, line};
        int movedCount = 1;
        for (int k = 0; k < kSize; ++k)
        {
            const Mopplet* p = LineCell(mGrid, line, k);
            if (p == nullptr || (!p->mFatAnchor && !p->mFatPart))
                continue;
            const int partner = line.index + (p->mFatAnchor ? 1 : -1);
            if (partner >= 0 && partner < kSize)
                moved[movedCount++] = {line.column, partner};
            break;
        }
        if (hint)
        {
            // A lock anywhere in the moved lines, the partner included, rules the move out as a
            // hint.
            bool locked = false;
            for (int m = 0; m < movedCount; ++m)
                for (int k = 0; k < kSize; ++k)
                {
                    const Mopplet* p = LineCell(mGrid, moved[m], k);
                    locked = locked || (p != nullptr && p->mLocked);
                }
            if (locked)
                continue;
        }
        mask = 0;
        for (int m = 0; m < movedCount; ++m)
            mask |= LineMask(moved[m]);
        for (int step = 0; step < 7 && !found; ++step)
        {
            for (int m = 0; m < movedCount; ++m)
                StepLine(mGrid, moved[m]);
            // An anchor in the last cell would have its other half in the first one, so the fat
            // piece would be split across the edge. Such a position is not tested, but the
            // stepping goes on past it.
            bool crosses = false;
            for (int m = 0; m < movedCount; ++m)
            {
                const Mopplet* p = LineCell(mGrid, moved[m], kSize - 1);
                crosses = crosses || (p != nullptr && p->mFatAnchor);
            }
            // Six steps bring the line back where it was: a group there was standing already.
            if (crosses || (hint && step == kSize - 1))
                continue;
            found = AnyGroup(standing ? kAll : mask);
            // The group has to be read now, while mGrid still shows the line in its moved
            // position.
            if (found && hint)
                FindGroupWith(mask, &group);
        }
        if (found)
            break;
    }

    if (found && result != nullptr)
    {
        // Picks a group cell that lies in a moved line, then finds the same piece by its pointer
        // in the saved grid. That gives where the drag starts and where it ends.
        int target = -1;
        for (const Point& c : group)
        {
            const int index = Index(static_cast<int>(c.x), static_cast<int>(c.y));
            if ((mask >> index) & 1u)
                target = index;
        }
        Mopplet* piece = target >= 0 ? mGrid[target] : nullptr;
        int from = -1;
        for (int i = 0; i < kCells && piece != nullptr; ++i)
            if (copy[i] == piece)
                from = i;
        if (piece != nullptr && from >= 0)
        {
            mHintIsFat = piece->mFatAnchor;
            const float add = mHintIsFat ? 40.0f : 0.0f;
            // Turns an index into a corner in board pixels: with six cells a side, index 15 is
            // column 2, row 3. A fat piece gets 40 more both ways, so that the 40 added in
            // ShowStoredHint reaches its middle.
            result->first = Point(static_cast<float>(from / kSize * kCell) + add,
                                  static_cast<float>(from % kSize * kCell) + add);
            result->second = Point(static_cast<float>(target / kSize * kCell) + add,
                                   static_cast<float>(target % kSize * kCell) + add);
        }
        else
            found = false;
    }
    // Runs on success too, because the loop was left with the winning line still moved.
    std::copy(std::begin(copy), std::end(copy), mGrid);
    return found;
}

// Floods each group once, since visited carries over from one start to the next. Groups of fewer
// than three are passed over, and the first one touching the mask is copied out; on failure out is
// left empty.
bool Board::FindGroupWith(uint64_t mask, std::vector<Point>* out)
{
    out->clear();
    uint64_t visited = 0;
    std::vector<Point> group;
    for (int start = 0; start < kCells; ++start)
    {
        if (mGrid[start] == nullptr || ((visited >> start) & 1u))
            continue;
        const int x = start / kSize;
        const int y = start % kSize;
        FloodGroup(x, y, group, visited);
        if (group.size() < 3)
            continue;
        for (const Point& c : group)
            if ((mask >> Index(static_cast<int>(c.x), static_cast<int>(c.y))) & 1u)
            {
                *out = group;
                return true;
            }
    }
    return false;
}

// A first point of (-1, -1) means no move. Real positions are never negative, so callers test only
// first.x.
Line Board::FindHintMove()
{
    Line move;
    move.first = Point(-1.0f, -1.0f);
    move.second = Point(-1.0f, -1.0f);
    if (HasEmptyCell() || !SearchMove(true, &move))
    {
        move.first = Point(-1.0f, -1.0f);
        move.second = Point(-1.0f, -1.0f);
    }
    return move;
}

// Ignores locks, unlike FindHintMove, so a move through a locked line counts here.
bool Board::HasPossibleMove()
{
    return SearchMove(false, nullptr);
}

// Looks along the move for the first fat piece and shifts its anchor by the whole move. If the
// anchor would leave the board, the straight drag would push the fat piece through the edge. With
// six columns, an anchor at 4 moved by 3 lands on 7, so the answer is true; without a fat piece on
// the way it is false.
bool Board::HintWraps(Point from, Point to)
{
    const int fx = static_cast<int>(from.x) / kCell;
    const int fy = static_cast<int>(from.y) / kCell;
    const int mx = (static_cast<int>(to.x) - static_cast<int>(from.x)) / kCell;
    const int my = (static_cast<int>(to.y) - static_cast<int>(from.y)) / kCell;
    const int sx = mx > 0 ? 1 : (mx < 0 ? -1 : 0);
    const int sy = my > 0 ? 1 : (my < 0 ? -1 : 0);
    int px = -1;
    int py = -1;
    for (int k = 0; k < kSize && px < 0; ++k)
    {
        const int cx = Wrap(fx + k * sx);
        const int cy = Wrap(fy + k * sy);
        const Mopplet* p = mGrid[Index(cx, cy)];
        if (p == nullptr)
            continue;
        if (p->mFatAnchor)
        {
            px = cx;
            py = cy;
        }
        else if (p->mFatPart)
        {
            // A part stores the offset to its anchor, so meeting any cell of the fat piece leads
            // to the same anchor.
            px = Wrap(cx + static_cast<int>(p->mAnchorOffset.x));
            py = Wrap(cy + static_cast<int>(p->mAnchorOffset.y));
        }
    }
    if (px < 0)
        return false;
    const int ex = px + mx;
    const int ey = py + my;
    return ex < 0 || ex >= kSize || ey < 0 || ey >= kSize;
}

// Clears the pointer as well, so a second call does not touch the old marker.
void Board::KillHint()
{
    if (mShownHint != nullptr)
        mShownHint->Kill();
    mShownHint = nullptr;
}

// Relies on mStoredHint and mHintIsFat being set beforehand. OnHintShown gets board coordinates,
// while the marker needs mRect added because it is drawn with the screen's effects.
void Board::ShowStoredHint()
{
    const bool wraps = HintWraps(mStoredHint.first, mStoredHint.second);
    OnHintShown(Point(mStoredHint.first.x + 40.0f, mStoredHint.first.y + 40.0f),
                Point(mStoredHint.second.x + 40.0f, mStoredHint.second.y + 40.0f), mHintIsFat);
    if (mGameScreen == nullptr)
        return;
    auto* marker = new Animator_Hint(
        mApp, Point(mStoredHint.first.x + 40.0f + mRect.x, mStoredHint.first.y + 40.0f + mRect.y),
        Point(mStoredHint.second.x + 40.0f + mRect.x, mStoredHint.second.y + 40.0f + mRect.y), wraps);
    marker->mBig = mHintIsFat;
    mGameScreen->mEffects.Add(marker);
    mShownHint = marker;
}

void Board::ShowHint()
{
    if (!mFalling.empty())
        return;
    KillHint();
    if (HasEmptyCell())
        return;
    const Line move = FindHintMove();
    if (move.first.x == -1.0f)
    {
        // Finding no move does not end the game here; it only asks for the move check.
        mMoveCheckPending = true;
        return;
    }
    mStoredHint = move;
    ShowStoredHint();
}

// Shows the stored move without searching again, and falls back on a search when none is stored.
void Board::ShowHintAgain()
{
    if (mStoredHint.first.x == -1.0f)
    {
        ShowHint();
        return;
    }
    KillHint();
    ShowStoredHint();
}

void Board::OnHintShown(Point, Point, bool) {}

void Board::NoMoreMoves()
{
    if (mGameScreen != nullptr)
        mGameScreen->ShowNoMoves();
}

// Returning early while pieces fall or are dragged leaves mMoveCheckPending as it was, so a
// pending check is not lost. The search respects locks, so a board whose only moves run through
// locked lines counts as having none.
void Board::CheckForMoves()
{
    if (!mFalling.empty() || mDraggingRows || mDraggingColumns || HasEmptyCell())
        return;
    mMoveCheckPending = false;
    const Line move = FindHintMove();
    if (move.first.x != -1.0f)
        return;
    // A group already standing has still to pop and will change the board, so the check is put off
    // instead of ending the game.
    if (FindMatches(nullptr, true))
    {
        mMoveCheckPending = true;
        return;
    }
    NoMoreMoves();
    mLockBump = false;
}

// Colours two neighbours alike and then a third piece to their left, one row above or below, so
// that sliding its row completes the group. With c = 0, r = 1, a = 1 and e = 0 the pair is (3, 2)
// and (4, 2), and the third moves from (1, 1) to (3, 1). Each recolouring that would make a group
// at once is undone.
void Board::PlantFirstHint()
{
    auto colourOf = [this](int x, int y) -> int& { return mGrid[Index(x, y)]->mColor; };
    // colourOf follows the slot's pointer without a test, so each cell must hold a piece.
    if (HasEmptyCell())
        return;
    for (int draw = 0; draw < kChanceRounds; ++draw)
    {
        const int c = gRandom.Get(2);
        const int r = gRandom.Get(3);
        const int b = gRandom.Get(8);
        int& left = colourOf(3 + c, 1 + r);
        int& right = colourOf(4 + c, 1 + r);
        const int oldLeft = left;
        const int oldRight = right;
        left = b;
        right = b;
        if (FindMatches(nullptr, true))
        {
            left = oldLeft;
            right = oldRight;
            continue;
        }
        for (int attempt = 0; attempt < 101; ++attempt)
        {
            const int a = gRandom.Get(3);
            const int e = gRandom.Get(2);
            const int d = e == 0 ? r : r + 2;
            int& third = colourOf(a, d);
            const int oldThird = third;
            third = b;
            if (FindMatches(nullptr, true))
            {
                third = oldThird;
                continue;
            }
            const int t = (c == 0 && a == 2) ? 4 : c + 3;
            // Stored before ShowHintAgain, which would otherwise search for a move of its own when
            // none was stored.
            mStoredHint.first = Point(static_cast<float>(a * kCell), static_cast<float>(d * kCell));
            mStoredHint.second = Point(static_cast<float>(t * kCell), static_cast<float>(d * kCell));
            mHintIsFat = false;
            ShowHintAgain();
            // The planted move shows its labels at once.
            if (mShownHint != nullptr)
            {
                mShownHint->mDragFromAlpha = 1.0f;
                mShownHint->mDragToAlpha = 1.0f;
            }
            return;
        }
    }
}

void Board::UpdateIdlePrompts()
{
    // Runs before the returns below, so a look already begun finishes even during a drag. A timer
    // of 120 adds 360 to the angle in all, and 180 adds 540.
    if (mHintPieceTimer > 0 && mHintPiece != nullptr)
        mHintPiece->mLookAngle += 3.0f;
    if (mHintPieceTimer > 0)
    {
        mHintPieceTimer--;
        if (mHintPieceTimer == 0)
            mHintPiece = nullptr;
    }

    if (mApp == nullptr || mDraggingRows || mDraggingColumns || !mApp->mShowTips)
        return;
    if (!mApp->mZenMode && (mApp->mExpert || mApp->mRaruduMode || mApp->mGlimmerjigMode))
        return;
    mIdleCount++;
    if (mIdleCount > 5000)
        mIdleCount = 0;
    if (mGameScreen != nullptr)
    {
        if (mIdleCount == 1500)
            mGameScreen->FlashHintButton(200);
        else if (mIdleCount == 2500)
            mGameScreen->FlashHintButton(300);
        else if (mIdleCount == 4500)
            mGameScreen->FlashHintButton(400);
    }
    // Equality makes each prompt fire once per round of the idle count. The prompts grow stronger:
    // at 2000 the piece only looks round, at 3000 it also jiggles, at 4000 it jiggles harder and
    // looks longer.
    if ((mIdleCount == 2000 || mIdleCount == 3000 || mIdleCount == 4000) && !mApp->mExpert && !HasEmptyCell())
    {
        const Line move = FindHintMove();
        const int x = static_cast<int>(move.first.x);
        const int y = static_cast<int>(move.first.y);
        // Also turns away the (-1, -1) of a failed search before it is used as a grid index.
        if (move.first.x >= 0.0f && x < kWidth && move.first.y >= 0.0f && y < kHeight)
        {
            mHintPiece = mGrid[Index(x / kCell, y / kCell)];
            mHintPieceTimer = 120;
            if (mHintPiece != nullptr && mIdleCount == 3000)
            {
                mHintPiece->mJiggle = 1.5f;
                mHintPiece->ResetIdleTimer();
            }
            else if (mHintPiece != nullptr && mIdleCount == 4000)
            {
                mHintPiece->mJiggle = 2.0f;
                mHintPiece->ResetIdleTimer();
                mHintPieceTimer = 180;
            }
        }
    }
}
