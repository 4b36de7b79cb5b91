/*
 * Pins down the String class, from its null mark through tokenizing, editing and searching, and
 * then the free functions that format times, dates, ordinals and numbers. The null mark is kept
 * apart from the text: a null String still gives a readable c_str, and each operation has its own
 * effect on the mark. The tokenizer cases call a First method once and its Next partner until a
 * null String comes back, with the position remembered inside the String between calls. Many cases
 * pass null pointers, negative counts or positions past the end, which must leave valid text
 * behind.
 */
#include "engine/base/String.h"
#include "platform/System.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// A token as read back: its text, or "<null>" for the null String.
std::string Show(const String& s)
{
    // c_str() gives "" for a null String too, so without this test an empty token and the end of
    // the tokens would look alike.
    return s.IsNull() ? std::string("<null>") : std::string(s.c_str());
}

TEST(StringNullMark, FollowsTheOperation)
{
    EXPECT_TRUE(String().IsNull());
    EXPECT_TRUE(String(static_cast<const char*>(nullptr)).IsNull());
    EXPECT_FALSE(String("").IsNull());

    String null;
    EXPECT_TRUE(String(null).IsNull());
    String assigned = "x";
    assigned = null;
    EXPECT_TRUE(assigned.IsNull());
    EXPECT_STREQ(assigned.c_str(), "");

    // Plain assignment copies the null mark along with the text; AssignText takes the text alone,
    // so the result is empty but not null.
    String taken;
    taken.AssignText(null);
    EXPECT_FALSE(taken.IsNull());

    String n;
    n.AssignN(nullptr, 0);
    EXPECT_FALSE(n.IsNull());

    // AppendRepeated adds characters without clearing the mark, so this String holds "xxx" and
    // still counts as null.
    String repeated;
    repeated.AppendRepeated('x', 3);
    EXPECT_TRUE(repeated.IsNull());
    EXPECT_STREQ(repeated.c_str(), "xxx");

    // Appending empty text clears the mark even though no character is added, while appending a
    // null pointer leaves it set.
    String appended;
    appended.Append("");
    EXPECT_FALSE(appended.IsNull());
    String appendedNull;
    appendedNull.Append(nullptr);
    EXPECT_TRUE(appendedNull.IsNull());
    String appendedN;
    appendedN.AppendN("abc", 0);
    EXPECT_FALSE(appendedN.IsNull());
    String appendedChar;
    appendedChar.AppendChar('a');
    EXPECT_FALSE(appendedChar.IsNull());
    EXPECT_STREQ(appendedChar.c_str(), "a");

    // The two trims differ on a null String: TrimLeft clears the mark, TrimRight leaves it.
    String trimmedLeft;
    trimmedLeft.TrimLeft();
    EXPECT_FALSE(trimmedLeft.IsNull());
    String truncated;
    truncated.Truncate(0);
    EXPECT_FALSE(truncated.IsNull());
    String untouched;
    untouched.TrimRight();
    EXPECT_TRUE(untouched.IsNull());

    String updated;
    updated.UpdateLength();
    EXPECT_FALSE(updated.IsNull());
}

TEST(StringValue, CopiesOwnTheirTextAndMovesLeaveTheSourceNull)
{
    String a = "abc";
    String b = a;
    // If the two shared one block, this write would show in a as well.
    b.SetCharAt(0, 'x');
    EXPECT_STREQ(a.c_str(), "abc");
    EXPECT_STREQ(b.c_str(), "xbc");

    // The cast makes b an rvalue, so its text is taken over rather than copied. The source must
    // stay usable afterwards: null, with "" as its text.
    String c = static_cast<String&&>(b);
    EXPECT_STREQ(c.c_str(), "xbc");
    EXPECT_TRUE(b.IsNull());
    EXPECT_STREQ(b.c_str(), "");

    String d = "old";
    d = static_cast<String&&>(c);
    EXPECT_STREQ(d.c_str(), "xbc");
    EXPECT_FALSE(d.IsNull());
    EXPECT_TRUE(c.IsNull());

    String e = String("1") + String("2");
    e += String("3");
    EXPECT_STREQ(e.c_str(), "123");
    // Assigning a String to itself must not release the text before it has been copied.
    const String& self = e;
    e = self;
    EXPECT_STREQ(e.c_str(), "123");
}

struct TokenCase
{
    const char* text;
    // FirstToken gets firstDelim and the later NextToken calls get nextDelim. A nextDelim of 0
    // takes all the rest, so "x=1=2" splits into "x" and "1=2".
    char firstDelim;
    char nextDelim;
    bool includeDelim;
    std::vector<std::string> tokens; // up to and including the first null
};

