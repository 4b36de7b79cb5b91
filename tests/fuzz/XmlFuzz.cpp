// Bytes as an XML source, read both ways (as a file: NUL bytes are data; as a text: it ends at a NUL),
// with the children of every element and all attributes picked apart.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/files/XmlReader.h"
#include "tests/fuzz/FuzzInput.h"

namespace
{

void ReadAll(XmlReader& reader, int depth)
{
    XmlElement e;
    for (reader.NextElement(e); !e.mEnd; reader.NextElement(e))
    {
        int count = e.CountAttributes();
        for (int i = -1; i <= count; ++i)
            (void)e.GetAttribute(i).mContent.Length();
        if (depth < 4)
        {
            XmlReader inner;
            inner.OpenString(e.mContent.c_str());
            ReadAll(inner, depth + 1);
        }
    }
}

} // namespace

int FuzzInput(const uint8_t* data, size_t size)
{
    XmlReader reader;
    reader.OpenBytes(data, size);
    ReadAll(reader, 0);

    std::string text(reinterpret_cast<const char*>(data), size);
    reader.OpenString(text.c_str());
    ReadAll(reader, 0);
    return 0;
}
