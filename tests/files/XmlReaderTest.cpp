#include "engine/files/XmlReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TempFolder.h"

namespace
{

struct Read
{
    std::string name, attributes, content;
    bool operator==(const Read&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Read& r)
{
    return out << "{" << r.name << " | " << r.attributes << " | " << r.content << "}";
}

std::vector<Read> ReadAll(XmlReader& reader)
{
    std::vector<Read> all;
    XmlElement e;
    for (reader.NextElement(e); !e.mEnd; reader.NextElement(e))
        all.push_back({e.mName.c_str(), e.mAttributes.c_str(), e.mContent.c_str()});
    // Once at end it stays there.
    reader.NextElement(e);
    EXPECT_TRUE(e.mEnd);
    return all;
}

std::vector<Read> ReadText(const char* text)
{
    XmlReader reader;
    reader.OpenString(text);
    return ReadAll(reader);
}

TEST(XmlReader, ElementsOfAText)
{
    struct Case
    {
        const char* text;
        std::vector<Read> expected;
    };
    const Case cases[] = {
        {"junk <A x=\"1\"  y=2>hello <B>in</B> world</a> <C></C>",
         {{"A", "x=\"1\"  y=2", "hello <B>in</B> world"}, {"C", "", ""}}},
        // Line ends, tabs and high bytes are dropped from the content, kept in the tag.
        {"<T>one\r\ntwo\t\xe9!</T>", {{"T", "", "onetwo!"}}},
        {"<A\tb=1>x</A\tb=1>", {{"A\tb=1", "", "x"}}},
        {"<A   b>x</A>", {{"A", "b", "x"}}},
        {"<A/>rest <B>x</B>", {{"A/", "", "rest <B>x</B>"}}},
        // The inner closing tag of the same name ends the outer element.
        {"<A><A>x</A>y</A>", {{"A", "", "<A>x"}, {"/A", "", ""}}},
        {"<>x</>", {{"", "", "x"}}},
        // Truncated sources: inside the opening tag nothing is returned; inside the content what was
        // read counts.
        {"", {}},
        {"no tags at all", {}},
        {"<", {}},
        {"<A x=\"1", {}},
        {"<A>", {{"A", "", ""}}},
        {"<A>abc</", {{"A", "", "abc</"}}},
        {"<A>abc</A", {{"A", "", "abc</A"}}},
        {"<A>a<b<c></A>d", {{"A", "", "a<b<c>"}}},
        // A text source ends at its NUL.
        {"<A>x\0y</A>", {{"A", "", "x"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadText(c.text), c.expected) << c.text;
}

TEST(XmlReader, ClosingTagsLongerThan255CharactersNeverMatch)
{
    std::string name254(254, 'n'), name255(255, 'm');
    std::string fits = "<" + name254 + ">x</" + name254 + "><B></B>";
    std::vector<Read> got = ReadText(fits.c_str());
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].content, "x");

    std::string tooLong = "<" + name255 + ">x</" + name255 + "><B></B>";
    got = ReadText(tooLong.c_str());
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].content, "x</" + name255 + "><B></B>");

    std::string hugeTag = "<A " + std::string(100000, 'a') + ">y</A>";
    got = ReadText(hugeTag.c_str());
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].attributes.size(), 100000u);
    EXPECT_EQ(got[0].content, "y");
}

TEST(XmlReader, Attributes)
{
    struct Case
    {
        const char* text;
        std::vector<std::pair<std::string, std::string>> expected; // key, value ("<null>" when absent)
    };
    const Case cases[] = {
        {"x=\"1\"  y=2", {{"x", "1"}, {"y", "2"}}},
        {"title=\"a b\" id=7", {{"title", "a b"}, {"id", "7"}}},
        {"a='x \"y\" z' b=\"it's\"", {{"a", "x \"y\" z"}, {"b", "it's"}}},
        {"flag k=v=w", {{"flag", "<null>"}, {"k", "v=w"}}},
        {"q=\"a b\"c d", {{"q", "\"a b\"c"}, {"d", "<null>"}}},
        {"odd=\"", {{"odd", "\""}}},
        {"mixed=\"a'", {{"mixed", "\"a'"}}},
        {"", {}},
    };
    for (const Case& c : cases)
    {
        XmlElement e;
        e.mAttributes = c.text;
        ASSERT_EQ(e.CountAttributes(), static_cast<int>(c.expected.size())) << c.text;
        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            XmlElement a = e.GetAttribute(static_cast<int>(i));
            EXPECT_FALSE(a.mEnd);
            EXPECT_EQ(a.mName.c_str(), c.expected[i].first) << c.text;
            EXPECT_EQ(a.mContent.IsNull() ? "<null>" : a.mContent.c_str(), c.expected[i].second) << c.text;
        }
        EXPECT_TRUE(e.GetAttribute(static_cast<int>(c.expected.size())).mEnd);
        EXPECT_TRUE(e.GetAttribute(-1).mEnd);
    }
}

TEST(XmlReader, ChildrenAreReadFromTheParentsContent)
{
    XmlReader outer;
    outer.OpenString("<List><Item id=\"1\">a</Item>\r\n<Item id=\"2\">b</Item></List>");
    XmlElement list;
    outer.NextElement(list);
    ASSERT_FALSE(list.mEnd);
    XmlReader inner;
    inner.OpenString(list.mContent.c_str());
    EXPECT_EQ(ReadAll(inner), (std::vector<Read>{{"Item", "id=\"1\"", "a"}, {"Item", "id=\"2\"", "b"}}));
}

// An element that runs to the end of its source (no '>' to its opening tag, no closing tag) marks the
// source as cut short; text after the last element does not, and a new source starts unmarked.
TEST(XmlReader, ElementsRunningToTheEndMarkTheSource)
{
    const struct
    {
        const char* text;
        bool unclosed;
    } cases[] = {
        {"", false},
        {"<A>1</A> trailing text", false},
        {"<A><B>nested</B></A>", false},
        {"<A>1</A><B>2", true},
        {"<A>1</A><B", true},
        {"<A/>rest", true},
        {"<A>1</a >", true},
    };
    for (const auto& c : cases)
    {
        XmlReader reader;
        reader.OpenString(c.text);
        ReadAll(reader);
        EXPECT_EQ(reader.mUnclosed, c.unclosed) << c.text;
        reader.OpenString("<C>1</C>");
        EXPECT_FALSE(reader.mUnclosed) << c.text;
    }
}

TEST(XmlReader, FileSources)
{
    testing_support::TempFolder folder;
    XmlReader reader;
    reader.OpenFile("data\\missing.xml");
    EXPECT_TRUE(ReadAll(reader).empty());

    // In a file a NUL byte is data: it is dropped from the content and reading goes on past it.
    folder.WriteText("data/Cards.XML", std::string("<A>x\0y</A>\0<B>z</B>", 19));
    reader.OpenFile("data\\cards.xml");
    EXPECT_EQ(ReadAll(reader), (std::vector<Read>{{"A", "", "xy"}, {"B", "", "z"}}));

    folder.WriteText("empty.xml", "");
    reader.OpenFile("empty.xml");
    EXPECT_TRUE(ReadAll(reader).empty());

    // Opening a new source forgets the old one.
    reader.OpenString("<C>1</C>");
    reader.OpenBytes("<D>2</D>", 8);
    EXPECT_EQ(ReadAll(reader), (std::vector<Read>{{"D", "", "2"}}));
}

} // namespace
