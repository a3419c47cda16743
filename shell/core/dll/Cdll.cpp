#include "dll/Cdll.h"

#include "classlib/LibrarySearch.h"
#include "classlib/Window.h"

namespace {

CString WithTrailingBackslash(CString folder) {
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != L'\\') folder += L'\\';
    return folder;
}

}  // namespace

Cdll::~Cdll() {
    if (m_hModule) ::FreeLibrary(m_hModule);
}

CString Cdll::ModuleFolder() {
    // Long paths are possible; grow until the name fits.
    CString path;
    for (DWORD capacity = MAX_PATH;; capacity *= 2) {
        const DWORD length = ::GetModuleFileNameW(AfxGetInstanceHandle(), path.GetBuffer(static_cast<int>(capacity)),
                                                  capacity);
        if (length == 0) return CString();
        if (length < capacity) {
            path.ReleaseBuffer(static_cast<int>(length));
            break;
        }
        if (capacity >= 32768) return CString();
    }
    const int slash = path.ReverseFind(L'\\');
    return slash < 0 ? CString() : path.Left(slash + 1);
}

CString Cdll::SystemFolder() {
    wchar_t folder[MAX_PATH] = {};
    const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return CString();
    return WithTrailingBackslash(folder);
}

HMODULE Cdll::ReferenceOwnModule() {
    HMODULE module = nullptr;
    if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&ReferenceOwnModule),
                              &module))
        return nullptr;
    return module;
}

BOOL Cdll::LoadFullPath(const CString& path) {
    if (m_hModule) return FALSE;
    // A folder we could not find leaves a bare name, which the search path would
    // resolve: refuse it.
    if (path.Find(L'\\') < 0) return FALSE;
    // The library's own dependencies are looked up beside it, then in the program's and
    // the system's folder: never in the current folder or along PATH.
    m_hModule = AfxLoadLibraryFromPath(path, true);
    return m_hModule != nullptr;
}
