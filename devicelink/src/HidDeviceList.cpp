#include "HidDeviceList.h"

#include <dbt.h>
#include <setupapi.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "HidWrite.h"
#include "ReadHoldUp.h"
#include "dll/Cdll.h"
#include "sysutil/TraceLine.h"

namespace {

const UINT kUnregisterMessage = WM_USER + 1;
// A reader that has not ended this long after being told to stop is let go.
const DWORD kReaderStopWaitMs = 1000;
// A write that the device has not taken this long after it was made is given up.
const DWORD kWriteWaitMs = 1000;

HDEVNOTIFY WatchHandle(HWND window, HANDLE handle) {
    if (!window) return nullptr;
    DEV_BROADCAST_HANDLE filter = {};
    filter.dbch_size = sizeof(filter);
    filter.dbch_devicetype = DBT_DEVTYP_HANDLE;
    filter.dbch_handle = handle;
    return RegisterDeviceNotificationW(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
}

HDEVNOTIFY WatchInterfaceClass(HWND window, const GUID& guid) {
    if (!window) return nullptr;
    DEV_BROADCAST_DEVICEINTERFACE_W filter = {};
    filter.dbcc_size = sizeof(filter);
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = guid;
    return RegisterDeviceNotificationW(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
}

bool IsRemoval(WPARAM event) {
    return event == DBT_DEVICEQUERYREMOVE || event == DBT_DEVICEREMOVEPENDING || event == DBT_DEVICEREMOVECOMPLETE;
}

// The reader's times are on the performance counter, the clock of the poll's ticker.
LONGLONG CounterNow() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

LONGLONG CounterFrequency() {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart;
}

}  // namespace

// The thread holds its own share, so that a thread let go (StopReader) still has its
// record, its hid.dll and this code's module, and calls back no more once the list
// has taken its callback away.
struct CHidDeviceList::ReadSide {
    CHidApi hid;
    HidDeviceRecord record;
    OVERLAPPED overlapped = {};
    HANDLE stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    bool singleRead = false;
    HMODULE module = nullptr;  // this code's module, held by a running thread
    CCriticalSection callbackLock;  // held while the thread calls back
    Callback callback = nullptr;
    void* user = nullptr;
    CReadHoldUp holdUp;            // when the reader fell behind the device
    CQueuedTraceLines traceLines;  // which the reader tells without waiting for the output

    ~ReadSide() {
        CloseHidRecord(hid, record);
        if (stopEvent) CloseHandle(stopEvent);
    }
    void SetCallback(Callback newCallback, void* newUser) {
        CSingleLock lock(&callbackLock, TRUE);
        callback = newCallback;
        user = newUser;
    }
    void Notify(int code) {
        CSingleLock lock(&callbackLock, TRUE);
        if (callback) callback(code, 0, 0, user);
    }
    bool StartRead(HANDLE event);
    void Loop();
    void TraceIfHeldUp(LONGLONG readAt);
};

CHidDeviceList::CHidDeviceList() {
    if (m_window.Create()) {
        m_window.SetCallback(&CHidDeviceList::WindowCallback, this);
        m_windowReady = true;
    }
}

CHidDeviceList::~CHidDeviceList() {
    CloseWriteRecord();
    StopAndCloseRead();
    Clear();
    m_window.SetCallback(nullptr, nullptr);
    m_window.Close();
}

BOOL CHidDeviceList::WindowCallback(UINT message, WPARAM wParam, LPARAM lParam, void* user) {
    return static_cast<CHidDeviceList*>(user)->OnDeviceChange(message, wParam, lParam);
}

bool CHidDeviceList::Start(Callback callback, void* user) {
    Clear();
    SetCallback(callback, user);
    if (Enumerate()) return true;
    Clear();
    return false;
}

bool CHidDeviceList::Enumerate() {
    CSingleLock lock(&m_entriesLock, TRUE);
    GUID guid = {};
    m_hid.GetHidGuid(&guid);
    HDEVINFO set = SetupDiGetClassDevsW(&guid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) return false;
    for (DWORD index = 0;; ++index) {
        SP_DEVICE_INTERFACE_DATA data = {};
        data.cbSize = sizeof(data);
        if (!SetupDiEnumDeviceInterfaces(set, nullptr, &guid, index, &data)) break;
        DWORD size = 0;
        SetupDiGetDeviceInterfaceDetailW(set, &data, nullptr, 0, &size, nullptr);
        std::vector<BYTE> buffer(std::max<DWORD>(size, sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)));
        auto* detail = reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_W>(buffer.data());
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
        if (!SetupDiGetDeviceInterfaceDetailW(set, &data, detail, static_cast<DWORD>(buffer.size()), nullptr, nullptr)) {
            SetupDiDestroyDeviceInfoList(set);
            return false;
        }
        // Interfaces that cannot be opened, even to query them, are passed over.
        if (std::unique_ptr<Entry> entry = OpenEntry(detail->DevicePath)) m_entries.push_back(std::move(entry));
    }
    SetupDiDestroyDeviceInfoList(set);
    if (!m_classNotification) m_classNotification = WatchInterfaceClass(Window(), guid);
    return true;
}

std::unique_ptr<CHidDeviceList::Entry> CHidDeviceList::OpenEntry(const WCHAR* path) {
    auto entry = std::make_unique<Entry>();
    if (!OpenHidRecord(m_hid, path, false, false, false, false, entry->record)) return nullptr;
    entry->opened = true;
    entry->notification = WatchHandle(Window(), entry->record.handle);
    return entry;
}

void CHidDeviceList::FreeEntry(Entry& entry) {
    if (entry.notification) UnregisterDeviceNotification(entry.notification);
    entry.notification = nullptr;
    CloseHidRecord(m_hid, entry.record);
    entry.opened = false;
}

void CHidDeviceList::Clear() {
    CSingleLock lock(&m_entriesLock, TRUE);
    for (auto& entry : m_entries) FreeEntry(*entry);
    m_entries.clear();
    m_selected = nullptr;
    SetCallback(nullptr, nullptr);
    if (m_classNotification) UnregisterDeviceNotification(m_classNotification);
    m_classNotification = nullptr;
}

CHidDeviceList::Entries::iterator CHidDeviceList::At(int position) {
    if (position < 0 || position >= GetCount()) return m_entries.end();
    return std::next(m_entries.begin(), position);
}

int CHidDeviceList::GetCount() const {
    CSingleLock lock(&m_entriesLock, TRUE);
    return static_cast<int>(m_entries.size());
}

const HidDeviceRecord* CHidDeviceList::EntryRecord(int position) const {
    CSingleLock lock(&m_entriesLock, TRUE);
    auto it = const_cast<CHidDeviceList*>(this)->At(position);
    return it == m_entries.end() ? nullptr : &(*it)->record;
}

bool CHidDeviceList::Select(int position) {
    CSingleLock lock(&m_entriesLock, TRUE);
    auto it = At(position);
    if (it == m_entries.end()) return false;
    Entry& entry = **it;
    if (!entry.record.layoutsBuilt && !BuildHidDataItems(m_hid, entry.record)) return false;
    m_selected = &entry;
    return true;
}

const HidDeviceRecord* CHidDeviceList::SelectedRecord() const {
    CSingleLock lock(&m_entriesLock, TRUE);
    Entry* selected = m_selected;
    return selected ? &selected->record : nullptr;
}

bool CHidDeviceList::IsSelectionOpen() const {
    CSingleLock lock(&m_entriesLock, TRUE);
    Entry* selected = m_selected;
    return selected && selected->record.IsOpen();
}

void CHidDeviceList::KeepOnly(int position) {
    CSingleLock lock(&m_entriesLock, TRUE);
    auto keep = At(position);
    if (keep == m_entries.end()) return;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it == keep) {
            ++it;
            continue;
        }
        if (it->get() == m_selected) m_selected = nullptr;
        FreeEntry(**it);
        it = m_entries.erase(it);
    }
}

