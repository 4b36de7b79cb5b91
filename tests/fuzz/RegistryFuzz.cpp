// Bytes as a settings file, read and changed in memory: every lookup must stay in bounds, and the text a
// Registry writes must read back to the same text.
#include "engine/files/IOBuffer.h"
#include "engine/files/Registry.h"
#include "tests/fuzz/FuzzInput.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

std::string Saved(Registry& registry)
{
    IOBuffer buffer;
    registry.SaveToBuffer(buffer);
    return std::string(reinterpret_cast<const char*>(buffer.mData), static_cast<size_t>(buffer.mSize));
}

} // namespace

int FuzzInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    IOBuffer input;
    input.SetData(data, static_cast<int>(size));
    Registry registry;
    registry.LoadFromBuffer(input);

    // Look up the keys the file holds (in other case as well) and a few that it may not.
    const char* fixed[] = {"Profiles", "CurrentProfile", "NAME0", "SCORE0", "App::LastUpdate", ""};
    std::string keys[8];
    int count = 0;
    for (int i = 0; i < 2 && i < registry.mEntries.mCount; ++i)
    {
        std::string key = registry.mEntries.Get<RegistryEntry>(i)->mKey.c_str();
        keys[count++] = key;
        for (char& c : key)
            c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        keys[count++] = key;
    }
    for (const char* key : fixed)
    {
        if (count < 8)
            keys[count++] = key;
    }
    for (int i = 0; i < count; ++i)
    {
        const char* key = keys[i].c_str();
        (void)registry.GetInt(key);
        (void)registry.GetInt64(key);
        (void)registry.GetFloat(key);
        (void)registry.GetBool(key);
        (void)registry.GetString(key).Length();
        char bytes[16];
        registry.GetBytes(key, bytes, static_cast<int>(sizeof bytes));
    }

    registry.SetInt("fuzz::int", static_cast<int>(size));
    registry.SetInt64("fuzz::time", static_cast<int64_t>(size) * 1000000000);
    registry.SetFloat("fuzz::float", size > 0 ? static_cast<float>(data[0]) * 1e30f : 0.0f);
    registry.SetBool("FUZZ::INT", size % 2 == 0);
    registry.SetBytes("fuzz::bytes", reinterpret_cast<const char*>(data),
                      size < 64 ? static_cast<int>(size) : 64);

    std::string saved = Saved(registry);
    IOBuffer again;
    again.SetData(saved.data(), static_cast<int>(saved.size()));
    Registry reread;
    reread.LoadFromBuffer(again);
    if (Saved(reread) != saved)
        std::abort();
    return 0;
}
