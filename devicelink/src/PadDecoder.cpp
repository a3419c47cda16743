// How a receiver of the pad family turns raw 8-byte packets into queued records, one
// current packet, replies and a status for the poll: the fill loop, the raw decoder
// with its per-tag decoders, the remote-key state (press, hold, release), the idle
// release and the ten-packet stick records of hardware type 1.
#include <algorithm>
#include <cstring>

#include "DeviceTypes.h"
#include "HWComPad.h"

namespace {

// The idle counters stop here, so a long silence cannot overflow them.
const int kMaxIdleCount = 240;
const int kMaxEmptyReads = 10;
const int kRfReadySkips = 50;
const int kStickPackets = 10;  // packets of a stick record (hardware type 1)
const int kStickBytesPerPacket = 5;

// Tags of raw packets.
const BYTE kTagEmpty = 0xF0;      // the HID queue is empty
const BYTE kTagNotOpen = 0xF1;    // the HID device is not open
const BYTE kTagConsumed = 0xF2;   // a report the library used itself
const BYTE kTagIdle = 0xFF;
const BYTE kTagTouch = 0x86;      // a touch sample

// Mode bytes.
const BYTE kModePress = 1;
const BYTE kModeRelease = 2;
const BYTE kModeMoving = 0xBE;
const BYTE kModeStopped = 0xB0;
const BYTE kModeToggled = 0xCE;

// Packets with these tags skip the key decoders and go into the queue unchanged, for the hardware
// types that QueuesTaggedPackets accepts.
bool IsQueuedTag(BYTE tag) {
    switch (tag) {
    case 0x82: case 0x86: case 0x88: case 0x8C: case 0xBF: case 0xDD: case 0xDF: case 0xEE: case 0xF8: case 0xF9:
        return true;
    default:
        return false;
    }
}

bool QueuesTaggedPackets(int hwType) { return hwType >= 2 && hwType <= 9 && hwType != 4; }

// Looks at the first six bytes only, because byte 6 can carry the firmware information and byte 7
// the tag.
bool IsAllFF(const BYTE* packet) {
    return std::all_of(packet, packet + 6, [](BYTE b) { return b == 0xFF; });
}

bool SameCode(const BYTE* a, const BYTE* b) { return std::memcmp(a, b, 4) == 0; }

bool CodeIs(const BYTE* code, BYTE c0, BYTE c1, BYTE c2, BYTE c3) {
    return code[0] == c0 && code[1] == c1 && code[2] == c2 && code[3] == c3;
}

// The value must have no bits outside its mask, or no code could ever match it.
bool MatchesMasked(const BYTE* code, const BYTE (&mask)[4], const BYTE (&value)[4]) {
    for (int i = 0; i < 4; ++i)
        if ((code[i] & mask[i]) != value[i]) return false;
    return true;
}

// Stick-record run code of n equal bits of value v; 0 for no run.
BYTE RunCode(int n, int v) {
    // The code holds a length class and the bit value: 7 ones give 2 + 1 = 3, and 25 zeros give 6.
    // A run of 1 to 4 zeros also gives 0, so the result alone cannot tell a short run from none.
    if (n <= 0) return 0;
    if (n <= 4) return static_cast<BYTE>(v);
    if (n <= 9) return static_cast<BYTE>(2 + v);
    if (n <= 20) return static_cast<BYTE>(4 + v);
    return static_cast<BYTE>(6 + v);
}

}  // namespace

