/*
 * Answers questions about the running Windows, mostly from a WindowsVersion record that
 * ReadWindowsVersion fills. ReadDescribableWindowsVersion and IsMediaCenterVersion fill the record
 * first and then pass it to IsMediaCenterSystem, which judges its fields and makes no system call.
 * IsNt4OrLater, IsWow64Process and LanguageMatchesSystem do without the record.
 * GetNativeSystemInfo and IsWow64Process are looked up by name at run time, so a Windows without
 * them yields a fallback answer instead of refusing to load the module.
 */
#include "SystemChecks.h"

#include "sysutil/Folders.h"

namespace {

constexpr WORD kChinese = 4;
constexpr WORD kPortuguese = 22;
constexpr int kEnglish = 9;
// The product line read these identity values into 80-byte buffers.
constexpr DWORD kIdentityBufferChars = 80;

// Example: 1046 is 0x416, so the primary language is 0x16 = 22 and the sub-language is 1; 2070 is
// 0x816, again 22 but with sub-language 2.
WORD PrimaryLanguage(int langId) { return static_cast<WORD>(langId & 0x3FF); }
WORD SubLanguage(int langId) { return static_cast<WORD>((langId >> 10) & 0x3F); }

// GetNativeSystemInfo exists from Windows XP on; looked up at each call.
WORD NativeArchitecture() {
    using GetNativeSystemInfoFn = void(WINAPI*)(LPSYSTEM_INFO);
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    auto getNative = kernel ? reinterpret_cast<GetNativeSystemInfoFn>(GetProcAddress(kernel, "GetNativeSystemInfo"))
                            : nullptr;
    if (!getNative) return PROCESSOR_ARCHITECTURE_UNKNOWN;
    SYSTEM_INFO info = {};
    getNative(&info);
    return info.wProcessorArchitecture;
}

// Whether the machine-wide text value exists and fits the identity buffer.
bool MachineTextFits(LPCWSTR subKey, LPCWSTR valueName) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    DWORD bytes = 0;
    // With no data buffer the call reports only the size, in bytes; the limit is 80 * 2 = 160
    // bytes, including a terminator if one is stored.
    const LONG result = RegQueryValueExW(key, valueName, nullptr, nullptr, nullptr, &bytes);
    RegCloseKey(key);
    return result == ERROR_SUCCESS && bytes <= kIdentityBufferChars * sizeof(wchar_t);
}

}  // namespace

bool ReadWindowsVersion(WindowsVersion& version) {
    version = WindowsVersion();
    version.info.dwOSVersionInfoSize = sizeof(version.info);
    version.extended = GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&version.info)) != FALSE;
    if (!version.extended) {
        // The failed call may have left anything in the record, so it is cleared. The smaller size
        // then asks for the basic fields only, and product type and suite mask stay 0.
        version.info = OSVERSIONINFOEXW();
        version.info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
        if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&version.info))) return false;
    }
    version.nativeArchitecture = NativeArchitecture();
    version.mediaCenterMetric = GetSystemMetrics(SM_MEDIACENTER);
    return true;
}

bool ReadDescribableWindowsVersion(WindowsVersion& version) {
    if (!ReadWindowsVersion(version)) return false;
    // The registry's product type matters only when the extended information, which carries its
    // own, is missing.
    if (version.info.dwPlatformId == VER_PLATFORM_WIN32_NT && !version.extended &&
        !MachineTextFits(L"SYSTEM\\CurrentControlSet\\Control\\ProductOptions", L"ProductType"))
        return false;
    if (IsMediaCenterSystem(version) &&
        !MachineTextFits(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Media Center", L"Ident"))
        return false;
    return true;
}

bool IsMediaCenterSystem(const WindowsVersion& version) {
    const OSVERSIONINFOEXW& info = version.info;
    return info.dwPlatformId == VER_PLATFORM_WIN32_NT && version.extended && info.wProductType == VER_NT_WORKSTATION &&
           version.nativeArchitecture != PROCESSOR_ARCHITECTURE_AMD64 && info.dwMajorVersion != 4 &&
           !(info.wSuiteMask & VER_SUITE_PERSONAL) && version.mediaCenterMetric != 0;
}

bool IsMediaCenterVersion() {
    WindowsVersion version;
    if (ReadWindowsVersion(version) && IsMediaCenterSystem(version)) return true;
    // The Media Center shell installed on another edition counts too.
    wchar_t windows[MAX_PATH] = {};
    if (!GetWindowsDirectoryW(windows, MAX_PATH)) return false;
    // Also reached when the version could not be read, so the shell file alone can decide.
    return GetPathKind(CString(windows) + L"\\eHome\\ehshell.exe") == kPathFile;
}

bool IsNt4OrLater() {
    OSVERSIONINFOW info = {sizeof(info)};
    return GetVersionExW(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT && info.dwMajorVersion >= 4;
}

bool IsWow64Process() {
    using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
    // Missing before Windows XP SP2; the answer is then "no".
    static const IsWow64ProcessFn isWow64 = [] {
        HMODULE kernel = GetModuleHandleW(L"kernel32");
        return kernel ? reinterpret_cast<IsWow64ProcessFn>(GetProcAddress(kernel, "IsWow64Process")) : nullptr;
    }();
    // Stays FALSE when the call fails, which also counts as "no".
    BOOL wow64 = FALSE;
    return isWow64 && isWow64(GetCurrentProcess(), &wow64) && wow64;
}

bool LanguageMatchesSystem(int langId, LANGID systemLanguage) {
    // Only the bare id 9 passes here; 1033 (0x409) goes on and needs an English system.
    if (langId == kEnglish) return true;
    if (PrimaryLanguage(langId) != PrimaryLanguage(systemLanguage)) return false;
    const WORD primary = PrimaryLanguage(langId);
    // Example: 1046 on a 2070 system shares primary 22 but has sub-language 1 against 2, so it
    // does not match; 7 on a 1031 system matches, as German sub-languages are not compared.
    if ((primary == kChinese || primary == kPortuguese) && SubLanguage(langId) != SubLanguage(systemLanguage))
        return false;
    return true;
}
