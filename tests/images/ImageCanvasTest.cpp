// The image canvas: run-length form (exact bytes, round trips, damaged streams), blending, fills,
// gradients, glows, smoothing, trimming and copies.
#include "engine/graphics/ImageCanvas.h"
#include "engine/files/IOBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace
{

// Copies from the start of the buffer whatever its read position, and drops a tail shorter than
// four bytes.
std::vector<int> Ints(const IOBuffer& buffer)
{
    std::vector<int> out(static_cast<size_t>(buffer.mSize / 4));
    std::memcpy(out.data(), buffer.mData, out.size() * 4);
    return out;
}

// The rewind matters: without it the next read would start behind the last written value.
IOBuffer& Fill(IOBuffer& buffer, const std::vector<int>& ints)
{
    for (int v : ints)
        buffer.PutInt(v);
    buffer.Rewind();
    return buffer;
}

// Pixels are given row by row, top row first. The copy is unchecked, so the list must not hold
// more than w * h values, and the size must be one that Create accepts.
ImageCanvas Canvas(int w, int h, const std::vector<uint32_t>& pixels)
{
    ImageCanvas canvas;
    canvas.Create(w, h);
    std::copy(pixels.begin(), pixels.end(), canvas.mPixels);
    return canvas;
}

// For non-empty pictures only: an empty one has width and height -1, whose product is 1, not 0.
std::vector<uint32_t> Pixels(const Image& image)
{
    return std::vector<uint32_t>(image.mPixels, image.mPixels + image.mWidth * image.mHeight);
}

TEST(CanvasRle, ExactBytesAndRoundTrips)
{
    ImageCanvas two = Canvas(2, 1, {0x00000000u, 0xFF102030u});
    IOBuffer buffer;
    two.SaveRLE(buffer);
    EXPECT_EQ(buffer.mSize, 32);
    // After the size 2 x 1 come the codes: 0 with a count skips transparent pixels, 1 with a count
    // is followed by that many pixels, and 2 ends the stream. Eight values make the 32 bytes.
    EXPECT_EQ(Ints(buffer), (std::vector<int>{2, 1, 0, 1, 1, 1, static_cast<int>(0xFF102030u), 2}));

    // The first picture mixes short runs and includes 0x00123456, whose colour is lost because its
    // alpha is 0, and 0x01000000, which is kept because its alpha is 1. The other two cover a long
    // clear tail and a picture with no visible pixel.
    const std::vector<std::vector<uint32_t>> pictures = {
        {0x00000000u, 0xFF102030u, 0x01000000u, 0x80FFFFFFu, 0x00123456u, 0xFF000001u},
        {0xFF000001u, 0x00000000u, 0x00000000u, 0x00000000u, 0x00000000u, 0x00000000u},
        {0x00000000u, 0x00000000u, 0x00000000u, 0x00000000u, 0x00000000u, 0x00000000u},
    };
    for (const auto& pixels : pictures)
    {
        ImageCanvas canvas = Canvas(3, 2, pixels);
        IOBuffer saved;
        canvas.SaveRLE(saved);
        // A value placed right behind the end code shows that LoadRLE consumes its own stream and
        // not one value more, so pictures can sit in the middle of other data.
        saved.PutInt(777);
        saved.Rewind();
        ImageCanvas loaded;
        ASSERT_TRUE(loaded.LoadRLE(saved));
        EXPECT_EQ(loaded.mWidth, 3);
        // Transparent pixels come back as transparent black.
        std::vector<uint32_t> want = pixels;
        for (uint32_t& p : want)
            if ((p >> 24) == 0)
                p = 0;
        EXPECT_EQ(Pixels(loaded), want);
        EXPECT_EQ(saved.GetInt(), 777);
    }
}

TEST(CanvasRle, EmptyCanvasWritesOnlyItsSize)
{
    ImageCanvas empty;
    IOBuffer buffer;
    empty.SaveRLE(buffer);
    EXPECT_EQ(Ints(buffer), (std::vector<int>{-1, -1}));

    // A stored size of -1 by -1 counts as success and leaves the existing picture in place. No end
    // code follows such a size, so 555 must be the very next value.
    ImageCanvas kept = Canvas(1, 1, {0xFF00FF00u});
    IOBuffer in;
    Fill(in, {-1, -1, 555});
    EXPECT_TRUE(kept.LoadRLE(in));
    EXPECT_EQ(kept.GetPixel(0, 0), 0xFF00FF00u);
    EXPECT_EQ(in.GetInt(), 555);
}

TEST(CanvasRle, DamagedStreamsStayInsideTheCanvas)
{
    const int pixel = static_cast<int>(0xFFABCDEFu);
    struct Case
    {
        const char* name;
        std::vector<int> stream;
        bool ok;
        uint32_t first;
        uint32_t last;
    };
    // The canvas has four pixels. In "copy past the end" the skip of 3 leaves room for one pixel,
    // which lands at (1, 1); the other two are read and dropped, so the end code is still found.
    // Negative counts act as zero, and an unknown code such as 7 is passed over alone, without a
    // count. A stream that runs out returns false but keeps the pixels already written.
    const Case cases[] = {
        {"skip past the end", {2, 2, 0, 1000, 1, 1, pixel, 2, 9}, true, 0, 0},
        {"copy past the end", {2, 2, 0, 3, 1, 3, pixel, pixel, pixel, 2, 9}, true, 0, 0xFFABCDEFu},
        {"negative counts", {2, 2, 0, -5, 1, -2, 1, 1, pixel, 2, 9}, true, 0xFFABCDEFu, 0},
        {"unknown codes are skipped", {2, 2, 7, 1, 1, pixel, 2, 9}, true, 0xFFABCDEFu, 0},
        {"ends inside a copy", {2, 2, 1, 4, pixel}, false, 0xFFABCDEFu, 0},
        {"no end code", {2, 2, 0, 1}, false, 0, 0},
        {"huge copy count", {2, 2, 1, 0x7FFFFFFF, pixel}, false, 0xFFABCDEFu, 0},
    };
    for (const Case& c : cases)
    {
        IOBuffer in;
        Fill(in, c.stream);
        ImageCanvas canvas;
        EXPECT_EQ(canvas.LoadRLE(in), c.ok) << c.name;
        // Even a stream that fails halfway leaves a canvas of the declared size, which makes the
        // pixel checks below valid.
        ASSERT_EQ(canvas.mWidth, 2) << c.name;
        EXPECT_EQ(canvas.GetPixel(0, 0), c.first) << c.name;
        EXPECT_EQ(canvas.GetPixel(1, 1), c.last) << c.name;
        // Only a stream that reached its end code has the 9 waiting behind it.
        if (c.ok)
        {
            EXPECT_EQ(in.GetInt(), 9) << c.name;
        }
    }
}

TEST(CanvasRle, RefusedSizesAreReadPast)
{
    // One zero side, one side that is too long, two permitted sides with too large an area, and
    // one negative side.
    for (auto [w, h] : {std::pair{0, 5}, {9000, 1}, {8192, 8192}, {3, -2}})
    {
        IOBuffer in;
        // The body is a skip of 4, a copy of the two pixels 11 and 12, and the end code. It must
        // be walked through even though there is no canvas to hold it, or 42 would not be the next
        // value.
        Fill(in, {w, h, 0, 4, 1, 2, 11, 12, 2, 42});
        ImageCanvas canvas = Canvas(1, 1, {0xFFFFFFFFu});
        EXPECT_FALSE(canvas.LoadRLE(in)) << w << "x" << h;
        EXPECT_TRUE(canvas.IsEmpty());
        EXPECT_EQ(in.GetInt(), 42) << w << "x" << h;
    }
}

TEST(Canvas, BlendRules)
{
    const Color white(1, 1, 1, 1);
    struct Case
    {
        const char* name;
        uint32_t destination;
        uint32_t source;
        Color color;
        uint32_t want;
    };
    // An alpha of 0xFA already counts as opaque, and a destination with alpha 0 is simply
    // replaced. Otherwise the mix ends one higher per colour channel, up to 255: red 0xFF at alpha
    // 0x80 over black gives 0x80 + 1 = 0x81, and green and blue become 1. Modulation multiplies
    // and cuts off the fraction: 0x80 * 0.5 = 0x40, and alpha 255 * 0.5 = 127.5 becomes 0x7F.
    const Case cases[] = {
        {"opaque source copies exactly", 0xFF112233u, 0xFA445566u, white, 0xFA445566u},
        {"over transparent copies", 0x00FFFFFFu, 0x10445566u, white, 0x10445566u},
        {"clear source raises each channel by one", 0xFF102030u, 0x00000000u, white, 0xFF112131u},
        {"capped at 255", 0xFFFFFFFFu, 0x00000000u, white, 0xFFFFFFFFu},
        {"half alpha mixes", 0xFF000000u, 0x80FF0000u, white, 0xFF810101u},
        {"modulated over transparent", 0x00000000u, 0xFF808080u, Color(0.5f, 1, 0, 1), 0xFF408000u},
        {"modulated alpha", 0x00000000u, 0xFF808080u, Color(1, 1, 1, 0.5f), 0x7F808080u},
    };
    for (const Case& c : cases)
    {
        uint32_t d = c.destination;
        // The last argument turns on multiplication by the colour, so it is false for plain white.
        ImageCanvas::BlendPixel(d, c.source, c.color, !(c.color == white));
        EXPECT_EQ(d, c.want) << c.name << std::hex << " got " << d;
    }
}

TEST(Canvas, DrawImageRectClipsAndSkipsNearlyClearPixels)
{
    ImageCanvas canvas = Canvas(3, 2, std::vector<uint32_t>(6, 0xFF000000u));
    Image source = Canvas(2, 2, {0xFF0000FFu, 0x02FFFFFFu, 0xFF00FF00u, 0xFFFF0000u});
    // With the source at (-1, 1), its left column and its bottom row fall outside. Only source
    // pixel (1, 0), with alpha 2, reaches the canvas, at (0, 1). Blending it would have raised the
    // black there, so the unchanged value proves it was skipped.
    canvas.DrawImageRect(source, -1, 1, Rect(0, 0, 2, 2), Color(1, 1, 1, 1));
    EXPECT_EQ(canvas.GetPixel(0, 1), 0xFF000000u); // alpha 2: untouched
    EXPECT_EQ(canvas.GetPixel(0, 0), 0xFF000000u);
    // At x = 2 only the source's left column fits, which puts blue above green.
    canvas.DrawImage(source, 2, 0, Color(1, 1, 1, 1));
    EXPECT_EQ(canvas.GetPixel(2, 0), 0xFF0000FFu);
    EXPECT_EQ(canvas.GetPixel(2, 1), 0xFF00FF00u);
    // Entirely outside: nothing.
    canvas.DrawImage(source, 3, 0, Color(1, 1, 1, 1));
    // With a width of 2, x = -2 is the first position where nothing is left to draw on that side.
    canvas.DrawImage(source, -2, 0, Color(1, 1, 1, 1));
    EXPECT_EQ(canvas.GetPixel(0, 0), 0xFF000000u);
}

TEST(Canvas, WildRectanglesAreHarmless)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Image source = Canvas(2, 2, std::vector<uint32_t>(4, 0xFFFFFFFFu));
    ImageCanvas canvas = Canvas(2, 2, std::vector<uint32_t>(4, 0));
    // Converting NaN or 1e30 to int is undefined in C++, so such rectangles must be limited while
    // they are still floats. The loop has no pixel checks; it passes if both calls return
    // normally.
    for (const Rect& r : {Rect(nan, 0, 2, 2), Rect(0, 0, 1e30f, 1e30f), Rect(-1e30f, -1e30f, 1e30f, 1e30f)})
    {
        canvas.DrawImageRect(source, 0, 0, r, Color(1, 1, 1, 1));
        canvas.CopyRect(source, 0, 0, r);
    }
    canvas.Trim(Rect(0, 0, 1e30f, 2));
    EXPECT_TRUE(canvas.IsEmpty());
    // The canvas is empty by now, so this combines a huge factor with a picture that has nothing
    // to scale.
    canvas.ResizeBy(1e30f, nullptr);
}