// Remote key codes: 0 unknown, 1 press, 2 release form, 3 the second family's frames.
int ClassifyKeyCode(const BYTE* code) {
    static const BYTE kFamily1Mask[4] = {0xFC, 0xC9, 0x3F, 0xFF};
    static const BYTE kFamily1A[4] = {0x28, 0x81, 0x15, 0xB7};
    static const BYTE kFamily1B[4] = {0x30, 0x81, 0x15, 0xC7};
    static const BYTE kFamily2Mask[4] = {0xFC, 0x00, 0x07, 0xFF};
    static const BYTE kFamily2[4] = {0x68, 0x00, 0x01, 0xB7};

    const bool family1 = (code[0] == 0x27 && code[2] == 0x15 && code[3] == 0xB7 && code[1] >= 0x81 && code[1] <= 0x8D) ||
                         MatchesMasked(code, kFamily1Mask, kFamily1A) || MatchesMasked(code, kFamily1Mask, kFamily1B);
    // The family mask leaves out bit 0x40 of byte 2, and that bit tells release from press: 28 81
    // 15 B7 gives 1 and 28 81 55 B7 gives 2.
    if (family1) return (code[2] & 0x40) ? 2 : 1;
    // Besides the masked bits, three pairs of neighbouring bits must differ, two of them across a
    // byte boundary. 68 82 81 B7 passes: bit 0 of byte 0 is 0 against a 1, bits 2 and 1 of byte 1
    // are 0 and 1, and bit 0 of byte 1 is 0 against a 1.
    if (MatchesMasked(code, kFamily2Mask, kFamily2) && (((code[1] >> 7) ^ code[0]) & 1) &&
        ((((code[1] >> 1) ^ code[1]) >> 1) & 1) && (((code[2] >> 7) ^ code[1]) & 1))
        return 3;
    if (CodeIs(code, 0x29, 0xA2, 0x95, 0xB7) || CodeIs(code, 0x2B, 0xA3, 0x85, 0xB7)) return 1;
    return 0;
}

// One poll: empty the device into m_input, report the newest record and set the older ones aside.
// -1 means the device cannot be read, 7 that it is gone and 2 that there is nothing new; other
// results come from StatusOfRecord.
int CHWComPad::ReadStatus() {
    if (!m_hDriver && !IsHidKind()) return -1;
    if (m_hwType == 3) m_pushed.clear();
    // For these receivers the set-aside list is emptied on each poll. For the others it outlives
    // polls that bring nothing new and is emptied once a new record has arrived.
    const bool dropSetAsideFirst = m_hwType == 5 || m_hwType == 8 || (m_secondGeneration && m_rc6Code);
    if (dropSetAsideFirst) m_setAside.clear();
    if (!Fill()) return -1;
    if (m_gone) return 7;
    if (m_input.empty()) return 2;
    if (!dropSetAsideFirst) m_setAside.clear();

    // Only the newest record is reported; the older ones wait in the set-aside list.
    if (m_hwType != 3) {
        // With A, B and C queued, A and B are set aside in that order and C stays to be reported.
        while (m_input.size() > 1) {
            m_setAside.push_back(m_input.front());
            m_input.pop_front();
        }
    } else {
        while (m_input.size() >= 2) {
            // The copy has to be taken before pop_front destroys the element, and assign below
            // also replaces the whole queue.
            const RcRecord record = m_input.front();
            m_input.pop_front();
            // A pairing request of an unpaired RF pad wins over everything queued.
            if (m_rfPairing == 0 && record[7] == 0xDF) {
                m_input.assign(1, record);
                break;
            }
            m_setAside.push_back(record);
        }
    }
    const RcRecord record = m_input.front();
    m_input.pop_front();
    return StatusOfRecord(record);
}

// Makes the record the current packet and turns it into a status. A known tag in byte 7 goes
// before the mode in byte 4, so a tagged packet is reported by its tag whatever its mode byte
// holds.
int CHWComPad::StatusOfRecord(const RcRecord& record) {
    const BYTE mode = record[4], tag = record[7];
    auto byMode = [&](bool allModes) {
        switch (mode) {
        case kModeRelease: return 4;
        case kModePress: return 0;
        default: break;
        }
        // Moving and stopped pointers report the mode byte itself, so 0xBE comes back as 190.
        // Callers that pass false get 9 for these modes.
        if (allModes) {
            if (mode == 3) return 8;
            if (mode == kModeMoving || mode == kModeStopped) return static_cast<int>(mode);
        }
        return 9;
    };
    // Replaces just the packet bytes at the head of m_current; the rest of the 100-byte record
    // keeps its old content.
    auto takePacket = [&] { std::memcpy(m_current.data(), record.data(), KELVORC_PACKET_SIZE); };

    switch (m_hwType) {
    case 1:
        m_current = record;
        // Two leading 4s mark the record that IdleStep queues when the stick is let go. Run codes
        // go up to 7, so a 4 alone would not tell them apart.
        return record[0] == 4 && record[1] == 4 ? 4 : 0;
    case 2:
    case 7:
    case 5:
    case 8: {
        takePacket();
        switch (tag) {
        case 0xEE: case 0xDD: case 0xCE: case 0x82: case 0x86: case 0x88: case 0x8C:
            return tag;
        default:
            break;
        }
        const bool repliesSpecial = m_hwType == 2 || m_hwType == 7;
        // This packet is both the current packet and a queued reply, so it can be fetched either
        // way.
        if (repliesSpecial && tag == 0xF9) {
            RcPacketBytes reply;
            std::memcpy(reply.data(), record.data(), reply.size());
            m_replies.push_back(reply);
            return 0xF9;
        }
        if (repliesSpecial && tag == 0xF8) return 0xF8;
        return byMode(true);
    }
    case 3:
        takePacket();
        if (tag == 0xBF) return 0xBF;
        if (tag == 0xDF) {
            // A new pairing starts the skip count again, so DecodeRfPad drops the next packets
            // before it decodes any.
            m_rfReady = m_rfSkip = 0;
            m_rfPairing = 1;
            return 0xDF;
        }
        return byMode(false);
    case 6:
    case 9:
        takePacket();
        return tag == 0xEE ? 0xEE : byMode(false);
    default:
        return 2;
    }
}

