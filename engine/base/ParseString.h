// A String with the parsing the engine's small text formats need: a tokenizer that respects quotes and
// parentheses (script arguments), the list parsers of the font description, URL escaping and tag building
// for the crash report, and a line-per-element view of XML text.
#pragma once

#include "engine/base/List.h"
#include "engine/base/String.h"

class ParseString : public String
{
public:
    ParseString() = default;
    ParseString(const char* text) : String(text) {}
    ParseString(const String& s) : String(s) {}
    ~ParseString() override = default;

    // s's text and null mark.
    void Assign(const String& s);

    // Moves the cursor to the start, then NextToken.
    String FirstToken(char delim, bool keepDelim);
    // The text up to the next delim that stands outside single quotes, double quotes and parentheses
    // (or up to the end); the cursor moves past it. The null String at or past the end. An unbalanced ')'
    // leaves the depth negative, so later delimiters no longer split.
    String NextToken(char delim, bool keepDelim);

    // Each parser appends new elements, in text order, which the list's owner deletes.
    // One new Point per "(x,y)" group; text outside the groups is ignored.
    void ParsePointList(List& out);
    // One new Rect per "(x,y,w,h)" group.
    void ParseRectList(List& out);
    // One new char per quoted character of a comma list: 'a','b',',' gives a, b and ','. An item
    // without a quoted character gives '\0', so the list stays aligned with its companion lists.
    void ParseCharList(List& out);
    // One new int per item of a comma list.
    void ParseIntList(List& out);

    // Appends <tag>value</tag>.
    void AppendTag(const String& tag, const String& value);
    // Replaces each of $&+,/:;=?@ "<>#%{}|\^~[]` by '%' and two lower-case hex digits.
    void UrlEscape();
    // One line "<name>content</name>" CR LF per top-level element of the text; attributes left out.
    String FormatXmlLines() const;

    // Decimal integer conversion: leading blanks, optional sign, digits up to the first other character;
    // 0 without digits. Values beyond the int range saturate.
    static int ToInt(const char* text);
    // Decimal float conversion (blanks, sign, digits, point, exponent); 0 when nothing converts.
    static float ToFloat(const char* text);
};
