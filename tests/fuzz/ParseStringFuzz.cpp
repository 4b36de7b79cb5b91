// Bytes as text for the tokenizer (first byte: the delimiter), the list parsers, the URL escape and the
// XML line view.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/List.h"
#include "engine/base/ParseString.h"
#include "engine/base/Point.h"
#include "engine/base/Rect.h"
#include "tests/fuzz/FuzzInput.h"

namespace
{

// The list hands back items only as the type asked for, so T must be the type the parser
// allocated, or the delete is wrong.
template <class T> void Drain(List& list)
{
    for (int i = 0; i < list.mCount; ++i)
        delete list.Get<T>(i);
    // Drops the pointers just deleted, since the caller fills the same list again with items of
    // another type.
    list.Clear();
}

} // namespace

int FuzzInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    char delim = static_cast<char>(data[0]);
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    // Only a pointer is passed, so the text ends at the first NUL: input bytes "," "a" NUL "b"
    // give delimiter ',' and text "a".
    ParseString text(bytes.c_str());

    for (int keep = 0; keep < 2; ++keep)
        for (String t = text.FirstToken(delim, keep); !t.IsNull(); t = text.NextToken(delim, keep))
            (void)t.Length();

    List list;
    ParseString(text).ParsePointList(list);
    Drain<Point>(list);
    ParseString(text).ParseRectList(list);
    Drain<Rect>(list);
    ParseString(text).ParseCharList(list);
    Drain<char>(list);
    ParseString(text).ParseIntList(list);
    Drain<int>(list);

    (void)text.FormatXmlLines().Length();
    ParseString escaped(text);
    escaped.UrlEscape();
    (void)escaped.Length();
    return 0;
}
