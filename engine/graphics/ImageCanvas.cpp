/*
 * Draws in software straight into an image's 32-bit pixels, with alpha in the top byte, then red,
 * green and blue. Float colours are turned into bytes first, and CopyRect and DrawImageRect clip
 * to both pictures before their loops start. BlendPixel holds the blend rule that DrawImageRect
 * and DrawText share. SaveRLE and LoadRLE agree on a stream of skip and copy records closed by an
 * end record, and loading relies on a newly created canvas being transparent.
 */
#include "engine/graphics/ImageCanvas.h"

#include "engine/DebugLog.h"
#include "engine/files/IOBuffer.h"
#include "engine/graphics/Font.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{

// Record codes of the run-length form. A skip is followed by a count, a copy by a count and that
// many pixels, an end by nothing. Saved data holds these values, so changing one makes existing
// data unreadable.
constexpr int kSkip = 0;
constexpr int kCopy = 1;
constexpr int kEnd = 2;

uint32_t ByteOf(float value)
{
    float scaled = value * 255.0f;
    // Written as a negated comparison so that NaN also gives 0 instead of reaching the integer
    // cast. The cast drops the fraction: 0.5 becomes 127.5 and then 127.
    if (!(scaled > 0.0f))
        return 0;
    return scaled >= 255.0f ? 255u : static_cast<uint32_t>(scaled);
}

// Like ByteOf, but for values already on the 0..255 scale; negative values and NaN give 0.
uint32_t Clamp255(float value)
{
    if (!(value > 0.0f))
        return 0;
    return value >= 255.0f ? 255u : static_cast<uint32_t>(value);
}

// trunc() of a coordinate or size, kept far inside the integer range (NaN counts as 0).
int64_t Trunc(float value)
{
    // NaN is the one value that differs from itself. The clamp below keeps results within a 32-bit
    // int, so callers may cast them, and sums of a few of them fit easily in 64 bits.
    if (!(value == value))
        return 0;
    return static_cast<int64_t>(std::clamp(value, -1.0e9f, 1.0e9f));
}

uint32_t Channel(uint32_t pixel, int shift)
{
    return (pixel >> shift) & 0xFFu;
}

uint32_t Pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return a << 24 | r << 16 | g << 8 | b;
}

// Sets the colour bytes of a row from a colour; alpha only when asked.
void ColorRow(uint32_t* row, int width, const Color& c, bool withAlpha)
{
    uint32_t rgb = Pack(0, ByteOf(c.r), ByteOf(c.g), ByteOf(c.b));
    uint32_t alpha = ByteOf(c.a) << 24;
    for (int x = 0; x < width; ++x)
        row[x] = withAlpha ? (rgb | alpha) : ((row[x] & 0xFF000000u) | rgb);
}

Color Lerp(const Color& a, const Color& b, float t)
{
    return Color(a.r + t * (b.r - a.r), a.g + t * (b.g - a.g), a.b + t * (b.b - a.b), a.a + t * (b.a - a.a));
}

} // namespace

ImageCanvas::~ImageCanvas() = default;

void ImageCanvas::Fill(const Color& color, bool withAlpha)
{
    for (int y = 0; y < mHeight && mPixels != nullptr; ++y)
        ColorRow(mPixels + static_cast<size_t>(y) * mWidth, mWidth, color, withAlpha);
}

void ImageCanvas::SetTransparentColor(const Color& color)
{
    if (mPixels == nullptr)
        return;
    uint32_t rgb = Pack(0, ByteOf(color.r), ByteOf(color.g), ByteOf(color.b));
    size_t count = static_cast<size_t>(mWidth) * mHeight;
    for (size_t i = 0; i < count; ++i)
        if ((mPixels[i] >> 24) == 0)
            mPixels[i] = rgb;
}

void ImageCanvas::Greyscale(float brightness)
{
    if (mPixels == nullptr)
        return;
    // Two full ranges either way (510) are enough to push any grey to black or white, so a larger
    // brightness changes nothing.
    int add = static_cast<int>(Trunc(std::clamp(brightness, -2.0f, 2.0f) * 255.0f));
    size_t count = static_cast<size_t>(mWidth) * mHeight;
    for (size_t i = 0; i < count; ++i)
    {
        uint32_t p = mPixels[i];
        // With channels 30, 60 and 90 the mean is 60; a brightness of 0.5 adds 127 and gives 187.
        int grey = static_cast<int>(Channel(p, 16) + Channel(p, 8) + Channel(p, 0)) / 3 + add;
        uint32_t g = static_cast<uint32_t>(std::clamp(grey, 0, 255));
        mPixels[i] = (p & 0xFF000000u) | Pack(0, g, g, g);
    }
}

