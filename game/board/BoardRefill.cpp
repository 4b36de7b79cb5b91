// Falling and refilling: the pieces above the gaps fall, a fat piece that cannot sink evenly pushes the
// pieces under its blocked half out of the board, new pieces drop in with colours chosen so that a move
// stays possible, and the whole-board operations of the game screen (scramble, re-roll, super pieces).
#include "engine/audio/Sound.h"
#include "engine/base/Random.h"
#include "game/GameApp.h"
#include "game/board/Board.h"
#include "game/board/BoardUtil.h"
#include "game/board/Mopplet.h"
#include "game/board/Scrambler.h"
#include "game/screens/GameInterface.h"

#include <algorithm>
#include <cmath>

static const char kSite[] = "BoardRefill";

namespace
{

int Wrap8(int c)
{
    c %= 8;
    return c < 0 ? c + 8 : c;
}

} // namespace

// The refill works on a copy of the grid: the pieces fall in it and the new pieces are made and coloured
// in it; only then do the falls start from the real grid.
struct Board::Refill
{
    struct Cell
    {
        int x;
        int y;
    };

    Mopplet* grid[kCells];
    bool isNew[kCells] = {};
    // The cells whose pieces fall (a single piece's cell once for every row it falls), those pushed out of
    // the board, and the cells of the new pieces.
    std::vector<Cell> fall;
    std::vector<Cell> pushed;
    std::vector<Cell> fresh;

    Mopplet*& At(int x, int y) { return grid[Index(x, y)]; }
    bool Empty(int x, int y) const { return grid[Index(x, y)] == nullptr; }

    void Fall();
    // False, with nothing moved, when the fat piece has no free row under both its columns.
    bool SinkFatPiece(int x, int y);
    void SinkPiece(int x, int y);
    // Under a blocked fat piece whose columns hold unequal gaps, the column with fewer loses as many of its
    // bottom cells as the other has gaps, pushed out of the board; then both columns settle.
    void PushOutUnder(Cell fat);
    void SettleColumn(int column);
    // The new piece at c becomes a fat anchor over the new pieces right, below and right below it.
    void MakeFat(Cell c);
    void ColourFatParts(Cell anchor, int colour);
    // The colour of a neighbour that was on the board before, drawn at random; colour when there is none.
    int OldNeighbourColour(Cell cell, int colour, Random& random);
    // Takes back the fat piece of a colouring attempt that left no move.
    void UndoFatPiece();
    // The lowest row of a new piece in the column, -1 for none (also for a column beyond the board).
    int LowestNew(int column) const;
};

void Board::Refill::Fall()
{
    Cell blocked = {-1, -1};
    for (int x = kSize - 1; x >= 0; --x)
        for (int y = kSize - 2; y >= 0; --y)
        {
            Mopplet* p = At(x, y);
            if (p == nullptr || p->mFatPart)
                continue;
            if (!p->mFatAnchor)
                SinkPiece(x, y);
            else if (!SinkFatPiece(x, y))
                blocked = {x, y};
        }
    PushOutUnder(blocked);
}

bool Board::Refill::SinkFatPiece(int x, int y)
{
    const bool fits = x + 1 < kSize && y + 2 < kSize && Empty(x, y + 2) && Empty(x + 1, y + 2);
    if (!fits)
        return false;
    int r = y;
    while (r + 2 < kSize && Empty(x, r + 2) && Empty(x + 1, r + 2))
        r++;
    Mopplet* block[4] = {At(x, y), At(x + 1, y), At(x, y + 1), At(x + 1, y + 1)};
    for (int k = 0; k < 4; ++k)
    {
        At(x + k % 2, y + k / 2) = nullptr;
        fall.push_back({x + k % 2, y + k / 2});
    }
    for (int k = 0; k < 4; ++k)
        At(x + k % 2, r + k / 2) = block[k];
    return true;
}

void Board::Refill::SinkPiece(int x, int y)
{
    Mopplet* p = At(x, y);
    for (int yy = y; yy + 1 < kSize && Empty(x, yy + 1); ++yy)
    {
        At(x, yy + 1) = p;
        At(x, yy) = nullptr;
        fall.push_back({x, y});
    }
}

