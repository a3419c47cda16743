// A stand-in for the programs an update run starts at its end ("Tapdeck Manager.exe",
// the further updater "QvAuMng.exe"): it notes its own name and command line in
// "started.log" beside itself and ends.
#include <windows.h>

#include <cstring>

extern "C" int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return 1;
    char log[MAX_PATH + 16] = {};
    strcpy(log, path);
    strcpy(strrchr(log, '\\') + 1, "started.log");
    HANDLE file = CreateFileA(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    const char* name = strrchr(path, '\\') + 1;
    DWORD written = 0;
    WriteFile(file, name, static_cast<DWORD>(strlen(name)), &written, nullptr);
    WriteFile(file, "\r\n", 2, &written, nullptr);
    CloseHandle(file);
    return 0;
}
