/*
 * Counts the tokens once, at construction, then cuts them off the end of the remaining text one
 * call at a time.
 */
#include "sysutil/StringToken.h"

CStringToken::CStringToken(const CString& text, const CString& delimiter) : m_text(text), m_delimiter(delimiter) {
    m_text.Trim();
    m_remaining = m_text;
    m_count = CountTokens(m_text, m_delimiter);
}

int CStringToken::CountTokens(CString rest, const CString& delimiter) {
    if (delimiter.IsEmpty()) return rest.IsEmpty() ? 0 : 1;
    int count = 0;
    for (int found = rest.Find(delimiter); found >= 0; found = rest.Find(delimiter)) {
        ++count;
        rest = rest.Mid(found + 1);
        // Makes a run of blanks one separator, as TrimRight does in NextToken: "a  b" leaves " b",
        // trimmed to "b", so the count is 2.
        rest.TrimLeft();
    }
    return rest.IsEmpty() ? count : count + 1;
}

CString CStringToken::NextToken() {
    if (!HasMoreTokens()) return CString();
    CString token;
    const int found = m_delimiter.IsEmpty() ? -1 : m_remaining.ReverseFind(m_delimiter[0]);
    if (found >= 0) {
        token = m_remaining.Mid(found + 1);
        m_remaining = m_remaining.Left(found);
        m_remaining.TrimRight();
    } else {
        // The remaining text stays as it is here; the taken count is what ends the sequence.
        token = m_remaining;
    }
    ++m_taken;
    return token;
}
