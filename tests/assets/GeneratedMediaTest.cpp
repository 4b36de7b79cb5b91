/*
 * Checks the generated fonts and sounds at the byte level, with small little-endian readers over
 * whole files in memory. Font descriptions are measured against their PNG sheets. The sounds all
 * come from one name list: WAV headers and Ogg pages are walked by hand, and the Ogg files are
 * also decoded by Tremor through callbacks over a byte vector. DecodeSound then turns either form
 * into float channels, from which the last test computes peak and loudness and compares the sounds
 * within each family.
 */
#include "AssetTree.h"
#include "tools/assetgen/AudioLevels.h"

#include <gtest/gtest.h>
#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace assets_test
{
namespace
{

// Builds the value from the highest byte down, so the result does not depend on the host's byte
// order: 50 50 4F 4D gives 0x4D4F5050. There is no range check; the caller must know that o + 3 is
// inside the vector.
int32_t I32(const std::vector<uint8_t>& b, size_t o)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | b[o + static_cast<size_t>(i)];
    return static_cast<int32_t>(v);
}
// Copies the bits with memcpy, since reading an int through a float pointer would break the
// aliasing rules.
float F32(const std::vector<uint8_t>& b, size_t o)
{
    const int32_t i = I32(b, o);
    float f;
    std::memcpy(&f, &i, 4);
    return f;
}

TEST(GeneratedFonts, BinaryDescriptionsFitTheirSheets)
{
    const AssetTree& tree = AssetTree::Shared();
    for (const char* font : {"Fonts\\texasled28", "Fonts\\bauhaus9310", "Fonts\\bauhaus9312"})
    {
        SCOPED_TRACE(font);
        const auto desc = tree.Read(std::string(font) + "\\font.description");
        const auto sheet = PngSize(tree.Read(std::string(font) + "\\data0.png"));
        ASSERT_GE(desc.size(), 8u);
        ASSERT_TRUE(sheet.has_value());
        const int sheets = I32(desc, 0), glyphs = I32(desc, 4);
        EXPECT_EQ(sheets, 1);
        // The file is an 8-byte header and 33 bytes per glyph, so 90 glyphs need 8 + 2970 = 2978
        // bytes. An exact match also guarantees that the reads in the loop stay inside the data.
        ASSERT_EQ(desc.size(), 8u + 33u * static_cast<size_t>(glyphs));
        bool digits[10] = {};
        for (int g = 0; g < glyphs; ++g)
        {
            // Within a record the character is at 0, an integer at 1, four floats at 5, 9, 13 and
            // 17, and the advance at 21. The remaining eight bytes are not checked here.
            const size_t o = 8 + 33 * static_cast<size_t>(g);
            const int c = desc[o];
            if (c >= '0' && c <= '9')
                digits[c - '0'] = true;
            EXPECT_EQ(I32(desc, o + 1), 0);
            // Width and height fields are one less than the pixels the glyph covers.
            const float x = F32(desc, o + 5), y = F32(desc, o + 9), w = F32(desc, o + 13),
                        h = F32(desc, o + 17);
            EXPECT_GE(w, 0.0f);
            // A glyph at x = 10 with a stored width of 19 covers the 20 pixels 10 to 29, so the
            // sheet must be at least 10 + 19 + 1 = 30 wide.
            EXPECT_LE(x + w + 1, static_cast<float>(sheet->first)) << "glyph " << c;
            EXPECT_LE(y + h + 1, static_cast<float>(sheet->second)) << "glyph " << c;
            EXPECT_GT(I32(desc, o + 21), 0) << "advance of glyph " << c;
        }
        for (bool d : digits)
            EXPECT_TRUE(d) << "every digit is present";
    }
}

TEST(GeneratedFonts, TextDescriptionsListOneEntryPerCharacter)
{
    const AssetTree& tree = AssetTree::Shared();
    for (const char* font :
         {"fonts\\harlowsoliditalic28bold", "Fonts\\bauhaus9316", "Fonts\\bauhaus9336", "Fonts\\bauhaus9348"})
    {
        SCOPED_TRACE(font);
        const std::string text = tree.ReadText(std::string(font) + ".txt");
        ASSERT_FALSE(text.empty());
        for (unsigned char c : text)
            EXPECT_LT(c, 0x80) << "the statement reader drops bytes above 0x7F";
        // Adds up the entries of all Define statements of one kind. Lists other than CharList are
        // measured by counting the character open between the outer bracket and the closing ");".
        // CharList ignores open, which is why its call passes 0.
        auto count = [&](const std::string& kind, char open)
        {
            int n = 0;
            for (size_t at = text.find("Define " + kind); at != std::string::npos;
                 at = text.find("Define " + kind, at + 1))
            {
                const size_t end = text.find(");", at);
                // Starts behind the outer bracket, so in RectList and OffsetList only the bracket
                // of each entry is counted.
                size_t i = text.find('(', at) + 1;
                if (kind != "CharList")
                {
                    for (; i < end; ++i)
                        n += text[i] == open;
                    continue;
                }
                // Quoted characters: quote, the character, the same quote, then a comma or the end.
                while (i + 2 < end + 1)
                {
                    EXPECT_TRUE(text[i] == '\'' || text[i] == '"');
                    EXPECT_EQ(text[i + 2], text[i]);
                    ++n;
                    i += 3;
                    if (text[i] == ',')
                        ++i;
                    else
                        break;
                }
            }
            return n;
        };
        const int chars = count("CharList", 0);
        EXPECT_GE(chars, 90);
        // Widths are plain numbers, so their commas are counted, and a single list has one comma
        // fewer than it has entries.
        EXPECT_EQ(count("WidthList", ',') + 1, chars);
        EXPECT_EQ(count("RectList", '('), chars);
        EXPECT_EQ(count("OffsetList", '('), chars);
        const size_t layer = text.find("LayerSetImage Main '");
        ASSERT_NE(layer, std::string::npos);
        // 20 is the length of the search text including its opening quote, so start is the first
        // character of the sheet name.
        const size_t start = layer + 20, end = text.find('\'', start);
        const std::string sheetName = std::string(font).substr(0, std::string(font).rfind('\\') + 1) +
                                      text.substr(start, end - start) + ".png";
        EXPECT_TRUE(PngSize(tree.Read(sheetName)).has_value()) << sheetName;
    }
}

// Little-endian like I32 and also without a range check. The result is unsigned, so callers
// reading samples cast it to int16_t to get the sign back.
uint16_t U16(const std::vector<uint8_t>& b, size_t o)
{
    return static_cast<uint16_t>(b[o] | (b[o + 1] << 8));
}

// The sounds the game's loading code asks for, and the few that screens play themselves.
const char* const kGameSounds[] = {"Sounds\\Bonus\\GotJewel",
                                   "Sounds\\Bonus\\JewelLand",
                                   "Sounds\\Shuffle",
                                   "Sounds\\Pop",
                                   "Sounds\\Pop2",
                                   "Sounds\\Pop3",
                                   "Sounds\\Pop4",
                                   "Sounds\\Pop5",
                                   "Sounds\\Lockit",
                                   "Sounds\\BigPop",
                                   "Sounds\\BigBang",
                                   "Sounds\\MoppletBump",
                                   "sounds\\SwitchClick",
                                   "sounds\\scramble",
                                   "sounds\\lockclank",
                                   "sounds\\gameover",
                                   "sounds\\gameover2",
                                   "sounds\\gameselect",
                                   "sounds\\hilite",
                                   "sounds\\hilitelow",
                                   "sounds\\click",
                                   "Sounds\\Transition",
                                   "Sounds\\eyechirp",
                                   "sounds\\bottled",
                                   "sounds\\ting",
                                   "sounds\\eyesescape",
                                   "sounds\\plugbottle",
                                   "sounds\\levelup",
                                   "sounds\\NoMoreMoves",
                                   "sounds\\shakebottle",
                                   "sounds\\leveluppop",
                                   "sounds\\releasemopplets",
                                   "sounds\\badmove",
                                   "sounds\\ready",
                                   "sounds\\go",
                                   "sounds\\MultiPop",
                                   "sounds\\manymopplets",
                                   "sounds\\SpeedWarning",
                                   "sounds\\BreakLock",
                                   "sounds\\BigScore",
                                   "sounds\\Moppled",
                                   "sounds\\MoppledDoom",
                                   "sounds\\SelectPuzzle",
                                   "sounds\\bubble1",
                                   "sounds\\bubble2",
                                   "sounds\\speaks\\popshriek1",
                                   "sounds\\speaks\\popshriek2",
                                   "sounds\\speaks\\popshriek3",
                                   "sounds\\speaks\\popshriek4",
                                   "sounds\\speaks\\popshriek5",
                                   "sounds\\speaks\\popshriek6",
                                   "sounds\\speaks\\poke_boredom",
                                   "sounds\\speaks\\handsoff",
                                   "Sounds\\flash",
                                   "sounds\\cascadepop",
                                   "sounds\\gettrophy",
                                   "sounds\\trophyjoy",
                                   "sounds\\eyebonus",
                                   "Sounds\\popeyes",
                                   "Sounds\\squeezeout",
                                   "Sounds\\Zen",
                                   "sounds\\speaks\\pokemopplet",
                                   "sounds\\speaks\\cough",
                                   "sounds\\speaks\\oggleoggle",
                                   "sounds\\speaks\\smallsneeze",
                                   "sounds\\speaks\\hugesneeze",
                                   "sounds\\bonuslife",
                                   "sounds\\bonusting",
                                   "sounds\\gotrainbow",
                                   "sounds\\speaks\\dizzy",
                                   "sounds\\speaks\\hurk",
                                   "sounds\\speaks\\sweetrelief",
                                   "sounds\\boilmopplets",
                                   "sounds\\highscore",
                                   "sounds\\trophyenlarge",
                                   "sounds\\trophyshrink"};

TEST(GeneratedSounds, EverySoundExistsInOneForm)
{
    const AssetTree& tree = AssetTree::Shared();
    int ogg = 0;
    for (const char* name : kGameSounds)
    {
        const bool hasWav = tree.Find(std::string(name) + ".wav").has_value();
        const bool hasOgg = tree.Find(std::string(name) + ".ogg").has_value();
        // On two bools, not-equal means exactly one is true, so a sound in both forms fails just
        // like a sound in neither.
        EXPECT_NE(hasWav, hasOgg) << name << ": exactly one of WAV and Ogg";
        ogg += hasOgg;
    }
    EXPECT_GT(ogg, 0) << "both loader paths are used by real data";
}

TEST(GeneratedSounds, WavFilesHaveTheExactHeaderAndAreNeitherSilentNorClipped)
{
    const AssetTree& tree = AssetTree::Shared();
    int stereo = 0, wavs = 0;
    for (const char* name : kGameSounds)
    {
        const auto b = tree.Read(std::string(name) + ".wav");
        // An empty result stands for a sound without a WAV form; the test above makes sure it then
        // has an Ogg one.
        if (b.empty())
            continue;
        SCOPED_TRACE(name);
        ++wavs;
        // 44 bytes is the whole header, up to and including the data length, so the fixed offsets
        // below can be read without further checks.
        ASSERT_GE(b.size(), 44u);
        EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
        // The RIFF length leaves out its own 8 bytes, the tag and the length field.
        EXPECT_EQ(static_cast<size_t>(I32(b, 4)), b.size() - 8);
        EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(I32(b, 16), 16);
        EXPECT_EQ(U16(b, 20), 1) << "PCM";
        const int channels = U16(b, 22);
        EXPECT_TRUE(channels == 1 || channels == 2);
        stereo += channels == 2;
        const int rate = I32(b, 24);
        EXPECT_EQ(U16(b, 34), 16);
        // A frame is one 16-bit sample per channel: 4 bytes in stereo, which at 44100 Hz makes
        // 176400 bytes per second for the check below.
        EXPECT_EQ(U16(b, 32), channels * 2);
        EXPECT_EQ(I32(b, 28), rate * channels * 2);
        EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
        ASSERT_EQ(static_cast<size_t>(I32(b, 40)), b.size() - 44) << "no other chunks";
        int peak = 0;
        size_t clipped = 0;
        for (size_t o = 44; o + 1 < b.size(); o += 2)
        {
            // Widened to int before abs, so -32768 becomes 32768 instead of overflowing, and
            // counts as clipped just like 32767.
            const int s = static_cast<int16_t>(U16(b, o));
            peak = std::max(peak, std::abs(s));
            clipped += std::abs(s) >= 32767;
        }
        EXPECT_GT(peak, 3000) << "not silent";
        EXPECT_EQ(clipped, 0u);
        // Sounds start and end at silence, so they never click, and a loop joins without a step.
        EXPECT_LT(std::abs(static_cast<int16_t>(U16(b, 44))), 200);
        // In a stereo file the first sample belongs to the left channel and this last one to the
        // right. The limit of 200 is about 0.6 percent of full scale.
        EXPECT_LT(std::abs(static_cast<int16_t>(U16(b, b.size() - 2))), 200);
    }
    EXPECT_GT(wavs, 0);
    EXPECT_GT(stereo, 0) << "both channel layouts are used";
}

TEST(GeneratedSounds, OggFilesAreOneStreamWithAFixedSerial)
{
    const AssetTree& tree = AssetTree::Shared();
    for (const char* name : kGameSounds)
    {
        const auto b = tree.Read(std::string(name) + ".ogg");
        if (b.empty())
            continue;
        SCOPED_TRACE(name);
        // Walk the pages: every page belongs to one serial, the first starts the stream, the last ends it.
        size_t at = 0;
        int pages = 0;
        uint8_t lastFlags = 0;
        int32_t serial = 0;
        // Continues only while a full 27-byte page header remains. Fewer leftover bytes end the
        // loop and are caught by the comparison of at with the file size.
        while (at + 27 <= b.size())
        {
            ASSERT_EQ(std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4),
                      "OggS");
            const uint8_t flags = b[at + 5];
            if (pages == 0)
            {
                // In the flags byte, bit value 2 marks the first page of a stream and 4 the last.
                EXPECT_TRUE(flags & 2) << "beginning of stream";
                serial = I32(b, at + 14);
            }
            EXPECT_EQ(I32(b, at + 14), serial);
            const int segments = b[at + 26];
            // The segment table follows the header and its length comes from the file, so it is
            // checked before the loop reads it.
            ASSERT_LE(at + 27 + static_cast<size_t>(segments), b.size());
            size_t body = 0;
            for (int s = 0; s < segments; ++s)
                body += b[at + 27 + static_cast<size_t>(s)];
            // The body length is the sum of the table: two segments of 255 and 40 bytes give 295,
            // and the next page starts 27 + 2 + 295 = 324 bytes on.
            at += 27 + static_cast<size_t>(segments) + body;
            lastFlags = flags;
            ++pages;
        }
        EXPECT_EQ(at, b.size());
        EXPECT_GE(pages, 3);
        EXPECT_TRUE(lastFlags & 4) << "end of stream";
        EXPECT_EQ(serial, 0x4D4F5050);
    }
}