TEST(StringTokenizer, SplitsAtTheDelimiter)
{
    // An empty piece between two delimiters is a token, but nothing follows a final delimiter:
    // "a,b," stops after "b", and "," gives a single empty token. With includeDelim the delimiter
    // stays at the end of its token.
    const TokenCase cases[] = {
        {"a,b", ',', ',', false, {"a", "b", "<null>"}},
        {"", ',', ',', false, {"<null>"}},
        {"a,,b", ',', ',', false, {"a", "", "b", "<null>"}},
        {"a,b,", ',', ',', false, {"a", "b", "<null>"}},
        {",", ',', ',', false, {"", "<null>"}},
        {"a,b", ',', ',', true, {"a,", "b", "<null>"}},
        {"x=", '=', 0, false, {"x", "<null>"}},
        {"x=1=2", '=', 0, false, {"x", "1=2", "<null>"}},
        {"abc", 0, 0, false, {"abc", "<null>"}},
    };
    for (const TokenCase& c : cases)
    {
        String s = c.text;
        std::vector<std::string> got{Show(s.FirstToken(c.firstDelim, c.includeDelim))};
        // The limit of 10 stops the loop if the null String never comes; the comparison below then
        // fails instead of the test hanging.
        while (got.back() != "<null>" && got.size() < 10)
            got.push_back(Show(s.NextToken(c.nextDelim, c.includeDelim)));
        EXPECT_EQ(got, c.tokens) << c.text;
    }
}

TEST(StringTokenizer, CursorBelongsToOneStringAndSurvivesGrowth)
{
    String fresh = "a,b";
    EXPECT_TRUE(fresh.NextToken(',', false).IsNull());

    String s = "a,b";
    EXPECT_EQ(Show(s.FirstToken(',', false)), "a");
    // A copy takes the text but not the cursor, so it has to begin with its own FirstToken.
    String copy = s;
    EXPECT_TRUE(copy.NextToken(',', false).IsNull());

    // Growing the text moves it to a new block; the cursor keeps its place in the text.
    s.Append(",c");
    EXPECT_EQ(Show(s.NextToken(',', false)), "b");
    EXPECT_EQ(Show(s.NextToken(',', false)), "c");

    String cut = "abc,def";
    cut.FirstToken(',', false);
    // After "abc," the cursor is at 4, beyond the two characters left, so the next token is null
    // rather than a read past the end.
    cut.Truncate(2);
    EXPECT_TRUE(cut.NextToken(',', false).IsNull());

    String reassigned = "a,b";
    reassigned.FirstToken(',', false);
    // New text drops the cursor. Had the old position 2 been kept, the next call would return "y".
    reassigned = "x,y";
    EXPECT_TRUE(reassigned.NextToken(',', false).IsNull());
}

struct EnclosedCase
{
    const char* text;
    char open;
    char close;
    bool includeDelims;
    std::vector<std::string> groups;
};

TEST(StringTokenizer, EnclosedGroupsNest)
{
    // A group ends at the close that matches its open: in "f(g(1),2)" the depth rises to 2, falls
    // to 1 after the 1, and reaches 0 only at the last parenthesis. When open and close are the
    // same character nothing can nest, so quotes pair off in order and the third quote of "'a'b'"
    // opens a group that is never closed.
    const EnclosedCase cases[] = {
        {"f(g(1),2)", '(', ')', false, {"g(1),2", "<null>"}},
        {"f(g(1),2)", '(', ')', true, {"(g(1),2)", "<null>"}},
        {"f(1", '(', ')', false, {"<null>"}},
        {"no groups", '(', ')', false, {"<null>"}},
        {"(1,2) x (3,4)", '(', ')', false, {"1,2", "3,4", "<null>"}},
        {"()", '(', ')', false, {"", "<null>"}},
        {"'a','b'", '\'', '\'', false, {"a", "b", "<null>"}},
        {"'a'b'", '\'', '\'', true, {"'a'", "<null>"}},
        {"", '(', ')', false, {"<null>"}},
    };
    for (const EnclosedCase& c : cases)
    {
        String s = c.text;
        std::vector<std::string> got{Show(s.FirstEnclosed(c.open, c.close, c.includeDelims))};
        while (got.back() != "<null>" && got.size() < 10)
            got.push_back(Show(s.NextEnclosed(c.open, c.close, c.includeDelims)));
        EXPECT_EQ(got, c.groups) << c.text;
    }
}