void Board::Refill::PushOutUnder(Cell fat)
{
    if (fat.x < 0 || fat.x + 1 >= kSize || fat.y + 2 >= kSize)
        return;
    int j = 0;
    int i = 0;
    for (int y = fat.y + 2; y < kSize; ++y)
    {
        j += Empty(fat.x, y) ? 1 : 0;
        i += Empty(fat.x + 1, y) ? 1 : 0;
    }
    if (i + j == 0 || i == j)
        return;
    const int c = j < i ? fat.x : fat.x + 1;
    const int n = j < i ? i : j;
    for (int k = 0; k < n; ++k)
    {
        At(c, kSize - 1 - k) = nullptr;
        pushed.push_back({c, kSize - 1 - k});
    }
    for (int k = 0; k < 4; ++k)
        fall.push_back({fat.x + k % 2, fat.y + k / 2});
    for (int y = fat.y - 1; y >= 0; --y)
    {
        fall.push_back({fat.x, y});
        fall.push_back({fat.x + 1, y});
    }
    for (int y = kSize - 1 - n; y >= fat.y + 2; --y)
        fall.push_back({c, y});
    SettleColumn(fat.x);
    SettleColumn(fat.x + 1);
}

void Board::Refill::SettleColumn(int column)
{
    bool moved = true;
    while (moved)
    {
        moved = false;
        for (int y = kSize - 2; y >= 0; --y)
            if (!Empty(column, y) && Empty(column, y + 1))
            {
                At(column, y + 1) = At(column, y);
                At(column, y) = nullptr;
                moved = true;
            }
    }
}

void Board::Refill::MakeFat(Cell c)
{
    Mopplet* anchor = At(c.x, c.y);
    anchor->mFatAnchor = true;
    const Cell parts[3] = {{c.x + 1, c.y}, {c.x, c.y + 1}, {c.x + 1, c.y + 1}};
    const Point offsets[3] = {Point(-1.0f, 0.0f), Point(0.0f, -1.0f), Point(-1.0f, -1.0f)};
    for (int k = 0; k < 3; ++k)
    {
        Mopplet* part = At(parts[k].x, parts[k].y);
        part->mFatPart = true;
        part->mAnchorOffset = offsets[k];
        part->mColor = anchor->mColor;
    }
}

void Board::Refill::ColourFatParts(Cell anchor, int colour)
{
    for (int k = 1; k < 4; ++k)
    {
        const int px = anchor.x + k % 2;
        const int py = anchor.y + k / 2;
        if (px < kSize && py < kSize && At(px, py)->mFatPart)
            At(px, py)->mColor = colour;
    }
}

int Board::Refill::OldNeighbourColour(Cell cell, int colour, Random& random)
{
    std::vector<Mopplet*> near;
    const Cell around[4] = {
        {cell.x - 1, cell.y}, {cell.x, cell.y - 1}, {cell.x + 1, cell.y}, {cell.x, cell.y + 1}};
    for (const Cell& n : around)
        if (n.x >= 0 && n.x < kSize && n.y >= 0 && n.y < kSize && !isNew[Index(n.x, n.y)] && !Empty(n.x, n.y))
            near.push_back(At(n.x, n.y));
    if (near.empty())
        return colour;
    board_shared::Shuffle(near, random);
    return near.front()->mColor;
}

void Board::Refill::UndoFatPiece()
{
    for (const Cell& cell : fresh)
    {
        Mopplet* p = At(cell.x, cell.y);
        p->mFatAnchor = false;
        p->mFatPart = false;
        p->mAnchorOffset = Point();
    }
}

int Board::Refill::LowestNew(int column) const
{
    int lowest = -1;
    if (column < kSize)
        for (int y = 0; y < kSize; ++y)
            if (isNew[Index(column, y)])
                lowest = y;
    return lowest;
}

void Board::DropAndRefill()
{
    mLockedPops = 0;
    mNeedRefill = false;
    Refill refill;
    std::copy(std::begin(mGrid), std::end(mGrid), refill.grid);
    const bool bonusMode = mApp != nullptr && mApp->mGlimmerjigMode;
    const bool rainbowAllowed = RainbowAllowed(bonusMode);
    refill.Fall();
    MakeNewPieces(refill, rainbowAllowed);
    Mopplet* fat = MakeFatPiece(refill);
    fat = ColourNewPieces(refill, fat);
    // Counted only now that the colours are final and the piece still stands.
    if (fat != nullptr && mGameScreen != nullptr)
        mGameScreen->NoteFatPieceAppeared();

    const size_t before = mFalling.size();
    StartNewPieces(refill, fat);
    for (const Refill::Cell& c : refill.fall)
        StartFall(c.x, c.y, 0);
    for (const Refill::Cell& c : refill.pushed)
        StartFall(c.x, c.y, 1);
    if (!bonusMode && !mSettling && mFalling.size() > before && mApp != nullptr)
        PlaySound(mApp->mSoundShuffle);
    BlastFallingPieces();
}

