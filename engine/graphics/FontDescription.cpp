/*
 * Turns the binary or the text description of a bitmap font into plain vectors and checks the
 * numbers on the way. ParseBinary walks fixed-size little-endian records with the two read
 * helpers; ParseText takes statements from a buffer, cuts the parenthesised groups out of them and
 * moves the parsed items into its vectors once the buffer has ended. Both stop at the first failed
 * check, leave the reason in mError and return false. ParseBinary empties its results first, while
 * ParseText appends to what its vectors hold.
 */
#include "engine/graphics/FontDescription.h"

#include "engine/base/List.h"
#include "engine/base/ParseString.h"
#include "engine/files/IOBuffer.h"

#include <cmath>
#include <cstring>
#include <string>

namespace
{

// Puts the value together byte by byte, so p needs no alignment and the host's byte order does not
// matter: 2C 01 00 00 gives 300. The caller guarantees four readable bytes.
int32_t ReadInt(const uint8_t* p)
{
    // Each byte is widened to unsigned before its shift; as a signed int, a top byte of 0x80 or
    // more would overflow when shifted by 24.
    uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                 static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    return static_cast<int32_t>(v);
}

// Takes the bits through ReadInt and copies them, because reading the bytes through a float
// pointer would break the aliasing and alignment rules. The bits 0x41200000 give 10.0.
float ReadFloat(const uint8_t* p)
{
    uint32_t bits = static_cast<uint32_t>(ReadInt(p));
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// Both ends of the range pass: 0 and 8192 are good, while -0.5, 8193, NaN and the infinities are
// not.
bool IsCoordinate(float v)
{
    return std::isfinite(v) && v >= 0.0f && v <= 8192.0f;
}

// The text inside the first pair of parentheses at or after start, nesting counted; null when there is
// none or it is not closed. end receives the position after the closing parenthesis.
String Group(const std::string& text, size_t start, size_t* end)
{
    size_t open = text.find('(', start);
    if (open == std::string::npos)
        return String();
    int depth = 0;
    for (size_t i = open; i < text.size(); ++i)
    {
        // Counts depth so that inner pairs stay in the result: "x ((1,2),(3,4)) y" gives
        // "(1,2),(3,4)". The scan starts on the opening parenthesis, so depth is 1 before a
        // closing one can be met.
        if (text[i] == '(')
            ++depth;
        else if (text[i] == ')' && --depth == 0)
        {
            if (end != nullptr)
                *end = i + 1;
            return String(text.substr(open + 1, i - open - 1).c_str());
        }
    }
    return String();
}

// Moves the parsed items out of the list into the vector and frees them.
template <class T, class U> void Drain(List& list, std::vector<U>& out)
{
    // T has to be the type the items were allocated as, since each is read and deleted through it.
    // The list holds dead pointers until the Clear below.
    for (int i = 0; i < list.mCount; ++i)
    {
        T* item = list.Get<T>(i);
        out.push_back(static_cast<U>(*item));
        delete item;
    }
    list.Clear();
}

// Position after the n-th space-separated word (n from 1), or npos.
size_t AfterWords(const std::string& text, int n)
{
    size_t pos = 0;
    for (int k = 0; k < n; ++k)
    {
        // Words are counted by single spaces, so two in a row count as an empty word. For "Define
        // CharList" and n = 1 the result is 7, the C of the second word.
        pos = text.find(' ', pos);
        if (pos == std::string::npos)
            return pos;
        ++pos;
    }
    return pos;
}

} // namespace

bool FontDescription::ParseBinary(const uint8_t* data, size_t size)
{
    mRecords.clear();
    mSheetCount = 0;
    if (data == nullptr || size < 8)
    {
        mError = "description too short";
        return false;
    }
    int32_t sheets = ReadInt(data);
    int32_t glyphs = ReadInt(data + 4);
    if (sheets < 0 || sheets > kMaxSheets)
    {
        mError = FormatString("sheet count %d out of range", sheets);
        return false;
    }
    // The product is taken in 64 bits so that a large count cannot wrap, and size is at least 8
    // here, so the subtraction cannot either. Ten glyphs need 330 bytes after the counts; surplus
    // bytes are accepted.
    if (glyphs < 0 || static_cast<uint64_t>(glyphs) * kRecordSize > size - 8)
    {
        mError = FormatString("glyph count %d does not fit the description", glyphs);
        return false;
    }
    mSheetCount = sheets;
    mRecords.reserve(static_cast<size_t>(glyphs));
    for (int32_t i = 0; i < glyphs; ++i)
    {
        // A record holds the character at 0, the sheet at 1, four floats from 5 and three integers
        // from 21, ending at 33. The one-byte start leaves the other fields unaligned.
        const uint8_t* p = data + 8 + static_cast<size_t>(i) * kRecordSize;
        FontGlyphRecord r;
        r.mCharacter = p[0];
        r.mSheet = ReadInt(p + 1);
        r.mX = ReadFloat(p + 5);
        r.mY = ReadFloat(p + 9);
        r.mWidth = ReadFloat(p + 13);
        r.mHeight = ReadFloat(p + 17);
        r.mAdvance = ReadInt(p + 21);
        r.mOffsetX = ReadInt(p + 25);
        r.mOffsetY = ReadInt(p + 29);
        if (r.mSheet < 0 || r.mSheet >= sheets)
        {
            mError = FormatString("glyph %d uses sheet %d of %d", r.mCharacter, r.mSheet, sheets);
            // Records read so far are dropped, so a failed parse leaves none behind; mSheetCount
            // keeps the count from the data.
            mRecords.clear();
            return false;
        }
        if (!IsCoordinate(r.mX) || !IsCoordinate(r.mY) || !IsCoordinate(r.mWidth) || !IsCoordinate(r.mHeight))
        {
            mError = FormatString("glyph %d has a bad cell", r.mCharacter);
            mRecords.clear();
            return false;
        }
        mRecords.push_back(r);
    }
    return true;
}

bool FontDescription::ParseText(IOBuffer& buffer)
{
    List chars, widths, rects, offsets;
    for (String statement = buffer.ReadStatement(); !statement.IsNull(); statement = buffer.ReadStatement())
    {
        std::string text = statement.c_str();
        // A statement without a space makes find return npos, and substr then takes all of it.
        std::string first = text.substr(0, text.find(' '));
        if (first == "Define")
        {
            size_t kindStart = AfterWords(text, 1);
            if (kindStart == std::string::npos)
                continue;
            std::string kind = text.substr(kindStart, text.find(' ', kindStart) - kindStart);
            ParseString list(Group(text, kindStart + kind.size(), nullptr));
            if (list.IsNull())
                continue;
            if (kind == "CharList")
                list.ParseCharList(chars);
            else if (kind == "WidthList")
                list.ParseIntList(widths);
            else if (kind == "RectList")
                list.ParseRectList(rects);
            else if (kind == "OffsetList")
                list.ParsePointList(offsets);
        }
        else if (first == "LayerSetImage")
        {
            // The quoted name has to start the third word. It is then cut at the next quote, not
            // at a space, so it may contain spaces.
            size_t start = AfterWords(text, 2);
            if (start == std::string::npos || start >= text.size() || text[start] != '\'')
                continue;
            size_t close = text.find('\'', start + 1);
            if (close == std::string::npos)
                continue;
            mSheetNames.push_back(String(text.substr(start + 1, close - start - 1).c_str()));
        }
        else if (first == "LayerSetCharWidths")
        {
            size_t start = AfterWords(text, 2);
            if (start == std::string::npos)
                continue;
            size_t end = 0;
            // end receives the position after the first group, and the second group is searched
            // from there. A first group naming A and a second holding 12 become {65, 12}.
            ParseString list(Group(text, start, &end));
            if (list.IsNull())
                continue;
            String number = Group(text, end, nullptr);
            if (number.IsNull())
                continue;
            List one;
            list.ParseCharList(one);
            std::vector<char> got;
            Drain<char>(one, got);
            if (got.empty())
                continue;
            mCharWidths.push_back({static_cast<uint8_t>(got[0]), ParseString::ToInt(number.c_str())});
        }
    }
    std::vector<char> characters;
    // The items were allocated as char, so they are drained as char and converted afterwards; a
    // character stored as -28 becomes 228.
    Drain<char>(chars, characters);
    for (char c : characters)
        mChars.push_back(static_cast<uint8_t>(c));
    Drain<int>(widths, mWidths);
    Drain<Rect>(rects, mRects);
    Drain<Point>(offsets, mOffsets);

    // Longer lists pass, since only the indices that have a character are read.
    if (mWidths.size() < mChars.size() || mRects.size() < mChars.size() || mOffsets.size() < mChars.size())
    {
        mError = FormatString("%d characters but %d widths, %d cells and %d offsets",
                              static_cast<int>(mChars.size()), static_cast<int>(mWidths.size()),
                              static_cast<int>(mRects.size()), static_cast<int>(mOffsets.size()));
        return false;
    }
    for (size_t i = 0; i < mChars.size(); ++i)
    {
        const Rect& r = mRects[i];
        const Point& o = mOffsets[i];
        // Unlike in the binary form, a position may be negative here, down to -8192, while width
        // and height must lie between 0 and kMaxCell.
        bool cell = std::isfinite(r.x) && std::isfinite(r.y) && std::fabs(r.x) <= 8192.0f &&
                    std::fabs(r.y) <= 8192.0f && std::isfinite(r.w) && std::isfinite(r.h) && r.w >= 0.0f &&
                    r.h >= 0.0f && r.w <= kMaxCell && r.h <= kMaxCell;
        if (!cell || !std::isfinite(o.x) || !std::isfinite(o.y) || std::fabs(o.x) > 8192.0f ||
            std::fabs(o.y) > 8192.0f)
        {
            mError = FormatString("glyph %d has a bad cell or offset", mChars[i]);
            return false;
        }
    }
    return true;
}
