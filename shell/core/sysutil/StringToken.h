// CStringToken: the tokens of a text, handed out from its end towards its start.
// With a blank as delimiter "one two three" gives "three", "two", "one"; runs of
// blanks give no empty tokens. The text is trimmed of white space first.
#pragma once

#include "classlib/String.h"

class CStringToken {
public:
    // An empty delimiter makes the whole text one token.
    CStringToken(const CString& text, const CString& delimiter);
    virtual ~CStringToken() = default;

    // The next token from the end; empty when none is left.
    virtual CString NextToken();
    virtual BOOL HasMoreTokens() const { return m_taken < m_count; }

    int GetTokenCount() const { return m_count; }

private:
    static int CountTokens(CString rest, const CString& delimiter);

    CString m_text;
    CString m_remaining;
    CString m_delimiter;
    int m_count = 0;
    int m_taken = 0;
};
