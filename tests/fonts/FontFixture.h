// A tiny font written by the test in both forms over one 16x5 sheet: 'a' a full 3x5 block, 'b' a single
// half-covered pixel in its cell's last column and row, '-' a bar across row 2, and the space.
// Advances: a 4, b 5, '-' 3, space 2; 'b' is offset by (1, 2).
#pragma once

#include "images/PictureFiles.h"
#include "platform/MessageBox.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace fonts_test
{

// The binary description's glyph record.
struct Record
{
    uint8_t c;
    int32_t sheet;
    float x, y, w, h;
    int32_t advance, offsetX, offsetY;
};

std::vector<uint8_t> Description(int32_t sheets, const std::vector<Record>& records);
std::vector<Record> GoodRecords();
std::string GoodText();
pictures::Bytes SheetPng();

class FontFiles : public testing::Test
{
protected:
    void SetUp() override;
    void WriteBinary(const std::vector<uint8_t>& description);
    void WriteText(const std::string& text);

    // Game names of the two forms.
    static constexpr const char* kBinary = "Fonts\\bin";
    static constexpr const char* kText = "Fonts\\txt";

    testing_support::TempFolder mFolder;
    plat::MessageBoxRecorder mBoxes;
};

} // namespace fonts_test
