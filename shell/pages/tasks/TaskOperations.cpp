#include "tasks/TaskOperations.h"

#include <shellapi.h>

#include <atomic>
#include <memory>

#include "classlib/HandlingWatch.h"
#include "imghelper/GdipImgHelper.h"
#include "shellicons/ShellIcons.h"
#include "sysutil/DispatchingWait.h"
#include "sysutil/Folders.h"
#include "sysutil/WindowFront.h"
#include "tasks/PooledWorkers.h"
#include "textinput/ProcessWindow.h"

namespace {

constexpr int kPlacementDrop = 24;
constexpr UINT kHungWaitMs = 250;
constexpr DWORD kStartPollMs = 1000;
constexpr int kDocumentWindowTries = 16;
constexpr DWORD kDocumentWindowTryMs = 100;
constexpr DWORD kInputIdleWaitMs = 10000;
// What a close waits for beyond its own pauses: its two hung tests and a margin.
constexpr DWORD kCloseWaitMarginMs = 2 * kHungWaitMs + 1000;

using IsHungAppWindowFn = BOOL(WINAPI*)(HWND);

RECT NormalRect(HWND window) {
    WINDOWPLACEMENT placement = {sizeof(placement)};
    if (!window || !GetWindowPlacement(window, &placement)) return {0, 0, 0, 0};
    return placement.rcNormalPosition;
}

bool SamePathNoCase(const CString& a, const CString& b) { return !a.IsEmpty() && a.CompareNoCase(b) == 0; }

// The task of the program among the running ones.
bool FindTask(const CString& path, APPWINDOWENTRY* found) {
    EnumAppWindows tasks;
    tasks.Refresh();
    for (int i = 0; i < tasks.GetCount(); ++i) {
        const APPWINDOWENTRY* task = tasks.GetEntry(i);
        if (task && SamePathNoCase(task->path, path)) {
            *found = *task;
            return true;
        }
    }
    return false;
}

}  // namespace

namespace {

DWORD ProcessIdOf(HANDLE process) {
    using GetProcessIdFn = DWORD(WINAPI*)(HANDLE);
    static const auto getProcessId =
        reinterpret_cast<GetProcessIdFn>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetProcessId"));
    return getProcessId ? getProcessId(process) : 0;
}

DWORD CloseWaitMs(const CloseTiming& timing) {
    return timing.delayMs + static_cast<DWORD>(timing.checks) * timing.checkMs + kCloseWaitMarginMs;
}

// A window asked to close that went, still answers (it may be asking its user to save)
// or does not answer.
CloseOutcome WindowAfterClose(HWND window) {
    if (!IsWindow(window)) return CloseOutcome::closed;
    return IsWindowHung(window) ? CloseOutcome::hung : CloseOutcome::stillOpen;
}

}  // namespace

void RunOnWorker(const char* waitingFor, const std::function<void()>& work) {
    RunOnWorkerFor(waitingFor, INFINITE, work);
}

bool RunOnWorkerFor(const char* waitingFor, DWORD timeoutMs, std::function<void()> work) {
    CHandlingScope waiting(kDispatchingWait, waitingFor);
    // The worker owns the job too: it outlives a wait that gave up.
    const auto job = std::make_shared<PooledWork>(std::move(work));
    if (!RunOnPooledWorker(job)) {
        // No worker to be had: do the work here rather than not at all.
        job->work();
        return true;
    }
    return WaitDispatchingMessages(job->done, timeoutMs);
}

namespace {
thread_local CTaskListedOnce* t_listedOnce = nullptr;

std::vector<APPWINDOWENTRY> ListTasks() {
    std::vector<APPWINDOWENTRY> result;
    RunOnWorker("a dispatching wait for the worker that lists the running tasks", [&] {
        EnumAppWindows tasks;
        tasks.Refresh();
        for (int i = 0; i < tasks.GetCount(); ++i)
            if (const APPWINDOWENTRY* task = tasks.GetEntry(i)) result.push_back(*task);
    });
    return result;
}
}  // namespace

std::vector<APPWINDOWENTRY> EnumerateTasks() { return t_listedOnce ? t_listedOnce->Tasks() : ListTasks(); }

CTaskListedOnce::CTaskListedOnce() : m_pOuter(t_listedOnce) { t_listedOnce = this; }

CTaskListedOnce::~CTaskListedOnce() { t_listedOnce = m_pOuter; }

const std::vector<APPWINDOWENTRY>& CTaskListedOnce::Tasks() {
    if (m_pOuter) return m_pOuter->Tasks();
    if (!m_bListed) {
        m_tasks = ListTasks();
        m_bListed = true;
    }
    return m_tasks;
}

POINT PlacementPointOf(const RECT& r) {
    return {r.left + (r.right - r.left) / 2, r.top + kPlacementDrop};
}