bool Board::RainbowAllowed(bool bonusMode) const
{
    int rainbows = 0;
    for (const Mopplet* p : mGrid)
        if (p != nullptr && p->mColor == 8)
            rainbows++;
    if (rainbows >= 3 || bonusMode)
        return false;
    if (mApp != nullptr && mApp->mZenMode)
    {
        auto* zen = dynamic_cast<GameInterface_Zen*>(mGameScreen);
        return zen != nullptr && zen->mCharms >= 2;
    }
    return mGameScreen != nullptr && mGameScreen->mLevel >= 5;
}

void Board::MakeNewPieces(Refill& refill, bool rainbowAllowed)
{
    for (int x = 0; x < kSize; ++x)
        for (int y = 0; y < kSize; ++y)
        {
            if (!refill.Empty(x, y))
                continue;
            auto* p = new Mopplet(this, -1);
            // At most one rainbow piece a refill.
            if (rainbowAllowed && gRandom.Get(50) == 0)
            {
                p->mColor = 8;
                rainbowAllowed = false;
            }
            refill.At(x, y) = p;
            refill.isNew[Index(x, y)] = true;
            refill.fresh.push_back({x, y});
        }
}

Mopplet* Board::MakeFatPiece(Refill& refill)
{
    if (FindFatAnchor().x >= 0.0f || mSpecialPopped || mSettling || !mFatAllowed || refill.fresh.empty())
        return nullptr;
    board_shared::Shuffle(refill.fresh, mRandom);
    for (const Refill::Cell& c : refill.fresh)
    {
        if (c.x > 4 || c.y > 4)
            continue;
        if (!refill.isNew[Index(c.x + 1, c.y)] || !refill.isNew[Index(c.x, c.y + 1)] ||
            !refill.isNew[Index(c.x + 1, c.y + 1)])
            continue;
        if (refill.At(c.x, c.y)->mColor == 8)
            continue;
        refill.MakeFat(c);
        return refill.At(c.x, c.y);
    }
    return nullptr;
}

Mopplet* Board::ColourNewPieces(Refill& refill, Mopplet* fat)
{
    // The move search reads the real grid: each attempt is copied into it, and it gets its own pieces back
    // at the end, as the falls start from them.
    Mopplet* saved[kCells];
    if (!mFreeColors)
        std::copy(std::begin(mGrid), std::end(mGrid), saved);
    // Eleven attempts at most for a move to be possible.
    for (int attempt = 0;; ++attempt)
    {
        ColourAttempt(refill, attempt);
        if (mFreeColors)
            break;
        std::copy(std::begin(refill.grid), std::end(refill.grid), mGrid);
        if (HasPossibleMove() || attempt >= 10)
            break;
        refill.UndoFatPiece();
        fat = nullptr;
    }
    if (!mFreeColors)
        std::copy(std::begin(saved), std::end(saved), mGrid);
    return fat;
}

void Board::ColourAttempt(Refill& refill, int attempt)
{
    // The colours walk round the wheel by random steps; from the second attempt on, a piece beside old
    // pieces takes the colour of one of them and the walk goes on from there.
    int c = mRandom.Get(8);
    for (const Refill::Cell& cell : refill.fresh)
    {
        Mopplet* p = refill.At(cell.x, cell.y);
        if (!p->mFatPart)
        {
            if (attempt >= 1)
                c = refill.OldNeighbourColour(cell, c, mRandom);
            if (p->mColor != 8)
                p->mColor = c;
            if (p->mFatAnchor)
                refill.ColourFatParts(cell, c);
        }
        const bool minus = mRandom.Get(2) == 0;
        const int step = 1 + mRandom.Get(4);
        c = Wrap8(minus ? c - step : c + step);
    }
}

void Board::StartNewPieces(Refill& refill, const Mopplet* fat)
{
    for (int x = 0; x < kSize; ++x)
    {
        // A column's new pieces start stacked above the board; a new fat anchor covers the next column too,
        // so its column stacks as high as the higher of the two.
        int r = refill.LowestNew(x);
        if (fat != nullptr)
            for (int y = 0; y < kSize; ++y)
                if (refill.isNew[Index(x, y)] && refill.At(x, y) == fat)
                    r = std::max(r, refill.LowestNew(x + 1));
        for (int y = kSize - 1; y >= 0; --y)
        {
            if (!refill.isNew[Index(x, y)])
                continue;
            Mopplet* p = refill.At(x, y);
            if (p->mFatPart)
            {
                delete p;
                refill.At(x, y) = nullptr;
                continue;
            }
            FallingPiece record;
            record.x = static_cast<float>(x * kCell);
            record.y = static_cast<float>((y - r - 1) * 82);
            record.speed = 0.9f;
            record.acceleration = 0.06f;
            record.piece = p;
            record.kind = 0;
            mFalling.push_back(record);
            mPieces.Add(p);
        }
    }
}

