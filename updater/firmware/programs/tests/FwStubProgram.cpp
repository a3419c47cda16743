// The programs the firmware updater closes and starts again, for its tests. One
// program, copied under the product's names; its file name says which it plays:
// - "Tapdeck.exe" quits on "Tapdeck AUTOUPDATE Apps IPC Msg" (1003, 0), as the main
//   programs end when the manager quits for an update;
// - "Lumbra.exe" shows a window titled "Lumbra" and quits on "Ostrel, Inc. PalmoUI IPC"
//   (10002, 0);
// - "Kelvo.exe" quits on 0xF001 (0x8888, 0), the remote-control program's request;
// - any other name ("Tapdeck Manager.exe") only writes that it started, and ends.
// Each writes one line per event into the file the environment variable FW_STUB_LOG
// names: "<file name>: started <command line>", "ready", "heard <message> <wParam>" (hexadecimal),
// "quit". It never answers a request that is not its own.
#include <windows.h>

#include <cstdio>

namespace {

const UINT kKelvoMessage = 0xF001;
const WPARAM kKelvoQuitCode = 0x8888;

wchar_t g_name[MAX_PATH] = {};
wchar_t g_log[MAX_PATH] = {};
UINT g_quitMessage = 0;
WPARAM g_quitCode = 0;

void Log(LPCWSTR format, ...) {
    if (!*g_log) return;
    wchar_t text[768];
    va_list args;
    va_start(args, format);
    _vsnwprintf(text, 767, format, args);
    va_end(args);
    text[767] = L'\0';
    char line[1024];
    const int length = snprintf(line, sizeof(line), "%ls: %ls\n", g_name, text);
    // Several programs may write at once: one whole line per open.
    for (int attempt = 0; attempt < 100; ++attempt) {
        HANDLE file = CreateFileW(g_log, FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            Sleep(10);
            continue;
        }
        DWORD written = 0;
        WriteFile(file, line, static_cast<DWORD>(length), &written, nullptr);
        CloseHandle(file);
        return;
    }
}

LRESULT CALLBACK StubProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kKelvoMessage || (g_quitMessage && message == g_quitMessage)) {
        Log(L"heard %x %x", message, static_cast<unsigned>(wParam));
        if (message == g_quitMessage && wParam == g_quitCode) PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    const wchar_t* slash = wcsrchr(path, L'\\');
    lstrcpynW(g_name, slash ? slash + 1 : path, MAX_PATH);
    GetEnvironmentVariableW(L"FW_STUB_LOG", g_log, MAX_PATH);
    Log(L"started %ls", commandLine);

    LPCWSTR title = L"";
    if (lstrcmpiW(g_name, L"Tapdeck.exe") == 0) {
        g_quitMessage = RegisterWindowMessageW(L"Tapdeck AUTOUPDATE Apps IPC Msg");
        g_quitCode = 1003;
        title = L"Tapdeck";
    } else if (lstrcmpiW(g_name, L"Lumbra.exe") == 0) {
        g_quitMessage = RegisterWindowMessageW(L"Ostrel, Inc. PalmoUI IPC");
        g_quitCode = 10002;
        title = L"Lumbra";
    } else if (lstrcmpiW(g_name, L"Kelvo.exe") == 0) {
        g_quitMessage = kKelvoMessage;
        g_quitCode = kKelvoQuitCode;
        title = L"Kelvo";
    } else {
        return 0;
    }

    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = StubProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"FwStubProgram";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, windowClass.lpszClassName, title, WS_POPUP, 0,
                                  0, 1, 1, nullptr, nullptr, instance, nullptr);
    if (!window) return 1;
    Log(L"ready");
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    DestroyWindow(window);
    Log(L"quit");
    return 0;
}
