/*
 * Classifies the piece of XML text that starts at a given offset and finds its end, without
 * building anything or remembering earlier calls. Scan picks the kind from the first characters,
 * then a search helper suited to that kind finds the closing ">". A caller walks a text by passing
 * the end of one node as the next offset, until EndOfDocument comes back. Malformed markup yields
 * an Error node with a length, so the walk can go on behind it.
 */
#include "framework/xml/XmlNodeScanner.h"

#include <windows.h>

#include <cstring>

namespace {

bool IsNameDelimiter(char c) { return IsXmlSpace(c) || c == '/' || c == '>'; }

bool StartsElementName(char c) {
    // Compared as unsigned, because bytes from 0x80 up are negative in a signed char and would
    // fail. They are accepted, so names may start with non-ASCII letters.
    const unsigned char u = static_cast<unsigned char>(c);
    return c == ':' || c == '_' || (c >= 'A' && c <= 'Z') || u >= 0x61;
}

}  // namespace

int CXmlNodeScanner::Next(int offset) const {
    // A lead byte at the very end counts as one byte, so the result does not pass m_length.
    if (offset + 1 < m_length && IsDBCSLeadByte(static_cast<BYTE>(m_text[offset]))) return offset + 2;
    return offset + 1;
}

int CXmlNodeScanner::FindChar(int from, char c) const {
    for (int i = from; i < m_length; i = Next(i))
        if (m_text[i] == c) return i;
    return -1;
}

int CXmlNodeScanner::FindTagEnd(int from) const {
    // Holds the quote character that is open, or 0. The other kind of quote is plain text inside
    // it, and so is ">": in <a t="x>y"> the second ">" ends the tag. The search must start outside
    // quotes.
    char quote = 0;
    for (int i = from; i < m_length; i = Next(i)) {
        const char c = m_text[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i;
        }
    }
    return -1;
}

int CXmlNodeScanner::FindTerminator(int from, const char* terminator) const {
    const int tail = static_cast<int>(strlen(terminator)) - 1;  // characters before the ">"
    for (int i = from; i < m_length; i = Next(i)) {
        // Looks for the ">" and compares backwards, so a terminator must end in ">". The distance
        // test keeps the match from starting before from.
        if (m_text[i] != '>' || i - tail < from) continue;
        if (memcmp(m_text + i - tail, terminator, static_cast<size_t>(tail)) == 0) return i;
    }
    return -1;
}

int CXmlNodeScanner::NameEnd(int from) const {
    int i = from;
    while (i < m_length && !IsNameDelimiter(m_text[i])) i = Next(i);
    return i < m_length ? i : m_length;
}

XmlNode CXmlNodeScanner::Complete(XmlNodeKind kind, int start, int end) const {
    XmlNode node;
    node.kind = kind;
    node.start = start;
    node.length = end - start;
    return node;
}

XmlNode CXmlNodeScanner::Unterminated(const char* what, int start) const {
    // The error node takes the rest of the text, so the next scan reports the end of the document.
    XmlNode node = Complete(XmlNodeKind::Error, start, m_length);
    node.error.Format("%s at offset %d unterminated", what, start);
    return node;
}

XmlNode CXmlNodeScanner::Incorrect(const char* what, int start) const {
    // The bad node runs to the next ">", or stops before a "<" that comes first.
    int end = m_length;
    // Resuming before a "<" saves the tag that starts there: in "<<a>" the error node is 1 byte
    // long and "<a>" is scanned next.
    for (int i = start + 1; i < m_length; i = Next(i)) {
        if (m_text[i] == '>') {
            end = i + 1;
            break;
        }
        if (m_text[i] == '<') {
            end = i;
            break;
        }
    }
    XmlNode node = Complete(XmlNodeKind::Error, start, end);
    node.error.Format("Incorrect %s at offset %d", what, start);
    return node;
}

// A document type declaration ends at its first ">" outside quotes and outside the
// declarations and comments nested in it; -1 when the text ends first or a nested
// "<!" begins something else.
int CXmlNodeScanner::DoctypeEnd(int start) const {
    char quote = 0;
    for (int i = start + 2; i < m_length; i = Next(i)) {
        const char c = m_text[i];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i;
        } else if (c == '<' && IsAt(i + 1, '!')) {
            int end = -1;
            if (IsAt(i + 2, '-') && IsAt(i + 3, '-'))
                end = FindTerminator(i + 2, "-->");
            else if (IsAt(i + 2, 'E') || IsAt(i + 2, 'A') || IsAt(i + 2, 'N'))
                end = FindTagEnd(i + 2);
            if (end < 0) return -1;
            // Lands on the nested ">", and the loop step moves past it. In <!DOCTYPE r [<!ENTITY e
            // "x">]> the first ">" is skipped this way and the last one is returned.
            i = end;
        }
    }
    return -1;
}