// The data source behind the decoder callbacks. It only points at the bytes, so the vector must
// outlive the decoder. MemRead and MemSeek both keep at between 0 and the size.
struct MemoryFile
{
    const std::vector<uint8_t>* bytes;
    size_t at = 0;
};

// Follows the fread contract: it copies what is left and returns whole items, with 0 meaning the
// end. With 10 bytes left, a request for 4096 items of size 1 copies 10 and returns 10.
size_t MemRead(void* ptr, size_t size, size_t count, void* source)
{
    auto* f = static_cast<MemoryFile*>(source);
    // The subtraction cannot wrap around, because at does not go past the size.
    const size_t n = std::min(size * count, f->bytes->size() - f->at);
    std::memcpy(ptr, f->bytes->data() + f->at, n);
    f->at += n;
    return size ? n / size : 0;
}
// Works out the target in a signed type, so a negative result can be recognised. A target outside
// the data returns -1 and leaves the position alone; the end itself is allowed, and reads from
// there return 0.
int MemSeek(void* source, ogg_int64_t offset, int whence)
{
    auto* f = static_cast<MemoryFile*>(source);
    const long long base =
        whence == SEEK_SET
            ? 0
            : (whence == SEEK_CUR ? static_cast<long long>(f->at) : static_cast<long long>(f->bytes->size()));
    const long long to = base + offset;
    if (to < 0 || to > static_cast<long long>(f->bytes->size()))
        return -1;
    f->at = static_cast<size_t>(to);
    return 0;
}
long MemTell(void* source)
{
    return static_cast<long>(static_cast<MemoryFile*>(source)->at);
}

