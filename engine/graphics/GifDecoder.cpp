/*
 * Decodes the first picture of a GIF held in memory into 32-bit pixels. Decode checks the header,
 * reads the global colours and walks the blocks up to an image; DecodeImage reads that image's
 * description and pulls one colour index per pixel out of LzwDecoder, which fetches data blocks as
 * it needs bits. They share one ByteReader that only moves forward, so each step must consume
 * exactly its own bytes, in file order. Compressed data that ends early still gives a picture.
 */
#include "engine/graphics/GifDecoder.h"

#include "engine/DebugLog.h"
#include "engine/graphics/Image.h"

#include <cstring>
#include <memory>

namespace
{

// A bounds-checked cursor over bytes it does not own. mPosition never passes mSize, so mSize -
// mPosition cannot wrap.
class ByteReader
{
public:
    ByteReader(const uint8_t* data, size_t size) : mData(data), mSize(size) {}

    // -1 at the end.
    int Byte() { return mPosition < mSize ? mData[mPosition++] : -1; }
    bool Read(uint8_t* out, size_t n)
    {
        // Compares with what is left instead of adding n to the position, which could overflow. A
        // failed read uses up the rest, so later reads fail too.
        if (n > mSize - mPosition)
        {
            mPosition = mSize;
            return false;
        }
        std::memcpy(out, mData + mPosition, n);
        mPosition += n;
        return true;
    }
    // Reads up to n bytes; returns how many there were.
    size_t ReadSome(uint8_t* out, size_t n)
    {
        size_t have = n < mSize - mPosition ? n : mSize - mPosition;
        std::memcpy(out, mData + mPosition, have);
        mPosition += have;
        return have;
    }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPosition = 0;
};

// One count byte (0 when nothing is left), then that many bytes into the buffer. Returns the bytes that
// were actually there, so a block cut short by the end of the file only yields what it holds.
int GifReadDataBlock(ByteReader& reader, uint8_t* buffer)
{
    // The end of the data (-1) and an empty block (0) look the same to the caller. A count is at
    // most 255, so a buffer of 256 bytes is enough.
    int count = reader.Byte();
    if (count <= 0)
        return 0;
    return static_cast<int>(reader.ReadSome(buffer, static_cast<size_t>(count)));
}

void SkipDataBlocks(ByteReader& reader, uint8_t* buffer)
{
    while (GifReadDataBlock(reader, buffer) > 0)
    {
    }
}

constexpr int kTableSize = 4096;
constexpr int kStackSize = 4097;

// Turns variable-width codes into colour indices. Each table entry is a prefix code plus one last
// index, so following the prefixes yields a string backwards; the stack turns it round again, and
// NextIndex pops it one index at a time.
class LzwDecoder
{
public:
    LzwDecoder(ByteReader& reader, int codeSize) : mReader(reader), mCodeSize(codeSize)
    {
        // With a code size of 8 the clear code is 256, the end code 257, the first free entry 258,
        // and codes start 9 bits wide.
        mClear = 1 << codeSize;
        mEnd = mClear + 1;
        ResetTable();
        for (int i = 0; i < mClear; ++i)
        {
            mPrefix[i] = 0;
            mSuffix[i] = static_cast<uint8_t>(i);
        }
    }

    // The next colour index, or -1 when the decoding has ended.
    int NextIndex()
    {
        if (mStackCount == 0 && !Refill())
            return -1;
        return mStack[--mStackCount];
    }

private:
    // Only the counters go back. Old entries need no wiping, because Refill refuses codes above
    // mNext and overwrites each entry before it can be followed.
    void ResetTable()
    {
        mWidth = mCodeSize + 1;
        mMask = (1 << mWidth) - 1;
        mNext = mClear + 2;
        mPrevious = -1;
    }

    bool Push(int value)
    {
        if (mStackCount >= kStackSize)
            return false;
        mStack[mStackCount++] = static_cast<uint8_t>(value);
        return true;
    }

