/*
 * Builds a known font as raw bytes and text, so that tests can work out each expected value by
 * hand. SetUp writes one sheet picture under two names, then a binary and a text description of
 * it, into the fixture's temporary folder. WriteBinary and WriteText each replace one description,
 * so a test can call them after SetUp to put a damaged one beside the intact sheet. GoodRecords,
 * GoodText and SheetPng describe the same cells and must change together.
 */
#include "fonts/FontFixture.h"

#include <png.h>

#include <cstring>
#include <filesystem>

namespace fonts_test
{

namespace
{

void PutInt(std::vector<uint8_t>& out, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}

void PutFloat(std::vector<uint8_t>& out, float f)
{
    // Copying the bits keeps the float's exact pattern, a NaN's too, without breaking the aliasing
    // rules.
    int32_t bits;
    std::memcpy(&bits, &f, 4);
    PutInt(out, bits);
}

} // namespace

std::vector<uint8_t> Description(int32_t sheets, const std::vector<Record>& records)
{
    std::vector<uint8_t> out;
    PutInt(out, sheets);
    PutInt(out, static_cast<int32_t>(records.size()));
    for (const Record& r : records)
    {
        // Fields go out one by one because the struct has padding after c; a written record is 33
        // bytes, so five of them and the 8-byte header make 173.
        out.push_back(r.c);
        PutInt(out, r.sheet);
        PutFloat(out, r.x);
        PutFloat(out, r.y);
        PutFloat(out, r.w);
        PutFloat(out, r.h);
        PutInt(out, r.advance);
        PutInt(out, r.offsetX);
        PutInt(out, r.offsetY);
    }
    return out;
}

std::vector<Record> GoodRecords()
{
    // Sizes are one less than the cells: the loader adds one. The second 'a' must lose.
    return {{'a', 0, 0, 0, 2, 4, 4, 0, 0},
            {'b', 0, 4, 0, 2, 4, 5, 1, 2},
            {'-', 0, 8, 0, 2, 4, 3, 0, 0},
            {' ', 0, 12, 0, 1, 4, 2, 0, 0},
            {'a', 0, 0, 0, 2, 4, 99, 7, 7}};
}

std::string GoodText()
{
    // The lists match by position, and cells have their full size here: 3 by 5 where the binary
    // record holds 2 and 4.
    return "Define CharList Chars ('a','b','-',' ');\r\n"
           "Define WidthList Widths (4,5,3,2);\r\n"
           "Define RectList Rects ((0,0,3,5),(4,0,3,5),(8,0,3,5),(12,0,2,5));\r\n"
           "Define OffsetList Offsets ((0,0),(1,2),(0,0),(0,0));\r\n"
           "LayerSetImage Main 'txt_sheet';\r\n";
}

pictures::Bytes SheetPng()
{
    pictures::PngDesc d;
    d.width = 16;
    d.height = 5;
    d.colorType = PNG_COLOR_TYPE_RGBA;
    d.rows.assign(5, pictures::Bytes(16 * 4, 0));
    auto set = [&](int x, int y, uint8_t r, uint8_t a)
    {
        uint8_t* p = &d.rows[static_cast<size_t>(y)][static_cast<size_t>(x) * 4];
        p[0] = r;
        p[1] = 40;
        p[2] = 60;
        p[3] = a;
    };
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x)
            set(x, y, 255, 255);
    set(6, 4, 200, 128);
    for (int x = 8; x < 11; ++x)
        set(x, 2, 255, 255);
    return pictures::EncodePng(d);
}

void FontFiles::SetUp()
{
    // This also makes the parent Fonts, where the text form's two files go.
    std::filesystem::create_directories(mFolder.Real("Fonts/bin"));
    pictures::WriteFile(mFolder.Real("Fonts/bin/data0.png"), SheetPng());
    pictures::WriteFile(mFolder.Real("Fonts/txt_sheet.png"), SheetPng());
    WriteBinary(Description(1, GoodRecords()));
    WriteText(GoodText());
}

void FontFiles::WriteBinary(const std::vector<uint8_t>& description)
{
    pictures::WriteFile(mFolder.Real("Fonts/bin/font.description"), description);
}

void FontFiles::WriteText(const std::string& text)
{
    mFolder.WriteText("Fonts/txt.txt", text);
}

} // namespace fonts_test
