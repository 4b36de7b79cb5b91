// Bitmap fonts in the engine's two forms: a folder with "font.description" and glyph sheets, or a
// "%s.txt" description cutting glyphs from one sheet. Sheets are white ink, coverage in alpha.
#pragma once

#include "tools/assetgen/OutputTree.h"

#include "tools/assetgen/Picture.h"

#include <string>
#include <utility>
#include <vector>

namespace assetgen
{

class FontMaker
{
public:
    // sheets, when given, receives every glyph sheet with its file name, for the contact sheet.
    static bool WriteAll(OutputTree& tree, std::vector<std::pair<std::string, Picture>>* sheets = nullptr);
};

} // namespace assetgen
