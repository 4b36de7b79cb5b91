/*
 * Implements a growable, NUL-terminated text on the heap, with a cached length, a null mark and a
 * cursor for walking tokens. Every constructor leaves a real block in mBuffer, which the other
 * methods rely on without checking. Assigning, appending, inserting and erasing funnel into
 * AssignN, AppendN, InsertN and Erase, which keep mLength in step with the terminator; many public
 * methods then settle the null mark themselves. The First calls set the cursor that the Next calls
 * advance. Formatting cuts the format into specifications for gFormatter, and the time, date and
 * number helpers build on that.
 */
#include "engine/base/String.h"

#include "engine/base/Formatter.h"
#include "platform/System.h"

#include <cstring>

namespace
{

// The length of text, reading no further than limit bytes.
int BoundedLength(const char* text, int limit)
{
    int n = 0;
    // The limit is tested before the byte is read, so text needs no terminator when limit is its
    // size.
    while (n < limit && text[n] != 0)
        n++;
    return n;
}

bool IsBlank(char c)
{
    // Control characters count as blank, and so do bytes from 0x80 up, which are negative as
    // signed char. Both trims depend on this.
    return static_cast<signed char>(c) <= 32;
}

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

char UpperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualsNoCase(const char* a, const char* b)
{
    for (; *a != 0 && *b != 0; a++, b++)
    {
        if (LowerAscii(*a) != LowerAscii(*b))
            return false;
    }
    // True only if both texts ended together: "on" against "one" stops with 0 against 'e'.
    return *a == *b;
}

} // namespace

String::String()
    : mBuffer(nullptr), mCapacity(0), mCursor(nullptr), mLengthDirty(false), mLength(0), mIsNull(true)
{
    NewBuffer(1);
}

String::String(const char* text)
    : mBuffer(nullptr), mCapacity(0), mCursor(nullptr), mLengthDirty(false), mLength(0), mIsNull(true)
{
    *this = text;
}

String::String(const String& other)
    : mBuffer(nullptr), mCapacity(0), mCursor(nullptr), mLengthDirty(false), mLength(0), mIsNull(true)
{
    AssignN(other.mBuffer, other.Length());
    // Must follow AssignN, which clears the null mark; a copy of a null String is null again.
    mIsNull = other.mIsNull;
}

String::String(String&& other) noexcept
    : mBuffer(other.mBuffer), mCapacity(other.mCapacity), mCursor(nullptr), mLengthDirty(other.mLengthDirty),
      mLength(other.mLength), mIsNull(other.mIsNull)
{
    // The block now belongs to this String. NewBuffer deletes mBuffer, so the pointer is cleared
    // first; the fresh one-byte block keeps other usable as a null String.
    other.mBuffer = nullptr;
    other.NewBuffer(1);
    other.mIsNull = true;
}

String::~String()
{
    delete[] mBuffer;
}

// Discards the text for an empty block of size bytes, at least 1 for the terminator. The null mark
// is left to the caller.
void String::NewBuffer(int size)
{
    delete[] mBuffer;
    mBuffer = new char[size];
    mBuffer[0] = 0;
    mCapacity = size;
    mCursor = nullptr;
    mLength = 0;
    mLengthDirty = false;
}

String& String::operator=(const char* text)
{
    if (text == nullptr)
    {
        NewBuffer(1);
        mIsNull = true;
        return *this;
    }
    AssignN(text, static_cast<int>(std::strlen(text)));
    return *this;
}

String& String::operator=(const String& other)
{
    if (&other != this)
    {
        AssignN(other.mBuffer, other.Length());
        mIsNull = other.mIsNull;
    }
    return *this;
}

String& String::operator=(String&& other) noexcept
{
    if (&other != this)
    {
        delete[] mBuffer;
        mBuffer = other.mBuffer;
        mCapacity = other.mCapacity;
        mCursor = nullptr;
        mLengthDirty = other.mLengthDirty;
        mLength = other.mLength;
        mIsNull = other.mIsNull;
        other.mBuffer = nullptr;
        other.NewBuffer(1);
        other.mIsNull = true;
    }
    return *this;
}

