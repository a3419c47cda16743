// The fifteen exports of Palmora_Varu. Each runs under the library lock, so a
// context is never replaced while an export uses it, and nothing is thrown back
// to the caller.
#include <memory>

#include "VaruOperations.h"
#include "VaruPumpContext.h"

#define PMR_EXPORT extern "C" __declspec(dllexport)

using namespace dl::addon;

namespace {

// The add-on library's binding and load state, and the context. Freed when this
// library is unloaded (see DllMain); the add-on library itself is let go with the
// last add-on, in PMR_Uninit.
struct Library {
    CVaruLog log;
    CAddOnApiBinding binding{log, &CAddOnApiBinding::CrtClock};
    CConfigManagerTree tree;
    CCriticalSection lock;  // guards context
    std::unique_ptr<VaruPumpContext> context;
};

Library* g_library = nullptr;

Library& TheLibrary() {
    static Library* const library = g_library = new Library;
    return *library;
}

// Runs fn(add-on or null) under the library lock; fallback when anything is thrown.
template <typename R, typename Fn>
R Guarded(R fallback, Fn fn) {
    try {
        Library& library = TheLibrary();
        CSingleLock lock(&library.lock, TRUE);
        return fn(library.context ? library.context->AddOn() : nullptr);
    } catch (...) {
        return fallback;
    }
}

std::unique_ptr<VaruPumpContext> TakeContext() {
    Library& library = TheLibrary();
    CSingleLock lock(&library.lock, TRUE);
    return std::move(library.context);
}

}  // namespace

// When the client unloads this library (not at process exit, when other threads are
// gone and nothing needs freeing), the library object goes with it. A pump thread
// that is still finishing keeps the library loaded, so by now PMR_Uninit has let the
// context and the add-on library go.
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr && g_library && !g_library->context) {
        delete g_library;
        g_library = nullptr;
    }
    return TRUE;
}

PMR_EXPORT void __cdecl PMR_Uninit() {
    try {
        // Stopped outside the lock: the pump thread may need a moment to finish its cycle.
        TakeContext().reset();
    } catch (...) {
    }
}

PMR_EXPORT HANDLE __cdecl PMR_Init(HWND window, UINT message, const DWORD* productIds, int count) {
    PMR_Uninit();
    try {
        Library& library = TheLibrary();
        CSingleLock lock(&library.lock, TRUE);
        library.context = std::make_unique<VaruPumpContext>(library.binding, library.log, library.tree);
        return library.context->Start(window, message, productIds, count);
    } catch (...) {
        return nullptr;
    }
}

PMR_EXPORT int __cdecl PMR_GetDeviceList(CPtrList* list) {
    return Guarded(0, [&](AddOn* addOn) { return ops::GetDeviceList(addOn, list); });
}

PMR_EXPORT void __cdecl PMR_DeleteDeviceList(CPtrList* list) {
    Guarded(0, [&](AddOn* addOn) {
        ops::DeleteDeviceList(addOn, list);
        return 0;
    });
}

PMR_EXPORT int __cdecl PMR_GetRotation(int nivoId) {
    return Guarded(0, [&](AddOn* addOn) { return ops::GetRotation(addOn, nivoId); });
}

PMR_EXPORT int __cdecl PMR_SetRotation(int nivoId, int rotation) {
    return Guarded(0, [&](AddOn* addOn) { return ops::SetRotation(addOn, nivoId, rotation); });
}

PMR_EXPORT int __cdecl PMR_GetTurnOn(int nivoId) {
    return Guarded(0, [&](AddOn* addOn) { return ops::GetTurnOn(addOn, nivoId); });
}

PMR_EXPORT int __cdecl PMR_SetTurnOn(int nivoId, BOOL on) {
    return Guarded(0, [&](AddOn* addOn) { return ops::SetTurnOn(addOn, nivoId, on); });
}

PMR_EXPORT int __cdecl PMR_GetMode(int nivoId) {
    return Guarded(0, [&](AddOn* addOn) { return ops::GetMode(addOn, nivoId); });
}

PMR_EXPORT int __cdecl PMR_SetMode(int nivoId, int mode) {
    return Guarded(0, [&](AddOn* addOn) { return ops::SetMode(addOn, nivoId, mode); });
}

PMR_EXPORT int __cdecl PMR_SetAsPrimary(int nivoId) {
    return Guarded(0, [&](AddOn* addOn) { return ops::SetAsPrimary(addOn, nivoId); });
}

PMR_EXPORT BOOLEAN __cdecl PMR_GetBrightnessRange(int nivoId, int* min, int* max, int* step) {
    return Guarded<BOOLEAN>(FALSE, [&](AddOn* addOn) { return ops::GetBrightnessRange(addOn, nivoId, min, max, step); });
}

PMR_EXPORT BOOLEAN __cdecl PMR_GetBrightness(int nivoId, int* value) {
    return Guarded<BOOLEAN>(FALSE, [&](AddOn* addOn) { return ops::GetBrightness(addOn, nivoId, value); });
}

PMR_EXPORT BOOLEAN __cdecl PMR_SetBrightness(int nivoId, int value) {
    return Guarded<BOOLEAN>(FALSE, [&](AddOn* addOn) { return ops::SetBrightness(addOn, nivoId, value); });
}

PMR_EXPORT int __cdecl PMR_AdjustBrightness(int nivoId, int delta) {
    return Guarded(0, [&](AddOn* addOn) { return ops::AdjustBrightness(addOn, nivoId, delta); });
}
