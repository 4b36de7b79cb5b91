/*
 * Checks the generated asset tree from the outside, without the engine. The tests take the tree
 * from AssetTree::Shared() and the expected names, sizes and frame counts from
 * AssetTree::Manifest(), then compare the files' own headers with them; GIF image data is also
 * decoded far enough to count its pixels. Tests that need a run of their own generate into a
 * TempDir, so the shared tree is only read here. The loader's picture names are kept in a table
 * that the manifest must cover, spelling included.
 */
#include "AssetTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace assets_test
{
namespace
{

namespace fs = std::filesystem;

// Takes its argument by value and changes that copy in place, so the caller's string is untouched.
std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Reads the whole tree into memory, keyed by path, so two trees can be compared by name and
// content; timestamps and empty folders play no part.
std::map<std::string, std::vector<char>> Snapshot(const std::string& root)
{
    std::map<std::string, std::vector<char>> files;
    // The throwing form of the iterator is used, so an unreadable or missing root ends the test
    // with an exception instead of passing as an empty tree.
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file())
        {
            std::ifstream in(e.path(), std::ios::binary);
            // The key is relative to the root; with full paths no name from one folder would be
            // found in the other.
            files[fs::relative(e.path(), root).string()] =
                std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        }
    return files;
}

// A fresh folder for one test, removed with everything in it when the test's scope ends, also when
// an ASSERT returns early.
struct TempDir
{
    std::string mPath;
    TempDir()
    {
        std::string pattern = (fs::temp_directory_path() / "mopplet-assets-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            mPath = pattern;
    }
    ~TempDir()
    {
        // Removal errors are dropped, since a destructor must not throw and a leftover folder
        // should not fail the test.
        std::error_code ec;
        fs::remove_all(mPath, ec);
    }
};

// Decodes a single-image GIF with the variable-width LZW the game's reader uses and counts the
// pixels produced before the data ends; 0 when the stream is malformed.
size_t DecodedGifPixels(const std::vector<uint8_t>& b)
{
    // The fixed start of a GIF is 13 bytes: the 6-byte signature and version, then the 7-byte
    // screen descriptor whose flags are at offset 10.
    size_t at = 13;
    // The top bit of the flags says a global colour table follows. Pictures without one are
    // rejected, because this reader takes no local table either.
    if (b.size() < at || !(b[10] & 0x80))
        return 0;
    // The low three bits n mean 2^(n+1) colours of 3 bytes each: n = 7 gives 3 << 8 = 768 bytes to
    // skip, n = 0 gives 6.
    at += 3u << ((b[10] & 7) + 1);
    // Extensions, such as the graphic control block that holds transparency, may stand before the
    // image. Each is 0x21, a label byte, then length-prefixed sub-blocks.
    while (at < b.size() && b[at] == 0x21)
    {
        at += 2;
        // Steps over a sub-block's length byte and its data together; a zero length ends the
        // chain.
        while (at < b.size() && b[at])
            at += b[at] + 1u;
        // Skips the zero byte that closed the chain, so that at stands on the next block's first
        // byte.
        ++at;
    }
    // The image descriptor is 10 bytes with its flags last. Asking for 11 also covers the code
    // size byte read right after it. A local colour table, the flags' top bit, counts as
    // malformed.
    if (at + 11 > b.size() || b[at] != 0x2C || (b[at + 9] & 0x80))
        return 0;
    at += 10;
    const int minSize = b[at++];
    std::vector<uint8_t> data;
    // The sub-blocks are joined before decoding because a code's bits may start in one block and
    // end in the next.
    while (at < b.size() && b[at])
    {
        const size_t n = b[at];
        // A block that claims more bytes than the file has left is an error; without this check
        // the insert would read past the end of b.
        if (at + 1 + n > b.size())
            return 0;
        data.insert(data.end(), b.begin() + static_cast<long>(at) + 1,
                    b.begin() + static_cast<long>(at + 1 + n));
        at += n + 1;
    }
    // The two codes after the plain colours are reserved. With minSize 8, clear is 256, end is
    // 257, the first free entry is 258 and codes start 9 bits wide.
    const int clear = 1 << minSize, end = clear + 1;
    int next = clear + 2, width = minSize + 1, prev = -1;
    // 12-bit codes allow 4096 entries. Only the number of pixels is wanted, so a string's length
    // is enough and its colours are never rebuilt.
    std::vector<int> prefix(4096), length(4096);
    // Each plain colour code stands for a single pixel; longer strings are built on these.
    for (int i = 0; i < clear; ++i)
        length[static_cast<size_t>(i)] = 1;
    size_t pixels = 0, bit = 0;
    // Runs only while a whole code is left, so fewer than width trailing bits are never read as
    // one.
    while (bit + static_cast<size_t>(width) <= data.size() * 8)
    {
        int code = 0;
        // GIF packs codes from the lowest bit up: the first bit read becomes bit 0 of the code,
        // and a code may cross a byte boundary.
        for (int k = 0; k < width; ++k, ++bit)
            code |= ((data[bit / 8] >> (bit % 8)) & 1) << k;
        // The end code is the one way to a non-zero result, so data that is cut off cannot pass
        // with a partial count.
        if (code == end)
            return pixels;
        // A clear code empties the table and narrows the codes again. With prev at -1, the first
        // code after it adds no entry, as it has no string before it to extend.
        if (code == clear)
        {
            next = clear + 2;
            width = minSize + 1;
            prev = -1;
            continue;
        }
        // A code may name at most the entry about to be made, and that only when there is a
        // previous string to make it from; anything higher refers to a string that does not exist
        // yet.
        if (code > next || (code == next && prev < 0))
            return 0;
        // The entry is added before the code's length is looked up, since the code may be this
        // very entry. With minSize 2, the codes 4, 1, 6, 6, 5 clear the table, then give 1, 2 and
        // 2 pixels, and end with 5. A full table stays as it is until the next clear.
        if (prev >= 0 && next < 4096)
        {
            prefix[static_cast<size_t>(next)] = prev;
            // The new string is the previous one plus one pixel, whatever that pixel's colour.
            length[static_cast<size_t>(next)] = length[static_cast<size_t>(prev)] + 1;
            ++next;
            // Codes widen as soon as the next free entry no longer fits: when next reaches 512, 9
            // bits become 10. At 12 bits the width stays. Widening one code early or late would
            // misread all that follows up to the next clear.
            if (next == (1 << width) && width < 12)
                ++width;
        }
        pixels += static_cast<size_t>(length[static_cast<size_t>(code)]);
        prev = code;
    }
    // The data ran out before an end code, which counts as malformed however many pixels were
    // produced.
    return 0;
}

// Guards against output that depends on the clock, an unseeded random source or the order of a
// folder listing. The first tree may come from another process of the run.
TEST(AssetTree, TwoRunsWriteIdenticalTrees)
{
    const AssetTree& first = AssetTree::Shared();
    TempDir second;
    ASSERT_EQ(AssetTree::Generate(second.mPath), 0);
    const auto a = Snapshot(first.Root()), b = Snapshot(second.mPath);
    // Without this, two runs that wrote nothing would count as identical.
    ASSERT_FALSE(a.empty());
    // Equal counts, together with every name of a being found in b below, mean that the two sets
    // of names are the same.
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [name, bytes] : a)
    {
        auto it = b.find(name);
        // Must stop the test here, because the next line dereferences the iterator.
        ASSERT_NE(it, b.end()) << name;
        // Compared inside EXPECT_TRUE so that a failure prints the file's name and not the bytes
        // of both files.
        EXPECT_TRUE(it->second == bytes) << name << " differs between runs";
    }
}

// Plants files in a folder before the tool runs there, then checks which of them survive:
// leftovers of an earlier tree must go, while the player's profile settings must stay.
TEST(AssetTree, RunRemovesStaleFilesAndTheCache)
{
    TempDir dir;
    fs::create_directories(dir.mPath + "/cached/safemode");
    fs::create_directories(dir.mPath + "/Textures");
    fs::create_directories(dir.mPath + "/Profiles");
    // Each stream is a temporary, closed at the end of its statement, so the files are on disk
    // before the tool starts.
    std::ofstream(dir.mPath + "/cached/safemode/old.cached") << "x";
    std::ofstream(dir.mPath + "/Textures/stale.png") << "x";
    std::ofstream(dir.mPath + "/Profiles/config.cfg") << "kept";
    ASSERT_EQ(AssetTree::Generate(dir.mPath), 0);
    // The whole cache folder has to be gone, not only the planted file, so that no picture cached
    // from an older tree can be picked up.
    EXPECT_FALSE(fs::exists(dir.mPath + "/cached"));
    EXPECT_FALSE(fs::exists(dir.mPath + "/Textures/stale.png"));
    EXPECT_TRUE(fs::exists(dir.mPath + "/Profiles/config.cfg")) << "the player's files are not the tool's";
}

// Compares three things for each picture: the manifest's numbers, the header of the file on disk
// and, for GIFs, the decoded data. EXPECT failures let the loop go on, while an ASSERT ends the
// test at that picture.
TEST(AssetTree, EveryManifestPictureExistsWithItsSizeAndLayout)
{
    const AssetTree& tree = AssetTree::Shared();
    const auto manifest = AssetTree::Manifest();
    ASSERT_FALSE(manifest.empty());
    for (const ManifestLine& m : manifest)
    {
        if (m.mKind == "sound")
            continue;
        SCOPED_TRACE(m.mName);
        // Read needs the name with its extension, which is mFile; mName is the name without one
        // that the loader is given.
        const auto bytes = tree.Read(m.mFile);
        ASSERT_FALSE(bytes.empty()) << "missing " << m.mFile;
        // Also protects the remainders below from a division by zero, since an unreadable count
        // comes out of the manifest as 0.
        ASSERT_GE(m.mFrames, 1);
        // Frames of a vstrip are stacked, so the height must divide evenly; the other kinds lay
        // them side by side and divide the width. An 800 wide strip of 3 frames would leave 2
        // pixels over.
        if (m.mKind == "vstrip")
            EXPECT_EQ(m.mHeight % m.mFrames, 0);
        else
            EXPECT_EQ(m.mWidth % m.mFrames, 0) << "strip width is frames x frame width";
        // Takes the last four characters, dot included, so only three-letter extensions are
        // recognised.
        const std::string ext = Lower(m.mFile.substr(m.mFile.size() - 4));
        if (ext == ".png")
        {
            const auto size = PngSize(bytes);
            ASSERT_TRUE(size.has_value());
            EXPECT_EQ(size->first, m.mWidth);
            EXPECT_EQ(size->second, m.mHeight);
        }
        else if (ext == ".jpg")
        {
            ASSERT_GE(bytes.size(), 4u);
            // FF D8 is the marker that opens every JPEG file.
            EXPECT_EQ(bytes[0], 0xFF);
            EXPECT_EQ(bytes[1], 0xD8);
            // The frame header: size and three components, which is all the loader converts.
            size_t sof = 0;
            // Looks for the first baseline (C0) or progressive (C2) frame header. The bound keeps
            // sof + 9 inside the data, and 0 can stand for "not found" because the search starts
            // at 2.
            for (size_t i = 2; i + 10 < bytes.size() && !sof; ++i)
                if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC2))
                    sof = i;
            ASSERT_NE(sof, 0u);
            // After the marker come a 2-byte length and a precision byte, so height is at offset 5
            // and width at 7, both big-endian. JPEG stores the height first.
            EXPECT_EQ((bytes[sof + 5] << 8) | bytes[sof + 6], m.mHeight);
            EXPECT_EQ((bytes[sof + 7] << 8) | bytes[sof + 8], m.mWidth);
            EXPECT_EQ(bytes[sof + 9], 3);
        }
        else
        {
            // The chain ends here, so a picture in any other format fails by its extension instead
            // of going unchecked.
            ASSERT_EQ(ext, ".gif");
            // Covers the signature and both sizes, bytes 0 to 9, that the next lines index.
            ASSERT_GE(bytes.size(), 10u);
            EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");
            // GIF sizes are little-endian, unlike those of PNG and JPEG: the bytes 20 03 read as
            // 0x0320 = 800.
            EXPECT_EQ(bytes[6] | (bytes[7] << 8), m.mWidth);
            EXPECT_EQ(bytes[8] | (bytes[9] << 8), m.mHeight);
            // Zero from a malformed stream fails here too. One factor is widened first so that the
            // product is computed as size_t.
            EXPECT_EQ(DecodedGifPixels(bytes), static_cast<size_t>(m.mWidth) * m.mHeight)
                << "the image data decodes to every pixel";
        }
    }
}