void ImageCanvas::FillGradient(const Color& first, const Color& second, bool withAlpha)
{
    if (mPixels == nullptr)
        return;
    // The divisor is the height, not the height less one, so the last row stops short of the
    // second colour: four rows use 0, 0.25, 0.5 and 0.75.
    for (int y = 0; y < mHeight; ++y)
        ColorRow(mPixels + static_cast<size_t>(y) * mWidth, mWidth,
                 Lerp(first, second, static_cast<float>(y) / static_cast<float>(mHeight)), withAlpha);
}

void ImageCanvas::FillGradientStops(const std::vector<Color>& colors, bool withAlpha)
{
    FillGradientArray(colors.data(), static_cast<int>(colors.size()), withAlpha);
}

void ImageCanvas::FillGradientArray(const Color* colors, int count, bool withAlpha)
{
    if (mPixels == nullptr || colors == nullptr || count <= 0)
        return;
    // One colour has no segment to blend along, and the division by count - 1 below would be by
    // zero.
    if (count == 1)
    {
        FillGradient(colors[0], colors[0], false);
        return;
    }
    // Ten rows and four colours give three rows per segment: rows 0 to 8 are coloured and row 9 is
    // kept. With fewer rows than segments the result is 0 and nothing is drawn.
    int rows = mHeight / (count - 1);
    if (rows <= 0)
        return;
    for (int k = 0; k + 1 < count; ++k)
        for (int i = 0; i < rows; ++i)
        {
            int y = k * rows + i;
            ColorRow(mPixels + static_cast<size_t>(y) * mWidth, mWidth,
                     Lerp(colors[k], colors[k + 1], static_cast<float>(i) / static_cast<float>(rows)),
                     withAlpha);
        }
}

