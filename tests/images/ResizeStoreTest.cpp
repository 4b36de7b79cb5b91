#include "engine/graphics/ResizeStore.h"
#include "engine/graphics/Image.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

Image Picture(int w, int h, uint32_t seed)
{
    Image image;
    image.Create(w, h);
    for (int i = 0; i < w * h; ++i)
        image.mPixels[i] = (seed = seed * 1664525u + 1013904223u);
    return image;
}

std::vector<uint32_t> PixelsOf(const Image& image)
{
    return std::vector<uint32_t>(image.mPixels,
                                 image.mPixels + static_cast<size_t>(image.mWidth) * image.mHeight);
}

std::vector<fs::path> Files(const std::string& folder)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files.push_back(entry.path());
    return files;
}

class ResizeStoreTest : public testing::Test
{
protected:
    void SetUp() override { resize_store::UseFolder(mFolder.Path() + "/store"); }
    void TearDown() override { resize_store::UseFolder(""); }
    testing_support::TempFolder mFolder;
};

// The stored result is what the resampler makes, and a later resize of the same pixels to the same size
// reads it back: a stored file planted with other pixels shows that it was read.
TEST_F(ResizeStoreTest, ASecondResizeReadsTheFirstOnesResult)
{
    const Image source = Picture(37, 23, 7);
    Image direct;
    resize_store::UseFolder("");
    Image(source).Resize(30, 18, &direct);
    resize_store::UseFolder(mFolder.Path() + "/store");

    Image first;
    Image(source).Resize(30, 18, &first);
    EXPECT_EQ(PixelsOf(first), PixelsOf(direct));
    const std::vector<fs::path> files = Files(mFolder.Path() + "/store");
    ASSERT_EQ(files.size(), 1u);

    Image planted = Picture(30, 18, 99);
    {
        std::ofstream out(files[0], std::ios::binary | std::ios::trunc);
        out.write("RSZ1", 4);
        const int32_t size[2] = {30, 18};
        out.write(reinterpret_cast<const char*>(size), sizeof size);
        out.write(reinterpret_cast<const char*>(planted.mPixels), 30 * 18 * 4);
    }
    Image second;
    Image(source).Resize(30, 18, &second);
    EXPECT_EQ(PixelsOf(second), PixelsOf(planted));

    // Other pixels, or the same pixels to another size, are another resize.
    Image other = Picture(37, 23, 8);
    Image third;
    other.Resize(30, 18, &third);
    Image fourth;
    Image(source).Resize(31, 18, &fourth);
    EXPECT_EQ(Files(mFolder.Path() + "/store").size(), 3u);
}

// A stored file that is not whole is never used: the resize is made again, as without the store.
TEST_F(ResizeStoreTest, DamagedStoredFilesAreResizedAgain)
{
    const Image source = Picture(19, 41, 3);
    Image direct;
    resize_store::UseFolder("");
    Image(source).Resize(12, 30, &direct);
    resize_store::UseFolder(mFolder.Path() + "/store");
    Image made;
    Image(source).Resize(12, 30, &made);
    const fs::path file = Files(mFolder.Path() + "/store").at(0);
    // Whole, these would be read back in place of the resize: each damage must make the reader refuse them.
    const Image planted = Picture(12, 30, 5);
    std::string whole = "RSZ1";
    const int32_t size[2] = {12, 30};
    whole.append(reinterpret_cast<const char*>(size), sizeof size);
    whole.append(reinterpret_cast<const char*>(planted.mPixels), 12 * 30 * 4);
    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"cut short", whole.substr(0, whole.size() - 1)},
        {"a byte too many", whole + "x"},
        {"another magic", "RSZ2" + whole.substr(4)},
        {"another size", whole.substr(0, 4) + std::string("\x0d\0\0\0", 4) + whole.substr(8)},
    };
    for (const auto& c : cases)
    {
        {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << c.bytes;
        }
        Image again;
        Image(source).Resize(12, 30, &again);
        EXPECT_EQ(PixelsOf(again), PixelsOf(direct)) << c.what;
    }
}

} // namespace
