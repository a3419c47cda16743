/*
 * Drives the pad receiver through raw 8-byte packets from the kernel driver. Open probes for raw
 * packet support, waits for the firmware word and only then marks the device as a pad receiver.
 * Packets wait in separate queues for pushed, set-aside and reply packets, and GetPacket chooses
 * between these and the current packet by hardware type and requested length. CloseReceiver
 * empties everything, so each opening starts afresh.
 */
#include "HWComPad.h"

#include <algorithm>
#include <cstring>

#include "DeviceTypes.h"
#include "KelvoDriver.h"

namespace {

const int kFirmwareReads = 50;
const DWORD kFirmwareReadGapMs = 20;

size_t RecordCopyLength(int length) {
    return static_cast<size_t>(std::max(0, std::min(length, kRcRecordSize)));
}

// A reply read copies one packet; other reads at most a record and at most the length.
size_t PacketCopyLength(int length) {
    return length == KELVORC_REPLY_LENGTH ? KELVORC_PACKET_SIZE : RecordCopyLength(length);
}

}  // namespace

int CHWComPad::Open(int) {
    CloseReceiver();
    const int result = kelvo_driver::Open(m_hDriver);
    if (result != kOpened) return result;
    // An older receiver's driver refuses raw packets.
    BYTE probe[KELVORC_PACKET_SIZE] = {};
    if (!ReadRawPacket(probe)) {
        kelvo_driver::Close(m_hDriver);
        return kOpenNotPresent;
    }
    WaitForFirmware();
    m_kind = kKindPadReceiver;
    return kOpened;
}

void CHWComPad::WaitForFirmware() {
    m_emptyReads = 0;
    for (int read = 1; read <= kFirmwareReads; ++read) {
        DecodeRawPacket();
        // The last read leaves before the sleep, so a silent receiver costs 49 pauses of 20 ms,
        // about one second, and Open still succeeds.
        if (m_firmwareWord != 0 || read == kFirmwareReads) break;
        Sleep(kFirmwareReadGapMs);
    }
    BYTE unused[KELVORC_PACKET_SIZE] = {};
    kelvo_driver::Control(m_hDriver, kelvo_driver::kAfterFirmware, nullptr, 0, unused, sizeof(unused));
    // Input gathered while waiting for the firmware word is dropped, so the client does not get it
    // as fresh input.
    m_input.clear();
    m_setAside.clear();
    m_pushed.clear();
}

void CHWComPad::ClearQueues() {
    // Swapping with an empty vector gives the memory back as well; clear() would keep the
    // capacity.
    for (auto& buffer : m_assembly) std::vector<BYTE>().swap(buffer);
    m_input.clear();
    m_setAside.clear();
    m_pushed.clear();
    m_replies.clear();
}

// The firmware word goes with the buffers: a reopened receiver must learn it, and
// rebuild its buffers, from its first packet again.
void CHWComPad::CloseReceiver() {
    kelvo_driver::Close(m_hDriver);
    ClearQueues();
    m_firmwareWord = 0;
}

int CHWComPad::ReadRawPacket(BYTE* packet) {
    return kelvo_driver::Control(m_hDriver, kelvo_driver::kReadRawPacket, nullptr, 0, packet, KELVORC_PACKET_SIZE);
}

void CHWComPad::GetPacket(BYTE* buffer, int length) {
    if (!buffer) return;
    const size_t count = PacketCopyLength(length);
    // Hardware type 3 serves pushed packets first, one per call, even for a reply read, and falls
    // back to the current packet. Other types answer a reply read from the reply queue, or with
    // zeros when it is empty.
    if (m_hwType == 3) {
        if (!m_pushed.empty()) {
            std::memcpy(buffer, m_pushed.front().data(), std::min(count, m_pushed.front().size()));
            m_pushed.pop_front();
            return;
        }
    } else if (length == KELVORC_REPLY_LENGTH) {
        RcPacketBytes reply = {};
        if (!m_replies.empty()) {
            reply = m_replies.front();
            m_replies.pop_front();
        }
        std::memcpy(buffer, reply.data(), reply.size());
        return;
    }
    std::memcpy(buffer, m_current.data(), count);
}

void CHWComPad::CopyCurrentPacket(BYTE* buffer) {
    if (buffer) std::memcpy(buffer, m_current.data(), KELVORC_PACKET_SIZE);
}

void CHWComPad::SetPacket(const BYTE* buffer, int length) {
    if (buffer) std::memcpy(m_current.data(), buffer, RecordCopyLength(length));
}

int CHWComPad::GetDeletedPacket(BYTE* buffer, int length) {
    if (m_setAside.empty()) return 0;
    if (buffer) std::memcpy(buffer, m_setAside.front().data(), RecordCopyLength(length));
    // The packet leaves the queue even when the buffer is null, so a null buffer skips one.
    m_setAside.pop_front();
    return 1;
}

int CHWComPad::PushPacket(const BYTE* packet) {
    RcPacketBytes copy = {};
    if (packet) std::memcpy(copy.data(), packet, copy.size());
    m_pushed.push_back(copy);
    return 1;
}

void CHWComPad::ChangeRC6(int on) {
    // Firmware 160 and 161 are type 5 whatever is asked. Otherwise only types 2 and 5 can switch,
    // and the firmware listed last is put back to 2: word 40 with on set goes to 5 and then to 2.
    if (m_firmwareWord == 160 || m_firmwareWord == 161) {
        m_hwType = 5;
        return;
    }
    if (m_hwType != 2 && m_hwType != 5) return;
    m_hwType = on ? 5 : 2;
    if (m_firmwareWord == 27 || m_firmwareWord == 29 || (m_firmwareWord >= 35 && m_firmwareWord <= 79)) m_hwType = 2;
}

int CHWComPad::SetRFID(BYTE a, BYTE b, BYTE c) {
    if (!m_hDriver) return 0;
    const BYTE command[KELVORC_PACKET_SIZE] = {a, b, c, 0, 0, 0, 0, 0x20};
    if (!kelvo_driver::Control(m_hDriver, kelvo_driver::kSetRfId, command, sizeof(command), nullptr, 0)) return 0;
    // The pairing state changes only after the driver has accepted the command. A first byte of 2
    // sets both flags; another value ends pairing but leaves m_rfReady as it was.
    if (a == 2) m_rfPairing = m_rfReady = 1;
    else m_rfPairing = 0;
    return 1;
}

void CHWComPad::SetRFResponseTime(int cycles) {
    if (m_hwType == 3) m_rfResponseTime = cycles;
}

int CHWComPad::GetLastRFMode() { return m_hwType == 3 ? m_lastRfMode : 0; }
