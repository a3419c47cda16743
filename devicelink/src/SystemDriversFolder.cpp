/*
 * Finds the folder the system loads its drivers from and lets the calling thread see it.
 * FindSystemDriversFolder gathers the facts from the system and passes them to
 * ChooseSystemDriversFolder, which asks the system nothing and so can be tried with made-up ones.
 * Its redirectionOff goes to a CFileSystemRedirectionOff, which must live on the same thread for
 * as long as the path is used.
 */
#include "SystemDriversFolder.h"

namespace {

using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
using DisableRedirectionFn = BOOL(WINAPI*)(PVOID*);
using RevertRedirectionFn = BOOL(WINAPI*)(PVOID);

// Bound by name: Windows XP before SP2 lacks the first, 32-bit XP the redirection calls.
FARPROC Kernel32Entry(const char* name) {
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    return kernel ? GetProcAddress(kernel, name) : nullptr;
}

bool RunsUnderWow64() {
    const auto isWow64 = reinterpret_cast<IsWow64ProcessFn>(Kernel32Entry("IsWow64Process"));
    BOOL wow64 = FALSE;
    return isWow64 && isWow64(GetCurrentProcess(), &wow64) && wow64;
}

bool IsFolder(const CString& path) {
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

SystemDriversFolder ChooseSystemDriversFolder(const CString& windowsFolder, bool wow64, bool sysnativeExists) {
    CString windows = windowsFolder;
    // A given "D:\Win\" becomes "D:\Win", so the parts joined below bring the only backslash
    // between them.
    windows.TrimRight(L'\\');
    SystemDriversFolder folder;
    if (wow64 && sysnativeExists) {
        folder.path = windows + L"\\Sysnative\\drivers\\";
    } else {
        folder.path = windows + L"\\system32\\drivers\\";
        folder.redirectionOff = wow64;
    }
    return folder;
}

SystemDriversFolder FindSystemDriversFolder() {
    WCHAR windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    const bool wow64 = RunsUnderWow64();
    return ChooseSystemDriversFolder(windows, wow64, wow64 && IsFolder(CString(windows) + L"\\Sysnative"));
}

CFileSystemRedirectionOff::CFileSystemRedirectionOff(bool off) {
    if (!off) return;
    const auto disable = reinterpret_cast<DisableRedirectionFn>(Kernel32Entry("Wow64DisableWow64FsRedirection"));
    // Set only when the call succeeded, so the destructor never reverts with an m_previous that
    // was not filled.
    m_off = disable && disable(&m_previous);
}

CFileSystemRedirectionOff::~CFileSystemRedirectionOff() {
    if (!m_off) return;
    if (const auto revert = reinterpret_cast<RevertRedirectionFn>(Kernel32Entry("Wow64RevertWow64FsRedirection")))
        revert(m_previous);
}
