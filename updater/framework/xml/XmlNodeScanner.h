// The node scanner of CXmlDoc: what kind of node starts at an offset of an 8-bit
// XML text, and where it ends. Characters are stepped as multibyte characters of
// the ANSI code page (a lead byte takes its trail byte with it).
#pragma once

#include "classlib/String.h"

enum class XmlNodeKind {
    EndOfDocument,
    Whitespace,
    Text,
    StartTag,
    EndTag,
    ProcessingInstruction,
    Comment,
    CData,
    Doctype,
    Declaration,
    Error,
};

struct XmlNode {
    XmlNodeKind kind = XmlNodeKind::EndOfDocument;
    int start = 0;
    int length = 0;
    // Tags: the name's offset and length.
    int nameStart = 0;
    int nameLength = 0;
    // A start tag closed with "/>".
    bool emptyElement = false;
    // Error nodes: the message ("Incorrect ... at offset n", "... unterminated").
    CStringA error;
};

class CXmlNodeScanner {
public:
    CXmlNodeScanner(const char* text, int length) : m_text(text), m_length(length) {}

    XmlNode Scan(int offset) const;

    // Offset of the character after the one at offset.
    int Next(int offset) const;

private:
    bool IsAt(int offset, char c) const { return offset >= 0 && offset < m_length && m_text[offset] == c; }
    int FindChar(int from, char c) const;
    // Offset of the first ">" from `from` on that is outside quoted text, or -1.
    int FindTagEnd(int from) const;
    // Offset of the ">" of the first occurrence of terminator ("?>", "-->", "]]>")
    // whose first character is at or after `from`, or -1.
    int FindTerminator(int from, const char* terminator) const;
    int NameEnd(int from) const;
    int DoctypeEnd(int start) const;

    XmlNode Complete(XmlNodeKind kind, int start, int end) const;
    XmlNode Unterminated(const char* what, int start) const;
    XmlNode Incorrect(const char* what, int start) const;

    const char* m_text;
    int m_length;
};

inline bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