// Reads until the device has nothing more, so one poll can queue many records. A device that is
// gone still returns true, with m_gone set, which lets ReadStatus tell 7 from a read error.
bool CHWComPad::Fill() {
    if (!m_hDriver && !IsHidKind()) return false;
    m_gone = 0;
    for (;;) {
        const int result = DecodeRawPacket();
        if (result != kRawNothingMore) m_emptyReads = 0;
        switch (result) {
        case kRawReadError:
            return false;
        case kRawGone:
            m_gone = 1;
            return true;
        case kRawNothingMore:
            // A driver pad that stays silent is reopened: the driver may have lost it.
            if (m_kind == kKindPadReceiver && ++m_emptyReads > kMaxEmptyReads) {
                Close();
                Open(0);
            }
            return true;
        default:
            break;
        }
    }
}

// Maps 0..2 to 1..3, 3..223 to 5..225 and 255 to 1, so 4 never comes out. For 224..254 the word
// stays 0, which means unknown, and a later packet is tried instead.
void CHWComPad::TakeFirmwareWord(BYTE info) {
    if (info <= 2) m_firmwareWord = info + 1u;
    else if (info <= 223) m_firmwareWord = info + 2u;
    else if (info == 255) m_firmwareWord = 1;
    else return;
    m_hwType = HardwareTypeFromFirmwareWord(static_cast<LONG>(m_firmwareWord));
    BeginSequence();
}

// Hardware type 1 spreads a record over packets numbered 1 to 10, with one assembly buffer for
// each of the five data bytes. The other accepted types use single packets numbered 1.
void CHWComPad::BeginSequence() {
    if (m_hwType == 1) {
        m_firstSeq = 1;
        m_lastSeq = kStickPackets;
        for (auto& buffer : m_assembly) buffer.assign(static_cast<size_t>(m_lastSeq - m_firstSeq + 1), 0);
    } else if (m_hwType >= 2 && m_hwType <= 9 && m_hwType != 4) {
        m_firstSeq = m_lastSeq = 1;
    }
    m_idleCount = 0;
    m_expectedSeq = m_firstSeq;
}

