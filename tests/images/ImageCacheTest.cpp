// The ".cached" dump: exact layout, byte-for-byte round trip, and damaged files that load as empty.
#include "engine/graphics/ImageCache.h"
#include "engine/graphics/Image.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>

namespace
{

using Bytes = std::vector<uint8_t>;

// A file that cannot be opened gives an empty vector, not an error, so a wrong path shows up as a
// failed size or content check in the caller.
Bytes ReadReal(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Pixel i holds 0x01020304 times i + 1. The largest, 0x060C1218, still has no carry between bytes,
// so the six pixels and the four bytes within each stay distinct, and a swapped row, pixel or
// channel changes the dump.
Image Picture3x2(bool withBlock)
{
    Image image;
    image.Create(3, 2);
    for (int i = 0; i < 6; ++i)
        image.mPixels[i] = 0x01020304u * static_cast<uint32_t>(i + 1);
    if (withBlock)
        SetOSIZBlock(image, 300, 200);
    return image;
}

// Converting to unsigned before the shift makes negative values well defined: -1 is written as
// four 0xFF bytes. Nothing checks the range, so at + 3 must already lie inside b.
void PutLe32(Bytes& b, size_t at, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

TEST(ImageCache, LayoutAndRoundTripByteForByte)
{
    testing_support::TempFolder folder;
    for (bool withBlock : {false, true})
    {
        SCOPED_TRACE(withBlock);
        Image image = Picture3x2(withBlock);
        ASSERT_TRUE(image.SaveCached("cached\\hwmode\\Pic.cached"));
        Bytes file = ReadReal(folder.Real("cached/hwmode/Pic.cached"));
        // Two 4-byte sizes and six 4-byte pixels take 32 bytes, the extra-data length takes 4
        // more, giving 36, and the 12-byte block brings it to 48.
        ASSERT_EQ(file.size(), withBlock ? 48u : 36u);
        // Width 3, height 2, then pixel 0x01020304 with its lowest byte first.
        const uint8_t head[] = {3, 0, 0, 0, 2, 0, 0, 0, 4, 3, 2, 1};
        EXPECT_TRUE(std::equal(std::begin(head), std::end(head), file.begin()));
        // Offset 32 is 8 + 6 * 4, the low byte of the extra-data length.
        EXPECT_EQ(file[32], withBlock ? 12 : 0);
        if (withBlock)
        {
            EXPECT_EQ(std::string(file.begin() + 36, file.begin() + 40), "OSIZ");
        }

        Image loaded;
        // The different letter case is deliberate: the load must find the file that was saved as
        // "cached\hwmode\Pic.cached".
        ASSERT_TRUE(loaded.LoadCached("CACHED\\HWMODE\\pic.cached"));
        EXPECT_EQ(loaded.mWidth, 3);
        EXPECT_EQ(loaded.mHeight, 2);
        EXPECT_TRUE(std::equal(loaded.mPixels, loaded.mPixels + 6, image.mPixels));
        ASSERT_EQ(loaded.mExtraSize, image.mExtraSize);
        ASSERT_TRUE(loaded.SaveCached("again.cached"));
        // Saving the loaded picture again also covers the contents of the extra block, of which
        // only the length was compared above.
        EXPECT_EQ(ReadReal(folder.Real("again.cached")), file);
    }
}

TEST(ImageCache, DamagedFilesLoadEmpty)
{
    Bytes good;
    ImageCache::Encode(Picture3x2(true), good);
    struct Case
    {
        const char* name;
        Bytes bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    // Eight bytes hold just width and height, with neither pixels nor the extra-data length.
    cases.push_back({"header only", Bytes(good.begin(), good.begin() + 8)});
    cases.push_back({"one byte short", Bytes(good.begin(), good.end() - 1)});
    Bytes longer = good;
    longer.push_back(0);
    cases.push_back({"one byte long", longer});
    // Each call patches a fresh copy of the good 48-byte dump, so a case carries only its own
    // damage. Offsets used are 0 for width, 4 for height and 32 for the extra-data length.
    auto patched = [&](size_t at, int32_t v)
    {
        Bytes b = good;
        PutLe32(b, at, v);
        return b;
    };
    cases.push_back({"width 0", patched(0, 0)});
    cases.push_back({"height -1", patched(4, -1)});
    cases.push_back({"width 9000", patched(0, 9000)});
    // Each side is 8192, yet together they claim 8192 * 8192 * 4 bytes, so the sides cannot be
    // judged one at a time.
    Bytes huge = patched(0, 8192);
    PutLe32(huge, 4, 8192);
    cases.push_back({"claims 256 MB", huge});
    cases.push_back({"negative extra", patched(32, -12)});
    // Only 12 bytes follow the length field, so 13 is the smallest length that overruns.
    cases.push_back({"extra past the end", patched(32, 13)});
    // Adding the 36 bytes in front of the block to this length would overflow a signed 32-bit sum.
    cases.push_back({"extra size huge", patched(32, 0x7FFFFFFF)});
    // The undamaged dump has to pass, otherwise the refusals below would prove nothing.
    EXPECT_TRUE(ImageCache::IsWhole(good.data(), good.size()));
    for (const Case& c : cases)
    {
        Image image;
        // Starting from a real 1x1 picture shows that a failed Decode empties its target instead
        // of leaving old pixels behind.
        image.Create(1, 1);
        EXPECT_FALSE(ImageCache::IsWhole(c.bytes.data(), c.bytes.size())) << c.name;
        EXPECT_FALSE(ImageCache::Decode(c.bytes.data(), c.bytes.size(), image)) << c.name;
        EXPECT_TRUE(image.IsEmpty()) << c.name;
        EXPECT_EQ(image.mExtraSize, 0) << c.name;
    }
}

TEST(ImageCache, EmptyImageAndMissingFile)
{
    testing_support::TempFolder folder;
    Image empty;
    ASSERT_TRUE(empty.SaveCached("empty.cached"));
    EXPECT_EQ(ReadReal(folder.Real("empty.cached")),
              (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
    Image image;
    // An empty picture can be saved, but its dump of -1, -1 and 0 is refused on load, just like a
    // missing file.
    EXPECT_FALSE(image.LoadCached("empty.cached"));
    EXPECT_FALSE(image.LoadCached("missing.cached"));
    EXPECT_TRUE(image.IsEmpty());
}

TEST(ImageCache, OriginalSizeBlock)
{
    // The tag is right but the block has 8 bytes instead of 12; the array further down has the
    // right length and a wrong fourth letter.
    const uint8_t shortBlock[] = {'O', 'S', 'I', 'Z', 1, 0, 0, 0};
    EXPECT_FALSE(IsOSIZBlock(shortBlock, sizeof shortBlock));
    EXPECT_FALSE(IsOSIZBlock(nullptr, 12));
    const uint8_t other[12] = {'O', 'S', 'I', 'X'};
    EXPECT_FALSE(IsOSIZBlock(other, 12));

    Image image = Picture3x2(true);
    EXPECT_TRUE(IsOSIZBlock(image.mExtraData, image.mExtraSize));
    int w = 0;
    int h = 0;
    ASSERT_TRUE(GetOSIZSize(image, w, h));
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 200);
    image.SetExtraData(other, 12);
    // The value -5 marks an output as unwritten: a failed GetOSIZSize must leave the caller's
    // variables alone.
    w = -5;
    EXPECT_FALSE(GetOSIZSize(image, w, h));
    EXPECT_EQ(w, -5);

    // A damaged cache file's block: a size no picture can have is no size, and the sprite keeps its own.
    const int sizes[][2] = {{0, 200},       {300, 0},  {-1, 200},    {INT32_MIN, INT32_MIN},
                            {INT32_MAX, 1}, {8193, 1}, {8192, 8192}, {1, 1}};
    for (const auto& size : sizes)
    {
        SetOSIZBlock(image, size[0], size[1]);
        w = -5;
        h = -5;
        const bool allowed = Image::IsAllowedSize(size[0], size[1]);
        EXPECT_EQ(GetOSIZSize(image, w, h), allowed) << size[0] << " x " << size[1];
        EXPECT_EQ(w, allowed ? size[0] : -5);
        EXPECT_EQ(h, allowed ? size[1] : -5);
    }
}

} // namespace
