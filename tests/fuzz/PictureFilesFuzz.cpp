// Bytes as the files a picture may be found in: Image::Load's choice between the cache dump, the picture
// formats and the "_alpha" companion must be the one the decoders' own answers on those files give, with
// one message box exactly when nothing could be had, and an allowed size otherwise.
//
// Input: a byte of which files exist (bit k for kFiles[k]), a byte of flags (bit 0: an explicit alpha name
// is given), then each existing file's bytes, each led by its length in two bytes, little-endian.
#include "engine/graphics/GifDecoder.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/ImageCache.h"
#include "engine/graphics/JpegLoader.h"
#include "engine/graphics/PngLoader.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "tests/fuzz/FuzzInput.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

enum Kind
{
    kCached,
    kPng,
    kGif,
    kJpeg,
};

struct FileSlot
{
    const char* name; // under "cached\"
    Kind kind;
};

// The picture, its companion and the explicit alpha picture, in the order Image::Load tries each.
const FileSlot kFiles[] = {
    {"pic.cached", kCached},       {"pic.png", kPng},       {"pic.gif", kGif},       {"pic.jpg", kJpeg},
    {"pic_alpha.cached", kCached}, {"pic_alpha.png", kPng}, {"pic_alpha.gif", kGif}, {"pic_alpha.jpg", kJpeg},
};
constexpr int kFileCount = sizeof kFiles / sizeof kFiles[0];
constexpr int kMaskPng = kFileCount; // "mask.png", the explicit alpha picture

struct Files
{
    bool present[kFileCount + 1] = {};
    std::vector<uint8_t> bytes[kFileCount + 1];
};

bool Decode(Kind kind, const std::vector<uint8_t>& bytes, Image& out)
{
    switch (kind)
    {
    case kCached:
        return ImageCache::Decode(bytes.data(), bytes.size(), out);
    case kPng:
        return PngLoader::Decode(bytes.data(), bytes.size(), out);
    case kGif:
        return GifDecoder::Decode(bytes.data(), bytes.size(), out);
    case kJpeg:
        return JpegLoader::Decode(bytes.data(), bytes.size(), out);
    }
    return false;
}

// The first of files first..last (in order) that exists and decodes.
void FirstDecoded(const Files& files, int first, int last, Image& out)
{
    for (int k = first; k <= last && out.IsEmpty(); ++k)
        if (files.present[k])
            Decode(kFiles[k].kind, files.bytes[k], out);
}

void ApplyAlpha(Image& image, const Image& alpha)
{
    if (image.IsEmpty() || alpha.mWidth != image.mWidth || alpha.mHeight != image.mHeight)
        return;
    for (int64_t i = 0; i < static_cast<int64_t>(image.mWidth) * image.mHeight; ++i)
        image.mPixels[i] = (image.mPixels[i] & 0x00FFFFFFu) | ((alpha.mPixels[i] >> 16) & 0xFFu) << 24;
}

// What Image::Load should give, and how many boxes it should show.
void Expected(const Files& files, bool explicitAlpha, Image& out, int& boxes)
{
    boxes = 0;
    if (files.present[0])
    {
        Decode(kCached, files.bytes[0], out);
        explicitAlpha = false;
    }
    FirstDecoded(files, 1, 3, out);
    if (out.IsEmpty())
    {
        FirstDecoded(files, 5, 7, out);
        for (int64_t i = 0; !out.IsEmpty() && i < static_cast<int64_t>(out.mWidth) * out.mHeight; ++i)
            out.mPixels[i] = 0xFFFFFFFFu;
    }
    if (out.IsEmpty())
    {
        boxes = 1;
        return;
    }
    Image alpha;
    if (explicitAlpha)
    {
        // "cached\mask" has no companion: without its picture it shows a box of its own.
        if (files.present[kMaskPng])
            Decode(kPng, files.bytes[kMaskPng], alpha);
        if (alpha.IsEmpty())
            boxes = 1;
    }
    else
    {
        FirstDecoded(files, 4, 7, alpha);
    }
    ApplyAlpha(out, alpha);
}

// The files go straight into the data folder's "cached" folder, and the last input's go by name: the
// engine's own way of writing and the clearing of the whole folder took most of each input's time.
std::string CachedFolder()
{
    static const std::string folder = []
    {
        plat::MakeFolder("cached");
        return plat::DataFolder() + "/cached/";
    }();
    return folder;
}

void Put(const char* name, const std::vector<uint8_t>& bytes)
{
    std::FILE* file = std::fopen((CachedFolder() + name).c_str(), "wbe");
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
        std::fclose(file) != 0)
        std::abort();
}

void RemoveAll()
{
    for (const FileSlot& slot : kFiles)
        unlink((CachedFolder() + slot.name).c_str());
    unlink((CachedFolder() + "mask.png").c_str());
}

} // namespace

int FuzzInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > (1u << 16))
        return 0;
    RemoveAll();
    Files files;
    const bool explicitAlpha = (data[1] & 1) != 0;
    size_t at = 2;
    for (int k = 0; k <= kFileCount; ++k)
    {
        files.present[k] = k < kFileCount ? (data[0] >> k & 1) != 0 : (data[1] & 2) != 0;
        if (!files.present[k])
            continue;
        files.bytes[k] = fuzz_support::TakeChunk(data, size, at);
        Put(k < kFileCount ? kFiles[k].name : "mask.png", files.bytes[k]);
    }

    plat::MessageBoxRecorder boxes(plat::BoxAnswer::Ok);
    Image image;
    image.Load("cached\\pic", explicitAlpha ? "cached\\mask" : nullptr);

    Image expected;
    int expectedBoxes = 0;
    Expected(files, explicitAlpha, expected, expectedBoxes);
    if (static_cast<int>(boxes.Records().size()) != expectedBoxes)
        std::abort();
    if (image.IsEmpty())
    {
        if (!expected.IsEmpty() || image.mWidth != -1 || image.mHeight != -1)
            std::abort();
        return 0;
    }
    if (!Image::IsAllowedSize(image.mWidth, image.mHeight) || image.mWidth != expected.mWidth ||
        image.mHeight != expected.mHeight ||
        std::memcmp(image.mPixels, expected.mPixels, static_cast<size_t>(image.mWidth) * image.mHeight * 4) !=
            0)
        std::abort();
    return 0;
}
