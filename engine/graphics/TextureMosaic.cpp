/*
 * Plans how a picture is covered by tiles whose sides suit the device. Build picks a whole-tile
 * size and separate sizes for the last column, the last row and their corner, lays the tiles out
 * in row-major order, and joins them first along rows and then down columns. FitTileSize applies
 * the limits on size and aspect ratio, and CanJoin holds the merges to the size and aspect limits.
 * The working list holds plain values; only the finished tiles are copied to the heap, where Clear
 * deletes them.
 */
#include "engine/graphics/TextureMosaic.h"

#include "engine/base/Rect.h"

#include <algorithm>
#include <map>
#include <vector>

namespace
{

bool IsPowerOfTwo(int v)
{
    return v > 0 && (v & (v - 1)) == 0;
}

// Gives 1 for anything up to 1, and stops at 2 to the 30th so the shift cannot overflow an int.
int NextPowerOfTwo(int n)
{
    int p = 1;
    while (p < n && p < (1 << 30))
        p <<= 1;
    return p;
}

// Up to 64 texels of padding are accepted: 200 gives 256. Beyond that the length is halved until
// the remainder is below 64 or a power of two. For 400, 512 wastes 112 and 256 leaves 144, so the
// result is 128, which leaves 16.
int ComputeTileLength(int n)
{
    const int p = NextPowerOfTwo(n);
    if (p - n <= 64)
        return p;
    int t = p / 2;
    while (t > 1 && n % t >= 64 && !IsPowerOfTwo(n % t))
        t /= 2;
    return t;
}

struct TileTable
{
    int mLength[1024];
    TileTable()
    {
        for (int n = 0; n < 1024; ++n)
            mLength[n] = ComputeTileLength(n);
    }
};

} // namespace

TextureMosaic::~TextureMosaic()
{
    Clear();
}

void TextureMosaic::Clear()
{
    for (int i = 0; i < mTiles.mCount; ++i)
        delete mTiles.Get<Rect>(i);
    mTiles.Clear();
}

int TextureMosaic::TileLength(int n)
{
    // Built once, on the first call; lengths outside the table are computed each time.
    static const TileTable table;
    if (n >= 0 && n < 1024)
        return table.mLength[n];
    return ComputeTileLength(n);
}

void TextureMosaic::FitTileSize(int& width, int& height, bool roundUp, bool apply) const
{
    // A limit below one texel would divide by zero.
    const int maxWidth = std::max(mMaxWidth, 1);
    const int minWidth = std::max(mMinWidth, 1);
    if (apply)
    {
        auto fit = [&](int v)
        { return v >= maxWidth ? maxWidth : (roundUp ? NextPowerOfTwo(v) : TileLength(v)); };
        width = fit(width);
        height = fit(height);
    }
    if (width < minWidth)
        width = minWidth;
    if (height < minWidth)
        height = minWidth;
    // The short side is doubled until the ratio fits. With a ratio of 8, 1024 by 16 grows through
    // 32 and 64 to 1024 by 128.
    const float aspect = mMaxAspect > 0.0f ? mMaxAspect : 1.0f;
    while (height < width && static_cast<float>(height) * aspect < static_cast<float>(width))
        height *= 2;
    while (width < height && static_cast<float>(width) * aspect < static_cast<float>(height))
        width *= 2;
}

