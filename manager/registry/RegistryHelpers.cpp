#include "registry/RegistryHelpers.h"

namespace {

// The value is read into 260 UTF-16 units (520 bytes); one more unit stays zero so
// a value stored without its terminator still ends inside the buffer.
constexpr DWORD kValueUnits = 260;

class RegKey {
public:
    RegKey(HKEY root, LPCWSTR subKey, REGSAM access) {
        if (::RegOpenKeyExW(root, subKey, 0, access, &m_key) != ERROR_SUCCESS) m_key = nullptr;
    }
    ~RegKey() {
        if (m_key) ::RegCloseKey(m_key);
    }
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;
    explicit operator bool() const { return m_key != nullptr; }
    HKEY get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

}  // namespace

CString ReadRegString(LPCWSTR valueName, LPCWSTR subKey) {
    if (!subKey) return CString();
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
