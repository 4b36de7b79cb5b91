/*
 * Computes small test pictures from per-channel formulas, encodes them as PNG, JPEG or GIF, and
 * states the pixels a loader should get back. The kind's name drives both sides: MakeFile picks an
 * encoder and its settings from it, and Expected picks the matching formulas. Both go through the
 * same channel functions, so a formula is changed in one place, but a new kind has to be handled
 * in AllKinds, MakeFile and Expected alike. MakeCompanion and CompanionAlpha are a second pair of
 * this sort, for a separate picture that carries alpha.
 */
#include "images/Patterns.h"

#include <png.h>

#include <stdexcept>

namespace pictures
{

namespace
{

// Channels must lie in 0 to 255, because nothing is masked and a larger value would spill into the
// channel above. Pixel (1, 1) of the RGB formulas, Argb(255, 28, 36, 4), gives 0xFF1C2404.
uint32_t Argb(int a, int r, int g, int b)
{
    return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 |
           static_cast<uint32_t>(b);
}

// The factors here and in the next three functions keep values within a byte for x up to 8 and y
// up to 6: red peaks at 224, green at 216, blue at 192, and alpha falls no lower than 77. A larger
// kWidth or kHeight needs new factors.
int Red(int x, int)
{
    return x * 28;
}
int Green(int, int y)
{
    return y * 36;
}
int Blue(int x, int y)
{
    return x * y * 4;
}
int Alpha(int x, int y)
{
    return 255 - x * 20 - y * 3;
}
int Grey(int x, int y)
{
    // Only the last pixel needs the mask: (8, 6) gives 260, which becomes 4.
    return (x * 25 + y * 10) & 0xFF;
}

// Four R, G, B entries, matching the modulus in PaletteIndex.
const uint8_t kPngPalette[] = {10, 20, 30, 200, 100, 50, 0, 255, 0, 255, 255, 255};
int PaletteIndex(int x, int y)
{
    return (x + y) % 4;
}

int GifIndex(int x, int y)
{
    // Halving x gives pairs of equal neighbours, and the modulus keeps the index inside the 16
    // colours. Index 0 appears at (0, 0) and again at (8, 4), where 4 + 12 wraps.
    return (x / 2 + y * 3) % 16;
}
// Needs i from 0 to 15: 15 gives red 240, green 15 and blue 120, while 16 would push red past a
// byte.
uint32_t GifColor(int i)
{
    return Argb(255, i * 16, 255 - i * 16, i * 8);
}
Bytes GifPalette()
{
    Bytes palette;
    for (int i = 0; i < 16; ++i)
    {
        uint32_t c = GifColor(i);
        palette.insert(palette.end(), {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                                       static_cast<uint8_t>(c)});
    }
    return palette;
}

bool IsGif(const std::string& kind)
{
    // With start position 0, rfind can match only at the beginning, so this is a prefix test.
    return kind.rfind("gif", 0) == 0;
}
bool IsJpeg(const std::string& kind)
{
    return kind.rfind("jpeg", 0) == 0;
}

PngDesc PngOf(int colorType, int bitDepth, bool interlaced)
{
    PngDesc d;
    d.width = kWidth;
    d.height = kHeight;
    d.colorType = colorType;
    d.bitDepth = bitDepth;
    d.interlaced = interlaced;
    return d;
}

void PutSample(Bytes& row, int value, int bitDepth)
{
    // Writing the byte twice stores value * 257, so 28 becomes 0x1C1C. That reduces to 28 again
    // whether a reader drops the low byte or scales the range, and byte order makes no difference.
    if (bitDepth == 16)
        row.insert(row.end(), {static_cast<uint8_t>(value), static_cast<uint8_t>(value)});
    else
        row.push_back(static_cast<uint8_t>(value));
}

Bytes MakePng(int colorType, int bitDepth, bool interlaced)
{
    PngDesc d = PngOf(colorType, bitDepth, interlaced);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
    {
        d.palette.assign(std::begin(kPngPalette), std::end(kPngPalette));
        // A single tRNS entry covers palette index 0. PNG treats entries past the end of tRNS as
        // opaque, which is why Expected gives alpha 0 for index 0 alone.
        d.transparency = {0};
    }
    for (int y = 0; y < kHeight; ++y)
    {
        Bytes row;
        for (int x = 0; x < kWidth; ++x)
        {
            switch (colorType)
            {
            case PNG_COLOR_TYPE_RGB_ALPHA:
            case PNG_COLOR_TYPE_RGB:
                PutSample(row, Red(x, y), bitDepth);
                PutSample(row, Green(x, y), bitDepth);
                PutSample(row, Blue(x, y), bitDepth);
                if (colorType == PNG_COLOR_TYPE_RGB_ALPHA)
                    PutSample(row, Alpha(x, y), bitDepth);
                break;
            case PNG_COLOR_TYPE_GRAY_ALPHA:
            case PNG_COLOR_TYPE_GRAY:
                PutSample(row, Grey(x, y), bitDepth);
                if (colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
                    PutSample(row, Alpha(x, y), bitDepth);
                break;
            default:
                row.push_back(static_cast<uint8_t>(PaletteIndex(x, y)));
                break;
            }
        }
        d.rows.push_back(row);
    }
    return EncodePng(d);
}

GifDesc GifOf(const std::string& kind)
{
    GifDesc d;
    d.width = kWidth;
    d.height = kHeight;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            d.indices.push_back(static_cast<uint8_t>(GifIndex(x, y)));
    // Just one table is filled, so the colours of gif_local_table can come only from the local
    // one.
    if (kind == "gif_local_table")
        d.localPalette = GifPalette();
    else
        d.globalPalette = GifPalette();
    d.interlaced = kind == "gif_interlaced";
    d.transparentIndex = kind == "gif_transparent" ? 0 : -1;
    d.extraExtensions = kind == "gif_extensions";
    return d;
}

} // namespace

const std::vector<Kind>& AllKinds()
{
    static const std::vector<Kind> kinds = {
        {"png_rgba", "png", 0},        {"png_rgb", "png", 0},
        {"png_grey", "png", 0},        {"png_grey_alpha", "png", 0},
        {"png_palette", "png", 0},     {"png_rgba16", "png", 0},
        {"png_interlaced", "png", 0},  {"png_grey16_interlaced", "png", 0},
        {"jpeg_rgb", "jpg", 12},       {"jpeg_grey", "jpg", 3},
        {"gif_plain", "gif", 0},       {"gif_interlaced", "gif", 0},
        {"gif_transparent", "gif", 0}, {"gif_extensions", "gif", 0},
        {"gif_local_table", "gif", 0},
    };
    return kinds;
}

void PrintTo(const Kind& kind, std::ostream* out)
{
    *out << kind.name;
}

Bytes MakeFile(const std::string& kind)
{
    if (kind == "png_rgba")
        return MakePng(PNG_COLOR_TYPE_RGB_ALPHA, 8, false);
    if (kind == "png_rgb")
        return MakePng(PNG_COLOR_TYPE_RGB, 8, false);
    if (kind == "png_grey")
        return MakePng(PNG_COLOR_TYPE_GRAY, 8, false);
    if (kind == "png_grey_alpha")
        return MakePng(PNG_COLOR_TYPE_GRAY_ALPHA, 8, false);
    if (kind == "png_palette")
        return MakePng(PNG_COLOR_TYPE_PALETTE, 8, false);
    if (kind == "png_rgba16")
        return MakePng(PNG_COLOR_TYPE_RGB_ALPHA, 16, false);
    if (kind == "png_interlaced")
        return MakePng(PNG_COLOR_TYPE_RGB_ALPHA, 8, true);
    if (kind == "png_grey16_interlaced")
        return MakePng(PNG_COLOR_TYPE_GRAY, 16, true);
    if (kind == "jpeg_rgb" || kind == "jpeg_grey")
    {
        bool grey = kind == "jpeg_grey";
        Bytes samples;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                if (grey)
                    samples.push_back(static_cast<uint8_t>(Grey(x, y)));
                else
                    samples.insert(samples.end(),
                                   {static_cast<uint8_t>(Red(x, y)), static_cast<uint8_t>(Green(x, y)),
                                    static_cast<uint8_t>(Blue(x, y))});
            }
        return EncodeJpeg(kWidth, kHeight, grey ? 1 : 3, samples);
    }
    if (IsGif(kind))
        return EncodeGif(GifOf(kind));
    throw std::runtime_error("unknown kind " + kind);
}

uint32_t Expected(const std::string& kind, int x, int y)
{
    // Bit depth and interlacing change how the file is stored, not the pixels it holds, so these
    // kinds share one formula.
    if (kind == "png_rgba" || kind == "png_rgba16" || kind == "png_interlaced")
        return Argb(Alpha(x, y), Red(x, y), Green(x, y), Blue(x, y));
    if (kind == "png_rgb" || kind == "jpeg_rgb")
        return Argb(255, Red(x, y), Green(x, y), Blue(x, y));
    if (kind == "png_grey" || kind == "jpeg_grey" || kind == "png_grey16_interlaced")
        return Argb(255, Grey(x, y), Grey(x, y), Grey(x, y));
    if (kind == "png_grey_alpha")
        return Argb(Alpha(x, y), Grey(x, y), Grey(x, y), Grey(x, y));
    if (kind == "png_palette")
    {
        int i = PaletteIndex(x, y);
        // A transparent palette pixel keeps its colour: index 0 is expected as 0x000A141E. The
        // transparent GIF pixel below is expected as plain 0 instead.
        return Argb(i == 0 ? 0 : 255, kPngPalette[i * 3], kPngPalette[i * 3 + 1], kPngPalette[i * 3 + 2]);
    }
    if (kind == "gif_transparent" && GifIndex(x, y) == 0)
        return 0;
    // Names that matched nothing above end here as GIF kinds; unlike MakeFile, this does not
    // throw.
    return GifColor(GifIndex(x, y));
}

Bytes MakeCompanion(const std::string& kind)
{
    if (IsGif(kind))
    {
        GifDesc d;
        d.width = kWidth;
        d.height = kHeight;
        // The value is held in red alone, and the step of 17 spreads 0 to 15 over 0 to 255. It
        // must agree with the GIF branch of CompanionAlpha.
        for (int i = 0; i < 16; ++i)
            d.globalPalette.insert(d.globalPalette.end(), {static_cast<uint8_t>(i * 17), 0, 0});
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                d.indices.push_back(static_cast<uint8_t>((x + y) % 16));
        return EncodeGif(d);
    }
    Bytes grey;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            grey.push_back(static_cast<uint8_t>(CompanionAlpha(kind, x, y)));
    if (IsJpeg(kind))
        return EncodeJpeg(kWidth, kHeight, 1, grey);
    PngDesc d = PngOf(PNG_COLOR_TYPE_GRAY, 8, false);
    // Cuts the flat samples into rows of kWidth bytes: row 2 takes samples 18 to 26.
    for (int y = 0; y < kHeight; ++y)
        d.rows.emplace_back(grey.begin() + y * kWidth, grey.begin() + (y + 1) * kWidth);
    return EncodePng(d);
}

int CompanionAlpha(const std::string& kind, int x, int y)
{
    if (IsGif(kind))
        return (x + y) % 16 * 17;
    // The mask takes effect in the last column from y = 4 on, where 240 + 20 = 260 becomes 4.
    return (x * 30 + y * 5) & 0xFF;
}

} // namespace pictures