// The names the game's loading code asks for, with their frame counts.
const std::pair<const char*, int> kLoaderPictures[] = {{"Textures\\border", 1},
                                                       {"Textures\\DragRainbow", 1},
                                                       {"Textures\\bottle", 1},
                                                       {"Textures\\Marquee", 1},
                                                       {"Textures\\BottleFill", 1},
                                                       {"Textures\\RainbowSplode", 1},
                                                       {"Textures\\ScoreUp", 10},
                                                       {"Textures\\MoppletHuge-Base", 30},
                                                       {"Textures\\MoppletHuge-Hilite", 30},
                                                       {"Textures\\Mopplet-Splode", 17},
                                                       {"Textures\\MainMenuButton", 3},
                                                       {"Textures\\SpeedBarOverlay", 1},
                                                       {"Textures\\LevelStar", 1},
                                                       {"Textures\\SpeedBar", 1},
                                                       {"Textures\\Lock", 1},
                                                       {"Textures\\Shockwave", 1},
                                                       {"Textures\\Mopplet-Base", 60},
                                                       {"Textures\\Mopplet-Hilite", 60},
                                                       {"Textures\\Scrambles", 1},
                                                       {"Textures\\fizzystar", 1},
                                                       {"Textures\\fuzz", 1},
                                                       {"Textures\\eyes", 4},
                                                       {"Textures\\angryeyes", 1},
                                                       {"Textures\\sleepyeyes", 1},
                                                       {"Textures\\sleepyz", 1},
                                                       {"Textures\\pupils", 6},
                                                       {"Textures\\SpeedWarning", 1},
                                                       {"Textures\\ScrambleStar", 1},
                                                       {"Textures\\star", 1},
                                                       {"Textures\\levelfont_color", 1},
                                                       {"Textures\\levelfont_outline", 1},
                                                       {"Textures\\HintButton", 3},
                                                       {"Textures\\LockGlint", 1},
                                                       {"Textures\\ColorblindSymbols", 7},
                                                       {"Textures\\ColorblindSymbolsSmall", 7},
                                                       {"Textures\\burst", 1},
                                                       {"Textures\\rarudumarquee", 1},
                                                       {"Textures\\rarudugadget", 1},
                                                       {"Textures\\DialogBox", 1},
                                                       {"Textures\\LevelupDoors", 1},
                                                       {"Textures\\LevelupBonus", 1},
                                                       {"Textures\\Rainbow", 1},
                                                       {"Textures\\MessageDot", 1},
                                                       {"Textures\\RetroCircle", 1},
                                                       {"Textures\\nakedmopplet", 1},
                                                       {"Textures\\Go", 1},
                                                       {"Textures\\zaruzadadozedot", 1},
                                                       {"Textures\\zaruzadadozebuttonbg", 1},
                                                       {"Textures\\zaruzadadoze_button", 3},
                                                       {"Textures\\zaruzadadoze_arrow", 5},
                                                       {"Textures\\matched", 1},
                                                       {"Textures\\Combo", 1},
                                                       {"Textures\\Chaboom", 1},
                                                       {"Textures\\gamemodetitle", 5},
                                                       {"Textures\\hintbutton_halo", 1},
                                                       {"Textures\\HintCircle", 1},
                                                       {"Textures\\HintCircleBig", 1},
                                                       {"Textures\\HintArrow", 4},
                                                       {"Textures\\GameOver", 1},
                                                       {"Textures\\GameOverCircle", 1},
                                                       {"Textures\\HighScore", 1},
                                                       {"Textures\\MainMenuBackground", 1},
                                                       {"Textures\\rarudusolvedsmall", 1},
                                                       {"Textures\\HighScoreHeader", 1},
                                                       {"Textures\\TransitionStar1", 1},
                                                       {"Textures\\TransitionStar2", 1},
                                                       {"Textures\\LevelupLight", 1},
                                                       {"Textures\\LevelupDisplay", 1},
                                                       {"Textures\\Cork", 1},
                                                       {"Textures\\ReleaseRainbow", 1},
                                                       {"Textures\\Spiral", 1},
                                                       {"Textures\\Ready", 1},
                                                       {"Textures\\ContinueDialog", 1},
                                                       {"Textures\\GameSaved", 1},
                                                       {"Textures\\YesButton", 3},
                                                       {"Textures\\NoButton", 3},
                                                       {"Textures\\OKButton", 3},
                                                       {"Textures\\SodaPop", 1},
                                                       {"Textures\\ChangeProfile", 1},
                                                       {"Textures\\Profiles", 1},
                                                       {"Textures\\ProfileBox", 1},
                                                       {"Textures\\Profiles_Accept", 3},
                                                       {"Textures\\Profiles_Delete", 3},
                                                       {"Textures\\Profiles_Cancel", 3},
                                                       {"Textures\\Profiles_New", 3},
                                                       {"Textures\\NewProfile", 1},
                                                       {"Textures\\AreYouSure", 1},
                                                       {"Textures\\Oops", 1},
                                                       {"Textures\\ScrollDown", 3},
                                                       {"Textures\\ScrollUp", 3},
                                                       {"Textures\\newgamebutton", 3},
                                                       {"Textures\\continuegamebutton", 3},
                                                       {"Textures\\GameOptions", 1},
                                                       {"Textures\\GameCredits", 1},
                                                       {"Textures\\OptionSliderbar", 1},
                                                       {"Textures\\OptionCheckbox", 2},
                                                       {"Textures\\OptionDisplayBox", 1},
                                                       {"textures\\rainbowmopplet", 60},
                                                       {"Textures\\Options_Update", 3},
                                                       {"Textures\\Options_Help", 3},
                                                       {"Textures\\Options_Done", 3},
                                                       {"Textures\\Options_Credits", 3},
                                                       {"Textures\\SliderThumb", 1},
                                                       {"Textures\\Update", 1},
                                                       {"Textures\\UpdateArrow", 1},
                                                       {"Textures\\Menu", 1},
                                                       {"Textures\\raruduglint1", 1},
                                                       {"Textures\\raruduglint2", 1},
                                                       {"Textures\\clickheretoplayagain", 3},
                                                       {"Textures\\clickherenextpuzzle", 3},
                                                       {"Textures\\rarudubigstar", 1},
                                                       {"Textures\\GM_ReturnToGame", 3},
                                                       {"Textures\\GM_Options", 3},
                                                       {"Textures\\GM_MainMenu", 3},
                                                       {"Textures\\GM_PlayAgain", 3},
                                                       {"Textures\\MiniMopplets", 8},
                                                       {"Textures\\MiniEyes", 4},
                                                       {"Textures\\QuitButton", 3},
                                                       {"Textures\\OptionsButton", 3},
                                                       {"Textures\\TrophyRoomButton", 3},
                                                       {"Textures\\HighScoresButton", 3},
                                                       {"Textures\\GameButton", 3},
                                                       {"Textures\\bonus\\secretbutton", 3},
                                                       {"Textures\\CasualButton", 3},
                                                       {"Textures\\ExpertButton", 3},
                                                       {"Textures\\zaruzadadoze_font", 5},
                                                       {"textures\\wonderglare", 1},
                                                       {"textures\\dragfrom", 1},
                                                       {"textures\\dragto", 1},
                                                       {"textures\\wince", 1},
                                                       {"Textures\\rainbowchaser", 1},
                                                       {"Textures\\rainbowbonus", 1},
                                                       {"Textures\\Difficulty", 1},
                                                       {"Textures\\matchthis", 5},
                                                       {"Textures\\rarudumini", 3},
                                                       {"Textures\\rarudumini_select", 1},
                                                       {"Textures\\rarudumini_check", 1},
                                                       {"Textures\\rarudusmallstarleft", 3},
                                                       {"Textures\\rarudusmallstarright", 3},
                                                       {"Textures\\rarudulevelup", 1},
                                                       {"Textures\\MoppletCheeks", 1},
                                                       {"Textures\\RosyCheeks", 1},
                                                       {"Textures\\Beauty", 1},
                                                       {"textures\\candy", 1},
                                                       {"textures\\mainmenucontext", 4},
                                                       {"Textures\\classicmopplet_menu", 1},
                                                       {"Textures\\speedmopplet_menu", 1},
                                                       {"Textures\\zenmopplet_menu", 1},
                                                       {"Textures\\rarudu_menu", 1},
                                                       {"Textures\\bonus\\secretswirl", 1},
                                                       {"Textures\\Bonus\\Glimmerbits", 8},
                                                       {"textures\\zens\\pop-rainbow", 4},
                                                       {"Textures\\zens\\charms", 6},
                                                       {"Textures\\zens\\goldcharms", 6},
                                                       {"Textures\\zens\\rainbowcharms", 6}};

