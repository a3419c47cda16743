// Cdll: the base of every object that binds a library at run time.
//
// A library is loaded by its full path, never by bare name, so a DLL planted in the
// current folder (or anywhere else on the search path) cannot take its place: the
// outside libraries we ship beside our own modules are loaded from the folder of the
// module this code is linked into, and Windows' own libraries from the system folder.
#pragma once

#include <windows.h>

#include "classlib/String.h"

class Cdll {
public:
    Cdll() = default;
    // Frees the library when it was loaded.
    virtual ~Cdll();
    Cdll(const Cdll&) = delete;
    Cdll& operator=(const Cdll&) = delete;

    // True only when the library loaded and every entry was found.
    bool IsLoaded() const { return m_bLoaded != 0; }

    HMODULE m_hModule = nullptr;  // 0 when the library failed to load
    BYTE m_bLoaded = 0;           // 1 only when loaded and every entry bound

    // The folder (with a trailing backslash) of the module that holds this code.
    static CString ModuleFolder();
    // The Windows system folder, with a trailing backslash.
    static CString SystemFolder();
    // A reference on the module that holds this code (Cdll is linked statically into
    // it), so it stays loaded while a thread of its own runs; the thread lets it go
    // with FreeLibraryAndExitThread. Null when none could be taken.
    static HMODULE ReferenceOwnModule();

protected:
    // Load fileName from one of the two folders above; FALSE when it is not there or
    // does not load (the handle stays 0). Only one library per object.
    BOOL LoadBesideModule(LPCWSTR fileName) { return LoadFullPath(ModuleFolder() + fileName); }
    BOOL LoadFromSystemFolder(LPCWSTR fileName) { return LoadFullPath(SystemFolder() + fileName); }

    // Looks up entry by name; false (and the entry null) when the library is not
    // loaded or has no such entry.
    template <typename Fn>
    bool Bind(Fn& entry, const char* name) {
        entry = m_hModule ? reinterpret_cast<Fn>(::GetProcAddress(m_hModule, name)) : nullptr;
        return entry != nullptr;
    }
    // Records the outcome of binding: loaded only with a module and every entry.
    void SetBound(bool allEntriesFound) { m_bLoaded = (m_hModule && allEntriesFound) ? 1 : 0; }

private:
    BOOL LoadFullPath(const CString& path);
};
