#include "PostedMessageGuard.h"

namespace {
// The guard of this thread; hooks have no context argument.
thread_local CPostedMessageGuard* t_guard = nullptr;
}  // namespace

bool CPostedMessageGuard::Install(HWND window, Filter filter) {
    Remove();
    if (!window || !filter || t_guard) return false;
    m_hWindow = window;
    m_filter = filter;
    t_guard = this;
    m_hHook = ::SetWindowsHookExW(WH_GETMESSAGE, &CPostedMessageGuard::OnGetMessage, nullptr, ::GetCurrentThreadId());
    if (!m_hHook) t_guard = nullptr;
    return m_hHook != nullptr;
}

void CPostedMessageGuard::Remove() {
    if (m_hHook) ::UnhookWindowsHookEx(m_hHook);
    m_hHook = nullptr;
    if (t_guard == this) t_guard = nullptr;
}

LRESULT CALLBACK CPostedMessageGuard::OnGetMessage(int code, WPARAM removal, LPARAM message) {
    CPostedMessageGuard* guard = t_guard;
    MSG* msg = reinterpret_cast<MSG*>(message);
    // Also a message only peeked at is neutralised: it stays so when taken later.
    if (code == HC_ACTION && guard && msg && msg->hwnd == guard->m_hWindow &&
        guard->m_filter(msg->message, msg->wParam, msg->lParam)) {
        msg->message = WM_NULL;
        msg->wParam = 0;
        msg->lParam = 0;
        if (removal == PM_REMOVE) ++guard->m_nDropped;
    }
    return ::CallNextHookEx(guard ? guard->m_hHook : nullptr, code, removal, message);
}