CString CHidDeviceList::SelectedPath() const {
    CSingleLock lock(&m_entriesLock, TRUE);
    const Entry* selected = m_selected;
    return selected ? selected->record.path : CString();
}

// The path is read first: neither the write lock nor the read lock is held while the
// entries lock is taken.
bool CHidDeviceList::OpenWriteRecord() {
    const CString path = SelectedPath();
    CSingleLock lock(&m_writeLock, TRUE);
    CloseHidRecord(m_hid, m_write);
    if (path.IsEmpty()) return false;
    // Overlapped, so that a write can be given up (WriteReport).
    return OpenHidRecord(m_hid, path, false, true, true, false, m_write) && BuildHidDataItems(m_hid, m_write);
}

bool CHidDeviceList::OpenReadRecord() {
    const CString path = SelectedPath();
    CSingleLock lock(&m_readLock, TRUE);
    StopAndCloseRead();
    if (path.IsEmpty()) return false;
    auto side = std::make_shared<ReadSide>();
    if (!side->stopEvent || !OpenHidRecord(side->hid, path, true, false, true, false, side->record) ||
        !BuildHidDataItems(side->hid, side->record))
        return false;
    {
        CSingleLock callbackLock(&m_callbackLock, TRUE);
        side->SetCallback(m_callback, m_user);
    }
    m_readSide = side;
    return true;
}

