// The image class: the search order of Image::Load, the "_alpha" companion, pixel access, region copies,
// the resampler and the copy into surface memory.
#include "engine/graphics/Image.h"
#include "engine/graphics/ImageCache.h"
#include "images/LogText.h"
#include "images/Patterns.h"
#include "platform/Display.h"
#include "platform/MessageBox.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <png.h>

#include <cstring>

using namespace pictures;

namespace
{

// The picture has no alpha channel, so it decodes as fully opaque. Tests that use it as a mask put
// the wanted alpha into r.
Bytes SolidPng(int w, int h, uint8_t r, uint8_t g, uint8_t b)
{
    PngDesc d;
    d.width = w;
    d.height = h;
    d.colorType = PNG_COLOR_TYPE_RGB;
    Bytes row;
    for (int x = 0; x < w; ++x)
        row.insert(row.end(), {r, g, b});
    d.rows.assign(static_cast<size_t>(h), row);
    return EncodePng(d);
}

// GoogleTest builds a new fixture for each test, so every test starts with its own folder and an
// empty list of recorded message boxes.
class ImageLoad : public testing::Test
{
protected:
    void Put(const std::string& name, const Bytes& bytes) { WriteFile(mFolder.Real(name), bytes); }

    testing_support::TempFolder mFolder;
    plat::MessageBoxRecorder mBoxes;
};

TEST_F(ImageLoad, MissingPictureShowsOneBoxAndStaysEmpty)
{
    Image image("textures\\nothing", nullptr);
    EXPECT_EQ(image.mWidth, -1);
    EXPECT_EQ(image.mHeight, -1);
    EXPECT_TRUE(image.IsEmpty());
    auto records = mBoxes.Records();
    // One failed load gives one box, however many file names the search went through.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, "Could not load image: textures\\nothing");
    EXPECT_EQ(records[0].caption, "Image Load Error");
    EXPECT_EQ(records[0].buttons, plat::BoxButtons::Ok);

    // A missing companion never speaks.
    Image alpha("textures\\nothing_alpha", nullptr);
    EXPECT_TRUE(alpha.IsEmpty());
    EXPECT_EQ(mBoxes.Records().size(), 1u);
}

TEST_F(ImageLoad, CompanionAloneGivesWhiteShape)
{
    // Red 90 becomes alpha 0x5A for every pixel, while green 10 and blue 20 have no effect. With
    // no picture to supply colour, the pixels are white.
    Put("x_alpha.png", SolidPng(2, 2, 90, 10, 20));
    Image image("x", nullptr);
    ASSERT_EQ(image.mWidth, 2);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(image.mPixels[i], 0x5AFFFFFFu);
    EXPECT_TRUE(mBoxes.Records().empty());
}

TEST_F(ImageLoad, CompanionOfAnotherSizeIsIgnored)
{
    Put("x.png", SolidPng(10, 10, 1, 2, 3));
    // Had this black mask been applied, alpha would be 0, so the 0xFF in the result shows that a
    // height differing by one row is enough to reject it.
    Put("x_alpha.png", SolidPng(10, 11, 0, 0, 0));
    Image image("x", nullptr);
    ASSERT_EQ(image.mWidth, 10);
    EXPECT_EQ(image.GetPixel(9, 9), 0xFF010203u);
}

TEST_F(ImageLoad, UndecodableFileLetsTheSearchGoOn)
{
    // The bytes begin like a PNG and then break off, so the file is found but cannot be decoded.
    // The search must continue to the GIF, and since that succeeds no box may appear.
    Put("x.png", Bytes{0x89, 'P', 'N', 'G', 1, 2, 3});
    Put("x.gif", MakeFile("gif_plain"));
    Image image("x", nullptr);
    EXPECT_EQ(image.mWidth, kWidth);
    EXPECT_EQ(image.GetPixel(3, 3), Expected("gif_plain", 3, 3));
    EXPECT_TRUE(mBoxes.Records().empty());
}

TEST_F(ImageLoad, ExplicitAlphaNameReplacesTheCompanion)
{
    Put("x.png", SolidPng(2, 1, 1, 2, 3));
    Put("x_alpha.png", SolidPng(2, 1, 10, 0, 0));
    Put("mask.png", SolidPng(2, 1, 200, 0, 0));
    // The two masks have different red values so the result tells which one was used: 200 gives
    // alpha 0xC8, while the companion's 10 would give 0x0A.
    Image image("x", "mask");
    EXPECT_EQ(image.GetPixel(1, 0), 0xC8010203u);
}

TEST_F(ImageLoad, CacheFileWinsAndDropsTheExplicitAlphaName)
{
    Image cached;
    cached.Create(2, 1);
    cached.mPixels[0] = 0xFF112233u;
    cached.mPixels[1] = 0xFF445566u;
    // Colours in the cache file differ from the 9, 9, 9 of the PNG, so the pixels show which file
    // was read.
    ASSERT_TRUE(cached.SaveCached("x.cached"));
    Put("x.png", SolidPng(2, 1, 9, 9, 9));
    Put("mask.png", SolidPng(2, 1, 200, 0, 0));

    // The alpha stays 0xFF and not 0xC8: once the cache file is taken, the mask named by the
    // caller is not applied.
    Image withMask("x", "mask");
    EXPECT_EQ(withMask.GetPixel(0, 0), 0xFF112233u);
    EXPECT_EQ(withMask.GetPixel(1, 0), 0xFF445566u);

    // The companion still works on a cached picture, even when another mask is named: its red 7
    // becomes the alpha, and the colour stays that of the cache file.
    Put("x_alpha.png", SolidPng(2, 1, 7, 0, 0));
    Image withCompanion("x", "mask");
    EXPECT_EQ(withCompanion.GetPixel(0, 0), 0x07112233u);
}

TEST_F(ImageLoad, DamagedCacheFileFallsBackToThePicture)
{
    // The header promises 2 x 1 pixels, 8 bytes, but only 3 follow.
    Put("x.cached", Bytes{2, 0, 0, 0, 1, 0, 0, 0, 1, 2, 3});
    Put("x.png", SolidPng(1, 1, 4, 5, 6));
    // The log is shared with whatever ran earlier, so only the text added after this mark is
    // searched.
    size_t mark = LogText().size();
    Image image("x", nullptr);
    EXPECT_EQ(image.GetPixel(0, 0), 0xFF040506u);
    EXPECT_NE(LogSince(mark).find("Could not decode image file x.cached"), std::string::npos);
}

TEST(Image, PixelAccessOutsideIsZeroAndNull)
{
    Image image;
    EXPECT_EQ(image.GetPixel(0, 0), 0u);
    EXPECT_EQ(image.GetPixelPtr(0, 0), nullptr);
    image.Create(3, 2);
    // Index 5 is row 1, column 2 at a width of 3.
    image.mPixels[5] = 0x12345678u;
    EXPECT_EQ(image.GetPixel(2, 1), 0x12345678u);
    // One step outside on each side. At (3, 0) the plain index would be 3, which is inside the
    // array, so x has to be checked on its own and not just the final index.
    for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, -1}, {0, 2}})
    {
        EXPECT_EQ(image.GetPixel(x, y), 0u) << x << "," << y;
        EXPECT_EQ(image.GetPixelPtr(x, y), nullptr) << x << "," << y;
    }
}

