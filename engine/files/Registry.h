// Settings files: text lines of key=value, written with CR LF. Reading takes CR LF, a lone LF and a lone CR
// alike as a line end (an editor's file keeps its lines); a line without '=' is dropped; the key ends at the
// first '='. Keys are matched without regard to ASCII case and keep the spelling they were first read or set
// with. Saving writes the entries in file order, keys added since at the end. Destroying a Registry saves it
// unless mReadOnly.
#pragma once

#include "engine/base/List.h"
#include "engine/base/String.h"

#include <cstddef>
#include <cstdint>

class IOBuffer;

// The global settings file, named in this one spelling wherever it is read or written (the resolver finds
// it whatever its case on disk).
inline constexpr char kSettingsFile[] = "Profiles\\CONFIG.CFG";

class RegistryEntry
{
public:
    String mKey;
    // Null when the line ended right after its '='.
    String mValue;
};

class Registry
{
public:
    Registry();
    virtual ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // No settings file comes near this; a larger one is not ours and is refused unread.
    static constexpr size_t kMaxFileSize = 4 * 1024 * 1024;

    // Closes (and so saves) held entries first, remembers path and appends the file's entries. A missing or
    // empty file reads as empty and is written fresh. A file that is there but cannot be read (or is over
    // kMaxFileSize) reads as empty too, but is kept as it is: neither this nor any later Registry writes it
    // during this run, and the first save it refuses of the player's data is told as WriteFailureNotice
    // says. The result tells whether anything was read.
    bool Load(const char* path);
    // Starts a new run: the files kept for being unreadable are read and written again (the application does
    // so as it is built).
    static void ForgetKeptFiles();
    // Appends the entries of the text from the buffer's position to its end. Returns how many lines that
    // were not empty held no '=' and were dropped.
    int LoadFromBuffer(IOBuffer& buffer);
    // Writes every entry to the remembered file, replacing it atomically. False when read-only, when the
    // file is kept for being unreadable, when no file is known or when the write failed; a kept file and a
    // failed write are told as WriteFailureNotice says.
    bool Save();
    // Appends the file text of every entry to the buffer.
    void SaveToBuffer(IOBuffer& buffer);
    // Save, then forget the file name and every entry. Returns what Save returned.
    bool Close();

    // The first entry whose key matches without regard to case; null when absent.
    RegistryEntry* Find(const char* key);

    void SetInt(const char* key, int value);
    // Seconds-since-1970 values and other 64-bit counts, as decimal text.
    void SetInt64(const char* key, int64_t value);
    void SetFloat(const char* key, float value);
    void SetBool(const char* key, bool value);
    void SetString(const char* key, const char* value);
    // Signed decimals joined by ',' (e.g. -1,0,127); count 0 stores an empty value.
    void SetBytes(const char* key, const char* data, int count);

    // Absent keys read as 0, 0, 0.0, false and "" (empty, not null); GetBytes leaves out unchanged.
    int GetInt(const char* key);
    int64_t GetInt64(const char* key);
    float GetFloat(const char* key);
    bool GetBool(const char* key);
    String GetString(const char* key);
    // The first max items go to out[0..]; out bytes beyond the items present are left unchanged.
    void GetBytes(const char* key, char* out, int max);

    // Entries in file order, each a RegistryEntry owned by the Registry.
    List mEntries;
    // The path last given to Load; null before it and after Close.
    char* mFileName = nullptr;
    bool mReadOnly = false;

private:
    // The remembered file could not be read in this run, so it must not be written; the system's reason.
    bool mKeepFile = false;
    int mKeepError = 0;

    RegistryEntry* FindOrAdd(const char* key);
    void DeleteEntries();
};

// The decimal conversions of settings values: leading blanks, an optional sign, digits up to the first
// other character; 0 without digits. Values beyond the type's range are clamped.
int64_t ParseDecimal64(const char* text);
int ParseDecimal(const char* text);