void String::AssignN(const char* text, int n)
{
    if (text == nullptr)
        text = "";
    // Never copy past the text's end, whatever n says.
    n = BoundedLength(text, n < 0 ? 0 : n);
    // The new block is filled before the old one goes, so text may point into this String.
    char* block = new char[n + 1];
    std::memcpy(block, text, static_cast<size_t>(n));
    block[n] = 0;
    delete[] mBuffer;
    mBuffer = block;
    mCapacity = n + 1;
    mCursor = nullptr;
    mLength = n;
    mLengthDirty = false;
    mIsNull = false;
}

// Takes the text without the null mark: a null s leaves this String empty but not null, unlike
// operator=.
void String::AssignText(const String& s)
{
    AssignN(s.mBuffer, s.Length());
}

int String::Length() const
{
    if (mBuffer == nullptr)
        return 0;
    if (mLengthDirty)
    {
        mLength = static_cast<int>(std::strlen(mBuffer));
        mLengthDirty = false;
    }
    return mLength;
}

char String::CharAt(int index) const
{
    // Outside 0..Length there is no text: answer the terminator rather than read beyond the block.
    if (index < 0 || index > Length())
        return 0;
    return mBuffer[index];
}

void String::SetCharAt(int pos, char ch)
{
    if (pos < 0 || pos >= Length())
        return;
    mBuffer[pos] = ch;
    // A NUL inside the text shortens it, so the next Length() recounts: "hello" with a NUL at 2
    // has length 2.
    if (ch == 0)
        mLengthDirty = true;
}

// Needed after writing through GetBuffer(), which bypasses the cached length. The text must be
// terminated inside the block; the null mark goes, even if the text is empty.
void String::UpdateLength()
{
    mLength = mBuffer == nullptr ? 0 : static_cast<int>(std::strlen(mBuffer));
    mLengthDirty = false;
    mIsNull = mBuffer == nullptr;
}

void String::Reserve(int size)
{
    // size counts the terminator, so callers pass the new length plus one.
    if (mCapacity >= size)
        return;
    char* block = new char[size + 1];
    int length = Length();
    std::memcpy(block, mBuffer, static_cast<size_t>(length) + 1);
    // Keep the tokenizer where it was in the text.
    if (mCursor != nullptr)
        mCursor = block + (mCursor - mBuffer);
    delete[] mBuffer;
    mBuffer = block;
    mCapacity = size + 1;
}

char* String::GetBuffer()
{
    return mBuffer;
}

int String::Find(const char* text) const
{
    if (text == nullptr)
        return -1;
    const char* at = std::strstr(mBuffer, text);
    return at == nullptr ? -1 : static_cast<int>(at - mBuffer);
}

int String::FindChar(char ch) const
{
    const void* at = std::memchr(mBuffer, ch, static_cast<size_t>(Length()));
    return at == nullptr ? -1 : static_cast<int>(static_cast<const char*>(at) - mBuffer);
}

// Compares text only: a null String equals "" and also a null pointer.
bool String::operator==(const char* text) const
{
    return std::strcmp(mBuffer, text == nullptr ? "" : text) == 0;
}

bool String::operator==(const String& other) const
{
    return std::strcmp(mBuffer, other.mBuffer) == 0;
}

// Checks characters, not number syntax: the empty text and "1-2" pass as well.
bool String::IsNumeric() const
{
    for (const char* p = mBuffer; *p != 0; p++)
    {
        if (!((*p >= '0' && *p <= '9') || *p == '-' || *p == '.'))
            return false;
    }
    return true;
}

// The whole text must match one of these words in any case; surrounding blanks make it false.
bool String::ToBool() const
{
    return EqualsNoCase(mBuffer, "1") || EqualsNoCase(mBuffer, "true") || EqualsNoCase(mBuffer, "yes") ||
           EqualsNoCase(mBuffer, "on");
}

void String::Append(const char* text)
{
    // Goes through assignment, so appending a null pointer to a null String leaves it null, while
    // appending "" makes it empty.
    if (mIsNull)
    {
        *this = text;
        return;
    }
    if (text == nullptr)
        return;
    AppendN(text, static_cast<int>(std::strlen(text)));
}

void String::AppendChar(char ch)
{
    // ch has no terminator after it; the count of 1 keeps AppendN from reading further. A NUL adds
    // nothing.
    AppendN(&ch, 1);
}

