// CHWComOld: the older remote-control receiver behind the maker's kernel driver. It
// reports 100-byte records; a record that begins with a stick pattern carries up to
// three more, read one by one with GetMoreStickPacket.
#pragma once

#include "HWComBase.h"
#include "StickPattern.h"

class CHWComOld : public CHWComBase {
public:
    ~CHWComOld() override { Close(); }

    int Open(int flags) override;
    void Close() override;
    int GetHWType() override { return 1; }
    DWORD GetFirmwareVer() override;
    int ReadStatus() override;
    void GetPacket(BYTE* buffer, int length) override;
    void SetPacket(const BYTE* buffer, int length) override;
    int GetMoreStickPacket(BYTE* record) override;
    void ChangeKelvoRCSet(int remoteSet) override;

private:
    bool ReadRecord(BYTE* record);

    BYTE m_current[kRcRecordSize] = {};
    BYTE m_sticks[kMaxStickRecords][kRcRecordSize] = {};
    int m_stickCount = 0;
    int m_stickReadPos = 1;  // 1-based
};