HidDeviceRecord* CHidDeviceList::ReadRecord() { return m_selected && m_readSide ? &m_readSide->record : nullptr; }

void CHidDeviceList::CloseWriteRecord() {
    CSingleLock lock(&m_writeLock, TRUE);
    CloseHidRecord(m_hid, m_write);
}

void CHidDeviceList::StopAndCloseRead() {
    CSingleLock lock(&m_readLock, TRUE);
    StopReader();
    m_readSide.reset();
}

bool CHidDeviceList::StartReader(bool singleRead) {
    CSingleLock lock(&m_readLock, TRUE);
    StopReader();
    const std::shared_ptr<ReadSide> side = m_readSide;
    if (!side || !side->record.IsOpen()) return false;
    side->singleRead = singleRead;
    ResetEvent(side->stopEvent);
    side->module = Cdll::ReferenceOwnModule();
    auto* handOver = new std::shared_ptr<ReadSide>(side);
    m_readerThread = CreateThread(nullptr, 0, &CHidDeviceList::ReaderMain, handOver, CREATE_SUSPENDED, nullptr);
    if (!m_readerThread) {
        delete handOver;
        if (side->module) FreeLibrary(side->module);
        return false;
    }
    // Reports wait in the queue until the poll takes them: the reader must be
    // scheduled before ordinary work of the process to keep up with the device.
    SetThreadPriority(m_readerThread, THREAD_PRIORITY_HIGHEST);
    ResumeThread(m_readerThread);
    return true;
}

void CHidDeviceList::StopReader() {
    CSingleLock lock(&m_readLock, TRUE);
    if (!m_readerThread) return;
    SetEvent(m_readSide->stopEvent);
    if (WaitForSingleObject(m_readerThread, kReaderStopWaitMs) != WAIT_OBJECT_0) {
        // Let go with its share: no callback is in progress once the callback is taken
        // away, and none comes after.
        m_readSide->SetCallback(nullptr, nullptr);
        m_readSide.reset();
    }
    CloseHandle(m_readerThread);
    m_readerThread = nullptr;
}

DWORD WINAPI CHidDeviceList::ReaderMain(LPVOID handOver) {
    std::shared_ptr<ReadSide> side = std::move(*static_cast<std::shared_ptr<ReadSide>*>(handOver));
    delete static_cast<std::shared_ptr<ReadSide>*>(handOver);
    const HMODULE module = side->module;
    side->Loop();
    side.reset();
    if (module) FreeLibraryAndExitThread(module, 0);
    return 0;
}

bool CHidDeviceList::ReadSide::StartRead(HANDLE event) {
    ZeroMemory(&overlapped, sizeof(overlapped));
    overlapped.hEvent = event;
    std::vector<BYTE>& buffer = record.input.buffer;
    if (ReadFile(record.handle, buffer.data(), static_cast<DWORD>(buffer.size()), nullptr, &overlapped)) {
        SetEvent(event);
        return true;
    }
    return GetLastError() == ERROR_IO_PENDING;
}

// The read that is pending when a stop comes is cancelled here, on the thread that
// issued it, and waited for: only then may the read record's buffer and handle go.
// The reader's own share of a report is all it does from that read's end to the next
// read's start: unpacking, the callback and its lock, and issuing the read.
void CHidDeviceList::ReadSide::Loop() {
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (event) {
        const HANDLE waits[2] = {event, stopEvent};
        do {
            if (WaitForSingleObject(stopEvent, 0) == WAIT_OBJECT_0 || !StartRead(event)) break;
            holdUp.Handled(CounterNow());
            DWORD transferred = 0;
            if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
                CancelIo(record.handle);
                GetOverlappedResult(record.handle, &overlapped, &transferred, TRUE);
                break;
            }
            // A read that failed (the device went away) ends the reader.
            if (!GetOverlappedResult(record.handle, &overlapped, &transferred, FALSE)) break;
            TraceIfHeldUp(CounterNow());
            if (UnpackHidItems(hid, record.input.buffer, HidP_Input, record.input.items, record.preparsed))
                Notify(kReportRead);
        } while (!singleRead);
        CloseHandle(event);
    }
    Notify(kReaderEnded);
}

