// A message-only window that records the device-interface broadcasts of the HID class, for
// tests that must know a plug or unplug has been told to the windows of this thread.
//
// A window gets the broadcasts told after it registered, and the windows registered for one
// broadcast are sent it one after the other, in the order they registered. Once this window
// has a broadcast, a window of the same thread registered before it has been sent it too,
// and a window registered later will not get it.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace devicesim {

class InterfaceBroadcasts {
public:
    InterfaceBroadcasts();
    ~InterfaceBroadcasts();
    InterfaceBroadcasts(const InterfaceBroadcasts&) = delete;
    InterfaceBroadcasts& operator=(const InterfaceBroadcasts&) = delete;

    // Pumps this thread's messages until `copies` broadcasts of this event
    // (DBT_DEVICEARRIVAL, DBT_DEVICEREMOVECOMPLETE) have named the path (compared without
    // regard to case); false when the time runs out first.
    bool WaitFor(WPARAM event, const std::wstring& path, DWORD timeoutMs, size_t copies = 1);
    size_t Count(WPARAM event, const std::wstring& path) const;
    const std::vector<std::pair<WPARAM, std::wstring>>& Seen() const { return m_seen; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND m_window = nullptr;
    HDEVNOTIFY m_notify = nullptr;
    std::vector<std::pair<WPARAM, std::wstring>> m_seen;
};

}  // namespace devicesim