void Board::StartFall(int x, int y, int kind)
{
    x = Wrap(x);
    y = Wrap(y);
    Mopplet* p = mGrid[Index(x, y)];
    if (p == nullptr)
        return;
    if (p->mFatPart)
    {
        RemoveCellPiece(x, y, true);
        return;
    }
    mGrid[Index(x, y)] = nullptr;
    FallingPiece record;
    record.x = static_cast<float>(x * kCell);
    record.y = static_cast<float>(y * kCell);
    record.speed = 1.0f + static_cast<float>(y) * 0.16666667f;
    record.acceleration = 0.06f;
    record.piece = p;
    record.kind = kind;
    mFalling.push_back(record);
}

void Board::BlastFallingPieces()
{
    if (mExplodedSupers.empty())
        return;
    const FallingPiece* fatRecord = nullptr;
    for (FallingPiece& f : mFalling)
    {
        if (f.piece->mFatPart)
            continue;
        const int c = static_cast<int>(std::trunc(f.x * 0.0125f));
        bool treated = false;
        for (const Point& e : mExplodedSupers)
        {
            const int ex = static_cast<int>(e.x);
            if (c == ex)
            {
                f.speed -= 4.0f;
                treated = true;
            }
            else if (std::abs(c - ex) == 1)
            {
                f.speed -= 3.0f;
                treated = true;
            }
        }
        if (treated && f.piece->mFatAnchor)
            fatRecord = &f;
    }
    if (fatRecord != nullptr)
    {
        const int fc = static_cast<int>(std::trunc(fatRecord->x * 0.0125f));
        const float speed = fatRecord->speed;
        for (FallingPiece& f : mFalling)
        {
            const int c = static_cast<int>(std::trunc(f.x * 0.0125f));
            if (c == fc || c == fc + 1)
                f.speed = speed;
        }
    }
    mExplodedSupers.clear();
}

void Board::FallOnce()
{
    const bool bonusMode = mApp != nullptr && mApp->mGlimmerjigMode;
    for (size_t i = 0; i < mFalling.size();)
    {
        FallingPiece& f = mFalling[i];
        f.y += f.speed;
        f.speed += f.acceleration;
        f.acceleration *= 1.04f;
        if (f.y < 0.0f)
        {
            ++i;
            continue;
        }
        Mopplet* piece = f.piece;
        const int col = std::clamp(static_cast<int>(std::trunc(f.x * 0.0125f)), 0, kSize - 1);
        const int row = static_cast<int>(std::trunc(f.y * 0.0125f));
        if (f.kind == 1)
        {
            if (row > 6)
            {
                mFalling.erase(mFalling.begin() + static_cast<std::ptrdiff_t>(i));
                ForgetPiece(piece, true);
            }
            else
                ++i;
            continue;
        }
        const bool fatPiece = piece->mFatAnchor && col + 1 < kSize;
        bool lands = row >= kSize - 1 || mGrid[Index(col, row + 1)] != nullptr;
        if (!lands && fatPiece)
            lands = row >= kSize - 2 || mGrid[Index(col, row + 2)] != nullptr ||
                    mGrid[Index(col + 1, row + 2)] != nullptr;
        if (!lands)
        {
            ++i;
            continue;
        }
        mFalling.erase(mFalling.begin() + static_cast<std::ptrdiff_t>(i));
        bool placed = false;
        if (fatPiece)
        {
            for (int r = std::min(row, kSize - 2); r >= 0 && !placed; --r)
            {
                if (mGrid[Index(col, r)] != nullptr || mGrid[Index(col + 1, r)] != nullptr ||
                    mGrid[Index(col, r + 1)] != nullptr || mGrid[Index(col + 1, r + 1)] != nullptr)
                    continue;
                mGrid[Index(col, r)] = piece;
                const int parts[3][2] = {{col + 1, r}, {col, r + 1}, {col + 1, r + 1}};
                const Point offsets[3] = {Point(-1.0f, 0.0f), Point(0.0f, -1.0f), Point(-1.0f, -1.0f)};
                for (int k = 0; k < 3; ++k)
                {
                    auto* part = new Mopplet(this, -1);
                    part->mColor = piece->mColor;
                    part->mFatPart = true;
                    part->mAnchorOffset = offsets[k];
                    mGrid[Index(parts[k][0], parts[k][1])] = part;
                    mPieces.Add(part);
                }
                placed = true;
            }
        }
        else
        {
            for (int r = std::min(row, kSize - 1); r >= 0 && !placed; --r)
                if (mGrid[Index(col, r)] == nullptr)
                {
                    mGrid[Index(col, r)] = piece;
                    placed = true;
                }
        }
        // A piece with no free place left would stay in the manager forever, drawn nowhere.
        if (!placed)
            ForgetPiece(piece, true);
        if (bonusMode && mRainbowLandDelay < 1 && !mSettling && mApp != nullptr)
        {
            mApp->mSoundJewelLand.Play(mVolume);
            mRainbowLandDelay = 10;
        }
    }
}

