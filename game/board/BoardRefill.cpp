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

struct Cell
{
    int x;
    int y;
};

} // namespace

void Board::DropAndRefill()
{
    mLockedPops = 0;
    mNeedRefill = false;
    Mopplet* g[kCells];
    std::copy(std::begin(mGrid), std::end(mGrid), g);
    int rainbows = 0;
    for (const Mopplet* p : g)
        if (p != nullptr && p->mColor == 8)
            rainbows++;

    const bool bonusMode = mApp != nullptr && mApp->mGlimmerjigMode;
    bool rainbowAllowed = rainbows < 3 && !bonusMode;
    if (rainbowAllowed)
    {
        if (mApp != nullptr && mApp->mZenMode)
        {
            auto* zen = dynamic_cast<GameInterface_Zen*>(mGameScreen);
            rainbowAllowed = zen != nullptr && zen->mCharms >= 2;
        }
        else
            rainbowAllowed = mGameScreen != nullptr && mGameScreen->mLevel >= 5;
    }

    // The fall inside the copy; E are the cells whose pieces fall, F those pushed out of the board.
    std::vector<Cell> fall;
    std::vector<Cell> pushed;
    int fx = -1;
    int fy = -1;
    for (int x = kSize - 1; x >= 0; --x)
        for (int y = kSize - 2; y >= 0; --y)
        {
            Mopplet* p = g[Index(x, y)];
            if (p == nullptr || p->mFatPart)
                continue;
            if (p->mFatAnchor)
            {
                const bool fits = x + 1 < kSize && y + 2 < kSize && g[Index(x, y + 2)] == nullptr &&
                                  g[Index(x + 1, y + 2)] == nullptr;
                if (!fits)
                {
                    fx = x;
                    fy = y;
                    continue;
                }
                int r = y;
                while (r + 2 < kSize && g[Index(x, r + 2)] == nullptr && g[Index(x + 1, r + 2)] == nullptr)
                    r++;
                Mopplet* block[4] = {g[Index(x, y)], g[Index(x + 1, y)], g[Index(x, y + 1)],
                                     g[Index(x + 1, y + 1)]};
                for (int k = 0; k < 4; ++k)
                {
                    g[Index(x + k % 2, y + k / 2)] = nullptr;
                    fall.push_back({x + k % 2, y + k / 2});
                }
                for (int k = 0; k < 4; ++k)
                    g[Index(x + k % 2, r + k / 2)] = block[k];
                continue;
            }
            for (int yy = y; yy + 1 < kSize && g[Index(x, yy + 1)] == nullptr; ++yy)
            {
                g[Index(x, yy + 1)] = p;
                g[Index(x, yy)] = nullptr;
                fall.push_back({x, y});
            }
        }

    if (fx >= 0 && fx + 1 < kSize && fy + 2 < kSize)
    {
        int j = 0;
        int i = 0;
        for (int y = fy + 2; y < kSize; ++y)
        {
            j += g[Index(fx, y)] == nullptr ? 1 : 0;
            i += g[Index(fx + 1, y)] == nullptr ? 1 : 0;
        }
        if (i + j > 0 && i != j)
        {
            const int c = j < i ? fx : fx + 1;
            const int n = j < i ? i : j;
            for (int k = 0; k < n; ++k)
            {
                g[Index(c, kSize - 1 - k)] = nullptr;
                pushed.push_back({c, kSize - 1 - k});
            }
            for (int k = 0; k < 4; ++k)
                fall.push_back({fx + k % 2, fy + k / 2});
            for (int y = fy - 1; y >= 0; --y)
            {
                fall.push_back({fx, y});
                fall.push_back({fx + 1, y});
            }
            for (int y = kSize - 1 - n; y >= fy + 2; --y)
                fall.push_back({c, y});
            for (int column = fx; column <= fx + 1; ++column)
            {
                bool moved = true;
                while (moved)
                {
                    moved = false;
                    for (int y = kSize - 2; y >= 0; --y)
                        if (g[Index(column, y)] != nullptr && g[Index(column, y + 1)] == nullptr)
                        {
                            g[Index(column, y + 1)] = g[Index(column, y)];
                            g[Index(column, y)] = nullptr;
                            moved = true;
                        }
                }
            }
        }
    }

    // New pieces in every empty cell of the copy.
    bool isNew[kCells] = {};
    std::vector<Cell> fresh;
    for (int x = 0; x < kSize; ++x)
        for (int y = 0; y < kSize; ++y)
        {
            if (g[Index(x, y)] != nullptr)
                continue;
            auto* p = new Mopplet(this, -1);
            if (rainbowAllowed && gRandom.Get(50) == 0)
            {
                p->mColor = 8;
                rainbowAllowed = false;
            }
            g[Index(x, y)] = p;
            isNew[Index(x, y)] = true;
            fresh.push_back({x, y});
        }

    Mopplet* fat = nullptr;
    if (FindFatAnchor().x < 0.0f && !mSpecialPopped && !mSettling && mFatAllowed && !fresh.empty())
    {
        board_shared::Shuffle(fresh, mRandom);
        for (const Cell& c : fresh)
        {
            if (c.x > 4 || c.y > 4)
                continue;
            if (!isNew[Index(c.x + 1, c.y)] || !isNew[Index(c.x, c.y + 1)] || !isNew[Index(c.x + 1, c.y + 1)])
                continue;
            Mopplet* anchor = g[Index(c.x, c.y)];
            if (anchor->mColor == 8)
                continue;
            anchor->mFatAnchor = true;
            const Cell parts[3] = {{c.x + 1, c.y}, {c.x, c.y + 1}, {c.x + 1, c.y + 1}};
            const Point offsets[3] = {Point(-1.0f, 0.0f), Point(0.0f, -1.0f), Point(-1.0f, -1.0f)};
            for (int k = 0; k < 3; ++k)
            {
                Mopplet* part = g[Index(parts[k].x, parts[k].y)];
                part->mFatPart = true;
                part->mAnchorOffset = offsets[k];
                part->mColor = anchor->mColor;
            }
            fat = anchor;
            break;
        }
    }

    // Colours: attempts until a move is possible, eleven at most.
    Mopplet* saved[kCells];
    if (!mFreeColors)
        std::copy(std::begin(mGrid), std::end(mGrid), saved);
    for (int attempt = 0;; ++attempt)
    {
        int c = mRandom.Get(8);
        for (const Cell& cell : fresh)
        {
            Mopplet* p = g[Index(cell.x, cell.y)];
            if (!p->mFatPart)
            {
                if (attempt >= 1)
                {
                    std::vector<Mopplet*> near;
                    const Cell around[4] = {{cell.x - 1, cell.y},
                                            {cell.x, cell.y - 1},
                                            {cell.x + 1, cell.y},
                                            {cell.x, cell.y + 1}};
                    for (const Cell& n : around)
                        if (n.x >= 0 && n.x < kSize && n.y >= 0 && n.y < kSize && !isNew[Index(n.x, n.y)] &&
                            g[Index(n.x, n.y)] != nullptr)
                            near.push_back(g[Index(n.x, n.y)]);
                    if (!near.empty())
                    {
                        board_shared::Shuffle(near, mRandom);
                        c = near.front()->mColor;
                    }
                }
                if (p->mColor != 8)
                    p->mColor = c;
                if (p->mFatAnchor)
                    for (int k = 1; k < 4; ++k)
                    {
                        const int px = cell.x + k % 2;
                        const int py = cell.y + k / 2;
                        if (px < kSize && py < kSize && g[Index(px, py)]->mFatPart)
                            g[Index(px, py)]->mColor = c;
                    }
            }
            const bool minus = mRandom.Get(2) == 0;
            const int step = 1 + mRandom.Get(4);
            c = Wrap8(minus ? c - step : c + step);
        }
        if (mFreeColors)
            break;
        std::copy(std::begin(g), std::end(g), mGrid);
        if (HasPossibleMove() || attempt >= 10)
            break;
        for (const Cell& cell : fresh)
        {
            Mopplet* p = g[Index(cell.x, cell.y)];
            p->mFatAnchor = false;
            p->mFatPart = false;
            p->mAnchorOffset = Point();
        }
        fat = nullptr;
    }
    if (!mFreeColors)
        std::copy(std::begin(saved), std::end(saved), mGrid);
    // Counted only now that the colours are final and the piece still stands.
    if (fat != nullptr && mGameScreen != nullptr)
        mGameScreen->NoteFatPieceAppeared();

    const size_t before = mFalling.size();
    for (int x = 0; x < kSize; ++x)
    {
        auto lowestNew = [&](int column)
        {
            int lowest = -1;
            if (column < kSize)
                for (int y = 0; y < kSize; ++y)
                    if (isNew[Index(column, y)])
                        lowest = y;
            return lowest;
        };
        int r = lowestNew(x);
        if (fat != nullptr)
            for (int y = 0; y < kSize; ++y)
                if (isNew[Index(x, y)] && g[Index(x, y)] == fat)
                    r = std::max(r, lowestNew(x + 1));
        for (int y = kSize - 1; y >= 0; --y)
        {
            if (!isNew[Index(x, y)])
                continue;
            Mopplet* p = g[Index(x, y)];
            if (p->mFatPart)
            {
                delete p;
                g[Index(x, y)] = nullptr;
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
    for (const Cell& c : fall)
        StartFall(c.x, c.y, 0);
    for (const Cell& c : pushed)
        StartFall(c.x, c.y, 1);
    if (!bonusMode && !mSettling && mFalling.size() > before && mApp != nullptr)
        PlaySound(mApp->mSoundShuffle);
    BlastFallingPieces();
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
