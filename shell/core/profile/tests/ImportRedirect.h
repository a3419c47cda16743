// Points this test program's import table entries for a function of another module
// at a stand-in (which counts the calls and passes them on through Original()). Code
// linked into the program, the libraries under test, calls through those entries.
#pragma once

#include <windows.h>

#include <cstring>
#include <vector>

class CImportRedirect {
public:
    // Every entry importing the function of that name by name.
    CImportRedirect(const char* function, void* standIn) {
        auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
        const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
        const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        if (!imports.VirtualAddress) return;
        for (auto* module = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
             module->Name; ++module) {
            if (!module->OriginalFirstThunk) continue;
            const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + module->OriginalFirstThunk);
            auto* slots = reinterpret_cast<ULONG_PTR*>(base + module->FirstThunk);
            for (size_t i = 0; names[i].u1.AddressOfData; ++i) {
                if (IMAGE_SNAP_BY_ORDINAL(names[i].u1.Ordinal)) continue;
                const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names[i].u1.AddressOfData);
                if (strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0) continue;
                m_original = reinterpret_cast<void*>(slots[i]);
                Write(&slots[i], standIn);
                m_slots.push_back(&slots[i]);
            }
        }
    }
    ~CImportRedirect() {
        for (ULONG_PTR* slot : m_slots) Write(slot, m_original);
    }
    CImportRedirect(const CImportRedirect&) = delete;
    CImportRedirect& operator=(const CImportRedirect&) = delete;

    bool Redirected() const { return !m_slots.empty(); }
    // The function itself, for the stand-in to call.
    void* Original() const { return m_original; }

private:
    static void Write(ULONG_PTR* slot, void* value) {
        DWORD old = 0;
        VirtualProtect(slot, sizeof(*slot), PAGE_READWRITE, &old);
        *slot = reinterpret_cast<ULONG_PTR>(value);
        VirtualProtect(slot, sizeof(*slot), old, &old);
    }

    void* m_original = nullptr;
    std::vector<ULONG_PTR*> m_slots;
};
