/*
 * Drives one HID interface as a packet device: OpenHid starts the device list, picks an entry with
 * FindDevice, opens it for reading and writing and derives the firmware word. From then on the
 * list's read events pass through HidEvent and OnHidEvent into m_queue, and ReadRawPacket takes
 * the reports out through PopInput. Commands go the other way, from SendData through WriteReport
 * into the output item. m_listIndex is the shared sign of an open object: at -1 reads give the
 * not-open tag and writes return 0.
 */
#include "HWComHid1.h"

#include <cstring>

#include "DeviceTypes.h"

namespace {

const BYTE kTagNotOpen = 0xF1;
const BYTE kTagEmpty = 0xF0;
const int kLongReport = 64;
const int kShortReport = 8;

// With versions of 1 to 127 the 8-bit shift in OpenHid keeps product and version apart: product
// 0x0034, version 5 gives 0x3405.
bool IsKind3Product(const HIDD_ATTRIBUTES& a) {
    return a.ProductID >= 0x0034 && a.ProductID <= 0x004F && a.VersionNumber >= 1 && a.VersionNumber <= 127;
}

bool IsKind5Product(const HIDD_ATTRIBUTES& a) { return a.ProductID == 0x31C2 || IsBitCodedProductId(a.ProductID); }

}  // namespace

bool IsMakerInterface(const HidDeviceRecord& record, USHORT usagePage) {
    return record.attributes.VendorID == KELVORC_MAKER_VENDOR_ID && record.caps.UsagePage == usagePage &&
           record.caps.Usage == 1;
}

CHWComHid1::CHWComHid1() = default;

CHWComHid1::~CHWComHid1() { Close(); }

void CHWComHid1::HidEvent(int code, DWORD value1, DWORD value2, void* user) {
    static_cast<CHWComHid1*>(user)->OnHidEvent(code, value1, value2);
}

int CHWComHid1::MatchKind(const HidDeviceRecord& record) const {
    if (!IsMakerInterface(record, m_usagePageFilter)) return kKindNone;
    if (IsKind3Product(record.attributes)) return kKindHid1;
    if (IsKind5Product(record.attributes)) return kKindHid1Coded;
    return kKindNone;
}

// m_wantedInterface counts interfaces of a matching kind, whatever their product or path: at 1 the
// first is passed over and the second taken, provided filter and path agree too. Without filter
// and path it is ignored and the first match wins. On -1, m_kind and m_productId keep their former
// values.
int CHWComHid1::FindDevice(WORD productFilter, const WCHAR* path) {
    const bool anyInterface = productFilter == 0 && path == nullptr;
    CSingleLock lock(&m_list.EntriesLock(), TRUE);
    int candidates = 0;
    for (int position = 0; position < m_list.GetCount(); ++position) {
        const HidDeviceRecord* record = m_list.EntryRecord(position);
        if (!record) continue;
        const int kind = MatchKind(*record);
        if (kind == kKindNone) continue;
        const bool chosen = anyInterface ||
                            ((productFilter == 0 || record->attributes.ProductID == productFilter) &&
                             (path == nullptr || record->path.CompareNoCase(path) == 0) &&
                             (m_wantedInterface == -1 || m_wantedInterface == candidates));
        if (!chosen) {
            ++candidates;
            continue;
        }
        m_productId = record->attributes.ProductID;
        m_kind = kind;
        return position;
    }
    return -1;
}

void CHWComHid1::CollectInterfaces() {
    CSingleLock lock(&m_list.EntriesLock(), TRUE);
    m_interfaces.clear();
    for (int position = 0; position < m_list.GetCount(); ++position) {
        const HidDeviceRecord* record = m_list.EntryRecord(position);
        if (record && IsFamilyInterface(*record)) m_interfaces.push_back({record->attributes.ProductID, record->path});
    }
}

CString CHWComHid1::GetInterfacePath(int i) const {
    return i >= 0 && i < GetInterfaceCount() ? m_interfaces[static_cast<size_t>(i)].path : CString();
}

int CHWComHid1::Open(int productFilter) {
    Close();
    return OpenHid(true, true, static_cast<WORD>(productFilter), nullptr);
}

int CHWComHid1::OpenInterface(const WCHAR* path) {
    Close();
    return OpenHid(true, true, 0, path);
}