POINT TaskPlacementPoint(const APPWINDOWENTRY& task) {
    RECT r = NormalRect(task.window);
    for (DWORD i = 0; IsRectEmpty(&r) && i < task.windowCount && i < APPWINDOWENTRY::kMaxWindows; ++i)
        r = NormalRect(task.windows[i]);
    return PlacementPointOf(r);
}

bool IsTaskOnArea(const APPWINDOWENTRY& task, const RECT& area) {
    const POINT p = TaskPlacementPoint(task);
    return PtInRect(&area, p) != 0;
}

bool IsWindowHung(HWND window) {
    static const auto isHung = reinterpret_cast<IsHungAppWindowFn>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "IsHungAppWindow"));
    if (isHung && isHung(window)) return true;
    DWORD_PTR result = 0;
    SetLastError(0);
    if (SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kHungWaitMs, &result)) return false;
    const DWORD error = GetLastError();
    return error == 0 || error == ERROR_TIMEOUT;
}

bool BringTaskWindowToFront(HWND window) {
    if (!IsWindow(window) || IsWindowHung(window)) return false;
    if (GetForegroundWindow() != window) {
        // Asked, not waited for: the window may stop answering right now.
        SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_ASYNCWINDOWPOS);
        if (!SetForegroundWindow(window)) {
            HWND foreground = GetForegroundWindow();
            if (!foreground) foreground = FindWindowW(L"Shell_TrayWnd", nullptr);
            const DWORD from = GetWindowThreadProcessId(foreground, nullptr);
            const DWORD to = GetWindowThreadProcessId(window, nullptr);
            const bool attached = from && from != to && AttachThreadInput(from, to, TRUE);
            if (!SetForegroundWindow(window)) {
                // Pressing Alt lets a background program hand over the foreground.
                INPUT keys[4] = {};
                for (int i = 0; i < 4; ++i) {
                    keys[i].type = INPUT_KEYBOARD;
                    keys[i].ki.wVk = VK_MENU;
                    keys[i].ki.dwFlags = KEYEVENTF_EXTENDEDKEY | ((i % 2) ? KEYEVENTF_KEYUP : 0);
                }
                SendInput(4, keys, sizeof(INPUT));
                SetForegroundWindow(window);
            }
            if (attached) AttachThreadInput(from, to, FALSE);
        }
    }
    if (IsIconic(window)) PostMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);
    return true;
}

bool FindOrStartProgram(const CString& path, int polls, APPWINDOWENTRY* found) {
    bool result = false;
    RunOnWorker("a dispatching wait for the worker that finds or starts a program", [&] {
        CString program = path;
        const DWORD attributes = GetFileAttributesW(path);
        const bool isFile = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
        if (isFile && path.Right(4).CompareNoCase(L".exe") != 0) {
            SHELLEXECUTEINFOW info = {sizeof(info)};
            info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
            info.lpVerb = L"open";
            info.lpFile = path;
            info.nShow = SW_SHOWNOACTIVATE;
            if (ShellExecuteExW(&info) && info.hProcess) {
                WaitForInputIdle(info.hProcess, kInputIdleWaitMs);
                const DWORD processId = ProcessIdOf(info.hProcess);
                CloseHandle(info.hProcess);
                for (int i = 0; i < kDocumentWindowTries; ++i) {
                    Sleep(kDocumentWindowTryMs);
                    if (FindProcessMainWindow(processId)) return;  // shown; no task to give
                }
            }
            WCHAR executable[MAX_PATH] = {};
            if (reinterpret_cast<INT_PTR>(FindExecutableW(path, nullptr, executable)) > 32) program = executable;
        }
        if (FindTask(program, found)) {
            result = true;
            return;
        }
        ShellExecuteW(nullptr, L"open", program, nullptr, nullptr, SW_SHOW);
        for (int i = 0; i <= polls; ++i) {
            Sleep(kStartPollMs);
            if (FindTask(program, found)) {
                result = true;
                return;
            }
        }
    });
    return result;
}

CloseOutcome AskTaskToClose(HWND mainWindow, const CloseTiming& timing) {
    // A touch waits on this: the wait has its limit whatever the program does, and a
    // worker still busy then finishes alone with its own copies.
    auto outcome = std::make_shared<std::atomic<CloseOutcome>>(CloseOutcome::stillOpen);
    const char* const waitingFor = "a dispatching wait for the worker that asks a task to close";
    const bool ended = RunOnWorkerFor(waitingFor, CloseWaitMs(timing), [mainWindow, timing, outcome] {
        // A hung window is not brought to the front; one that stops answering right
        // after this check holds up nothing, as it is only asked to come.
        if (!IsWindowHung(mainWindow)) BringWindowToFront(mainWindow);
        Sleep(timing.delayMs);
        PostMessageW(mainWindow, WM_CLOSE, 0, 0);
        for (int i = 0; i < timing.checks; ++i) {
            Sleep(timing.checkMs);
            if (!IsWindow(mainWindow)) {
                outcome->store(CloseOutcome::closed);
                return;
            }
        }
        outcome->store(WindowAfterClose(mainWindow));
    });
    // The worker fell behind its pauses (a loaded machine): the window as it is now.
    return ended ? outcome->load() : WindowAfterClose(mainWindow);
}

