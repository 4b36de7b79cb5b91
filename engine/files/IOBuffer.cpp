/*
 * Holds a heap block with its size and one position that reads and writes share. Writes go through
 * PutBytes, which has Reserve make room and then overwrites at the position; typed reads ask
 * CanRead first and move the position on. A buffer that was just filled by the Put methods
 * therefore needs Rewind before it is read back. The free functions at the end create and delete
 * folders.
 */
#include "engine/files/IOBuffer.h"

#include "platform/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

IOBuffer::IOBuffer() = default;

IOBuffer::~IOBuffer()
{
    Clear();
}

void IOBuffer::Clear()
{
    delete[] mData;
    mData = nullptr;
    mSize = 0;
    mPosition = 0;
    mFailed = false;
}

bool IOBuffer::LoadFile(const char* path, size_t limit, plat::ReadFailure* failure, int* error)
{
    // Emptied first, so that each failing return below leaves no old content behind.
    Clear();
    plat::ReadFailure dummyFailure = plat::ReadFailure::None;
    int dummyError = 0;
    plat::ReadFailure& why = failure != nullptr ? *failure : dummyFailure;
    int& code = error != nullptr ? *error : dummyError;
    why = plat::ReadFailure::None;
    code = 0;
    if (path == nullptr)
    {
        why = plat::ReadFailure::Missing;
        code = EINVAL;
        return false;
    }
    std::vector<uint8_t> bytes;
    // The content is counted in an int.
    const size_t bound = std::min<size_t>(limit, 0x7FFFFFFF);
    // An empty file also returns false, but why then holds no failure, which lets a caller tell
    // the cases apart.
    if (!plat::ReadWholeFile(path, bytes, bound, &why, &code) || bytes.empty())
        return false;
    SetData(bytes.data(), static_cast<int>(bytes.size()));
    return true;
}

bool IOBuffer::SaveFile(const char* path, int* error) const
{
    if (path == nullptr)
    {
        if (error != nullptr)
            *error = EINVAL;
        return false;
    }
    return plat::WriteWholeFile(path, mData, static_cast<size_t>(mSize), error);
}

void IOBuffer::SetData(const void* src, int n)
{
    // The old block is freed before src is copied, so src must not point into this buffer.
    Clear();
    if (src == nullptr || n <= 0)
        return;
    mData = new uint8_t[n];
    std::memcpy(mData, src, static_cast<size_t>(n));
    mSize = n;
}

void IOBuffer::Rewind()
{
    mPosition = 0;
    mFailed = false;
}

int IOBuffer::Remaining() const
{
    // mPosition is public and may have been set outside the data; the answer is then 0, not a
    // negative count.
    if (mPosition < 0 || mPosition >= mSize)
        return 0;
    return mSize - mPosition;
}

void IOBuffer::Reserve(int n)
{
    if (mPosition < 0)
        mPosition = 0;
    if (n < 0)
        n = 0;
    // With 10 bytes and position 8, n = 4 needs 12, so the block grows to 12; at position 4 the
    // end is 8 and nothing changes.
    if (mSize >= mPosition + n)
        return;
    // mSize grows as well, so reserved bytes count as content at once, for SaveFile and Remaining
    // too.
    int size = mPosition + n;
    uint8_t* block = new uint8_t[size];
    if (mSize > 0)
        std::memcpy(block, mData, static_cast<size_t>(mSize));
    // A position moved past the end by hand leaves a gap; keep it defined.
    std::memset(block + mSize, 0, static_cast<size_t>(size - mSize));
    delete[] mData;
    mData = block;
    mSize = size;
}

void IOBuffer::PutBytes(const void* src, int n)
{
    if (src == nullptr || n <= 0)
        return;
    // Must come before the copy: it may replace mData and it raises a negative position to 0. For
    // the same reason src must not lie in this buffer.
    Reserve(n);
    std::memcpy(mData + mPosition, src, static_cast<size_t>(n));
    mPosition += n;
}

void IOBuffer::PutByte(char b)
{
    PutBytes(&b, 1);
}

void IOBuffer::PutInt(int v)
{
    // Shifting an unsigned value gives the same bytes on every machine: 258 is stored as 2, 1, 0,
    // 0.
    uint32_t u = static_cast<uint32_t>(v);
    uint8_t bytes[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
                        static_cast<uint8_t>(u >> 24)};
    PutBytes(bytes, 4);
}

void IOBuffer::PutFloat(float v)
{
    uint32_t u;
    // Copies the bit pattern; a cast would convert the number and lose its fraction.
    std::memcpy(&u, &v, 4);
    PutInt(static_cast<int>(u));
}

bool IOBuffer::PutBool(bool b)
{
    PutByte(b ? 1 : 0);
    return b;
}

void IOBuffer::PutString(const char* text)
{
    if (text == nullptr)
        text = "";
    size_t length = std::strlen(text);
    // The count includes the NUL: "Bob" stores 4 and then 4 bytes, 8 in all, and "" stores 1.
    PutInt(static_cast<int>(length + 1));
    PutBytes(text, static_cast<int>(length + 1));
}

bool IOBuffer::CanRead(int n)
{
    // Subtracting avoids the overflow that mPosition + n could hit when n is a huge length taken
    // from the data.
    if (mPosition >= 0 && mPosition <= mSize && mSize - mPosition >= n)
        return true;
    // From the end, later typed reads fail too, so a caller can read a whole record and check
    // Failed() once.
    mPosition = mSize;
    mFailed = true;
    return false;
}

