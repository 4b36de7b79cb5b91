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

// The bytes of a stored resize as the store writes them.
std::string StoredFile(const Image& pixels)
{
    std::string bytes = "RSZ1";
    const int32_t size[2] = {pixels.mWidth, pixels.mHeight};
    bytes.append(reinterpret_cast<const char*>(size), sizeof size);
    bytes.append(reinterpret_cast<const char*>(pixels.mPixels),
                 static_cast<size_t>(pixels.mWidth) * pixels.mHeight * 4);
    return bytes;
}

void Write(const fs::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

class ResizeStoreTest : public testing::Test
{
protected:
    void SetUp() override { resize_store::UseFolder(Store()); }
    void TearDown() override { resize_store::UseFolder(""); }
    std::string Store() const { return mFolder.Path() + "/store"; }
    // The resampler's own result, the store off; then the source resized with the store, which keeps it.
    std::vector<uint32_t> DirectThenStored(const Image& source, int w, int h)
    {
        Image direct;
        resize_store::UseFolder("");
        Image(source).Resize(w, h, &direct);
        resize_store::UseFolder(Store());
        Image stored;
        Image(source).Resize(w, h, &stored);
        EXPECT_EQ(PixelsOf(stored), PixelsOf(direct));
        return PixelsOf(direct);
    }
    testing_support::TempFolder mFolder;
};

// The stored result is what the resampler makes, and a later resize of the same pixels to the same size
// reads it back: a stored file planted with other pixels shows that it was read.
TEST_F(ResizeStoreTest, ASecondResizeReadsTheFirstOnesResult)
{
    const Image source = Picture(37, 23, 7);
    DirectThenStored(source, 30, 18);
    const std::vector<fs::path> files = Files(Store());
    ASSERT_EQ(files.size(), 1u);

    const Image planted = Picture(30, 18, 99);
    Write(files[0], StoredFile(planted));
    Image second;
    Image(source).Resize(30, 18, &second);
    EXPECT_EQ(PixelsOf(second), PixelsOf(planted));

    // Other pixels, or the same pixels to another size, are another resize.
    Image other = Picture(37, 23, 8);
    Image third;
    other.Resize(30, 18, &third);
    Image fourth;
    Image(source).Resize(31, 18, &fourth);
    EXPECT_EQ(Files(Store()).size(), 3u);
}

// A stored file that is not whole is never used: the resize is made again, as without the store.
TEST_F(ResizeStoreTest, DamagedStoredFilesAreResizedAgain)
{
    const Image source = Picture(19, 41, 3);
    const std::vector<uint32_t> direct = DirectThenStored(source, 12, 30);
    const fs::path file = Files(Store()).at(0);
    // Whole, these would be read back in place of the resize: each damage must make the reader refuse them.
    const std::string whole = StoredFile(Picture(12, 30, 5));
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
        Write(file, c.bytes);
        Image again;
        Image(source).Resize(12, 30, &again);
        EXPECT_EQ(PixelsOf(again), direct) << c.what;
    }
}

} // namespace
