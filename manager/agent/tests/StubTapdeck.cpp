// A main program as the manager sees it, for the manager's tests. It shows a window
// titled "Tapdeck" with the main program's styles, answers AGENT_TD_RU_TD with
// 100 + its target code (or 105 while "choosing"), reports to the window of its
// "/hwnd" switch and quits on AGENT_TD_CLOSE_TD, as the main program does only when
// the close names that window or a window of another instance (the same program file).
//
// Copied under an updater's name ("Qv..."), it only writes its command line and ends.
//
// Environment: MANAGER_STUB_LOG names a file that gets the command line and every
// code the stub receives, one line each, after the program's file name and ": ", and
// what it made of a close ("quits on the close of N" or "refuses the close of N");
// MANAGER_STUB_MODE is "ok" (report 1002, the default), "fail" (report 1500 and end),
// "choosing" (never report, answer 105) or "stuck" (on a close it takes, ask the
// manager to watch it, 1501, and then take no message any more, its window left up,
// as a program stuck on its way out).
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "agent/ManagerIpcCodes.h"
#include "cmdline/CmdLineParser.h"

namespace {

HWND g_manager = nullptr;
wchar_t g_programName[MAX_PATH] = {};
LRESULT g_answer = 0;
bool g_stuckOnClose = false;
wchar_t g_logPath[MAX_PATH] = {};
// How long a stuck stub takes no message: longer than any test waits for it.
constexpr DWORD kStuckMs = 120000;

void Log(LPCWSTR text) {
    if (!*g_logPath) return;
    // Several stubs may write at once: append one whole line per open.
    for (int attempt = 0; attempt < 50; ++attempt) {
        HANDLE file = CreateFileW(g_logPath, FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            Sleep(20);
            continue;
        }
        char line[1024];
        const int length = snprintf(line, sizeof(line), "%ls: %ls\n", g_programName, text);
        DWORD written = 0;
        WriteFile(file, line, static_cast<DWORD>(length), &written, nullptr);
        CloseHandle(file);
        return;
    }
}

bool IsWindowOfThisProgram(HWND window) {
    if (!window || !IsWindow(window)) return false;
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId == GetCurrentProcessId()) return true;
    wchar_t own[MAX_PATH] = {}, other[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, own, MAX_PATH);
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process) return false;
    DWORD size = MAX_PATH;
    const bool named = QueryFullProcessImageNameW(process, 0, other, &size) != FALSE;
    CloseHandle(process);
    return named && _wcsicmp(own, other) == 0;
}

void LogClose(LPCWSTR what, HWND sender) {
    wchar_t text[64];
    swprintf(text, 64, L"%ls the close of %llu", what, static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(sender)));
    Log(text);
}

void OnClose(HWND window, HWND sender) {
    if (sender != g_manager && !IsWindowOfThisProgram(sender)) {
        LogClose(L"refuses", sender);
        return;
    }
    LogClose(L"quits on", sender);
    if (g_stuckOnClose) {
        PostMessageW(g_manager, TapdeckIpcMessage(), TD_AGENT_WATCH_ME, reinterpret_cast<LPARAM>(window));
        Sleep(kStuckMs);
    }
    PostQuitMessage(0);
}

LRESULT CALLBACK StubProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == TapdeckIpcMessage()) {
        if (reinterpret_cast<HWND>(lParam) == window) return 0;
        wchar_t text[64];
        swprintf(text, 64, L"code %u %u", static_cast<unsigned>(wParam), static_cast<unsigned>(lParam));
        Log(text);
        if (wParam == AGENT_TD_RU_TD) return g_answer;
        if (wParam == AGENT_TD_CLOSE_TD) OnClose(window, reinterpret_cast<HWND>(lParam));
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    const wchar_t* slash = wcsrchr(path, L'\\');
    wcscpy(g_programName, slash ? slash + 1 : path);
    GetEnvironmentVariableW(L"MANAGER_STUB_LOG", g_logPath, MAX_PATH);
    wchar_t mode[32] = L"ok";
    GetEnvironmentVariableW(L"MANAGER_STUB_MODE", mode, 32);
    Log(commandLine);
    if (_wcsnicmp(g_programName, L"Qv", 2) == 0) return 0;

    CCmdLineParser parser(commandLine);
    const wchar_t* hwnd = parser.GetVal(L"hwnd");
    const wchar_t* target = parser.GetVal(L"target");
    g_manager = hwnd ? reinterpret_cast<HWND>(static_cast<INT_PTR>(_wtoi(hwnd))) : nullptr;
    const bool choosing = wcscmp(mode, L"choosing") == 0;
    g_stuckOnClose = wcscmp(mode, L"stuck") == 0;
    g_answer = choosing ? 105 : (target ? 100 + _wtoi(target) : 0);

    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = StubProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"ManagerStubTapdeck";
    RegisterClassW(&windowClass);
    const DWORD exStyle = WS_EX_NOACTIVATE | WS_EX_CONTROLPARENT | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT;
    HWND window = CreateWindowExW(exStyle, windowClass.lpszClassName, L"Tapdeck", WS_POPUP, 0, 0, 10, 10, nullptr,
                                  nullptr, instance, nullptr);
    if (!window) return 1;
    ShowWindow(window, SW_SHOWNA);

    if (wcscmp(mode, L"fail") == 0) {
        PostMessageW(g_manager, TapdeckIpcMessage(), TD_AGENT_FAIL_TO_RUN, reinterpret_cast<LPARAM>(window));
        Sleep(300);  // the manager looks for the window before it handles the report
        DestroyWindow(window);
        return 0;
    }
    if (!choosing && g_manager)
        PostMessageW(g_manager, TapdeckIpcMessage(), TD_AGENT_DONE_INIT, reinterpret_cast<LPARAM>(window));

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    DestroyWindow(window);
    return 0;
}
