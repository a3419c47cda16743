// CXmlDoc: parsing entry, navigation, names and attributes.
#include "framework/xml/XmlDoc.h"

#include <cstring>

#include "framework/xml/XmlEscape.h"
#include "framework/xml/XmlNodeScanner.h"

namespace {

// The test for a zero character is needed because strchr also finds the terminator of its set and
// would report '\0' as a delimiter.
bool IsElementNameDelimiter(char c) { return IsXmlSpace(c) || (c && strchr("<>=\\/?!", c) != nullptr); }

// A sought name finds a name that equals its first characters (ignoring letter
// case) when it ends there or goes on with a blank, "=", "/", "[" or "]".
bool NamePrefixMatches(const char* name, int length, const char* sought) {
    if (!sought || length <= 0) return false;
    // Keeps the read of sought[length] inside the string: at the most it reaches the terminator.
    // For the name URL, "url" and "URL/x" match, while "URLS" does not, because an S follows.
    if (static_cast<int>(strlen(sought)) < length) return false;
    if (_strnicmp(name, sought, static_cast<size_t>(length)) != 0) return false;
    const char after = sought[length];
    return after == '\0' || after == ' ' || after == '=' || after == '/' || after == '[' || after == ']';
}

}  // namespace

CXmlDoc::CXmlDoc() {
    SetDoc(nullptr);
    m_flags = 8;  // names compare without regard to letter case
}

// Records hold offsets into m_doc, so the text is set before parsing, and the position is reset
// because it refers to records of the former text. A false result does not block navigation, so
// callers have to check it.
bool CXmlDoc::SetDoc(const char* text) {
    m_doc = text ? text : "";
    Parse();
    ResetPos();
    return IsWellFormed();
}

bool CXmlDoc::IsWellFormed() const {
    // Record 0 is the document itself, and its children are the top elements. Index 0 therefore
    // means "no element" in every link and position, and an empty text fails for want of a root.
    if (m_capacity == 0 || (Rec(0).flags & kIllFormed)) return false;
    const uint32_t root = Rec(0).firstChild;
    return root != 0 && Rec(root).nextSibling == 0;
}

CStringA CXmlDoc::ElementName(uint32_t element) const {
    const Record& e = Rec(element);
    const char* text = m_doc.GetString();
    const int end = e.start + e.startTagLength;
    int i = e.start + 1;
    while (i < end && !IsElementNameDelimiter(text[i])) ++i;
    return CStringA(text + e.start + 1, i - e.start - 1);
}

bool CXmlDoc::NameMatches(uint32_t element, const char* sought) const {
    const CStringA name = ElementName(element);
    return NamePrefixMatches(name.GetString(), name.GetLength(), sought);
}

void CXmlDoc::ResetPos() {
    m_parent = m_current = m_child = 0;
    m_nodeType = 0;
}

// Unlike ResetPos this keeps m_parent, so the next FindElem starts again at the first child of the
// same parent.
void CXmlDoc::ResetMainPos() {
    m_current = m_child = 0;
    m_nodeType = 0;
}

bool CXmlDoc::FindElem(const char* name) {
    if (m_capacity == 0) return false;
    // The search goes forward only, from behind the current element. A failed search leaves the
    // position as it was, so finding an earlier sibling needs ResetMainPos first.
    uint32_t element = m_current ? Rec(m_current).nextSibling : Rec(m_parent).firstChild;
    for (; element; element = Rec(element).nextSibling) {
        if (!name || !*name || NameMatches(element, name)) {
            m_current = element;
            m_child = 0;
            m_nodeType = 1;
            return true;
        }
    }
    return false;
}

bool CXmlDoc::IntoElem() {
    if (!m_current || m_nodeType != 1) return false;
    m_parent = m_current;
    // m_child is the child last left through OutOfElem, so going in again resumes there. After a
    // fresh FindElem it is 0, which puts the position before the first child.
    m_current = m_child;
    m_child = 0;
    m_nodeType = m_current ? 1 : 0;
    return true;
}

bool CXmlDoc::OutOfElem() {
    if (!m_parent) return false;
    // The order matters: the current element is saved as the child before it is overwritten, and
    // the parent's own parent is read last.
    m_child = m_current;
    m_current = m_parent;
    m_parent = Rec(m_parent).parent;
    m_nodeType = 1;
    return true;
}

