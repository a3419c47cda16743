// A DLL that the binding test plants as "hid.dll" beside a copy of the probe: it only
// tells, when it is loaded, that it was.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) SetEnvironmentVariableW(L"PALMORA_PLANTED_HID_LOADED", L"1");
    return TRUE;
}