    // Reads the next code of the current width; false at the end of the data.
    bool ReadCode(int& code)
    {
        // Codes are packed from the lowest bit up and may straddle bytes and data blocks. At most
        // 11 bits are waiting when a byte is added, so 32 bits suffice.
        while (mBitCount < mWidth)
        {
            if (mBlockPosition >= mBlockCount)
            {
                mBlockCount = GifReadDataBlock(mReader, mBlock);
                mBlockPosition = 0;
                if (mBlockCount <= 0)
                    return false;
            }
            mBits |= static_cast<uint32_t>(mBlock[mBlockPosition++]) << mBitCount;
            mBitCount += 8;
        }
        code = static_cast<int>(mBits & static_cast<uint32_t>(mMask));
        mBits >>= mWidth;
        mBitCount -= mWidth;
        return true;
    }

    // Fills the pixel stack with the string of the next code; false when the decoding ends.
    bool Refill()
    {
        for (;;)
        {
            int code = 0;
            if (!ReadCode(code))
                return false;
            if (code > mNext || code == mEnd)
                return false;
            if (code == mClear)
            {
                ResetTable();
                continue;
            }
            if (mPrevious == -1)
            {
                // Only a plain colour can start a string; a table code here has nothing to stand for.
                if (code >= mClear)
                    return false;
                mPrevious = code;
                mFirst = code;
                return Push(mSuffix[code]);
            }
            int incoming = code;
            // The code can only equal mNext here: it names the entry about to be made, which is
            // the previous string followed by its own first index. That index is pushed first so
            // that it comes out last. With code size 2, the codes 1 and 6 after a reset give 1,
            // then 1 1.
            if (code >= mNext)
            {
                if (!Push(mFirst))
                    return false;
                code = mPrevious;
            }
            while (code >= mClear)
            {
                if (!Push(mSuffix[code]))
                    return false;
                code = mPrefix[code];
            }
            mFirst = mSuffix[code];
            if (mNext >= kTableSize)
                return false;
            if (!Push(mFirst))
                return false;
            mPrefix[mNext] = static_cast<uint16_t>(mPrevious);
            mSuffix[mNext] = static_cast<uint8_t>(mFirst);
            ++mNext;
            // The table has reached the next power of two, so codes get one bit wider: at mNext 8
            // the width goes from 3 to 4 and the mask from 7 to 15. It stops at 12 bits.
            if ((mNext & mMask) == 0 && mNext < kTableSize)
            {
                ++mWidth;
                mMask += mNext;
            }
            // The code as it was read; code itself has been followed down to a plain colour by
            // now.
            mPrevious = incoming;
            return true;
        }
    }

