/*
 * Decodes a JPEG in memory into an image of opaque 32-bit pixels with libjpeg. The library's fatal
 * error callback must not return, so JpegErrorExit logs the message and jumps back into
 * DecodeScanlines, which then reports failure. DecodeNamed holds the decompressor, the error
 * record and the pixel pointer outside the frame the jump lands in, and cleans up whichever way
 * decoding ended.
 */
#include "engine/graphics/JpegLoader.h"

#include "engine/DebugLog.h"
#include "engine/graphics/Image.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace
{

struct JpegError
{
    // Must stay the first member: the callbacks get a pointer to it and cast that to JpegError.
    jpeg_error_mgr manager;
    jmp_buf recovery;
    // The file the bytes come from, for the messages; may be null.
    const char* source;
};

void LogJpeg(const JpegError* error, const char* text)
{
    if (error->source != nullptr)
        gDebugLog.Log("JPEG %s: %s", error->source, text);
    else
        gDebugLog.Log("JPEG: %s", text);
}

// The library's own message goes to the debug log rather than to standard error.
void JpegOutputMessage(j_common_ptr cinfo)
{
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    LogJpeg(reinterpret_cast<const JpegError*>(cinfo->err), text);
}

void JpegErrorExit(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    longjmp(reinterpret_cast<JpegError*>(cinfo->err)->recovery, 1);
}

// Carries the result out of DecodeScanlines. The pixels may be set even when decoding fails, but
// width and height are filled in only on success.
struct JpegRead
{
    uint32_t* pixels;
    int width;
    int height;
};

// Every state the error path needs sits in *read or *cinfo, outside this frame; nothing between here
// and the library's error exit has a destructor.
bool DecodeScanlines(jpeg_decompress_struct* cinfo, JpegError* error, const uint8_t* data, size_t size,
                     JpegRead* read)
{
    // Returns 0 when first called and 1 after the jump. It has to come before the first library
    // call that can fail.
    if (setjmp(error->recovery))
        return false;

    jpeg_create_decompress(cinfo);
    jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(cinfo, TRUE);

    if (cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK)
    {
        LogJpeg(error, "CMYK and YCCK pictures are not supported");
        return false;
    }
    // Uses the header's size, before decompression starts and the pixel array is allocated.
    if (!Image::IsAllowedSize(cinfo->image_width, cinfo->image_height))
    {
        LogJpeg(error, "picture too large, not loaded");
        return false;
    }
    cinfo->out_color_space = JCS_RGB;
    jpeg_start_decompress(cinfo);
    if (cinfo->output_components != 3 || !Image::IsAllowedSize(cinfo->output_width, cinfo->output_height))
    {
        LogJpeg(error, "unexpected output layout");
        return false;
    }

    int width = static_cast<int>(cinfo->output_width);
    int height = static_cast<int>(cinfo->output_height);
    // Comes from the library's image pool, so it is released with the decompressor, even after an
    // error jump.
    JSAMPARRAY row = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                                 cinfo->output_width * 3, 1);
    // Stored in read at once, so that the caller can free it if a later scanline fails.
    read->pixels = new uint32_t[static_cast<size_t>(width) * height]();
    while (cinfo->output_scanline < cinfo->output_height)
    {
        int y = static_cast<int>(cinfo->output_scanline);
        if (jpeg_read_scanlines(cinfo, row, 1) != 1)
            return false;
        const JSAMPLE* in = row[0];
        uint32_t* out = read->pixels + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x, in += 3)
            out[x] =
                0xFF000000u | static_cast<uint32_t>(in[0]) << 16 | static_cast<uint32_t>(in[1]) << 8 | in[2];
    }
    jpeg_finish_decompress(cinfo);
    read->width = width;
    read->height = height;
    return true;
}

} // namespace

bool JpegLoader::Decode(const uint8_t* data, size_t size, Image& out)
{
    return DecodeNamed(data, size, nullptr, out);
}

bool JpegLoader::DecodeNamed(const uint8_t* data, size_t size, const char* source, Image& out)
{
    out.Free();
    if (data == nullptr || size == 0)
        return false;

    jpeg_decompress_struct cinfo{};
    JpegError error{};
    error.source = source;
    // Fills in the default handlers, so the two replacements must be set after it.
    cinfo.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegErrorExit;
    error.manager.output_message = JpegOutputMessage;

    JpegRead read{nullptr, 0, 0};
    bool ok = DecodeScanlines(&cinfo, &error, data, size, &read);
    // Runs on success and failure alike; cinfo starts zeroed, so this also works if creation
    // itself failed.
    jpeg_destroy_decompress(&cinfo);
    if (!ok)
    {
        // Still null when decoding failed before the allocation, which delete[] accepts.
        delete[] read.pixels;
        return false;
    }
    out.Adopt(read.pixels, read.width, read.height);
    return true;
}
