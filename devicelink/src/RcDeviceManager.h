// CRcDeviceManager: the one object behind the library's exports. It owns the opened
// device objects, chooses the active device, polls the devices on a periodic tick and
// turns what they report into notifications for one client, and routes every export
// to one device, the active device or a group of devices.
#pragma once

#include <windows.h>

#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "HWComBase.h"
#include "KelvoRcButtonNames.h"
#include "RcEnvironment.h"
#include "TouchPauseHold.h"
#include "classlib/Sync.h"

class CRcDeviceManager {
public:
    using RcPacket = std::array<BYTE, KELVORC_PACKET_SIZE>;
    // Touch notifications whose packets wait for the touch client; the oldest go first
    // when it has not taken more.
    static constexpr size_t kNotifiedTouchCapacity = 1024;

    // lastState: the last notified state, shared by every manager of the process.
    // notifiedTouchCapacity: how many touch notifications' packets wait at most (1 or
    // more).
    CRcDeviceManager(CRcDeviceSource& devices, CRcTimeSource& time, LONG& lastState,
                     size_t notifiedTouchCapacity = kNotifiedTouchCapacity);
    // Stops the poll (waiting for a cycle in progress) and deletes every device.
    ~CRcDeviceManager();
    CRcDeviceManager(const CRcDeviceManager&) = delete;
    CRcDeviceManager& operator=(const CRcDeviceManager&) = delete;

    static bool IsAcceptedClientKey(UINT key);

    // Opens every device family; 3 when a device opened (polling then runs), else
    // 0, 1, 2 or 4 (KELVORC_INIT_...), after which the manager is to be deleted.
    int Init(HWND window, UINT message, UINT clientKey, int irMode, KelvoRcIrCallback irParameter,
             int indexInWParam);
    int InitPlugin(KelvoRcNotifyCallback callback, UINT clientKey);

    // Runs fn(device) for the device of the index (-1, or an index at or beyond the
    // count: the active device) and gives its result; fallback when there is none.
    // The device is held for the call instead of locked: the poll goes on meanwhile
    // (a send never holds it up), and the list may change, but no device is deleted
    // while a call uses it. fn must not take the manager's lock (see m_lock).
    template <typename R, typename Fn>
    R WithDevice(int index, R fallback, Fn fn) {
        CHWComBase* device = HoldDevice(index);
        if (!device) return fallback;
        const DeviceHold hold(device);
        return fn(*device);
    }

    // The end of the library (KelvoRC_Uninit); retire deletes the manager.
    // - From a client callback, on the poll thread while the poll still uses the
    //   manager: retire is kept and run once the delivery has returned; true.
    // - Elsewhere the poll is stopped first. A cycle still running a second later (a
    //   client callback waiting for the very thread that ends the library, say) is
    //   not waited for any longer: it runs retire once it has returned, nothing more
    //   is delivered meanwhile, and the result is true; the caller touches nothing
    //   of the manager any more. Otherwise the result is false: no cycle runs or will,
    //   and the caller deletes the manager.
    bool RetireAfterDelivery(std::function<void()> retire);

    // --- what the exports do ---
    int IsInited();
    int GetOpenedCount() const;
    int GetPacket(BYTE* buffer, int length, int index);
    int GetDeletedPacket(BYTE* buffer, int length);
    int GetMoreStickPacket(BYTE* record);
    DWORD GetFirmwareVer(int index);
    int GetHWType();
    int GetDisplayType(int index);
    int GetDevicePath(int index, WCHAR* path);
    int CheckDriverVersion();
    void SetActiveDevice(const WCHAR* path);
    void SetDefaultIrHw(int index, DWORD firmwareWord);
    int UseOnlyOneDevice(const WCHAR* path);
    void RefreshOnDeviceChange(int changeCode);
    int SendData(const BYTE* report, int longReport, int index);
    int SendOledData(const BYTE* data, int index, int channel);
    int GetAtmegaFwVersion();
    void ChangeRC6(int on);
    void UseCustomIrData(int use, int flag);
    // The remote button's name from the button-name file of the system folder, read
    // on the first call.
    void GetRCBtnName(WCHAR* name, const BYTE* pattern);
    // The active device, or null: what index -1 names to WithDevice.
    CHWComBase* Active() const { return m_active; }

