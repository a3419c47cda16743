#include "classlib/LibrarySearch.h"

namespace {

// Not in every SDK's headers for the oldest systems the programs run on.
constexpr DWORD kSearchDllLoadDir = 0x00000100;   // LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR
constexpr DWORD kSearchSystem32 = 0x00000800;     // LOAD_LIBRARY_SEARCH_SYSTEM32
constexpr DWORD kSearchDefaultDirs = 0x00001000;  // LOAD_LIBRARY_SEARCH_DEFAULT_DIRS

// Looked up by name: Windows XP and an unpatched Windows Vista or 7 lack them.
template <typename Fn>
Fn Kernel32Entry(const char* name) {
    HMODULE kernel32 = ::GetModuleHandleW(L"kernel32.dll");
    return kernel32 ? reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(kernel32, name))) : nullptr;
}

}  // namespace

bool AfxHasLibrarySearchFlags() {
    using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
    return Kernel32Entry<SetDefaultDllDirectoriesFn>("SetDefaultDllDirectories") != nullptr;
}

bool AfxRestrictLibrarySearch() {
    using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
    if (auto setDefault = Kernel32Entry<SetDefaultDllDirectoriesFn>("SetDefaultDllDirectories"))
        if (setDefault(kSearchDefaultDirs)) return true;
    using SetDllDirectoryFn = BOOL(WINAPI*)(LPCWSTR);
    if (auto setDirectory = Kernel32Entry<SetDllDirectoryFn>("SetDllDirectoryW")) setDirectory(L"");
    return false;
}

HMODULE AfxLoadLibraryFromPath(LPCWSTR path, bool withProgramFolder) {
    if (!path || !*path) return nullptr;
    if (!AfxHasLibrarySearchFlags()) return ::LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    return ::LoadLibraryExW(path, nullptr, kSearchDllLoadDir | (withProgramFolder ? kSearchDefaultDirs : kSearchSystem32));
}
