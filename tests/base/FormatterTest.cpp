/*
 * Checks printf-style formatting by comparing results with literal text and, for floating point,
 * with what std::snprintf writes for the same specification. Most tests go through Fmt, which
 * hands its arguments as a va_list to String::FormatV on a fresh String; the last one calls
 * gFormatter directly and appends to existing text. Several cases put a plain %d after an unusual
 * conversion, so the number printed there shows whether the first conversion took an argument.
 */
#include "engine/base/Formatter.h"
#include "engine/base/String.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{

// Without the printf attribute, so unusual specifications can be tried as the formats meet them.
String Fmt(const char* format, ...)
{
    String s;
    va_list args;
    va_start(args, format);
    s.FormatV(format, args);
    va_end(args);
    return s;
}

struct IntCase
{
    const char* format;
    int value;
    const char* text;
};

TEST(Formatter, IntegerConversions)
{
    // Where flags meet, minus beats zero and a precision cancels zero padding. In "%8.4d" with -12
    // the precision gives 0012, the sign makes five characters, and three spaces fill the width. A
    // 0x prefix counts towards the width, so "%#08x" has room for only six digits.
    const IntCase cases[] = {
        {"%5d", 42, "   42"},
        {"%-5d|", 42, "42   |"},
        {"%05d", 42, "00042"},
        {"%.2d", 7, "07"},
        {"%+d", 3, "+3"},
        {"%.2x", 10, "0a"},
        {"%d", -5, "-5"},
        {"%d", -2147483647 - 1, "-2147483648"},
        {"%i", 2147483647, "2147483647"},
        {"% d", 4, " 4"},
        {"% +d", 4, "+4"},
        {"%+d", -4, "-4"},
        {"%05d", -42, "-0042"},
        {"%+05d", 42, "+0042"},
        {"%-05d|", 42, "42   |"},
        {"%05.1d", 42, "   42"},
        {"%8.4d", -12, "   -0012"},
        {"%u", -1, "4294967295"},
        {"%#u", 10, "010"},
        {"%+u", 1, "1"},
        {"%x", -1, "ffffffff"},
        {"%X", 48879, "BEEF"},
        {"%#x", 255, "0xff"},
        {"%#X", 255, "0XFF"},
        {"%#x", 0, "0"},
        {"%#08x", 255, "0x0000ff"},
        {"%o", 8, "10"},
        {"%#o", 8, "010"},
        {"%#o", 0, "0"},
        {"%.0d", 0, ""},
        {"%5.0d", 0, "     "},
        {"%.0x", 0, ""},
        {"%.0d", 3, "3"},
        {"%d", 0, "0"},
        {"%c", 'A', "A"},
        {"%3c|", 'A', "  A|"},
        {"%-3c|", 'A', "A  |"},
        {"%c", 0x141, "A"},
    };
    for (const IntCase& c : cases)
    {
        EXPECT_STREQ(Fmt(c.format, c.value).c_str(), c.text) << c.format;
    }
    // A width's digits are taken while the value is below 999, so 1005 counts whole and 99999 stops at 999.
    EXPECT_EQ(Fmt("%1005d", 1).Length(), 1005);
    // The width goes 9, 99, 999 and stops growing; the last two nines are consumed without being
    // printed, or the length would be 1001. 1005 passes because 100 is still below the limit when
    // the 5 is read.
    EXPECT_EQ(Fmt("%99999d", 1).Length(), 999);
    EXPECT_EQ(Fmt("%.99999d", 1).Length(), 999);
}

TEST(Formatter, TextPointerAndPercent)
{
    EXPECT_STREQ(Fmt("%.3s", "abcdef").c_str(), "abc");
    EXPECT_STREQ(Fmt("%.0s|", "abc").c_str(), "|");
    EXPECT_STREQ(Fmt("%5s|", "ab").c_str(), "   ab|");
    EXPECT_STREQ(Fmt("%-5s|", "ab").c_str(), "ab   |");
    // The zero flag does not apply to text, which is padded with spaces.
    EXPECT_STREQ(Fmt("%05s", "ab").c_str(), "   ab");
    EXPECT_STREQ(Fmt("%s", "").c_str(), "");
    EXPECT_STREQ(Fmt("%s", static_cast<const char*>(nullptr)).c_str(), "(null)");
    // A precision bounds the read: the text need not be terminated within it.
    const char unterminated[3] = {'x', 'y', 'z'};
    EXPECT_STREQ(Fmt("%.2s", unterminated).c_str(), "xy");

    // Pointers print as upper-case hex without a prefix; a precision adds leading zeros.
    EXPECT_STREQ(Fmt("%p", reinterpret_cast<void*>(0xABC)).c_str(), "ABC");
    EXPECT_STREQ(Fmt("%.8p", reinterpret_cast<void*>(0xABC)).c_str(), "00000ABC");
    EXPECT_STREQ(Fmt("%%").c_str(), "%");
    EXPECT_STREQ(Fmt("100%% of %d", 5).c_str(), "100% of 5");
    EXPECT_STREQ(Fmt("%d:%.2d%s", 9, 7, "am").c_str(), "9:07am");
    EXPECT_STREQ(FormatString("%s=%d", "key", 12).c_str(), "key=12");
}