    // One poll cycle: what the periodic tick runs. The state machine runs under the
    // manager's lock; the notifications it made, and the IR callbacks of the devices,
    // are delivered after the lock is let go, in order and with their pauses, so a
    // client that reads its packet at once never waits for the poll, and a client
    // callback never runs under the lock. Gives when the reports the touch client's
    // poll took from the active device arrived (none for another client), which the
    // ticks' phase follows.
    std::vector<LONGLONG> PollCycle();
    // Whether the active device has a report queued (what a tick waiting for one asks).
    bool ReportWaiting();

    // --- state, for the exports and for tests ---
    int ActiveIndex() const { return m_activeIndex; }
    CHWComBase* DeviceAt(int position) const { return m_devices[static_cast<size_t>(position)]; }
    int Tick() const { return m_tick; }
    int IrMode() const { return m_irMode; }
    bool FastPoll() const { return m_fastPoll; }

private:
    // Releases a device held for one export call.
    class DeviceHold {
    public:
        explicit DeviceHold(CHWComBase* device) : m_device(device) {}
        ~DeviceHold() { --m_device->m_callsInProgress; }
        DeviceHold(const DeviceHold&) = delete;
        DeviceHold& operator=(const DeviceHold&) = delete;

    private:
        CHWComBase* m_device;
    };
    // One notification, a pause between two, or an IR callback, as the cycle made them.
    struct Outgoing {
        DWORD pauseMs;  // 0: a notification or an IR callback
        WPARAM wParam;  // the IR callback's code
        LPARAM lParam;  // the IR callback's value
        KelvoRcIrCallback irCallback;
        CHWComBase* touchDevice = nullptr;  // a touch notification's device, never read
        RcPacket touchPacket{};             // and its packet as the cycle saw it
    };
    // The packet of a touch notification that went out, for the client to take once
    // it comes to that notification (its number). The device is only compared, never
    // read: it may have gone since.
    struct NotifiedTouch {
        DWORD number;
        CHWComBase* device;
        RcPacket packet;
    };
    // A device opened without the lock, with the path it is to be listed with.
    struct Opened {
        std::unique_ptr<CHWComBase> device;
        CString path;
    };

    CHWComBase* HoldDevice(int index);
    // Holds every listed device for which keep(device) is true, in list order.
    template <typename Keep>
    std::vector<CHWComBase*> HoldDevices(Keep keep) {
        CSingleLock lock(&m_lock, TRUE);
        std::vector<CHWComBase*> held;
        for (CHWComBase* device : m_devices) {
            if (!keep(*device)) continue;
            ++device->m_callsInProgress;
            held.push_back(device);
        }
        return held;
    }
    // The clock's devices, held: the active one first, then the others with a display.
    std::vector<CHWComBase*> HoldClockTargets();
    // Deletes devices taken off the list once no export call uses them any more; never
    // called with the lock held.
    static void DeleteWhenUnused(const std::vector<CHWComBase*>& devices);
    int InitCommon(UINT clientKey, bool applyIrMode);
    // Takes every device off the list (the lock held); the caller deletes them.
    std::vector<CHWComBase*> UnlinkAll();
    int OpenFamilies();
    // A driver device (older receiver, pad receiver) opened into `opened`; the result
    // of its Open.
    int OpenDriverDevice(RcFamily family, std::vector<Opened>& opened);
    // The family's first matching interface, then one object for every further one;
    // interfaces in `known` only serve as the probe and are not taken. New paths are
    // added to `known`. The result of the first object's Open.
    int OpenHidFamily(RcFamily family, std::vector<CString>& known, std::vector<Opened>& opened);
    void ListDevice(CHWComBase* device, const CString& path);
    void RefreshOnArrival();
    // Takes the closed devices off the list (the lock held); the caller deletes them.
    std::vector<CHWComBase*> UnlinkClosedDevices();
    bool IsListed(const CString& path) const;
    bool HasKind(int kind) const;
    int FindPath(const WCHAR* path) const;
    void ApplyIrMode();
    void StartPollTimer();
    void StopPollTimer();
    // A device's IR callback: kept in the outbox when the poll made it, else kept
    // for the next cycle's delivery.
    void RelayIrCallback(KelvoRcIrCallback callback, int code, int value);

    // Device for an index: 0..count-1 a listed device, anything else the active one.
    CHWComBase* DeviceFor(int index) const;
    bool IsListedIndex(int index) const { return index >= 0 && index < Count(); }
    int Count() const { return static_cast<int>(m_devices.size()); }

