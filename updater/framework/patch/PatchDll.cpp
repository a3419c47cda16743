/*
 * Checks, loads, runs and releases one patch library at a time. Bind opens the file, verifies its
 * signature on that handle, and only then loads it and looks up its entry points; Unbind undoes
 * this in reverse. InstallPatchItem uses the pair to apply one item and post the outcome,
 * BindPatchDlls to add up the sizes. A failed Bind may leave the library loaded or the file held,
 * so that the error can still be read, and needs an Unbind afterwards.
 */
#include "framework/patch/PatchDll.h"

#include <sddl.h>

#include "classlib/LibrarySearch.h"
#include "framework/model/UpdateInfo.h"
#include "framework/transfer/TransferMessages.h"
#include "framework/workers/WorkerMessages.h"

namespace {

// Administrators and the system only; nothing inherited from the parent.
constexpr wchar_t kProtectedFolderAccess[] = L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)";

// Gives null when the library does not export the name.
template <typename Fn>
Fn Entry(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

bool PrepareProtectedFolder(const char* folder) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kProtectedFolderAccess, SDDL_REVISION_1, &descriptor,
                                                              nullptr))
        return false;
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
    // The access list is part of the creation, so a new folder never exists without it.
    bool ready = CreateDirectoryA(folder, &attributes) != FALSE;
    if (!ready && GetLastError() == ERROR_ALREADY_EXISTS) {
        // A folder left from an earlier run is used only when it is a plain folder, and
        // it gets the protection again.
        const DWORD kind = GetFileAttributesA(folder);
        // A reparse point, such as a junction, would lead to a folder elsewhere, so it is refused.
        ready = kind != INVALID_FILE_ATTRIBUTES && (kind & FILE_ATTRIBUTE_DIRECTORY) &&
                !(kind & FILE_ATTRIBUTE_REPARSE_POINT) &&
                SetFileSecurityA(folder, DACL_SECURITY_INFORMATION, descriptor);
    }
    LocalFree(descriptor);
    return ready;
}

PatchRelease PatchReleaseOf(const CUpdateItem& item) {
    return PatchRelease{item.m_strVersion, item.m_strPatchLibraryName, item.m_strPatchSignature};
}

bool CPatchDll::HoldCheckedFile(const char* path, const PatchRelease& release) {
    // Held without write or delete sharing until the library is unloaded: the file that
    // was checked is the file that is loaded.
    m_held = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // m_refusal stays valid here: a file that cannot be opened counts as not loaded, not as
    // refused.
    if (m_held == INVALID_HANDLE_VALUE) return false;
    m_refusal = VerifyPatchLibrary(m_held, release, m_trust.key);
    return m_refusal == SignatureCheck::valid;
}

int CPatchDll::Bind(const char* path, const PatchRelease& release, HWND owner) {
    Unbind();
    // Cleared first, or a missing file would report the refusal of the library before it.
    m_refusal = SignatureCheck::valid;
    if (!path || !*path || !HoldCheckedFile(path, release)) return 0;
    // What it imports comes from its own folder or the system's, nowhere else.
    m_module = AfxLoadLibraryFromPath(CString(path), false);
    if (!m_module) return 0;
    m_init = Entry<InitFn>(m_module, "PatchDll_Init");
    m_uninit = Entry<UninitFn>(m_module, "PatchDll_Uninit");
    m_getLastError = Entry<GetLastErrorFn>(m_module, "PatchDll_GetLastError");
    m_patch = Entry<PatchFn>(m_module, "PatchDll_Patch");
    m_getTotalFileSize = Entry<GetTotalFileSizeFn>(m_module, "PatchDll_GetTotalFileSize");
    // The library stays loaded, so GetLibraryError can still ask it; Unbind will call
    // PatchDll_Uninit even though PatchDll_Init never ran.
    if (!m_init || !m_uninit || !m_getLastError || !m_patch || !m_getTotalFileSize) return 0;
    return m_init(owner);
}

void CPatchDll::Unbind() {
    // Must come before FreeLibrary, since the pointer leads into the library's code.
    if (m_uninit) m_uninit();
    if (m_module) FreeLibrary(m_module);
    m_module = nullptr;
    m_init = nullptr;
    m_uninit = nullptr;
    m_getLastError = nullptr;
    m_patch = nullptr;
    m_getTotalFileSize = nullptr;
    // Closed only after the library is freed, so the file cannot be changed while it is loaded.
    if (m_held != INVALID_HANDLE_VALUE) CloseHandle(m_held);
    m_held = INVALID_HANDLE_VALUE;
}

void InstallPatchItem(CPatchDll& binding, const CUpdateItem& item, const char* installedVersion, HWND dialog) {
    // Without an installed version there is no installation to update.
    if (!CUpdateInfo::IsValidVersion(installedVersion) ||
        CUpdateInfo::CompareVersion(item.m_strVersion, installedVersion) != 1 ||
        !CUpdateInfo::IsValidVersion(item.m_strVersion)) {
        PostMessageW(dialog, WM_AU_ERROR, kPatchErrorNotNewer, 0);
        return;
    }
    // The dialog is the owner, so progress messages reach it before the outcome is posted.
    if (binding.Bind(item.m_strPatchLibraryPath, PatchReleaseOf(item), dialog)) {
        const int result = binding.Patch(WM_AU_PATCH_PROGRESS_MSG);
        binding.Unbind();
        if (result != CPatchDll::kPatchFailed)
            PostMessageW(dialog, WM_AU_TASK, kTaskItemInstalled, result);
        else
            PostMessageW(dialog, WM_AU_ERROR, kPatchErrorApplied, 0);
        return;
    }
    // A library error of 7 gives 107; with no library loaded the error is -1, which gives 99. A
    // refused signature replaces this number below.
    int detail = kPatchErrorBindBase + binding.GetLibraryError();
    if (binding.GetRefusal() == SignatureCheck::unavailable) detail = kStopCannotCheckSignature;
    else if (binding.GetRefusal() != SignatureCheck::valid) detail = kPatchErrorNotAuthentic;
    PostMessageW(dialog, WM_AU_ERROR, static_cast<WPARAM>(detail), 0);
    // Comes last because the detail above is read from the library while it is still loaded.
    binding.Unbind();
}

// TRUE means only that there were items, not that any library could be bound.
BOOL CUpdateInfo::BindPatchDlls(const PatchTrust& trust) {
    if (m_items.empty()) return FALSE;
    m_totalPatchSize = 0;
    CPatchDll binding;
    binding.SetTrust(trust);
    for (const auto& item : m_items) {
        // A skipped item keeps its old size and adds nothing to the total: sizes 3000 and 1000
        // with an unbound item of 77 between them give 4000.
        if (!binding.Bind(item->m_strPatchLibraryPath, PatchReleaseOf(*item), nullptr)) continue;
        item->m_nPatchSize = binding.GetTotalFileSize();
        m_totalPatchSize += item->m_nPatchSize;
        binding.Unbind();
    }
    // Releases what a failed Bind of the last item may have left behind.
    binding.Unbind();
    return TRUE;
}
