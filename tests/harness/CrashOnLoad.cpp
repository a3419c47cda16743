// A library that crashes while it loads, as a fault in a library's initialisation
// would: the process ends before its main, without a word from Wine.
#include <windows.h>

#include "RunCount.h"

extern "C" __declspec(dllexport) int CrashOnLoadAnswer() { return 42; }

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        CountThisRun();
        *static_cast<volatile int*>(nullptr) = 1;
    }
    return TRUE;
}