TEST(Canvas, CopyRectClipsBothPictures)
{
    Image source = Canvas(3, 1, {1, 2, 3});
    ImageCanvas canvas = Canvas(2, 2, {0, 0, 0, 0});
    // The source's first column falls off the left edge, and the rectangle's height of 5 is cut to
    // the single source row, so 2 and 3 land in the lower row. These values have alpha 0 and still
    // arrive, because CopyRect does not blend.
    canvas.CopyRect(source, -1, 1, Rect(0, 0, 3, 5));
    EXPECT_EQ(Pixels(canvas), (std::vector<uint32_t>{0, 0, 2, 3}));
    canvas.CopyRect(source, 1, 0, Rect(0, 0, 3, 1));
    EXPECT_EQ(Pixels(canvas), (std::vector<uint32_t>{0, 1, 2, 3}));
}

TEST(Canvas, OpaqueBoundsAndTrim)
{
    ImageCanvas clear = Canvas(4, 3, std::vector<uint32_t>(12, 0x00FFFFFFu));
    // With no visible pixel the bounds are one pixel at the origin, not an empty rectangle. The
    // white colour does not count, only alpha does.
    EXPECT_EQ(clear.GetOpaqueBounds(), Rect(0, 0, 1, 1));

    ImageCanvas canvas = Canvas(4, 3, std::vector<uint32_t>(12, 0));
    // Alpha 1 is enough to count as visible, so the bounds start at (1, 1) and reach (2, 2), two
    // pixels each way.
    canvas.mPixels[1 * 4 + 1] = 0x01000005u;
    canvas.mPixels[2 * 4 + 2] = 0xFF000006u;
    EXPECT_EQ(canvas.GetOpaqueBounds(), Rect(1, 1, 2, 2));
    // An all-zero rectangle asks Trim to use the opaque bounds, here 2 x 2 pixels.
    canvas.Trim(Rect(0, 0, 0, 0));
    ASSERT_EQ(canvas.mWidth, 2);
    EXPECT_EQ(Pixels(canvas), (std::vector<uint32_t>{0x01000005u, 0, 0, 0xFF000006u}));
}