// Reads one packet, settles its tag and passes it to the matching decoder. The result tells Fill
// whether to go on reading, so a packet that is ignored must not return kRawNothingMore.
int CHWComPad::DecodeRawPacket() {
    if (!m_hDriver && !IsHidKind()) return kRawReadError;
    BYTE packet[KELVORC_PACKET_SIZE] = {};
    if (!ReadRawPacket(packet)) return kRawReadError;
    // A reference, so a tag rewritten below also changes the packet that is queued or decoded.
    BYTE& tag = packet[7];
    if (tag == kTagTouch) NoteTouchReport();

    if (m_kind == kKindHid2 && tag == kTagConsumed) return kRawNothingQueued;
    // Handled before the firmware byte is looked at, so an empty answer is never used to choose
    // the hardware type. For types 7 and 8 an empty queue also counts as idle time.
    if (tag == kTagEmpty) {
        if (m_hwType == 7 || m_hwType == 8) IdleStep();
        return kRawNothingMore;
    }
    // Must come before the tags are dispatched, because the decoders choose their behaviour by
    // m_hwType.
    if (m_firmwareWord == 0) TakeFirmwareWord(packet[6]);

    // The top three bits of byte 0 split tag 0xAE: 0x25 gives 1 and becomes a toggled packet, 0x05
    // gives 0 and becomes a pointer packet, and 0x85 gives 4 and stays a key. Other values count
    // as idle.
    const int top = packet[0] >> 5;
    if (tag == 0xAE) {
        if (top == 1) tag = kModeToggled;
        else if (top == 0) tag = 0xBE;
        else if (top != 4) return IdleStep();
    } else if (tag == 0xBE && top != 0) {
        return IdleStep();
    }

    if (IsQueuedTag(tag) || tag == kModeToggled) {
        if (tag == kModeToggled) m_lastMode = kModeToggled;
        if (QueuesTaggedPackets(m_hwType)) Queue(packet);
        return kRawTagQueued;
    }
    switch (tag) {
    case 0xAE: return DecodeToggledRemote(packet);
    case 0xBE: return DecodePointer(packet);
    case 0xAC:
    case 0xBC: return DecodeNecFrame(packet);
    case 0xAF: return DecodeRfPad(packet);
    case kTagNotOpen:
        // Forgetting the word makes the next packet with usable information choose the hardware
        // type again.
        m_firmwareWord = 0;
        return kRawGone;
    case kTagIdle:
        return IdleStep();
    default:
        break;
    }
    if (tag >= 0xE0) return kRawIgnored;

    // A key packet; two remotes send their codes in a second form.
    if (CodeIs(packet, 0x29, 0xA3, 0x95, 0xB7)) packet[1] = 0xA2;
    else if (CodeIs(packet, 0x2B, 0xA3, 0x95, 0xB7)) packet[2] = 0x85;
    return DecodeKeyPacket(packet);
}

void CHWComPad::Queue(const BYTE* bytes, size_t count) {
    // The record starts zeroed, so a short packet leaves no old bytes behind it.
    RcRecord record = {};
    std::memcpy(record.data(), bytes, std::min(count, record.size()));
    m_input.push_back(record);
}

void CHWComPad::QueueCode(const BYTE* code, BYTE mode) {
    BYTE packet[KELVORC_PACKET_SIZE] = {code[0], code[1], code[2], code[3], mode, 0, 0, 0};
    Queue(packet);
}

// Four zero bytes stand for no key, so a code of zeros can never count as held.
bool CHWComPad::KeyHeld() const { return m_lastKey[0] || m_lastKey[1] || m_lastKey[2] || m_lastKey[3]; }
bool CHWComPad::IsHeldKey(const BYTE* code) const { return SameCode(code, m_lastKey); }
void CHWComPad::HoldKey(const BYTE* code) { std::memcpy(m_lastKey, code, 4); }
void CHWComPad::ReleaseKey() { std::memset(m_lastKey, 0, 4); }

