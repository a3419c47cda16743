// Waiting on the user-interface thread for a worker while the thread's messages keep
// being dispatched, so the interface stays live (timers, paints, touches).
#pragma once

#include <windows.h>

// Waits for the handle and dispatches every message meanwhile. A quit request that
// arrives during the wait ends the dispatching (from then on only messages sent by
// other threads are answered, so none of them waits on this one) and is posted again
// when the wait is over, so the main loop still ends the program. true when the
// handle was signalled, false when timeoutMs passed first. quitTaken, when given, tells
// whether a quit request arrived. Without a handle (null) the wait only dispatches for
// timeoutMs, and a quit request ends it at once: there is nothing left to wait for.
bool WaitDispatchingMessages(HANDLE handle, DWORD timeoutMs = INFINITE, bool* quitTaken = nullptr);

// Waits for the handle answering only the messages other threads send to this one
// (a worker that sends to this thread while it is waited for cannot block); posted
// messages stay queued. The wait's result: WAIT_OBJECT_0 or WAIT_ABANDONED_0 when the
// handle was signalled (or the mutex taken), WAIT_TIMEOUT, or WAIT_FAILED.
DWORD WaitAnsweringSentMessages(HANDLE handle, DWORD timeoutMs);

// Takes the mutex, dispatching every message meanwhile, for at most timeoutMs. A quit
// request ends the wait at once, the mutex not taken, and is posted again for the main
// loop (quitTaken, when given, tells whether one came). true when the mutex was taken,
// also from an owner that ended without letting it go.
bool TakeMutexDispatchingMessages(HANDLE mutex, DWORD timeoutMs, bool* quitTaken = nullptr);
