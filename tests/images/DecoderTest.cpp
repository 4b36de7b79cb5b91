// Every picture kind loads through Image::Load to the expected pixels, with and without its "_alpha"
// companion; damaged and oversized files fail cleanly.
#include "engine/graphics/GifDecoder.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/JpegLoader.h"
#include "engine/graphics/PngLoader.h"
#include "images/LogText.h"
#include "images/Patterns.h"
#include "platform/MessageBox.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace pictures;

namespace
{

// Channels count up from the low byte: 0 blue, 1 green, 2 red, 3 alpha. Channel 2 of 0xFF102030 is
// 0x10.
int Channel(uint32_t pixel, int c)
{
    return static_cast<int>((pixel >> (8 * c)) & 0xFF);
}

// Alpha is compared like the colours. A difference equal to the tolerance still passes, so 0 asks
// for exact equality.
bool Near(uint32_t a, uint32_t b, int tolerance)
{
    for (int c = 0; c < 4; ++c)
        if (std::abs(Channel(a, c) - Channel(b, c)) > tolerance)
            return false;
    return true;
}

using Decoder = bool (*)(const uint8_t*, size_t, Image&);

// Anything that is neither "png" nor "jpg" goes to the GIF decoder, so a new kind of file needs
// its own branch here.
Decoder DecoderFor(const std::string& extension)
{
    if (extension == "png")
        return PngLoader::Decode;
    if (extension == "jpg")
        return JpegLoader::Decode;
    return GifDecoder::Decode;
}

// The parameter is a picture kind together with whether an alpha companion lies beside it.
class PictureKinds : public testing::TestWithParam<std::tuple<Kind, bool>>
{
};

TEST_P(PictureKinds, LoadToExpectedPixels)
{
    const Kind& kind = std::get<0>(GetParam());
    bool companion = std::get<1>(GetParam());
    testing_support::TempFolder folder;
    // Records message boxes, so the test can check that a good picture brings up none.
    plat::MessageBoxRecorder boxes;
    std::filesystem::create_directory(folder.Real("pics"));
    WriteFile(folder.Real(std::string("pics/pic.") + kind.extension), MakeFile(kind.name));
    if (companion)
        WriteFile(folder.Real(std::string("pics/PIC_alpha.") + kind.extension), MakeCompanion(kind.name));

    // Names are matched without regard to case and with "\" separators.
    Image image("Pics\\Pic", nullptr);
    // Size errors stop the test here, because the loops below read pixels by the expected size.
    ASSERT_EQ(image.mWidth, kWidth);
    ASSERT_EQ(image.mHeight, kHeight);
    EXPECT_TRUE(boxes.Records().empty());
    int mismatches = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            uint32_t want = Expected(kind.name, x, y);
            // The companion replaces the alpha byte and leaves the colour alone: 0xFF102030 with a
            // companion value of 0x80 becomes 0x80102030.
            if (companion)
                want = (want & 0x00FFFFFFu) | static_cast<uint32_t>(CompanionAlpha(kind.name, x, y)) << 24;
            uint32_t got = image.GetPixel(x, y);
            if (!Near(got, want, kind.tolerance))
            {
                // All mismatches are counted but only the first three are printed, which keeps the
                // log readable when a whole picture is off.
                if (++mismatches < 4)
                    ADD_FAILURE() << kind.name << " at " << x << "," << y << ": got " << std::hex << got
                                  << " want " << want;
            }
            // Grey sources stay exactly grey whatever the format's losses.
            if (std::string(kind.name).find("grey") != std::string::npos)
            {
                EXPECT_EQ(Channel(got, 0), Channel(got, 1));
                EXPECT_EQ(Channel(got, 1), Channel(got, 2));
            }
        }
    EXPECT_EQ(mismatches, 0);
}

// GoogleTest needs a different name for each instance, so the suffix separates the two runs of one
// kind.
std::string KindName(const testing::TestParamInfo<std::tuple<Kind, bool>>& info)
{
    return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_with_alpha" : "");
}

