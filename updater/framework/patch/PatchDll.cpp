#include "framework/patch/PatchDll.h"

#include <sddl.h>

#include "framework/files/PathConfinement.h"
#include "framework/model/UpdateInfo.h"
#include "framework/transfer/TransferMessages.h"
#include "framework/workers/WorkerMessages.h"

namespace {

// Administrators and the system only; nothing inherited from the parent.
constexpr wchar_t kProtectedFolderAccess[] = L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)";

template <typename Fn>
Fn Entry(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

CStringA FileNameOf(const char* path) {
    const CStringA text(path);
    return text.Mid(text.ReverseFind('\\') + 1);
}

}  // namespace

bool PrepareProtectedFolder(const char* folder) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kProtectedFolderAccess, SDDL_REVISION_1, &descriptor,
                                                              nullptr))
        return false;
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
    bool ready = CreateDirectoryA(folder, &attributes) != FALSE;
    if (!ready && GetLastError() == ERROR_ALREADY_EXISTS) {
        // A folder left from an earlier run is used only when it is a plain folder, and
        // it gets the protection again.
        const DWORD kind = GetFileAttributesA(folder);
        ready = kind != INVALID_FILE_ATTRIBUTES && (kind & FILE_ATTRIBUTE_DIRECTORY) &&
                !(kind & FILE_ATTRIBUTE_REPARSE_POINT) &&
                SetFileSecurityA(folder, DACL_SECURITY_INFORMATION, descriptor);
    }
    LocalFree(descriptor);
    return ready;
}

bool CPatchDll::PrepareCheckedFile(const char* path, const char* signature, CStringA& loadPath) {
    loadPath = path;
    if (!m_trust.stagingFolder.IsEmpty()) {
        if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return false;
        CStringA staged;
        if (!PrepareProtectedFolder(m_trust.stagingFolder) ||
            !JoinInsideFolder(m_trust.stagingFolder, FileNameOf(path), staged))
            return false;
        SetFileAttributesA(staged, FILE_ATTRIBUTE_NORMAL);
        if (!CopyFileA(path, staged, FALSE)) return false;
        m_stagedCopy = staged;
        loadPath = staged;
    }
    // Held without write or delete sharing until the library is unloaded: the file that
    // was checked is the file that is loaded.
    m_held = CreateFileA(loadPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (m_held == INVALID_HANDLE_VALUE) return false;
    m_refusal = VerifyFileSignature(m_held, signature, m_trust.key);
    return m_refusal == SignatureCheck::valid;
}

int CPatchDll::Bind(const char* path, const char* signature, HWND owner) {
    Unbind();
    m_refusal = SignatureCheck::valid;
    if (!path || !*path) return 0;
    CStringA loadPath;
    if (!PrepareCheckedFile(path, signature, loadPath)) return 0;
    // The library's own folder is searched for what it imports, not the program's.
    m_module = LoadLibraryExA(loadPath, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!m_module) return 0;
    m_init = Entry<InitFn>(m_module, "PatchDll_Init");
    m_uninit = Entry<UninitFn>(m_module, "PatchDll_Uninit");
    m_getLastError = Entry<GetLastErrorFn>(m_module, "PatchDll_GetLastError");
    m_patch = Entry<PatchFn>(m_module, "PatchDll_Patch");
    m_getTotalFileSize = Entry<GetTotalFileSizeFn>(m_module, "PatchDll_GetTotalFileSize");
    if (!m_init || !m_uninit || !m_getLastError || !m_patch || !m_getTotalFileSize) return 0;
    return m_init(owner);
}

void CPatchDll::Unbind() {
    if (m_uninit) m_uninit();
    if (m_module) FreeLibrary(m_module);
    m_module = nullptr;
    m_init = nullptr;
    m_uninit = nullptr;
    m_getLastError = nullptr;
    m_patch = nullptr;
    m_getTotalFileSize = nullptr;
    if (m_held != INVALID_HANDLE_VALUE) CloseHandle(m_held);
    m_held = INVALID_HANDLE_VALUE;
    if (!m_stagedCopy.IsEmpty()) {
        DeleteFileA(m_stagedCopy);
        m_stagedCopy.Empty();
    }
}

void InstallPatchItem(CPatchDll& binding, const CUpdateItem& item, HWND dialog) {
    if (binding.Bind(item.m_strPatchLibraryPath, item.m_strPatchSignature, dialog)) {
        const int result = binding.Patch(WM_AU_PATCH_PROGRESS_MSG);
        binding.Unbind();
        if (result != CPatchDll::kPatchFailed)
            PostMessageW(dialog, WM_AU_TASK, kTaskItemInstalled, result);
        else
            PostMessageW(dialog, WM_AU_ERROR, kPatchErrorApplied, 0);
        return;
    }
    int detail = kPatchErrorBindBase + binding.GetLibraryError();
    if (binding.GetRefusal() == SignatureCheck::unavailable) detail = kStopCannotCheckSignature;
    else if (binding.GetRefusal() != SignatureCheck::valid) detail = kPatchErrorNotAuthentic;
    PostMessageW(dialog, WM_AU_ERROR, static_cast<WPARAM>(detail), 0);
    binding.Unbind();
}

BOOL CUpdateInfo::BindPatchDlls(const PatchTrust& trust) {
    if (m_items.empty()) return FALSE;
    m_totalPatchSize = 0;
    CPatchDll binding;
    binding.SetTrust(trust);
    for (const auto& item : m_items) {
        if (!binding.Bind(item->m_strPatchLibraryPath, item->m_strPatchSignature, nullptr)) continue;
        item->m_nPatchSize = binding.GetTotalFileSize();
        m_totalPatchSize += item->m_nPatchSize;
        binding.Unbind();
    }
    binding.Unbind();
    return TRUE;
}
