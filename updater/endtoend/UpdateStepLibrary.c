/* A patch library of the end-to-end tests: one step of the test product's update.
   It finds the installation through the App Paths entry of "Tapdeck.exe", replaces
   "Version.txt" there (a new file written beside it, then renamed over it), adds
   "Added-<version>.txt", and only then records the new version ("Ver", "Bld") under
   HKEY_LOCAL_MACHINE "Software\OSTREL\Tapdeck". A step that cannot write its files
   answers -1 and changes nothing. STEP_VERSION (and STEP_BUILD) are fixed when it is
   built. A step built with STEP_REPLACES_COPY_MANAGER also leaves a new copy manager
   waiting beside the running one ("_QvAUCpyMng.exe": the installed one, with the text
   "NEW COPY MANAGER" after it), as an update of the copy manager does. */
#include <windows.h>

#ifndef STEP_BUILD
#define STEP_BUILD ""
#endif

#define STEP_SIZE 1000

static HWND g_owner;

static BOOL InstallFolder(char* folder, DWORD size) {
    HKEY key;
    DWORD type = 0;
    LONG result;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Tapdeck.exe", 0,
                      KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return FALSE;
    result = RegQueryValueExA(key, "Path", NULL, &type, (BYTE*)folder, &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS && type == REG_SZ && folder[0] != '\0';
}

static BOOL WriteText(const char* path, const char* text) {
    DWORD written = 0;
    BOOL ok;
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) return FALSE;
    ok = WriteFile(file, text, lstrlenA(text), &written, NULL) && written == (DWORD)lstrlenA(text);
    CloseHandle(file);
    return ok;
}

static BOOL SetVersion(void) {
    HKEY key;
    BOOL ok;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\OSTREL\\Tapdeck", 0, NULL, 0, KEY_SET_VALUE, NULL, &key, NULL) !=
        ERROR_SUCCESS)
        return FALSE;
    ok = RegSetValueExA(key, "Ver", 0, REG_SZ, (const BYTE*)STEP_VERSION, lstrlenA(STEP_VERSION) + 1) == ERROR_SUCCESS &&
         RegSetValueExA(key, "Bld", 0, REG_SZ, (const BYTE*)STEP_BUILD, lstrlenA(STEP_BUILD) + 1) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

#ifdef STEP_REPLACES_COPY_MANAGER
static BOOL LeaveNewCopyManager(const char* folder) {
    char installed[MAX_PATH + 32], waiting[MAX_PATH + 32];
    HANDLE file;
    DWORD written = 0;
    BOOL ok;
    wsprintfA(installed, "%s\\QvAUCpyMng.exe", folder);
    wsprintfA(waiting, "%s\\_QvAUCpyMng.exe", folder);
    if (!CopyFileA(installed, waiting, FALSE)) return FALSE;
    file = CreateFileA(waiting, FILE_APPEND_DATA, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) return FALSE;
    ok = WriteFile(file, "NEW COPY MANAGER", 16, &written, NULL) && written == 16;
    CloseHandle(file);
    return ok;
}
#endif

__declspec(dllexport) int __cdecl PatchDll_Init(void* owner) {
    g_owner = (HWND)owner;
    return 1;
}

__declspec(dllexport) int __cdecl PatchDll_Uninit(void) { return 0; }

__declspec(dllexport) int __cdecl PatchDll_GetLastError(void) { return 0; }

__declspec(dllexport) int __cdecl PatchDll_GetTotalFileSize(void) { return STEP_SIZE; }

__declspec(dllexport) int __cdecl PatchDll_Patch(UINT progressMessage) {
    char folder[MAX_PATH], version[MAX_PATH + 32], fresh[MAX_PATH + 32], added[MAX_PATH + 64];
    if (!InstallFolder(folder, sizeof folder)) return -1;
    wsprintfA(version, "%s\\Version.txt", folder);
    wsprintfA(fresh, "%s\\Version.txt.new", folder);
    wsprintfA(added, "%s\\Added-%s.txt", folder, STEP_VERSION);
    if (g_owner) PostMessageA(g_owner, progressMessage, STEP_SIZE / 2, STEP_SIZE);
    if (!WriteText(fresh, STEP_VERSION)) return -1;
    if (!MoveFileExA(fresh, version, MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileA(fresh);
        return -1;
    }
    if (!WriteText(added, STEP_VERSION) || !SetVersion()) return -1;
#ifdef STEP_REPLACES_COPY_MANAGER
    if (!LeaveNewCopyManager(folder)) return -1;
#endif
    if (g_owner) PostMessageA(g_owner, progressMessage, STEP_SIZE, STEP_SIZE);
    return 0;
}
