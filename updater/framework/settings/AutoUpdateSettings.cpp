/*
 * Reads the machine-wide strings once, in the constructor, and serves them from members
 * afterwards. The last accepted issue time is different: it goes to the current user's registry
 * key at each call, so a write is visible to the next read.
 */
#include "framework/settings/AutoUpdateSettings.h"

#include "sysutil/RegistryRead.h"

CAutoUpdateSettings* CAutoUpdateSettings::GetInstance() {
    // Allocated and not deleted, so the pointer stays valid while other static objects are
    // destroyed at exit.
    static CAutoUpdateSettings* instance = new CAutoUpdateSettings(kRegistryKey, kUrlValue, kFileNameValue);
    return instance;
}

CAutoUpdateSettings::CAutoUpdateSettings(LPCWSTR subKey, LPCWSTR urlValue, LPCWSTR fileNameValue,
                                         LPCWSTR publicKeyValue, LPCWSTR lastIssuedValue)
    : m_versionInfoUrl(ReadRegistryString(subKey, urlValue)),
      m_versionInfoFileName(ReadRegistryString(subKey, fileNameValue)),
      m_publicKey(ReadRegistryString(subKey, publicKeyValue)),
      m_subKey(subKey),
      m_lastIssuedValue(lastIssuedValue) {}

CStringA CAutoUpdateSettings::ReadLastIssued() const {
    return CStringA(ReadRegistryString(HKEY_CURRENT_USER, m_subKey, m_lastIssuedValue));
}

bool CAutoUpdateSettings::WriteLastIssued(const char* issued) const {
    const CString text(issued ? issued : "");
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, m_subKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    // The size is in bytes and includes the terminator: four characters give (4 + 1) * 2 = 10.
    const LONG result = RegSetValueExW(key, m_lastIssuedValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.GetString()),
                                       static_cast<DWORD>((text.GetLength() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}
