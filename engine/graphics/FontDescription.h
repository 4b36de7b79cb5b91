// The two description forms of a bitmap font, read from untrusted bytes: the binary "font.description"
// (sheet count, glyph count, 33-byte glyph records) and the statements of the text form. Parsing checks
// counts and numbers; checks against the sheets' sizes are the font's.
#pragma once

#include "engine/base/Point.h"
#include "engine/base/Rect.h"
#include "engine/base/String.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class IOBuffer;

struct FontGlyphRecord
{
    uint8_t mCharacter = 0;
    int32_t mSheet = 0;
    float mX = 0.0f;
    float mY = 0.0f;
    float mWidth = 0.0f;
    float mHeight = 0.0f;
    int32_t mAdvance = 0;
    int32_t mOffsetX = 0;
    int32_t mOffsetY = 0;
};

class FontDescription
{
public:
    // Binary form. False, with mError set, when the counts disagree with the data or a record holds a
    // sheet index outside the sheets or a position or size that is not a finite non-negative number.
    bool ParseBinary(const uint8_t* data, size_t size);
    // Text form, statement by statement; unknown statements and list kinds are skipped. False, with
    // mError set, when a list is shorter than the character list or a cell is negative, not finite or
    // too large to cut.
    bool ParseText(IOBuffer& buffer);

    static constexpr int kMaxSheets = 64;
    static constexpr float kMaxCell = 1024.0f;
    static constexpr int kRecordSize = 33;

    // Binary form.
    int32_t mSheetCount = 0;
    std::vector<FontGlyphRecord> mRecords;

    // Text form: the four lists read at one index, the sheet names in statement order (each replaces the
    // one before) and the single advances set by "LayerSetCharWidths".
    struct CharWidth
    {
        uint8_t mCharacter = 0;
        int mWidth = 0;
    };
    std::vector<uint8_t> mChars;
    std::vector<int> mWidths;
    std::vector<Rect> mRects;
    std::vector<Point> mOffsets;
    std::vector<String> mSheetNames;
    std::vector<CharWidth> mCharWidths;

    String mError;
};