    // --- the poll ---
    bool IsDue(CHWComBase* device) const;
    void PollDevice(CHWComBase* device, int index);
    void ProcessDevice(bool late, int index);
    // touchPacket: a touch notification's own 8-byte packet; null for the device's
    // current one.
    void Notify(int code, int index, LPARAM lParam = 0, const BYTE* touchPacket = nullptr);
    // The touch client's pause within a touch (CTouchPauseHold): false when the
    // notification is held back; the polls held back that are to be told go first.
    bool TellsNow(int code, int index);
    WPARAM WParamOf(int code, int index) const;
    void Post(WPARAM wParam, LPARAM lParam);
    // A touch notification of the touch client, numbered in lParam, with its packet
    // (the device's current one when null), which the client takes with that number
    // (KELVORC_NOTIFIED_TOUCH_LENGTH).
    void PostTouch(WPARAM wParam, CHWComBase* device, const BYTE* packet);
    // The client of the touch key: besides the fast poll, it hears of every touch
    // sample a poll finds queued, and its touch notifications keep their packets.
    bool IsTouchClient() const { return m_fastPoll; }
    // The status filter: touches of a product that needs the touch key reach the
    // client only with it.
    bool TouchesHeldBack(const CHWComBase* device) const;
    // Copies the packet kept for the touch notification whose number the buffer's
    // first four bytes hold, when it was the device's (index as for DeviceFor), else
    // the device's current packet.
    void TakeNotifiedTouchPacket(BYTE* buffer, int index);
    // A pause of the state machine between two notifications.
    void Pause(DWORD ms);
    void DeliverNotifications();
    void Deliver(const Outgoing& out);

    CRcDeviceSource& m_source;
    CRcTimeSource& m_time;
    LONG& m_state;

    KelvoRcNotifyCallback m_callback = nullptr;
    HWND m_window = nullptr;
    UINT m_message = 0;
    bool m_timerRunning = false;
    int m_tick = 0;
    std::vector<CHWComBase*> m_devices;
    CHWComBase* m_active = nullptr;
    int m_activeIndex = 0;
    // The locks of the library, and the one order they are taken in: a thread that
    // holds one takes only locks further down the list.
    //   1. m_lock, the manager's: the list, the active device, the poll's state.
    //   2. The device's custom IR transfer lock, then its IR learning lock (CHWComHid2),
    //      then its custom IR manager's lock, then that object's timer lock
    //      (CMmTimerObj).
    //   3. The device's HID list: its entries lock, then its write lock
    //      (CHidDeviceList).
    //   4. A HID reader's callback lock, then the device's input queue lock.
    //   5. m_irLateLock and m_notifiedLock, the last (never one with the other).
    // Two waits act as locks and keep the order too. A device hold (WithDevice) is
    // waited for by a deletion: holds are taken only under m_lock and let go without
    // it, no holder takes m_lock, and devices are taken off the list under m_lock but
    // deleted after it is let go. The poll thread is waited for (StopPollTimer) only
    // without m_lock, and a HID reader thread only by a holder of locks 1 to 3.
    mutable CCriticalSection m_lock;
    LPARAM m_callbackUser = 0;
    int m_irMode = 0;
    KelvoRcIrCallback m_irParameter = nullptr;
    int m_indexInWParam = 0;
    std::atomic<int> m_busy{0};
    bool m_fastPoll = false;
    std::unique_ptr<CKelvoRC> m_buttonNames;
    std::vector<Outgoing> m_outbox;            // of the cycle in progress
    CTouchPauseHold m_touchPause;              // the poll's, under m_lock
    std::atomic<DWORD> m_pollingThread{0};     // while a cycle holds the lock
    std::atomic<DWORD> m_deliveringThread{0};  // while notifications are delivered
    std::function<void()> m_retire;            // see RetireAfterDelivery
    std::atomic<bool> m_retiring{false};       // ended from another thread during a cycle
    // IR callbacks made outside a cycle (the release timer's), for the next delivery.
    CCriticalSection m_irLateLock;
    std::vector<Outgoing> m_irLate;
    // Packets of the touch client's touch notifications that went out, oldest first,
    // until the client takes them; made by the delivering thread, taken on the
    // client's.
    CCriticalSection m_notifiedLock;
    std::deque<NotifiedTouch> m_notified;
    const size_t m_notifiedCapacity;
};