int CHWComHid1::OpenHid(bool read, bool write, WORD productFilter, const WCHAR* path) {
    if (!m_list.Start(&CHWComHid1::HidEvent, this)) return kOpenNotPresent;
    const int position = FindDevice(productFilter, path);
    m_listIndex = position;
    if (position < 0 || !m_list.Select(position)) {
        Close();
        return kOpenNotPresent;
    }
    // Gathered before KeepOnly cuts the list down to the chosen entry, which then stands at
    // position 0; afterwards the other interfaces would no longer be found.
    CollectInterfaces();
    m_list.KeepOnly(position);
    m_listIndex = 0;

    HIDP_CAPS caps;
    HIDD_ATTRIBUTES attributes;
    {
        CSingleLock lock(&m_list.EntriesLock(), TRUE);
        const HidDeviceRecord* record = m_list.SelectedRecord();
        if (!record) {
            Close();
            return kOpenNotPresent;
        }
        caps = record->caps;
        attributes = record->attributes;
    }
    // The read handle is opened before the reader that needs it starts. Failure here is
    // kOpenError, not kOpenNotPresent, because the interface was found.
    if ((read && (caps.InputReportByteLength == 0 || !m_list.OpenReadRecord() || !m_list.StartReader(false))) ||
        (write && (caps.OutputReportByteLength == 0 || !m_list.OpenWriteRecord()))) {
        Close();
        return kOpenError;
    }

    // These kinds leave the version the whole low word: product 0x31C2, version 0x0102 gives
    // 0x31C20102.
    if (m_kind == kKindHid2 || m_kind == kKindHid1Coded) {
        m_firmwareWord = static_cast<DWORD>(m_productId) << 16 | attributes.VersionNumber;
        m_hwType = 7;
        m_packetBuffer.assign(static_cast<size_t>(ReportLength()), 0);
    } else {
        m_firmwareWord = static_cast<DWORD>(m_productId) << 8 | attributes.VersionNumber;
        m_hwType = HardwareTypeFromFirmwareWord(static_cast<LONG>(m_firmwareWord));
    }
    BeginSequence();
    // The reader is already running, so whatever it queued during the open is dropped before
    // packets are taken.
    ClearInput();
    m_input.clear();
    m_setAside.clear();
    m_pushed.clear();
    return kOpened;
}

// m_kind and m_productId outlive the close, so TagPosition still gives the tag position of the
// last opened kind.
void CHWComHid1::Close() {
    m_list.Clear();
    m_list.CloseWriteRecord();
    m_list.StopAndCloseRead();
    m_listIndex = -1;
    m_firmwareWord = 0;
    ClearInput();
    std::vector<BYTE>().swap(m_packetBuffer);
    m_interfaces.clear();
}

BOOL CHWComHid1::IsOpened() const { return m_listIndex >= 0 && m_list.IsSelectionOpen(); }

void CHWComHid1::ChangeRC6(int on) { m_hwType = !m_secondGeneration && on ? 8 : 7; }

int CHWComHid1::SendData(const BYTE* data, int longReport) {
    if (!IsHidKind() || !IsOpened() || !data) return 0;
    if (longReport) return WriteReport(data, kLongReport);
    // Short sends of several threads keep their spacing one after the other.
    CSingleLock lock(&m_list.WriteLock(), TRUE);
    WaitForSendSpacing();
    // WriteReport takes the write lock again on this thread, so the lock has to be re-entrant.
    const int result = WriteReport(data, kShortReport);
    NoteShortSend();
    return result;
}

// The spacing is measured on the performance counter: whole milliseconds of the
// multimedia time could make it up to a millisecond short.
void CHWComHid1::WaitForSendSpacing() const {
    if (m_lastShortSend == 0) return;
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    const LONGLONG spacing = frequency.QuadPart * m_sendSpacingMs / 1000;
    const LONGLONG elapsed = now.QuadPart - m_lastShortSend;
    if (elapsed < 0 || elapsed >= spacing) return;
    // Rounded up, because whole milliseconds cut short would end the wait too early: at 10,000,000
    // ticks a second 5 ms are 50,000 ticks, and with 12,345 elapsed the remaining 3.77 ms become
    // 4.
    const LONGLONG remainingMs = ((spacing - elapsed) * 1000 + frequency.QuadPart - 1) / frequency.QuadPart;
    Sleep(static_cast<DWORD>(remainingMs));
}

void CHWComHid1::NoteShortSend() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    m_lastShortSend = now.QuadPart;
}

