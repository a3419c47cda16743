#include "language/LanguageEnvironment.h"

#include "language/Languages.h"

namespace {

// HKEY_LOCAL_MACHINE values; a key or value that cannot be read gives nothing.
bool ReadMachineValue(LPCWSTR subKey, LPCWSTR valueName, void* data, DWORD& size, DWORD& type) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    const LSTATUS status = RegQueryValueExW(key, valueName, nullptr, &type, static_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

}  // namespace

DWORD CRegistryLanguageEnvironment::ReadInstallerLanguage(LPCWSTR productName) {
    const CString subKey = CString(L"SOFTWARE\\OSTREL\\") + productName;
    DWORD value = 0, size = sizeof(value), type = 0;
    if (!ReadMachineValue(subKey, L"LANG", &value, size, type) || size != sizeof(value))
        return kInstallerLanguageDefault;
    return value;
}

CString CRegistryLanguageEnvironment::ReadProgramFolder(LPCWSTR programFileName) {
    const CString subKey = CString(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\") + programFileName;
    wchar_t path[MAX_PATH + 1] = {};
    DWORD size = sizeof(path) - sizeof(wchar_t), type = 0;  // always room for a terminator
    if (!ReadMachineValue(subKey, L"Path", path, size, type) || (type != REG_SZ && type != REG_EXPAND_SZ))
        return CString();
    return CString(path);
}
