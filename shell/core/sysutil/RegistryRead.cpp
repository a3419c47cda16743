#include "sysutil/RegistryRead.h"

namespace {

// Texts longer than this are refused rather than cut.
constexpr DWORD kMaxTextChars = 259;

class ScopedKey {
public:
    ScopedKey(HKEY root, LPCWSTR subKey) {
        if (RegOpenKeyExW(root, subKey, 0, KEY_READ, &m_key) != ERROR_SUCCESS) m_key = nullptr;
    }
    ~ScopedKey() {
        if (m_key) RegCloseKey(m_key);
    }
    ScopedKey(const ScopedKey&) = delete;
    ScopedKey& operator=(const ScopedKey&) = delete;
    HKEY Get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

}  // namespace

CString ReadRegistryString(LPCWSTR subKey, LPCWSTR valueName) {
    return ReadRegistryString(HKEY_LOCAL_MACHINE, subKey, valueName);
}

CString ReadRegistryString(HKEY root, LPCWSTR subKey, LPCWSTR valueName) {
    ScopedKey key(root, subKey);
    if (!key.Get()) return CString();
    // Room for the longest accepted text and its terminator; the registry does not
    // promise either a terminator or a text type, so both are checked here.
    wchar_t buffer[kMaxTextChars + 1] = {};
    DWORD type = 0;
    DWORD bytes = sizeof(buffer);
    if (RegQueryValueExW(key.Get(), valueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes) !=
        ERROR_SUCCESS)
        return CString();
    if (type != REG_SZ && type != REG_EXPAND_SZ) return CString();
    const DWORD units = bytes / sizeof(wchar_t);
    DWORD length = 0;
    while (length < units && buffer[length]) ++length;
    // A full buffer without a terminator is a text of 260 characters or more.
    if (length > kMaxTextChars) return CString();
    return CString(buffer, static_cast<int>(length));
}

DWORD ReadRegistryDword(LPCWSTR subKey, LPCWSTR valueName, DWORD defaultValue) {
    ScopedKey key(HKEY_LOCAL_MACHINE, subKey);
    if (!key.Get()) return defaultValue;
    DWORD value = 0;
    DWORD type = 0;
    DWORD bytes = sizeof(value);
    if (RegQueryValueExW(key.Get(), valueName, nullptr, &type, reinterpret_cast<BYTE*>(&value), &bytes) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || bytes != sizeof(value))
        return defaultValue;
    return value;
}
