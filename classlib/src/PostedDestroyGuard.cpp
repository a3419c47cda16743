#include "PostedDestroyGuard.h"

#include <map>
#include <utility>

#include "classlib/Sync.h"

namespace {

// A thread by its id and start: an id is given again once its thread has ended.
using ThreadKey = std::pair<DWORD, ULONGLONG>;

struct ThreadGuard {
    ThreadKey thread;
    HHOOK hook = nullptr;
    int leases = 0;
};

// The guarded threads of the process. Never freed: a window may be let go while the
// process ends.
struct ThreadGuards {
    CCriticalSection lock;
    std::map<ThreadKey, ThreadGuard> threads;
};

ThreadGuards& Guards() {
    static ThreadGuards* guards = new ThreadGuards;
    return *guards;
}

// When the thread started; 0 when that cannot be read (it has ended).
ULONGLONG ThreadStart(DWORD threadId) {
    HANDLE thread = ::OpenThread(THREAD_QUERY_INFORMATION, FALSE, threadId);
    if (!thread) return 0;
    FILETIME created = {}, exited = {}, kernel = {}, user = {};
    const BOOL read = ::GetThreadTimes(thread, &created, &exited, &kernel, &user);
    ::CloseHandle(thread);
    return read ? (static_cast<ULONGLONG>(created.dwHighDateTime) << 32) | created.dwLowDateTime : 0;
}

LRESULT CALLBACK DropPostedDestroy(int code, WPARAM removal, LPARAM message) {
    MSG* msg = reinterpret_cast<MSG*>(message);
    // Also a notice only peeked at is neutralised: it stays so when taken later.
    if (code == HC_ACTION && msg && (msg->message == WM_DESTROY || msg->message == WM_NCDESTROY)) {
        msg->message = WM_NULL;
        msg->wParam = 0;
        msg->lParam = 0;
    }
    return ::CallNextHookEx(nullptr, code, removal, message);
}

}  // namespace

void* GuardAgainstPostedDestroy(HWND window) {
    DWORD processId = 0;
    const DWORD threadId = ::GetWindowThreadProcessId(window, &processId);
    if (!threadId || processId != ::GetCurrentProcessId()) return nullptr;
    const ThreadKey key(threadId, ThreadStart(threadId));
    CSingleLock lock(&Guards().lock, TRUE);
    ThreadGuard& guard = Guards().threads[key];
    if (!guard.hook) {
        guard.thread = key;
        guard.hook = ::SetWindowsHookExW(WH_GETMESSAGE, &DropPostedDestroy, nullptr, threadId);
        if (!guard.hook) {
            Guards().threads.erase(key);
            return nullptr;
        }
    }
    ++guard.leases;
    return &guard;
}

void ReleaseDestroyGuard(void* lease) {
    if (!lease) return;
    CSingleLock lock(&Guards().lock, TRUE);
    ThreadGuard* guard = static_cast<ThreadGuard*>(lease);
    if (--guard->leases > 0) return;
    // A thread that ended took its hook with it.
    if (ThreadStart(guard->thread.first) == guard->thread.second) ::UnhookWindowsHookEx(guard->hook);
    Guards().threads.erase(guard->thread);
}
