/*
 * Turns device-change broadcasts into DNHKELVO codes and holds back touch controller arrivals that
 * are still undecided. The broadcast is split into interface class and path, the ids are read from
 * the path, and the class picks the rules. For encoded product ids, events of the USB device are
 * counted in a record under the path key of its HID interface, and the HID event then reads those
 * counts. An undecided arrival arms a countdown, which OnTick lowers and ends with the expiry
 * callback. The records have no lock, so all calls belong on one thread.
 */
#include "watcher/DevNotifyHelper.h"

#include <dbt.h>

#include <cstddef>

#include "devicelink/KelvoRcIds.h"
#include "usbtree/DeviceTypes.h"
#include "watcher/DevicePath.h"

namespace {

constexpr GUID kHidInterface = {0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};
constexpr GUID kUsbDeviceInterface = {0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};
constexpr GUID kAudioInterface = {0x65E8773D, 0x8F56, 0x11D0, {0xA3, 0xB9, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};

constexpr USHORT kAudioVendorId = 0x1852;
constexpr USHORT kAudioProductId = 0x7022;
constexpr int kAudioInterfaceNumber = 1;

// Paths longer than this are no device path; a broadcast claiming one is refused.
constexpr size_t kMaxBroadcastPathUnits = 32767;

bool SameGuid(const GUID& a, const GUID& b) { return IsEqualGUID(a, b) != FALSE; }

// The interface class and path of an arrival or removal broadcast; false for any
// other event, another broadcast type, or a header whose sizes do not hold a
// terminated path.
bool ReadInterfaceBroadcast(WPARAM event, LPARAM header, GUID& interfaceClass, CString& path) {
    // Tested before the header is read, because with other events lParam need not point to a
    // broadcast header.
    if (event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVECOMPLETE) return false;
    const auto* hdr = reinterpret_cast<const DEV_BROADCAST_HDR*>(header);
    if (!hdr || hdr->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE) return false;
    constexpr size_t nameOffset = offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name);
    // There must be room for at least one character before the name is read.
    if (hdr->dbch_size < nameOffset + sizeof(wchar_t)) return false;
    const auto* broadcast = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(hdr);
    // The name takes what is left after the fixed part, which is 28 bytes long: a size of 48 gives
    // (48 - 28) / 2 = 10 units, so at most 9 characters and the terminator.
    size_t units = (hdr->dbch_size - nameOffset) / sizeof(wchar_t);
    if (units > kMaxBroadcastPathUnits) units = kMaxBroadcastPathUnits;
    const size_t length = wcsnlen(broadcast->dbcc_name, units);
    if (length == units) return false;  // no terminator inside the broadcast
    interfaceClass = broadcast->dbcc_classguid;
    path = CString(broadcast->dbcc_name, static_cast<int>(length));
    return true;
}

// True for 0 to 51 and for 80 to 255; 52 to 79 and everything above 255 give false. For these ids
// HID events are ignored and the USB device's events are reported instead.
bool IsOtherMakerProduct(USHORT productId) { return productId < 52 || (productId >= 80 && productId <= 255); }

}  // namespace

CDevNotifyHelper::CDevNotifyHelper(RegistryReader readRegistry) : m_readRegistry(readRegistry) {}

CDevNotifyHelper::~CDevNotifyHelper() { Clear(); }

// Register calls this first, so registering again replaces the old handles; otherwise each event
// would arrive twice. The records go too, and with them any countdown still running.
void CDevNotifyHelper::Clear() {
    for (const Registration& r : m_registrations) ::UnregisterDeviceNotification(r.handle);
    m_registrations.clear();
    m_records.clear();
}