TEST(Canvas, FillsGreyAndGradients)
{
    ImageCanvas canvas = Canvas(1, 1, {0x800A141Eu});
    // Channels 10, 20 and 30 give grey 20; the 0.25 adds 63.75, and 83.75 is cut to 83, or 0x53.
    // Alpha stays 0x80. The later call with -1 stops at 0 instead of wrapping.
    canvas.Greyscale(0.25f);
    EXPECT_EQ(canvas.GetPixel(0, 0), 0x80535353u);
    canvas.Greyscale(-1.0f);
    EXPECT_EQ(canvas.GetPixel(0, 0), 0x80000000u);
    // The flag decides whether alpha is written too: false keeps 0x80, true stores 0.2 * 255 = 51,
    // or 0x33.
    canvas.Fill(Color(1, 0, 0.5f, 0.2f), false);
    EXPECT_EQ(canvas.GetPixel(0, 0), 0x80FF007Fu);
    canvas.Fill(Color(1, 0, 0.5f, 0.2f), true);
    EXPECT_EQ(canvas.GetPixel(0, 0), 0x33FF007Fu);
    ImageCanvas clear = Canvas(2, 1, {0x00000000u, 0x01000000u});
    // Only pixels with alpha 0 are recoloured, and they stay transparent; alpha 1 is already left
    // alone.
    clear.SetTransparentColor(Color(0, 1, 0));
    EXPECT_EQ(Pixels(clear), (std::vector<uint32_t>{0x0000FF00u, 0x01000000u}));

    ImageCanvas ramp = Canvas(1, 4, std::vector<uint32_t>(4, 0x11000000u));
    // Row y takes y / 4 of the way, so the rows get 0, 0.25, 0.5 and 0.75 and the end colour
    // itself is never reached. With the flag false the old alpha 0x11 survives.
    ramp.FillGradient(Color(0, 0, 0, 0), Color(1, 1, 1, 1), false);
    EXPECT_EQ(Pixels(ramp), (std::vector<uint32_t>{0x11000000u, 0x113F3F3Fu, 0x117F7F7Fu, 0x11BFBFBFu}));

    ImageCanvas stops = Canvas(1, 5, std::vector<uint32_t>(5, 0x12345678u));
    const Color colors[] = {Color(0, 0, 0, 0), Color(1, 0, 0, 1), Color(1, 1, 0, 0)};
    // Three colours make two bands of 5 / 2 = 2 rows each. Rows 1 and 3 are halfway mixes, row 2
    // is exactly the middle colour, and the leftover row 4 keeps its old value.
    stops.FillGradientArray(colors, 3, true);
    EXPECT_EQ(Pixels(stops),
              (std::vector<uint32_t>{0x00000000u, 0x7F7F0000u, 0xFFFF0000u, 0x7FFF7F00u, 0x12345678u}));
    stops.FillGradientStops({Color(0, 0, 1, 0)}, true);
    EXPECT_EQ(stops.GetPixel(0, 4), 0x120000FFu); // one colour: without alpha
}

