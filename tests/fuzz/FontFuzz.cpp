// Bytes as a font description, in both forms: the binary form over a small sheet in memory and the text
// form's statements cutting glyphs from it. Nothing may read or write outside the pictures, and a font
// built from whatever survived must measure, wrap and draw into a canvas.
#include "engine/files/IOBuffer.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/FontDescription.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/ImageCanvas.h"
#include "tests/fuzz/FuzzInput.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{

Image* Sheet()
{
    Image* sheet = new Image();
    sheet->Create(32, 16);
    for (int i = 0; i < 32 * 16; ++i)
        sheet->mPixels[i] = static_cast<uint32_t>(i * 2654435761u);
    return sheet;
}

void Exercise(const Font& font, const uint8_t* data, size_t size)
{
    String text;
    text.AssignN(reinterpret_cast<const char*>(data), static_cast<int>(size < 64 ? size : 64));
    font.GetTextWidth(text);
    font.GetTextSize(text);
    String wrapped = font.WrapText(text, static_cast<float>(size % 40));
    if (wrapped.IsNull())
        std::abort();
    ImageCanvas canvas;
    canvas.CreateFromText(text, font, static_cast<int>(size % 5), (size & 1) != 0);
    ImageCanvas fixed;
    fixed.Create(16, 16);
    fixed.DrawText(wrapped, font, -3, 2, Color(1, 0.5f, 0.5f, 0.5f));
}

} // namespace

int FuzzInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 14))
        return 0;

    FontDescription binary;
    if (binary.ParseBinary(data, size))
    {
        std::vector<Image*> sheets;
        for (int i = 0; i < binary.mSheetCount; ++i)
            sheets.push_back(i % 2 == 0 ? Sheet() : new Image());
        Font font;
        font.mLoaded = true;
        font.BuildBinary(binary, sheets);
        Exercise(font, data, size);
    }

    IOBuffer buffer;
    buffer.SetData(data, static_cast<int>(size));
    FontDescription text;
    if (text.ParseText(buffer))
    {
        Image* sheet = Sheet();
        Font font;
        font.mLoaded = true;
        font.BuildText(text, *sheet);
        delete sheet;
        Exercise(font, data, size);
    }
    return 0;
}
