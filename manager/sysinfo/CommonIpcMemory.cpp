#include "sysinfo/CommonIpcMemory.h"

namespace {

// Full access for everyone: a security descriptor without a DACL. Set when the block
// is made, since a later change by name does not reach every system's objects.
class NullDaclAttributes {
public:
    NullDaclAttributes() {
        m_valid = InitializeSecurityDescriptor(&m_descriptor, SECURITY_DESCRIPTOR_REVISION) &&
                  SetSecurityDescriptorDacl(&m_descriptor, TRUE, nullptr, FALSE);
        m_attributes.nLength = sizeof(m_attributes);
        m_attributes.lpSecurityDescriptor = m_valid ? &m_descriptor : nullptr;
        m_attributes.bInheritHandle = FALSE;
    }
    SECURITY_ATTRIBUTES* Get() { return m_valid ? &m_attributes : nullptr; }

private:
    SECURITY_DESCRIPTOR m_descriptor = {};
    SECURITY_ATTRIBUTES m_attributes = {};
    bool m_valid = false;
};

// Main programs may read the block until the manager ends: it is released only
// with the process.
CCommonIpcMemory& ProcessBlock() {
    static CCommonIpcMemory block;
    return block;
}

}  // namespace

CCommonIpcMemory::~CCommonIpcMemory() {
    if (m_pBlock) UnmapViewOfFile(const_cast<CommonIpcBlock*>(m_pBlock));
    if (m_hMapping) CloseHandle(m_hMapping);
}

BOOL CCommonIpcMemory::Create(LPCWSTR name) {
    if (m_pBlock) return TRUE;
    NullDaclAttributes security;
    m_hMapping = CreateFileMappingW(INVALID_HANDLE_VALUE, security.Get(), PAGE_READWRITE, 0, sizeof(CommonIpcBlock),
                                    name);
    if (!m_hMapping) return FALSE;
    void* view = MapViewOfFile(m_hMapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(CommonIpcBlock));
    if (!view) {
        CloseHandle(m_hMapping);
        m_hMapping = nullptr;
        return FALSE;
    }
    m_pBlock = static_cast<volatile CommonIpcBlock*>(view);
    return TRUE;
}

BOOL CCommonIpcMemory::WriteNetworkConnected(BOOL connected) {
    if (!m_pBlock) return FALSE;
    m_pBlock->networkConnected = connected ? 1u : 0u;
    return TRUE;
}

BOOL CreateCommonIpcMemory() { return ProcessBlock().Create(kCommonIpcName); }

BOOL PublishNetworkConnected(BOOL connected) { return ProcessBlock().WriteNetworkConnected(connected); }
