// CHWComPad: the pad receiver behind the maker's kernel driver, and the receiver base
// of the HID device classes. It turns raw 8-byte packets into queued records, one
// current packet, replies and a status for the poll.
#pragma once

#include <array>
#include <deque>
#include <vector>

#include "HWComBase.h"
#include "StickPattern.h"

using RcRecord = std::array<BYTE, kRcRecordSize>;
using RcPacketBytes = std::array<BYTE, KELVORC_PACKET_SIZE>;

// Class of a remote key code (bytes 0-3): 0 unknown, 1 press, 2 release form, 3 a
// frame of the second remote family.
int ClassifyKeyCode(const BYTE* code);

class CHWComPad : public CHWComBase {
public:
    ~CHWComPad() override { CloseReceiver(); }

    int Open(int flags) override;
    void Close() override { CloseReceiver(); }
    int ReadStatus() override;
    void GetPacket(BYTE* buffer, int length) override;
    void CopyCurrentPacket(BYTE* buffer) override;
    void SetPacket(const BYTE* buffer, int length) override;
    int GetDeletedPacket(BYTE* buffer, int length) override;
    void ChangeRC6(int on) override;
    int SetRFID(BYTE a, BYTE b, BYTE c) override;
    int PushPacket(const BYTE* packet) override;
    void SetRFResponseTime(int cycles) override;
    int GetLastRFMode() override;

    // Reads one raw 8-byte packet into a zeroed buffer; nonzero when one was read.
    virtual int ReadRawPacket(BYTE* packet);

    // Decodes one raw packet (the first one after opening gives the firmware word):
    // a RawResult.
    int DecodeRawPacket();

    enum RawResult {
        kRawReadError = 0,
        kRawIgnored = 1,
        kRawNothingMore = 2,
        kRawGone = 3,
        kRawNothingQueued = 4,
        kRawPartStored = 5,
        kRawQueued = 6,
        kRawTagQueued = 7,
    };

protected:
    // The raw packet just read is a touch packet (tag 0x86).
    virtual void NoteTouchReport() {}
    bool IsHidKind() const { return m_kind == kKindHid1 || m_kind == kKindHid2 || m_kind == kKindHid1Coded; }
    // The sequence window and key state of a freshly opened receiver of m_hwType.
    void BeginSequence();
    // The driver pad's close; the HID classes call it from their own close.
    void CloseReceiver();
    void ClearQueues();
    // Reads packets until the first one has told the firmware word.
    void WaitForFirmware();

    std::vector<BYTE> m_assembly[8];  // multi-packet records of hardware type 1
    int m_firstSeq = 0, m_lastSeq = 0, m_expectedSeq = 0;
    int m_idleCount = 0;
    int m_emptyReads = 0;
    int m_gone = 0;
    RcRecord m_current = {};
    std::deque<RcPacketBytes> m_replies;
    std::deque<RcRecord> m_input;
    std::deque<RcRecord> m_setAside;
    int m_stickState = 1;
    BYTE m_lastKey[4] = {};
    int m_rfPairing = 0, m_rfReady = 0, m_rfSkip = 0;
    int m_rfResponseTime = 5;
    int m_lastRfMode = 0;
    std::deque<RcPacketBytes> m_pushed;
    int m_releaseDelay = 15;
    int m_secondGeneration = 0;
    int m_rc6Code = 0;
    BYTE m_lastMode = 0;

private:
    bool Fill();
    int StatusOfRecord(const RcRecord& record);
    void TakeFirmwareWord(BYTE info);
    void Queue(const BYTE* bytes, size_t count = KELVORC_PACKET_SIZE);
    void QueueCode(const BYTE* code, BYTE mode);
    bool KeyHeld() const;
    bool IsHeldKey(const BYTE* code) const;
    void HoldKey(const BYTE* code);
    void ReleaseKey();
    int DecodeKeyPacket(BYTE* packet);
    int DecodeToggledRemote(BYTE* packet);   // tag 0xAE
    int DecodePointer(BYTE* packet);         // tag 0xBE
    int DecodeNecFrame(BYTE* packet);        // tags 0xAC and 0xBC
    int DecodeRfPad(BYTE* packet);           // tag 0xAF
    int PressHoldOrRelease(BYTE* packet);
    int IdleStep();
    void BuildStickRecord();
};