TEST(StringEditing, TrimDropsBlanksControlsAndHighBytes)
{
    struct Case
    {
        const char* text;
        const char* left;
        const char* right;
    };
    // Bytes above 0x7F are trimmed like blanks, each from its own end: "\xE9x\xFF" loses the first
    // byte on the left and the last on the right.
    const Case cases[] = {
        {"  ", "", "  "},
        {"", "", ""},
        {" \t\r\na b \r\n", "a b \r\n", " \t\r\na b"},
        {"\xE9x\xFF", "x\xFF", "\xE9x"},
        {"x", "x", "x"},
    };
    for (const Case& c : cases)
    {
        String left = c.text;
        left.TrimLeft();
        EXPECT_STREQ(left.c_str(), c.left);
        // The length is checked apart from the text because a stale stored length would not show
        // in c_str().
        EXPECT_EQ(left.Length(), static_cast<int>(std::string(c.left).size()));
        String right = c.text;
        right.TrimRight();
        EXPECT_STREQ(right.c_str(), c.right);
        EXPECT_EQ(right.Length(), static_cast<int>(std::string(c.right).size()));
    }
}

TEST(StringEditing, DeleteKeepsTheTextWhenOutOfRange)
{
    struct Case
    {
        int pos;
        int count;
        const char* result;
    };
    // A range running past the end removes nothing instead of being cut short: {2, 5} leaves
    // "abc", while {2, 1} ends exactly at the end and gives "ab".
    const Case cases[] = {
        {2, 5, "abc"}, {-1, 1, "abc"}, {1, -1, "abc"}, {1, 1, "ac"}, {0, 3, ""}, {3, 0, "abc"}, {2, 1, "ab"},
    };
    for (const Case& c : cases)
    {
        String s = "abc";
        s.Delete(c.pos, c.count);
        EXPECT_STREQ(s.c_str(), c.result) << c.pos << "," << c.count;
        EXPECT_EQ(s.Length(), static_cast<int>(std::string(c.result).size()));
    }
}

TEST(StringEditing, RemoveTakesFirstOccurrences)
{
    String s = "banana";
    // Each character of the argument removes one occurrence, so "aa" takes the first two of the
    // three a's in "banana".
    s.RemoveChars("aa");
    EXPECT_STREQ(s.c_str(), "bnna");
    s.RemoveChars("xyz");
    s.RemoveChars(nullptr);
    EXPECT_STREQ(s.c_str(), "bnna");

    String r = "one two one";
    r.Remove("one ");
    EXPECT_STREQ(r.c_str(), "two one");
    r.Remove("three");
    EXPECT_STREQ(r.c_str(), "two one");
}

TEST(StringEditing, InsertReplaceMidTruncate)
{
    String s = "ace";
    s.InsertChar('b', 1);
    s.Insert("d", 3);
    s.Insert(nullptr, 0);
    EXPECT_STREQ(s.c_str(), "abcde");
    // A position past the end appends rather than writing outside the text.
    s.Insert("!", 99);
    // A negative position counts as 0, so the character goes to the front.
    s.InsertChar('>', -4);
    EXPECT_STREQ(s.c_str(), ">abcde!");

    String r = "a-b-c";
    r.Replace("-", "+=");
    EXPECT_STREQ(r.c_str(), "a+=b-c");
    // A null replacement deletes the match, while a null search text, tried below, changes
    // nothing.
    r.Replace("b", nullptr);
    EXPECT_STREQ(r.c_str(), "a+=-c");
    r.Replace("zz", "y");
    r.Replace(nullptr, "y");
    EXPECT_STREQ(r.c_str(), "a+=-c");

    String m = "hello";
    EXPECT_EQ(Show(m.Mid(1, 3)), "ell");
    EXPECT_EQ(Show(m.Mid(3, 100)), "lo");
    EXPECT_EQ(Show(m.Mid(2, 0)), "");
    // A start at or past the end gives null, whereas a count of 0 inside the text gives an empty
    // String. A negative start moves to 0 and keeps the full count.
    EXPECT_EQ(Show(m.Mid(5, 1)), "<null>");
    EXPECT_EQ(Show(m.Mid(-2, 2)), "he");

    String t = "hello";
    t.Truncate(99);
    EXPECT_STREQ(t.c_str(), "hello");
    t.Truncate(2);
    EXPECT_STREQ(t.c_str(), "he");
    EXPECT_EQ(t.Length(), 2);
    t.Truncate(-1);
    EXPECT_STREQ(t.c_str(), "");
}

