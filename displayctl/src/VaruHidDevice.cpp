/*
 * Opens one HID path twice: a synchronous handle carries the feature, output and initial input
 * requests, and an overlapped one keeps a single input read pending. The constructor gets the
 * preparsed data and capabilities first, because the item lists are built from them and report
 * parsing needs both. Afterwards TakeInputReport moves a finished read into the input items and
 * starts the next, while writes build a report from an item's current values. The lists do not
 * grow after construction, so the item pointers handed out stay valid for the device's lifetime.
 */
#include "VaruHidDevice.h"

#include <algorithm>
#include <cstdio>

#include "VaruError.h"

namespace dl::addon {

namespace {

// How long a closing device waits for its cancelled input read.
const DWORD kCancelWaitMs = 1000;

// Usages 5..7 give 3 slots. An item without a range, or with reversed ends, gets one.
USHORT RangeSize(BOOLEAN isRange, USAGE usageMin, USAGE usageMax) {
    return isRange && usageMax >= usageMin ? static_cast<USHORT>(usageMax - usageMin + 1) : 1;
}

// Range and NotRange share storage in the caps, so IsRange decides which may be read. With
// UsageMin 5, index 2 is usage 7.
USAGE ValueUsage(const HIDP_VALUE_CAPS& caps, USHORT index) {
    return caps.IsRange ? static_cast<USAGE>(caps.Range.UsageMin + index) : caps.NotRange.Usage;
}

PCHAR AsReport(std::vector<BYTE>& report) { return reinterpret_cast<PCHAR>(report.data()); }

}  // namespace

// Allocated apart from the device because the system writes to buffer and overlapped until the
// read ends, which may be after the device is gone.
struct VaruHidDevice::InputPipe {
    HANDLE handle = INVALID_HANDLE_VALUE;
    OVERLAPPED overlapped = {};
    std::vector<BYTE> buffer;
    bool reading = false;

    ~InputPipe() {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
        if (overlapped.hEvent) CloseHandle(overlapped.hEvent);
    }

    // The pending read must end before its buffer goes; false when it did not.
    bool CancelRead() {
        if (!reading) return true;
        using CancelIoExFn = BOOL(WINAPI*)(HANDLE, LPOVERLAPPED);
        // Looked up at run time so that the library still loads where the function is absent. The
        // fallback CancelIo reaches only reads started by the calling thread.
        const auto cancelIoEx =
            reinterpret_cast<CancelIoExFn>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "CancelIoEx"));
        if (cancelIoEx)
            cancelIoEx(handle, &overlapped);
        else
            CancelIo(handle);
        DWORD transferred = 0;
        // Cancelling is only a request. Any outcome but ERROR_IO_INCOMPLETE, success or failure,
        // means the read is over; otherwise the event gets up to kCancelWaitMs to signal it.
        if (GetOverlappedResult(handle, &overlapped, &transferred, FALSE) ||
            GetLastError() != ERROR_IO_INCOMPLETE)
            return true;
        return WaitForSingleObject(overlapped.hEvent, kCancelWaitMs) == WAIT_OBJECT_0;
    }
};

