#include "engine/base/Formatter.h"

#include "engine/base/String.h"

#include <cstdint>
#include <cstdio>

namespace
{

enum Flag
{
    kBlank = 1,
    kPlus = 2,
    kMinus = 4,
    kHash = 8,
    kZero = 16,
};

// A digit run that stops growing once it reaches 999; capped says whether digits were skipped.
int ReadNumber(const char*& p, bool& capped)
{
    int value = 0;
    for (; *p >= '0' && *p <= '9'; p++)
    {
        if (value < 999)
            value = value * 10 + (*p - '0');
        else
            capped = true;
    }
    return value;
}

// Fill blanks, then prefix, leading zeros and text, or text then blanks with the '-' flag.
void AppendField(String& out, int flags, int width, const char* prefix, int prefixLength, int zeros,
                 const char* text, int textLength)
{
    int pad = width - (prefixLength + zeros + textLength);
    if (pad > 0 && (flags & kMinus) == 0)
        out.AppendRepeated(' ', pad);
    out.AppendN(prefix, prefixLength);
    out.AppendRepeated('0', zeros);
    out.AppendN(text, textLength);
    if (pad > 0 && (flags & kMinus) != 0)
        out.AppendRepeated(' ', pad);
}

void AppendInteger(String& out, int flags, int width, int precision, const char* prefix, int prefixLength,
                   unsigned long long value, unsigned base, const char* table)
{
    char digits[32];
    int count = 0;
    if (value != 0 || precision != 0)
    {
        do
        {
            digits[count++] = table[value % base];
            value /= base;
        } while (value != 0);
    }
    // Most significant first.
    for (int i = 0; i < count / 2; i++)
    {
        char t = digits[i];
        digits[i] = digits[count - 1 - i];
        digits[count - 1 - i] = t;
    }
    int zeros = 0;
    if (precision > count)
        zeros = precision - count;
    else if (precision < 0 && (flags & kZero) != 0 && (flags & kMinus) == 0 && width > prefixLength + count)
        zeros = width - prefixLength - count;
    AppendField(out, flags, width, prefix, prefixLength, zeros, digits, count);
}

void AppendFloat(String& out, const char* spec, int specLength, double value)
{
    // The C library gets "%" and the conversion exactly as written, nothing after its letter.
    char format[260];
    String longFormat;
    const char* f = format;
    if (specLength + 2 <= static_cast<int>(sizeof(format)))
    {
        format[0] = '%';
        for (int i = 0; i < specLength; i++)
            format[i + 1] = spec[i];
        format[specLength + 1] = 0;
    }
    else
    {
        longFormat = "%";
        longFormat.AppendN(spec, specLength);
        f = longFormat.c_str();
    }
    char text[256];
    int n = std::snprintf(text, sizeof(text), f, value);
    if (n < 0)
        return;
    if (n < static_cast<int>(sizeof(text)))
    {
        out.AppendN(text, n);
        return;
    }
    // A field longer than the stack buffer is formatted again into one of its size.
    char* big = new char[static_cast<size_t>(n) + 1];
    std::snprintf(big, static_cast<size_t>(n) + 1, f, value);
    out.AppendN(big, n);
    delete[] big;
}

} // namespace

void Formatter::Format(const char* spec, String& out, va_list& args) const
{
    if (spec == nullptr)
        return;
    const char* p = spec;
    int flags = 0;
    for (;; p++)
    {
        if (*p == ' ')
            flags |= kBlank;
        else if (*p == '+')
            flags |= kPlus;
        else if (*p == '-')
            flags |= kMinus;
        else if (*p == '#')
            flags |= kHash;
        else if (*p == '0')
            flags |= kZero;
        else
            break;
    }
    bool capped = false;
    int width = ReadNumber(p, capped);
    int precision = -1;
    if (*p == '.')
    {
        p++;
        precision = ReadNumber(p, capped);
    }
    char letter = *p;
    static const char kLower[] = "0123456789abcdef";
    static const char kUpper[] = "0123456789ABCDEF";

    switch (letter)
    {
    case 'd':
    case 'i':
    {
        int value = va_arg(args, int);
        char sign = 0;
        unsigned long long magnitude = static_cast<unsigned>(value);
        if (value < 0)
        {
            sign = '-';
            magnitude = 0u - static_cast<unsigned>(value);
        }
        else if ((flags & kPlus) != 0)
        {
            sign = '+';
        }
        else if ((flags & kBlank) != 0)
        {
            sign = ' ';
        }
        AppendInteger(out, flags, width, precision, &sign, sign != 0 ? 1 : 0, magnitude, 10, kLower);
        break;
    }
    case 'u':
    case 'o':
    {
        unsigned value = va_arg(args, unsigned);
        int prefix = (flags & kHash) != 0 && value != 0 ? 1 : 0;
        AppendInteger(out, flags, width, precision, "0", prefix, value, letter == 'u' ? 10 : 8, kLower);
        break;
    }
    case 'x':
    case 'X':
    {
        unsigned value = va_arg(args, unsigned);
        int prefix = (flags & kHash) != 0 && value != 0 ? 2 : 0;
        AppendInteger(out, flags, width, precision, letter == 'x' ? "0x" : "0X", prefix, value, 16,
                      letter == 'x' ? kLower : kUpper);
        break;
    }
    case 'p':
    {
        auto value = reinterpret_cast<uintptr_t>(va_arg(args, void*));
        AppendInteger(out, flags, width, precision, "", 0, value, 16, kUpper);
        break;
    }
    case 'c':
    {
        // A NUL cannot live inside the text, so it gives an empty field.
        char ch = static_cast<char>(va_arg(args, int));
        AppendField(out, flags, width, "", 0, 0, &ch, ch != 0 ? 1 : 0);
        break;
    }
    case 's':
    {
        const char* text = va_arg(args, const char*);
        if (text == nullptr)
            text = "(null)";
        int length = 0;
        while (text[length] != 0 && (precision < 0 || length < precision))
            length++;
        AppendField(out, flags, width, "", 0, 0, text, length);
        break;
    }
    case '%':
        AppendField(out, flags, width, "", 0, 0, "%", 1);
        break;
    case 'e':
    case 'E':
    case 'f':
    case 'g':
    case 'G':
    {
        double value = va_arg(args, double);
        // Width or precision beyond what our own conversions accept would ask the C library for a
        // field of any size: the value is consumed and nothing is written.
        if (!capped)
            AppendFloat(out, spec, static_cast<int>(p - spec) + 1, value);
        break;
    }
    default:
        // Unknown letters, and '*', 'h', 'l', 'L', 'n' (which end the conversion as letters), take no
        // argument and give only the width's blanks.
        AppendField(out, flags, width, "", 0, 0, "", 0);
        break;
    }
}