    ByteReader& mReader;
    int mCodeSize;
    int mClear = 0;
    int mEnd = 0;
    int mNext = 0;
    int mWidth = 0;
    int mMask = 0;
    int mPrevious = -1;
    int mFirst = 0;
    uint16_t mPrefix[kTableSize] = {};
    uint8_t mSuffix[kTableSize] = {};
    uint8_t mStack[kStackSize] = {};
    int mStackCount = 0;
    uint8_t mBlock[256] = {};
    int mBlockCount = 0;
    int mBlockPosition = 0;
    uint32_t mBits = 0;
    int mBitCount = 0;
};

// Reads 2^((packed & 7) + 1) entries into colours (256 entries, the rest left as they are).
bool ReadColorTable(ByteReader& reader, int packed, uint32_t* colours)
{
    // A packed value of 0 in the low bits means 2 entries, 7 means 256, so the count never exceeds
    // the buffer.
    int count = 2 << (packed & 7);
    uint8_t rgb[256 * 3];
    if (!reader.Read(rgb, static_cast<size_t>(count) * 3))
        return false;
    for (int i = 0; i < count; ++i)
        colours[i] = 0xFF000000u | static_cast<uint32_t>(rgb[i * 3]) << 16 |
                     static_cast<uint32_t>(rgb[i * 3 + 1]) << 8 | rgb[i * 3 + 2];
    return true;
}

bool DecodeImage(ByteReader& reader, const uint32_t* globalColours, int transparent, Image& out)
{
    uint8_t descriptor[9];
    if (!reader.Read(descriptor, sizeof descriptor))
        return false;
    int width = descriptor[4] | descriptor[5] << 8;
    int height = descriptor[6] | descriptor[7] << 8;
    int packed = descriptor[8];

    uint32_t colours[256];
    if (packed & 0x80)
    {
        // A local table may be shorter than 256 entries; the zeros make indices beyond it
        // transparent black.
        std::memset(colours, 0, sizeof colours);
        if (!ReadColorTable(reader, packed, colours))
            return false;
    }
    else
        std::memcpy(colours, globalColours, sizeof colours);

    if (width == 0 || height == 0)
        return false;
    if (!Image::IsAllowedSize(width, height))
    {
        gDebugLog.Log("GIF picture too large, not loaded");
        return false;
    }
    int codeSize = reader.Byte();
    if (codeSize < 2 || codeSize > 8)
    {
        gDebugLog.Log("GIF picture with a bad code size %d, not loaded", codeSize);
        return false;
    }

    // The trailing parentheses zero the pixels, so rows the data does not reach stay transparent.
    // The size has been checked before this allocation.
    std::unique_ptr<uint32_t[]> pixels(new uint32_t[static_cast<size_t>(width) * height]());
    auto lzw = std::make_unique<LzwDecoder>(reader, codeSize);
    bool interlaced = (packed & 0x40) != 0;
    // Interlaced rows come in four passes. For a height of 10 the order is 0, 8, then 4, then 2,
    // 6, then 1, 3, 5, 7, 9.
    static const int kPassStart[4] = {0, 4, 2, 1};
    static const int kPassStep[4] = {8, 8, 4, 2};
    int pass = 0;
    int row = 0;
    bool ended = false;
    for (int line = 0; line < height && !ended; ++line)
    {
        uint32_t* out = pixels.get() + static_cast<size_t>(row) * width;
        for (int x = 0; x < width; ++x)
        {
            int index = lzw->NextIndex();
            if (index < 0)
            {
                ended = true;
                break;
            }
            out[x] = index == transparent ? 0 : colours[index];
        }
        if (!interlaced)
            ++row;
        else
        {
            row += kPassStep[pass];
            // A loop, because a low picture can skip whole passes: with a height of 2, row 8
            // becomes 4, then 2, then 1.
            while (row >= height && pass < 3)
            {
                ++pass;
                row = kPassStart[pass];
            }
        }
    }
    out.Adopt(pixels.release(), width, height);
    return true;
}

} // namespace

bool GifDecoder::Decode(const uint8_t* data, size_t size, Image& out)
{
    out.Free();
    if (data == nullptr)
        return false;
    ByteReader reader(data, size);
    uint8_t header[13];
    if (!reader.Read(header, sizeof header))
        return false;
    // Five characters are compared, so the letter after the number is not checked.
    if (std::memcmp(header, "GIF87", 5) != 0 && std::memcmp(header, "GIF89", 5) != 0)
        return false;

    uint32_t globalColours[256] = {};
    int screenPacked = header[10];
    if ((screenPacked & 0x80) && !ReadColorTable(reader, screenPacked, globalColours))
        return false;

    // -1 equals no colour index, so without a transparent colour no pixel is cleared.
    int transparent = -1;
    uint8_t block[256];
    for (;;)
    {
        int introducer = reader.Byte();
        if (introducer < 0 || introducer == ';')
            return false;
        if (introducer == '!')
        {
            int label = reader.Byte();
            if (label < 0)
                return false;
            if (label == 0xF9)
            {
                int count = GifReadDataBlock(reader, block);
                if (count >= 4 && (block[0] & 1))
                    transparent = block[3];
                // An empty block has already ended the extension; skipping again would swallow the
                // data that follows it.
                if (count > 0)
                    SkipDataBlocks(reader, block);
            }
            else
                SkipDataBlocks(reader, block);
        }
        else if (introducer == ',')
            return DecodeImage(reader, globalColours, transparent, out);
    }
}
