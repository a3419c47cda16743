#include "registry/RegistryHelpers.h"

namespace {

// The value is read into 260 UTF-16 units (520 bytes); one more unit stays zero so
// a value stored without its terminator still ends inside the buffer.
constexpr DWORD kValueUnits = 260;

class RegKey {
public:
    RegKey(HKEY root, LPCWSTR subKey, REGSAM access) {
        if (!subKey || ::RegOpenKeyExW(root, subKey, 0, access, &m_key) != ERROR_SUCCESS) m_key = nullptr;
    }
    // Opens the key for writing, creating it (and its missing parents) first.
    static RegKey Create(HKEY root, LPCWSTR subKey) {
        RegKey key;
        if (!subKey || ::RegCreateKeyExW(root, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                                         &key.m_key, nullptr) != ERROR_SUCCESS)
            key.m_key = nullptr;
        return key;
    }
    RegKey(RegKey&& other) noexcept : m_key(other.m_key) { other.m_key = nullptr; }
    ~RegKey() {
        if (m_key) ::RegCloseKey(m_key);
    }
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;
    RegKey& operator=(RegKey&&) = delete;
    explicit operator bool() const { return m_key != nullptr; }
    HKEY get() const { return m_key; }

private:
    RegKey() = default;
    HKEY m_key = nullptr;
};

}  // namespace

CString ReadRegString(LPCWSTR valueName, LPCWSTR subKey) {
    RegKey key(HKEY_LOCAL_MACHINE, subKey, KEY_READ);
    if (!key) return CString();

    wchar_t text[kValueUnits + 1] = {};
    DWORD type = REG_NONE;
    DWORD bytes = kValueUnits * sizeof(wchar_t);
    const LONG status = ::RegQueryValueExW(key.get(), valueName, nullptr, &type, reinterpret_cast<BYTE*>(text), &bytes);
    // A longer value does not fit and reads as nothing, never as a cut-off text.
    if (status != ERROR_SUCCESS) return CString();
    if (type != REG_SZ && type != REG_EXPAND_SZ) return CString();
    return CString(text, static_cast<int>(wcsnlen(text, kValueUnits)));
}

DWORD ReadRegDword(HKEY root, LPCWSTR subKey, LPCWSTR valueName, DWORD defaultValue) {
    RegKey key(root, subKey, KEY_READ);
    if (!key) return defaultValue;
    // Zero-filled, so a shorter value reads as its bytes in the low end.
    DWORD value = 0;
    DWORD bytes = sizeof(value);
    if (::RegQueryValueExW(key.get(), valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &bytes) !=
        ERROR_SUCCESS)
        return defaultValue;
    return value;
}

BOOL WriteRegDword(LPCWSTR subKey, LPCWSTR valueName, DWORD value) {
    RegKey key = RegKey::Create(HKEY_CURRENT_USER, subKey);
    if (!key) return FALSE;
    return ::RegSetValueExW(key.get(), valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                            sizeof(value)) == ERROR_SUCCESS;
}

BOOL HasUserRegKey(LPCWSTR subKey) { return static_cast<bool>(RegKey(HKEY_CURRENT_USER, subKey, KEY_SET_VALUE)); }

BOOL DeleteRegKey(LPCWSTR subKey, LPCWSTR childName) {
    if (!childName || !*childName) return FALSE;
    // DELETE on the parent is not needed: RegDeleteKey checks the child's own rights.
    RegKey key(HKEY_CURRENT_USER, subKey, KEY_READ);
    if (!key) return FALSE;
    return ::RegDeleteKeyW(key.get(), childName) == ERROR_SUCCESS;
}

DWORD ReadCompanyId() {
    CString key;
    key.Format(L"SOFTWARE\\OSTREL\\%s", L"Tapdeck");
    return ReadRegDword(HKEY_LOCAL_MACHINE, key, L"CMPNID", 0);
}
