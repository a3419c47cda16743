/*
 * Reads 100-byte records from the kernel driver and reduces them to a status number that tells the
 * caller what to fetch next. ReadStatus drains the driver, keeps the newest real record in
 * m_current and splits a stick record into m_sticks. GetPacket then copies the current record, and
 * after status 5 GetMoreStickPacket hands out the split ones in turn.
 */
#include "HWComOld.h"

#include <algorithm>
#include <cstring>

#include "KelvoDriver.h"

namespace {

bool IsPair(const BYTE* record, BYTE value) { return record[0] == value && record[1] == value; }
const BYTE kGone = 7, kEmpty = 2, kReleased = 4;

// A negative length becomes 0 and copies nothing; one above the record size is cut to it.
int Clamp(int length) { return std::max(0, std::min(length, kRcRecordSize)); }

}  // namespace

int CHWComOld::Open(int) {
    Close();
    const int result = kelvo_driver::Open(m_hDriver);
    if (result != kOpened) return result;
    // A driver that hands out raw pad packets serves a pad receiver, not this one.
    BYTE probe[8] = {};
    if (kelvo_driver::Control(m_hDriver, kelvo_driver::kReadRawPacket, nullptr, 0, probe, sizeof(probe))) {
        kelvo_driver::Close(m_hDriver);
        return kOpenNotPresent;
    }
    m_kind = kKindOldReceiver;
    return kOpened;
}

void CHWComOld::Close() { kelvo_driver::Close(m_hDriver); }

DWORD CHWComOld::GetFirmwareVer() {
    DWORD word = 0;
    if (!kelvo_driver::Control(m_hDriver, kelvo_driver::kReadFirmware, nullptr, 0, &word, sizeof(word))) return 0;
    return word;
}

bool CHWComOld::ReadRecord(BYTE* record) {
    return kelvo_driver::Control(m_hDriver, kelvo_driver::kReadRecord, nullptr, 0, record, kRcRecordSize);
}

int CHWComOld::ReadStatus() {
    BYTE record[kRcRecordSize] = {};
    if (!m_hDriver || !ReadRecord(record)) return -1;
    if (IsPair(record, kGone)) return 7;

    const bool empty = IsPair(record, kEmpty);
    // The loop ends at an empty record or a failed read, whichever comes first.
    if (!empty) {
        // Only the newest of the records waiting in the driver counts.
        BYTE next[kRcRecordSize];
        while (ReadRecord(next) && !IsPair(next, kEmpty)) std::memcpy(record, next, kRcRecordSize);
    }
    const bool released = IsPair(record, kReleased);
    // Empty and release records do not replace m_current, so after status 2 or 4 GetPacket still
    // gives the last real record.
    if (!empty && !released) std::memcpy(m_current, record, kRcRecordSize);

    if (record[0] == 0xEE) return 0xEE;
    if (empty) return 2;
    if (released) return 4;
    if (IsStickPattern(m_current)) {
        m_stickCount = SplitStickRecord(m_current, m_sticks);
        m_stickReadPos = 1;
        return 5;
    }
    return 0;
}

int CHWComOld::GetMoreStickPacket(BYTE* record) {
    // The position is 1-based, so the records are used up once it passes the count. A null buffer
    // does not advance it.
    if (!record || m_stickReadPos > m_stickCount) return 0;
    std::memcpy(record, m_sticks[m_stickReadPos - 1], kRcRecordSize);
    ++m_stickReadPos;
    return 1;
}

// Callers pass 8-byte buffers as often as whole records: copy only what fits.
void CHWComOld::GetPacket(BYTE* buffer, int length) {
    if (!buffer) return;
    // This receiver keeps no replies: a reply read gets the empty reply packet.
    if (length == KELVORC_REPLY_LENGTH) {
        // The reply length is a marker, not a size: 8 bytes are cleared whatever its value.
        std::memset(buffer, 0, KELVORC_PACKET_SIZE);
        return;
    }
    std::memcpy(buffer, m_current, static_cast<size_t>(Clamp(length)));
}

void CHWComOld::SetPacket(const BYTE* buffer, int length) {
    if (buffer) std::memcpy(m_current, buffer, static_cast<size_t>(Clamp(length)));
}

void CHWComOld::ChangeKelvoRCSet(int remoteSet) {
    if (!m_hDriver) return;
    // Sets 101 to 112 send A0 01 and others A0 00, so 105 selects the first and 100 the second.
    const BYTE command[2] = {0xA0, static_cast<BYTE>(remoteSet >= 101 && remoteSet <= 112 ? 1 : 0)};
    kelvo_driver::Control(m_hDriver, kelvo_driver::kSelectRemoteSet, command, sizeof(command), nullptr, 0);
}