TEST(Formatter, UnknownLettersTakeNoArgument)
{
    EXPECT_STREQ(Fmt("[%k]", 5).c_str(), "[]");
    EXPECT_STREQ(Fmt("[%4k]%d", 5).c_str(), "[    ]5");
    // A length modifier counts as an unknown letter and ends the specification, so the d after it
    // is ordinary text and the 7 stays unread.
    EXPECT_STREQ(Fmt("%ld", 7).c_str(), "d");
    EXPECT_STREQ(Fmt("%hd|%d", 7).c_str(), "d|7");
    EXPECT_STREQ(Fmt("%Lf|%d", 7).c_str(), "f|7");
    // The star is not a width taken from the arguments: it ends the specification too, and the
    // later %d reads the 3.
    EXPECT_STREQ(Fmt("%*d|%d", 3, 4).c_str(), "d|3");
    EXPECT_STREQ(Fmt("[%n]%d", 6).c_str(), "[]6");
    // A format that ends inside a specification stops there.
    EXPECT_STREQ(Fmt("100%").c_str(), "100");
    EXPECT_STREQ(Fmt("x%-5").c_str(), "x");
}

TEST(Formatter, FloatSpecificationsReachTheCLibraryWhole)
{
    struct Case
    {
        const char* format;
        double value;
    };
    const Case cases[] = {
        {"%f", 1.5},       {"%.2f", 2.345},       {"%.2f", 2.335},   {"%+10.3e", -12345.678},
        {"%-8g|", 0.0001}, {"%#G", 3.0},          {"%010.2f", -3.5}, {"% E", 1e300},
        {"%g", 1e-320},    {"%.300f", 1.0 / 3.0}, {"%.0f", 0.5},     {"%400.1f", 2.0},
    };
    for (const Case& c : cases)
    {
        std::vector<char> expected(1024);
        // The expected text comes from the same C library, so the rounding of values such as 2.345
        // need not be written down here. The longest result, 400 characters plus the terminator,
        // fits the buffer.
        std::snprintf(expected.data(), expected.size(), c.format, c.value);
        EXPECT_STREQ(Fmt(c.format, c.value).c_str(), expected.data()) << c.format;
    }
    EXPECT_STREQ(Fmt("%f", 1.5).c_str(), "1.500000");
    EXPECT_STREQ(Fmt("<%5.1f|%d>", 2.25, 7).c_str(), "<  2.2|7>");
    // A width the integer conversions would not read whole is not handed on; the value is still taken.
    EXPECT_STREQ(Fmt("%99999f|%d", 1.0, 5).c_str(), "|5");
}

TEST(Formatter, FormatReplacesTheText)
{
    String s = "old text";
    s.Format("%d", 1);
    EXPECT_STREQ(s.c_str(), "1");
    EXPECT_EQ(s.Length(), 1);

    String null;
    // Formatting to nothing must leave an empty String, not a null one; a null format below ends
    // the same way.
    null.Format("%s", "");
    EXPECT_FALSE(null.IsNull());
    EXPECT_STREQ(null.c_str(), "");
    String empty = Fmt(nullptr);
    EXPECT_FALSE(empty.IsNull());

    // Repeated flags in a long specification are still one flag each.
    std::string longSpec = "%" + std::string(300, '0') + "5d";
    EXPECT_STREQ(Fmt(longSpec.c_str(), 42).c_str(), "00042");
}

TEST(Formatter, AppendsThroughTheGlobalInstance)
{
    String out = "x=";
    va_list none;
    auto call = [&](const char* spec, ...)
    {
        // Each call starts and ends the shared va_list around its own argument. The specification
        // is passed without its percent sign.
        va_start(none, spec);
        gFormatter.Format(spec, out, none);
        va_end(none);
    };
    call("03d", 7);
    call("s", "!");
    EXPECT_STREQ(out.c_str(), "x=007!");
}

} // namespace