CStringA CXmlDoc::GetTagName() const { return m_current ? ElementName(m_current) : CStringA(); }

CStringA CXmlDoc::GetData() const {
    if (!m_current) return CStringA();
    const Record& e = Rec(m_current);
    if (e.endTagLength == 0) return CStringA();
    // The text is returned as it stands, nested elements and escapes included, whereas GetAttrib
    // decodes. A start tag of 3 characters, "1.3" and an end tag of 4 give a length of 10, so 3
    // characters are taken from offset 3.
    return m_doc.Mid(e.start + e.startTagLength, e.length - e.startTagLength - e.endTagLength);
}

// Reads the start tag's tokens: the tag name, then names with optional "=" and
// value; quoted tokens run to their matching quote, and "/", ">" or "?" end the tag.
CXmlDoc::AttributeSpan CXmlDoc::FindAttribute(uint32_t element, const char* name) const {
    const Record& e = Rec(element);
    const char* text = m_doc.GetString();
    const int end = e.start + e.startTagLength;
    auto skipSpace = [&](int i) {
        while (i < end && IsXmlSpace(text[i])) ++i;
        return i;
    };
    auto tokenEnd = [&](int i, bool afterEquals) {
        if (i < end && (text[i] == '"' || text[i] == '\'')) {
            const char quote = text[i++];
            while (i < end && text[i] != quote) ++i;
            return i < end ? i + 1 : end;
        }
        while (i < end) {
            const char c = text[i];
            if (IsXmlSpace(c) || c == '>') break;
            // Ends a name but not an unquoted value, so an address with slashes and a question
            // mark stays in one piece after the equals sign.
            if (!afterEquals && (c == '=' || c == '/' || c == '?')) break;
            ++i;
        }
        return i;
    };

    AttributeSpan span;
    int i = tokenEnd(e.start + 1, false);
    // insertAt moves along behind each token read, so after a search without a hit it stands right
    // behind the last attribute.
    span.insertAt = i;
    for (;;) {
        i = skipSpace(i);
        if (i >= end || text[i] == '/' || text[i] == '>' || text[i] == '?') break;
        // tokenEnd would stop at once on this character and the loop would never advance, so a
        // stray equals sign is consumed together with its value.
        if (text[i] == '=') {  // a value without a name
            i = tokenEnd(skipSpace(i + 1), true);
            span.insertAt = i;
            continue;
        }
        const int nameStart = i;
        const int nameEnd = tokenEnd(i, false);
        int valueStart = -1, valueEnd = -1;
        i = nameEnd;
        // Looks ahead without moving i, so a name without a value ends at the name itself and
        // keeps valueStart at -1.
        const int equals = skipSpace(i);
        if (equals < end && text[equals] == '=') {
            valueStart = skipSpace(equals + 1);
            valueEnd = tokenEnd(valueStart, true);
            i = valueEnd;
        }
        span.insertAt = i;
        if (NamePrefixMatches(text + nameStart, nameEnd - nameStart, name)) {
            span.nameStart = nameStart;
            span.nameEnd = nameEnd;
            span.valueStart = valueStart;
            span.valueEnd = valueEnd;
            // The first match wins when an attribute occurs twice.
            return span;
        }
    }
    return span;
}

CStringA CXmlDoc::GetAttrib(const char* name) const {
    if (!m_current || m_nodeType != 1) return CStringA();
    const AttributeSpan span = FindAttribute(m_current, name);
    // A missing attribute, one without a value and one with an empty value all give an empty
    // string.
    if (span.nameStart < 0 || span.valueStart < 0) return CStringA();
    const char* text = m_doc.GetString();
    int start = span.valueStart, end = span.valueEnd;
    if (end > start && (text[start] == '"' || text[start] == '\'')) {
        const char quote = text[start++];
        // An unclosed value has no end quote to drop. The length test covers a lone quote, which
        // would otherwise be taken as its own closing quote and give a length of -1.
        if (end > start && text[end - 1] == quote) --end;
    }
    return XmlDecodeAttribute(text + start, end - start);
}