INSTANTIATE_TEST_SUITE_P(AllKinds, PictureKinds,
                         testing::Combine(testing::ValuesIn(AllKinds()), testing::Bool()), KindName);

TEST(DecoderDamage, TruncatedAndFlippedFilesNeverCrash)
{
    for (const Kind& kind : AllKinds())
    {
        SCOPED_TRACE(kind.name);
        Bytes file = MakeFile(kind.name);
        Decoder decode = DecoderFor(kind.extension);
        // The cuts fall in the header, in the middle and just before the last byte.
        for (size_t cut :
             {size_t(0), size_t(5), size_t(12), file.size() / 3, file.size() / 2, file.size() - 1})
        {
            Image image;
            bool ok = decode(file.data(), cut, image);
            // Nothing can load from 12 bytes or fewer, and a PNG must be complete even to its last
            // byte. A longer piece of a JPEG or GIF may load or fail.
            if (cut <= 12 || std::string(kind.extension) == "png")
            {
                EXPECT_FALSE(ok) << "cut at " << cut;
            }
            // A partly decoded picture still has its full size. A failed one must look like a new
            // Image, with no pixels and -1 for both sides.
            if (ok)
                EXPECT_TRUE(image.mWidth == kWidth && image.mHeight == kHeight);
            else
                EXPECT_TRUE(image.IsEmpty() && image.mWidth == -1 && image.mHeight == -1);
        }
        for (size_t at = 0; at < file.size(); ++at)
        {
            // Starts from the intact file each time, so damage does not add up from one offset to
            // the next.
            Bytes damaged = file;
            damaged[at] ^= static_cast<uint8_t>(0x5A + at);
            Image image;
            // Damage may still leave a readable file, so success is allowed as long as the size
            // keeps to the limits.
            if (decode(damaged.data(), damaged.size(), image))
                EXPECT_TRUE(Image::IsAllowedSize(image.mWidth, image.mHeight));
            else
                EXPECT_TRUE(image.IsEmpty());
        }
    }
}

// High byte first, as JPEG stores its sizes. The caller makes sure that both bytes lie within the
// buffer.
void PutBe16(Bytes& b, size_t at, int v)
{
    b[at] = static_cast<uint8_t>(v >> 8);
    b[at + 1] = static_cast<uint8_t>(v);
}

