// CHWComBase: one device the library drives. The manager sees only this interface:
// open, close, read a status, fetch packets, send, and the remote-control settings.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <vector>

#include "classlib/String.h"
#include "devicelink/KelvoRC.h"

// The device families, in the order the manager tries them.
enum class RcFamily { OldReceiver, PadReceiver, Hid1, Hid2 };

// Kinds of device objects (the kind field).
enum RcKind {
    kKindNone = 0,
    kKindOldReceiver = 1,
    kKindPadReceiver = 2,
    kKindHid1 = 3,
    kKindHid2 = 4,
    kKindHid1Coded = 5,  // first generation, bit-coded product ids
};

// Results of Open.
enum RcOpenResult { kOpenAccessDenied = 0, kOpenNotPresent = 1, kOpenError = 2, kOpened = 3 };

class CHWComBase {
public:
    CHWComBase() = default;
    virtual ~CHWComBase() = default;
    CHWComBase(const CHWComBase&) = delete;
    CHWComBase& operator=(const CHWComBase&) = delete;

    virtual int Open(int flags);
    virtual void Close() {}
    virtual BOOL IsOpened() const { return m_hDriver != nullptr; }
    // 200 when both driver files are installed, 201 otherwise.
    virtual int CheckDriverFiles();
    virtual int GetHWType() { return m_hwType; }
    virtual DWORD GetFirmwareVer() { return m_firmwareWord; }
    virtual int ReadStatus() { return 2; }
    virtual void GetPacket(BYTE*, int) {}
    // The current packet (KELVORC_PACKET_SIZE bytes) as GetPacket gives it, but taking
    // nothing from any queue.
    virtual void CopyCurrentPacket(BYTE* buffer) { GetPacket(buffer, KELVORC_PACKET_SIZE); }
    virtual void SetPacket(const BYTE*, int) {}
    virtual int GetDeletedPacket(BYTE*, int) { return 0; }
    virtual int GetMoreStickPacket(BYTE*) { return 0; }
    virtual void ChangeKelvoRCSet(int) {}
    virtual void ChangeRC6(int) {}
    virtual int SetRFID(BYTE, BYTE, BYTE) { return 0; }
    virtual int PushPacket(const BYTE*) { return 0; }
    virtual void SetRFResponseTime(int) {}
    virtual int GetLastRFMode() { return 0; }
    virtual int SendData(const BYTE*, int) { return 0; }
    virtual int SendOledData(const BYTE*, int) { return 0; }
    virtual void SetIrConfig(int, KelvoRcIrCallback) {}
    virtual void SetIrRuntimeMode() {}
    virtual void SetIrLearnMode() {}
    virtual void InitIrLearnMode(int) {}
    virtual void UninitIrLearnMode() {}
    virtual void SaveCustomIrData() {}
    virtual void SetCustomIrData() {}
    virtual void UseCustomIrData(int, int) {}
    virtual void GetCIRRegData(int*) {}
    virtual void RemoveCustomIrData(int) {}
    virtual void RemoveAllCustomIrData() {}

    // Interfaces of a HID family: a device object opens one interface, and the
    // manager lists one further object per further interface of its family.
    virtual int GetInterfaceCount() const { return 0; }
    virtual CString GetInterfacePath(int) const { return CString(); }
    virtual void SetWantedInterface(int) {}
    virtual int OpenInterface(const WCHAR*) { return kOpenNotPresent; }

    // Appends when the touch reports the poll has taken from the device since the
    // last call arrived (performance-counter ticks), oldest first, and forgets them.
    // Devices that do not tell (the driver receivers) append nothing.
    virtual void TakeReportArrivals(std::vector<LONGLONG>&) {}
    // Whether a report waits in the device's input queue for the poll to take it.
    virtual bool HasQueuedInput() const { return false; }

    // Where the device's IR callbacks go: the manager keeps them and calls them once
    // its lock is let go. Without one they are called at once.
    using IrRelay = std::function<void(KelvoRcIrCallback callback, int code, int value)>;
    IrRelay m_irRelay;

    CString m_path;            // set when listed
    int m_index = -1;          // list position when listed, not renumbered later
    HANDLE m_hDriver = nullptr;  // driver devices only
    int m_kind = kKindNone;
    int m_hwType = 0;
    DWORD m_firmwareWord = 0;
    int m_displayType = 0;     // computed when listed
    int m_activeFlag = 0;
    BYTE m_lastToggle = 0;
    int m_pendingRelease = 0;  // the next "nothing new" is reported as a release
    DWORD m_lastPollTime = 0;
    // Export calls that use the device right now, without the manager's lock; a listed
    // device is deleted only once this is 0 (CRcDeviceManager::WithDevice).
    std::atomic<int> m_callsInProgress{0};
};

// 200 when folder (ending in a backslash) holds both driver files as files, else 201.
int CheckDriverFilesIn(const CString& folder);
