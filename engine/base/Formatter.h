// Converts one printf-style specification and its argument into text appended to a String. Keeps nothing
// between calls, so several threads may format at once.
#pragma once

#include <cstdarg>

class String;

class Formatter
{
public:
    constexpr Formatter() = default;
    virtual ~Formatter() = default;

    // spec is the text after the '%' up to and including the conversion letter.
    void Format(const char* spec, String& out, va_list& args) const;
};

extern Formatter gFormatter;
