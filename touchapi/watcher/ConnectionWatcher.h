// CConnectionWatcher: notices touch monitors being plugged in or out and asks the
// touch library to refresh its devices.
//
// Device-change events arm a settle countdown on the library's 200 ms tick (a burst
// of events from one monitor then leads to one scan); when it runs out, a worker
// thread at idle priority lists the present HID devices, keeps the touch controllers
// and display adapters, counts the touch devices per type and posts
// PMR_CONNECTION_CHANGED (100, 1) to the library's window, which refreshes at its
// next tick and reads the device list and counts from here.
//
// Everything but the scan runs on the library's thread. A scan thread is never
// killed: stopping waits for it a while, and one that is still busy then finishes
// on its own with its results thrown away, keeping the library's code loaded until
// it has ended.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "registry/RegistryHelpers.h"
#include "usbtree/HidHelper.h"
#include "watcher/DevNotifyHelper.h"
#include "watcher/WatchedDevices.h"

// The watcher's message to the library window: wParam 100, lParam 0 = refresh now,
// 1 = refresh at the next tick.
constexpr UINT PMR_CONNECTION_CHANGED = 0x80E0;
constexpr WPARAM PMR_CONNECTION_CHANGED_CODE = 100;

class CConnectionWatcher {
public:
    // Lists the present HID devices; false when the list could not be read. It runs
    // on the scan thread and should give up soon after stop is raised.
    using HidLister = std::function<bool(std::vector<CHidDeviceEntry>& devices, const std::atomic<bool>& stop)>;
    static HidLister SystemHidLister();

    // Settle ticks after a touch controller arrived, a display adapter arrived, and
    // after a removal.
    static constexpr int kSettleAfterTouchArrival = 15;
    static constexpr int kSettleAfterAdapterArrival = 125;
    static constexpr int kSettleAfterRemoval = 5;
    // How long stopping waits for a busy scan thread before leaving it to finish alone.
    static constexpr DWORD kStopWaitMs = 10000;

    explicit CConnectionWatcher(HidLister listHidDevices = SystemHidLister(),
                                CDevNotifyHelper::RegistryReader readRegistry = &ReadRegString);
    ~CConnectionWatcher();
    CConnectionWatcher(const CConnectionWatcher&) = delete;
    CConnectionWatcher& operator=(const CConnectionWatcher&) = delete;

    // Registers window for device notifications and lists the devices now, on this
    // thread; when any touch device is usable, sends PMR_CONNECTION_CHANGED (100, 0)
    // so that the first refresh runs at once.
    void Bind(HWND window);
    // The window's WM_DEVICECHANGE.
    void OnDeviceChange(WPARAM event, LPARAM header);
    // The library's 200 ms tick.
    void OnTick();
    // Ends watching: no more scans or messages; the device list is dropped.
    void Stop();

    // The last scan's devices and counts (those of the scan that found a change).
    std::vector<CWatchedDevice> GetDevices() const;
    TouchDeviceCounts GetCounts() const;

    bool IsSettling() const { return m_armed != 0; }
    int GetSettleTicksLeft() const { return m_armed ? m_countdown : 0; }
    bool IsScanning() const;

    const CDevNotifyHelper& GetNotifications() const { return m_notifications; }

private:
    struct Results;
    struct ScanJob;
    struct ScanStart;
    static DWORD WINAPI ScanThreadMain(LPVOID start);
    static void RunScan(ScanJob& job);

    void ArmSettle(int ticks);
    void StartScanThread();
    void StopScanThread();

    HWND m_window = nullptr;
    UINT m_message = PMR_CONNECTION_CHANGED;
    CDevNotifyHelper m_notifications;
    HidLister m_listHidDevices;
    std::shared_ptr<Results> m_results;  // shared with the scan threads
    std::shared_ptr<ScanJob> m_scan;     // the running scan, if any
    HANDLE m_scanThread = nullptr;
    int m_armed = 0;
    int m_countdown = 0;
    bool m_stopped = false;
};