TEST(StringEditing, CountsBeyondTheTextStopAtItsEnd)
{
    String a;
    a.AssignN("abc", 10);
    EXPECT_STREQ(a.c_str(), "abc");
    EXPECT_EQ(a.Length(), 3);
    a.AppendN("de", 10);
    a.AppendN("zz", -3);
    EXPECT_STREQ(a.c_str(), "abcde");
    EXPECT_EQ(a.Length(), 5);
    EXPECT_EQ(a.CharAt(5), 0);
    EXPECT_EQ(a.CharAt(-1), 0);
    EXPECT_EQ(a.CharAt(99), 0);
    // Position 5 holds the terminating zero. Writing there would leave the text without an end, so
    // the write is ignored.
    a.SetCharAt(5, 'x');
    a.SetCharAt(-1, 'x');
    EXPECT_STREQ(a.c_str(), "abcde");
}

TEST(StringEditing, TextTakenFromItself)
{
    String s = "ab";
    // The argument points into the String's own block, which growing may replace, so the source
    // text has to outlive the old block.
    s.Append(s.c_str());
    EXPECT_STREQ(s.c_str(), "abab");
    // The four characters go in after the first two: "ab" + "abab" + "ab".
    s.Insert(s.c_str(), 2);
    EXPECT_STREQ(s.c_str(), "abababab");
    s = s.c_str() + 4;
    EXPECT_STREQ(s.c_str(), "abab");
    s.AssignN(s.c_str() + 1, 2);
    EXPECT_STREQ(s.c_str(), "ba");
    s.Format("%s-%s", s.c_str(), s.c_str());
    EXPECT_STREQ(s.c_str(), "ba-ba");
}

TEST(StringEditing, AppendsAndCase)
{
    String s = "Ab";
    s.AppendRepeated('-', 2);
    s.AppendRepeated('-', 0);
    s.AppendRepeated('-', -1);
    s.AppendCRLF();
    s.AppendString(String("Z\xC9z"));
    EXPECT_STREQ(s.c_str(), "Ab--\r\nZ\xC9z");
    // Case changes touch ASCII letters only; the byte \xC9 stays as it is in both directions.
    s.ToLower();
    EXPECT_STREQ(s.c_str(), "ab--\r\nz\xC9z");
    s.ToUpper();
    EXPECT_STREQ(s.c_str(), "AB--\r\nZ\xC9Z");
}

TEST(StringEditing, DirectWritesNeedUpdateLength)
{
    String s = "abc";
    s.Reserve(8);
    char* p = s.GetBuffer();
    p[3] = 'd';
    p[4] = 0;
    // Append writes at the stored length. Left at 3, it would put the "e" over the 'd' just
    // written, so the length is counted again first.
    s.UpdateLength();
    EXPECT_EQ(s.Length(), 4);
    s.Append("e");
    EXPECT_STREQ(s.c_str(), "abcde");
    // A zero written inside the text ends it there, and the length follows without a call to
    // UpdateLength.
    s.SetCharAt(2, 0);
    EXPECT_EQ(s.Length(), 2);
}

// Sees the block size, which the growth rule fixes exactly.
struct CapacityProbe : String
{
    using String::String;
    int Capacity() const { return mCapacity; }
};

TEST(StringEditing, GrowthIsExact)
{
    // New text gets its length plus one for the terminator, 2 + 1 = 3. Growing adds one spare
    // place more: 4 + 2 = 6, which still fits five characters, then 6 + 2 = 8 and 9 + 2 = 11.
    // Assigning "q" goes back to the exact 1 + 1 = 2.
    CapacityProbe s("ab");
    EXPECT_EQ(s.Capacity(), 3);
    s.Append("cd");
    EXPECT_EQ(s.Capacity(), 6);
    s.AppendChar('e');
    EXPECT_EQ(s.Capacity(), 6);
    s.AppendChar('f');
    EXPECT_EQ(s.Capacity(), 8);
    s.Insert("xyz", 0);
    EXPECT_EQ(s.Capacity(), 11);
    EXPECT_STREQ(s.c_str(), "xyzabcdef");
    s = "q";
    EXPECT_EQ(s.Capacity(), 2);
}