void Board::Scramble()
{
    for (int x = 0; x < kSize; ++x)
        for (int y = 0; y < kSize; ++y)
            if (mGrid[Index(x, y)] == nullptr)
            {
                auto* piece = new Mopplet(this, -1);
                mGrid[Index(x, y)] = piece;
                mPieces.Add(piece);
            }
    LIST_LOOP(Mopplet, piece, mPieces.mList, kSite, 0)
    {
        piece->mLocked = false;
    }
    mScrambler = new Scrambler(this);
    AddChild(mScrambler);
}

void Board::ColourWithoutGroups()
{
    // Every cell differs from each neighbour coloured before it: no two neighbours share a colour. A fat
    // piece colours its four cells at once, so a later cell may have a coloured neighbour below or right.
    bool done[kCells] = {};
    auto clashes = [&](int x, int y, int c)
    {
        const int nx[4] = {x - 1, x + 1, x, x};
        const int ny[4] = {y, y, y - 1, y + 1};
        for (int k = 0; k < 4; ++k)
        {
            if (nx[k] < 0 || ny[k] < 0 || nx[k] >= kSize || ny[k] >= kSize)
                continue;
            const int n = Index(nx[k], ny[k]);
            if (done[n] && mGrid[n] != nullptr && mGrid[n]->mColor == c)
                return true;
        }
        return false;
    };
    for (int x = 0; x < kSize; ++x)
        for (int y = 0; y < kSize; ++y)
        {
            Mopplet* p = mGrid[Index(x, y)];
            if (p == nullptr || done[Index(x, y)])
                continue;
            std::vector<int> cells = {Index(x, y)};
            if (p->mFatAnchor && x + 1 < kSize && y + 1 < kSize)
                for (int k = 1; k < 4; ++k)
                {
                    const int n = Index(x + k % 2, y + k / 2);
                    if (mGrid[n] != nullptr && mGrid[n]->mFatPart)
                        cells.push_back(n);
                }
            int c = mRandom.Get(8);
            for (int tries = 0; tries < 8; ++tries)
            {
                bool clash = false;
                for (int n : cells)
                    clash = clash || clashes(n / kSize, n % kSize, c);
                if (!clash)
                    break;
                c = (c + 1) % 8;
            }
            for (int n : cells)
            {
                mGrid[n]->mColor = c;
                done[n] = true;
            }
        }
}

void Board::RerollMatches()
{
    LIST_LOOP(Mopplet, piece, mPieces.mList, kSite, 1)
    {
        piece->ResetState(false);
    }
    std::vector<Point> group;
    for (int round = 0; round < kChanceRounds && FindMatches(&group, true); ++round)
        for (const Point& c : group)
            mGrid[Index(static_cast<int>(c.x), static_cast<int>(c.y))]->PickColor(gRandom);
    for (int i = 0; i < kCells; ++i)
    {
        Mopplet* p = mGrid[i];
        if (p == nullptr)
            continue;
        p->PickColor(gRandom);
        for (int round = 0; round < kChanceRounds && FindMatches(nullptr, true); ++round)
            p->PickColor(gRandom);
    }
    if (FindMatches(nullptr, true))
        ColourWithoutGroups();
}

void Board::CountSuperPieces()
{
    mSuperCount = 0;
    LIST_LOOP(Mopplet, piece, mPieces.mList, kSite, 2)
    {
        if (piece->mSuper)
            mSuperCount++;
    }
}

void Board::ScatterSuperPieces()
{
    for (int i = 0; i < mSuperCount && mPieces.Count() > 0; ++i)
    {
        auto* piece = mPieces.mList.Get<Mopplet>(gRandom.Get(mPieces.Count()));
        if (piece != nullptr)
            piece->mSuper = true;
    }
}
