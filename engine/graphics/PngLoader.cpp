#include "engine/graphics/PngLoader.h"

#include "engine/DebugLog.h"
#include "engine/graphics/Image.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace
{

// Everything the decoding frame changes lives here, outside the frame that calls setjmp, and nothing in
// the frames a libpng error jumps across has a destructor.
struct PngRead
{
    const uint8_t* data;
    size_t size;
    size_t position;
    uint32_t* pixels;
    int width;
    int height;
    bool tooLarge;
    // The file the bytes come from, for the messages; may be null.
    const char* source;
};

void LogPng(const PngRead* read, const char* text)
{
    if (read->source != nullptr)
        gDebugLog.Log("PNG %s: %s", read->source, text);
    else
        gDebugLog.Log("PNG: %s", text);
}

// The library's messages go to the debug log rather than to standard error; an error returns through
// the jump buffer as the library's own handler would.
void PngError(png_structp png, png_const_charp message)
{
    LogPng(static_cast<const PngRead*>(png_get_error_ptr(png)), message);
    png_longjmp(png, 1);
}

void PngWarning(png_structp png, png_const_charp message)
{
    LogPng(static_cast<const PngRead*>(png_get_error_ptr(png)), message);
}

void ReadBytes(png_structp png, png_bytep out, png_size_t count)
{
    PngRead* read = static_cast<PngRead*>(png_get_io_ptr(png));
    if (count > read->size - read->position)
        png_error(png, "file ends early");
    std::memcpy(out, read->data + read->position, count);
    read->position += count;
}

// Returns through the jump buffer on any libpng error; read->pixels is then freed by the caller.
bool DecodeRows(png_structp png, png_infop info, PngRead* read)
{
    if (setjmp(png_jmpbuf(png)))
        return false;

    png_set_read_fn(png, read, ReadBytes);
    png_set_user_limits(png, Image::kMaxSide, Image::kMaxSide);
    png_read_info(png, info);

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    int interlaceType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlaceType, nullptr, nullptr);
    if (!Image::IsAllowedSize(width, height))
    {
        read->tooLarge = true;
        return false;
    }

    png_set_expand(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_expand(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_strip_16(png);
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 4)
        return false;

    // Zeroed so that rows of an interlaced file start defined before the passes combine into them.
    read->pixels = new uint32_t[static_cast<size_t>(width) * height]();
    for (int pass = 0; pass < passes; ++pass)
    {
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, reinterpret_cast<png_bytep>(read->pixels + static_cast<size_t>(y) * width),
                         nullptr);
    }
    png_read_end(png, nullptr);
    read->width = static_cast<int>(width);
    read->height = static_cast<int>(height);
    return true;
}

} // namespace

bool PngLoader::Decode(const uint8_t* data, size_t size, Image& out)
{
    return DecodeNamed(data, size, nullptr, out);
}

bool PngLoader::DecodeNamed(const uint8_t* data, size_t size, const char* source, Image& out)
{
    out.Free();
    if (data == nullptr || size < 8 || png_sig_cmp(data, 0, 8) != 0)
        return false;

    PngRead read{data, size, 0, nullptr, 0, 0, false, source};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &read, PngError, PngWarning);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }

    bool ok = DecodeRows(png, info, &read);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok)
    {
        delete[] read.pixels;
        if (read.tooLarge)
            LogPng(&read, "picture too large, not loaded");
        return false;
    }
    out.Adopt(read.pixels, read.width, read.height);
    return true;
}
