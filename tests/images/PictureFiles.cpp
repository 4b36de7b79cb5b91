/*
 * Encodes pixel data into complete PNG, JPEG and GIF files in memory, with WriteFile to put the
 * bytes on disk. PNG and JPEG data goes through libpng and libjpeg. EncodeGif lays out the GIF
 * blocks itself: it puts the rows in file order, LzwEncode turns them into codes, BitWriter packs
 * the codes into bytes, and PutSubBlocks cuts those into length-prefixed pieces. FixPngChunkCrc
 * works on a finished PNG, so that a chunk edited by hand has a matching checksum again.
 */
#include "images/PictureFiles.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <map>
#include <stdexcept>

#include <jpeglib.h>

namespace pictures
{

namespace
{

// libpng hands over output in pieces of its own choosing; they are appended to the Bytes that
// PngWrite registered as the io pointer.
void PngWriteBytes(png_structp png, png_bytep data, png_size_t count)
{
    Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}

// Nothing is buffered, so there is nothing to flush. The function still has to exist: given a null
// pointer, libpng may use its default flush, which takes the io pointer for a FILE.
void PngFlush(png_structp) {}

// No object with a destructor lives in this frame: libpng may jump out of it.
bool PngWrite(png_structp png, png_infop info, const PngDesc* desc, Bytes* out, const png_bytep* rowPointers)
{
    // A libpng error during the calls below lands here a second time with a nonzero value, and the
    // caller then frees the structures.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, out, PngWriteBytes, PngFlush);
    png_set_IHDR(png, info, desc->width, desc->height, desc->bitDepth, desc->colorType,
                 desc->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // The palette and transparency must be set before png_write_info, which writes the chunks that
    // precede the image data.
    if (!desc->palette.empty())
        png_set_PLTE(png, info, reinterpret_cast<png_const_colorp>(desc->palette.data()),
                     static_cast<int>(desc->palette.size() / 3));
    if (!desc->transparency.empty())
        png_set_tRNS(png, info, desc->transparency.data(), static_cast<int>(desc->transparency.size()),
                     nullptr);
    png_write_info(png, info);
    // png_write_image makes the Adam7 passes itself, so the rows are passed whole and in normal
    // order for interlaced files too.
    png_write_image(png, const_cast<png_bytepp>(rowPointers));
    png_write_end(png, info);
    return true;
}

// Low byte first, as GIF stores its sizes: 300 is written as 2C 01. Bits above the sixteenth are
// dropped.
void PutLe16(Bytes& out, int v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// Packs codes of varying width into bytes, lowest bit first. Fewer than 8 bits stay pending
// between calls, so with codes of at most 12 bits the 32-bit buffer cannot overflow. Put(16, 5)
// leaves 5 bits pending; Put(3, 5) then makes 0x70 with 10 bits, writes that byte and keeps 2
// bits.
class BitWriter
{
public:
    void Put(int code, int width)
    {
        mBits |= static_cast<uint32_t>(code) << mCount;
        mCount += width;
        while (mCount >= 8)
        {
            mBytes.push_back(static_cast<uint8_t>(mBits));
            mBits >>= 8;
            mCount -= 8;
        }
    }
    // Pads the last partial byte with zero bits. The pending bits are not cleared, so call it
    // once, after the last Put.
    Bytes Finish()
    {
        if (mCount > 0)
            mBytes.push_back(static_cast<uint8_t>(mBits));
        return mBytes;
    }

private:
    Bytes mBytes;
    uint32_t mBits = 0;
    int mCount = 0;
};

// Finds the longest known run of indices, writes its code, and records that run plus the next
// index as a new code. Each index must be below 1 << codeSize, since the codes from there on are
// special or learned. With codeSize 4, clear is 16, end is 17, the first learned code is 18 and
// codes start 5 bits wide. Empty input gives just the clear and end codes.
Bytes LzwEncode(const std::vector<uint8_t>& indices, int codeSize, bool clearWhenFull)
{
    const int clear = 1 << codeSize;
    const int end = clear + 1;
    BitWriter bits;
    std::map<std::pair<int, int>, int> table;
    int width = codeSize + 1;
    int next = end + 1;
    bits.Put(clear, width);
    int current = -1;
    for (uint8_t value : indices)
    {
        if (current < 0)
        {
            current = value;
            continue;
        }
        auto found = table.find({current, value});
        if (found != table.end())
        {
            current = found->second;
            continue;
        }
        bits.Put(current, width);
        if (next < 4096)
        {
            table[{current, value}] = next++;
            // The decoder learns each entry one code later than this side does, so the width grows
            // one entry late: at 5 bits, only once code 32 has been assigned and next is 33. Codes
            // never exceed 12 bits.
            if (next > (1 << width) && width < 12)
                ++width;
        }
        if (next == 4096 && clearWhenFull)
        {
            // The clear code is written at the old width, because the decoder resets its own width
            // only after reading it. With clearWhenFull false, the full table simply stays in use
            // and learns nothing more.
            bits.Put(clear, width);
            table.clear();
            width = codeSize + 1;
            next = end + 1;
        }
        // This index is not yet covered by a written code, so it starts the next run, even just
        // after a clear.
        current = value;
    }
    if (current >= 0)
        bits.Put(current, width);
    bits.Put(end, width);
    return bits.Finish();
}

// A length byte holds at most 255, so 300 bytes become blocks of 255 and 45. The closing zero is
// the terminator, and empty data writes that alone.
void PutSubBlocks(Bytes& out, const Bytes& data)
{
    for (size_t at = 0; at < data.size(); at += 255)
    {
        size_t n = std::min<size_t>(255, data.size() - at);
        out.push_back(static_cast<uint8_t>(n));
        out.insert(out.end(), data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + n));
    }
    out.push_back(0);
}

// Smallest exponent for which 2 << exponent holds the palette: 16 entries give 3, and 5 entries
// give 2, for a table of 8. An empty palette gives 0 just as two entries do, so callers test for
// empty separately.
int TableExponent(const Bytes& palette)
{
    int entries = static_cast<int>(palette.size() / 3);
    int exponent = 0;
    while ((2 << exponent) < entries)
        ++exponent;
    return exponent;
}

} // namespace

Bytes EncodePng(const PngDesc& desc)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // The row pointers live here rather than in PngWrite, where a jump out of libpng could skip
    // their destructor. desc.rows must hold at least height rows.
    std::vector<png_bytep> rows;
    for (const Bytes& row : desc.rows)
        rows.push_back(const_cast<png_bytep>(row.data()));
    bool ok = PngWrite(png, info, &desc, &out, rows.data());
    // Frees the libpng structures before the throw, so a failed write does not leak them.
    png_destroy_write_struct(&png, &info);
    if (!ok)
        throw std::runtime_error("PNG writer failed");
    return out;
}

Bytes EncodeJpeg(int width, int height, int components, const Bytes& samples, int quality)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr error{};
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer, libjpeg allocates the output itself and leaves it to the caller
    // to free.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 3 ? JCS_RGB : components == 1 ? JCS_GRAYSCALE : JCS_CMYK;
    // The defaults depend on in_color_space, so that is set first; quality and sampling factors
    // come after, or the defaults would overwrite them.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    // Full-resolution colour, so the decoded pixels stay close to the samples.
    for (int c = 0; c < cinfo.num_components; ++c)
    {
        cinfo.comp_info[c].h_samp_factor = 1;
        cinfo.comp_info[c].v_samp_factor = 1;
    }
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height)
    {
        // jpeg_write_scanlines advances next_scanline, which both ends the loop and selects the
        // row. samples must hold width * height * components bytes.
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() +
                                            static_cast<size_t>(cinfo.next_scanline) * width * components);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

