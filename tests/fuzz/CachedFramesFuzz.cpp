// Bytes as a picture's cache files and the picture they are made from: the on-demand sprite or strip takes
// its frames from the files that load whole, or cuts them again from the picture, and every sprite that
// comes of it has a size a picture can have, also the logical size it takes from a frame's "OSIZ" block.
// Whatever the files held, they then hold the frames shown, whole.
//
// Input: a byte of settings (bits 0-1: frames - 1; bit 2: a strip, else a whole picture; bit 3: safe
// mode), a byte of which frame files exist (bit k for frame k), then the picture's ".cached" bytes and each
// existing frame file's bytes, each led by its length in two bytes, little-endian.
#include "engine/base/String.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/ImageCache.h"
#include "engine/graphics/OnDemandSprite.h"
#include "engine/graphics/OnDemandSpriteStrip.h"
#include "engine/graphics/Sprite.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "tests/fuzz/FuzzInput.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

// Every input makes and frees pictures, frames and sprites: with the full quarantine each one lands on
// fresh pages, and the page faults took about half of each input's time. Sixteen megabytes hold many
// inputs' frees, so a use after free is still caught.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=16";
}

namespace
{

// The picture, named as a companion is, so that its load looks for no companion of its own and shows no
// box (Image::Load's choice between files is the picture-files target's); its cache files go below
// "cached\<mode>\".
const char kSource[] = "cached\\strip_alpha";
constexpr int kMaxFrames = 4;

// The files go straight into the data folder, and the last input's go by name: the engine's own way of
// writing and the clearing of the whole folder took most of each input's time.
const std::string& Folder()
{
    static const std::string folder = []
    {
        for (const char* name : {"cached\\hwmode\\cached", "cached\\safemode\\cached"})
            plat::MakeFolderChain(name);
        return plat::DataFolder() + "/cached/";
    }();
    return folder;
}

// The file a frame is kept in (frame -1: a whole picture's), below "cached/".
std::string FramePath(bool safe, int frame)
{
    return std::string(safe ? "safemode" : "hwmode") + "/cached/strip_alpha" +
           (frame < 0 ? std::string() : "_dynamic" + std::to_string(frame)) + ".cached";
}

void Put(const std::string& name, const std::vector<uint8_t>& bytes)
{
    std::FILE* file = std::fopen((Folder() + name).c_str(), "wbe");
    // An empty vector's data may be null, which fwrite may not be given.
    if (file == nullptr ||
        (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) ||
        std::fclose(file) != 0)
        std::abort();
}

// What the last input's files were: its mode and its frames (-1 alone for a whole picture).
bool gLastSafe = false;
int gLastFirst = -1;
int gLastEnd = kMaxFrames;

void RemoveLast()
{
    unlink((Folder() + "strip_alpha.cached").c_str());
    for (int frame = gLastFirst; frame < gLastEnd; ++frame)
        unlink((Folder() + FramePath(gLastSafe, frame)).c_str());
}

void CheckSprite(const Sprite& sprite)
{
    if (!sprite.mReady)
        return;
    if (!Image::IsAllowedSize(sprite.mWidth, sprite.mHeight))
        std::abort();
}

struct Shape
{
    bool ready;
    int width;
    int height;
};

std::vector<Shape> Shapes(const Sprite* sprites, int count)
{
    std::vector<Shape> shapes;
    for (int k = 0; k < count; ++k)
    {
        CheckSprite(sprites[k]);
        shapes.push_back({sprites[k].mReady, sprites[k].mWidth, sprites[k].mHeight});
    }
    return shapes;
}

// A ready sprite's frame is in its file now, whole, at the size the sprite shows.
void CheckStored(const std::vector<Shape>& shapes, bool strip, bool safe)
{
    for (size_t k = 0; k < shapes.size(); ++k)
    {
        if (!shapes[k].ready)
            continue;
        std::vector<uint8_t> bytes;
        if (std::FILE* file =
                std::fopen((Folder() + FramePath(safe, strip ? static_cast<int>(k) : -1)).c_str(), "rbe"))
        {
            uint8_t block[4096];
            for (size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;)
                bytes.insert(bytes.end(), block, block + n);
            std::fclose(file);
        }
        Image frame;
        if (!ImageCache::Decode(bytes.data(), bytes.size(), frame))
            std::abort();
        int width = frame.mWidth;
        int height = frame.mHeight;
        if (safe)
            GetOSIZSize(frame, width, height);
        if (width != shapes[k].width || height != shapes[k].height)
            std::abort();
    }
}

// The frames as a sprite or a strip made now, from the files as they stand.
std::vector<Shape> Load(bool strip, int frames)
{
    if (!strip)
    {
        OnDemandSprite sprite;
        sprite.Precache(kSource, nullptr);
        sprite.Prepare();
        return Shapes(&sprite, 1);
    }
    OnDemandSpriteStrip set;
    set.Precache(kSource, frames);
    set.Prepare();
    if (set.mFrameCount != frames || set.mFrames == nullptr)
        std::abort();
    return Shapes(set.mFrames, set.mFrameCount);
}

} // namespace

int FuzzInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > (1u << 16))
        return 0;
    RemoveLast();
    // Sprites of a bare game: CPU surfaces and no device.
    gGraphics.mMinTextureSize = Point(1.0f, 1.0f);
    gGraphics.mMaxTextureSize = Point(32767.0f, 32767.0f);
    gGraphics.mMaxTextureAspect = 2048.0f;
    const int frames = (data[0] & 3) + 1;
    const bool strip = (data[0] & 4) != 0;
    gGraphics.mSafeMode = (data[0] & 8) != 0;
    gLastSafe = gGraphics.mSafeMode;
    gLastFirst = strip ? 0 : -1;
    gLastEnd = strip ? frames : 0;
    size_t at = 2;
    Put("strip_alpha.cached", fuzz_support::TakeChunk(data, size, at));
    for (int k = 0; k < (strip ? frames : 1); ++k)
        if ((data[1] >> k & 1) != 0)
            Put(FramePath(gGraphics.mSafeMode, strip ? k : -1), fuzz_support::TakeChunk(data, size, at));

    plat::MessageBoxRecorder boxes(plat::BoxAnswer::Ok);
    const std::vector<Shape> shapes = Load(strip, frames);
    // The program's own files never show a box, and this picture shows none either.
    if (!boxes.Records().empty())
        std::abort();
    CheckStored(shapes, strip, gGraphics.mSafeMode);
    gGraphics.mSafeMode = false;
    return 0;
}