int CHWComPad::DecodeKeyPacket(BYTE* packet) {
    const int seq = packet[7];
    // Byte 7 is the packet's number in its sequence. If 4 arrives where 3 is expected, the partial
    // record is given up and packets are ignored until the next 1.
    if (seq < m_firstSeq || seq > m_lastSeq || seq != m_expectedSeq) {
        m_expectedSeq = m_firstSeq;
        return kRawIgnored;
    }
    if (m_hwType == 1) {
        m_idleCount = 0;
        const size_t at = static_cast<size_t>(seq - m_firstSeq);
        for (int b = 0; b < kStickBytesPerPacket; ++b)
            if (at < m_assembly[b].size()) m_assembly[b][at] = packet[b];
        if (seq < m_lastSeq) {
            ++m_expectedSeq;
            return kRawPartStored;
        }
        m_expectedSeq = m_firstSeq;
        BuildStickRecord();
        // BuildStickRecord queues its record in state 1 only, so the result follows the state.
        return m_stickState == 1 ? kRawQueued : kRawIgnored;
    }
    if ((m_hwType != 2 && m_hwType != 7) || seq != m_lastSeq) return kRawIgnored;

    const int keyClass = ClassifyKeyCode(packet);
    // Classes 1 and 2 equal the press and release modes, so the class can serve as the mode byte.
    // Class 3 is later reported as 8 and class 0 as 9.
    packet[4] = static_cast<BYTE>(keyClass);
    switch (keyClass) {
    case 1:
        m_idleCount = 0;
        if (!KeyHeld()) {
            // A key tapped once is held longer than one that repeats.
            m_releaseDelay = 30;
            HoldKey(packet);
            Queue(packet);
        } else {
            m_releaseDelay = 15;
            if (!IsHeldKey(packet)) {
                // Another key: release the held one; the new one counts from its next packet.
                BYTE release[4] = {m_lastKey[0], m_lastKey[1], static_cast<BYTE>(m_lastKey[2] | 0x40), m_lastKey[3]};
                QueueCode(release, kModeRelease);
                ReleaseKey();
            }
        }
        return kRawQueued;
    case 2: {
        m_idleCount = 0;
        // The release form is the held code with bit 0x40 set: 28 81 15 B7 becomes 28 81 55 B7. A
        // release that does not belong to the held key is swallowed.
        const BYTE releaseForm[4] = {m_lastKey[0], m_lastKey[1], static_cast<BYTE>(m_lastKey[2] | 0x40), m_lastKey[3]};
        const bool ownRelease = KeyHeld() && SameCode(packet, releaseForm);
        // These two keys send a release that differs from the held code in more than bit 0x40, so
        // they are matched by their full codes.
        const bool oddRelease = (CodeIs(m_lastKey, 0x29, 0xA2, 0x95, 0xB7) && CodeIs(packet, 0x29, 0xA3, 0xD5, 0xB7)) ||
                                (CodeIs(m_lastKey, 0x2B, 0xA3, 0x85, 0xB7) && CodeIs(packet, 0x2B, 0xA3, 0xD5, 0xB7));
        if (ownRelease || oddRelease) {
            Queue(packet);
            ReleaseKey();
        }
        return kRawQueued;
    }
    default:
        // Codes outside the press and release families are queued on each packet, and a held key
        // is forgotten without a release record.
        Queue(packet);
        ReleaseKey();
        return kRawQueued;
    }
}

// Counts idle packets since the last activity and makes up the release that the remote did not
// send. The limit is the number of idle steps a held key survives; the decoders set the count back
// to 0 when its packets arrive.
int CHWComPad::IdleStep() {
    const bool shortRelease = m_secondGeneration && m_rc6Code;
    int limit = 0;
    switch (m_hwType) {
    case 1:
        m_idleCount = std::min(m_idleCount + 1, kMaxIdleCount);
        // Testing for exactly 2 gives one release per quiet stretch, as the count goes on past it.
        if (m_idleCount != 2) return kRawNothingQueued;
        // The stick was let go: a record of 4s reads as its release.
        m_expectedSeq = m_firstSeq;
        m_stickState = 3;
        {
            RcRecord released;
            released.fill(4);
            m_input.push_back(released);
        }
        return kRawQueued;
    case 2: limit = shortRelease ? 10 : 100; break;
    case 7: limit = shortRelease ? 10 : m_releaseDelay; break;
    case 3: limit = m_rfResponseTime; break;
    case 5: case 6: case 9: limit = 15; break;
    case 8: limit = 10; break;
    default: return kRawNothingQueued;
    }
    m_idleCount = std::min(m_idleCount + 1, kMaxIdleCount);
    // Nothing is released twice, because ReleaseKey below clears the held code until a new press.
    if (m_idleCount < limit || !KeyHeld()) return kRawNothingQueued;

    switch (m_hwType) {
    case 2:
    case 7: {
        // Types 2 and 7 get the release in the remote's own form, with bit 0x40 set. The other
        // types get the held code unchanged and tell the release by its mode.
        const BYTE release[4] = {m_lastKey[0], m_lastKey[1], static_cast<BYTE>(m_lastKey[2] | 0x40), m_lastKey[3]};
        QueueCode(release, kModeRelease);
        break;
    }
    case 5:
    case 8:
        if (m_lastMode == kModeMoving) {
            // A pointer that stops moving: a zero code in the stopped mode.
            const BYTE zero[4] = {};
            QueueCode(zero, kModeStopped);
            m_lastMode = kModeStopped;
        } else {
            QueueCode(m_lastKey, kModeRelease);
            m_lastMode = kModeRelease;
        }
        break;
    default:
        QueueCode(m_lastKey, kModeRelease);
        break;
    }
    ReleaseKey();
    return kRawQueued;
}

