/* A patch library for the tests: its answers are fixed when it is built. While it
   "patches" it posts two progress messages to its owner's window, half and all of its
   size, and it counts its calls in a file beside itself ("<name>.calls": one letter
   per call, I init, U uninit, P patch). */
#include <windows.h>

#ifndef INIT_RESULT
#define INIT_RESULT 1
#endif
#ifndef LAST_ERROR
#define LAST_ERROR 0
#endif

#ifdef USES_HELPER
/* From a library of the tests that lies beside the test programs, not beside this one. */
__declspec(dllimport) int __cdecl TestPatchHelper_Answer(void);
#endif

static HWND g_owner;
static HMODULE g_self;

static void Record(char letter) {
    char path[MAX_PATH + 8];
    DWORD length = GetModuleFileNameA(g_self, path, MAX_PATH);
    HANDLE file;
    DWORD written;
    if (length == 0 || length >= MAX_PATH) return;
    lstrcatA(path, ".calls");
    file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ, NULL, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) return;
    WriteFile(file, &letter, 1, &written, NULL);
    CloseHandle(file);
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) g_self = instance;
    return TRUE;
}

__declspec(dllexport) int __cdecl PatchDll_Init(void* owner) {
    g_owner = (HWND)owner;
    Record('I');
#ifdef USES_HELPER
    return TestPatchHelper_Answer();
#else
    return INIT_RESULT;
#endif
}

__declspec(dllexport) int __cdecl PatchDll_Uninit(void) {
    Record('U');
    return 0;
}

#ifndef OMIT_LAST_ERROR
__declspec(dllexport) int __cdecl PatchDll_GetLastError(void) { return LAST_ERROR; }
#endif

__declspec(dllexport) int __cdecl PatchDll_GetTotalFileSize(void) { return PATCH_SIZE; }

#ifndef OMIT_PATCH
__declspec(dllexport) int __cdecl PatchDll_Patch(UINT progressMessage) {
    Record('P');
    if (g_owner) {
        PostMessageA(g_owner, progressMessage, PATCH_SIZE / 2, PATCH_SIZE);
        PostMessageA(g_owner, progressMessage, PATCH_SIZE, PATCH_SIZE);
    }
    return PATCH_RESULT;
}
#endif
