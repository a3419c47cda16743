// CHWComHid1: a HID device of the maker's first generation (touch controllers of the
// monitors, older HID receivers). It takes the receiver base's queues and decoding and
// replaces the driver by the HID access layer: it decides which HID interfaces belong
// to it, opens one for reading and writing, lists all of its family's interfaces,
// sends 8-byte and 64-byte reports and turns queued input reports into packets.
#pragma once

#include <memory>
#include <vector>

#include "HWComPad.h"
#include "HidDeviceList.h"
#include "HidInput.h"
#include "PollClock.h"

class CHWComHid1 : public CHWComPad {
public:
    // The interface of a family: its product id and its path.
    struct InterfaceRecord {
        WORD productId;
        CString path;
    };

    // Creates the object's device list and its hidden window on this thread.
    CHWComHid1();
    ~CHWComHid1() override;

    // Opens the first matching interface (of that product when productFilter is not 0).
    int Open(int productFilter) override;
    void Close() override;
    BOOL IsOpened() const override;
    void ChangeRC6(int on) override;
    int SendData(const BYTE* data, int longReport) override;
    int ReadRawPacket(BYTE* packet) override;

    int OpenInterface(const WCHAR* path) override;
    int GetInterfaceCount() const override { return static_cast<int>(m_interfaces.size()); }
    CString GetInterfacePath(int i) const override;
    void SetWantedInterface(int i) override { m_wantedInterface = i; }

    // The list position of the interface this object takes, or -1; sets kind and product id.
    virtual int FindDevice(WORD productFilter, const WCHAR* path);
    // Lists every interface of this object's family, in device-list order.
    virtual void CollectInterfaces();

    // Copies the command into the first output item and writes it: 1 written, 0 not
    // open, a layout that does not fit the length, or a failed write.
    int WriteReport(const BYTE* data, int length, int* written = nullptr);
    // The device list's events: a report read, an interface arrived, an entry removed.
    void OnHidEvent(int code, DWORD value1, DWORD value2);
    // The oldest joined report, or an empty packet tagged 0xF0 (nothing queued) or
    // 0xF1 (not open) at the tag position; always 1.
    int PopInput(BYTE* buffer, int length, int* written = nullptr);
    int ClearInput();
    int ReportLength() const { return m_kind == kKindHid2 ? 64 : 8; }
    WORD ProductId() const { return m_productId; }
    size_t QueuedReports() const { return m_queue.Size(); }
    void TakeReportArrivals(std::vector<LONGLONG>& arrivals) override;
    bool HasQueuedInput() const override;

protected:
    // Kind (3, 5, or 4 in the second generation) an interface matches as for this
    // object, or 0.
    virtual int MatchKind(const HidDeviceRecord& record) const;
    // Whether the interface belongs in the family's interface list.
    virtual bool IsFamilyInterface(const HidDeviceRecord& record) const { return MatchKind(record) != 0; }
    int OpenHid(bool read, bool write, WORD productFilter, const WCHAR* path);
    // The reader read a report (these are its input items): joined, it waits in the
    // queue with the time it arrived, on the clock of the poll's ticker, whose phase
    // follows the arrivals.
    void QueueReadReport(const std::vector<HidDataItem>& items);
    int TagPosition() const { return m_kind == kKindHid2 ? 0 : 7; }
    // The report PopInput took last is a touch report: its arrival is kept for the
    // poll's phase (key presses, replies and events come when they come).
    void NoteTouchReport() override;
    // Short commands keep a spacing the devices need between them: waits until it has
    // passed since the last one, and notes the time of this one once it is written.
    void WaitForSendSpacing() const;
    void NoteShortSend();

    int m_wantedInterface = -1;
    LONGLONG m_lastShortSend = 0;  // performance-counter ticks; 0 before the first
    DWORD m_sendSpacingMs = 5;
    CHidDeviceList m_list;
    int m_listIndex = -1;
    CHidInputQueue m_queue;
    std::shared_ptr<CPollClock> m_arrivalClock = SystemPollClock();  // the ticker's (tests give their own)
    WORD m_productId = 0;
    std::vector<BYTE> m_packetBuffer;
    std::vector<InterfaceRecord> m_interfaces;
    USHORT m_usagePageFilter = 0xFFCC;
    LONGLONG m_poppedArrival = 0;           // of the report PopInput took last; 0 none
    std::vector<LONGLONG> m_takenArrivals;  // of the touch reports taken since TakeReportArrivals

private:
    static void HidEvent(int code, DWORD value1, DWORD value2, void* user);
};

// Interface identity tests shared by both generations.
bool IsMakerInterface(const HidDeviceRecord& record, USHORT usagePage);