void PutBe32(Bytes& b, size_t at, uint32_t v)
{
    // The shift falls from 24 to 0, so the highest byte is stored first, as PNG wants it.
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// Low byte first, as GIF stores its sizes.
void PutLe16(Bytes& b, size_t at, int v)
{
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Claims a size in the file's header without the data to match.
Bytes WithClaimedSize(const std::string& extension, uint32_t w, uint32_t h)
{
    if (extension == "png")
    {
        Bytes png = MakeFile("png_rgb");
        // The width follows 8 bytes of signature, 4 of chunk length and 4 of chunk type; the
        // height comes right after it.
        PutBe32(png, 16, w);
        PutBe32(png, 20, h);
        // The checksum covers the size fields. Left as it was, the file would be refused for the
        // checksum and not for its size.
        FixPngChunkCrc(png, 8);
        return png;
    }
    if (extension == "jpg")
    {
        Bytes jpeg = MakeFile("jpeg_rgb");
        // Looks for the frame header FF C0 from behind the start marker. After the marker come two
        // bytes of length and one of precision, so the height is at +5 and the width at +7. The
        // loop's limit keeps the last byte written, i + 8, inside the file.
        for (size_t i = 2; i + 9 < jpeg.size(); ++i)
            if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0)
            {
                PutBe16(jpeg, i + 5, static_cast<int>(h));
                PutBe16(jpeg, i + 7, static_cast<int>(w));
                break;
            }
        return jpeg;
    }
    Bytes gif = MakeFile("gif_plain");
    // 13 bytes of header and screen descriptor plus 16 colours of three bytes put the image
    // descriptor at 61. The comma check below fails if the pattern's colour table ever changes
    // size.
    size_t descriptor = 13 + 16 * 3;
    EXPECT_EQ(gif[descriptor], ',');
    PutLe16(gif, descriptor + 5, static_cast<int>(w));
    PutLe16(gif, descriptor + 7, static_cast<int>(h));
    return gif;
}

TEST(DecoderLimits, OversizedAndEmptyClaimsFailBeforeAllocating)
{
    struct Case
    {
        const char* extension;
        uint32_t w;
        uint32_t h;
        bool logged; // the size check itself speaks (the libraries refuse some claims on their own)
    };
    // 4100 x 4100 pixels of four bytes are 67240000 bytes, just over the 67108864 of 64 MB. 8193 x
    // 1 is small but one over the longest side. 65535 x 65535 x 4 does not fit in 32 bits, so a
    // size worked out in 32 bits would come out too small.
    const Case cases[] = {
        {"png", 4100, 4100, true},   {"png", 9000, 1, false},     {"png", 0x7FFFFFFF, 0x7FFFFFFF, false},
        {"png", 0, 5, false},        {"jpg", 5000, 5000, true},   {"jpg", 9000, 8, true},
        {"jpg", 65500, 65500, true}, {"gif", 65535, 65535, true}, {"gif", 8193, 1, true},
        {"gif", 0, 5, false},        {"gif", 5, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.extension) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
        Bytes file = WithClaimedSize(c.extension, c.w, c.h);
        // The log keeps growing, so only what is added after this point is searched.
        size_t mark = LogText().size();
        Image image;
        EXPECT_FALSE(DecoderFor(c.extension)(file.data(), file.size(), image));
        EXPECT_TRUE(image.IsEmpty());
        if (c.logged)
        {
            EXPECT_NE(LogSince(mark).find("too large"), std::string::npos);
        }
    }
}

TEST(DecoderLimits, LargestAllowedSizeStillLoads)
{
    // 8192 x 2048 pixels are exactly 64 MB.
    EXPECT_TRUE(Image::IsAllowedSize(8192, 2048));
    EXPECT_FALSE(Image::IsAllowedSize(8192, 2049));
    EXPECT_FALSE(Image::IsAllowedSize(8193, 1));
    EXPECT_FALSE(Image::IsAllowedSize(0, 1));
    EXPECT_TRUE(Image::IsAllowedSize(1, 1));

    PngDesc d;
    // The longest side is tried with only two rows, which keeps the picture small.
    d.width = 8192;
    d.height = 2;
    d.colorType = 0;
    d.rows.assign(2, Bytes(8192, 77));
    Bytes png = EncodePng(d);
    Image image;
    ASSERT_TRUE(PngLoader::Decode(png.data(), png.size(), image));
    // 77 is 0x4D, spread over all three colours. The last pixel of the last row shows that the
    // full width was decoded.
    EXPECT_EQ(image.GetPixel(8191, 1), 0xFF4D4D4Du);
}

TEST(JpegDecoder, CmykIsRefusedWithALogLine)
{
    // Four samples a pixel, which the encoder is told to store as four components.
    Bytes samples(static_cast<size_t>(kWidth) * kHeight * 4, 100);
    Bytes jpeg = EncodeJpeg(kWidth, kHeight, 4, samples);
    size_t mark = LogText().size();
    Image image;
    EXPECT_FALSE(JpegLoader::Decode(jpeg.data(), jpeg.size(), image));
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_NE(LogSince(mark).find("CMYK"), std::string::npos);
}

TEST(JpegDecoder, LibraryErrorsReachTheLog)
{
    // Start and end of image with nothing between: the library's own error.
    Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xD9};
    size_t mark = LogText().size();
    Image image;
    EXPECT_FALSE(JpegLoader::Decode(jpeg.data(), jpeg.size(), image));
    EXPECT_NE(LogSince(mark).find("JPEG: "), std::string::npos);
}