// Press, hold or release of a remote that repeats its code while a key is held.
int CHWComPad::PressHoldOrRelease(BYTE* packet) {
    // Packets A, A, B, B queue a press of A, nothing, a release of A and a press of B. The packet
    // that brings the change is used up by the release.
    if (!KeyHeld()) {
        HoldKey(packet);
        packet[4] = kModePress;
        m_lastMode = kModePress;
        Queue(packet);
    } else if (!IsHeldKey(packet)) {
        QueueCode(m_lastKey, kModeRelease);
        m_lastMode = kModeRelease;
        ReleaseKey();
    }
    return kRawQueued;
}

int CHWComPad::DecodeToggledRemote(BYTE* packet) {
    if (m_hwType != 5 && m_hwType != 8) return kRawIgnored;
    if (IsAllFF(packet)) return IdleStep();
    // The remote flips byte 2 on every new press of the same key.
    const bool toggled = KeyHeld() && packet[2] != m_lastToggle;
    m_lastToggle = packet[2];
    // With the bit forced on, 0x0C and 0x8C both become 0x8C, so the two forms of a key compare as
    // equal.
    packet[2] |= 0x80;
    m_idleCount = 0;
    if (KeyHeld() && IsHeldKey(packet)) {
        // The same key was pressed again without an idle gap; the new press is only noted here and
        // no record is queued.
        if (toggled) m_pendingRelease = 1;
        return kRawQueued;
    }
    return PressHoldOrRelease(packet);
}

int CHWComPad::DecodePointer(BYTE* packet) {
    if (m_hwType != 5 && m_hwType != 8) return kRawIgnored;
    if (IsAllFF(packet)) return IdleStep();
    m_idleCount = 0;
    const BYTE zero[4] = {};
    // A pointer uses the held code for its last movement. Zeros after a movement queue one stop
    // and clear it, so further zeros do not come back to this branch.
    if (KeyHeld() && SameCode(packet, zero)) {
        packet[4] = kModeStopped;
        m_lastMode = kModeStopped;
        Queue(packet);
        ReleaseKey();
    } else if (!KeyHeld() || !IsHeldKey(packet)) {
        // A movement is queued when its four bytes differ from the last one; an exact repeat only
        // keeps the idle count at 0.
        packet[4] = kModeMoving;
        m_lastMode = kModeMoving;
        Queue(packet);
        HoldKey(packet);
    }
    return kRawQueued;
}

int CHWComPad::DecodeNecFrame(BYTE* packet) {
    const BYTE tag = packet[7];
    if (tag == 0xAC && m_hwType != 6) return kRawIgnored;
    if (tag == 0xBC && m_hwType != 9) return kRawIgnored;
    // Byte 3 must be the inverse of byte 2, as in 45 BA. Tag 0xBC drops the same check on bytes 0
    // and 1, so there they can hold any address.
    const bool valid = (packet[2] ^ packet[3]) == 0xFF && (tag == 0xBC || (packet[0] ^ packet[1]) == 0xFF);
    if (!valid) return IdleStep();
    m_idleCount = 0;
    // A repeat frame carries no key. The idle count was set to 0 just above, so it keeps a held
    // key alive, while without one it counts as idle.
    if (packet[2] == 0xFF && packet[3] == 0x00) return KeyHeld() ? kRawQueued : IdleStep();  // repeat frame
    if (!KeyHeld()) {
        HoldKey(packet);
        packet[4] = kModePress;
        Queue(packet);
    } else {
        // A full code while a key is held queues the release alone, even for the same key; the
        // next full code is the press.
        QueueCode(m_lastKey, kModeRelease);
        ReleaseKey();
    }
    return kRawQueued;
}

