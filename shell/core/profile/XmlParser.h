// CXmlParser: the small XML reader of the profiles. It accepts more than the
// profile writer produces (comments, declarations, unbalanced tags) and builds a
// tree of CXmlElement under one root.
#pragma once

#include <windows.h>

#include "classlib/String.h"
#include "profile/WholeFile.h"
#include "profile/XmlElement.h"

class CXmlParser {
public:
    // Profiles hold tens of keys; anything this large is not a profile.
    static constexpr size_t kMaxFileBytes = 4 * 1024 * 1024;
    // A profile nests three deep; a deeper file is damaged. Capping the depth keeps
    // building and freeing the tree from running out of stack.
    static constexpr int kMaxDepth = 64;
    // A profile holds hundreds of elements at most. Capping their number keeps a file
    // of nothing but tiny elements from taking a hundred times its size in memory.
    static constexpr int kMaxElements = 65536;

    enum class FileStatus {
        ok,
        notFound,
        cannotOpen,  // exists but could not be opened or read
        empty,       // length 0, or no text after decoding
        tooLarge,
        badEncoding,  // a byte-order mark of an encoding we do not read
        tooDeep,      // elements nested deeper than kMaxDepth
        tooMany,      // more than kMaxElements elements
    };

    CXmlParser() = default;
    virtual ~CXmlParser() = default;
    CXmlParser(const CXmlParser&) = delete;
    CXmlParser& operator=(const CXmlParser&) = delete;

    // Reads and parses the file; FALSE (GetFileStatus tells why) when it cannot be
    // read or holds no text.
    BOOL ParseFile(LPCWSTR path);
    // Parses UTF-16 text into the tree; FALSE (the tree emptied) when elements nest
    // deeper than kMaxDepth (status tooDeep) or are more than kMaxElements (tooMany).
    BOOL Parse(LPCWSTR text);

    const CXmlElement& GetRoot() const { return m_root; }
    FileStatus GetFileStatus() const { return m_fileStatus; }
    // Whether the root element was closed (by its end tag, or as an empty-element
    // tag): a file cut short never is.
    bool IsRootClosed() const { return m_rootClosed; }

private:
    void ActOnTag(const CString& tag);
    void OpenElement(const CString& content);
    void CloseElement();

    CString m_document;
    CXmlElement m_root;
    CXmlElement* m_pCurrent = &m_root;
    int m_nDepth = 0;  // of m_pCurrent below the root
    int m_nElements = 0;
    bool m_tooDeep = false;
    bool m_tooMany = false;
    FileStatus m_fileStatus = FileStatus::ok;
    bool m_rootClosed = false;
};
