/*
 * Finds a string resource by id, first in the program's own executable, then in the registered
 * modules in the order they were added. One registry serves all threads, so adding, removing and
 * searching hold its lock; the executable is tried before the lock is taken.
 */
#include "classlib/ResourceModules.h"

#include <algorithm>
#include <vector>

#include "classlib/Sync.h"

namespace {

// Modules are added and removed from loader notifications while other threads may
// be looking up strings.
struct ResourceModules {
    CCriticalSection lock;
    std::vector<HMODULE> modules;
};

ResourceModules& Registry() {
    static ResourceModules registry;
    return registry;
}

// The resource's text in place (resources are not terminated), or FALSE.
BOOL LoadFrom(HMODULE module, UINT id, CString& text) {
    const wchar_t* resource = nullptr;
    // With a buffer size of 0, LoadStringW copies nothing: it stores a pointer to the resource
    // itself and returns the length in characters, which the copy below must use.
    const int length = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&resource), 0);
    if (length <= 0 || !resource) return FALSE;
    text = CString(resource, length);
    return TRUE;
}

}  // namespace

void AfxAddResourceModule(HMODULE module) {
    if (!module) return;
    ResourceModules& registry = Registry();
    CSingleLock guard(&registry.lock, TRUE);
    // A module added twice is kept once, so one removal is enough.
    if (std::find(registry.modules.begin(), registry.modules.end(), module) == registry.modules.end())
        registry.modules.push_back(module);
}

void AfxRemoveResourceModule(HMODULE module) {
    ResourceModules& registry = Registry();
    CSingleLock guard(&registry.lock, TRUE);
    registry.modules.erase(std::remove(registry.modules.begin(), registry.modules.end(), module),
                           registry.modules.end());
}

BOOL AfxLoadResourceString(UINT id, CString& text) {
    text.Empty();
    if (LoadFrom(GetModuleHandleW(nullptr), id, text)) return TRUE;
    ResourceModules& registry = Registry();
    CSingleLock guard(&registry.lock, TRUE);
    for (HMODULE module : registry.modules)
        if (LoadFrom(module, id, text)) return TRUE;
    return FALSE;
}
