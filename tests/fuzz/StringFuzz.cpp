// Outside text through the tokenizer, the trims and the text tests. The first byte picks the delimiter.
#include "engine/base/String.h"
#include "tests/fuzz/FuzzInput.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{

// Passes only if the walk ends: a string of length n may yield at most n + 2 tokens, and one more
// aborts. For "a,b" the limit starts at 5, so a sixth token brings it to -1.
void Drain(String& s, char delim, bool include)
{
    int limit = s.Length() + 2;
    for (String t = s.FirstToken(delim, include); !t.IsNull(); t = s.NextToken(delim, include))
    {
        if (--limit < 0)
            std::abort();
    }
}

void DrainEnclosed(String& s, char open, char close, bool include)
{
    int limit = s.Length() + 2;
    for (String t = s.FirstEnclosed(open, close, include); !t.IsNull();
         t = s.NextEnclosed(open, close, include))
    {
        if (--limit < 0)
            std::abort();
    }
}

} // namespace

int FuzzInput(const uint8_t* data, size_t size)
{
    // Without this, data[0] would be read from empty input and size - 1 would wrap around.
    if (size == 0)
        return 0;
    char delim = static_cast<char>(data[0]);
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    // Built from a C string, so the text ends at the first NUL and can be shorter than size - 1.
    String text(bytes.c_str());

    String tokens = text;
    Drain(tokens, delim, false);
    Drain(tokens, delim, true);
    Drain(tokens, 0, false);
    DrainEnclosed(tokens, '(', ')', false);
    DrainEnclosed(tokens, '(', ')', true);
    DrainEnclosed(tokens, delim, delim, false);
    // The closing character is also the text's first byte.
    if (size > 1)
        DrainEnclosed(tokens, delim, static_cast<char>(data[1]), true);

    String left = text;
    left.TrimLeft();
    String right = text;
    right.TrimRight();
    // Trimming may shorten the text or leave it alone, never lengthen it.
    if (left.Length() > text.Length() || right.Length() > text.Length())
        std::abort();

    (void)text.ToBool();
    (void)text.IsNumeric();
    (void)text.Find(left.c_str());
    (void)text.FindChar(delim);

    String edited = text;
    edited.RemoveChars(right.c_str());
    edited.Replace(left.c_str(), right.c_str());
    // From here the delimiter's character code doubles as a number, so arguments can be out of
    // range: with ',' (44) and size 10, Mid gets 44 and -34.
    edited.Delete(delim, static_cast<int>(size));
    edited.Insert(text.c_str(), delim);
    String mid = edited.Mid(delim, static_cast<int>(size) - delim);
    mid.ToUpper();
    mid.ToLower();
    return 0;
}