void String::AppendN(const char* text, int n)
{
    if (mIsNull)
    {
        AssignN(text, n);
        return;
    }
    if (text == nullptr)
        return;
    // Measured before any byte is copied: when text is this String's own, the copy may overwrite
    // the terminator that ends it.
    n = BoundedLength(text, n < 0 ? 0 : n);
    if (n == 0)
        return;
    int length = Length();
    if (mCapacity < length + n + 1)
    {
        // Exact growth; the old block lives until the copy, so text may point into it.
        char* block = new char[length + n + 2];
        std::memcpy(block, mBuffer, static_cast<size_t>(length));
        std::memcpy(block + length, text, static_cast<size_t>(n));
        if (mCursor != nullptr)
            mCursor = block + (mCursor - mBuffer);
        delete[] mBuffer;
        mBuffer = block;
        mCapacity = length + n + 2;
    }
    else
    {
        // The spare room is enough, so the block stays and pointers into it remain valid.
        std::memmove(mBuffer + length, text, static_cast<size_t>(n));
    }
    mLength = length + n;
    mBuffer[mLength] = 0;
}

void String::AppendRepeated(char ch, int count)
{
    // A NUL cannot be part of the text.
    if (count <= 0 || ch == 0)
        return;
    int length = Length();
    Reserve(length + count + 1);
    std::memset(mBuffer + length, ch, static_cast<size_t>(count));
    mLength = length + count;
    mBuffer[mLength] = 0;
}

void String::AppendCRLF()
{
    Append("\r\n");
}

void String::AppendString(const String& s)
{
    AppendN(s.mBuffer, s.Length());
}

String& String::operator+=(const String& s)
{
    AppendString(s);
    return *this;
}

String String::operator+(const String& s) const
{
    String result(*this);
    result.AppendString(s);
    return result;
}

String String::Mid(int pos, int count) const
{
    String result;
    int length = Length();
    if (pos < 0)
        pos = 0;
    // Starting at or past the end gives the null String, whereas a count of 0 inside the text
    // gives an empty one that is not null.
    if (pos >= length)
        return result;
    if (count < 0)
        count = 0;
    // Compared with the rest rather than by adding to pos, which could overflow. From "hello",
    // position 3 and count 10 give "lo".
    if (count > length - pos)
        count = length - pos;
    result.AssignN(mBuffer + pos, count);
    return result;
}

// The caller guarantees that pos and count lie inside the text, as nothing is checked here. The
// extra byte moves the terminator along with the tail.
void String::Erase(int pos, int count)
{
    int length = Length();
    std::memmove(mBuffer + pos, mBuffer + pos + count, static_cast<size_t>(length - pos - count) + 1);
    mLength = length - count;
}

void String::Delete(int pos, int count)
{
    // A range that does not fit is refused whole, not shortened. The sum is taken in 64 bits so
    // that a huge count cannot wrap around and pass.
    if (pos < 0 || count < 0 || static_cast<long long>(pos) + count > Length())
        return;
    Erase(pos, count);
    mIsNull = false;
}

void String::Remove(const char* text)
{
    // Only the first occurrence goes. Find answers -1 for a null pointer, so strlen below never
    // receives one.
    int at = Find(text);
    if (at == -1)
        return;
    Erase(at, static_cast<int>(std::strlen(text)));
}

void String::RemoveChars(const char* chars)
{
    if (chars == nullptr)
        return;
    // Each entry removes the first match only: "banana" with "an" becomes "bnana", then "bana".
    // Listing a character twice removes two.
    for (; *chars != 0; chars++)
    {
        int at = FindChar(*chars);
        if (at != -1)
            Erase(at, 1);
    }
}

// Clamps pos into the text, but n must not exceed the bytes readable at text. The null mark is
// left to the callers.
void String::InsertN(const char* text, int n, int pos)
{
    int length = Length();
    if (pos < 0)
        pos = 0;
    if (pos > length)
        pos = length;
    if (n <= 0)
        return;
    // Text taken from this String would move under the copy: take it from a copy instead.
    if (text >= mBuffer && text < mBuffer + mCapacity)
    {
        String copy;
        copy.AssignN(text, n);
        InsertN(copy.mBuffer, copy.Length(), pos);
        return;
    }
    Reserve(length + n + 1);
    // Opens the gap first, terminator included. The ranges can overlap, hence memmove; "ad" with
    // "bc" at 1 shifts "d" to 3 before the copy.
    std::memmove(mBuffer + pos + n, mBuffer + pos, static_cast<size_t>(length - pos) + 1);
    std::memcpy(mBuffer + pos, text, static_cast<size_t>(n));
    mLength = length + n;
}