// Reports that reached the reader all at once after a gap had waited for it: a touch
// may have looked like a lift meanwhile. Traced for whoever reads the program's output.
void CHidDeviceList::ReadSide::TraceIfHeldUp(LONGLONG readAt) {
    CReadHoldUp::HoldUp held = {};
    if (!holdUp.Read(readAt, CounterFrequency(), &held)) return;
    QueueTraceLine("qv_rc",
                   "HID reader held up: a report of device %04X read %.1f ms after the one before (handled within "
                   "%.1f ms), the next %.1f ms after it (counters %lld to %lld)",
                   record.attributes.ProductID, held.gapMs, held.busyMs, held.nextMs,
                   static_cast<long long>(held.before), static_cast<long long>(held.after));
}

void CHidDeviceList::Notify(int code, DWORD value1, DWORD value2) {
    Callback callback;
    void* user;
    {
        CSingleLock lock(&m_callbackLock, TRUE);
        callback = m_callback;
        user = m_user;
    }
    if (callback) callback(code, value1, value2, user);
}

void CHidDeviceList::SetCallback(Callback callback, void* user) {
    {
        CSingleLock lock(&m_callbackLock, TRUE);
        m_callback = callback;
        m_user = user;
    }
    CSingleLock lock(&m_readLock, TRUE);
    if (m_readSide) m_readSide->SetCallback(callback, user);
}

bool CHidDeviceList::WriteReport(HidDeviceRecord& record) {
    CSingleLock lock(&m_writeLock, TRUE);
    if (!record.IsOpen()) return false;
    std::vector<HidDataItem>& items = record.output.items;
    for (HidDataItem& item : items) item.isSet = false;
    bool allWritten = true;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].isSet) continue;
        std::vector<BYTE>& buffer = record.output.buffer;
        if (!PackHidItems(m_hid, buffer, HidP_Output, items, i, record.preparsed)) return false;
        if (!WriteReportWithin(record.handle, buffer, kWriteWaitMs)) allWritten = false;
    }
    return allWritten;
}

BOOL CHidDeviceList::OnDeviceChange(UINT message, WPARAM wParam, LPARAM lParam) {
    CSingleLock lock(&m_entriesLock, TRUE);
    if (message == kUnregisterMessage) {
        UnregisterDeviceNotification(reinterpret_cast<HDEVNOTIFY>(lParam));
        return TRUE;
    }
    if (message != WM_DEVICECHANGE || !lParam) return FALSE;
    const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
    if (header->dbch_devicetype == DBT_DEVTYP_DEVICEINTERFACE) {
        const auto* broadcast = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(header);
        if (wParam == DBT_DEVICEARRIVAL) {
            OnArrival(broadcast->dbcc_name);
            return TRUE;
        }
        // Windows does not always send the handle's removal, Wine never does: the
        // interface's removal stands for it.
        if (wParam == DBT_DEVICEREMOVECOMPLETE) {
            for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
                if ((*it)->record.path.CompareNoCase(broadcast->dbcc_name) == 0) {
                    RemoveEntry(it);
                    break;
                }
            }
            return TRUE;
        }
        return FALSE;
    }
    if (header->dbch_devicetype == DBT_DEVTYP_HANDLE && IsRemoval(wParam)) {
        const auto* broadcast = reinterpret_cast<const DEV_BROADCAST_HANDLE*>(header);
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if ((*it)->record.handle == broadcast->dbch_handle) {
                RemoveEntry(it);
                break;
            }
        }
        return TRUE;
    }
    return FALSE;
}

// Windows may give a known path in another case than SetupAPI did.
void CHidDeviceList::OnArrival(const WCHAR* path) {
    for (const auto& entry : m_entries)
        if (entry->record.path.CompareNoCase(path) == 0) return;
    std::unique_ptr<Entry> entry = OpenEntry(path);
    if (!entry) return;
    m_entries.push_back(std::move(entry));
    Notify(kInterfaceAdded);
}

void CHidDeviceList::RemoveEntry(Entries::iterator it) {
    const DWORD position = static_cast<DWORD>(std::distance(m_entries.begin(), it));
    Entry& entry = **it;
    if (&entry == m_selected) {
        m_selected = nullptr;
        CloseWriteRecord();
        StopAndCloseRead();
    }
    // A handle's notification may not be unregistered inside its own broadcast.
    if (entry.notification) PostMessageW(Window(), kUnregisterMessage, 0, reinterpret_cast<LPARAM>(entry.notification));
    entry.notification = nullptr;
    FreeEntry(entry);
    m_entries.erase(it);
    Notify(kEntryRemoved, position);
}
