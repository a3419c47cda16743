// CHidDeviceList: the HID transport under one HID device object. It lists every
// present HID interface, keeps one record per interface, watches arrival and removal
// through its own hidden window, reads input reports of the selected interface on a
// worker thread and writes output reports. It knows nothing of the maker's products.
//
// Locks, in the order they are taken: the entries lock, the write lock, the read lock
// (the read record and its reader), the reader's callback lock (held while the reader
// calls back). The list's own callback lock is taken alone. The reader thread takes
// only its callback lock and what the callback takes, so its owner may wait for it
// holding the others.
#pragma once

#include <windows.h>

#include <atomic>
#include <list>
#include <memory>

#include "DummyMsgWnd.h"
#include "HidApi.h"
#include "HidRecord.h"
#include "classlib/Sync.h"

class CHidDeviceList {
public:
    // Codes of the callback (code, value, value, user).
    enum Event {
        kReaderEnded = 0,     // the reader thread has ended
        kReportRead = 1,      // an input report was read into the read record's input items
        kInterfaceAdded = 2,  // a HID interface arrived and was appended
        kEntryRemoved = 3,    // an entry was removed; first value: its position before
    };
    using Callback = void (*)(int code, DWORD value1, DWORD value2, void* user);

    // Binds hid.dll and makes the hidden window on this thread, which must pump
    // messages for arrivals and removals to be seen.
    CHidDeviceList();
    ~CHidDeviceList();
    CHidDeviceList(const CHidDeviceList&) = delete;
    CHidDeviceList& operator=(const CHidDeviceList&) = delete;

    // Clears the list, stores the callback, lists every present HID interface.
    bool Start(Callback callback, void* user);
    bool Enumerate();
    void Clear();

    // The entries may be cleared by the poll (a device gone) while this thread's window
    // handles a broadcast: every use of them, and of what they hand out, holds this lock.
    CCriticalSection& EntriesLock() const { return m_entriesLock; }

    int GetCount() const;
    // The record of the entry at a position (opened query-only), or null.
    const HidDeviceRecord* EntryRecord(int position) const;
    // Makes the entry at the position the selected one, building its layouts.
    bool Select(int position);
    bool HasSelection() const { return m_selected != nullptr; }
    // Whether an entry is selected and its handle open.
    bool IsSelectionOpen() const;
    // The selected entry's record, or null.
    const HidDeviceRecord* SelectedRecord() const;
    // Frees every entry but the one at the position.
    void KeepOnly(int position);

    // The selected interface opened for writing or reading (both overlapped).
    bool OpenWriteRecord();
    bool OpenReadRecord();
    void CloseWriteRecord();
    // Stops the reader, then closes the read record.
    void StopAndCloseRead();
    // Starts the reader on the read record; with singleRead it ends after one report.
    bool StartReader(bool singleRead);
    // Stops the reader: it cancels its pending read and ends. One that has not ended
    // a second later is let go, never killed: it calls back no more, keeps the read
    // record (which the list then has no longer) and ends by itself.
    void StopReader();
    bool IsReaderRunning() const { return m_readerThread != nullptr; }

    // Held around every use of the write record: the client's sends, the IR commands
    // of the poll and the IR transfer, and a removal that closes it, come from
    // different threads.
    CCriticalSection& WriteLock() { return m_writeLock; }

    // The two records, only while an entry is selected (and the read record while it
    // is open). They take no lock: the reader uses its record while its owner may be
    // waiting for it to end.
    HidDeviceRecord* WriteRecord() { return m_selected ? &m_write : nullptr; }
    HidDeviceRecord* ReadRecord();

    // Packs and writes every output report of the record; true when each report was
    // packed and written whole. A report that cannot be packed is not written; one
    // the device has not taken a second later is given up (WriteReportWithin).
    bool WriteReport(HidDeviceRecord& record);

    // The device-change handler (the window's callback), public for the window only.
    BOOL OnDeviceChange(UINT message, WPARAM wParam, LPARAM lParam);
    HWND Window() const { return m_window.GetSafeHwnd(); }

private:
    struct Entry {
        HidDeviceRecord record;
        bool opened = false;
        HDEVNOTIFY notification = nullptr;
    };
    using Entries = std::list<std::unique_ptr<Entry>>;
    // The read record and all its reader thread uses, shared by the list and the thread.
    struct ReadSide;

    // Opens an entry query-only for the path and watches its handle; null on failure.
    std::unique_ptr<Entry> OpenEntry(const WCHAR* path);
    void FreeEntry(Entry& entry);
    Entries::iterator At(int position);
    void OnArrival(const WCHAR* path);
    void RemoveEntry(Entries::iterator it);
    // The selected entry's path; empty without one.
    CString SelectedPath() const;
    void Notify(int code, DWORD value1 = 0, DWORD value2 = 0);
    void SetCallback(Callback callback, void* user);

    static DWORD WINAPI ReaderMain(LPVOID side);

    static BOOL WindowCallback(UINT message, WPARAM wParam, LPARAM lParam, void* user);

    mutable CCriticalSection m_entriesLock;
    Entries m_entries;
    CHidApi m_hid;
    std::atomic<Entry*> m_selected{nullptr};
    HidDeviceRecord m_write;
    CCriticalSection m_writeLock;

    // The poll (closing a device gone) and the window (a removal) may both stop the
    // reader: what follows changes only under the read lock.
    CCriticalSection m_readLock;
    std::shared_ptr<ReadSide> m_readSide;  // while the read record is open
    HANDLE m_readerThread = nullptr;
    // The window's events are told from its thread while the owner may clear the list.
    CCriticalSection m_callbackLock;
    Callback m_callback = nullptr;
    void* m_user = nullptr;

    CDummyMsgWnd m_window;
    bool m_windowReady = false;
    HDEVNOTIFY m_classNotification = nullptr;
};
