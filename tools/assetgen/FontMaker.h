// Bitmap fonts in the engine's two forms: a folder with "font.description" and glyph sheets, or a
// "%s.txt" description cutting glyphs from one sheet. Sheets are white ink, coverage in alpha.
#pragma once

#include "tools/assetgen/OutputTree.h"

#include <string>

namespace assetgen
{

class FontMaker
{
public:
    static bool WriteAll(OutputTree& tree);
};

} // namespace assetgen
