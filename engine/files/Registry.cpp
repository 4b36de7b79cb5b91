#include "engine/files/Registry.h"

#include "engine/DebugLog.h"
#include "engine/files/IOBuffer.h"
#include "engine/files/WriteFailureNotice.h"
#include "platform/Files.h"

#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>

static const char kSite[] = "Registry";

namespace
{

char FoldCase(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameKey(const char* a, const char* b)
{
    for (; *a != 0 && *b != 0; ++a, ++b)
    {
        if (FoldCase(*a) != FoldCase(*b))
            return false;
    }
    return *a == *b;
}

bool IsSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Real paths of the settings files found unreadable in this run, with the system's reason. Settings are
// read on the loader thread too.
std::mutex gKeptLock;
std::map<std::string, int>& KeptFiles()
{
    static std::map<std::string, int> files;
    return files;
}

// Whether the file must be kept as it is: true when it is unreadable now or was at some time in this run,
// so a read that fails once cannot let a later save replace it with what little was read. A file that is
// gone since (the program cleared its own folder) has nothing left to keep. error receives the reason it
// was first found unreadable.
bool KeepFile(const char* name, plat::ReadFailure failure, int& error)
{
    const bool unreadableNow =
        failure == plat::ReadFailure::Unreadable || failure == plat::ReadFailure::TooLarge;
    if (!unreadableNow)
    {
        std::lock_guard<std::mutex> lock(gKeptLock);
        if (KeptFiles().empty())
            return false;
    }
    std::string real;
    if (!plat::ResolvePath(name, real))
        return unreadableNow;
    std::lock_guard<std::mutex> lock(gKeptLock);
    const auto kept = KeptFiles().find(real);
    if (kept != KeptFiles().end() && failure == plat::ReadFailure::Missing)
    {
        KeptFiles().erase(kept);
        return false;
    }
    if (kept != KeptFiles().end())
    {
        error = kept->second;
        return true;
    }
    if (!unreadableNow)
        return false;
    KeptFiles()[real] = error;
    gDebugLog.Log("Settings file %s could not be read (%s); it is kept as it is and not written in this run",
                  name, plat::ErrorText(error).c_str());
    return true;
}

// The end of the line that starts at text: the next CR or LF, or the end.
size_t LineEnd(const uint8_t* text, size_t size, size_t start)
{
    size_t end = start;
    while (end < size && text[end] != '\r' && text[end] != '\n')
        ++end;
    return end;
}

} // namespace

int64_t ParseDecimal64(const char* text)
{
    if (text == nullptr)
        return 0;
    while (IsSpace(*text))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    // Accumulated as a negative number so INT64_MIN fits; saturates instead of overflowing.
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
    {
        int digit = *text - '0';
        if (value < (INT64_MIN + digit) / 10)
            value = INT64_MIN;
        else
            value = value * 10 - digit;
    }
    if (negative)
        return value;
    return value == INT64_MIN ? INT64_MAX : -value;
}

int ParseDecimal(const char* text)
{
    int64_t value = ParseDecimal64(text);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int>(value);
}

Registry::Registry() = default;

void Registry::ForgetKeptFiles()
{
    std::lock_guard<std::mutex> lock(gKeptLock);
    KeptFiles().clear();
}

Registry::~Registry()
{
    Close();
}

bool Registry::Load(const char* path)
{
    // Copied first: path may be our own mFileName, which Close frees.
    std::string name = path != nullptr ? path : "";
    if (mEntries.mCount > 0)
        Close();
    delete[] mFileName;
    mFileName = nullptr;
    if (path == nullptr)
        return false;
    mFileName = new char[name.size() + 1];
    std::memcpy(mFileName, name.c_str(), name.size() + 1);

    IOBuffer buffer;
    plat::ReadFailure failure = plat::ReadFailure::None;
    mKeepError = 0;
    const bool read = buffer.LoadFile(mFileName, kMaxFileSize, &failure, &mKeepError);
    mKeepFile = KeepFile(mFileName, failure, mKeepError);
    if (!read)
        return false;
    int ignored = LoadFromBuffer(buffer);
    if (ignored > 0)
        gDebugLog.Log("Settings file %s: %d lines without '=' ignored", mFileName, ignored);
    return true;
}

int Registry::LoadFromBuffer(IOBuffer& buffer)
{
    int ignored = 0;
    const size_t size = buffer.mSize > 0 ? static_cast<size_t>(buffer.mSize) : 0;
    size_t start = buffer.mPosition > 0 ? static_cast<size_t>(buffer.mPosition) : 0;
    while (start < size)
    {
        const size_t end = LineEnd(buffer.mData, size, start);
        // CR LF is one line end; a lone CR or LF is one as well.
        size_t next = end + 1;
        if (end + 1 < size && buffer.mData[end] == '\r' && buffer.mData[end + 1] == '\n')
            next = end + 2;
        // A NUL inside a line ends its text, as it would for any C text.
        const String line(
            std::string(reinterpret_cast<const char*>(buffer.mData + start), end - start).c_str());
        start = next;
        const char* text = line.c_str();
        const char* equals = std::strchr(text, '=');
        if (equals == nullptr)
        {
            if (text[0] != 0)
                ++ignored;
            continue;
        }
        RegistryEntry* entry = new RegistryEntry;
        entry->mKey.AssignN(text, static_cast<int>(equals - text));
        if (equals[1] != 0)
            entry->mValue = equals + 1;
        mEntries.Add(entry);
    }
    buffer.mPosition = buffer.mSize;
    return ignored;
}

void Registry::SaveToBuffer(IOBuffer& buffer)
{
    std::string text;
    LIST_LOOP(RegistryEntry, entry, mEntries, kSite, 0)
    {
        text += entry->mKey.c_str();
        text += '=';
        text += entry->mValue.c_str();
        text += "\r\n";
    }
    buffer.PutBytes(text.data(), static_cast<int>(text.size()));
}

bool Registry::Save()
{
    if (mReadOnly || mFileName == nullptr)
        return false;
    if (mKeepFile)
    {
        gWriteFailureNotice.ReportUnreadable(mFileName, mKeepError);
        return false;
    }
    IOBuffer buffer;
    SaveToBuffer(buffer);
    int error = 0;
    if (buffer.SaveFile(mFileName, &error))
        return true;
    gDebugLog.Log("Settings file %s could not be written: %s", mFileName, plat::ErrorText(error).c_str());
    gWriteFailureNotice.Report(mFileName, error);
    return false;
}

bool Registry::Close()
{
    bool saved = Save();
    delete[] mFileName;
    mFileName = nullptr;
    mKeepFile = false;
    DeleteEntries();
    return saved;
}

void Registry::DeleteEntries()
{
    LIST_LOOP(RegistryEntry, entry, mEntries, kSite, 1)
    {
        delete entry;
    }
    mEntries.Clear();
}

RegistryEntry* Registry::Find(const char* key)
{
    if (key == nullptr)
        return nullptr;
    LIST_LOOP(RegistryEntry, entry, mEntries, kSite, 2)
    {
        if (SameKey(entry->mKey.c_str(), key))
            return entry;
    }
    return nullptr;
}

RegistryEntry* Registry::FindOrAdd(const char* key)
{
    if (key == nullptr)
        return nullptr;
    RegistryEntry* entry = Find(key);
    if (entry == nullptr)
    {
        entry = new RegistryEntry;
        entry->mKey = key;
        mEntries.Add(entry);
    }
    return entry;
}

void Registry::SetInt(const char* key, int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    SetString(key, text);
}

void Registry::SetInt64(const char* key, int64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%" PRId64, value);
    SetString(key, text);
}

void Registry::SetFloat(const char* key, float value)
{
    // "%f" of the largest float needs 47 characters.
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    SetString(key, text);
}

void Registry::SetBool(const char* key, bool value)
{
    SetString(key, value ? "true" : "false");
}

void Registry::SetString(const char* key, const char* value)
{
    RegistryEntry* entry = FindOrAdd(key);
    if (entry == nullptr)
        return;
    // Through a copy, so a value taken from this very entry survives the assignment.
    String text(value != nullptr ? value : "");
    entry->mValue = std::move(text);
}

void Registry::SetBytes(const char* key, const char* data, int count)
{
    std::string text;
    for (int i = 0; data != nullptr && i < count; ++i)
    {
        if (i > 0)
            text += ',';
        text += std::to_string(static_cast<int>(static_cast<signed char>(data[i])));
    }
    SetString(key, text.c_str());
}

int Registry::GetInt(const char* key)
{
    RegistryEntry* entry = Find(key);
    return entry != nullptr ? ParseDecimal(entry->mValue.c_str()) : 0;
}

int64_t Registry::GetInt64(const char* key)
{
    RegistryEntry* entry = Find(key);
    return entry != nullptr ? ParseDecimal64(entry->mValue.c_str()) : 0;
}

float Registry::GetFloat(const char* key)
{
    RegistryEntry* entry = Find(key);
    if (entry == nullptr)
        return 0.0f;
    double value = std::strtod(entry->mValue.c_str(), nullptr);
    // Out-of-range doubles have no float value; saturate to the infinities as the conversion would.
    if (value > FLT_MAX)
        return HUGE_VALF;
    if (value < -FLT_MAX)
        return -HUGE_VALF;
    return static_cast<float>(value);
}

bool Registry::GetBool(const char* key)
{
    RegistryEntry* entry = Find(key);
    return entry != nullptr && entry->mValue.ToBool();
}

String Registry::GetString(const char* key)
{
    RegistryEntry* entry = Find(key);
    if (entry == nullptr)
        return String("");
    return entry->mValue;
}

void Registry::GetBytes(const char* key, char* out, int max)
{
    RegistryEntry* entry = Find(key);
    if (entry == nullptr || out == nullptr)
        return;
    const char* item = entry->mValue.c_str();
    // Items as the ',' tokenizer hands them out: a trailing ',' adds no empty item.
    for (int i = 0; i < max && *item != 0; ++i)
    {
        out[i] = static_cast<char>(ParseDecimal(item));
        const char* comma = std::strchr(item, ',');
        if (comma == nullptr)
            break;
        item = comma + 1;
    }
}