VaruHidDevice::VaruHidDevice(const std::string& path, const CVaruLog& log) : m_log(log), m_path(path) {
    m_handle = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    // Thrown before the try block, as there is nothing for Release to give back yet.
    if (m_handle == INVALID_HANDLE_VALUE) throw VaruError("Failed to open device:" + path);
    try {
        if (!m_hid.IsLoaded()) throw VaruError("Failed to load hid.dll");
        if (!m_hid.GetPreparsedData(m_handle, &m_preparsed)) throw VaruError("Failed to get preparsedData");
        if (m_hid.GetCaps(m_preparsed, &m_caps) != HIDP_STATUS_SUCCESS) throw VaruError("Failed to get hid device caps");

        m_pipe = new InputPipe;
        // A separate overlapped handle, since a read waiting on the synchronous one would hold up
        // the report requests made there.
        m_pipe->handle = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_OVERLAPPED, nullptr);
        if (m_pipe->handle == INVALID_HANDLE_VALUE) throw VaruError("Failed to open device:" + path);
        m_pipe->buffer.assign(m_caps.InputReportByteLength, 0);
        // Manual reset: the zero-time wait in TakeInputReport leaves the signal standing until
        // StartRead resets it.
        m_pipe->overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);

        BuildItems(HidP_Input, m_inputButtons, m_inputValues, m_caps.NumberInputButtonCaps,
                   m_caps.NumberInputValueCaps);
        BuildItems(HidP_Output, m_outputButtons, m_outputValues, m_caps.NumberOutputButtonCaps,
                   m_caps.NumberOutputValueCaps);
        BuildItems(HidP_Feature, m_featureButtons, m_featureValues, m_caps.NumberFeatureButtonCaps,
                   m_caps.NumberFeatureValueCaps);
        StartRead();
        // Needs the finished item lists, both to choose the report id and to store what is read.
        ReadInitialState();
    } catch (...) {
        // The destructor does not run for a constructor that throws, so the handles and preparsed
        // data must be released here.
        Release();
        throw;
    }
}

VaruHidDevice::~VaruHidDevice() { Release(); }

// Serves the failed constructor and the destructor alike, so each member may still be unset. Each
// is reset after its release, which makes a second call harmless.
void VaruHidDevice::Release() {
    if (m_pipe) {
        // A read the system still owns keeps its buffer: leaking it beats corrupting the heap.
        if (m_pipe->CancelRead()) delete m_pipe;
        m_pipe = nullptr;
    }
    if (m_preparsed) m_hid.FreePreparsedData(m_preparsed);
    m_preparsed = nullptr;
    if (m_handle != INVALID_HANDLE_VALUE) CloseHandle(m_handle);
    m_handle = INVALID_HANDLE_VALUE;
}

void VaruHidDevice::BuildItems(HIDP_REPORT_TYPE type, std::vector<HidButtonItem>& buttons,
                               std::vector<HidValueItem>& values, USHORT buttonCount, USHORT valueCount) {
    if (buttonCount > 0) {
        std::vector<HIDP_BUTTON_CAPS> caps(buttonCount);
        // Goes in as the capacity and comes back as the number of records filled, which bounds the
        // loop below.
        USHORT length = buttonCount;
        if (m_hid.GetButtonCaps(type, caps.data(), &length, m_preparsed) != HIDP_STATUS_SUCCESS)
            throw VaruError("Unable to get button caps");
        for (USHORT i = 0; i < length; ++i) {
            const HIDP_BUTTON_CAPS& c = caps[i];
            const USHORT size = RangeSize(c.IsRange, c.Range.UsageMin, c.Range.UsageMax);
            buttons.push_back({c, std::vector<bool>(size), std::vector<bool>(size)});
        }
    }
    if (valueCount > 0) {
        std::vector<HIDP_VALUE_CAPS> caps(valueCount);
        USHORT length = valueCount;
        if (m_hid.GetValueCaps(type, caps.data(), &length, m_preparsed) != HIDP_STATUS_SUCCESS)
            throw VaruError("Unable to get value caps");
        for (USHORT i = 0; i < length; ++i) {
            const HIDP_VALUE_CAPS& c = caps[i];
            const USHORT size = RangeSize(c.IsRange, c.Range.UsageMin, c.Range.UsageMax);
            values.push_back({c, std::vector<ULONG>(size), std::vector<ULONG>(size)});
        }
    }
}

ULONG VaruHidDevice::ReportLength(HIDP_REPORT_TYPE type) const {
    switch (type) {
    case HidP_Input: return m_caps.InputReportByteLength;
    case HidP_Output: return m_caps.OutputReportByteLength;
    default: return m_caps.FeatureReportByteLength;
    }
}

