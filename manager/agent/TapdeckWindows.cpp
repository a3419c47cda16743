#include "agent/TapdeckWindows.h"

#include <shellapi.h>

#include "agent/LaunchQueue.h"
#include "agent/ManagerIpcCodes.h"
#include "winlist/WinMan.h"

namespace {

// A live main program answers at once; a hung one must not stop the manager.
constexpr UINT kAskTimeoutMs = 5000;
constexpr int kWindowLooks = 16;
constexpr DWORD kWindowLookIntervalMs = 200;
// A main program that is not idle for input by then is looked for all the same: one
// hung at its start must not hold the manager's agent.
constexpr DWORD kInputIdleWaitMs = 10000;

bool IsOwnWindow(HWND window) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    return processId == GetCurrentProcessId();
}

CString WindowTitle(HWND window) {
    wchar_t title[256] = {};
    GetWindowTextW(window, title, ARRAYSIZE(title));
    return title;
}

CString WindowClassName(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, ARRAYSIZE(name));
    return name;
}

BOOL CALLBACK CollectTapdeckWindow(HWND window, LPARAM list) {
    if (IsOwnWindow(window)) return TRUE;
    const CString title = WindowTitle(window);
    if (title == L"PalmoUIService" || title == L"Tapdeck")
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

struct ProcessWindows {
    DWORD processId;
    std::vector<TapdeckWindowCandidate> candidates;
};

BOOL CALLBACK CollectProcessWindow(HWND window, LPARAM param) {
    auto* windows = reinterpret_cast<ProcessWindows*>(param);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId != windows->processId) return TRUE;
    TapdeckWindowCandidate candidate;
    candidate.window = window;
    candidate.title = WindowTitle(window);
    candidate.appWindow = CWinMan::IsApplicationWindow(window, candidate.title, WinManRule::Manager);
    candidate.className = WindowClassName(window);
    candidate.exStyle = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
    windows->candidates.push_back(candidate);
    return TRUE;
}

// The main program's own window: a never-activated tool window titled "Tapdeck".
// Its dialog of this product carries only these two extended styles (transparent and
// control-parent ones come with other builds of it), and it must be found whatever
// else it carries: a start whose window is not found counts as failed, and its
// report is never matched to it.
constexpr DWORD kTapdeckExStyle = WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW;

bool LooksLikeTapdeckWindow(const TapdeckWindowCandidate& candidate) {
    if (candidate.exStyle & WS_EX_APPWINDOW) return true;
    if ((candidate.exStyle & kTapdeckExStyle) == kTapdeckExStyle && candidate.title == L"Tapdeck") return true;
    if (candidate.className == L"CyberLink Universal Player Window Class" || candidate.className == L"ATL:00625558")
        return true;
    return candidate.title == L"PalmoUIFilePlus";
}

bool SendTargetQuestion(HWND window, HWND asker, DWORD_PTR& answer) {
    return SendMessageTimeoutW(window, TapdeckIpcMessage(), AGENT_TD_RU_TD, reinterpret_cast<LPARAM>(asker),
                               SMTO_ABORTIFHUNG | SMTO_BLOCK, kAskTimeoutMs, &answer) != 0;
}

void PumpOneMessage() {
    MSG msg;
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace

std::vector<HWND> CollectTapdeckWindows() {
    std::vector<HWND> windows;
    EnumWindows(&CollectTapdeckWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

LRESULT AskTapdeckTarget(HWND window, HWND asker) {
    DWORD_PTR answer = 0;
    if (!SendTargetQuestion(window, asker, answer)) return 0;
    return static_cast<LRESULT>(answer);
}

bool TapdeckWindowAnswers(HWND window, HWND asker) {
    DWORD_PTR answer = 0;
    return SendTargetQuestion(window, asker, answer);
}

void CloseTapdecks(int target, HWND asker) {
    for (HWND window : CollectTapdeckWindows())
        if (ShouldCloseTapdeck(AskTapdeckTarget(window, asker), target))
            PostMessageW(window, TapdeckIpcMessage(), AGENT_TD_CLOSE_TD, reinterpret_cast<LPARAM>(asker));
}

HWND ChooseTapdeckWindow(const std::vector<TapdeckWindowCandidate>& candidates) {
    for (const TapdeckWindowCandidate& candidate : candidates)
        if (candidate.appWindow) return candidate.window;
    for (const TapdeckWindowCandidate& candidate : candidates)
        if (LooksLikeTapdeckWindow(candidate)) return candidate.window;
    return nullptr;
}

HWND FindTapdeckWindow(DWORD processId) {
    ProcessWindows windows{processId, {}};
    EnumWindows(&CollectProcessWindow, reinterpret_cast<LPARAM>(&windows));
    return ChooseTapdeckWindow(windows.candidates);
}

HWND LaunchProcess(LPCWSTR parameters, LPCWSTR folder, LPCWSTR file) {
    SHELLEXECUTEINFOW info = {sizeof(info)};
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = file;
    info.lpParameters = parameters;
    info.lpDirectory = folder;
    info.nShow = SW_SHOWNOACTIVATE;
    if (!ShellExecuteExW(&info) || !info.hProcess) return nullptr;

    WaitForInputIdle(info.hProcess, kInputIdleWaitMs);
    // Bound by name: the product still runs on systems older than this entry.
    using GetProcessIdFn = DWORD(WINAPI*)(HANDLE);
    const auto getProcessId =
        reinterpret_cast<GetProcessIdFn>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetProcessId"));
    const DWORD processId = getProcessId ? getProcessId(info.hProcess) : 0;
    CloseHandle(info.hProcess);
    if (!processId) return nullptr;

    for (int look = 0; look < kWindowLooks; ++look) {
        PumpOneMessage();
        SwitchToThread();
        Sleep(kWindowLookIntervalMs);
        if (HWND window = FindTapdeckWindow(processId)) return window;
    }
    return nullptr;
}