bool EndTaskProcess(HWND mainWindow, DWORD processId) {
    // The window may have come back to life, or its process ended and the id gone
    // to another program, while the user was asked.
    DWORD owner = 0;
    if (!processId || !IsWindow(mainWindow) || !GetWindowThreadProcessId(mainWindow, &owner) || owner != processId ||
        !IsWindowHung(mainWindow))
        return false;
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, processId);
    if (!process) return false;
    const bool ended = TerminateProcess(process, static_cast<UINT>(-1)) != 0;
    CloseHandle(process);
    return ended;
}

bool CloseTask(HWND mainWindow, DWORD processId, const std::function<bool()>& confirmEnd, const CloseTiming& timing) {
    switch (AskTaskToClose(mainWindow, timing)) {
    case CloseOutcome::closed: return true;
    case CloseOutcome::hung: return confirmEnd && confirmEnd() && EndTaskProcess(mainWindow, processId);
    default: return false;
    }
}

RECT MovedRect(const RECT& window, POINT reference, const RECT& area, bool keepSize) {
    if (!keepSize) return area;
    const LONG dx = window.left - reference.x > 0 ? window.left - reference.x : 0;
    const LONG dy = window.top - reference.y > 0 ? window.top - reference.y : 0;
    RECT r = window;
    OffsetRect(&r, area.left + dx - window.left, area.top + dy - window.top);
    return r;
}

void MoveTaskToArea(const APPWINDOWENTRY& task, const RECT& area, TaskMoveFlags flags) {
    // Copies: the wait may give up while the worker still runs, and the move then
    // finishes alone.
    RunOnWorkerFor("a dispatching wait for the worker that moves a task", kTaskMoveWaitMs, [task, area, flags] {
        const RECT main = NormalRect(task.window);
        const POINT reference = {main.left, main.top};
        auto place = [&](HWND window) {
            if (IsWindowHung(window)) return;
            WINDOWPLACEMENT placement = {sizeof(placement)};
            if (!GetWindowPlacement(window, &placement)) return;
            placement.rcNormalPosition = MovedRect(placement.rcNormalPosition, reference, area, flags.keepSize);
            placement.showCmd = SW_SHOWNOACTIVATE;
            placement.flags |= WPF_ASYNCWINDOWPLACEMENT;
            if (SetWindowPlacement(window, &placement)) return;
            // Some systems (Wine) place only their own process's windows: show the window
            // in its normal state and move it there instead.
            ShowWindowAsync(window, SW_SHOWNOACTIVATE);
            const RECT& r = placement.rcNormalPosition;
            SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                         SWP_NOZORDER | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS);
        };
        place(task.window);
        if (flags.activate) BringTaskWindowToFront(task.window);
        if (flags.maximise && (GetWindowLongW(task.window, GWL_STYLE) & WS_MAXIMIZEBOX))
            ShowWindowAsync(task.window, SW_MAXIMIZE);
        for (DWORD i = 0; i < task.windowCount && i < APPWINDOWENTRY::kMaxWindows; ++i)
            if (task.windows[i] && task.windows[i] != task.window) place(task.windows[i]);
    });
}

namespace {

ProgramIconLoader& IconLoader() {
    static ProgramIconLoader loader;
    return loader;
}

bool LoadProgramFileIcon(const CString& path, CGdipImgHelper* picture) {
    const ProgramIconLoader& loader = IconLoader();
    return loader ? loader(path, picture) : LoadFileIconImage(path, picture);
}

}  // namespace

void SetProgramIconLoader(ProgramIconLoader loader) { IconLoader() = std::move(loader); }

std::unique_ptr<CGdipImgHelper> LoadTaskIcon(CString programPath, HWND window) {
    auto picture = std::make_unique<CGdipImgHelper>();
    bool loaded = false;
    // One worker finds the window's program and loads its picture: a thread less.
    // The wait has no limit, so the work may use this frame's copies.
    RunOnWorker("a dispatching wait for the worker that loads a program's icon", [&] {
        CString path = programPath;
        if (path.IsEmpty() || GetPathKind(path) != kPathFile)
            path = window && IsWindow(window) ? GetWindowProgramPath(window) : CString();
        loaded = !path.IsEmpty() && LoadProgramFileIcon(path, picture.get());
    });
    if (!loaded || !picture->GetImage()) picture.reset();
    return picture;
}