TEST(Image, CreateRefusesSizesOutsideTheLimits)
{
    Image image;
    // The last pair has two permitted sides and is refused for its area alone.
    for (auto [w, h] : {std::pair{0, 1}, {-1, 5}, {8193, 1}, {8192, 2049}})
    {
        image.Create(w, h);
        EXPECT_TRUE(image.IsEmpty()) << w << "x" << h;
        EXPECT_EQ(image.mWidth, -1);
    }
}

TEST(Image, CopiesAreDeepAndCarryTheExtraData)
{
    Image source;
    source.Create(4, 3);
    // The low byte of each pixel is its own index, so an expected value can be worked out as y * 4
    // + x.
    for (int i = 0; i < 12; ++i)
        source.mPixels[i] = 0xFF000000u | static_cast<uint32_t>(i);
    SetOSIZBlock(source, 40, 30);

    Image region;
    // Region pixel (0, 0) is source pixel (1, 1), index 5, and region pixel (1, 1) is source pixel
    // (2, 2), index 10. The size block comes along unscaled and still says 40 x 30.
    region.CopyRegion(source, 1, 1, 2, 2);
    ASSERT_EQ(region.mWidth, 2);
    EXPECT_EQ(region.GetPixel(0, 0), 0xFF000005u);
    EXPECT_EQ(region.GetPixel(1, 1), 0xFF00000Au);
    int w = 0;
    int h = 0;
    ASSERT_TRUE(GetOSIZSize(region, w, h));
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 30);

    // Parts of the rectangle outside the source read as transparent black.
    Image outside;
    // The rectangle starts one row above the source and in its last column. Only (0, 1) meets a
    // source pixel, index 3; the rest of the region lies above it or to its right.
    outside.CopyRegion(source, 3, -1, 2, 2);
    EXPECT_EQ(outside.GetPixel(0, 0), 0u);
    EXPECT_EQ(outside.GetPixel(0, 1), 0xFF000003u);
    EXPECT_EQ(outside.GetPixel(1, 1), 0u);

    Image copy(source);
    // Writing to the copy must not reach the source, and the extra data needs a buffer of its own
    // as well.
    copy.mPixels[0] = 7;
    EXPECT_EQ(source.mPixels[0], 0xFF000000u);
    EXPECT_NE(copy.mExtraData, source.mExtraData);

    // A region of itself.
    source.CopyRegion(source, 2, 0, 2, 3);
    // Source and target are the same picture here, so the old pixels must stay readable until the
    // region is built. The last pixel was at (3, 2), index 11, or 0x0B.
    EXPECT_EQ(source.mWidth, 2);
    EXPECT_EQ(source.GetPixel(1, 2), 0xFF00000Bu);
}