TEST(GeneratedSounds, OggFilesDecodeThroughTheGamesDecoderAndAreNeitherSilentNorClipped)
{
    const AssetTree& tree = AssetTree::Shared();
    int decoded = 0;
    for (const char* name : kGameSounds)
    {
        const auto b = tree.Read(std::string(name) + ".ogg");
        if (b.empty())
            continue;
        SCOPED_TRACE(name);
        MemoryFile file{&b};
        OggVorbis_File vf;
        // The close callback is null because the vector belongs to the caller. ov_clear then frees
        // only the decoder's own state.
        const ov_callbacks callbacks = {MemRead, MemSeek, nullptr, MemTell};
        ASSERT_EQ(ov_open_callbacks(&file, &vf, nullptr, 0, callbacks), 0);
        const vorbis_info* info = ov_info(&vf, -1);
        ASSERT_NE(info, nullptr);
        EXPECT_TRUE(info->channels == 1 || info->channels == 2);
        int peak = 0;
        size_t samples = 0, clipped = 0;
        char buffer[4096];
        int section = 0;
        // ov_read returns a byte count, often less than the buffer holds. Zero at the end and a
        // negative error code both stop the loop, so a stream that breaks off early shows up only
        // in the sample count and the peak.
        for (long n; (n = ov_read(&vf, buffer, sizeof buffer, &section)) > 0;)
            for (long i = 0; i + 1 < n; i += 2)
            {
                int16_t v;
                std::memcpy(&v, buffer + i, 2);
                peak = std::max(peak, std::abs(static_cast<int>(v)));
                clipped += std::abs(static_cast<int>(v)) >= 32767;
                ++samples;
            }
        ov_clear(&vf);
        EXPECT_GT(samples, 1000u);
        EXPECT_GT(peak, 3000) << "not silent";
        // Lossy coding can push a peak slightly past its source, so a few full-scale samples are
        // tolerated, unlike in the WAV test: 44100 samples give a limit of 45, which allows 44.
        EXPECT_LT(clipped, samples / 1000 + 1) << "no clipping";
        ++decoded;
    }
    EXPECT_GT(decoded, 0);
}

