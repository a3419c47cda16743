/*
 * Turns a device broadcast into one of the updater's change codes. ParseDeviceChangeNotification
 * drops events of other kinds, traces the rest and hands class and path to
 * ClassifyDeviceInterfaceChange, which reads the ids from the path and lets the classifier of that
 * class choose between the arrival and removal code. No state is kept between events, so a code
 * depends on event, class and path alone. Tracing and sleeping happen in the outermost function,
 * which leaves the classification free of side effects.
 */
#include "watcher/DeviceChangeCodes.h"

#include <dbt.h>

#include <string>

#include "devicelink/KelvoRcIds.h"
#include "watcher/DebugOut.h"

const GUID kFwHidInterfaceClass = {0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};
const GUID kFwUsbDeviceClass = {0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};
const GUID kFwAudioInterfaceClass = {0x65E8773D, 0x8F56, 0x11D0, {0xA3, 0xB9, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};

namespace {

const DWORD kSettleMs = 100;
const WORD kAdapterVendorId = 0x17E9;
const WORD kAdapterProductIds[] = {0x401C, 0x401E, 0x4020, 0x4021, 0x4050};
const WORD kAudioVendorId = 0x1852;
const WORD kAudioProductId = 0x7022;
const WORD kBootLoaderProductId = 0xFFFF;

// Digits are taken as the device's firmware writes them; anything that is not a
// non-zero hex digit counts as 0, and digits past the end of the text are 0.
unsigned ReadHexDigits(const std::wstring& text, size_t start, int count) {
    // Works from the last digit to the first while the weight grows by 16: "2c80" gives 0 + 8 * 16
    // + 12 * 256 + 2 * 4096 = 0x2C80. Letters must already be lower-case, since an upper-case one
    // would count as 0.
    unsigned value = 0;
    unsigned weight = 1;
    for (int i = count - 1; i >= 0; --i, weight *= 16) {
        const size_t at = start + static_cast<size_t>(i);
        const wchar_t c = at < text.size() ? text[at] : L'0';
        if (c >= L'1' && c <= L'9') value += (c - L'0') * weight;
        else if (c >= L'a' && c <= L'f') value += (c - L'a' + 10) * weight;
    }
    return value;
}

// The number after the tag, or nothing when the tag is absent.
bool FindHex(const std::wstring& text, const wchar_t* tag, int digits, unsigned* value) {
    // The first occurrence counts. When the tag is absent the value is left untouched, so the
    // caller's initial 0 stands.
    const size_t at = text.find(tag);
    if (at == std::wstring::npos) return false;
    *value = ReadHexDigits(text, at + wcslen(tag), digits);
    return true;
}

// Both the HID and the USB classifier use this test, and they must agree: what it accepts is left
// to the HID event, so one plugged device does not yield a USB code as well. 0x2C80 and 0x34 pass;
// 0x50 to 0xFF do not.
bool IsMakersOwnHidProduct(WORD productId) { return (productId >= 0x34 && productId <= 0x4F) || productId > 0xFF; }

bool IsAdapter(const FwDevicePathIds& ids) {
    if (ids.vendorId != kAdapterVendorId) return false;
    for (WORD id : kAdapterProductIds)
        if (ids.productId == id) return true;
    return false;
}

int ClassifyHid(const FwDevicePathIds& ids, bool arrival) {
    if (!ids.readable || ids.vendorId != KELVORC_MAKER_VENDOR_ID) return kFwChangeIgnore;
    const WORD pid = ids.productId;
    // A device with several interfaces sends one HID event for each, and picking a single
    // interface gives one code per plugging. Product 0x2C80 is expected on interface 1, so its
    // mi_00 event is ignored, while 0x4001 is expected on 0. A path without "mi_" reads as
    // interface 0. The boot loader's id is accepted on 0 in addition to 1.
    const BYTE expectedInterface = ((pid >= 0x4000 && pid <= 0x7FFF) || pid == 0x31C2) ? 0 : 1;
    const bool handled = (ids.interfaceNumber == expectedInterface && IsMakersOwnHidProduct(pid)) ||
                         (pid == kBootLoaderProductId && ids.interfaceNumber == 0);
    if (!handled) return kFwChangeIgnore;
    return arrival ? kFwChangeMakerHidArrival : kFwChangeMakerHidRemoval;
}

// Unlike the other two classifiers, this one gives an unreadable path a code: it falls through to
// the "other USB" pair. A maker's product 0x20 arriving gives 102, whereas 0x2C80 is ignored here.
int ClassifyUsb(const FwDevicePathIds& ids, bool arrival) {
    if (ids.readable && ids.vendorId == KELVORC_MAKER_VENDOR_ID) {
        // These announce themselves through their HID interface.
        if (IsMakersOwnHidProduct(ids.productId)) return kFwChangeIgnore;
        return arrival ? kFwChangeMakerUsbArrival : kFwChangeMakerUsbRemoval;
    }
    if (ids.readable && IsAdapter(ids)) return arrival ? kFwChangeAdapterArrival : kFwChangeAdapterRemoval;
    return arrival ? kFwChangeOtherUsbArrival : kFwChangeOtherUsbRemoval;
}

int ClassifyAudio(const FwDevicePathIds& ids, bool arrival) {
    // The other interfaces of the same audio device are ignored, so it is reported once.
    if (!ids.readable || ids.vendorId != kAudioVendorId || ids.productId != kAudioProductId ||
        ids.interfaceNumber != 1)
        return kFwChangeIgnore;
    return arrival ? kFwChangeAudioArrival : kFwChangeAudioRemoval;
}

// Gives the trace its label and doubles as the class filter: null makes the parser drop the event
// before it reads the path.
const wchar_t* ClassWord(const GUID& interfaceClass) {
    if (IsEqualGUID(interfaceClass, kFwHidInterfaceClass)) return L"HID";
    if (IsEqualGUID(interfaceClass, kFwUsbDeviceClass)) return L"USB";
    if (IsEqualGUID(interfaceClass, kFwAudioInterfaceClass)) return L"USB AUDIO";
    return nullptr;
}

}  // namespace

FwDevicePathIds ReadDevicePathIds(LPCWSTR path) {
    FwDevicePathIds ids;
    if (!path) return ids;
    const std::wstring whole(path);
    const size_t first = whole.find(L'#');
    if (first == std::wstring::npos) return ids;
    const size_t second = whole.find(L'#', first + 1);
    if (second == std::wstring::npos) return ids;
    // From "\\?\hid#vid_2f66&pid_2c80&mi_01#7&1a2b..." this keeps "vid_2f66&pid_2c80&mi_01", so
    // nothing in the instance or class part can be taken for an id.
    std::wstring part = whole.substr(first + 1, second - first - 1);
    // The tags and the hex reader know lower-case only, while a path may come with "VID_" in
    // capitals.
    for (wchar_t& c : part) c = static_cast<wchar_t>(towlower(c));
    ids.readable = true;

    unsigned vendor = 0, product = 0, interfaceNumber = 0;
    // Readable is already set here: a path with two '#' but no vendor tag counts as readable with
    // all ids 0, and its product and interface are not looked up.
    if (!FindHex(part, L"vid_", 4, &vendor)) return ids;
    ids.vendorId = static_cast<WORD>(vendor);
    if (FindHex(part, L"pid_", 4, &product)) ids.productId = static_cast<WORD>(product);
    if (FindHex(part, L"mi_", 2, &interfaceNumber)) ids.interfaceNumber = static_cast<BYTE>(interfaceNumber);
    return ids;
}

FwDeviceChange ClassifyDeviceInterfaceChange(bool arrival, const GUID& interfaceClass, LPCWSTR path) {
    const FwDevicePathIds ids = ReadDevicePathIds(path);
    FwDeviceChange change;
    if (IsEqualGUID(interfaceClass, kFwHidInterfaceClass)) change.code = ClassifyHid(ids, arrival);
    else if (IsEqualGUID(interfaceClass, kFwUsbDeviceClass)) change.code = ClassifyUsb(ids, arrival);
    else if (IsEqualGUID(interfaceClass, kFwAudioInterfaceClass)) change.code = ClassifyAudio(ids, arrival);
    // Codes 100, 101 and 300 wait 100 ms; removals, ignored events and the arrivals 102 and 302 do
    // not.
    const bool settles = change.code == kFwChangeMakerHidArrival || change.code == kFwChangeOtherUsbArrival ||
                         change.code == kFwChangeAudioArrival;
    change.settleMs = settles ? kSettleMs : 0;
    return change;
}

int ParseDeviceChangeNotification(WPARAM event, LPARAM data) {
    const bool arrival = event == DBT_DEVICEARRIVAL;
    const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(data);
    // The null test must come before the header is read, because some events, such as
    // DBT_DEVNODES_CHANGED, carry no data.
    if ((!arrival && event != DBT_DEVICEREMOVECOMPLETE) || !header) {
        DebugOut(L"FALSE... ParseDeviceChangeNotification.. return DNHKELVO_IGNORE_IT\n");
        return kFwChangeIgnore;
    }
    if (header->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE) return kFwChangeIgnore;
    // This cast holds only after the type check above, as the broadcast kinds share no more than
    // the header.
    const auto* broadcast = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(header);
    const wchar_t* classWord = ClassWord(broadcast->dbcc_classguid);
    if (!classWord) return kFwChangeIgnore;

    const FwDevicePathIds ids = ReadDevicePathIds(broadcast->dbcc_name);
    DebugOutF(arrival ? L">>>>>>>>>[%s] VID(0x%.4X) PID(0x%.4X) MI(%d) ARRIVAL\n"
                      : L">>>>>>>>>[%s] VID(0x%.4X) PID(0x%.4X) MI(%d) REMOVAL\n",
              classWord, ids.vendorId, ids.productId, ids.interfaceNumber);
    const FwDeviceChange change = ClassifyDeviceInterfaceChange(arrival, broadcast->dbcc_classguid, broadcast->dbcc_name);
    if (change.settleMs) Sleep(change.settleMs);
    return change.code;
}
