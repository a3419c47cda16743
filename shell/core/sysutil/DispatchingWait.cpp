/*
 * Lets a thread wait for a handle while it still serves its messages. Each wait loops over the
 * same steps: work out the time left, sleep until the handle or a message wakes it, serve the
 * messages, and sleep again. Handlers run inside the two dispatching waits, so the caller's state
 * can change before they return. A WM_QUIT they take from the queue is held back and posted again
 * at the end.
 */
#include "sysutil/DispatchingWait.h"

#include "classlib/HandlingWatch.h"

namespace {

// Dispatches what is queued; true when a quit request was taken (its code in *exitCode).
bool DispatchQueued(int* exitCode) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // The rest of the queue stays undispatched once the quit request is found.
        if (msg.message == WM_QUIT) {
            *exitCode = static_cast<int>(msg.wParam);
            return true;
        }
        CHandlingScope handling(msg, "a dispatching wait");
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return false;
}

// Answers the messages other threads sent; posted ones stay queued.
void AnswerSentMessages() {
    MSG msg;
    // PeekMessage runs the handlers of sent messages inside the call itself, so its result and msg
    // are not needed.
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
}

}  // namespace

bool WaitDispatchingMessages(HANDLE handle, DWORD timeoutMs, bool* quitTaken) {
    bool quitting = false;
    int exitCode = 0;
    // Without a handle the count is 0, and the result for a message is then WAIT_OBJECT_0 itself.
    // That is why the test for the signalled handle below also asks whether there is one.
    const DWORD count = handle ? 1 : 0;
    const DWORD start = GetTickCount();
    bool signalled = false;
    for (;;) {
        DWORD wait = INFINITE;
        if (timeoutMs != INFINITE) {
            // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to
            // 0x10 gives 32 ms.
            const DWORD elapsed = GetTickCount() - start;
            if (elapsed >= timeoutMs) {
                // A handler may have run past the deadline while the handle became signalled, so
                // it gets a last look without waiting.
                signalled = handle && WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
                break;
            }
            wait = timeoutMs - elapsed;
        }
        const DWORD result = MsgWaitForMultipleObjects(count, handle ? &handle : nullptr, FALSE, wait,
                                                       quitting ? QS_SENDMESSAGE : QS_ALLINPUT);
        if (handle && result == WAIT_OBJECT_0) {
            signalled = true;
            break;
        }
        if (result != WAIT_OBJECT_0 + count) break;  // time-out, or a handle that cannot be waited on
        if (quitting) AnswerSentMessages();
        else quitting = DispatchQueued(&exitCode);
        if (quitting && !handle) break;
    }
    // Dispatching took the request off the queue; without this the main loop would not see it.
    if (quitting) PostQuitMessage(exitCode);
    if (quitTaken) *quitTaken = quitting;
    return signalled;
}

DWORD WaitAnsweringSentMessages(HANDLE handle, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        DWORD wait = INFINITE;
        if (timeoutMs != INFINITE) {
            const DWORD elapsed = GetTickCount() - start;
            // A handle already signalled counts even when the time is up (or was 0).
            if (elapsed >= timeoutMs) return WaitForSingleObject(handle, 0);
            wait = timeoutMs - elapsed;
        }
        const DWORD result = MsgWaitForMultipleObjects(1, &handle, FALSE, wait, QS_SENDMESSAGE);
        // WAIT_OBJECT_0 + 1 means a sent message is waiting; every other result ends the wait and
        // goes to the caller unchanged.
        if (result != WAIT_OBJECT_0 + 1) return result;
        AnswerSentMessages();
    }
}

bool TakeMutexDispatchingMessages(HANDLE mutex, DWORD timeoutMs, bool* quitTaken) {
    bool quitting = false;
    int exitCode = 0;
    bool taken = false;
    const DWORD start = GetTickCount();
    for (;;) {
        DWORD wait = INFINITE;
        if (timeoutMs != INFINITE) {
            const DWORD elapsed = GetTickCount() - start;
            if (elapsed >= timeoutMs) {
                const DWORD last = WaitForSingleObject(mutex, 0);
                // An abandoned mutex is owned by this thread like any other, so the caller has to
                // release it in both cases.
                taken = last == WAIT_OBJECT_0 || last == WAIT_ABANDONED;
                break;
            }
            wait = timeoutMs - elapsed;
        }
        const DWORD result = MsgWaitForMultipleObjects(1, &mutex, FALSE, wait, QS_ALLINPUT);
        if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED_0) {
            taken = true;
            break;
        }
        if (result != WAIT_OBJECT_0 + 1) break;  // time-out, or a handle that cannot be waited on
        // Unlike a wait for a worker's handle, this one gives up on a quit request instead of
        // waiting on.
        if (DispatchQueued(&exitCode)) {
            quitting = true;
            break;
        }
    }
    if (quitting) PostQuitMessage(exitCode);
    if (quitTaken) *quitTaken = quitting;
    return taken;
}
