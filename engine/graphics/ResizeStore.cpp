/*
 * Keeps each resized picture in a file of its own, named by a hash of what was resized. A caller
 * makes a key with KeyOf, asks Find for the pixels and, on null, does the resize and passes the
 * result to Keep. A file holds the magic bytes, width, height and pixels, which Find checks before
 * giving anything back. The folder name is shared under gLock, and each call works on its own copy
 * of it.
 */
#include "engine/graphics/ResizeStore.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace resize_store
{

namespace
{

std::mutex gLock;
std::atomic<unsigned> gSerial{0};
std::string gFolder;

constexpr char kMagic[4] = {'R', 'S', 'Z', '1'};

// Two independent 64-bit mixes over the words, so a chance collision of both is out of reach.
struct Hasher
{
    uint64_t a = 0x9E3779B97F4A7C15ull;
    uint64_t b = 0xC2B2AE3D27D4EB4Full;
    void Add(uint64_t v)
    {
        a = (a ^ v) * 0x100000001B3ull;
        a ^= a >> 29;
        b = (b + v * 0xFF51AFD7ED558CCDull);
        b = (b << 31 | b >> 33) * 0xC4CEB9FE1A85EC53ull;
    }
};

std::string PathOf(const std::string& folder, const Key& key)
{
    // Two keys of 16 hex digits and the terminator take 33 bytes.
    char name[40];
    std::snprintf(name, sizeof name, "%016llx%016llx", static_cast<unsigned long long>(key.a),
                  static_cast<unsigned long long>(key.b));
    return folder + "/" + name;
}

std::string Folder()
{
    std::lock_guard<std::mutex> hold(gLock);
    return gFolder;
}

} // namespace

void UseFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> hold(gLock);
    gFolder = folder;
}

bool KeyOf(const uint32_t* source, int sourceW, int sourceH, int w, int h, Key& key)
{
    if (Folder().empty() || source == nullptr || sourceW <= 0 || sourceH <= 0)
        return false;
    Hasher hasher;
    // The size goes in ahead of the pixels, so a 2x8 and a 4x4 source with the same 16 pixels are
    // hashed from different words.
    hasher.Add(static_cast<uint64_t>(static_cast<uint32_t>(sourceW)) << 32 | static_cast<uint32_t>(sourceH));
    hasher.Add(static_cast<uint64_t>(static_cast<uint32_t>(w)) << 32 | static_cast<uint32_t>(h));
    const size_t count = static_cast<size_t>(sourceW) * static_cast<size_t>(sourceH);
    size_t i = 0;
    for (; i + 2 <= count; i += 2)
        hasher.Add(static_cast<uint64_t>(source[i]) | static_cast<uint64_t>(source[i + 1]) << 32);
    // An odd pixel count leaves one over, hashed by itself.
    if (i < count)
        hasher.Add(source[i]);
    key.a = hasher.a;
    key.b = hasher.b;
    return true;
}

uint32_t* Find(const Key& key, int w, int h)
{
    const std::string folder = Folder();
    if (folder.empty() || w <= 0 || h <= 0)
        return nullptr;
    std::FILE* file = std::fopen(PathOf(folder, key).c_str(), "rb");
    if (file == nullptr)
        return nullptr;
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    char magic[4] = {};
    int32_t size[2] = {};
    uint32_t* pixels = nullptr;
    if (std::fread(magic, 1, 4, file) == 4 && std::memcmp(magic, kMagic, 4) == 0 &&
        std::fread(size, sizeof size[0], 2, file) == 2 && size[0] == w && size[1] == h)
    {
        pixels = new uint32_t[count];
        // Exactly the pixels and nothing after them.
        if (std::fread(pixels, 4, count, file) != count || std::fgetc(file) != EOF)
        {
            delete[] pixels;
            pixels = nullptr;
        }
    }
    std::fclose(file);
    return pixels;
}

void Keep(const Key& key, int w, int h, const uint32_t* pixels)
{
    const std::string folder = Folder();
    if (folder.empty() || pixels == nullptr || w <= 0 || h <= 0)
        return;
    // The result is not looked at: the folder may exist already, and if it cannot be made the open
    // below fails.
    mkdir(folder.c_str(), 0777);
    const std::string path = PathOf(folder, key);
    // The process id and serial number keep two writers of one key out of each other's part file.
    const std::string part =
        path + "." + std::to_string(getpid()) + "-" + std::to_string(gSerial++) + ".part";
    std::FILE* file = std::fopen(part.c_str(), "wb");
    if (file == nullptr)
        return;
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    const int32_t size[2] = {w, h};
    bool ok = std::fwrite(kMagic, 1, 4, file) == 4 && std::fwrite(size, sizeof size[0], 2, file) == 2 &&
              std::fwrite(pixels, 4, count, file) == count;
    // Closing comes first in the expression so that it happens even after a failed write; it also
    // reports buffered data that could not be written.
    ok = std::fclose(file) == 0 && ok;
    if (!ok || std::rename(part.c_str(), path.c_str()) != 0)
        std::remove(part.c_str());
}

} // namespace resize_store
