/*
 * Turns profile text into a tree of elements in one pass over the characters. ParseFile loads and
 * decodes the bytes and hands the text to Parse, which collects each run from '<' to '>' and
 * passes it to ActOnTag; that opens and closes elements by moving m_pCurrent down and up the tree.
 * OpenElement only flags a limit that is exceeded; Parse tests the flags after each tag and drops
 * the tree.
 */
#include "profile/XmlParser.h"

#include <vector>

#include "profile/XmlText.h"

BOOL CXmlParser::ParseFile(LPCWSTR path) {
    std::vector<BYTE> bytes;
    switch (ReadWholeFile(path, kMaxFileBytes, bytes)) {
    case WholeFileStatus::ok: break;
    case WholeFileStatus::notFound: m_fileStatus = FileStatus::notFound; return FALSE;
    case WholeFileStatus::empty: m_fileStatus = FileStatus::empty; return FALSE;
    case WholeFileStatus::tooLarge: m_fileStatus = FileStatus::tooLarge; return FALSE;
    case WholeFileStatus::cannotOpen:
    case WholeFileStatus::readFailed: m_fileStatus = FileStatus::cannotOpen; return FALSE;
    }
    CString text;
    if (!DecodeXmlFileText(bytes.data(), bytes.size(), text)) {
        m_fileStatus = FileStatus::badEncoding;
        return FALSE;
    }
    if (text.IsEmpty()) {
        m_fileStatus = FileStatus::empty;
        return FALSE;
    }
    // Set before Parse, which overwrites it when a limit is exceeded.
    m_fileStatus = FileStatus::ok;
    return Parse(text);
}

BOOL CXmlParser::Parse(LPCWSTR text) {
    m_root.RemoveChildren();
    m_root.m_strName.Empty();
    m_root.m_strAttributes.Empty();
    m_root.m_strValue.Empty();
    m_pCurrent = &m_root;
    m_nDepth = 0;
    m_nElements = 0;
    m_tooDeep = false;
    m_tooMany = false;
    m_rootClosed = false;

    // Line breaks and tabs are only layout here.
    m_document = text;
    m_document.Replace(L'\n', L' ');
    m_document.Replace(L'\r', L' ');
    m_document.Replace(L'\t', L' ');

    std::wstring tag, characters;
    bool insideTag = false;
    for (wchar_t c : m_document.Str()) {
        if (c == L'<') {
            tag += c;
            m_pCurrent->m_strValue = CString(characters).Trim();
            characters.clear();
            insideTag = true;
        } else if (c == L'>') {
            // Quotes are not tracked, so any '>' ends the tag; EscapeXmlText writes one inside a
            // value as an entity.
            tag += c;
            ActOnTag(CString(tag));
            tag.clear();
            insideTag = false;
            if (m_tooDeep || m_tooMany) {
                // This may free the element m_pCurrent points to, so the pointer must go back to
                // the root.
                m_root.RemoveChildren();
                m_pCurrent = &m_root;
                m_nDepth = 0;
                m_fileStatus = m_tooDeep ? FileStatus::tooDeep : FileStatus::tooMany;
                return FALSE;
            }
        } else if (insideTag) {
            tag += c;
        } else {
            characters += c;
        }
    }
    return TRUE;
}

void CXmlParser::ActOnTag(const CString& tag) {
    const int length = tag.GetLength();
    // Comments, declarations and processing instructions carry nothing for us.
    if (length >= 2 && tag[0] == L'<' && (tag[1] == L'!' || tag[1] == L'?')) return;

    const bool isEndTag = length >= 2 && tag[0] == L'<' && tag[1] == L'/';
    const bool isEmptyElement = !isEndTag && length >= 2 && tag[length - 1] == L'>' && tag[length - 2] == L'/';
    CString content;
    for (int i = 0; i < length; ++i) {
        const wchar_t c = tag[i];
        if (c == L'<' || c == L'>') continue;
        if (isEndTag && i == 1) continue;
        if (isEmptyElement && i == length - 2) continue;
        content += c;
    }
    // An empty-element tag opens and closes its element at once.
    if (!isEndTag) OpenElement(content);
    if (isEndTag || isEmptyElement) CloseElement();
}

void CXmlParser::OpenElement(const CString& content) {
    // The first start tag fills in m_root itself, so it adds no node and counts toward neither
    // limit.
    if (m_root.m_strName.IsEmpty()) {
        CString trimmed(content);
        trimmed.Trim();
        // Parse has turned tabs and line breaks into spaces, so a space is the one separator to
        // look for.
        const int blank = trimmed.Find(L' ');
        m_root.m_strName = blank < 0 ? trimmed : trimmed.Left(blank);
        m_root.m_strAttributes = blank < 0 ? CString() : trimmed.Mid(blank + 1).Trim();
        return;
    }
    // The root is at depth 0, so children open at depths 1 to 64 and one below that sets the flag.
    if (m_nDepth >= kMaxDepth) {
        m_tooDeep = true;
        return;
    }
    if (++m_nElements > kMaxElements) {
        m_tooMany = true;
        return;
    }
    CXmlElement* child = m_pCurrent->AddChild();
    const int blank = content.Find(L' ');
    child->m_strName = blank < 0 ? content : content.Left(blank);
    child->m_strAttributes = blank < 0 ? CString() : content.Mid(blank + 1).Trim();
    m_pCurrent = child;
    ++m_nDepth;
}

void CXmlParser::CloseElement() {
    // Names are not compared: any end tag closes the current element. The root has no parent, so
    // surplus end tags leave m_pCurrent there.
    if (m_pCurrent->m_pParent) {
        m_pCurrent = m_pCurrent->m_pParent;
        --m_nDepth;
    } else if (!m_root.m_strName.IsEmpty()) {
        m_rootClosed = true;
    }
}
