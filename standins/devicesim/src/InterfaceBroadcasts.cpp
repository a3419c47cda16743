/*
 * Collects the device interface broadcasts for HID devices and lets a caller wait for one. The
 * constructor makes a message-only window and registers it; WindowProc appends each interface
 * event with its path to m_seen, and Count searches that list. Messages are pumped only inside
 * WaitFor, which has to run on the thread that made the object, since a window's messages go to
 * its creating thread.
 */
#include "devicesim/InterfaceBroadcasts.h"

#include <dbt.h>

extern "C" {
#include <hidsdi.h>
}

namespace devicesim {

InterfaceBroadcasts::InterfaceBroadcasts() {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"SimTestBroadcasts";
    RegisterClassW(&windowClass);
    m_window = CreateWindowW(windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                             windowClass.hInstance, nullptr);
    // WindowProc also runs during CreateWindowW, before this pointer is stored, hence its null
    // check on self.
    SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    DEV_BROADCAST_DEVICEINTERFACE_W filter = {};
    filter.dbcc_size = sizeof(filter);
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    HidD_GetHidGuid(&filter.dbcc_classguid);
    m_notify = RegisterDeviceNotificationW(m_window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
}

InterfaceBroadcasts::~InterfaceBroadcasts() {
    if (m_notify) UnregisterDeviceNotification(m_notify);
    if (m_window) DestroyWindow(m_window);
}

LRESULT CALLBACK InterfaceBroadcasts::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<InterfaceBroadcasts*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_DEVICECHANGE && self && lParam) {
        const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
        if (header->dbch_devicetype == DBT_DEVTYP_DEVICEINTERFACE) {
            const auto* broadcast = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(header);
            self->m_seen.emplace_back(wParam, broadcast->dbcc_name);
        }
        return TRUE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

size_t InterfaceBroadcasts::Count(WPARAM event, const std::wstring& path) const {
    size_t count = 0;
    for (const auto& seen : m_seen)
        if (seen.first == event && _wcsicmp(seen.second.c_str(), path.c_str()) == 0) ++count;
    return count;
}

bool InterfaceBroadcasts::WaitFor(WPARAM event, const std::wstring& path, DWORD timeoutMs, size_t copies) {
    const DWORD start = GetTickCount();
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        // Broadcasts are kept, so one that came before the call counts too.
        if (Count(event, path) >= copies) return true;
        // The unsigned difference stays right when GetTickCount wraps round to zero.
        if (GetTickCount() - start > timeoutMs) return false;
        // Wakes on a new message, or after 20 ms to look at the timeout again.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

}  // namespace devicesim
