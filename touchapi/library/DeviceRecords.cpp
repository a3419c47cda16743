/*
 * Turns the device list of a scan into the library's device records and copies a record out into
 * the client's info block. CreateFrom drops the old set and builds a new one, decoding each
 * firmware word on the way; adapter text, display name and monitor rectangle stay empty until
 * pairing fills them in. The lookups return pointers into the current set, so a pointer must not
 * be kept across the next CreateFrom or Clear.
 */
#include "DeviceRecords.h"

#include <algorithm>
#include <cwchar>

namespace {

// A quirk of two older controllers: version number 0x2323 stands for 0x2223.
constexpr WORD kMisreportedVersion = 0x2323;
constexpr WORD kMeantVersion = 0x2223;

// Copies text into a field of capacity units, cut and terminated; the units after the
// terminator are left as they are.
template <size_t N>
void CopyText(wchar_t (&field)[N], const CString& text) {
    // N - 1 keeps one unit for the terminator: five characters for a four-unit field become three
    // and a zero.
    const size_t length = std::min(static_cast<size_t>(text.GetLength()), N - 1);
    wmemcpy(field, text.GetString(), length);
    field[length] = L'\0';
}

// Ids wrap at 16 bits; 0 stands for no device and is never given out.
WORD SkipNoDevice(WORD id) { return id == 0 ? 1 : id; }

}  // namespace

// Major is the top 3 bits, minor the next 4, and build the next 4 times 100 plus the low 5. So
// 0x2223 gives 1.1.103, while 0x2323 left unmapped would give 1.1.903.
FirmwareVersion DecodeFirmwareVersion(DWORD firmwareWord) {
    const WORD productId = HIWORD(firmwareWord);
    WORD v = LOWORD(firmwareWord);
    if ((productId == 0x2C80 || productId == 0x3480) && v == kMisreportedVersion) v = kMeantVersion;
    FirmwareVersion version;
    version.major = static_cast<WORD>(v >> 13);
    version.minor = static_cast<WORD>((v >> 9) & 0x0F);
    version.build = static_cast<WORD>(((v >> 5) & 0x0F) * 100 + (v & 0x1F));
    return version;
}

CString HidInstanceTextOf(const CString& path) {
    CString lower = path;
    lower.MakeLower();
    const int last = lower.ReverseFind(L'#');
    if (last < 0) return CString();
    const int hid = lower.Find(L"hid#");
    const int start = hid < 0 ? 0 : hid;
    // Reached with an empty result only when the path has no "hid#" and its one '#' is its first
    // character.
    if (last <= start) return CString();
    return lower.Mid(start, last - start);
}

void FillDeviceInfo(const DeviceRecord& record, PMR_TOUCH_DEVICE_INFO& info) {
    info.deviceId = record.id;
    info.deviceType = record.type;
    CopyText(info.adapterText, record.adapterText);
    CopyText(info.hidInstance, HidInstanceTextOf(record.path));
    CopyText(info.displayName, record.displayName);
    info.monitorRect = record.monitorRect;
    info.firmwareMajor = record.version.major;
    info.firmwareMinor = record.version.minor;
    info.firmwareBuild = record.version.build;
}

void CDeviceRecords::CreateFrom(const std::vector<CWatchedDevice>& devices, const TouchDeviceCounts& counts) {
    m_records.clear();
    const WORD base = m_nextIdBase;
    WORD next = base;
    for (int t = 0; t < touchdev::kTypeCount; ++t) {
        // The count only switches a type on or off; it does not limit how many records the type
        // gets.
        if (counts[t] == 0) continue;
        const int type = touchdev::kFirstTouchType + t;
        for (const CWatchedDevice& device : devices) {
            if (device.type != type) continue;
            auto record = std::make_unique<DeviceRecord>();
            record->id = SkipNoDevice(next);
            // Taken from the id actually given: after 0xFFFF this becomes 0, which SkipNoDevice
            // turns into 1 for the next record.
            next = static_cast<WORD>(record->id + 1);
            record->type = type;
            record->path = device.path;
            record->version = DecodeFirmwareVersion(device.firmware);
            m_records.push_back(std::move(record));
        }
    }
    // The base moves on even when no record was made. Three records from 0xF000 get 0xF000 to
    // 0xF002 and leave 0xF003; an empty refresh leaves 0xF001.
    m_nextIdBase = SkipNoDevice(m_records.empty() ? static_cast<WORD>(base + 1) : next);
}

DeviceRecord* CDeviceRecords::FindById(WORD id) {
    for (auto& record : m_records)
        if (record->id == id) return record.get();
    return nullptr;
}

DeviceRecord* CDeviceRecords::FindByPath(const CString& path) {
    for (auto& record : m_records)
        if (record->path.CompareNoCase(path) == 0) return record.get();
    return nullptr;
}