// Called for input and feature requests only; any type but input uses the feature lists. Value
// items are asked before button items.
UCHAR VaruHidDevice::RequestReportId(HIDP_REPORT_TYPE type) const {
    const auto& values = type == HidP_Input ? m_inputValues : m_featureValues;
    const auto& buttons = type == HidP_Input ? m_inputButtons : m_featureButtons;
    if (!values.empty()) return values.front().caps.ReportID;
    if (!buttons.empty()) return buttons.front().caps.ReportID;
    return 0;
}

void VaruHidDevice::ReadInitialState() {
    // The function pointer is tested because this entry is optional. Without it, or when the
    // request fails, the input items keep their initial zeros until a report arrives.
    if (m_caps.InputReportByteLength > 0 && m_hid.GetInputReport) {
        std::vector<BYTE> report(m_caps.InputReportByteLength, 0);
        // The first byte of a HID report buffer is its report id; the length check above
        // guarantees that the byte exists.
        report[0] = RequestReportId(HidP_Input);
        if (m_hid.GetInputReport(m_handle, report.data(), static_cast<ULONG>(report.size())))
            UpdateItems(HidP_Input, report);
    }
    if (m_caps.FeatureReportByteLength > 0) ReadFeatureReport();
}

bool VaruHidDevice::RereadFeature() { return m_caps.FeatureReportByteLength > 0 && ReadFeatureReport(); }

bool VaruHidDevice::ReadFeatureReport() {
    std::vector<BYTE> report(m_caps.FeatureReportByteLength, 0);
    // A device with numbered reports answers only a request that names one.
    report[0] = RequestReportId(HidP_Feature);
    if (!m_hid.GetFeature(m_handle, report.data(), static_cast<ULONG>(report.size()))) return false;
    UpdateItems(HidP_Feature, report);
    return true;
}

void VaruHidDevice::UpdateItems(HIDP_REPORT_TYPE type, std::vector<BYTE>& report) {
    auto& buttons = type == HidP_Input ? m_inputButtons : m_featureButtons;
    auto& values = type == HidP_Input ? m_inputValues : m_featureValues;
    for (HidButtonItem& item : buttons) UpdateButton(type, item, report);
    for (HidValueItem& item : values) UpdateValue(type, item, report);
}

void VaruHidDevice::UpdateButton(HIDP_REPORT_TYPE type, HidButtonItem& item, std::vector<BYTE>& report) {
    // Copied before parsing, so after a failed update previous and current are equal.
    item.previous = item.current;
    const HIDP_BUTTON_CAPS& caps = item.caps;
    std::vector<USAGE> usages(item.current.size());
    ULONG count = static_cast<ULONG>(usages.size());
    NTSTATUS status = m_hid.GetUsages(type, caps.UsagePage, caps.LinkCollection, usages.data(), &count, m_preparsed,
                                     AsReport(report), static_cast<ULONG>(report.size()));
    // The call returns all pressed usages of the page and collection, which can be more than this
    // item has slots. count then holds the needed size for the second try.
    if (status == HIDP_STATUS_BUFFER_TOO_SMALL) {
        usages.resize(count);
        status = m_hid.GetUsages(type, caps.UsagePage, caps.LinkCollection, usages.data(), &count, m_preparsed,
                                AsReport(report), static_cast<ULONG>(report.size()));
    }
    // A report with another report id fails here, for example, and the item keeps its last known
    // state.
    if (status != HIDP_STATUS_SUCCESS) return;
    usages.resize(std::min<size_t>(count, usages.size()));

    // The list names only pressed usages, so a released button shows by its absence and the bits
    // must be cleared first.
    std::fill(item.current.begin(), item.current.end(), false);
    for (USAGE usage : usages) {
        if (caps.IsRange) {
            // With UsageMin 5, usage 7 sets bit 2. Usages outside the range belong to other items
            // of the same page and are dropped.
            const unsigned bit = static_cast<unsigned>(usage) - caps.Range.UsageMin;
            if (usage >= caps.Range.UsageMin && bit < item.current.size()) item.current[bit] = true;
        } else if (usage == caps.NotRange.Usage) {
            item.current[0] = true;
        }
    }
}

