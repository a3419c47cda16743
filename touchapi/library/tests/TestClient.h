// The client side of the touch library in tests: a window that keeps every client
// code it receives (with copies of the touch event block and its motion record,
// which are valid only during the send), and a message pump that waits for a
// condition.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "classlib/Window.h"
#include "touchapi/PmrTouchTypes.h"

struct ClientCode {
    UINT code;
    uint32_t lParam;
    PMR_TOUCH_EVENT event;     // touch codes only
    PMR_MOTION_RECORD record;  // touch codes only
};

class CTestClient final : public CWnd {
public:
    explicit CTestClient(UINT message) : m_message(message) {}

    UINT Message() const { return m_message; }
    std::vector<ClientCode> received;
    // Runs inside the send of each touch code, after it was kept.
    std::function<void(UINT code)> duringTouch;
    // Runs for every other code, after it was kept.
    std::function<void(UINT code, uint32_t lParam)> onCode;

    std::vector<UINT> Codes() const;
    size_t CountOf(UINT code) const;
    std::vector<ClientCode> Touches() const;
    static bool IsTouch(UINT code) { return code >= PMRNOTI_TOUCH_START && code <= PMRNOTI_TOUCH_MOVE; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    UINT m_message;
};

// This process's message-only window with that title, or null. Tests run side by
// side, and other processes' windows are seen too.
HWND FindOwnMessageWindow(LPCWSTR title);

// Dispatches this thread's messages until done() or the time-out; false on time-out.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 10000);
void PumpFor(DWORD ms);
