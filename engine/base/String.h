// The engine's text class: a byte string handled as a value, with a one-pass tokenizer and a null mark
// that tells an absent value from an empty one (settings, profiles and token loops rely on it).
#pragma once

#include <cstdarg>

class String
{
public:
    String();
    String(const char* text);
    String(const String& other);
    // The source is left as a null String.
    String(String&& other) noexcept;
    virtual ~String();

    String& operator=(const char* text);
    String& operator=(const String& other);
    String& operator=(String&& other) noexcept;

    // The first n characters of text (null counts as ""); n must not exceed the text's length.
    void AssignN(const char* text, int n);
    // s's text; the result is never null.
    void AssignText(const String& s);

    const char* c_str() const { return mBuffer; }
    bool IsNull() const { return mIsNull; }
    int Length() const;
    // Index 0..Length; at Length it is the terminating NUL.
    char CharAt(int index) const;
    void SetCharAt(int pos, char ch);
    // Call after writing into the buffer directly.
    void UpdateLength();
    // Makes room for size bytes (the text plus its NUL).
    void Reserve(int size);
    // For writing the text directly; call UpdateLength afterwards.
    char* GetBuffer();

    int Find(const char* text) const;
    bool Contains(const char* text) const { return Find(text) != -1; }
    int FindChar(char ch) const;
    bool operator==(const char* text) const;
    bool operator==(const String& other) const;
    bool operator!=(const char* text) const { return !(*this == text); }
    bool operator!=(const String& other) const { return !(*this == other); }
    bool IsNumeric() const;
    bool ToBool() const;

    void Append(const char* text);
    void AppendChar(char ch);
    void AppendN(const char* text, int n);
    void AppendRepeated(char ch, int count);
    void AppendCRLF();
    void AppendString(const String& s);
    String& operator+=(const String& s);
    String operator+(const String& s) const;

    String Mid(int pos, int count) const;
    void Delete(int pos, int count);
    void Remove(const char* text);
    void RemoveChars(const char* chars);
    void Insert(const char* text, int pos);
    void InsertChar(char ch, int pos);
    void Replace(const char* find, const char* with);
    void Truncate(int n);
    void ToLower();
    void ToUpper();
    void TrimLeft();
    void TrimRight();

    String FirstToken(char delim, bool includeDelim);
    String NextToken(char delim, bool includeDelim);
    String FirstEnclosed(char open, char close, bool includeDelims);
    String NextEnclosed(char open, char close, bool includeDelims);

    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* format, va_list args);

protected:
    // Replaces the block by a fresh one of exactly size bytes holding "" (the cursor is dropped).
    void NewBuffer(int size);
    // Puts n characters of text at pos, moving the rest up.
    void InsertN(const char* text, int n, int pos);
    // Removes count characters at pos; the null mark is left alone.
    void Erase(int pos, int count);

    char* mBuffer;
    int mCapacity;
    // Tokenizer position inside mBuffer; null until a First... call, and dropped whenever the block is
    // replaced so it can never point into freed memory.
    char* mCursor;
    mutable bool mLengthDirty;
    mutable int mLength;
    bool mIsNull;
};

String FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
// 12-hour clock, e.g. "9:07am"; -1, -1 uses the local time now.
String TimeString(int hour = -1, int minute = -1);
// E.g. "July 4th, 2005"; -1, -1, -1 uses today's local date.
String DateString(int month = -1, int day = -1, int year = -1);
String OrdinalString(int n);
String NumberString(int n, bool commas);