// A file cut short: the loaders' lines say which file it was (a JPEG still shows what it holds, the rest
// grey; a PNG does not load).
TEST(DecoderDamage, LogLinesNameTheFile)
{
    const struct
    {
        const char* kind;
        const char* extension;
        const char* line;
        bool loads;
    } cases[] = {
        {"jpeg_rgb", "jpg", "JPEG Pics\\Cut.jpg: Premature end of JPEG file", true},
        {"png_rgb", "png", "PNG Pics\\Cut.png: ", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        testing_support::TempFolder folder;
        plat::MessageBoxRecorder boxes;
        std::filesystem::create_directory(folder.Real("pics"));
        Bytes file = MakeFile(c.kind);
        // Drops the last eighth, so the headers stay whole and the data ends early.
        file.resize(file.size() - file.size() / 8);
        WriteFile(folder.Real(std::string("pics/cut.") + c.extension), file);
        const size_t mark = LogText().size();
        // The name has no extension and is spelt unlike the file on disk. The expected log lines
        // repeat it as given, with the extension that was found.
        Image image("Pics\\Cut");
        EXPECT_EQ(image.IsEmpty(), !c.loads) << LogSince(mark);
        EXPECT_NE(LogSince(mark).find(c.line), std::string::npos) << LogSince(mark);
        EXPECT_EQ(boxes.Records().size(), c.loads ? 0u : 1u);
    }
}

// Makes a picture with all 256 colours and enough noise to fill the decoder's string table. Red
// equals the index, so a pixel's colour shows which index was decoded.
GifDesc NoisyGif(int w, int h, bool clearWhenFull)
{
    GifDesc d;
    d.width = w;
    d.height = h;
    for (int i = 0; i < 256; ++i)
        d.globalPalette.insert(d.globalPalette.end(),
                               {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 7});
    // A fixed seed gives the same picture in each run. The multiplication wraps round, which is
    // well defined for unsigned numbers.
    uint32_t seed = 12345;
    for (int i = 0; i < w * h; ++i)
    {
        seed = seed * 1103515245u + 12345u;
        // Runs of one colour now and then, so strings of the same code (code = next) occur.
        d.indices.push_back(static_cast<uint8_t>((i % 97) < 20 ? 5 : (seed >> 16) & 0xFF));
    }
    d.clearWhenFull = clearWhenFull;
    return d;
}

// Works out the pixel from the palette formula in NoisyGif(): index 5 gives 0xFF05FA07. The two
// must be changed together.
uint32_t NoisyColor(const GifDesc& d, int i)
{
    int index = d.indices[static_cast<size_t>(i)];
    return 0xFF000000u | static_cast<uint32_t>(index) << 16 | static_cast<uint32_t>(255 - index) << 8 | 7u;
}

TEST(GifDecoder, LargeTablesWithClearCodesDecodeExactly)
{
    GifDesc d = NoisyGif(128, 96, true);
    Bytes gif = EncodeGif(d);
    Image image;
    ASSERT_TRUE(GifDecoder::Decode(gif.data(), gif.size(), image));
    // Stops at the first difference, since after one bad code the rest would differ as well.
    for (int i = 0; i < 128 * 96; ++i)
        ASSERT_EQ(image.mPixels[i], NoisyColor(d, i)) << "pixel " << i;
}

TEST(GifDecoder, TableFullWithoutClearEndsTheDecoding)
{
    GifDesc d = NoisyGif(128, 96, false);
    Bytes gif = EncodeGif(d);
    Image image;
    ASSERT_TRUE(GifDecoder::Decode(gif.data(), gif.size(), image));
    ASSERT_EQ(image.mWidth, 128);
    int produced = 0;
    // Counts the pixels that are right from the start. The decoder reports success here, so this
    // count is what shows where it ended.
    while (produced < 128 * 96 && image.mPixels[produced] == NoisyColor(d, produced))
        ++produced;
    // More than one row of 128 pixels must come out, but not the whole picture.
    EXPECT_GT(produced, 128);
    EXPECT_LT(produced, 128 * 96);
    // Rows the decoding did not reach stay transparent black.
    EXPECT_EQ(image.GetPixel(127, 95), 0u);
}

TEST(GifDecoder, OddFilesDecodeSafely)
{
    struct Case
    {
        const char* name;
        GifDesc desc;
        uint32_t firstPixel;
        uint32_t lastPixel;
    };
    GifDesc base;
    base.width = 3;
    base.height = 2;
    base.indices = {0, 1, 3, 3, 1, 0};
    base.globalPalette = {255, 0, 0, 0, 255, 0}; // two entries: index 3 lies beyond the table
    GifDesc noTable = base;
    noTable.globalPalette.clear();
    // The indices go up to 3, which takes two bits, and there is no table here whose size could
    // say so.
    noTable.codeSize = 2;
    // Both tables have two entries. Index 0 must be blue from the local one and not red from the
    // global one.
    GifDesc local = base;
    local.localPalette = {0, 0, 255, 1, 2, 3};
    std::vector<Case> cases = {
        {"index beyond the table", base, 0xFFFF0000u, 0xFFFF0000u},
        {"no colour table", noTable, 0u, 0u},
        {"local table wins", local, 0xFF0000FFu, 0xFF0000FFu},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Bytes gif = EncodeGif(c.desc);
        Image image;
        ASSERT_TRUE(GifDecoder::Decode(gif.data(), gif.size(), image));
        EXPECT_EQ(image.GetPixel(0, 0), c.firstPixel);
        EXPECT_EQ(image.GetPixel(2, 1), c.lastPixel);
        // Index 3 in all three files: no table has such an entry, so the pixel stays transparent
        // black.
        EXPECT_EQ(image.GetPixel(2, 0), 0u);
    }
}

TEST(GifDecoder, BadCodeSizesFailWithALogLine)
{
    for (int codeSize : {0, 1, 9, 12, 255})
    {
        GifDesc d;
        d.width = 2;
        d.height = 2;
        d.indices = {0, 1, 1, 0};
        d.globalPalette = {1, 2, 3, 4, 5, 6};
        Bytes gif = EncodeGif(d);
        // The code size byte follows the 10-byte image descriptor, after the header and the table.
        size_t at = 13 + 6 + 10;
        // Only this byte, number 29, is changed in a file that is otherwise good. The values 1 and
        // 9 lie just outside the range of 2 to 8 that GIF uses.
        gif[at] = static_cast<uint8_t>(codeSize);
        size_t mark = LogText().size();
        Image image;
        EXPECT_FALSE(GifDecoder::Decode(gif.data(), gif.size(), image)) << codeSize;
        EXPECT_NE(LogSince(mark).find("bad code size"), std::string::npos);
    }
}

TEST(GifDecoder, FirstOfSeveralImagesAndFilesWithoutImages)
{
    GifDesc d;
    d.width = 2;
    d.height = 1;
    // The first pixel tells the two images apart: index 1 here gives 0x141414, while index 0 in
    // the second gives 0x0A0A0A.
    d.indices = {1, 0};
    d.globalPalette = {10, 10, 10, 20, 20, 20};
    Bytes first = EncodeGif(d);
    d.indices = {0, 0};
    Bytes second = EncodeGif(d);
    // Append the second file's image (descriptor onwards) in place of the first file's trailer.
    Bytes both(first.begin(), first.end() - 1);
    // Skips the second file's 13 header bytes and its 6 bytes of colour table. Its own trailer
    // then closes the joined file.
    both.insert(both.end(), second.begin() + 13 + 6, second.end());
    Image image;
    ASSERT_TRUE(GifDecoder::Decode(both.data(), both.size(), image));
    EXPECT_EQ(image.GetPixel(0, 0), 0xFF141414u);

    // Header and colour table followed at once by the trailer: a well-formed file with nothing to
    // show.
    Bytes noImage(first.begin(), first.begin() + 13 + 6);
    noImage.push_back(';');
    EXPECT_FALSE(GifDecoder::Decode(noImage.data(), noImage.size(), image));
    Bytes wrongSignature = first;
    // Gives a signature that is neither GIF87a nor GIF89a; the rest of the file is unchanged.
    wrongSignature[4] = '8';
    EXPECT_FALSE(GifDecoder::Decode(wrongSignature.data(), wrongSignature.size(), image));
}

} // namespace
