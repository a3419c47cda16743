// Which program a window belongs to: a peer that names its window in a message is
// taken only when that window's process runs one of the programs expected (by full
// path). It proves what the named window is, not that this window sent the message.
#pragma once

#include <windows.h>

#include <vector>

#include "classlib/String.h"

class CProgramIdentity {
public:
    // The programs' paths are kept in their long form, without quotes or blanks around;
    // none: no window is one of them.
    explicit CProgramIdentity(std::vector<CString> programs = {});

    // Whether the window's process runs one of the programs (paths compared in their
    // long form, any case).
    bool Owns(HWND window) const;
    const std::vector<CString>& Programs() const { return m_programs; }

private:
    std::vector<CString> m_programs;
};