char IOBuffer::GetByte()
{
    if (!CanRead(1))
        return 0;
    return static_cast<char>(mData[mPosition++]);
}

bool IOBuffer::GetBool()
{
    if (!CanRead(1))
        return false;
    return mData[mPosition++] == 1;
}

int IOBuffer::GetInt()
{
    if (!CanRead(4))
        return 0;
    const uint8_t* p = mData + mPosition;
    uint32_t u = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                 (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    mPosition += 4;
    return static_cast<int>(u);
}

float IOBuffer::GetFloat()
{
    if (!CanRead(4))
        return 0.0f;
    uint32_t u = static_cast<uint32_t>(GetInt());
    float v;
    std::memcpy(&v, &u, 4);
    return v;
}

String IOBuffer::GetString()
{
    if (!CanRead(4))
        return String();
    int stated = GetInt();
    // A negative length would pass CanRead, so it is refused before that call.
    if (stated < 1 || !CanRead(stated))
    {
        mPosition = mSize;
        mFailed = true;
        return String();
    }
    const char* text = reinterpret_cast<const char*>(mData + mPosition);
    // The search stops at the stated length, so a text without a NUL cannot run on into the next
    // value.
    const void* nul = std::memchr(text, 0, static_cast<size_t>(stated));
    int length = nul != nullptr ? static_cast<int>(static_cast<const char*>(nul) - text) : stated;
    String result;
    if (nul != nullptr)
        result = text;
    else
    {
        // No NUL inside the stated length: copy exactly that much, never past it.
        std::string copy(text, static_cast<size_t>(length));
        result = copy.c_str();
    }
    // Skips the whole stated length even when a NUL ended the text earlier, so the next value is
    // read from its own start.
    mPosition += stated;
    return result;
}

void IOBuffer::GetBytes(void* dst, int n)
{
    if (dst == nullptr || n <= 0)
        return;
    // Does not use CanRead, because a short read still delivers what is left: with n = 8 and 3
    // bytes left, 3 are copied and 5 zeroed.
    int left = Remaining();
    if (left >= n)
    {
        std::memcpy(dst, mData + mPosition, static_cast<size_t>(n));
        mPosition += n;
        return;
    }
    if (left > 0)
        std::memcpy(dst, mData + mPosition, static_cast<size_t>(left));
    std::memset(static_cast<uint8_t*>(dst) + left, 0, static_cast<size_t>(n - left));
    mPosition = mSize;
    mFailed = true;
}

String IOBuffer::ReadLine()
{
    if (mPosition < 0 || mPosition >= mSize)
        return String();
    std::string line;
    while (mPosition < mSize)
    {
        char c = static_cast<char>(mData[mPosition++]);
        // In a CR LF pair the LF stays unread, and the next call drops it. Without any CR, "a\nb"
        // comes out as the single line "ab".
        if (c == '\r')
            break;
        if (c != '\n')
            line.push_back(c);
    }
    // A NUL inside a line ends its text, as it would for any C text.
    return String(line.c_str());
}

String IOBuffer::ReadStatement()
{
    if (mPosition < 0 || mPosition >= mSize)
        return String();
    std::string out;
    bool inDouble = false;
    bool inSingle = false;
    bool started = false;
    while (mPosition < mSize)
    {
        uint8_t c = mData[mPosition++];
        // Each kind of quote is plain text inside the other, so an apostrophe in a double-quoted
        // text opens nothing. The quotes themselves are kept in the result.
        if (c == '"' && !inSingle)
            inDouble = !inDouble;
        else if (c == '\'' && !inDouble)
            inSingle = !inSingle;
        else if (c == ';' && !inDouble && !inSingle)
            break;
        // Skips blanks and other unprintable bytes before the first visible character.
        if (!started)
        {
            if (c < '!' || c >= 0x80)
                continue;
            started = true;
        }
        // Outside quotes a run of blanks and tabs becomes one space; inside, each one becomes a
        // space of its own. CR and LF add nothing.
        if (c == ' ' || c == '\t')
        {
            if (inDouble || inSingle)
                out.push_back(' ');
            else if (out.empty() || out.back() != ' ')
                out.push_back(' ');
        }
        else if (c >= '!' && c <= 0x7F)
            out.push_back(static_cast<char>(c));
    }
    return String(out.c_str());
}

bool FileExists(String path)
{
    return plat::Exists(path.c_str());
}

void MakeFolders(String path)
{
    std::string text = path.c_str();
    size_t separator = text.find('\\');
    if (separator == std::string::npos)
    {
        plat::MakeFolder(text);
        return;
    }
    // Parents come first: "a\b\c.txt" makes "a", then "a\b". A leading separator is skipped, as it
    // would give an empty name.
    while (separator != std::string::npos)
    {
        if (separator > 0)
            plat::MakeFolder(text.substr(0, separator));
        separator = text.find('\\', separator + 1);
    }
}

void DeleteFolder(String path)
{
    std::string text = path.c_str();
    if (text.size() < 2 || text == "." || text == "..")
        return;
    // Catches "C:" and "C:\"; a longer path such as "C:\x" goes on.
    if (text[1] == ':' && text.size() <= 3)
        return;
    while (!text.empty() && (text.back() == '\\' || text.back() == '/'))
        text.pop_back();
    // A text made only of separators is empty by now, and a path that names a file is left alone.
    if (text.empty() || !plat::IsFolder(text))
        return;
    plat::DeleteTree(text);
}