void CDevNotifyHelper::Register(HWND window) {
    Clear();
    for (const GUID& interfaceClass : {kHidInterface, kUsbDeviceInterface, kAudioInterface}) {
        DEV_BROADCAST_DEVICEINTERFACE_W filter = {};
        filter.dbcc_size = sizeof(filter);
        filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
        filter.dbcc_classguid = interfaceClass;
        HDEVNOTIFY handle = ::RegisterDeviceNotificationW(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
        // A class that cannot be registered is left out and the others still report. The handle is
        // kept because unregistering needs it.
        if (handle) m_registrations.push_back({handle, interfaceClass});
    }
}

// Gives one code per event, and DNHKELVO_IGNORE_IT for whatever no rule matches. Touch, USB and
// audio arrivals hold up the caller for 100 ms before returning; adapter arrivals and removals
// return at once.
int CDevNotifyHelper::ParseDeviceChangeNotification(WPARAM event, LPARAM header) {
    GUID interfaceClass;
    CString path;
    if (!ReadInterfaceBroadcast(event, header, interfaceClass, path)) return DNHKELVO_IGNORE_IT;
    const bool arrival = event == DBT_DEVICEARRIVAL;
    InterfaceIds ids;
    const bool parsed = ParseInterfaceIds(path, ids);

    int result = DNHKELVO_IGNORE_IT;
    if (SameGuid(interfaceClass, kHidInterface)) {
        result = ClassifyHid(arrival, parsed, ids.vendorId, ids.productId, ids.interfaceNumber, path);
    } else if (SameGuid(interfaceClass, kUsbDeviceInterface)) {
        if (ids.vendorId == KELVORC_MAKER_VENDOR_ID) {
            result = ClassifyMakerUsbDevice(arrival, ids.productId, ids.interfaceNumber, path);
        } else if (ids.vendorId == touchdev::kDisplayAdapterVendorId && touchdev::AdapterIndexOf(ids.productId) >= 0) {
            result = arrival ? DNHKELVO_ADAPTER_ARRIVAL : DNHKELVO_ADAPTER_REMOVAL;
        } else {
            result = arrival ? DNHKELVO_USB_ARRIVAL : DNHKELVO_USB_REMOVAL;
        }
    } else if (SameGuid(interfaceClass, kAudioInterface)) {
        if (ids.vendorId == kAudioVendorId && ids.productId == kAudioProductId &&
            ids.interfaceNumber == kAudioInterfaceNumber) {
            result = arrival ? DNHKELVO_AUDIO_ARRIVAL : DNHKELVO_AUDIO_REMOVAL;
        }
    }
    // Give the device a moment to settle before anyone looks at it.
    if (result == DNHKELVO_TOUCH_ARRIVAL || result == DNHKELVO_USB_ARRIVAL || result == DNHKELVO_AUDIO_ARRIVAL) {
        ::Sleep(100);
    }
    return result;
}

int CDevNotifyHelper::ClassifyHid(bool arrival, bool parsed, USHORT vendorId, USHORT productId, int interfaceNumber,
                                  const CString& path) {
    if (!parsed || vendorId != KELVORC_MAKER_VENDOR_ID) return DNHKELVO_IGNORE_IT;
    const bool encoded = touchdev::IsEncodedProductId(productId);
    // A device with several interfaces raises an event for each of them. Accepting a single
    // interface number gives one result per plug: 0 for encoded ids and 0x31C2, 1 for the rest.
    const int touchInterface = (encoded || productId == 0x31C2) ? 0 : 1;
    if (interfaceNumber != touchInterface) return DNHKELVO_IGNORE_IT;
    if (IsOtherMakerProduct(productId)) return DNHKELVO_IGNORE_IT;
    // The path key ties this event to the USB counts gathered under the same key.
    if (encoded) return ClassifyEncodedTouchController(arrival, PathKeyOf(path));
    return arrival ? DNHKELVO_TOUCH_ARRIVAL : DNHKELVO_TOUCH_REMOVAL;
}

int CDevNotifyHelper::ClassifyMakerUsbDevice(bool arrival, USHORT productId, int interfaceNumber,
                                             const CString& path) {
    // The count is kept even when the USB event itself is ignored below, because
    // ClassifyEncodedTouchController needs it when the HID event comes.
    if (touchdev::IsEncodedProductId(productId) && interfaceNumber == 0) {
        CountUsbEventForHidPath(arrival, productId, path);
    }
    if (!IsOtherMakerProduct(productId)) return DNHKELVO_IGNORE_IT;
    return arrival ? DNHKELVO_MAKER_USB_ARRIVAL : DNHKELVO_MAKER_USB_REMOVAL;
}

// The USB device's events count for the HID path its touch interface will have,
// which Windows derives from the device's "ParentIdPrefix".
void CDevNotifyHelper::CountUsbEventForHidPath(bool arrival, USHORT productId, const CString& usbPath) {
    const CString instance = InstanceTextOf(usbPath);
    // The instance names one key below the device's own key, nothing deeper.
    if (instance.IsEmpty() || instance.Find(L'\\') >= 0) return;
    CString subKey;
    // The ids are padded to four digits as in the registry's key names, so 0xC80 becomes 0C80.
    subKey.Format(L"SYSTEM\\CurrentControlSet\\Enum\\USB\\VID_%04X&PID_%04X\\%s", KELVORC_MAKER_VENDOR_ID, productId,
                  instance.GetString());
    const CString prefix = m_readRegistry ? m_readRegistry(L"ParentIdPrefix", subKey) : CString();
    CString hidPath;
    // Has the shape of the path in a HID event, so that PathKeyOf leads both to the same record. A
    // prefix of 7&1&0 gives a path ending in #7&1&0&0000#.
    hidPath.Format(L"\\\\?\\HID#VID_%04X&PID_%04X#%s&0000#", KELVORC_MAKER_VENDOR_ID, productId, prefix.GetString());
    CDevicePathRecord& record = FindOrAdd(PathKeyOf(hidPath));
    if (arrival) ++record.m_nDummyArrivalCntUsb;
    else ++record.m_nDummyRemovalCntUsb;
}

// Decides by the USB events counted so far. USB arrival, removal and arrival give counts of 2 and
// 1, so the HID arrival is reported. With 1 and 0 the arrival is ignored for now and a countdown
// starts. A removal is reported at once when no USB event was counted, and is otherwise only noted
// in the record.
int CDevNotifyHelper::ClassifyEncodedTouchController(bool arrival, const CString& key) {
    CDevicePathRecord* record = Find(key);
    const int usbArrivals = record ? record->m_nDummyArrivalCntUsb : 0;
    const int usbRemovals = record ? record->m_nDummyRemovalCntUsb : 0;
    // Without a record both counts are 0, so inside this branch the record is known to exist.
    if (arrival && usbArrivals > 1 && usbRemovals > 0) {
        // The USB device came, went and came back: this arrival is real.
        record->armed = 0;
        record->countdown = kExpiryTicks;
        // Starting again from zero, the next reported arrival needs two USB arrivals and a removal
        // of its own. With the record disarmed, the expiry does not announce this arrival a second
        // time.
        record->ZeroCounts();
        return DNHKELVO_TOUCH_ARRIVAL;
    }
    if (!arrival && usbArrivals == 0 && usbRemovals == 0) {
        ++FindOrAdd(key).m_nDummyRemovalCnt;
        return DNHKELVO_TOUCH_REMOVAL;
    }
    // The record can still be null here, as with an arrival that had no USB event before it, so
    // one is added if needed.
    CDevicePathRecord& undecided = FindOrAdd(key);
    if (arrival) {
        undecided.armed = 1;
        undecided.countdown = kExpiryTicks;
        ++undecided.m_nDummyArrivalCnt;
    } else {
        ++undecided.m_nDummyRemovalCnt;
    }
    return DNHKELVO_IGNORE_IT;
}

void CDevNotifyHelper::OnTick() {
    int expired = 0;
    for (CDevicePathRecord& record : m_records) {
        if (!record.armed) continue;
        // A record armed with n ticks expires on the nth call.
        if (--record.countdown > 0) continue;
        record.armed = 0;
        record.ZeroCounts();
        ++expired;
    }
    // The callback runs once per expired record, and only after the loop, so a callback that
    // changes the records cannot disturb the iteration.
    for (int i = 0; i < expired && m_onExpiry; ++i) m_onExpiry();
}

// The pointer leads into m_records, so it must be used before a record is added or erased.
CDevicePathRecord* CDevNotifyHelper::Find(const CString& key) {
    for (CDevicePathRecord& record : m_records) {
        if (record.key == key) return &record;
    }
    return nullptr;
}

const CDevicePathRecord* CDevNotifyHelper::FindRecord(const CString& key) const {
    // The cast only lets both versions share one search; Find changes nothing itself, and the
    // caller gets a const pointer.
    return const_cast<CDevNotifyHelper*>(this)->Find(key);
}

CDevicePathRecord& CDevNotifyHelper::FindOrAdd(const CString& key) {
    if (CDevicePathRecord* record = Find(key)) return *record;
    // New records go to the end, so the first disarmed one found is the oldest. When all are armed
    // none is erased and the list grows past the limit, which keeps every pending arrival.
    if (m_records.size() >= kMaxRecords) {
        // Make room: the oldest record that is not counting down goes.
        for (auto it = m_records.begin(); it != m_records.end(); ++it) {
            if (!it->armed) {
                m_records.erase(it);
                break;
            }
        }
    }
    CDevicePathRecord record;
    record.key = key;
    m_records.push_back(record);
    return m_records.back();
}
