/*
 * Checks how ParseString splits text into tokens and builds lists, and how it escapes URLs and
 * writes simple XML. The list parsers append heap objects to a plain List, so the tests hand them
 * the list inside an Owned, which deletes the items and can copy them out for comparison. Much of
 * the input is malformed on purpose, to fix what happens to missing, junk or unclosed parts.
 */
#include "engine/base/ParseString.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/base/List.h"
#include "engine/base/Point.h"
#include "engine/base/Rect.h"

namespace
{

// Takes ownership of what the parsers append.
template <class T> struct Owned
{
    List list;
    ~Owned()
    {
        for (int i = 0; i < list.mCount; ++i)
            delete list.Get<T>(i);
    }
    // Copies the items out so that a comparison looks at values instead of the pointers in the
    // list; the originals stay owned by this object.
    std::vector<T> Values() const
    {
        std::vector<T> v;
        for (int i = 0; i < list.mCount; ++i)
            v.push_back(*list.Get<T>(i));
        return v;
    }
};

TEST(ParseString, TokensRespectQuotesAndParentheses)
{
    struct Case
    {
        const char* text;
        char delim;
        bool keep;
        std::vector<std::string> expected;
    };
    // With keep set, a token retains the delimiter that ended it, so only the last one lacks it.
    // Quotes and parentheses stay in the token either way.
    const Case cases[] = {
        {"a,(b,c),d", ',', false, {"a", "(b,c)", "d"}},
        {"a,(b,c),d", ',', true, {"a,", "(b,c),", "d"}},
        {"f(1,2),'a,b',3", ',', false, {"f(1,2)", "'a,b'", "3"}},
        {"\"x,y\",z", ',', false, {"\"x,y\"", "z"}},
        // A double quote inside single quotes does not count, nor parentheses inside quotes.
        {"'\"',x", ',', false, {"'\"'", "x"}},
        {"\"(\",y", ',', false, {"\"(\"", "y"}},
        // An unbalanced ')' leaves the depth negative: nothing splits after it.
        {"a),b,c", ',', false, {"a),b,c"}},
        {"a,,b", ',', false, {"a", "", "b"}},
        {"a,", ',', false, {"a"}},
        {"'unclosed,x", ',', false, {"'unclosed,x"}},
        {"", ',', false, {}},
    };
    for (const Case& c : cases)
    {
        ParseString s(c.text);
        std::vector<std::string> got;
        // The end is marked by a null string, not an empty one. That is how "a,,b" can yield an
        // empty middle token without stopping the loop, while a trailing comma adds no token.
        for (String t = s.FirstToken(c.delim, c.keep); !t.IsNull(); t = s.NextToken(c.delim, c.keep))
            got.push_back(t.c_str());
        EXPECT_EQ(got, c.expected) << c.text;
    }
}

TEST(ParseString, PointAndRectLists)
{
    {
        Owned<Point> points;
        ParseString("(10,20) (30.5,-4) junk (7) (1,2").ParsePointList(points.list);
        // Text between groups is skipped, a missing second number becomes 0, and the last group is
        // dropped because it is never closed.
        EXPECT_EQ(points.Values(), (std::vector<Point>{{10, 20}, {30.5f, -4}, {7, 0}}));
    }
    {
        Owned<Point> points;
        ParseString("no groups, 1, 2").ParsePointList(points.list);
        EXPECT_EQ(points.list.mCount, 0);
    }
    {
        Owned<Rect> rects;
        ParseString("(1,2,3,4)\r\n( 5 , 6.5 ,x,8 )(1e40,2)").ParseRectList(rects.list);
        ASSERT_EQ(rects.list.mCount, 3);
        EXPECT_EQ(*rects.list.Get<Rect>(0), Rect(1, 2, 3, 4));
        EXPECT_EQ(*rects.list.Get<Rect>(1), Rect(5, 6.5f, 0, 8));
        // A group with only two numbers still makes a rectangle, with the missing size left at 0.
        EXPECT_EQ(rects.list.Get<Rect>(2)->y, 2.0f);
        EXPECT_EQ(rects.list.Get<Rect>(2)->w, 0.0f);
    }
}

TEST(ParseString, CharAndIntLists)
{
    struct CharCase
    {
        const char* text;
        std::vector<char> expected;
    };
    // An item without a quoted character still takes its place, as '\0', so the list stays aligned with
    // the width list it belongs to.
    const CharCase chars[] = {
        {"'a','b',','", {'a', 'b', ','}},
        {" '\"', \"'\" ,'(' ", {'"', '\'', '('}},
        {"'x', junk ,'", {'x', 0, 0}},
        {"'',", {0}},
        {"", {}},
    };
    for (const CharCase& c : chars)
    {
        // Either kind of quote may enclose the character, and a quoted comma is an item, not a
        // separator. A trailing comma adds no item.
        Owned<char> list;
        ParseString(c.text).ParseCharList(list.list);
        EXPECT_EQ(list.Values(), c.expected) << c.text;
    }

    Owned<int> ints;
    ParseString("1, -2,x3, 42abc,+5, 99999999999,-99999999999").ParseIntList(ints.list);
    // Digits are read up to the first other character, so 42abc gives 42. An item that does not
    // start with a number gives 0 in its place, and values too large for an int stop at its
    // limits.
    EXPECT_EQ(ints.Values(), (std::vector<int>{1, -2, 0, 42, 5, INT_MAX, INT_MIN}));
}

TEST(ParseString, UrlEscape)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    // Escapes use lowercase hex. Control characters and bytes from 0x7f up pass through unchanged,
    // as do - _ . ! * ' ( and ).
    const Case cases[] = {
        {"a b&c/d", "a%20b%26c%2fd"},
        {"$&+,/:;=?@ \"<>#%{}|\\^~[]`",
         "%24%26%2b%2c%2f%3a%3b%3d%3f%40%20%22%3c%3e%23%25%7b%7d%7c%5c%5e%7e%5b%5d%60"},
        {"Az09-_.!*'()\t\r\n\x7f\x80\xff", "Az09-_.!*'()\t\r\n\x7f\x80\xff"},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        ParseString s(c.text);
        s.UrlEscape();
        EXPECT_STREQ(s.c_str(), c.expected);
    }
}

TEST(ParseString, TagsAndXmlLines)
{
    ParseString report;
    report.AppendTag("VERSION", "1.0");
    report.AppendTag("EMPTY", "");
    EXPECT_STREQ(report.c_str(), "<VERSION>1.0</VERSION><EMPTY></EMPTY>");

    report.Append("<OS kind=\"x\">Linux\r\n 6</OS> trailing <BROKEN>");
    // Each element ends up on its own line: attributes and text between elements are dropped, the
    // line break inside the OS text goes, and the unclosed tag gets an empty body and a closing
    // tag.
    EXPECT_STREQ(report.FormatXmlLines().c_str(),
                 "<VERSION>1.0</VERSION>\r\n<EMPTY></EMPTY>\r\n<OS>Linux 6</OS>\r\n<BROKEN></BROKEN>\r\n");
    EXPECT_STREQ(ParseString("").FormatXmlLines().c_str(), "");

    ParseString copy;
    // Assigning a null String must leave the object null and not merely empty, since the token
    // loops rely on that difference.
    copy.Assign(String());
    EXPECT_TRUE(copy.IsNull());
    copy.Assign(String("t"));
    EXPECT_FALSE(copy.IsNull());
    EXPECT_STREQ(copy.c_str(), "t");
}

} // namespace
