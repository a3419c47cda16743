// CXmlDoc: the updaters' XML document.
//
// The whole document is one 8-bit text (ANSI code page, multibyte aware). Parsing
// scans it once and builds an index of its elements: each element is a record of
// offsets into the text, never a copy. The parser is lenient: a document with errors
// is indexed as far as possible and the first error is kept as a text. Callers walk
// the elements by name (FindElem, IntoElem, OutOfElem), read content and attributes,
// and edit the text in place (AddElem, SetAttrib), which shifts the offsets instead
// of parsing again.
//
// Names are compared without regard to letter case. GetData returns an element's
// content unchanged (entity references and CDATA markup stay as written); GetAttrib
// decodes its value.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "classlib/String.h"

class CXmlDoc {
public:
    CXmlDoc();

    // Replaces the document (null = empty) and parses it. True when it is well formed;
    // the index stays usable either way, and GetError tells the first problem.
    bool SetDoc(const char* text);
    bool IsWellFormed() const;
    const CStringA& GetDoc() const { return m_doc; }
    // The first error of the last parse, or the outcome of the last Save.
    const CStringA& GetError() const { return m_error; }

    // --- navigation ---
    // Back to the top: no current element, the document as parent.
    void ResetPos();
    // Back before the first child of the current parent.
    void ResetMainPos();
    // Moves to the next sibling element of that name (null or "" = any name).
    bool FindElem(const char* name = nullptr);
    // The current element becomes the parent; its remembered child (normally none)
    // becomes current.
    bool IntoElem();
    // The parent becomes the current element; the element left is remembered.
    bool OutOfElem();
    // The current element's content between its tags, as written; "" for none.
    CStringA GetData() const;
    // The decoded value of an attribute of the current element; "" when absent.
    CStringA GetAttrib(const char* name) const;
    CStringA GetTagName() const;

    // --- editing ---
    // Adds an element after the current one (or as the parent's last child when there
    // is none) and makes it current. Data is escaped; empty data writes "<name/>".
    bool AddElem(const char* name, const char* data = nullptr);
    // Sets or adds an attribute of the current element (value escaped, in double quotes).
    bool SetAttrib(const char* name, const char* value);
    bool SetAttrib(const char* name, int value);
    // Writes the text as it stands (no byte-order mark, no added line end), replacing
    // the file in one step. The error text becomes "<n> bytes", or the reason it failed.
    bool Save(LPCWSTR path);

    // Limits that keep a hostile document from costing unbounded time: elements nested
    // deeper than this are reported as errors and not indexed.
    static constexpr int kMaxDepth = 256;

private:
    // One element (record 0 stands for the document itself). Offsets and lengths are
    // in bytes of the text.
    struct Record {
        int32_t start;
        int32_t length;          // from "<" to the end of the end tag (or of the start tag)
        int32_t startTagLength;
        int32_t endTagLength;    // 0 for "<x/>" and for an element without end tag
        uint32_t flags;
        uint32_t parent;
        uint32_t firstChild;
        uint32_t nextSibling;
        uint32_t prevSibling;    // the first child's is the last child
    };
    static constexpr uint32_t kFirstChild = 0x80000;
    static constexpr uint32_t kNotEnded = 0x100000;
    static constexpr uint32_t kHasIllFormedPart = 0x200000;
    static constexpr uint32_t kIllFormed = 0x800000;
    static constexpr uint32_t kSegmentSize = 65536;

    // --- records: segments of at most 65536, indexed segment << 16 | slot ---
    Record& Rec(uint32_t index);
    const Record& Rec(uint32_t index) const;
    void AllocateRecords(uint32_t count);
    uint32_t NewRecord();
    void LinkLastChild(uint32_t parent, uint32_t child);
    void LinkAfter(uint32_t sibling, uint32_t element);
    uint32_t LastChild(uint32_t parent) const;

    // --- parsing (XmlDocIndex.cpp) ---
    void Parse();
    void CloseNotEnded(uint32_t element);
    void SetFirstError(const CStringA& text);

    // --- names and attributes ---
    CStringA ElementName(uint32_t element) const;
    bool NameMatches(uint32_t element, const char* sought) const;
    struct AttributeSpan {
        int nameStart = -1, nameEnd = -1;   // the attribute's name
        int valueStart = -1, valueEnd = -1; // its value token, quotes included; -1 when it has none
        int insertAt = -1;                  // after the last attribute (or the tag name)
    };
    AttributeSpan FindAttribute(uint32_t element, const char* name) const;

    // --- editing (XmlDocEdit.cpp) ---
    void ReplaceText(int offset, int removed, const CStringA& inserted);
    void ShiftAfter(int offset, int delta, uint32_t except);
    void GrowAncestors(uint32_t element, int delta);

    CStringA m_doc;
    CStringA m_error;
    uint32_t m_parent = 0;
    uint32_t m_current = 0;
    uint32_t m_child = 0;
    uint32_t m_nextFree = 0;
    int m_nodeType = 0;
    int m_flags = 0;
    uint32_t m_capacity = 0;
    std::vector<std::vector<Record>> m_segments;
};