XmlNode CXmlNodeScanner::Scan(int offset) const {
    if (offset >= m_length) return Complete(XmlNodeKind::EndOfDocument, m_length, m_length);
    const char c = m_text[offset];
    if (c != '<') {
        int i = offset;
        while (i < m_length && IsXmlSpace(m_text[i])) ++i;
        // Whitespace counts as such only if it reaches the next "<" or the end; "  hi<b>" is one
        // text node of length 4.
        if (i > offset && (i == m_length || m_text[i] == '<')) return Complete(XmlNodeKind::Whitespace, offset, i);
        const int lt = FindChar(i, '<');
        return Complete(XmlNodeKind::Text, offset, lt < 0 ? m_length : lt);
    }
    if (offset + 1 >= m_length) return Unterminated("tag", offset);

    const char d = m_text[offset + 1];
    if (d == '/') {
        XmlNode node;
        const int gt = FindChar(offset + 2, '>');
        if (gt < 0) return Unterminated("Element end tag", offset);
        node = Complete(XmlNodeKind::EndTag, offset, gt + 1);
        node.nameStart = offset + 2;
        // NameEnd stops at ">" at the latest, so the name stays inside the tag; "</p >" gives "p".
        node.nameLength = NameEnd(offset + 2) - node.nameStart;
        return node;
    }
    if (StartsElementName(d)) {
        const int nameEnd = NameEnd(offset + 1);
        const int gt = FindTagEnd(nameEnd);
        if (gt < 0) return Unterminated("Element tag", offset);
        XmlNode node = Complete(XmlNodeKind::StartTag, offset, gt + 1);
        node.nameStart = offset + 1;
        node.nameLength = nameEnd - node.nameStart;
        // A slash right after the name, whitespace or a quote closes the element;
        // after an unquoted value it belongs to the value.
        if (m_text[gt - 1] == '/') {
            const int slash = gt - 1;
            const char before = m_text[slash - 1];
            // So <a/>, <a /> and <a x="1"/> are empty elements, while <a x=y/> is an open start
            // tag.
            node.emptyElement = slash == nameEnd || IsXmlSpace(before) || before == '"' || before == '\'';
        }
        return node;
    }
    if (d == '?') {
        // Starting at the "?" lets it serve as the closing one too, so "<?>" is complete.
        const int end = FindTerminator(offset + 1, "?>");
        return end < 0 ? Unterminated("Processing instruction", offset)
                       : Complete(XmlNodeKind::ProcessingInstruction, offset, end + 1);
    }
    if (d != '!') return Incorrect("tag name character", offset);

    if (offset + 2 >= m_length) return Unterminated("tag", offset);
    const char e = m_text[offset + 2];
    if (e == '-') {
        if (offset + 3 >= m_length) return Unterminated("Comment", offset);
        if (m_text[offset + 3] != '-') return Incorrect("comment tag", offset);
        // Starts at the opening dashes, which may also close the comment: "<!-->" is a complete
        // one.
        const int end = FindTerminator(offset + 2, "-->");
        return end < 0 ? Unterminated("Comment", offset) : Complete(XmlNodeKind::Comment, offset, end + 1);
    }
    if (e == '[') {
        if (offset + 3 >= m_length) return Unterminated("tag", offset);
        if (m_text[offset + 3] != 'C') return Incorrect("tag", offset);
        // The section is returned as one node, so a "<" inside it does not start a tag.
        const int end = FindTerminator(offset + 4, "]]>");
        return end < 0 ? Unterminated("CDATA Section", offset) : Complete(XmlNodeKind::CData, offset, end + 1);
    }
    if (e == 'D') {
        const int end = DoctypeEnd(offset);
        return end < 0 ? Unterminated("Doctype", offset) : Complete(XmlNodeKind::Doctype, offset, end + 1);
    }
    if (e == 'E' || e == 'A' || e == 'N') {
        const int end = FindTagEnd(offset + 2);
        return end < 0 ? Unterminated("tag", offset) : Complete(XmlNodeKind::Declaration, offset, end + 1);
    }
    return Incorrect("! tag", offset);
}
