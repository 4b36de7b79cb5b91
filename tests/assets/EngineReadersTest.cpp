// The generated text files read through the engine's own readers, as the game will read them.
#include "AssetTree.h"

#include "engine/base/List.h"
#include "engine/base/ParseString.h"
#include "engine/base/Point.h"
#include "engine/base/Rect.h"
#include "engine/files/IOBuffer.h"
#include "engine/files/Registry.h"
#include "engine/files/XmlReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace assets_test
{
namespace
{

// Parses one level of text: nested markup stays as raw text in mContent, so callers go deeper by
// passing that content back in. Text without elements gives an empty vector.
std::vector<XmlElement> Elements(const std::string& text)
{
    XmlReader reader;
    reader.OpenBytes(text.data(), text.size());
    std::vector<XmlElement> out;
    // The comma condition reads first and tests afterwards, so the element that carries mEnd stops
    // the loop and is not stored.
    for (XmlElement e; reader.NextElement(e), !e.mEnd;)
        out.push_back(e);
    return out;
}

TEST(EngineReaders, RegistryReadsTheLevelTuning)
{
    const std::string text = AssetTree::Shared().ReadText("data\\gamedata.cfg");
    IOBuffer buffer;
    // The text is a named local, so its bytes stay alive while the buffer and registry work,
    // whether or not they copy them.
    buffer.SetData(text.data(), static_cast<int>(text.size()));
    Registry tuning;
    tuning.LoadFromBuffer(buffer);
    EXPECT_GE(tuning.GetInt("ClassicMopplet::ExpertStartsAtLevel"), 1);
    EXPECT_GT(tuning.GetInt("ScrambleCount"), 0);
    for (int n = 1; n <= 10; ++n)
    {
        const std::string s = std::to_string(n);
        // GeneratedDataTest.cpp notes a random -14..14 added to this capacity; with 15 as the
        // minimum, the worst case is 15 - 14 = 1, still above zero.
        EXPECT_GE(tuning.GetInt(("ClassicMopplet::BottleFill_" + s).c_str()), 15) << n;
        EXPECT_GT(tuning.GetInt(("SpeedMopplet::BottleFill_" + s).c_str()), 0) << n;
        EXPECT_GT(tuning.GetFloat(("SpeedMopplet::SpeedIncrement_" + s).c_str()), 0.0f) << n;
    }
}

TEST(EngineReaders, XmlReaderFindsTheJukeboxSongsAndTheProperties)
{
    const AssetTree& tree = AssetTree::Shared();
    int songs = 0;
    bool songFile = false;
    for (const XmlElement& e : Elements(tree.ReadText("music\\jukebox.xml")))
    {
        const std::string name = e.mName.c_str();
        if (name == "SONGFILE")
        {
            songFile = true;
            EXPECT_TRUE(tree.Find(e.mContent.c_str()).has_value()) << e.mContent.c_str();
        }
        if (name != "SONG")
            continue;
        ++songs;
        std::set<std::string> inner;
        // A song's content is itself markup, so it goes through the reader a second time.
        // Collecting names in a set ignores order and repeats, but a missing or extra name breaks
        // the comparison.
        for (const XmlElement& i : Elements(e.mContent.c_str()))
            inner.insert(i.mName.c_str());
        EXPECT_EQ(inner, (std::set<std::string>{"NAME", "HEX"}));
    }
    EXPECT_TRUE(songFile);
    EXPECT_EQ(songs, 10);

    std::set<std::string> ids;
    for (const XmlElement& e : Elements(tree.ReadText("properties\\partner.xml")))
    {
        // ASSERT leaves the test at once, so nothing below runs on content from an unexpected root
        // element.
        ASSERT_EQ(std::string(e.mName.c_str()), "Properties");
        for (const XmlElement& entry : Elements(e.mContent.c_str()))
        {
            // An attribute comes back as an XmlElement too, with its name in mName and its value
            // in mContent. mEnd set means there is none at that index, so it is checked before the
            // other fields are used.
            const XmlElement id = entry.GetAttribute(0);
            ASSERT_FALSE(id.mEnd);
            EXPECT_EQ(std::string(id.mName.c_str()), "id");
            ids.insert(id.mContent.c_str());
        }
    }
    // The ids must match exactly: a new property in the file has to be added here as well.
    EXPECT_EQ(ids, (std::set<std::string>{"DefaultWindowed", "DontUpdate", "Title"}));

    int cards = 0;
    for (const XmlElement& e : Elements(tree.ReadText("data\\devices.xml")))
    {
        EXPECT_EQ(std::string(e.mName.c_str()), "CARD");
        EXPECT_EQ(std::string(e.GetAttribute(0).mName.c_str()), "name");
        EXPECT_FALSE(Elements(e.mContent.c_str()).empty());
        ++cards;
    }
    EXPECT_GT(cards, 0);
}

// The list hands out T pointers, so T must be the type its parser filled it with; delete through
// another type would be undefined. Clear follows because the stored pointers dangle after the
// loop.
template <class T> void DeleteAll(List& list)
{
    for (int i = 0; i < list.mCount; ++i)
        delete list.Get<T>(i);
    list.Clear();
}

TEST(EngineReaders, TextFontsParseIntoMatchingListsOverTheirSheets)
{
    const AssetTree& tree = AssetTree::Shared();
    for (const char* font :
         {"fonts\\harlowsoliditalic28bold", "Fonts\\bauhaus9316", "Fonts\\bauhaus9336", "Fonts\\bauhaus9348"})
    {
        SCOPED_TRACE(font);
        const std::string text = tree.ReadText(std::string(font) + ".txt");
        IOBuffer buffer;
        buffer.SetData(text.data(), static_cast<int>(text.size()));
        // Declared inside the loop, so the lists and sheet name of one font cannot leak into the
        // next.
        List chars, widths, rects, offsets;
        std::string sheet;
        while (buffer.mPosition < buffer.mSize)
        {
            ParseString statement(buffer.ReadStatement());
            const std::string s = statement.c_str();
            // rfind with position 0 can match only at the start, which makes it a prefix test.
            if (s.rfind("Define ", 0) == 0)
            {
                ParseString inner(statement.FirstEnclosed('(', ')', false));
                if (s.rfind("Define CharList", 0) == 0)
                    inner.ParseCharList(chars);
                else if (s.rfind("Define WidthList", 0) == 0)
                    inner.ParseIntList(widths);
                else if (s.rfind("Define RectList", 0) == 0)
                    inner.ParseRectList(rects);
                else if (s.rfind("Define OffsetList", 0) == 0)
                    inner.ParsePointList(offsets);
            }
            else if (s.rfind("LayerSetImage ", 0) == 0)
            {
                // Takes the text between the first two apostrophes. For LayerSetImage Main 'ab', a
                // is 19 and b is 22, so substr(20, 2) gives ab.
                const size_t a = s.find('\''), b = s.find('\'', a + 1);
                sheet = s.substr(a + 1, b - a - 1);
            }
        }
        const auto size = PngSize(
            tree.Read(std::string(font).substr(0, std::string(font).rfind('\\') + 1) + sheet + ".png"));
        ASSERT_TRUE(size.has_value()) << sheet;
        // The four lists are parallel, with entry i of each describing the same character. Equal
        // counts must hold before the loop below uses one index for all of them.
        ASSERT_EQ(widths.mCount, chars.mCount);
        ASSERT_EQ(rects.mCount, chars.mCount);
        ASSERT_EQ(offsets.mCount, chars.mCount);
        std::set<int> seen;
        for (int i = 0; i < chars.mCount; ++i)
        {
            // Going through unsigned char keeps a byte above 0x7F from turning into a negative
            // number where char is signed.
            const int c = static_cast<unsigned char>(*chars.Get<char>(i));
            EXPECT_TRUE(seen.insert(c).second) << "character " << c << " twice";
            const Rect& r = *rects.Get<Rect>(i);
            EXPECT_GE(r.x, 0.0f);
            EXPECT_LE(r.x + r.w, static_cast<float>(size->first)) << c;
            EXPECT_LE(r.y + r.h, static_cast<float>(size->second)) << c;
            EXPECT_GT(*widths.Get<int>(i), 0) << c;
        }
        // Covers printable ASCII, from the space at 0x20 to the tilde at 0x7E.
        for (int c = 0x20; c < 0x7F; ++c)
            EXPECT_TRUE(seen.count(c)) << "missing character " << c;
        DeleteAll<char>(chars);
        DeleteAll<int>(widths);
        DeleteAll<Rect>(rects);
        DeleteAll<Point>(offsets);
    }
}

} // namespace
} // namespace assets_test
