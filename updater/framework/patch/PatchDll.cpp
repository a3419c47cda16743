#include "framework/patch/PatchDll.h"

#include "framework/model/UpdateInfo.h"
#include "framework/transfer/TransferMessages.h"
#include "framework/workers/WorkerMessages.h"

namespace {

template <typename Fn>
Fn Entry(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

int CPatchDll::Bind(const char* path, HWND owner) {
    Unbind();
    if (!path || !*path) return 0;
    // The library's own folder is searched for what it imports, not the program's.
    m_module = LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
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
}

void InstallPatchItem(CPatchDll& binding, const char* libraryPath, HWND dialog) {
    if (binding.Bind(libraryPath, dialog)) {
        const int result = binding.Patch(WM_AU_PATCH_PROGRESS_MSG);
        binding.Unbind();
        if (result != CPatchDll::kPatchFailed)
            PostMessageW(dialog, WM_AU_TASK, kTaskItemInstalled, result);
        else
            PostMessageW(dialog, WM_AU_ERROR, kPatchErrorApplied, 0);
        return;
    }
    const int error = binding.GetLibraryError();
    PostMessageW(dialog, WM_AU_ERROR, static_cast<WPARAM>(kPatchErrorBindBase + error), 0);
    binding.Unbind();
}

BOOL CUpdateInfo::BindPatchDlls() {
    if (m_items.empty()) return FALSE;
    m_totalPatchSize = 0;
    CPatchDll binding;
    for (const auto& item : m_items) {
        if (!binding.Bind(item->m_strPatchLibraryPath, nullptr)) continue;
        item->m_nPatchSize = binding.GetTotalFileSize();
        m_totalPatchSize += item->m_nPatchSize;
        binding.Unbind();
    }
    binding.Unbind();
    return TRUE;
}
