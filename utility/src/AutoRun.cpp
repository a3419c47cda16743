/*
 * Builds a program's start command from its registered folder, picks the registry root by Windows
 * version and writes the Run value. SetQuorraAutoRun runs these steps in order and writes nothing
 * when the command is empty.
 */
#include "AutoRun.h"

#include "AppPaths.h"
#include "SystemChecks.h"

namespace {

constexpr LPCWSTR kQuorraExecutable = L"Quorra HD.exe";
constexpr LPCWSTR kRunKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr LPCWSTR kRunValue = L"Quorra HD";

}  // namespace

CString QuorraAutoRunCommand(const CString& folder) {
    if (folder.Find(L'"') >= 0) return CString();
    // The quotes keep the blank in the file name from splitting the path: C:\Q gives "C:\Q\Quorra
    // HD.exe" /shell.
    return L"\"" + folder + L"\\" + kQuorraExecutable + L"\" /shell";
}

HKEY AutoRunRoot(const WindowsVersion* version) {
    if (!version) return HKEY_CURRENT_USER;
    const OSVERSIONINFOEXW& info = version->info;
    // The suite mask counts only when the extended version data was read.
    const bool xpEmbedded = info.dwMajorVersion == 5 && info.dwMinorVersion == 1 && version->extended &&
                            (info.wSuiteMask & VER_SUITE_EMBEDDEDNT);
    return xpEmbedded ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

bool WriteRegistryString(HKEY root, LPCWSTR subKey, LPCWSTR valueName, const CString& text) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    // REG_SZ data is sized in bytes with its terminator: 10 characters take 22.
    const DWORD bytes = static_cast<DWORD>((text.GetLength() + 1) * sizeof(wchar_t));
    const LONG result =
        RegSetValueExW(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.GetString()), bytes);
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

void SetQuorraAutoRun() {
    const CString command = QuorraAutoRunCommand(RegisteredFolder(kQuorraExecutable));
    if (command.IsEmpty()) return;
    WindowsVersion version;
    const bool known = ReadDescribableWindowsVersion(version);
    WriteRegistryString(AutoRunRoot(known ? &version : nullptr), kRunKey, kRunValue, command);
}