// Looks from the loader's side: a picture in the table above that the manifest lacks, or lists
// with another frame count, fails here. Extra manifest entries are not an error.
TEST(AssetTree, ManifestCoversEveryPictureTheLoaderReads)
{
    const auto manifest = AssetTree::Manifest();
    for (const auto& entry : kLoaderPictures)
    {
        const std::string name = entry.first;
        const int frames = entry.second;
        // The search ignores case so that a name that differs only in spelling is found and
        // reported as such further down, not as missing.
        auto it = std::find_if(manifest.begin(), manifest.end(),
                               [&](const ManifestLine& m) { return Lower(m.mName) == Lower(name); });
        ASSERT_NE(it, manifest.end()) << name;
        EXPECT_EQ(it->mFrames, frames) << name;
        // Exact comparison, case included: "textures\candy" in the table does not accept
        // "Textures\candy" in the manifest.
        EXPECT_EQ(it->mName, name) << "one spelling, the loader's";
    }
}

// One alpha picture may serve several pictures, so it has to fit each of them, not just the one it
// is named after.
TEST(AssetTree, SharedAlphaCompanionsMatchTheirPictures)
{
    const AssetTree& tree = AssetTree::Shared();
    // Folder names differ in case between the columns; Find() ignores case, so both spellings
    // reach the same folder.
    const std::pair<const char*, const char*> kShared[] = {
        {"Textures\\OKButton.png", "Textures\\OKButton_Alpha.png"},
        {"Textures\\NoButton.png", "Textures\\OKButton_Alpha.png"},
        {"Textures\\newgamebutton.png", "Textures\\newgamebutton_alpha.png"},
        {"Textures\\continuegamebutton.png", "Textures\\newgamebutton_alpha.png"},
        {"Textures\\zens\\charms.png", "textures\\zens\\charms_alpha.png"},
        {"Textures\\zens\\goldcharms.png", "textures\\zens\\charms_alpha.png"},
        {"Textures\\zens\\rainbowcharms.png", "textures\\zens\\charms_alpha.png"},
        {"Textures\\DialogBox.jpg", "Textures\\DialogBox_alpha.png"},
    };
    for (const auto& [picture, alpha] : kShared)
    {
        SCOPED_TRACE(picture);
        // Read gives empty bytes for a missing file. The picture is checked for that directly, the
        // companion through PngSize, which returns nothing for empty input.
        const auto pic = tree.Read(picture), companion = tree.Read(alpha);
        ASSERT_FALSE(pic.empty());
        const auto alphaSize = PngSize(companion);
        ASSERT_TRUE(alphaSize.has_value());
        // Sizes are compared only when the picture itself is a PNG. For DialogBox.jpg PngSize
        // gives nothing, so that pair is checked for presence and for a PNG companion alone.
        if (const auto size = PngSize(pic))
        {
            EXPECT_EQ(*size, *alphaSize);
        }
    }
}

} // namespace
} // namespace assets_test
