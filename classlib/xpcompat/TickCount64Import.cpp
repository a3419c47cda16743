// The static thread library's timed waits import GetTickCount64, which Windows XP's
// kernel32 does not have: a 32-bit program importing it would not even load there.
// This file gives the import slot a function of our own (linked first into every
// 32-bit binary), which calls the system's GetTickCount64 where there is one and
// extends GetTickCount on XP. It must not use anything that waits on the thread
// library (guarded statics do), so its state is plain globals.
#include <windows.h>

#include "TickCount64.h"

namespace {

using TickCount64Fn = ULONGLONG(WINAPI*)();

TickCount64Fn g_native = nullptr;
volatile LONG g_lookedUp = 0;
volatile LONG64 g_extendedState = 0;

// Two threads may both look it up the first time; they find the same answer.
TickCount64Fn NativeTickCount64() {
    if (!g_lookedUp) {
        HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
        g_native = kernel ? reinterpret_cast<TickCount64Fn>(::GetProcAddress(kernel, "GetTickCount64")) : nullptr;
        ::InterlockedExchange(&g_lookedUp, 1);
    }
    return g_native;
}

ULONGLONG WINAPI TickCount64() {
    if (TickCount64Fn native = NativeTickCount64()) return native();
    for (;;) {
        const LONG64 old = g_extendedState;
        const xpcompat::TickCount64Step step = xpcompat::ExtendTickCount(static_cast<uint64_t>(old), ::GetTickCount());
        if (::InterlockedCompareExchange64(&g_extendedState, static_cast<LONG64>(step.state), old) == old)
            return step.count;
    }
}

}  // namespace

// The import slot the thread library calls through.
extern "C" {
TickCount64Fn palmora_GetTickCount64_slot __asm__("__imp__GetTickCount64@0") = TickCount64;
}
