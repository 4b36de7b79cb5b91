/*
 * Cuts a private copy of a source into elements, each with a name, raw attribute text and raw
 * content. The Open methods close the old source, then Adopt copies the new one and sets the
 * pointers along which NextChar moves. NextElement skips to a '<', collects the opening tag and
 * gathers content up to the matching closing tag, learning from mAtEnd that the source ran out.
 * Attributes stay one text until CountAttributes or GetAttribute splits it, anew at each call.
 */
#include "engine/files/XmlReader.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/DebugLog.h"
#include "platform/Files.h"

namespace
{

// Bytes kept in a name, attribute text or content: NUL would cut a String short, so it goes too.
bool IsDropped(char ch)
{
    // Tabs and line ends lie below 0x20, so content words parted only by a line end are joined.
    unsigned char u = static_cast<unsigned char>(ch);
    return u < 0x20 || u >= 0x80;
}

bool EqualsNoCase(const char* a, size_t aLength, const char* b, size_t bLength)
{
    if (aLength != bLength)
        return false;
    for (size_t i = 0; i < aLength; ++i)
    {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// Takes the collected bytes, terminated so the String never looks past them.
void AssignBytes(String& to, std::vector<char>& bytes)
{
    // The NUL stays in the caller's vector but not in the count, and it gives data() a real
    // address even when nothing was collected.
    bytes.push_back(0);
    to.AssignN(bytes.data(), static_cast<int>(bytes.size() - 1));
}

// The attribute text split at blanks outside quotes; runs of blanks are one separator.
std::vector<String> SplitAttributes(const String& text)
{
    std::vector<String> pieces;
    const char* s = text.c_str();
    int length = text.Length();
    bool inDouble = false, inSingle = false;
    int start = -1;
    // The loop takes one step past the end, where a made-up separator closes the last piece even
    // inside an open quote. For a="1 2" b=3 the pieces start at 0 and 8, as the blank at 4 is
    // quoted.
    for (int i = 0; i <= length; ++i)
    {
        char ch = i < length ? s[i] : ' ';
        if (ch == '"' && !inSingle)
            inDouble = !inDouble;
        else if (ch == '\'' && !inDouble)
            inSingle = !inSingle;
        bool separator = ch == ' ' && !inDouble && !inSingle;
        if (i == length)
            separator = true;
        if (separator)
        {
            if (start >= 0)
            {
                String piece;
                piece.AssignN(s + start, i - start);
                pieces.push_back(piece);
                start = -1;
            }
        }
        else if (start < 0)
        {
            start = i;
        }
    }
    return pieces;
}

} // namespace

int XmlElement::CountAttributes() const
{
    return static_cast<int>(SplitAttributes(mAttributes).size());
}

XmlElement XmlElement::GetAttribute(int index) const
{
    XmlElement result;
    std::vector<String> pieces = SplitAttributes(mAttributes);
    if (index < 0 || index >= static_cast<int>(pieces.size()))
        return result;
    const String& piece = pieces[static_cast<size_t>(index)];
    int eq = piece.FindChar('=');
    if (eq < 0)
    {
        result.mName = piece;
    }
    else
    {
        result.mName.AssignN(piece.c_str(), eq);
        const char* value = piece.c_str() + eq + 1;
        int valueLength = piece.Length() - eq - 1;
        // The length test keeps a lone quote from serving as both opening and closing one, which
        // would give a length of -1. For k="ab", eq is 1, valueLength is 4 and the 2 characters
        // between the quotes are kept.
        if (valueLength >= 2 && (value[0] == '"' || value[0] == '\'') && value[valueLength - 1] == value[0])
            result.mContent.AssignN(value + 1, valueLength - 2);
        else
            result.mContent.AssignN(value, valueLength);
    }
    result.mEnd = false;
    return result;
}

XmlReader::~XmlReader()
{
    Close();
}

void XmlReader::Close()
{
    delete[] mTextCopy;
    mTextCopy = nullptr;
    mTextPos = nullptr;
    mTextEnd = nullptr;
    mFromFile = false;
    mAtEnd = true;
    mUnclosed = false;
}

void XmlReader::Adopt(const char* data, size_t size, bool fromFile)
{
    // The previous pointer is overwritten without being freed, so callers must Close first.
    mTextCopy = new char[size + 1];
    if (size > 0)
        std::memcpy(mTextCopy, data, size);
    mTextCopy[size] = 0;
    mTextPos = mTextCopy;
    mTextEnd = mTextCopy + size;
    mFromFile = fromFile;
    mAtEnd = size == 0;
}

void XmlReader::OpenFile(const String& path)
{
    Close();
    std::vector<uint8_t> bytes;
    plat::ReadFailure failure = plat::ReadFailure::None;
    if (!plat::ReadWholeFile(path.c_str(), bytes, kMaxFileSize, &failure))
    {
        if (failure == plat::ReadFailure::TooLarge)
            gDebugLog.Log("%s is too large to be read", path.c_str());
        return;
    }
    OpenBytes(bytes.data(), bytes.size());
}

void XmlReader::OpenBytes(const void* data, size_t size)
{
    // The old copy is freed before the new one is taken, so data must not point into this reader's
    // own text.
    Close();
    if (data == nullptr)
        size = 0;
    Adopt(static_cast<const char*>(data), size, true);
}

void XmlReader::OpenString(const char* text)
{
    Close();
    // Null leaves the reader closed, with mTextCopy null; OpenBytes instead turns null into an
    // empty source with a copy of its own.
    if (text == nullptr)
        return;
    Adopt(text, std::strlen(text), false);
}

char XmlReader::NextChar()
{
    if (mAtEnd || mTextPos == nullptr || mTextPos >= mTextEnd)
    {
        mAtEnd = true;
        return 0;
    }
    return *mTextPos++;
}

void XmlReader::NextElement(XmlElement& out)
{
    // The fresh element has mEnd set, so each early return below reports that there is none.
    out = XmlElement();
    // NextChar sets mAtEnd only when it runs out; a NUL byte of a file is data.
    char ch = 0;
    do
    {
        ch = NextChar();
        if (mAtEnd)
            return;
    } while (ch != '<');

    // The opening tag.
    // Collected in vectors: String grows by exact reallocation, which is quadratic for long tags.
    std::vector<char> name;
    std::vector<char> attributes;
    bool inName = true;
    for (;;)
    {
        ch = NextChar();
        if (mAtEnd)
        {
            mUnclosed = true;
            return;
        }
        // Quotes are not looked at here: a '>' inside an attribute value ends the tag too.
        if (ch == '>')
            break;
        if (ch == 0)
            continue;
        if (inName)
        {
            // Only a blank ends the name; a tab or line end becomes part of it.
            if (ch == ' ')
                inName = false;
            else
                name.push_back(ch);
        }
        else if (ch != ' ' || !attributes.empty())
        {
            attributes.push_back(ch);
        }
    }

    // The content, up to the closing tag.
    std::string closing = "/";
    closing.append(name.data(), name.size());
    std::vector<char> content;
    content.reserve(1024);
    std::vector<char> tag;
    bool collecting = false;
    size_t tagStart = 0;
    bool tagTooLong = false;
    for (;;)
    {
        ch = NextChar();
        if (mAtEnd)
        {
            // A missing closing tag still delivers the element with the content gathered so far,
            // whereas an opening tag cut short delivers none.
            mUnclosed = true;
            break;
        }
        if (ch == '<')
        {
            collecting = true;
            tag.clear();
            tagTooLong = false;
            // Tag bytes go into content as well, since only the '>' shows whether they close the
            // element; this is the length to cut back to. For <a>hi</a> content holds hi</a when
            // the tag matches, tagStart is 2 and hi remains.
            tagStart = content.size();
        }
        else if (ch == '>' && collecting)
        {
            collecting = false;
            // Depth is not counted, so in <a><a>x</a></a> the first closing tag ends the outer
            // element.
            if (!tagTooLong && EqualsNoCase(tag.data(), tag.size(), closing.data(), closing.size()))
            {
                content.resize(tagStart);
                break;
            }
        }
        else if (collecting)
        {
            // The limit includes the slash, so a closing tag is recognised for names of up to 254
            // characters.
            if (tag.size() < static_cast<size_t>(kMaxClosingTag))
                tag.push_back(ch);
            else
                tagTooLong = true;
        }
        if (!IsDropped(ch))
            content.push_back(ch);
    }

    AssignBytes(out.mName, name);
    if (!attributes.empty())
        AssignBytes(out.mAttributes, attributes);
    AssignBytes(out.mContent, content);
    out.mEnd = false;
}
