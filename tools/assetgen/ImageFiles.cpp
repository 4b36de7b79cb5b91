/*
 * Turns a Picture's packed 32-bit pixels, alpha in the top byte and then red, green and blue, into
 * whole image files held in memory. PNG and JPEG go through libpng and libjpeg; GIF is written by
 * hand, its LZW codes passing through a bit packer that cuts them into length-prefixed blocks. No
 * state outlives a call. An empty result means that a PNG failed; the alpha picture is a new
 * Picture of the same size, which can be encoded like any other.
 */
#include "tools/assetgen/ImageFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <png.h>

namespace assetgen
{

namespace
{
void PngWrite(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
// An empty flush has to be passed: given null, libpng may fall back on its stdio flush, which
// would treat the vector as a FILE.
void PngFlush(png_structp) {}
} // namespace

std::vector<unsigned char> ImageFiles::EncodePng(const Picture& pic)
{
    std::vector<unsigned char> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info)
    {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    // The buffers are built before setjmp, so a jump back lands where they are still alive and the
    // return frees them as usual.
    std::vector<unsigned char> rows(static_cast<size_t>(pic.mWidth) * pic.mHeight * 4);
    for (int y = 0; y < pic.mHeight; ++y)
        for (int x = 0; x < pic.mWidth; ++x)
        {
            const uint32_t p = pic.At(x, y);
            unsigned char* d = &rows[(static_cast<size_t>(y) * pic.mWidth + x) * 4];
            // PNG wants red first and alpha last: 0x80FF4020 becomes the bytes FF 40 20 80.
            d[0] = static_cast<unsigned char>(p >> 16);
            d[1] = static_cast<unsigned char>(p >> 8);
            d[2] = static_cast<unsigned char>(p);
            d[3] = static_cast<unsigned char>(p >> 24);
        }
    std::vector<png_bytep> rowPtrs(static_cast<size_t>(pic.mHeight));
    for (int y = 0; y < pic.mHeight; ++y)
        rowPtrs[static_cast<size_t>(y)] = &rows[static_cast<size_t>(y) * pic.mWidth * 4];
    // libpng reports an error by jumping back here, so this must come before the writing calls;
    // whatever out holds by then is dropped.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    png_set_compression_level(png, 6);
    png_set_IHDR(png, info, static_cast<png_uint_32>(pic.mWidth), static_cast<png_uint_32>(pic.mHeight), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rowPtrs.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<unsigned char> ImageFiles::EncodeJpeg(const Picture& pic, int quality)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    // The standard handler ends the program on a fatal error, so there is no failure return here
    // as there is for PNG.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* mem = nullptr;
    unsigned long memSize = 0;
    jpeg_mem_dest(&cinfo, &mem, &memSize);
    cinfo.image_width = static_cast<JDIMENSION>(pic.mWidth);
    cinfo.image_height = static_cast<JDIMENSION>(pic.mHeight);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space and also reset the quality, so this call has to sit
    // between the two settings.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(pic.mWidth) * 3);
    while (cinfo.next_scanline < cinfo.image_height)
    {
        const int y = static_cast<int>(cinfo.next_scanline);
        for (int x = 0; x < pic.mWidth; ++x)
        {
            const uint32_t p = pic.At(x, y);
            row[static_cast<size_t>(x) * 3 + 0] = static_cast<unsigned char>(p >> 16);
            row[static_cast<size_t>(x) * 3 + 1] = static_cast<unsigned char>(p >> 8);
            row[static_cast<size_t>(x) * 3 + 2] = static_cast<unsigned char>(p);
        }
        JSAMPROW rp = row.data();
        jpeg_write_scanlines(&cinfo, &rp, 1);
    }
    jpeg_finish_compress(&cinfo);
    // mem and memSize are final only after jpeg_finish_compress. The library allocated the buffer,
    // so it is copied and then released with free.
    std::vector<unsigned char> out(mem, mem + memSize);
    jpeg_destroy_compress(&cinfo);
    std::free(mem);
    return out;
}

namespace
{
class LzwPacker
{
public:
    explicit LzwPacker(std::vector<unsigned char>& out) : mOut(out) {}
    // Codes go in low bit first. Fewer than 8 bits wait between calls, so a 12-bit code needs at
    // most 19 of the 32. For example, 256 at width 9 emits 00 and keeps one bit; 5 at width 9 then
    // emits 0B and keeps two.
    void Put(int code, int width)
    {
        mBits |= static_cast<uint32_t>(code) << mCount;
        mCount += width;
        while (mCount >= 8)
        {
            Byte(static_cast<unsigned char>(mBits & 0xFF));
            mBits >>= 8;
            mCount -= 8;
        }
    }
    void Finish()
    {
        if (mCount > 0)
            Byte(static_cast<unsigned char>(mBits & 0xFF));
        mBits = 0;
        mCount = 0;
        FlushBlock();
        mOut.push_back(0);
    }

private:
    void Byte(unsigned char b)
    {
        mBlock[mBlockLen++] = b;
        if (mBlockLen == 255)
            FlushBlock();
    }
    void FlushBlock()
    {
        // A zero length byte ends the image data, so an empty block must not be written; Finish
        // adds that terminator itself.
        if (mBlockLen == 0)
            return;
        mOut.push_back(static_cast<unsigned char>(mBlockLen));
        mOut.insert(mOut.end(), mBlock, mBlock + mBlockLen);
        mBlockLen = 0;
    }
    std::vector<unsigned char>& mOut;
    uint32_t mBits = 0;
    int mCount = 0;
    unsigned char mBlock[255] = {};
    int mBlockLen = 0;
};

void Put16(std::vector<unsigned char>& out, int v)
{
    out.push_back(static_cast<unsigned char>(v & 0xFF));
    out.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}
} // namespace

std::vector<unsigned char> ImageFiles::EncodeGif(const Picture& pic)
{
    // Palette: 216 cube colours, index 216 transparent, padded to 256.
    std::vector<unsigned char> out;
    const char sig[] = "GIF89a";
    out.insert(out.end(), sig, sig + 6);
    Put16(out, pic.mWidth);
    Put16(out, pic.mHeight);
    out.push_back(0xF7); // global table of 256 entries
    out.push_back(0);
    out.push_back(0);
    for (int i = 0; i < 256; ++i)
    {
        // Index 137 splits into 3, 4 and 5, which gives the colour 153, 204, 255.
        const int r = i < 216 ? (i / 36) * 51 : 0;
        const int g = i < 216 ? ((i / 6) % 6) * 51 : 0;
        const int b = i < 216 ? (i % 6) * 51 : 0;
        out.push_back(static_cast<unsigned char>(r));
        out.push_back(static_cast<unsigned char>(g));
        out.push_back(static_cast<unsigned char>(b));
    }
    const unsigned char gce[] = {0x21, 0xF9, 4, 0x01, 0, 0, 216, 0};
    out.insert(out.end(), gce, gce + sizeof gce);
    out.push_back(0x2C);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, pic.mWidth);
    Put16(out, pic.mHeight);
    out.push_back(0);
    out.push_back(8); // minimum code size
    // Plain LZW with a clear code whenever the table fills, so codes never outgrow 12 bits.
    LzwPacker packer(out);
    const int clear = 256, end = 257;
    // Holds the code for a known string plus one more pixel, or -1. Three pixels of index 7 come
    // out as 256, 7, 258, 257.
    std::vector<int> table(4096 * 256, -1);
    int next = end + 1, width = 9;
    packer.Put(clear, width);
    int prefix = -1;
    for (int y = 0; y < pic.mHeight; ++y)
        for (int x = 0; x < pic.mWidth; ++x)
        {
            const uint32_t p = pic.At(x, y);
            int index = 216;
            if ((p >> 24) >= 128)
            {
                // Masks off the higher channels, then rounds to the nearest of six levels: 153,
                // 204, 255 gives 3, 4, 5 and so index 137.
                auto q = [](uint32_t v) { return static_cast<int>((v & 0xFF) * 5 + 127) / 255; };
                index = q(p >> 16) * 36 + q(p >> 8) * 6 + q(p);
            }
            if (prefix < 0)
            {
                prefix = index;
                continue;
            }
            const int found = table[static_cast<size_t>(prefix) * 256 + index];
            if (found >= 0)
            {
                prefix = found;
                continue;
            }
            packer.Put(prefix, width);
            if (next < 4096)
            {
                table[static_cast<size_t>(prefix) * 256 + index] = next++;
                // The decoder adds each entry one code later, so the width grows once code 512 is
                // assigned, not 511.
                if (next > (1 << width) && width < 12)
                    ++width;
            }
            else
            {
                packer.Put(clear, width);
                std::fill(table.begin(), table.end(), -1);
                next = end + 1;
                width = 9;
            }
            prefix = index;
        }
    // The last run is still pending here; a picture without pixels has none.
    if (prefix >= 0)
        packer.Put(prefix, width);
    packer.Put(end, width);
    packer.Finish();
    out.push_back(0x3B);
    return out;
}

Picture ImageFiles::AlphaCompanion(const Picture& pic)
{
    Picture out(pic.mWidth, pic.mHeight);
    for (size_t i = 0; i < pic.mPixels.size(); ++i)
    {
        const uint32_t a = pic.mPixels[i] >> 24;
        // 0x40123456 becomes 0xFF404040.
        out.mPixels[i] = 0xFF000000u | (a << 16) | (a << 8) | a;
    }
    return out;
}

} // namespace assetgen
