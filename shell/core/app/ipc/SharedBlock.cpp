#include "ipc/SharedBlock.h"

#include <sddl.h>

#include <string>
#include <vector>

namespace {

// A security descriptor whose list grants the user who runs this process (the same
// user whether elevated or not), the system and the administrators full access.
// An empty list would let any process change or take over the block.
class CUserOnlySecurity {
public:
    CUserOnlySecurity() {
        HANDLE token = nullptr;
        if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return;
        DWORD needed = 0;
        ::GetTokenInformation(token, TokenUser, nullptr, 0, &needed);
        std::vector<BYTE> buffer(needed ? needed : 1);
        LPWSTR sid = nullptr;
        if (needed && ::GetTokenInformation(token, TokenUser, buffer.data(), needed, &needed) &&
            ::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sid)) {
            const std::wstring sddl = std::wstring(L"D:P(A;;GA;;;SY)(A;;GA;;;BA)(A;;GA;;;") + sid + L")";
            ::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &m_descriptor,
                                                                  nullptr);
            ::LocalFree(sid);
        }
        ::CloseHandle(token);
    }
    ~CUserOnlySecurity() {
        if (m_descriptor) ::LocalFree(m_descriptor);
    }
    CUserOnlySecurity(const CUserOnlySecurity&) = delete;
    CUserOnlySecurity& operator=(const CUserOnlySecurity&) = delete;

    // Null when the descriptor could not be made: the system's default applies then.
    SECURITY_ATTRIBUTES* Attributes() {
        if (!m_descriptor) return nullptr;
        m_attributes = {sizeof(m_attributes), m_descriptor, FALSE};
        return &m_attributes;
    }

private:
    PSECURITY_DESCRIPTOR m_descriptor = nullptr;
    SECURITY_ATTRIBUTES m_attributes = {};
};

}  // namespace

BOOL CNamedSharedBlock::Open(LPCWSTR name, DWORD size) {
    Close();
    if (!name || size == 0) return FALSE;
    CUserOnlySecurity security;
    m_hMapping = ::CreateFileMappingW(INVALID_HANDLE_VALUE, security.Attributes(), PAGE_READWRITE, 0, size, name);
    if (!m_hMapping) return FALSE;
    m_pView = ::MapViewOfFile(m_hMapping, FILE_MAP_ALL_ACCESS, 0, 0, size);
    if (!m_pView) {
        Close();
        return FALSE;
    }
    m_nSize = size;
    return TRUE;
}

void CNamedSharedBlock::Close() {
    if (m_pView) ::UnmapViewOfFile(m_pView);
    if (m_hMapping) ::CloseHandle(m_hMapping);
    m_pView = nullptr;
    m_hMapping = nullptr;
    m_nSize = 0;
}
