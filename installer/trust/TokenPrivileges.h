// Privileges an administrator holds but Windows leaves switched off, switched on for
// one task of the installer and back off after it.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <vector>

#include "ScopedHandle.h"

namespace installtrust {

class ScopedPrivileges {
public:
    // names: SE_RESTORE_NAME and the like. Privileges the process does not hold stay off.
    explicit ScopedPrivileges(std::initializer_list<const wchar_t*> names);
    ~ScopedPrivileges();
    ScopedPrivileges(const ScopedPrivileges&) = delete;
    ScopedPrivileges& operator=(const ScopedPrivileges&) = delete;

private:
    ScopedHandle m_token;
    std::vector<BYTE> m_previous;  // TOKEN_PRIVILEGES as they were, restored at the end
};

}  // namespace installtrust
