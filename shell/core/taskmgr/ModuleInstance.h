// The process and module records of the task manager: a process is a
// CExeModuleInstance in the process list, and each process owns the list of the
// modules loaded in it (CModuleInstance), in load order, the program file first.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "classlib/String.h"

class CModuleInstance;

// An owned list of instances in the order they were found.
class CModuleList {
public:
    CModuleList() = default;
    virtual ~CModuleList() = default;
    CModuleList(const CModuleList&) = delete;
    CModuleList& operator=(const CModuleList&) = delete;

    // Takes ownership.
    void Add(CModuleInstance* instance);
    // Deletes every element and empties the list.
    void DeleteAll() { m_items.clear(); }
    int GetCount() const { return static_cast<int>(m_items.size()); }
    // Null outside the list.
    CModuleInstance* GetAt(int index) const;

private:
    std::vector<std::unique_ptr<CModuleInstance>> m_items;
};

class CModuleInstance {
public:
    CModuleInstance(const CString& fullPath, HMODULE module);
    virtual ~CModuleInstance();
    CModuleInstance(const CModuleInstance&) = delete;
    CModuleInstance& operator=(const CModuleInstance&) = delete;

    const CString& GetFullPath() const { return m_fullPath; }
    // The text after the last backslash of the full path, or all of it.
    const CString& GetBaseName() const { return m_baseName; }
    HMODULE GetModule() const { return m_module; }

    // Takes ownership; the module list is made on the first module.
    void AddModule(CModuleInstance* module);
    // Null while no module was listed.
    CModuleList* GetModuleList() const { return m_modules.get(); }
    int GetModuleCount() const { return m_modules ? m_modules->GetCount() : 0; }
    // Null outside the list.
    CModuleInstance* GetModuleByIndex(int index) const { return m_modules ? m_modules->GetAt(index) : nullptr; }

    static CString BaseNameOf(const CString& path);

private:
    CString m_fullPath;
    CString m_baseName;
    HMODULE m_module;
    std::unique_ptr<CModuleList> m_modules;
};

// A process: its executable name (the system gives it without folder) and its id.
class CExeModuleInstance : public CModuleInstance {
public:
    CExeModuleInstance(const CString& exeName, HMODULE module, DWORD processId)
        : CModuleInstance(exeName, module), m_processId(processId) {}
    DWORD GetProcessId() const { return m_processId; }

private:
    DWORD m_processId;
};

class CElements : public CModuleList {};

// The process list: every element is a CExeModuleInstance.
class CRunningProcesses : public CElements {
public:
    CExeModuleInstance* GetProcess(int index) const { return static_cast<CExeModuleInstance*>(GetAt(index)); }
};