void String::Insert(const char* text, int pos)
{
    if (text == nullptr)
        return;
    InsertN(text, static_cast<int>(std::strlen(text)), pos);
    mIsNull = false;
}

void String::InsertChar(char ch, int pos)
{
    InsertN(&ch, ch == 0 ? 0 : 1, pos);
    mIsNull = false;
}

void String::Replace(const char* find, const char* with)
{
    int at = Find(find);
    if (at == -1)
        return;
    // Copied before the erase, since with may point into the text about to move. A null with
    // yields an empty replacement, so the match is just removed.
    String replacement(with);
    Erase(at, static_cast<int>(std::strlen(find)));
    InsertN(replacement.mBuffer, replacement.Length(), at);
    mIsNull = false;
}

void String::Truncate(int n)
{
    int length = Length();
    if (n < 0)
        n = 0;
    if (n < length)
    {
        mBuffer[n] = 0;
        mLength = n;
    }
    // Cleared even when nothing was cut, so a null String comes out as an empty one.
    mIsNull = false;
}

void String::ToLower()
{
    for (char* p = mBuffer; *p != 0; p++)
        *p = LowerAscii(*p);
}

void String::ToUpper()
{
    for (char* p = mBuffer; *p != 0; p++)
        *p = UpperAscii(*p);
}

void String::TrimLeft()
{
    int length = Length();
    int n = 0;
    while (n < length && IsBlank(mBuffer[n]))
        n++;
    if (n > 0)
        Erase(0, n);
    mIsNull = false;
}

void String::TrimRight()
{
    int length = Length();
    int n = length;
    while (n > 0 && IsBlank(mBuffer[n - 1]))
        n--;
    // An all-blank text stays as it is.
    if (n == 0 || n == length)
        return;
    mBuffer[n] = 0;
    mLength = n;
    mIsNull = false;
}

// Starts a walk at the beginning; call NextToken until it returns the null String. Assigning to
// this String in between resets the cursor and ends the walk, while appending keeps its place.
String String::FirstToken(char delim, bool includeDelim)
{
    mCursor = mBuffer;
    return NextToken(delim, includeDelim);
}

String String::NextToken(char delim, bool includeDelim)
{
    String token;
    int length = Length();
    if (mCursor == nullptr || mCursor - mBuffer >= length)
        return token;
    char* end = mBuffer + length;
    // A NUL delim matches nothing, so the rest of the text comes back as one token.
    char* stop = delim == 0 ? nullptr : static_cast<char*>(std::memchr(mCursor, delim, end - mCursor));
    if (stop == nullptr)
    {
        token.AssignN(mCursor, static_cast<int>(end - mCursor));
        mCursor = end;
        return token;
    }
    // Two delimiters in a row give an empty token that is not null, so test the null mark to find
    // the end. "a,,b" gives "a", "" and "b"; "a," gives only "a".
    token.AssignN(mCursor, static_cast<int>(stop - mCursor) + (includeDelim ? 1 : 0));
    mCursor = stop + 1;
    return token;
}

String String::FirstEnclosed(char open, char close, bool includeDelims)
{
    mCursor = mBuffer;
    return NextEnclosed(open, close, includeDelims);
}

// Returns the next stretch between open and its matching close, counting nested pairs: "a(b(c)d)e"
// gives "b(c)d". Without a complete pair the result is null and the cursor stays put.
String String::NextEnclosed(char open, char close, bool includeDelims)
{
    String result;
    int length = Length();
    if (mCursor == nullptr || mCursor - mBuffer >= length)
        return result;
    char* end = mBuffer + length;
    char* start = static_cast<char*>(std::memchr(mCursor, open, end - mCursor));
    if (start == nullptr)
        return result;
    int depth = 0;
    for (char* p = start + 1; p < end; p++)
    {
        // With equal marks, such as quotes, nesting cannot be told apart, so the next mark closes
        // the stretch.
        if (open != close && *p == open)
        {
            depth++;
        }
        else if (*p == close)
        {
            if (depth == 0)
            {
                if (includeDelims)
                    result.AssignN(start, static_cast<int>(p - start) + 1);
                else
                    result.AssignN(start + 1, static_cast<int>(p - start) - 1);
                mCursor = p + 1;
                return result;
            }
            depth--;
        }
    }
    return result;
}

