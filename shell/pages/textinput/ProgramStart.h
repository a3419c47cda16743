// CProgramStart: a program started, and its main window looked for, on a worker, so
// that the thread that asked goes on answering its windows while the program gets
// ready (which may take seconds). The worker posts a message to the asking window
// when it is done; that thread then takes the window found. A start given up before
// the worker is done hands the window it finds later to its abandon action (which
// closes the program), so no program it started is left behind unowned.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "classlib/String.h"
#include "classlib/Sync.h"

// Runs work on a worker of its own, then posts message to notify; the work must own
// everything it uses. Without a thread to be had the work is done here, and the
// message posted all the same.
void RunOnWorkerThenPost(std::function<void()> work, HWND notify, UINT message);

class CProgramStart {
public:
    using AbandonAction = std::function<void(HWND)>;
    // Starts programPath with parameters on a worker (StartProcessAndFindWindow); once it
    // is done, message is posted to notify. Without a thread to be had the work is done
    // here and the message posted all the same.
    static std::shared_ptr<CProgramStart> Begin(const CString& programPath, const CString& parameters, HWND notify,
                                                UINT message, AbandonAction abandoned);

    // Whether the worker is done (the window, if any, may be taken).
    bool Done() const;
    // The window found (null: the program did not start or showed no window in time).
    // Only once Done; the start is over after it and abandons nothing.
    HWND TakeWindow();
    // Gives the start up: a window found, now or later, goes to the abandon action.
    void Abandon();
    // The worker's report of what it found.
    void Finish(HWND window);

    CProgramStart(const CProgramStart&) = delete;
    CProgramStart& operator=(const CProgramStart&) = delete;

private:
    explicit CProgramStart(AbandonAction abandoned) : m_abandoned(std::move(abandoned)) {}

    mutable CCriticalSection m_lock;
    bool m_done = false;
    bool m_given = false;  // taken or abandoned
    HWND m_window = nullptr;
    AbandonAction m_abandoned;
};