int CHWComHid1::WriteReport(const BYTE* data, int length, int* written) {
    if (m_listIndex < 0 || !data || length <= 0) return 0;
    // The command goes into the record's item and from there onto the wire in one go.
    CSingleLock lock(&m_list.WriteLock(), TRUE);
    HidDeviceRecord* record = m_list.WriteRecord();
    if (!record || record->output.items.empty()) return 0;
    HidDataItem& item = record->output.items[0];
    if (item.isButton) return 0;
    const size_t arrayLength = item.array.size();
    const size_t wanted = static_cast<size_t>(length);
    // The channel products' main interface takes one byte less than the command.
    const bool channelProduct = item.usagePage == 0xFFCC && (m_productId == 0x3CC0 || m_productId == 0x4080);
    const bool fits = channelProduct ? (arrayLength == wanted || arrayLength + 1 == wanted) : arrayLength == wanted;
    if (!fits || arrayLength == 0) return 0;
    // The array's length decides, not the command's: where an 8-byte command meets a 7-byte array,
    // its last byte is left out.
    std::memcpy(item.array.data(), data, arrayLength);
    if (written) *written = length;
    return m_list.WriteReport(*record) ? 1 : 0;
}

void CHWComHid1::OnHidEvent(int code, DWORD, DWORD) {
    switch (code) {
    case CHidDeviceList::kReportRead: {
        const HidDeviceRecord* record = m_list.ReadRecord();
        if (record) QueueReadReport(record->input.items);
        return;
    }
    case CHidDeviceList::kInterfaceAdded:
        // Reopening is the manager's refresh; a closed object only learns its kind again.
        if (!IsOpened()) FindDevice(0, nullptr);
        return;
    case CHidDeviceList::kEntryRemoved:
        // Loss of another entry changes nothing. Once the selection itself is gone, index -1 makes
        // PopInput answer with the not-open tag, even if reports still wait in the queue.
        if (m_list.HasSelection()) return;
        m_list.CloseWriteRecord();
        m_list.StopAndCloseRead();
        m_listIndex = -1;
        m_firmwareWord = 0;
        return;
    default:
        return;
    }
}

void CHWComHid1::QueueReadReport(const std::vector<HidDataItem>& items) {
    // Taken before the joining, so that the time this needs does not shift the arrival.
    const LONGLONG arrived = m_arrivalClock->Now();
    std::vector<BYTE> joined = JoinInputReport(items, m_productId, m_kind, static_cast<size_t>(ReportLength()));
    if (!joined.empty()) m_queue.Push(std::move(joined), arrived);
}

// The result is 1 even for a null buffer, so callers tell an empty packet from a report by the tag
// byte. A buffer too short to reach the tag position gets no tag.
int CHWComHid1::PopInput(BYTE* buffer, int length, int* written) {
    if (!buffer || length <= 0) return 1;
    std::memset(buffer, 0, static_cast<size_t>(length));
    const int tag = TagPosition();
    if (m_listIndex < 0) {
        if (tag < length) buffer[tag] = kTagNotOpen;
    } else {
        // Cleared before the pop, so an empty queue leaves 0 and NoteTouchReport has nothing to
        // keep.
        m_poppedArrival = 0;
        if (!m_queue.Pop(buffer, static_cast<size_t>(length), &m_poppedArrival) && tag < length)
            buffer[tag] = kTagEmpty;
    }
    if (written) *written = length;
    return 1;
}

// Resetting the arrival counts each report once. The size limit bounds the list while
// TakeReportArrivals is not called; arrivals beyond it are dropped.
void CHWComHid1::NoteTouchReport() {
    if (m_poppedArrival && m_takenArrivals.size() < CHidInputQueue::kCapacity) m_takenArrivals.push_back(m_poppedArrival);
    m_poppedArrival = 0;
}

bool CHWComHid1::HasQueuedInput() const { return m_queue.Size() > 0; }

void CHWComHid1::TakeReportArrivals(std::vector<LONGLONG>& arrivals) {
    arrivals.insert(arrivals.end(), m_takenArrivals.begin(), m_takenArrivals.end());
    m_takenArrivals.clear();
}

int CHWComHid1::ClearInput() {
    m_queue.Clear();
    return 1;
}

int CHWComHid1::ReadRawPacket(BYTE* packet) {
    if (m_kind != kKindHid1Coded) return PopInput(packet, kShortReport);
    BYTE report[kShortReport] = {};
    PopInput(report, kShortReport);
    // Touch reports ('A', 1) become touch packets: coordinates, pressure, tag 0x86.
    if (report[0] == 0x41 && report[1] == 0x01) {
        std::memcpy(packet, report + 2, 4);
        packet[4] = report[6];
        packet[7] = 0x86;
    } else {
        // Empty packets come this way too: their first byte is 0, and the tag in byte 7 passes
        // through unchanged.
        std::memcpy(packet, report, kShortReport);
    }
    return 1;
}
