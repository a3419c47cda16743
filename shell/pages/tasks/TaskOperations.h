// The blocking shell operations of the task and quick-launch entries: listing the
// running tasks, finding or starting a program, closing a task, moving a task to a
// screen area and loading an icon. Each runs on a short-lived worker thread while the
// user-interface thread keeps dispatching its messages, so a hung program cannot
// freeze the touch interface.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "classlib/String.h"
#include "winlist/AppWindowList.h"

class CGdipImgHelper;

// Runs work on a new thread; the caller waits for it and dispatches every message
// meanwhile (a quit request is kept for the main loop). Those messages may free the
// caller's object: an object that waits must hold itself. waitingFor names the wait
// where a slow one is told (a static text).
void RunOnWorker(const char* waitingFor, const std::function<void()>& work);
// The same, waiting at most timeoutMs: true when the work ended in time. When the wait
// gives up, the worker goes on alone, so the work must own everything it uses (copies,
// not references to the caller's frame).
bool RunOnWorkerFor(const char* waitingFor, DWORD timeoutMs, std::function<void()> work);

// The running tasks of the input desktop (listed on a worker).
std::vector<APPWINDOWENTRY> EnumerateTasks();

// While one lives on the thread, the running tasks are listed once: opening a bar whose
// groups each list them (the tasks by screen) waits for one listing, not one a group.
class CTaskListedOnce {
public:
    CTaskListedOnce();
    ~CTaskListedOnce();
    CTaskListedOnce(const CTaskListedOnce&) = delete;
    CTaskListedOnce& operator=(const CTaskListedOnce&) = delete;

    // The tasks, listed at the first call.
    const std::vector<APPWINDOWENTRY>& Tasks();

private:
    CTaskListedOnce* m_pOuter;
    bool m_bListed = false;
    std::vector<APPWINDOWENTRY> m_tasks;
};

// The point by which a task counts as on an area: the horizontal centre and the
// top edge + 24 of its normal-position rectangle (the main window's, or the first
// non-empty one among its windows).
POINT TaskPlacementPoint(const APPWINDOWENTRY& task);
// The same from the rectangles alone (for tests).
POINT PlacementPointOf(const RECT& normalPosition);
bool IsTaskOnArea(const APPWINDOWENTRY& task, const RECT& area);

// True when the window does not answer: IsHungAppWindow where the system has it,
// else WM_NULL with a 250 ms limit.
bool IsWindowHung(HWND window);
// Brings a window to the front, even from a program that is not in the foreground;
// false when the window is gone or hung.
bool BringTaskWindowToFront(HWND window);

// Finds the running task of the program, or starts it and waits for it (polls + 1
// looks, 1 s apart). A document is opened with its program; when the document
// showed a window of a new process, there is no task to give (false, *found empty).
bool FindOrStartProgram(const CString& path, int polls, APPWINDOWENTRY* found);

// How long closing a task waits: a pause after bringing the window to the front,
// then checks for the window being gone (about 5 seconds in all).
struct CloseTiming {
    DWORD delayMs = 500;
    int checks = 51;
    DWORD checkMs = 100;
};
enum class CloseOutcome { closed, stillOpen, hung };
// Brings the task's window to the front, posts WM_CLOSE and waits for it to go: the
// window went, still answers (it may be asking its user to save), or does not answer.
// A touch waits on this: the window is only asked, never waited for, and the wait ends
// a little after the timing's checks whatever the worker does (the window is then
// judged as it stands).
CloseOutcome AskTaskToClose(HWND mainWindow, const CloseTiming& timing = CloseTiming());
// Ends the process of a window that still does not answer and still belongs to it.
bool EndTaskProcess(HWND mainWindow, DWORD processId);
// Asks the task's window to close. Only a window that stops answering has its
// process ended, and only when confirmEnd (asked on this thread) says so. True when
// the window went or the process was ended.
bool CloseTask(HWND mainWindow, DWORD processId, const std::function<bool()>& confirmEnd,
               const CloseTiming& timing = CloseTiming());

struct TaskMoveFlags {
    bool keepSize = true;
    bool maximise = false;
    bool activate = false;
};
// Moves the task's windows onto the area, keeping their offsets from the task's
// top-left corner. The windows are another program's: they are asked to move, not
// waited for, and a window that does not answer is left where it is. A touch may wait
// on this (a drop): it waits at most kTaskMoveWaitMs, whatever the program does.
void MoveTaskToArea(const APPWINDOWENTRY& task, const RECT& area, TaskMoveFlags flags);
constexpr DWORD kTaskMoveWaitMs = 5000;
// The new normal-position rectangle of a window of the task.
RECT MovedRect(const RECT& window, POINT reference, const RECT& area, bool keepSize);

// The picture of a task's program, loaded on one worker: the program file when it is
// one, else the program of the task's window. The worker works on copies and a
// picture of its own, so what the dispatching wait lets happen meanwhile (the entry
// that asked changing its program, or going) touches nothing it uses. Null when there
// is no picture.
std::unique_ptr<CGdipImgHelper> LoadTaskIcon(CString programPath, HWND window);

// What the worker loads a program file's picture with: the shell's icons, unless a
// test puts its own (null puts the shell's back).
using ProgramIconLoader = std::function<bool(const CString& path, CGdipImgHelper* picture)>;
void SetProgramIconLoader(ProgramIconLoader loader);
