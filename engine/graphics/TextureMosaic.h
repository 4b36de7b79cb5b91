// Divides a large picture into tiles of texture sizes that waste little padding, then merges
// neighbouring tiles where the merged size is still a valid texture size.
#pragma once

#include "engine/base/List.h"
#include "engine/base/Rect.h"

#include <cstdint>
#include <vector>

class TextureMosaic
{
public:
    TextureMosaic() = default;
    virtual ~TextureMosaic();
    TextureMosaic(const TextureMosaic&) = delete;
    TextureMosaic& operator=(const TextureMosaic&) = delete;

    // Tiles (owned Rects: x, y, width, height in picture pixels) in row-major order. A division into more
    // than kMaxTiles tiles (limits far below any usable device's) leaves the mosaic empty.
    void Build(int width, int height);
    void FitTileSize(int& width, int& height, bool roundUp, bool apply) const;
    // The tile length used for a picture length: a power of two, or a smaller one whose whole tiles
    // leave a small or power-of-two remainder.
    static int TileLength(int n);

    List mTiles;

    // The device limits the division reads; taken from the graphics device when it is built.
    int mMinWidth = 1;
    int mMaxWidth = 1024;
    float mMaxAspect = 8.0f;

    // Enough for the largest picture a decoder makes on any device whose textures reach 64 texels.
    static constexpr int64_t kMaxTiles = 32768;

private:
    void Clear();
    // The joined length is a texture size next to the other side's length.
    bool CanJoin(int sum, float across) const;
    void MergeRows(std::vector<Rect>& tiles) const;
    void MergeColumns(std::vector<Rect>& tiles) const;
};
