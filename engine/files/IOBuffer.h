// A growable block of bytes with one read/write position: the engine's way to load and save whole files
// and to build and read binary records. Records are plain sequences of the typed values below (no header,
// alignment or padding): byte and bool 1 byte, int and float 4 bytes little-endian, a string as an int
// holding its length + 1, the characters and a NUL.
//
// Reads never run past the data. A typed read that finds too few bytes yields 0, 0.0, false or the null
// String, moves the position to the end and marks the buffer failed; owners check Failed() (or the values
// they expect) after reading a record.
#pragma once

#include "engine/base/String.h"
#include "platform/Files.h"

#include <cstddef>
#include <cstdint>

class IOBuffer
{
public:
    IOBuffer();
    virtual ~IOBuffer();
    IOBuffer(const IOBuffer&) = delete;
    IOBuffer& operator=(const IOBuffer&) = delete;

    // Replaces the content by the whole file, position 0. False (and empty) when the file is missing,
    // unreadable, empty or larger than limit (checked before anything is read; the reader's own bound, and
    // never above what an int counts). failure and error, when given, receive the layer's reason and the
    // system's error number; an empty file is no failure.
    bool LoadFile(const char* path, size_t limit, plat::ReadFailure* failure = nullptr, int* error = nullptr);
    // Writes all mSize bytes atomically: a failed save keeps the old file, and error, when given, receives
    // the system's error number. Content and position unchanged.
    bool SaveFile(const char* path, int* error = nullptr) const;
    // The content becomes a copy of n bytes (empty when n <= 0 or src is null); position 0.
    void SetData(const void* src, int n);
    // Position 0; clears the failed mark.
    void Rewind();
    // Makes sure mPosition + n bytes exist, growing the block to exactly that size.
    void Reserve(int n);

    void PutBytes(const void* src, int n);
    void PutByte(char b);
    void PutInt(int v);
    void PutFloat(float v);
    bool PutBool(bool b);
    // A null text is written as "".
    void PutString(const char* text);

    char GetByte();
    // True only for the byte 1.
    bool GetBool();
    int GetInt();
    float GetFloat();
    // The stored text up to its NUL, never beyond its stated length. A stated length below 1 or past the
    // end gives the null String (and marks the buffer failed).
    String GetString();
    // Copies n bytes; when fewer are left, copies those, zero-fills the rest of dst and marks failed.
    void GetBytes(void* dst, int n);

    // The next line: up to a CR (consumed), every LF dropped. The null String at the end, which is how a
    // text reader stops; that is not a failure.
    String ReadLine();
    // The next ';'-ended statement outside quotes, with blanks collapsed outside quotes and control and
    // high bytes dropped. The null String at the end.
    String ReadStatement();

    bool Failed() const { return mFailed; }
    // Bytes left to read.
    int Remaining() const;

    uint8_t* mData = nullptr;
    int mSize = 0;
    int mPosition = 0;
    bool mFailed = false;

private:
    // True when n bytes can be read at the position; otherwise marks failed and moves to the end.
    bool CanRead(int n);
    void Clear();
};

// Paths use "\" as separator and are relative to the program folder (matched without regard to case).
bool FileExists(String path);
// Creates every folder of a file path: the last component is a file name unless the path ends with "\".
void MakeFolders(String path);
// Deletes a folder with everything in it, never following links nor leaving the program folder. Does
// nothing for "", ".", "..", one-character names and drive roots.
void DeleteFolder(String path);
