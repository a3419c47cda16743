/*
 * Records the client codes that reach a test window and pumps the calling thread's messages so
 * that posted codes can arrive. WindowProc appends each code to received, and the queries filter
 * that list in arrival order. Handlers run inside the dispatch, so they may start further library
 * calls before the pump checks its condition again.
 */
#include "TestClient.h"

std::vector<UINT> CTestClient::Codes() const {
    std::vector<UINT> codes;
    for (const ClientCode& c : received) codes.push_back(c.code);
    return codes;
}

size_t CTestClient::CountOf(UINT code) const {
    size_t n = 0;
    for (const ClientCode& c : received) n += c.code == code;
    return n;
}

std::vector<ClientCode> CTestClient::Touches() const {
    std::vector<ClientCode> touches;
    for (const ClientCode& c : received)
        if (IsTouch(c.code)) touches.push_back(c);
    return touches;
}

LRESULT CTestClient::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != m_message) return CWnd::WindowProc(message, wParam, lParam);
    ClientCode c{static_cast<UINT>(wParam), static_cast<uint32_t>(lParam), {}, {}};
    if (IsTouch(c.code)) {
        // The full-width lParam is needed for the pointer. The copied motion pointer still leads
        // to the sender's memory, so tests must read record instead.
        c.event = *reinterpret_cast<const PMR_TOUCH_EVENT*>(lParam);
        c.record = *c.event.motion;
    }
    received.push_back(c);
    if (IsTouch(c.code) && duringTouch) duringTouch(c.code);
    if (!IsTouch(c.code) && onCode) onCode(c.code, c.lParam);
    return 0;
}

HWND FindOwnMessageWindow(LPCWSTR title) {
    for (HWND window = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, title); window;
         window = FindWindowExW(HWND_MESSAGE, window, nullptr, title)) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process == GetCurrentProcessId()) return window;
    }
    return nullptr;
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        if (done()) return true;
        // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(1);
    }
}

void PumpFor(DWORD ms) { PumpUntil([] { return false; }, ms); }