void String::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void String::FormatV(const char* format, va_list args)
{
    // Built apart and moved in, so the format or a text argument may come from this String.
    String out;
    out.mIsNull = mIsNull;
    // Arguments are taken from a copy, which leaves the caller's args in place for its own va_end;
    // this copy needs the matching va_end below.
    va_list rest;
    va_copy(rest, args);
    const char* run = format == nullptr ? "" : format;
    const char* p = run;
    String longSpec;
    while (*p != 0)
    {
        if (*p != '%')
        {
            p++;
            continue;
        }
        // Literal text gathers between run and p and is flushed before each specification, which
        // keeps the output in format order.
        out.AppendN(run, static_cast<int>(p - run));
        const char* spec = ++p;
        while ((*p >= '0' && *p <= '9') || *p == ' ' || *p == '#' || *p == '+' || *p == '-' || *p == '.')
            p++;
        // A format cut off inside a specification: the partial specification is dropped.
        if (*p == 0)
        {
            run = p;
            break;
        }
        // Exactly one conversion character ends the specification, and the '%' itself is left out:
        // "%.2d" is handed on as ".2d".
        p++;
        int n = static_cast<int>(p - spec);
        char shortSpec[256];
        const char* whole = shortSpec;
        // Strictly less, which leaves room for the terminator; longer specifications go to the
        // heap.
        if (n < static_cast<int>(sizeof(shortSpec)))
        {
            std::memcpy(shortSpec, spec, static_cast<size_t>(n));
            shortSpec[n] = 0;
        }
        else
        {
            longSpec.AssignN(spec, n);
            whole = longSpec.c_str();
        }
        gFormatter.Format(whole, out, rest);
        run = p;
    }
    out.AppendN(run, static_cast<int>(p - run));
    va_end(rest);
    *this = static_cast<String&&>(out);
}

String FormatString(const char* format, ...)
{
    String result;
    va_list args;
    va_start(args, format);
    result.FormatV(format, args);
    va_end(args);
    return result;
}

String TimeString(int hour, int minute)
{
    // Only both values at -1 mean the current time.
    if (hour == -1 && minute == -1)
    {
        plat::LocalTime now = plat::GetLocalTime();
        hour = now.hour;
        minute = now.minute;
    }
    // Chosen before the hour is folded to 12-hour form: 0 becomes 12 am, 12 stays 12 pm and 13
    // becomes 1 pm.
    const char* half = hour < 12 ? "am" : "pm";
    if (hour == 0)
        hour = 12;
    else if (hour > 12)
        hour -= 12;
    return FormatString("%d:%.2d%s", hour, minute, half);
}

String DateString(int month, int day, int year)
{
    static const char* const kMonths[14] = {"???",     "January",  "February", "March",  "April",
                                            "May",     "June",     "July",     "August", "September",
                                            "October", "November", "December", "???"};
    if (month == -1 && day == -1 && year == -1)
    {
        plat::LocalTime now = plat::GetLocalTime();
        month = now.month;
        day = now.day;
        year = now.year;
    }
    if (month < 0)
        month = 0;
    if (month > 13)
        month = 13;
    return FormatString("%s %s, %.4d", kMonths[month], OrdinalString(day).c_str(), year);
}

String OrdinalString(int n)
{
    // Negated as unsigned, because the magnitude of INT_MIN does not fit an int.
    unsigned magnitude = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
    const char* suffix = "th";
    // A tens digit of 1 keeps "th": 11, 12 and 113 do, while 21 takes "st" and 102 "nd".
    if ((magnitude / 10) % 10 != 1)
    {
        switch (magnitude % 10)
        {
        case 1:
            suffix = "st";
            break;
        case 2:
            suffix = "nd";
            break;
        case 3:
            suffix = "rd";
            break;
        default:
            break;
        }
    }
    return FormatString("%d%s", n, suffix);
}

String NumberString(int n, bool commas)
{
    String result = FormatString("%d", n);
    if (commas)
    {
        // Groups are counted over the digits only, so a minus sign never gets a comma after it.
        int first = n < 0 ? 1 : 0;
        int i = result.Length();
        // Works from the right and needs a digit left of each comma. For -1234567, i goes 8, 5, 2,
        // giving "-1234,567" and then "-1,234,567"; one digit remains and the loop ends.
        while (i - first >= 4)
        {
            i -= 3;
            result.InsertChar(',', i);
        }
    }
    return result;
}