// One sound decoded from whichever form it was written in, as floats per channel.
struct Decoded
{
    // Remains 0 when neither form could be opened; both channels are empty in that case.
    int rate = 0;
    std::vector<float> left, right; // right empty for mono
};

// Tries the WAV first and falls back to the Ogg. A failure is reported only through an empty left
// channel, so callers must check that before using the rate. The WAV branch trusts the fixed
// 44-byte header that the WAV test checks.
Decoded DecodeSound(const AssetTree& tree, const std::string& name)
{
    Decoded d;
    const auto wav = tree.Read(name + ".wav");
    if (wav.size() >= 44)
    {
        const int channels = U16(wav, 22);
        d.rate = I32(wav, 24);
        // k counts samples across the channels. In stereo, even k goes left and odd k goes right;
        // in mono everything goes left.
        for (size_t o = 44, k = 0; o + 1 < wav.size(); o += 2, ++k)
        {
            // Dividing by 32768 maps the 16-bit range to -1.0 up to just under 1.0.
            const float v = static_cast<int16_t>(U16(wav, o)) / 32768.0f;
            (channels == 2 && k % 2 ? d.right : d.left).push_back(v);
        }
        return d;
    }
    const auto ogg = tree.Read(name + ".ogg");
    MemoryFile file{&ogg};
    OggVorbis_File vf;
    const ov_callbacks callbacks = {MemRead, MemSeek, nullptr, MemTell};
    if (ogg.empty() || ov_open_callbacks(&file, &vf, nullptr, 0, callbacks) != 0)
        return d;
    const vorbis_info* info = ov_info(&vf, -1);
    // The info belongs to the decoder, so rate and channel count are copied out before ov_clear
    // releases it.
    d.rate = static_cast<int>(info->rate);
    const int channels = info->channels;
    char buffer[4096];
    int section = 0;
    // Lives outside the read loop so that the left and right turns carry on correctly from one
    // buffer to the next.
    size_t k = 0;
    for (long n; (n = ov_read(&vf, buffer, sizeof buffer, &section)) > 0;)
        for (long i = 0; i + 1 < n; i += 2, ++k)
        {
            int16_t v;
            std::memcpy(&v, buffer + i, 2);
            (channels == 2 && k % 2 ? d.right : d.left).push_back(v / 32768.0f);
        }
    ov_clear(&vf);
    return d;
}