TEST(StringSearch, FindCompareAndConvert)
{
    String s = "abcabc";
    EXPECT_EQ(s.Find("ca"), 2);
    EXPECT_EQ(s.Find("x"), -1);
    EXPECT_EQ(s.Find(nullptr), -1);
    EXPECT_TRUE(s.Contains("bc"));
    EXPECT_EQ(s.FindChar('c'), 2);
    EXPECT_EQ(s.FindChar('z'), -1);
    // The terminating zero is not part of the text, so looking for it finds nothing.
    EXPECT_EQ(s.FindChar(0), -1);
    EXPECT_EQ(String("").FindChar('a'), -1);

    EXPECT_TRUE(s == "abcabc");
    EXPECT_FALSE(s == "ABCABC");
    EXPECT_TRUE(s != String("abc"));
    EXPECT_FALSE(s != String("abcabc"));
    EXPECT_TRUE(String() == "");

    struct Case
    {
        const char* text;
        bool numeric;
        bool boolean;
    };
    // Empty text counts as numeric, but an exponent or a trailing blank does not. ToBool ignores
    // case yet wants the whole word, so "on " is false, and so is "2".
    const Case cases[] = {
        {"", true, false},     {"1", true, true},    {"-1.5", true, false}, {"2", true, false},
        {"1 ", false, false},  {"ON", false, true},  {"Yes", false, true},  {"TRUE", false, true},
        {"on ", false, false}, {"no", false, false}, {"1e3", false, false}, {"0", true, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(String(c.text).IsNumeric(), c.numeric) << c.text;
        EXPECT_EQ(String(c.text).ToBool(), c.boolean) << c.text;
    }
}

TEST(TextFunctions, TimeDateOrdinalNumber)
{
    EXPECT_STREQ(TimeString(0, 5).c_str(), "12:05am");
    EXPECT_STREQ(TimeString(1, 0).c_str(), "1:00am");
    EXPECT_STREQ(TimeString(11, 59).c_str(), "11:59am");
    EXPECT_STREQ(TimeString(12, 30).c_str(), "12:30pm");
    EXPECT_STREQ(TimeString(23, 9).c_str(), "11:09pm");

    EXPECT_STREQ(DateString(7, 4, 2005).c_str(), "July 4th, 2005");
    EXPECT_STREQ(DateString(1, 1, 999).c_str(), "January 1st, 0999");
    EXPECT_STREQ(DateString(12, 22, 2006).c_str(), "December 22nd, 2006");
    EXPECT_STREQ(DateString(0, 3, 2000).c_str(), "??? 3rd, 2000");
    EXPECT_STREQ(DateString(13, 3, 2000).c_str(), "??? 3rd, 2000");
    EXPECT_STREQ(DateString(-7, 3, 2000).c_str(), "??? 3rd, 2000");
    EXPECT_STREQ(DateString(99, 3, 2000).c_str(), "??? 3rd, 2000");
    // A month of -1 with a real day and year is just an invalid month; it does not bring in the
    // current date.
    EXPECT_STREQ(DateString(-1, 3, 2000).c_str(), "??? 3rd, 2000");

    struct Ordinal
    {
        int n;
        const char* text;
    };
    // The last two digits come first: 11, 12 and 13 take "th", and so do 111 and 1013, while 102
    // goes by its final 2. Negative numbers follow their magnitude.
    const Ordinal ordinals[] = {{0, "0th"},     {1, "1st"},       {2, "2nd"},   {3, "3rd"},    {4, "4th"},
                                {11, "11th"},   {12, "12th"},     {13, "13th"}, {21, "21st"},  {102, "102nd"},
                                {111, "111th"}, {1013, "1013th"}, {-1, "-1st"}, {-12, "-12th"}};
    for (const Ordinal& o : ordinals)
        EXPECT_STREQ(OrdinalString(o.n).c_str(), o.text);

    struct Number
    {
        int n;
        bool commas;
        const char* text;
    };
    // The sign is not counted as a digit, so -999 gets no comma after the minus.
    const Number numbers[] = {
        {1234567, true, "1,234,567"},
        {1000, true, "1,000"},
        {999, true, "999"},
        {0, true, "0"},
        {100000, true, "100,000"},
        {1234567, false, "1234567"},
        {-999, true, "-999"},
        {-1234, true, "-1,234"},
        {2147483647, true, "2,147,483,647"},
    };
    for (const Number& n : numbers)
        EXPECT_STREQ(NumberString(n.n, n.commas).c_str(), n.text);
}

TEST(TextFunctions, MinusOneMeansNow)
{
    // The clock is read on both sides of the calls because the minute or the day may change in
    // between; matching either reading is enough.
    plat::LocalTime before = plat::GetLocalTime();
    String time = TimeString(-1, -1);
    String date = DateString(-1, -1, -1);
    plat::LocalTime after = plat::GetLocalTime();
    EXPECT_TRUE(time == TimeString(before.hour, before.minute) ||
                time == TimeString(after.hour, after.minute))
        << time.c_str();
    EXPECT_TRUE(date == DateString(before.month, before.day, before.year) ||
                date == DateString(after.month, after.day, after.year))
        << date.c_str();
}

} // namespace