TEST(ImageResize, SameSizeIsIdentical)
{
    Image image;
    image.Create(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            image.mPixels[y * kWidth + x] = Expected("png_rgba", x, y);
    // Resize below works in place, so the comparison needs a copy made beforehand.
    Image original(image);
    image.Resize(kWidth, kHeight, nullptr);
    ASSERT_EQ(image.mWidth, kWidth);
    for (int i = 0; i < kWidth * kHeight; ++i)
        EXPECT_EQ(image.mPixels[i], original.mPixels[i]) << i;
}

TEST(ImageResize, ShrinkAndGrowWeights)
{
    struct Case
    {
        std::vector<uint32_t> row;
        int w;
        std::vector<uint32_t> want;
    };
    // Four pixels to two averages pairs: 0 and 0xFF give 127.5, cut to 0x7F. Two pixels to three
    // keeps both ends and puts the midpoint between them, where the same 127.5 comes out as 0x80.
    // A resampler that rounds both directions alike would fail here. A single pixel is repeated,
    // and a uniform row keeps its value.
    const Case cases[] = {
        {{0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0xFFFFFFFFu}, 2, {0xFFFFFFFFu, 0x7F7F7F7Fu}},
        {{0, 0xFFFFFFFFu}, 3, {0, 0x80808080u, 0xFFFFFFFFu}},
        {{0x10203040u}, 3, {0x10203040u, 0x10203040u, 0x10203040u}},
        {{0x80808080u, 0x80808080u}, 1, {0x80808080u}},
    };
    for (const Case& c : cases)
    {
        Image image;
        image.Create(static_cast<int>(c.row.size()), 1);
        std::copy(c.row.begin(), c.row.end(), image.mPixels);
        image.Resize(c.w, 1, nullptr);
        ASSERT_EQ(image.mWidth, c.w);
        for (int x = 0; x < c.w; ++x)
            EXPECT_EQ(image.GetPixel(x, 0), c.want[static_cast<size_t>(x)]) << c.row.size() << "->" << c.w;
    }
}

TEST(ImageResize, VerticalPassAndDestination)
{
    Image source;
    source.Create(1, 4);
    // The same values as the four-pixel row in ShrinkAndGrowWeights, now stacked, so both axes
    // must weigh pixels alike.
    const uint32_t column[] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0xFFFFFFFFu};
    std::copy(std::begin(column), std::end(column), source.mPixels);
    SetOSIZBlock(source, 1, 4);

    Image destination;
    destination.Create(5, 5);
    // With a destination given, the result replaces its old 5 x 5 picture and the source keeps its
    // size and pixels. The size block is copied too, so the height read back is the stored 4 and
    // not the new 2.
    source.Resize(1, 2, &destination);
    ASSERT_EQ(destination.mWidth, 1);
    ASSERT_EQ(destination.mHeight, 2);
    EXPECT_EQ(destination.GetPixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(destination.GetPixel(0, 1), 0x7F7F7F7Fu);
    int w = 0;
    int h = 0;
    ASSERT_TRUE(GetOSIZSize(destination, w, h));
    EXPECT_EQ(h, 4);
    // The source is untouched.
    EXPECT_EQ(source.mHeight, 4);
    EXPECT_EQ(source.GetPixel(0, 2), 0u);
}

// Every pixel of the resampler's output, shrinking and growing by whole and uneven factors along
// each axis, pinned by a hash of a noisy picture so that a faster resampler draws exactly the same.
TEST(ImageResize, OutputsStayPixelExact)
{
    struct Case
    {
        int srcW, srcH, w, h;
        uint64_t hash;
    };
    // Besides plain shrinking and growing, 64 x 9 to 31 x 40 and its mirror shrink one axis while
    // growing the other, and the last two cases collapse to one pixel and grow from one.
    const Case cases[] = {
        {800, 600, 640, 480, 2545237190556472892ull}, {532, 536, 426, 429, 8129559330413005122ull},
        {37, 23, 12, 5, 4090107151470343638ull},      {5, 3, 17, 11, 3857062680710860226ull},
        {64, 9, 31, 40, 15410967600743588160ull},     {9, 64, 40, 31, 9579894753284045088ull},
        {7, 7, 1, 1, 13705198192397620711ull},        {1, 1, 6, 2, 11598709161618797283ull},
    };
    for (const Case& c : cases)
    {
        Image image;
        image.Create(c.srcW, c.srcH);
        // The seed restarts for each case, so a hash does not depend on the order of the cases.
        // Its unsigned arithmetic wraps by definition, which gives the same picture everywhere;
        // changing either constant invalidates all the stored hashes.
        uint32_t seed = 12345;
        for (int i = 0; i < c.srcW * c.srcH; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            image.mPixels[i] = seed;
        }
        image.Resize(c.w, c.h, nullptr);
        ASSERT_EQ(image.mWidth, c.w);
        ASSERT_EQ(image.mHeight, c.h);
        // Each step combines the pixel with everything before it and then multiplies, wrapping at
        // 64 bits, so the order of the pixels counts as well as their values.
        uint64_t hash = 1469598103934665603ull;
        for (int i = 0; i < c.w * c.h; ++i)
            hash = (hash ^ image.mPixels[i]) * 1099511628211ull;
        EXPECT_EQ(hash, c.hash) << c.srcW << "x" << c.srcH << "->" << c.w << "x" << c.h;
    }
}

TEST(ImageResize, ResizeByRoundsAndTinySizesStayOnePixel)
{
    Image image;
    image.Create(800, 2);
    // The width is 800 * 0.8 = 640, and the height 2 * 0.8 = 1.6 rounds up to 2 where cutting off
    // would give 1.
    image.ResizeBy(0.8f, nullptr);
    EXPECT_EQ(image.mWidth, 640);
    EXPECT_EQ(image.mHeight, 2);
    // Sizes below one pixel are raised to 1 instead of emptying the picture.
    image.Resize(0, -3, nullptr);
    EXPECT_EQ(image.mWidth, 1);
    EXPECT_EQ(image.mHeight, 1);

    Image empty;
    empty.Resize(4, 4, nullptr);
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(Image, CopyToSurfaceMemoryPacksEachFormat)
{
    Image image;
    image.Create(2, 1);
    image.mPixels[0] = 0x80FF8040u;
    image.mPixels[1] = 0x00000000u;
    struct Case
    {
        plat::PixelFormat format;
        uint32_t first;
    };
    // For Rgb565, red 0xFF keeps 5 bits, 0xF800, green 0x80 keeps 6, 0x0400, and blue 0x40 keeps
    // 5, 0x0008, together 0xFC08. Rgb555 leaves green 5 bits and moves red down by one: 0x7C00 +
    // 0x0200 + 0x0008 = 0x7E08. Xrgb8888 stores zero in place of the alpha.
    const Case cases[] = {
        {plat::PixelFormat::Argb8888, 0x80FF8040u},
        {plat::PixelFormat::Xrgb8888, 0x00FF8040u},
        {plat::PixelFormat::Rgb565, 0xFC08u},
        {plat::PixelFormat::Rgb555, 0x7E08u},
    };
    for (const Case& c : cases)
    {
        plat::SurfaceDesc desc;
        plat::DescribeFormat(c.format, desc);
        desc.width = 1; // narrower than the picture: clipped
        desc.height = 1;
        desc.pitch = 8;
        // The filler 0xEE shows which bytes were written; the source's second pixel is 0, so
        // writing it would be noticed.
        uint8_t memory[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
        image.CopyToSurfaceMemory(memory, desc);
        uint32_t value = 0;
        // Only the 2 or 4 bytes of one pixel are copied, into the low end of a zeroed value, which
        // relies on a little-endian machine.
        std::memcpy(&value, memory, desc.bitCount / 8);
        EXPECT_EQ(value, c.first) << static_cast<int>(c.format);
        // The first byte behind the pixel must still be filler, which proves that the copy stopped
        // at the surface's width of 1.
        EXPECT_EQ(memory[desc.bitCount / 8], 0xEE);
    }
}

} // namespace