Bytes EncodeGif(const GifDesc& desc)
{
    Bytes out;
    // Extension blocks belong to GIF89a, so the older signature is used only when none are
    // written.
    bool gif89 = desc.transparentIndex >= 0 || desc.extraExtensions;
    const char* signature = gif89 ? "GIF89a" : "GIF87a";
    out.insert(out.end(), signature, signature + 6);
    PutLe16(out, desc.width);
    PutLe16(out, desc.height);
    int globalExponent = TableExponent(desc.globalPalette);
    // The top bit announces a global table and the low three bits give its size: 16 entries make
    // 0x83.
    out.push_back(desc.globalPalette.empty() ? 0 : static_cast<uint8_t>(0x80 | globalExponent));
    out.push_back(0);
    out.push_back(0);
    if (!desc.globalPalette.empty())
    {
        Bytes table = desc.globalPalette;
        // The table must be as long as the header announced, so a palette between sizes is padded
        // with black.
        table.resize(static_cast<size_t>(3 * (2 << globalExponent)), 0);
        out.insert(out.end(), table.begin(), table.end());
    }
    if (desc.extraExtensions)
    {
        out.push_back('!');
        out.push_back(0xFE);
        PutSubBlocks(out, Bytes{'m', 'a', 'd', 'e', ' ', 'b', 'y', ' ', 't', 'e', 's', 't'});
        out.push_back('!');
        out.push_back(0xFF);
        PutSubBlocks(out, Bytes{'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'});
    }
    if (desc.transparentIndex >= 0)
    {
        // Graphic control block: 4 bytes of data, the transparency flag, a zero delay of two
        // bytes, the transparent index and the terminator. It must come before the image it
        // applies to.
        out.insert(out.end(), {'!', 0xF9, 4, 1, 0, 0, static_cast<uint8_t>(desc.transparentIndex), 0});
    }
    out.push_back(',');
    PutLe16(out, 0);
    PutLe16(out, 0);
    PutLe16(out, desc.width);
    PutLe16(out, desc.height);
    int localExponent = TableExponent(desc.localPalette);
    uint8_t packed = desc.interlaced ? 0x40 : 0;
    if (!desc.localPalette.empty())
        packed |= static_cast<uint8_t>(0x80 | localExponent);
    out.push_back(packed);
    if (!desc.localPalette.empty())
    {
        Bytes table = desc.localPalette;
        table.resize(static_cast<size_t>(3 * (2 << localExponent)), 0);
        out.insert(out.end(), table.begin(), table.end());
    }

    std::vector<uint8_t> ordered;
    if (!desc.interlaced)
        ordered = desc.indices;
    else
    {
        // GIF interlacing stores rows in four passes; 7 rows come out as 0, 4, 2, 6, 1, 3, 5.
        const int start[4] = {0, 4, 2, 1};
        const int step[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = start[pass]; y < desc.height; y += step[pass])
                ordered.insert(ordered.end(), desc.indices.begin() + static_cast<long>(y) * desc.width,
                               desc.indices.begin() + static_cast<long>(y + 1) * desc.width);
    }
    // A local table takes the place of the global one, so the code size follows whichever applies.
    // GIF allows no code size below 2, hence the floor for two-colour palettes; 16 colours give 4.
    int exponent = desc.localPalette.empty() ? globalExponent : localExponent;
    int codeSize = desc.codeSize > 0 ? desc.codeSize : std::max(2, exponent + 1);
    out.push_back(static_cast<uint8_t>(codeSize));
    PutSubBlocks(out, LzwEncode(ordered, codeSize, desc.clearWhenFull));
    out.push_back(';');
    return out;
}

void WriteFile(const std::string& realPath, const Bytes& bytes)
{
    std::ofstream file(realPath, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open is caught here too, since writing to a failed stream leaves it failed.
    if (!file)
        throw std::runtime_error("cannot write " + realPath);
}

void FixPngChunkCrc(Bytes& png, size_t offset)
{
    uint32_t length = static_cast<uint32_t>(png[offset]) << 24 |
                      static_cast<uint32_t>(png[offset + 1]) << 16 |
                      static_cast<uint32_t>(png[offset + 2]) << 8 | png[offset + 3];
    // The checksum covers the type and data but not the length field. For IHDR at offset 8 with
    // length 13, it runs over the 17 bytes from 12 and is stored at 29, high byte first. The
    // length is taken from the bytes as they stand, and the whole chunk must lie within png.
    uLong crc = crc32(0, png.data() + offset + 4, length + 4);
    size_t at = offset + 8 + length;
    for (int i = 0; i < 4; ++i)
        png[at + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (24 - 8 * i));
}

} // namespace pictures