Rect ImageCanvas::GetOpaqueBounds() const
{
    // The limits start inside out, so the first visible pixel sets all four, and a maxX still at
    // -1 means that none was found.
    int minX = mWidth;
    int minY = mHeight;
    int maxX = -1;
    int maxY = -1;
    for (int y = 0; y < mHeight && mPixels != nullptr; ++y)
    {
        const uint32_t* row = mPixels + static_cast<size_t>(y) * mWidth;
        for (int x = 0; x < mWidth; ++x)
            if ((row[x] >> 24) != 0)
            {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    }
    if (maxX < 0)
        return Rect(0, 0, 1, 1);
    // Both ends are inclusive, hence the + 1: columns 3 to 5 are 3 wide.
    return Rect(static_cast<float>(minX), static_cast<float>(minY), static_cast<float>(maxX - minX + 1),
                static_cast<float>(maxY - minY + 1));
}

void ImageCanvas::Trim(Rect rect)
{
    // On a canvas with no visible pixel the bounds come back as (0, 0, 1, 1), so the region asked
    // for is one pixel and not an empty one.
    if (rect == Rect(0, 0, 0, 0))
        rect = GetOpaqueBounds();
    CopyRegion(*this, static_cast<int>(Trunc(rect.x)), static_cast<int>(Trunc(rect.y)),
               static_cast<int>(Trunc(rect.w)), static_cast<int>(Trunc(rect.h)));
}

void ImageCanvas::CopyRect(const Image& source, int x, int y, const Rect& rect)
{
    if (mPixels == nullptr || source.mPixels == nullptr)
        return;
    int64_t rows = Trunc(rect.h);
    int64_t sourceTop = Trunc(rect.y);
    int64_t firstColumn = Trunc(rect.x);
    // Columns left of the canvas are skipped in the source: with rect.x at 0 and x at -5, source
    // column 5 lands in canvas column 0.
    if (x < 0)
        firstColumn += -static_cast<int64_t>(x);
    firstColumn = std::max<int64_t>(firstColumn, 0);
    int64_t endColumn = std::min<int64_t>(Trunc(rect.x + rect.w), source.mWidth);
    int64_t destinationLeft = std::max(x, 0);
    // Limits the copy to the canvas width left from destinationLeft. At or past the right edge
    // nothing is left, endColumn drops to firstColumn or below, and the return keeps a negative
    // length away from memcpy.
    endColumn = std::min<int64_t>(endColumn, firstColumn + (mWidth - destinationLeft));
    if (endColumn <= firstColumn)
        return;
    // Row numbers count from the top of the rectangle. The first is the latest of three starts
    // (rectangle, canvas, source) and the end is the earliest of their ends, so with y at -2 and
    // rect.y at 0 the copy begins at row 2. If they do not overlap, the loop does not run.
    const int64_t firstRow = std::max({int64_t{0}, -static_cast<int64_t>(y), -sourceTop});
    const int64_t endRow = std::min({rows, mHeight - static_cast<int64_t>(y), source.mHeight - sourceTop});
    for (int64_t i = firstRow; i < endRow; ++i)
    {
        int64_t dy = static_cast<int64_t>(y) + i;
        int64_t sy = sourceTop + i;
        std::memcpy(mPixels + dy * mWidth + destinationLeft,
                    source.mPixels + sy * source.mWidth + firstColumn,
                    static_cast<size_t>(endColumn - firstColumn) * 4);
    }
}

// Either replaces the destination or mixes into it. Replacement happens when the source is nearly
// opaque or the destination is fully transparent, whose colour should not bleed into the result. A
// mix takes the larger of the two alphas and weighs the colours by the source alpha. The modulated
// path also multiplies by the colour.
void ImageCanvas::BlendPixel(uint32_t& destination, uint32_t source, const Color& color, bool modulated)
{
    uint32_t a = source >> 24;
    uint32_t da = destination >> 24;
    float o = static_cast<float>(a) / 255.0f;
    if (!modulated)
    {
        if (a >= 250 || da == 0)
        {
            destination = source;
            return;
        }
        // The larger alpha is kept rather than a sum, so drawing 128 over 100 gives 128, and
        // repeated drawing of one translucent picture does not build up opacity.
        uint32_t out = std::max(a, da) << 24;
        for (int shift = 0; shift <= 16; shift += 8)
        {
            float s = static_cast<float>(Channel(source, shift));
            float d = static_cast<float>(Channel(destination, shift));
            // Source 200 at alpha 128 over 100 gives about 100.4 + 0.5 + 49.8 + 0.5 = 151.2,
            // stored as 151. The cap matters because the two halves can lift 255 over 255 to 256.
            out |= Clamp255(std::min(255.0f, o * s + 0.5f + (1.0f - o) * d + 0.5f)) << shift;
        }
        destination = out;
        return;
    }
    // Blue comes first so that index c matches the channel at shift 8 * c.
    const float channel[3] = {color.b, color.g, color.r};
    // The test uses the modulated alpha: an opaque source pixel under a colour alpha of 0.5 counts
    // as 127.5 and is mixed, unless the destination is transparent, where it is stored with alpha
    // 127.
    if (static_cast<float>(a) * color.a >= 250.0f || da == 0)
    {
        uint32_t out = Clamp255(static_cast<float>(a) * color.a) << 24;
        for (int c = 0; c < 3; ++c)
            out |= Clamp255(static_cast<float>(Channel(source, 8 * c)) * channel[c]) << (8 * c);
        destination = out;
        return;
    }
    uint32_t out = std::max(a, da) << 24;
    for (int c = 0; c < 3; ++c)
    {
        float s = static_cast<float>(Channel(source, 8 * c));
        float d = static_cast<float>(Channel(destination, 8 * c));
        out |= Clamp255(std::min(255.0f, o * color.a * s * channel[c] + 0.5f + (1.0f - o) * d + 0.5f))
               << (8 * c);
    }
    destination = out;
}

void ImageCanvas::DrawImageRect(const Image& source, int x, int y, const Rect& rect, const Color& color)
{
    if (mPixels == nullptr || source.mPixels == nullptr)
        return;
    int64_t columns = Trunc(rect.w);
    int64_t rows = Trunc(rect.h);
    // Leaves early when the rectangle lies wholly off the canvas. The sums are 64-bit because
    // columns and rows are, so a large x cannot overflow.
    if (x + columns <= 0 || y + rows <= 0 || x >= mWidth || y >= mHeight)
        return;
    // Opaque white would multiply everything by one, so BlendPixel can take its plain path.
    bool modulated = !(color == Color(1, 1, 1, 1));
    int64_t left = Trunc(rect.x);
    int64_t top = Trunc(rect.y);
    // Only the rows and columns inside both pictures are walked: a huge rectangle is not a long loop.
    const int64_t firstRow = std::max({int64_t{0}, -static_cast<int64_t>(y), -top});
    const int64_t endRow = std::min({rows, mHeight - static_cast<int64_t>(y), source.mHeight - top});
    // The same clipping as for rows: with x at -3 and left at 0, column 3 of the source is the
    // first one drawn and lands in canvas column 0.
    const int64_t firstColumn = std::max({int64_t{0}, -static_cast<int64_t>(x), -left});
    const int64_t endColumn = std::min({columns, mWidth - static_cast<int64_t>(x), source.mWidth - left});
    for (int64_t j = firstRow; j < endRow; ++j)
    {
        int64_t dy = y + j;
        int64_t sy = top + j;
        for (int64_t i = firstColumn; i < endColumn; ++i)
        {
            int64_t dx = x + i;
            int64_t sx = left + i;
            uint32_t s = source.mPixels[sy * source.mWidth + sx];
            // Tested before BlendPixel, which would otherwise copy such faint pixels onto a
            // transparent destination.
            if ((s >> 24) <= 2)
                continue;
            BlendPixel(mPixels[dy * mWidth + dx], s, color, modulated);
        }
    }
}

void ImageCanvas::DrawImage(const Image& source, int x, int y, const Color& color)
{
    DrawImageRect(source, x, y,
                  Rect(0, 0, static_cast<float>(source.mWidth), static_cast<float>(source.mHeight)), color);
}

// Walks a snapshot of the original alpha, and for each lit pixel visits the disc of offsets around
// it. Pixels coloured on the way do not become glow sources themselves, so the glow stays within
// one radius of the original ink.
void ImageCanvas::Glow(const Color& color, int radius, float threshold, bool additive)
{
    // The disc must fit around at least one centre. The loops keep centres a radius away from each
    // edge, so no offset leaves the canvas; ink nearer to an edge casts no glow.
    if (mPixels == nullptr || radius < 0 || 2 * static_cast<int64_t>(radius) >= std::min(mWidth, mHeight))
        return;
    struct Offset
    {
        int i;
        int j;
        bool rightmost;
    };
    // The disc row by row, each row's rightmost point marked; built for any radius.
    std::vector<Offset> disc;
    // Radius 1 gives five points: one above, three in the middle row, one below. The rightmost
    // ones are (0, -1), (1, 0) and (0, 1).
    for (int j = -radius; j <= radius; ++j)
    {
        int reach = -1;
        for (int i = -radius; i <= radius; ++i)
            if (i * i + j * j <= radius * radius)
                reach = i;
        for (int i = -radius; i <= radius; ++i)
            if (i * i + j * j <= radius * radius)
                disc.push_back({i, j, i == reach});
    }
    // Lowest byte first, so that index c matches the channel at shift 8 * c in the additive sum.
    const uint32_t bytes[4] = {ByteOf(color.b), ByteOf(color.g), ByteOf(color.r), ByteOf(color.a)};
    const uint32_t stamp = Pack(bytes[3], bytes[2], bytes[1], bytes[0]);
    const uint32_t t = ByteOf(threshold);
    // The glow raises alpha in mPixels while the loop runs, so the lit test needs this separate
    // copy.
    std::vector<uint8_t> alpha(static_cast<size_t>(mWidth) * mHeight);
    for (size_t k = 0; k < alpha.size(); ++k)
        alpha[k] = static_cast<uint8_t>(mPixels[k] >> 24);

    for (int y = radius; y < mHeight - radius; ++y)
    {
        bool previousLit = false;
        for (int x = radius; x < mWidth - radius; ++x)
        {
            bool lit = alpha[static_cast<size_t>(y) * mWidth + x] >= t;
            if (!lit)
            {
                previousLit = false;
                continue;
            }
            for (const Offset& o : disc)
            {
                // When the left neighbour was lit, its disc has already stamped everything here
                // except each row's rightmost point, so only those remain. This saves work for
                // stamping only; additive glow must visit every point, because each visit adds.
                // previousLit is reset at unlit pixels and at each new row, where the shortcut
                // would leave gaps.
                if (!additive && previousLit && !o.rightmost)
                    continue;
                uint32_t& p = mPixels[static_cast<size_t>(y + o.j) * mWidth + (x + o.i)];
                // Pixels at or above the threshold are left alone, which protects the ink and ends
                // the build-up: with a threshold byte of 128 and a colour alpha byte of 50, a
                // transparent pixel goes to 50, 100, 150 and then stops. A threshold of 0
                // therefore changes nothing.
                if ((p >> 24) >= t)
                    continue;
                if (!additive)
                {
                    p = stamp;
                    continue;
                }
                uint32_t out = 0;
                for (int c = 0; c < 4; ++c)
                    out |= std::min(255u, Channel(p, 8 * c) + bytes[c]) << (8 * c);
                p = out;
            }
            previousLit = true;
        }
    }
}

void ImageCanvas::Smooth()
{
    // The loops below cover x from 2 to width - 2 and y from 1 to height - 2, so smaller pictures
    // have no pixel to smooth. Rows and columns outside those ranges keep their values.
    if (mPixels == nullptr || mWidth < 4 || mHeight < 3)
        return;
    // The sums read this copy, so pixels already smoothed do not feed into their neighbours.
    std::vector<uint32_t> copy(mPixels, mPixels + static_cast<size_t>(mWidth) * mHeight);
    auto at = [&](int x, int y) { return copy[static_cast<size_t>(y) * mWidth + x]; };
    for (int y = 1; y <= mHeight - 2; ++y)
        for (int x = 2; x <= mWidth - 2; ++x)
        {
            uint32_t sums[4] = {0, 0, 0, 0};
            for (int c = x - 1; c <= x + 1; ++c)
                for (int r = y - 1; r <= y + 1; ++r)
                {
                    uint32_t p = at(c, r);
                    // Columns entering the window trade nearly transparent pixels for their row's colour.
                    if (c > 1 && (p >> 24) < 6)
                        p = at(c - 1, y);
                    for (int k = 0; k < 4; ++k)
                        sums[k] += Channel(p, 8 * k);
                }
            // Nine channels sum to at most 2295, so the quotient stays within a byte and needs no
            // clamp. Alpha is averaged like the colours and does not weigh them.
            mPixels[static_cast<size_t>(y) * mWidth + x] =
                Pack(sums[3] / 9, sums[2] / 9, sums[1] / 9, sums[0] / 9);
        }
}

void ImageCanvas::SaveRLE(IOBuffer& buffer) const
{
    if (mPixels == nullptr)
    {
        buffer.PutInt(-1);
        buffer.PutInt(-1);
        return;
    }
    buffer.PutInt(mWidth);
    buffer.PutInt(mHeight);
    const size_t count = static_cast<size_t>(mWidth) * mHeight;
    size_t start = 0;
    while (start < count)
    {
        // Runs cross row ends, as the pixels are one array. A 4 x 1 picture of two clear pixels,
        // one visible and one clear is written as 4, 1, skip 2, copy 1 with its pixel, end. The
        // colour of fully transparent pixels is not stored.
        bool clear = (mPixels[start] >> 24) == 0;
        size_t end = start + 1;
        while (end < count && ((mPixels[end] >> 24) == 0) == clear)
            ++end;
        if (clear)
        {
            // A closing transparent run is left out: the canvas starts transparent.
            if (end < count)
            {
                buffer.PutInt(kSkip);
                buffer.PutInt(static_cast<int>(end - start));
            }
        }
        else
        {
            buffer.PutInt(kCopy);
            buffer.PutInt(static_cast<int>(end - start));
            for (size_t i = start; i < end; ++i)
                buffer.PutInt(static_cast<int>(mPixels[i]));
        }
        start = end;
    }
    buffer.PutInt(kEnd);
}

bool ImageCanvas::LoadRLE(IOBuffer& buffer)
{
    int width = buffer.GetInt();
    int height = buffer.GetInt();
    if (buffer.Failed())
        return false;
    // Checked after both integers are read, since SaveRLE writes two for a canvas without pixels.
    if (width == -1)
        return true;
    bool allowed = IsAllowedSize(width, height);
    if (allowed)
        Create(width, height);
    else
    {
        Free();
        gDebugLog.Log("Run-length picture of %dx%d refused", width, height);
    }
    // A refused picture gets a count of 0, so its records are read in full but no pixel is stored.
    const int64_t count = allowed ? static_cast<int64_t>(width) * height : 0;
    int64_t position = 0;
    for (;;)
    {
        int code = buffer.GetInt();
        if (buffer.Failed())
            return false;
        if (code == kEnd)
            return allowed;
        // An unknown code is passed over as a single integer, and the next integer is tried as a
        // code.
        if (code != kSkip && code != kCopy)
            continue;
        int n = buffer.GetInt();
        if (buffer.Failed())
            return false;
        if (n < 0)
            n = 0;
        if (code == kSkip)
        {
            // Holding the position at count keeps a long skip from moving it past the last pixel.
            position = std::min<int64_t>(position + n, count);
            continue;
        }
        for (int i = 0; i < n; ++i)
        {
            // Read even when the canvas is full, so the next code is found in the right place. The
            // failure check after each pixel ends an oversized count where the buffer ends.
            uint32_t pixel = static_cast<uint32_t>(buffer.GetInt());
            if (buffer.Failed())
                return false;
            if (position < count)
                mPixels[position++] = pixel;
        }
    }
}

void ImageCanvas::DrawText(const String& text, const Font& font, int x, int y, const Color& color)
{
    if (mPixels == nullptr)
        return;
    std::vector<Point> positions;
    font.GetCharPositions(text, positions);
    const bool modulated = !(color == Color(1, 1, 1, 1));
    const char* characters = text.c_str();
    // The index is shared by positions and text bytes, so the font must not return more positions
    // than the text has bytes.
    for (size_t k = 0; k < positions.size(); ++k)
    {
        // Unsigned, because bytes above 127 would be negative where char is signed and would fail
        // the test against the space.
        const uint8_t c = static_cast<uint8_t>(characters[k]);
        const Image* glyph = c > ' ' ? font.GetGlyphImage(c) : nullptr;
        if (glyph == nullptr || glyph->mPixels == nullptr)
            continue;
        // Added in 64 bits, and each row and column is tested against the canvas, so text may
        // start off any edge.
        const int64_t left = x + Trunc(positions[k].x);
        const int64_t top = y + Trunc(positions[k].y);
        for (int j = 0; j < glyph->mHeight; ++j)
        {
            const int64_t dy = top + j;
            if (dy < 0 || dy >= mHeight)
                continue;
            for (int i = 0; i < glyph->mWidth; ++i)
            {
                const int64_t dx = left + i;
                if (dx < 0 || dx >= mWidth)
                    continue;
                BlendPixel(mPixels[dy * mWidth + dx],
                           glyph->mPixels[static_cast<size_t>(j) * glyph->mWidth + i], color, modulated);
            }
        }
    }
}

void ImageCanvas::CreateFromText(const String& text, const Font& font, int padding, bool copyGlyphs)
{
    Free();
    Point size = font.GetTextSize(text);
    // The padding is added before the fraction is dropped: a width of 10.7 with padding 3 gives
    // 16.
    Create(static_cast<int>(Trunc(size.x + 2.0f * static_cast<float>(padding))),
           static_cast<int>(Trunc(size.y + 2.0f * static_cast<float>(padding))));
    // Create can leave the canvas without pixels, and then there is nothing to draw on.
    if (mPixels == nullptr)
        return;
    if (!copyGlyphs)
    {
        DrawText(text, font, padding, padding, Color(1, 1, 1, 1));
        return;
    }
    std::vector<Point> positions;
    font.GetCharPositions(text, positions);
    const char* characters = text.c_str();
    for (size_t k = 0; k < positions.size(); ++k)
    {
        const uint8_t c = static_cast<uint8_t>(characters[k]);
        const Image* glyph = c > ' ' ? font.GetGlyphImage(c) : nullptr;
        if (glyph == nullptr || glyph->mPixels == nullptr)
            continue;
        // The copy includes transparent pixels, so where glyph boxes overlap, the later glyph's
        // box replaces what the earlier one left there.
        CopyRect(*glyph, static_cast<int>(padding + Trunc(positions[k].x)),
                 static_cast<int>(padding + Trunc(positions[k].y)),
                 Rect(0, 0, static_cast<float>(glyph->mWidth), static_cast<float>(glyph->mHeight)));
    }
}
