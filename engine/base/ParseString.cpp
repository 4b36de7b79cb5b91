/*
 * Splits the string's own text into tokens and turns them into points, rectangles, characters or
 * numbers, and also writes simple tags and escapes. FirstToken puts the shared mCursor at the
 * start of the buffer and NextToken carries on from there, so one string can serve only one token
 * loop at a time. The list parsers run until a null String comes back and fill the caller's list
 * with newly allocated objects.
 */
#include "engine/base/ParseString.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/base/Point.h"
#include "engine/base/Rect.h"
#include "engine/files/XmlReader.h"

void ParseString::Assign(const String& s)
{
    String::operator=(s);
}

String ParseString::FirstToken(char delim, bool keepDelim)
{
    mCursor = mBuffer;
    return NextToken(delim, keepDelim);
}

// Splits only at delimiters outside quotes and parentheses: a(1,2),b cut at commas gives a(1,2)
// and then b. A text ending in the delimiter yields no extra empty token, because the cursor is
// then at the end.
String ParseString::NextToken(char delim, bool keepDelim)
{
    int length = Length();
    if (mCursor == nullptr || mBuffer == nullptr || mCursor < mBuffer || mCursor >= mBuffer + length)
        return String();
    const char* end = mBuffer + length;
    const char* scan = mCursor;
    bool single = false, dbl = false;
    // Long texts must not overflow the depth; the sign is all that matters.
    long depth = 0;
    for (; scan < end; ++scan)
    {
        char ch = *scan;
        if (ch == '\'' && !dbl)
            single = !single;
        // The new state is worked out before the tests below, so an opening double quote already
        // counts as inside. Within single quotes a double quote is plain text and leaves the state
        // alone.
        bool dblNext = (ch == '"') ? !dbl : dbl;
        if (single)
            dblNext = dbl;
        if (!single && !dblNext)
        {
            // An unmatched ')' makes the depth negative, and nothing splits until a '(' balances
            // it.
            if (ch == '(')
                ++depth;
            else if (ch == ')')
                --depth;
        }
        if (ch == delim && !single && !dblNext && depth == 0)
            break;
        dbl = dblNext;
    }
    int taken = static_cast<int>(scan - mCursor);
    if (keepDelim && scan < end)
        ++taken;
    String token;
    token.AssignN(mCursor, taken);
    // Past the delimiter, or onto the end.
    mCursor = const_cast<char*>(scan < end ? scan + 1 : end);
    return token;
}

namespace
{

// The pieces of a comma list inside one group, each converted as a float; missing pieces read as 0.
void GroupNumbers(String group, float* values, int count)
{
    // The group is a by-value copy, so splitting it does not disturb the caller's string.
    String piece = group.FirstToken(',', false);
    for (int i = 0; i < count; ++i)
    {
        values[i] = ParseString::ToFloat(piece.c_str());
        piece = group.NextToken(',', false);
    }
}

} // namespace

void ParseString::ParsePointList(List& out)
{
    for (String group = FirstEnclosed('(', ')', false); !group.IsNull();
         group = NextEnclosed('(', ')', false))
    {
        float v[2];
        GroupNumbers(group, v, 2);
        // List stores untyped pointers and does not delete them, so whoever owns the list must
        // delete each one as a Point.
        out.Add(new Point(v[0], v[1]));
    }
}

void ParseString::ParseRectList(List& out)
{
    for (String group = FirstEnclosed('(', ')', false); !group.IsNull();
         group = NextEnclosed('(', ')', false))
    {
        float v[4];
        GroupNumbers(group, v, 4);
        out.Add(new Rect(v[0], v[1], v[2], v[3]));
    }
}

void ParseString::ParseCharList(List& out)
{
    for (String token = FirstToken(',', false); !token.IsNull(); token = NextToken(',', false))
    {
        token.TrimLeft();
        char q = token.CharAt(0);
        char value = 0;
        // The token's first character serves as its own quote mark, so either kind of quote works,
        // and a quoted comma survives the split above. A blank token still adds a NUL, keeping
        // positions aligned.
        if (q != 0)
            value = token.FirstEnclosed(q, q, false).CharAt(0);
        out.Add(new char(value));
    }
}

void ParseString::ParseIntList(List& out)
{
    for (String token = FirstToken(',', false); !token.IsNull(); token = NextToken(',', false))
    {
        token.TrimLeft();
        out.Add(new int(ToInt(token.c_str())));
    }
}

void ParseString::AppendTag(const String& tag, const String& value)
{
    AppendChar('<');
    AppendString(tag);
    AppendChar('>');
    AppendString(value);
    Append("</");
    AppendString(tag);
    AppendChar('>');
}

void ParseString::UrlEscape()
{
    static const char kEscaped[] = "$&+,/:;=?@ \"<>#%{}|\\^~[]`";
    static const char kHex[] = "0123456789abcdef";
    int length = Length();
    // Built in one block: the report text can be long and String grows by exact reallocation.
    std::string result;
    result.reserve(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
    {
        char ch = CharAt(i);
        // strchr also matches the terminator, hence the test for 0. A space becomes %20; since '%'
        // is itself escaped, a second call would turn that into %2520.
        if (ch != 0 && std::strchr(kEscaped, ch) != nullptr)
        {
            unsigned char u = static_cast<unsigned char>(ch);
            result.push_back('%');
            result.push_back(kHex[u >> 4]);
            result.push_back(kHex[u & 15]);
        }
        else
        {
            result.push_back(ch);
        }
    }
    AssignN(result.c_str(), static_cast<int>(result.size()));
}

String ParseString::FormatXmlLines() const
{
    String lines = "";
    XmlReader reader;
    reader.OpenString(c_str());
    XmlElement element;
    // The end is tested after each read, so the element that carries mEnd is not written.
    for (reader.NextElement(element); !element.mEnd; reader.NextElement(element))
    {
        lines.AppendChar('<');
        lines.AppendString(element.mName);
        lines.AppendChar('>');
        lines.AppendString(element.mContent);
        lines.Append("</");
        lines.AppendString(element.mName);
        lines.AppendChar('>');
        lines.AppendCRLF();
    }
    return lines;
}

int ParseString::ToInt(const char* text)
{
    if (text == nullptr)
        return 0;
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        // Once past 2^31 further digits are skipped, which keeps the value far inside long long;
        // the clamps below then settle the result. The + 1 covers the magnitude of INT_MIN.
        if (value <= static_cast<long long>(INT_MAX) + 1)
            value = value * 10 + (*p - '0');
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

float ParseString::ToFloat(const char* text)
{
    if (text == nullptr)
        return 0.0f;
    // Trailing text is ignored and text with no number gives 0.
    return std::strtof(text, nullptr);
}
