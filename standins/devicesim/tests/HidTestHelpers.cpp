// Product-style HID access for the tests (see HidTestHelpers.h).
#include "HidTestHelpers.h"

namespace simtest {

// Reaches HID devices for the tests through SetupAPI, hid.dll and plain file calls. A search by
// vendor and product id yields interface paths, and a HidHandle opens one path twice, once for
// blocking and once for overlapped I/O. The preparsed data fetched at opening feeds the capability
// queries, and the input length found there sizes the buffer of each read. Reads share one event,
// so a handle serves one read at a time.
std::vector<std::wstring> FindHidInterfaces(uint16_t vendorId, uint16_t productId) {
    std::vector<std::wstring> found;
    GUID hidGuid;
    HidD_GetHidGuid(&hidGuid);
    HDEVINFO set = SetupDiGetClassDevsW(&hidGuid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) return found;
    SP_DEVICE_INTERFACE_DATA item = {};
    item.cbSize = sizeof(item);
    for (DWORD i = 0; SetupDiEnumDeviceInterfaces(set, nullptr, &hidGuid, i, &item); ++i) {
        DWORD size = 0;
        // This call is expected to fail; it only reports how many bytes the variable-length path
        // needs.
        SetupDiGetDeviceInterfaceDetailW(set, &item, nullptr, 0, &size, nullptr);
        std::vector<BYTE> buffer(size);
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
        // cbSize is the size of the fixed structure, not of the buffer, or the call refuses it.
        detail->cbSize = sizeof(*detail);
        if (!SetupDiGetDeviceInterfaceDetailW(set, &item, detail, size, nullptr, nullptr)) continue;
        // Zero access is enough to ask for attributes, and it also works on interfaces Windows
        // holds exclusively, such as keyboards and mice.
        HANDLE file = CreateFileW(detail->DevicePath, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                  nullptr);
        if (file == INVALID_HANDLE_VALUE) continue;
        HIDD_ATTRIBUTES attributes = {};
        attributes.Size = sizeof(attributes);
        if (HidD_GetAttributes(file, &attributes) && attributes.VendorID == vendorId &&
            attributes.ProductID == productId) {
            found.emplace_back(detail->DevicePath);
        }
        CloseHandle(file);
    }
    SetupDiDestroyDeviceInfoList(set);
    return found;
}

HidHandle::HidHandle(const std::wstring& path)
    : m_sync(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr)),
      m_overlapped(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr)),
      m_readEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    // m_preparsed stays null when the open fails, and Caps() then returns all zeros.
    if (m_sync != INVALID_HANDLE_VALUE) HidD_GetPreparsedData(m_sync, &m_preparsed);
}

HidHandle::~HidHandle() {
    if (m_preparsed) HidD_FreePreparsedData(m_preparsed);
    if (m_overlapped != INVALID_HANDLE_VALUE) {
        CancelIo(m_overlapped);
        CloseHandle(m_overlapped);
    }
    if (m_sync != INVALID_HANDLE_VALUE) CloseHandle(m_sync);
    CloseHandle(m_readEvent);
}

HIDP_CAPS HidHandle::Caps() const {
    HIDP_CAPS caps = {};
    if (m_preparsed) HidP_GetCaps(m_preparsed, &caps);
    return caps;
}

HIDD_ATTRIBUTES HidHandle::Attributes() const {
    HIDD_ATTRIBUTES attributes = {};
    attributes.Size = sizeof(attributes);
    HidD_GetAttributes(m_sync, &attributes);
    return attributes;
}

std::vector<HIDP_VALUE_CAPS> HidHandle::ValueCaps(HIDP_REPORT_TYPE type) const {
    const HIDP_CAPS caps = Caps();
    USHORT count = type == HidP_Input ? caps.NumberInputValueCaps
                   : type == HidP_Output ? caps.NumberOutputValueCaps
                                         : caps.NumberFeatureValueCaps;
    std::vector<HIDP_VALUE_CAPS> values(count);
    // Zero for usage page, link collection and usage means no filter, so the values of the whole
    // report type come back.
    if (count && HidP_GetSpecificValueCaps(type, 0, 0, 0, values.data(), &count, m_preparsed) != HIDP_STATUS_SUCCESS) {
        values.clear();
    }
    values.resize(count);
    return values;
}

Bytes HidHandle::Read(DWORD timeoutMs) {
    Bytes report(Caps().InputReportByteLength);
    OVERLAPPED overlapped = {};
    overlapped.hEvent = m_readEvent;
    // The event is manual-reset, so the signal of an earlier read would otherwise end the wait at
    // once.
    ResetEvent(m_readEvent);
    DWORD read = 0;
    if (!ReadFile(m_overlapped, report.data(), static_cast<DWORD>(report.size()), &read, &overlapped)) {
        if (GetLastError() != ERROR_IO_PENDING) return Bytes();
        if (WaitForSingleObject(m_readEvent, timeoutMs) != WAIT_OBJECT_0) {
            // The kernel may still write to report and overlapped, both locals, so the cancelled
            // read must finish (the TRUE below waits for it) before they go out of scope.
            CancelIo(m_overlapped);
            GetOverlappedResult(m_overlapped, &overlapped, &read, TRUE);
            return Bytes();
        }
        if (!GetOverlappedResult(m_overlapped, &overlapped, &read, FALSE)) return Bytes();
    }
    report.resize(read);
    return report;
}

bool HidHandle::Write(const Bytes& report) {
    DWORD written = 0;
    return WriteFile(m_sync, report.data(), static_cast<DWORD>(report.size()), &written, nullptr) &&
           written == report.size();
}

}  // namespace simtest
