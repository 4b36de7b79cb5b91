// Writers of small picture files for the image tests: PNG and JPEG through the libraries, GIF with a
// small LZW encoder of our own, so the decoders meet files made independently of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pictures
{

using Bytes = std::vector<uint8_t>;

struct PngDesc
{
    int width = 0;
    int height = 0;
    int colorType = 0; // PNG_COLOR_TYPE_*
    int bitDepth = 8;
    bool interlaced = false;
    // Each row in the file's own sample layout (16-bit samples big-endian).
    std::vector<Bytes> rows;
    // R, G, B per entry, for palette files.
    Bytes palette;
    // tRNS alpha per palette entry.
    Bytes transparency;
};
Bytes EncodePng(const PngDesc& desc);

// Samples per pixel: 3 (RGB), 1 (grey) or 4 (CMYK, written as Adobe-style inverted CMYK).
Bytes EncodeJpeg(int width, int height, int components, const Bytes& samples, int quality = 100);

struct GifDesc
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> indices; // row-major, top row first
    Bytes globalPalette;          // R, G, B per entry; a power of two from 2 to 256 entries, or empty
    Bytes localPalette;
    bool interlaced = false;
    int transparentIndex = -1;
    bool extraExtensions = false; // a comment and an application block before the image
    bool clearWhenFull = true;    // false: keep going at 4096 codes without a clear code
    int codeSize = 0;             // 0: from the palette size
};
Bytes EncodeGif(const GifDesc& desc);

void WriteFile(const std::string& realPath, const Bytes& bytes);

// Fixes the CRC of the PNG chunk starting at offset (its length field).
void FixPngChunkCrc(Bytes& png, size_t offset);

} // namespace pictures