int CHWComPad::DecodeRfPad(BYTE* packet) {
    if (m_hwType != 3) return kRawIgnored;
    if (m_rfPairing == 0) return IdleStep();
    if (m_rfReady == 0) {
        // The first packets after pairing are noise.
        if (++m_rfSkip > kRfReadySkips) m_rfReady = 1;
        return IdleStep();
    }
    if (IsAllFF(packet)) return IdleStep();
    // Byte 3 is the XOR of the three before it. A damaged packet leaves a held key alone and does
    // not restart its idle count.
    if ((packet[0] ^ packet[1] ^ packet[2]) != packet[3]) return KeyHeld() ? kRawQueued : IdleStep();
    // Runs before the filter on byte 1, so packets that carry no key still update the mode: 48
    // gives 0, 49 gives 1 and 3 changes nothing.
    if (packet[2] != 3) m_lastRfMode = packet[2] > 48 ? 1 : 0;
    if (packet[1] != 0x44) return IdleStep();
    // Done after the checksum, which has to see the bytes as received; from here on both codes are
    // the same key.
    if (packet[2] == 0x4A) {
        packet[2] = 0x1A;
        packet[3] = 0xE5;
    }
    m_idleCount = 0;
    return PressHoldOrRelease(packet);
}

// Turns the 400 assembled bits into run codes, updates the stick state from their pattern and
// queues the record when that state is 1.
void CHWComPad::BuildStickRecord() {
    RcRecord record = {};
    int position = 0;
    auto write = [&](BYTE code, bool hasCode) {
        if (hasCode) record[static_cast<size_t>(position)] = code;
        // The position moves on even when no code is written, and it stops at the last byte, so
        // long input cannot run past the record.
        position = std::min(position + 1, kRcRecordSize - 1);
    };
    const int bits = kStickPackets * kStickBytesPerPacket * 8;
    // Starting with an empty run of zeros puts zero runs at even positions and one runs at odd
    // ones. If the first bit is 1, position 0 is skipped and keeps its 0.
    int runBit = 0, runLength = 0, index = 0;
    for (int packet = 0; packet < kStickPackets; ++packet) {
        for (int b = 0; b < kStickBytesPerPacket; ++b) {
            const BYTE byte = static_cast<size_t>(packet) < m_assembly[b].size() ? m_assembly[b][static_cast<size_t>(packet)] : 0;
            // Bits are taken from the highest down, packet by packet, so a run can continue across
            // bytes and packets.
            for (int bit = 7; bit >= 0; --bit, ++index) {
                const int value = (byte >> bit) & 1;
                const bool last = index == bits - 1;
                if (value == runBit) {
                    ++runLength;
                    if (last) write(RunCode(runLength, runBit), true);
                    continue;
                }
                write(RunCode(runLength, runBit), runLength > 0);
                if (last) {
                    // The last bit opens a run that no later bit can close, so it is written here;
                    // the code of a one-bit run equals its value.
                    write(static_cast<BYTE>(value), true);
                    write(static_cast<BYTE>(runBit), true);
                }
                runBit = value;
                runLength = 1;
            }
        }
    }

    // 400 ones give this pattern: position 0 is skipped and the single run of ones writes 7 at
    // position 1.
    const bool releasePattern = record[1] == 7 && record[0] == 0 &&
                                std::all_of(record.begin() + 2, record.end(), [](BYTE b) { return b == 0; });
    static const BYTE kStickStart[8] = {6, 5, 0, 1, 0, 1, 0, 1};
    // The first form is a long run of zeros, 10 to 20 ones and then short runs. The second leaves
    // positions 3, 5, 7 and 9 open, so ones of different lengths are accepted there.
    const bool stickStart = std::memcmp(record.data(), kStickStart, sizeof(kStickStart)) == 0 ||
                            (record[0] == 2 && record[1] == 3 && record[2] == 0 && record[4] == 0 && record[6] == 0 &&
                             record[8] == 0 && record[10] == 0 && record[11] == 7);
    // After a release (3) the next record is accepted whatever its start; from states 1 and 2 it
    // needs a known start, otherwise the state becomes 2 and nothing is queued. A release pattern
    // only sets the state here, as the release record comes from IdleStep.
    if (releasePattern) m_stickState = 3;
    else if (m_stickState == 3) m_stickState = 1;
    else if ((m_stickState == 1 || m_stickState == 2) && stickStart) m_stickState = 1;
    else m_stickState = 2;

    if (m_stickState == 1) m_input.push_back(record);
}