TEST(Canvas, GlowAddsOrStampsWithinTheDisc)
{
    for (bool additive : {true, false})
    {
        ImageCanvas canvas = Canvas(5, 5, std::vector<uint32_t>(25, 0));
        canvas.mPixels[2 * 5 + 2] = 0xFFFFFFFFu;
        // The centre is above the threshold and spreads the glow without being changed. Alpha 0.4
        // becomes 0x66 and red 0.2 becomes 0x33; on cleared neighbours adding and stamping give
        // the same result.
        canvas.Glow(Color(0.2f, 0, 0, 0.4f), 1, 0.5f, additive);
        // The four neighbours at distance 1 are inside the disc; the diagonals are not.
        EXPECT_EQ(canvas.GetPixel(2, 1), 0x66330000u) << additive;
        EXPECT_EQ(canvas.GetPixel(1, 2), 0x66330000u) << additive;
        EXPECT_EQ(canvas.GetPixel(1, 1), 0u) << additive;
        EXPECT_EQ(canvas.GetPixel(2, 2), 0xFFFFFFFFu) << additive;
    }

    // Overlapping additive discs add up until they reach the threshold.
    ImageCanvas row = Canvas(5, 3, std::vector<uint32_t>(15, 0));
    row.mPixels[1 * 5 + 1] = 0xFFFFFFFFu;
    row.mPixels[1 * 5 + 3] = 0xFFFFFFFFu;
    // Pixel (2, 1) lies within reach of both bright pixels. The first disc leaves it at 0x66,
    // still under the 0.5 threshold, so the second adds another 0x66 and makes 0xCC.
    row.Glow(Color(0, 0, 0, 0.4f), 1, 0.5f, true);
    EXPECT_EQ(row.GetPixel(2, 1) >> 24, 0xCCu);

    // Radii far beyond the small ones still cover their whole disc.
    ImageCanvas big = Canvas(61, 61, std::vector<uint32_t>(61 * 61, 0));
    big.mPixels[30 * 61 + 30] = 0xFF000000u;
    // The centre is black, so alpha and not brightness makes a pixel glow. Distances are measured
    // against 30 * 30 = 900: (0, 30) lies exactly on the edge and counts, (9, 9) gives 441 + 441 =
    // 882 and is inside, (5, 5) gives 1250 and is outside.
    big.Glow(Color(1, 1, 1, 1), 30, 0.5f, false);
    EXPECT_EQ(big.GetPixel(0, 30), 0xFFFFFFFFu);
    EXPECT_EQ(big.GetPixel(5, 5), 0u);
    EXPECT_EQ(big.GetPixel(9, 9), 0xFFFFFFFFu);
}

TEST(Canvas, SmoothAveragesTheWindow)
{
    ImageCanvas canvas = Canvas(5, 3, std::vector<uint32_t>(15, 0xFF000000u));
    canvas.mPixels[1 * 5 + 2] = 0xFF909090u;
    canvas.Smooth();
    // One pixel of 0x90 in a 3x3 window gives 144 / 9 = 16, or 0x10. Its right neighbour gets the
    // same value, which needs the original 0x90; reading the already smoothed 0x10 would give
    // about 1.
    EXPECT_EQ(canvas.GetPixel(2, 1), 0xFF101010u);
    EXPECT_EQ(canvas.GetPixel(3, 1), 0xFF101010u);
    EXPECT_EQ(canvas.GetPixel(1, 1), 0xFF000000u); // column 1 is not written
    EXPECT_EQ(canvas.GetPixel(2, 0), 0xFF000000u);
}

} // namespace
