// A reader of the engine's small XML-like files and texts, one element at a time. Not a general XML
// parser: it returns each element's name, raw attribute text and raw content; children are read by a
// second reader opened on the parent's content.
//
// Accepted syntax: text before an element's '<' is skipped; the opening tag runs to the next '>'; its name
// ends at the first blank (only 0x20 separates); the content runs to the first tag "</name>" (name
// compared without regard to ASCII case), nested tags included. Control characters, NUL bytes and bytes
// from 0x80 up are dropped from the content. Self-closing tags, comments, declarations, CDATA and
// entities are not understood: such an element usually takes the rest of the source as its content.
//
// Sizes: names, attribute texts and contents grow as needed, so tags of any length are read whole.
// Inside the content, a tag text longer than 255 characters is never taken for the closing tag.
#pragma once

#include <cstddef>

#include "engine/base/String.h"

class XmlElement
{
public:
    XmlElement() = default;
    virtual ~XmlElement() = default;
    XmlElement(const XmlElement&) = default;
    XmlElement& operator=(const XmlElement&) = default;

    // The number of attributes in mAttributes: pieces split at blanks outside quotes.
    int CountAttributes() const;
    // The index-th attribute: mName its key (text before the first '='), mContent its value (null when
    // there is no '='; surrounding matching quotes removed). mEnd is set when there is no such attribute.
    XmlElement GetAttribute(int index) const;

    // No element (end of the source, or no such attribute).
    bool mEnd = true;
    // The element's name, or an attribute's key.
    String mName;
    // The element's raw content, or an attribute's value.
    String mContent;
    // The raw attribute text of the opening tag.
    String mAttributes;
};

class XmlReader
{
public:
    XmlReader() = default;
    virtual ~XmlReader();
    XmlReader(const XmlReader&) = delete;
    XmlReader& operator=(const XmlReader&) = delete;

    // Closes the previous source and reads the whole file; at end when it cannot be read or is larger
    // than kMaxFileSize. A file ends at its last byte: NUL bytes inside it are data.
    void OpenFile(const String& path);
    // Closes the previous source and reads a copy of size bytes as a file's content (NUL bytes are data).
    void OpenBytes(const void* data, size_t size);
    // Closes the previous source and reads from a copy of text, which ends at its NUL.
    void OpenString(const char* text);
    void Close();

    // The next byte of the source; 0 with mAtEnd set once the source is used up.
    char NextChar();
    // The next element; out.mEnd is set when there is none.
    void NextElement(XmlElement& out);

    static constexpr int kMaxClosingTag = 255;
    // The files read are tables of a few kilobytes; a larger one is not ours.
    static constexpr size_t kMaxFileSize = 4 * 1024 * 1024;

    // Reading from a file rather than from a text.
    bool mFromFile = false;
    // The reader's own copy of the source (the whole file for a file source); null when closed.
    char* mTextCopy = nullptr;
    // The next character of the source.
    char* mTextPos = nullptr;
    // One past the last character of the source.
    char* mTextEnd = nullptr;
    // No more characters.
    bool mAtEnd = true;
    // An element of this source ran to its end: its opening tag or its closing tag is missing, so the
    // source is cut short or not as this reader understands it.
    bool mUnclosed = false;

private:
    void Adopt(const char* data, size_t size, bool fromFile);
};