// The figures of every sound, printed as a table, against the bounds the mix keeps: full rate,
// peaks under -1 dBFS, and one loudness per family within 3 dB.
TEST(GeneratedSounds, EverySoundKeepsTheRatePeakAndItsFamilysLoudness)
{
    const AssetTree& tree = AssetTree::Shared();
    std::map<assetgen::SoundFamily, std::pair<double, double>> range; // quietest, loudest
    // Indexed by the numeric value of SoundFamily, so the order must follow that enum and a new
    // family needs a name here.
    static const char* const kFamilies[] = {"interface", "voice", "jingle", "effect"};
    std::printf("%-36s %-9s %6s %8s %9s %7s %8s\n", "sound", "family", "rate", "peak dB", "loud dB", "len s",
                "width dB");
    for (const char* name : kGameSounds)
    {
        SCOPED_TRACE(name);
        const Decoded d = DecodeSound(tree, name);
        // Stopping here also keeps a rate of 0 out of the length division in the table row.
        ASSERT_FALSE(d.left.empty());
        // Loudness is measured on the average of both channels, so opposite signals cancel: 0.5
        // and -0.5 give 0. A mono sound is used as it is.
        std::vector<float> mono = d.left;
        if (!d.right.empty())
            for (size_t i = 0; i < mono.size() && i < d.right.size(); ++i)
                mono[i] = (d.left[i] + d.right[i]) / 2;
        const assetgen::SoundFamily family = assetgen::FamilyOf(name);
        const double peak = std::max(assetgen::PeakDb(d.left), assetgen::PeakDb(d.right));
        const double loud = assetgen::WindowLoudnessDb(mono, d.rate);
        // -200 is a placeholder that marks mono sounds in the table; no check uses the width.
        const double width = d.right.empty() ? -200.0 : assetgen::WidthDb(d.left, d.right);
        std::printf("%-36s %-9s %6d %8.2f %9.2f %7.2f %8.1f\n", name, kFamilies[static_cast<int>(family)],
                    d.rate, peak, loud, d.left.size() / double(d.rate), width);
        EXPECT_EQ(d.rate, 44100);
        // -1 dB is about 0.89 of full scale.
        EXPECT_LE(peak, -1.0);
        // The first sound of a family sets both ends of its range; for later ones try_emplace
        // changes nothing and returns the existing entry, which the next two lines widen. Loudness
        // values of -18, -20 and -17 end as the pair -20, -17.
        auto [it, fresh] = range.try_emplace(family, loud, loud);
        it->second.first = std::min(it->second.first, loud);
        it->second.second = std::max(it->second.second, loud);
        (void)fresh;
    }
    // The spread is known only after all sounds have been measured, so it is judged in a second
    // loop. The pair -20, -17 differs by 3.0 and still passes.
    for (const auto& [family, r] : range)
    {
        std::printf("%-9s loudness %.2f .. %.2f dB\n", kFamilies[static_cast<int>(family)], r.first,
                    r.second);
        EXPECT_LE(r.second - r.first, 3.0) << kFamilies[static_cast<int>(family)];
    }
}

} // namespace
} // namespace assets_test
