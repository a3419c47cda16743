/*
 * Fills the borrowed process list from Toolhelp snapshots: one walk over the processes and, for
 * each process found, a nested walk over its modules. PopulateProcesses binds the functions first,
 * and PopulateModules relies on the pointers it left behind. A snapshot that cannot be taken just
 * adds nothing; a failed binding is what makes the result FALSE.
 */
#include "taskmgr/ToolhelpHandler.h"

namespace {

// Closes a snapshot handle when it goes out of scope.
class Snapshot {
public:
    explicit Snapshot(HANDLE handle) : m_handle(handle) {}
    ~Snapshot() {
        if (IsValid()) CloseHandle(m_handle);
    }
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;
    // CreateToolhelp32Snapshot reports failure as INVALID_HANDLE_VALUE, not null, so a null test
    // alone would let a failed snapshot through.
    bool IsValid() const { return m_handle && m_handle != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return m_handle; }

private:
    HANDLE m_handle;
};

template <typename Fn>
Fn Bind(HMODULE library, const char* name) {
    return reinterpret_cast<Fn>(GetProcAddress(library, name));
}

}  // namespace

BOOL CToolhelpHandler::BindEntryPoints() {
    HMODULE kernel = LoadLibraryW(L"Kernel32.DLL");
    if (!kernel) return FALSE;
    m_pfnCreateSnapshot = Bind<CreateSnapshotFn>(kernel, "CreateToolhelp32Snapshot");
    m_pfnProcessFirst = Bind<ProcessWalkFn>(kernel, "Process32FirstW");
    m_pfnProcessNext = Bind<ProcessWalkFn>(kernel, "Process32NextW");
    m_pfnModuleFirst = Bind<ModuleWalkFn>(kernel, "Module32FirstW");
    m_pfnModuleNext = Bind<ModuleWalkFn>(kernel, "Module32NextW");
    // Kernel32 stays loaded in every process; this only drops our extra reference.
    FreeLibrary(kernel);
    // One missing function is enough to refuse, so PopulateProcesses starts no walk it could not
    // finish.
    return m_pfnCreateSnapshot && m_pfnProcessFirst && m_pfnProcessNext && m_pfnModuleFirst && m_pfnModuleNext;
}

BOOL CToolhelpHandler::PopulateProcesses() {
    if (!BindEntryPoints()) return FALSE;
    Snapshot snapshot(m_pfnCreateSnapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.IsValid()) return TRUE;
    PROCESSENTRY32W entry = {};
    // Process32FirstW fails unless dwSize holds the structure's size, so it is also set again
    // after each clearing below.
    entry.dwSize = sizeof(entry);
    for (BOOL more = m_pfnProcessFirst(snapshot.Get(), &entry); more; more = m_pfnProcessNext(snapshot.Get(), &entry)) {
        auto* process = new CExeModuleInstance(entry.szExeFile,
                                               reinterpret_cast<HMODULE>(static_cast<ULONG_PTR>(entry.th32ModuleID)),
                                               entry.th32ProcessID);
        // Added before its modules are read, so a process that gives no module snapshot is still
        // listed.
        m_pProcesses->Add(process);
        PopulateModules(process);
        entry = PROCESSENTRY32W{};
        entry.dwSize = sizeof(entry);
    }
    return TRUE;
}

void CToolhelpHandler::PopulateModules(CExeModuleInstance* process) {
    // Until PopulateProcesses has bound the functions, a direct call returns here and leaves the
    // module list alone.
    if (!process || !m_pfnCreateSnapshot) return;
    // A process of another bitness, or one we may not read, gives no snapshot and
    // keeps its module list missing.
    Snapshot snapshot(m_pfnCreateSnapshot(TH32CS_SNAPMODULE, process->GetProcessId()));
    if (!snapshot.IsValid()) return;
    MODULEENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = m_pfnModuleFirst(snapshot.Get(), &entry); more; more = m_pfnModuleNext(snapshot.Get(), &entry)) {
        // Unlike szExeFile of a process entry, szExePath holds the full path.
        process->AddModule(new CModuleInstance(entry.szExePath, entry.hModule));
        entry = MODULEENTRY32W{};
        entry.dwSize = sizeof(entry);
    }
}
