#include "engine/graphics/TextureMosaic.h"

#include "engine/Rect.h"

namespace
{

bool IsPowerOfTwo(int v)
{
    return v > 0 && (v & (v - 1)) == 0;
}

int NextPowerOfTwo(int n)
{
    int p = 1;
    while (p < n && p < (1 << 30))
        p <<= 1;
    return p;
}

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
    static const TileTable table;
    if (n >= 0 && n < 1024)
        return table.mLength[n];
    return ComputeTileLength(n);
}

void TextureMosaic::FitTileSize(int& width, int& height, bool roundUp, bool apply) const
{
    if (apply)
    {
        auto fit = [&](int v)
        { return v >= mMaxWidth ? mMaxWidth : (roundUp ? NextPowerOfTwo(v) : TileLength(v)); };
        width = fit(width);
        height = fit(height);
    }
    if (width < mMinWidth)
        width = mMinWidth;
    if (height < mMinWidth)
        height = mMinWidth;
    const float aspect = mMaxAspect > 0.0f ? mMaxAspect : 1.0f;
    while (height < width && static_cast<float>(height) * aspect < static_cast<float>(width))
        height *= 2;
    while (width < height && static_cast<float>(width) * aspect < static_cast<float>(height))
        width *= 2;
}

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

    const int columns = (width + tw - 1) / tw;
    const int rows = (height + th - 1) / th;
    int x = 0;
    int y = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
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
            mTiles.Add(new Rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                                static_cast<float>(h)));
            x += w;
            if (x >= width)
            {
                y += h;
                x = 0;
            }
        }

    const float aspect = mMaxAspect > 0.0f ? mMaxAspect : 1.0f;
    for (int i = 0; i + 1 < mTiles.mCount;)
    {
        Rect* a = mTiles.Get<Rect>(i);
        Rect* b = mTiles.Get<Rect>(i + 1);
        const int sum = static_cast<int>(a->w + b->w);
        if (a->y == b->y && IsPowerOfTwo(sum) && sum <= mMaxWidth && static_cast<float>(sum) <= aspect * a->h)
        {
            a->w = static_cast<float>(sum);
            mTiles.RemoveAt(i + 1);
            delete b;
            continue;
        }
        ++i;
    }
    for (bool merged = true; merged;)
    {
        merged = false;
        for (int e = 0; e < mTiles.mCount && !merged; ++e)
        {
            Rect* a = mTiles.Get<Rect>(e);
            for (int j = e + 1; j < mTiles.mCount; ++j)
            {
                Rect* b = mTiles.Get<Rect>(j);
                // Only the tile right below: a later one would overlap whatever lies between.
                if (b->x != a->x || b->y != a->y + a->h)
                    continue;
                const int sum = static_cast<int>(a->h + b->h);
                if (IsPowerOfTwo(sum) && sum <= mMaxWidth && static_cast<float>(sum) <= aspect * a->w)
                {
                    a->h = static_cast<float>(sum);
                    mTiles.RemoveAt(j);
                    delete b;
                    merged = true;
                    break;
                }
            }
        }
    }
}