void VaruHidDevice::UpdateValue(HIDP_REPORT_TYPE type, HidValueItem& item, std::vector<BYTE>& report) {
    item.previous = item.current;
    // Read into a scratch vector so that a failure midway leaves current whole instead of mixing
    // old and new values.
    std::vector<ULONG> read(item.current.size());
    for (USHORT i = 0; i < read.size(); ++i) {
        if (m_hid.GetUsageValue(type, item.caps.UsagePage, item.caps.LinkCollection, ValueUsage(item.caps, i),
                               &read[i], m_preparsed, AsReport(report),
                               static_cast<ULONG>(report.size())) != HIDP_STATUS_SUCCESS)
            return;
    }
    item.current = read;
}

bool VaruHidDevice::Write(HIDP_REPORT_TYPE type, const HidValueItem& item) {
    std::vector<BYTE> report(ReportLength(type), 0);
    // Length 0 means the device has no report of this type.
    if (report.empty()) return false;
    const ULONG length = static_cast<ULONG>(report.size());
    // Prepares the report for the item's id before any usage is set. Other items that share this
    // report are not filled in from their cached values.
    if (m_hid.InitializeReportForID(type, item.caps.ReportID, m_preparsed, AsReport(report), length) !=
        HIDP_STATUS_SUCCESS)
        return false;
    for (USHORT i = 0; i < item.current.size(); ++i) {
        if (m_hid.SetUsageValue(type, item.caps.UsagePage, item.caps.LinkCollection, ValueUsage(item.caps, i),
                               item.current[i], m_preparsed, AsReport(report), length) != HIDP_STATUS_SUCCESS)
            return false;
    }
    if (type == HidP_Output) return SendOutput(report);
    return m_hid.SetFeature(m_handle, report.data(), length) != FALSE;
}

bool VaruHidDevice::SendOutput(std::vector<BYTE>& report) {
    const ULONG length = static_cast<ULONG>(report.size());
    // The optional entry is preferred when it was bound; otherwise the report goes out through
    // WriteFile on the synchronous handle, and a failure there is logged.
    if (m_hid.SetOutputReport) return m_hid.SetOutputReport(m_handle, report.data(), length) != FALSE;
    DWORD written = 0;
    if (WriteFile(m_handle, report.data(), length, &written, nullptr)) return true;
    char text[48];
    std::snprintf(text, sizeof text, "WriteFile failed: %lX", GetLastError());
    m_log.Line(text);
    return false;
}

// Call only when no read is pending, because buffer and overlapped are reused. Without an input
// report or an event, reading stays false and TakeInputReport answers false at once.
void VaruHidDevice::StartRead() {
    InputPipe& pipe = *m_pipe;
    pipe.reading = false;
    if (pipe.buffer.empty() || !pipe.overlapped.hEvent) return;
    ResetEvent(pipe.overlapped.hEvent);
    if (ReadFile(pipe.handle, pipe.buffer.data(), static_cast<DWORD>(pipe.buffer.size()), nullptr,
                 &pipe.overlapped)) {
        // A read that completes immediately is marked like a pending one with its event set, so
        // TakeInputReport collects both in the same way.
        SetEvent(pipe.overlapped.hEvent);
        pipe.reading = true;
    } else {
        pipe.reading = GetLastError() == ERROR_IO_PENDING;
    }
}

bool VaruHidDevice::TakeInputReport() {
    if (!m_pipe || !m_pipe->reading) return false;
    InputPipe& pipe = *m_pipe;
    // Zero timeout: a poll without a report returns at once and leaves the read pending.
    if (WaitForSingleObject(pipe.overlapped.hEvent, 0) != WAIT_OBJECT_0) return false;
    DWORD transferred = 0;
    const bool arrived = GetOverlappedResult(pipe.handle, &pipe.overlapped, &transferred, FALSE) != FALSE;
    // Must come before StartRead, which gives the same buffer to the system again. A failed read
    // changes no item, yet the next one is still started.
    if (arrived) UpdateItems(HidP_Input, pipe.buffer);
    StartRead();
    return arrived;
}

}  // namespace dl::addon