// For a picture of 300 by 256 under the default limits the whole tile is 256 by 256. The 44
// columns left over are rounded up to 64, so the second tile is 64 by 256 and reaches past the
// picture's right edge.
void TextureMosaic::Build(int width, int height)
{
    Clear();
    if (width <= 0 || height <= 0)
        return;
    int tw = width;
    int th = height;
    FitTileSize(tw, th, false, true);
    int rw = width % tw;
    int rh1 = th;
    if (rw == 0)
        rw = tw;
    else
        FitTileSize(rw, rh1, true, true);
    int rh = height % th;
    int rw1 = tw;
    if (rh == 0)
        rh = th;
    else
        FitTileSize(rw1, rh, true, true);
    int cw = rw;
    int ch = rh;
    FitTileSize(cw, ch, true, true);

    // Rounds up in 64 bits, so neither the sum nor the product of the counts can overflow before
    // the limit is checked.
    const int64_t columns = (static_cast<int64_t>(width) + tw - 1) / tw;
    const int64_t rows = (static_cast<int64_t>(height) + th - 1) / th;
    if (columns * rows > kMaxTiles)
        return;
    std::vector<Rect> tiles;
    tiles.reserve(static_cast<size_t>(columns * rows));
    int x = 0;
    int y = 0;
    for (int64_t r = 0; r < rows; ++r)
        for (int64_t c = 0; c < columns; ++c)
        {
            int w = tw;
            int h = th;
            const bool lastColumn = c == columns - 1;
            const bool lastRow = r == rows - 1;
            if (lastColumn && lastRow)
            {
                w = cw;
                h = ch;
            }
            else if (lastRow)
            {
                w = rw1;
                h = rh;
            }
            else if (lastColumn)
            {
                w = rw;
                h = rh1;
            }
            tiles.emplace_back(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                               static_cast<float>(h));
            x += w;
            if (x >= width)
            {
                y += h;
                x = 0;
            }
        }
    MergeRows(tiles);
    MergeColumns(tiles);
    for (const Rect& tile : tiles)
        mTiles.Add(new Rect(tile));
}

// With a limit of 1024 and a ratio of 8, a joined length of 1024 is accepted beside a side of 128
// but refused beside 64.
bool TextureMosaic::CanJoin(int sum, float across) const
{
    const float aspect = mMaxAspect > 0.0f ? mMaxAspect : 1.0f;
    return IsPowerOfTwo(sum) && sum <= std::max(mMaxWidth, 1) && static_cast<float>(sum) <= aspect * across;
}

// Relies on row-major order, since only the last kept tile is compared. Four widths of 256 become
// 512 and 512: the third cannot join, as 768 is no power of two, and the pair is not tried again.
void TextureMosaic::MergeRows(std::vector<Rect>& tiles) const
{
    // Each tile takes in its right neighbours while the joined width stays a texture size.
    std::vector<Rect> merged;
    merged.reserve(tiles.size());
    for (const Rect& tile : tiles)
    {
        if (!merged.empty())
        {
            Rect& last = merged.back();
            const int sum = static_cast<int>(last.w + tile.w);
            if (last.y == tile.y && CanJoin(sum, last.h))
            {
                last.w = static_cast<float>(sum);
                continue;
            }
        }
        merged.push_back(tile);
    }
    tiles.swap(merged);
}

void TextureMosaic::MergeColumns(std::vector<Rect>& tiles) const
{
    // The topmost pair that can join always joins first, as a pass restarted after every join would have
    // it; a join changes only its own column, and there only the pair above it, so one walk down each
    // column with a stack does the same work in linear time.
    std::vector<bool> removed(tiles.size(), false);
    std::map<float, std::vector<size_t>> stacks;
    for (size_t i = 0; i < tiles.size(); ++i)
    {
        std::vector<size_t>& stack = stacks[tiles[i].x];
        // Only the tile right below joins: a later one would overlap whatever lies between.
        if (!stack.empty() && tiles[stack.back()].y + tiles[stack.back()].h != tiles[i].y)
            stack.clear();
        stack.push_back(i);
        // A join may let the result join the tile above in turn: four heights of 256 become 512,
        // then 512 and 512, then 1024 if the limits allow it.
        while (stack.size() >= 2)
        {
            Rect& upper = tiles[stack[stack.size() - 2]];
            const size_t lower = stack.back();
            const int sum = static_cast<int>(upper.h + tiles[lower].h);
            if (!CanJoin(sum, upper.w))
                break;
            upper.h = static_cast<float>(sum);
            // Only marked here, because the stacks hold indices into the list that erasing would
            // shift.
            removed[lower] = true;
            stack.pop_back();
        }
    }
    size_t kept = 0;
    for (size_t i = 0; i < tiles.size(); ++i)
        if (!removed[i])
            tiles[kept++] = tiles[i];
    tiles.resize(kept);
}
