/*
 * Switches the named privileges on in the process token at construction and puts their earlier
 * state back at destruction; an empty m_previous means there is nothing to undo.
 */
#include "TokenPrivileges.h"

namespace installtrust {

ScopedPrivileges::ScopedPrivileges(std::initializer_list<const wchar_t*> names) {
    HANDLE token = nullptr;
    // TOKEN_QUERY is needed as well because the adjustment also asks for the earlier state.
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return;
    m_token = ScopedHandle(token);
    // Zeroed, so PrivilegeCount starts at 0 and doubles as the next free slot: a name whose lookup
    // fails leaves its slot to the next.
    std::vector<BYTE> wanted(sizeof(TOKEN_PRIVILEGES) + names.size() * sizeof(LUID_AND_ATTRIBUTES));
    auto* privileges = reinterpret_cast<TOKEN_PRIVILEGES*>(wanted.data());
    for (const wchar_t* name : names) {
        LUID_AND_ATTRIBUTES& entry = privileges->Privileges[privileges->PrivilegeCount];
        if (!LookupPrivilegeValueW(nullptr, name, &entry.Luid)) continue;
        entry.Attributes = SE_PRIVILEGE_ENABLED;
        ++privileges->PrivilegeCount;
    }
    if (privileges->PrivilegeCount == 0) return;
    m_previous.resize(wanted.size());
    DWORD length = 0;
    // Succeeds with ERROR_NOT_ALL_ASSIGNED when some are not held: the others are on.
    if (!AdjustTokenPrivileges(m_token.Get(), FALSE, privileges, static_cast<DWORD>(m_previous.size()),
                               reinterpret_cast<TOKEN_PRIVILEGES*>(m_previous.data()), &length))
        m_previous.clear();
}

ScopedPrivileges::~ScopedPrivileges() {
    if (m_previous.empty()) return;
    // Lists only what the constructor's call changed, so a privilege that was already on stays on.
    AdjustTokenPrivileges(m_token.Get(), FALSE, reinterpret_cast<TOKEN_PRIVILEGES*>(m_previous.data()), 0, nullptr,
                          nullptr);
}

}  // namespace installtrust
