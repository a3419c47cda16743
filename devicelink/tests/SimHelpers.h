// What the device link library's tests with simulated devices share: plugging,
// pumping this thread's messages while waiting, and a client window.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devicesim/DeviceKinds.h"
#include "devicesim/DeviceSim.h"

namespace simhelp {

using devicesim::Bytes;
using devicesim::SimDevice;

const DWORD kWaitMs = 5000;

inline std::unique_ptr<SimDevice> Plug(const devicesim::HidIdentity& identity) {
    std::string error;
    auto device = SimDevice::Plug(identity, &error);
    EXPECT_TRUE(device) << error;
    return device;
}

// Dispatches this thread's messages (device broadcasts reach windows made on it)
// until the condition holds or the deadline passes.
inline bool PumpUntil(const std::function<bool()>& condition, DWORD deadlineMs = kWaitMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (condition()) return true;
        if (GetTickCount() - start > deadlineMs) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// Pumps messages for a while: for broadcasts that must not change anything.
inline void PumpFor(DWORD ms) {
    PumpUntil([] { return false; }, ms);
}

}  // namespace simhelp

namespace simhelp {

// The client of the library: a message-only window on this thread that records the
// link messages it receives, with the time each was dispatched.
class ClientWindow {
public:
    static const UINT kLinkMessage = 0x80E1;
    struct Message {
        WPARAM wParam;
        LPARAM lParam;
    };

    ClientWindow() {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = &ClientWindow::Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"DeviceLinkTestClient";
        RegisterClassW(&wc);
        m_hwnd = CreateWindowExW(0, wc.lpszClassName, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, this);
        SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~ClientWindow() { DestroyWindow(m_hwnd); }
    HWND Hwnd() const { return m_hwnd; }

    std::vector<Message> messages;
    // Called for every link message as it is dispatched.
    std::function<void(const Message&)> onMessage;

    // Pumps until a message with this wParam arrives after the first `from` messages;
    // its position, or -1.
    int WaitFor(WPARAM wParam, size_t from = 0, DWORD deadlineMs = kWaitMs) {
        int found = -1;
        PumpUntil(
            [&] {
                for (size_t i = from; i < messages.size(); ++i)
                    if (messages[i].wParam == wParam) {
                        found = static_cast<int>(i);
                        return true;
                    }
                return false;
            },
            deadlineMs);
        return found;
    }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<ClientWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (self && message == kLinkMessage) {
            self->messages.push_back({wParam, lParam});
            if (self->onMessage) self->onMessage(self->messages.back());
            return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    HWND m_hwnd = nullptr;
};

}  // namespace simhelp
