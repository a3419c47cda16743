// CDevNotifyHelper: device-interface notifications for one window, and the sorting
// of each WM_DEVICECHANGE into what it means for the touch library.
//
// Windows announces the USB functions of one monitor (hub, display adapter, touch
// controller, audio) as a burst of separate events, some of them spurious: for the
// touch controllers whose product id encodes family and class, a HID arrival counts
// only after the USB device itself has come and gone; per device path the helper
// keeps the events it has seen (a record), and an undecided path expires after a
// while, which the owner hears through the expiry callback.
//
// Runs on the thread that owns the window.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

#include "classlib/String.h"

// What a device-change broadcast means.
enum DeviceChangeResult {
    DNHKELVO_IGNORE_IT = 0,               // not relevant, or spurious
    DNHKELVO_TOUCH_ARRIVAL = 100,         // a touch controller (HID) of the maker
    DNHKELVO_USB_ARRIVAL = 101,           // any other USB device
    DNHKELVO_MAKER_USB_ARRIVAL = 102,     // another USB device of the maker
    DNHKELVO_TOUCH_REMOVAL = 200,
    DNHKELVO_USB_REMOVAL = 201,
    DNHKELVO_MAKER_USB_REMOVAL = 202,
    DNHKELVO_AUDIO_ARRIVAL = 300,         // the monitor's audio function
    DNHKELVO_AUDIO_REMOVAL = 301,
    DNHKELVO_ADAPTER_ARRIVAL = 302,       // a DisplayLink display adapter
    DNHKELVO_ADAPTER_REMOVAL = 303,
};

// The events seen for one HID device path.
struct CDevicePathRecord {
    CString key;  // the path as PathKeyOf gives it
    int m_nDummyArrivalCnt = 0;     // HID arrivals counted while undecided
    int m_nDummyRemovalCnt = 0;     // HID removals counted
    int m_nDummyArrivalCntUsb = 0;  // USB-device arrivals counted for this HID path
    int m_nDummyRemovalCntUsb = 0;  // USB-device removals counted for this HID path
    int armed = 0;                  // 1 while the expiry countdown runs
    int countdown = 50;             // ticks left; 150 when armed

    void ZeroCounts() { m_nDummyArrivalCnt = m_nDummyRemovalCnt = m_nDummyArrivalCntUsb = m_nDummyRemovalCntUsb = 0; }
};

class CDevNotifyHelper {
public:
    // Reads a string value under HKEY_LOCAL_MACHINE (value name, sub key).
    using RegistryReader = CString (*)(LPCWSTR valueName, LPCWSTR subKey);

    static constexpr int kExpiryTicks = 150;
    // Beyond this many records, the oldest that is not counting down makes room
    // for a new one.
    static constexpr size_t kMaxRecords = 256;

    explicit CDevNotifyHelper(RegistryReader readRegistry);
    ~CDevNotifyHelper();
    CDevNotifyHelper(const CDevNotifyHelper&) = delete;
    CDevNotifyHelper& operator=(const CDevNotifyHelper&) = delete;

    // Drops every registration and record, then registers the window for HID, USB
    // device and audio interface notifications. A class that fails stays unwatched.
    void Register(HWND window);
    // Drops every registration and record.
    void Clear();
    int GetRegistrationCount() const { return static_cast<int>(m_registrations.size()); }

    // Called when an undecided path expires.
    void SetExpiryCallback(std::function<void()> callback) { m_onExpiry = std::move(callback); }

    // What the WM_DEVICECHANGE (event, header) means; a DeviceChangeResult.
    int ParseDeviceChangeNotification(WPARAM event, LPARAM header);

    // The 200 ms tick: counts down armed records and expires them.
    void OnTick();

    // The record of a path (by its key), or null.
    const CDevicePathRecord* FindRecord(const CString& key) const;
    size_t GetRecordCount() const { return m_records.size(); }

private:
    struct Registration {
        HDEVNOTIFY handle;
        GUID interfaceClass;
    };

    int ClassifyHid(bool arrival, bool parsed, USHORT vendorId, USHORT productId, int interfaceNumber,
                    const CString& path);
    int ClassifyMakerUsbDevice(bool arrival, USHORT productId, int interfaceNumber, const CString& path);
    int ClassifyEncodedTouchController(bool arrival, const CString& key);
    void CountUsbEventForHidPath(bool arrival, USHORT productId, const CString& usbPath);
    CDevicePathRecord* Find(const CString& key);
    CDevicePathRecord& FindOrAdd(const CString& key);

    RegistryReader m_readRegistry;
    std::vector<Registration> m_registrations;
    std::vector<CDevicePathRecord> m_records;
    std::function<void()> m_onExpiry;
};
