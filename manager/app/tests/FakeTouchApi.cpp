// A touch interface library for the manager's program tests, loaded in place of
// PalmoraTouchApi.dll from a test folder. It reports the device types listed in
// MANAGER_FAKE_TOUCH_DEVICES ("110,103"); with MANAGER_FAKE_TOUCH_VETO=1 its first
// prepare-unload finds a refresh running, which ends 1.5 s later (or, with
// MANAGER_FAKE_TOUCH_REFRESH_END named, when the test sets that event): until then
// every prepare-unload answers 1, and at its end the "safe to unload" code is posted,
// as the real one does; with MANAGER_FAKE_TOUCH_INIT_WAIT_MS=N its Init lets the
// client's messages through for N ms, as the real one does while it waits for the
// displays. What it is asked goes into MANAGER_STUB_LOG.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "touchapi/PalmoraTouchApi.h"

namespace {

HWND g_client = nullptr;
UINT g_message = 0;
bool g_vetoed = false;
volatile LONG g_refreshRuns = 0;

void Log(const char* text) {
    wchar_t path[MAX_PATH] = {};
    if (!GetEnvironmentVariableW(L"MANAGER_STUB_LOG", path, MAX_PATH)) return;
    for (int attempt = 0; attempt < 50; ++attempt) {
        HANDLE file = CreateFileW(path, FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            Sleep(20);
            continue;
        }
        char line[256];
        const int length = snprintf(line, sizeof(line), "PalmoraTouchApi.dll: %s\n", text);
        DWORD written = 0;
        WriteFile(file, line, static_cast<DWORD>(length), &written, nullptr);
        CloseHandle(file);
        return;
    }
}

std::vector<int> DeviceTypes() {
    std::vector<int> types;
    char text[256] = {};
    if (!GetEnvironmentVariableA("MANAGER_FAKE_TOUCH_DEVICES", text, sizeof(text))) return types;
    for (char* token = strtok(text, ","); token; token = strtok(nullptr, ",")) types.push_back(atoi(token));
    return types;
}

DWORD WINAPI EndRefresh(LPVOID) {
    wchar_t name[MAX_PATH] = {};
    HANDLE end = GetEnvironmentVariableW(L"MANAGER_FAKE_TOUCH_REFRESH_END", name, MAX_PATH)
                     ? OpenEventW(SYNCHRONIZE, FALSE, name)
                     : nullptr;
    if (end) {
        WaitForSingleObject(end, INFINITE);
        CloseHandle(end);
    } else {
        Sleep(1500);
    }
    InterlockedExchange(&g_refreshRuns, 0);
    Log("safe to unload");
    PostMessageW(g_client, g_message, PMRNOTI_SAFE_TO_UNLOAD_API, 0);
    return 0;
}

}  // namespace

PMR_TOUCH_API int PMR_Touch_Init(HWND clientWindow, UINT clientMessage) {
    g_client = clientWindow;
    g_message = clientMessage;
    Log("init");
    char wait[16] = {};
    if (GetEnvironmentVariableA("MANAGER_FAKE_TOUCH_INIT_WAIT_MS", wait, sizeof(wait))) {
        const DWORD start = GetTickCount();
        MSG message;
        while (GetTickCount() - start < static_cast<DWORD>(atoi(wait))) {
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                if (message.message == WM_QUIT) {
                    PostQuitMessage(static_cast<int>(message.wParam));  // the client's loop ends
                    Log("init returns");
                    return PMR_OK;
                }
                DispatchMessageW(&message);
            }
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        }
        Log("init returns");
    }
    return PMR_OK;
}

PMR_TOUCH_API int PMR_Touch_Uninit() {
    Log("uninit");
    g_client = nullptr;
    return PMR_OK;
}

PMR_TOUCH_API int PMR_Touch_GetNumDevice(int* count) {
    if (!g_client) return PMR_NOT_INITIALISED;
    *count = static_cast<int>(DeviceTypes().size());
    return PMR_OK;
}

PMR_TOUCH_API int PMR_Touch_GetDeviceInfo(int index, PMR_TOUCH_DEVICE_INFO* info) {
    if (!info) return PMR_NULL_POINTER;
    if (!g_client) return PMR_NOT_INITIALISED;
    const std::vector<int> types = DeviceTypes();
    if (index < 0 || index >= static_cast<int>(types.size())) return PMR_FAILED;
    info->deviceId = static_cast<uint16_t>(index + 1);
    info->deviceType = types[index];
    return PMR_OK;
}

PMR_TOUCH_API int PMR_Touch_RequestPrepareUnload() {
    Log("prepare unload");
    if (g_refreshRuns) return 1;
    char veto[8] = {};
    if (!g_vetoed && GetEnvironmentVariableA("MANAGER_FAKE_TOUCH_VETO", veto, sizeof(veto)) && veto[0] == '1') {
        g_vetoed = true;
        g_refreshRuns = 1;
        CloseHandle(CreateThread(nullptr, 0, &EndRefresh, nullptr, 0, nullptr));
        return 1;
    }
    return PMR_OK;
}
