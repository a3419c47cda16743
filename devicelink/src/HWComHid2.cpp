/*
 * Turns the library's 8-byte commands into 64-byte reports and input reports back into 8-byte
 * packets, with byte 7 as the tag in both directions. FindDevice settles the device kind and opens
 * the channel objects; after that SendData goes through ConvertCommand, while TranslateReport pops
 * a queued report and picks the packet by its first two bytes. The IR mode and the learning flag
 * decide whether a report reaches the client or is used here and answered with tag 0xF2. Some
 * state outlives a call: a clock command waits for its successor, and the RC6 toggle byte is
 * compared with the previous one.
 */
#include "HWComHid2.h"

#include <cstring>

#include "DeviceTypes.h"

namespace {

const int kReportSize = 64;
const USHORT kMainUsagePage = 0xFFCC;
const USHORT kFirstChannelUsagePage = 0xFFC1;

// Products whose main interface comes with channel interfaces.
bool HasChannels(WORD productId) { return productId == 0x3CC0 || productId == 0x4080; }

// Products whose event reports put their values two bytes earlier.
bool IsEarlyEventProduct(WORD productId) { return productId == 0x0CC4 || productId == 0x2980; }

struct Rc6Key {
    BYTE key;
    BYTE code[3];
};

// Key number of an RC6 remote -> the key code the library's clients know.
const Rc6Key kRc6Keys[] = {
    {0, {0x2B, 0xA5, 0x95}},  {1, {0x28, 0xB5, 0x95}},  {2, {0x2B, 0xB1, 0x95}},  {3, {0x28, 0xB1, 0x95}},
    {4, {0x2A, 0x85, 0x95}},  {5, {0x29, 0x95, 0x95}},  {6, {0x2A, 0xA5, 0x95}},  {7, {0x2B, 0x93, 0x95}},
    {8, {0x2A, 0x85, 0x15}},  {9, {0x2A, 0xA1, 0x15}},  {10, {0x27, 0x81, 0x15}}, {11, {0x27, 0x82, 0x15}},
    {12, {0x28, 0x91, 0x15}}, {13, {0x2A, 0xB1, 0x95}}, {14, {0x2B, 0x95, 0x95}}, {15, {0x28, 0xB7, 0x15}},
    {16, {0x28, 0xA3, 0x95}}, {17, {0x28, 0xA5, 0x95}}, {18, {0x28, 0x93, 0x95}}, {19, {0x28, 0x87, 0x95}},
    {20, {0x2B, 0x81, 0x15}}, {21, {0x2A, 0x81, 0x95}}, {22, {0x2A, 0x81, 0x15}}, {23, {0x29, 0x81, 0x15}},
    {24, {0x2A, 0x91, 0x15}}, {25, {0x2B, 0x97, 0x15}}, {26, {0x29, 0x81, 0x95}}, {27, {0x2B, 0x91, 0x15}},
    {28, {0x29, 0xA1, 0x15}}, {29, {0x28, 0xB5, 0x15}}, {30, {0x2A, 0xA5, 0x15}}, {31, {0x28, 0x95, 0x15}},
    {32, {0x29, 0xA5, 0x15}}, {33, {0x2B, 0xA5, 0x15}}, {34, {0x28, 0xA1, 0x95}}, {35, {0x28, 0xA1, 0x15}},
    {36, {0x2B, 0xA3, 0x85}}, {37, {0x27, 0x83, 0x15}}, {38, {0x27, 0x84, 0x15}}, {39, {0x29, 0xA5, 0x95}},
    {50, {0x27, 0x8E, 0x15}}, {51, {0x27, 0x8F, 0x15}}, {52, {0x29, 0x93, 0x95}}, {70, {0x28, 0xA5, 0x15}},
    {71, {0x29, 0x91, 0x95}}, {72, {0x27, 0x85, 0x15}}, {73, {0x2B, 0xA1, 0x15}}, {74, {0x2B, 0x85, 0x15}},
    {75, {0x27, 0x90, 0x15}}, {76, {0x2B, 0x85, 0x95}}, {77, {0x29, 0x85, 0x95}}, {78, {0x27, 0x86, 0x15}},
    {80, {0x27, 0x87, 0x15}}, {90, {0x27, 0x88, 0x15}}, {91, {0x27, 0x89, 0x15}}, {92, {0x27, 0x8A, 0x15}},
    {93, {0x27, 0x8B, 0x15}}, {94, {0x27, 0x8C, 0x15}}, {100, {0x27, 0x8D, 0x15}}, {110, {0x2A, 0x81, 0x15}},
};

// Mirrors the byte: bit i of the input sets bit 7 - i of the result, so 0x12 becomes 0x48.
BYTE ReverseBits(BYTE b) {
    BYTE r = 0;
    for (int i = 0; i < 8; ++i)
        if (b & (1 << i)) r |= static_cast<BYTE>(0x80 >> i);
    return r;
}

}  // namespace

CHWComHid2::CHWComHid2() { m_customIr.SetOwner(&CHWComHid2::OnCustomIrRelease, this); }

// The transfer and the release timer call into this object: they stop first.
CHWComHid2::~CHWComHid2() {
    // StopTransferTimer takes the lock that a timer tick holds while it runs, so a tick on another
    // thread ends before the members go away.
    StopTransferTimer();
    m_customIr.Reset();
    Close();
    for (auto& channel : m_channels) channel.reset();
}

int CHWComHid2::MatchKind(const HidDeviceRecord& record) const {
    const WORD p = record.attributes.ProductID;
    if (!IsMakerInterface(record, m_usagePageFilter) || p < 0x0080 || p == 0x31C2 || IsBitCodedProductId(p))
        return kKindNone;
    return kKindHid2;
}

// The interface list leaves out every product id of the newer first-generation
// scheme (bits 15-14 = 01), not only the family's members.
bool CHWComHid2::IsFamilyInterface(const HidDeviceRecord& record) const {
    // Only bits 15-14 count here: 0x4080 gives 0x4000 and is left out, while 0x3CC0 gives 0 and
    // stays if MatchKind accepts it.
    return MatchKind(record) != kKindNone && (record.attributes.ProductID & 0xC000) != 0x4000;
}

int CHWComHid2::FindDevice(WORD productFilter, const WCHAR* path) {
    const int position = CHWComHid1::FindDevice(productFilter, path);
    m_secondGeneration = m_kind == kKindHid2 ? 1 : 0;
    // Channel objects carry the usage pages 0xFFC1 to 0xFFC4 as their filter, so this test also
    // keeps them from opening channels of their own.
    if (m_usagePageFilter == kMainUsagePage && HasChannels(m_productId)) OpenChannels();
    return position;
}

void CHWComHid2::OpenChannels() {
    for (int c = 0; c < kChannels; ++c) {
        m_channels[c].reset();
        auto channel = std::make_unique<CHWComHid2>();
        channel->m_usagePageFilter = static_cast<USHORT>(kFirstChannelUsagePage + c);
        // A channel that does not open leaves its slot null, and SendOledData then returns 0 for
        // it.
        if (channel->Open(m_productId) == kOpened) m_channels[c] = std::move(channel);
    }
}

int CHWComHid2::SendData(const BYTE* data, int longReport) {
    if (!IsHidKind() || !IsOpened() || !data) return 0;
    // A long report goes out as it is, so the caller must supply all 64 bytes; a short command
    // needs 8, because its tag is in byte 7.
    if (longReport) return WriteReport(data, kReportSize);
    // Short sends of several threads keep their spacing one after the other.
    CSingleLock lock(&m_list.WriteLock(), TRUE);
    WaitForSendSpacing();
    BYTE report[kReportSize];
    // The lock is still held here, so the saved clock is not changed by two short sends at once. A
    // command without a report returns 0 and is not noted as a send.
    if (!ConvertCommand(data, report)) return 0;
    const int result = WriteReport(report, kReportSize);
    NoteShortSend();
    return result;
}

bool CHWComHid2::ConvertCommand(const BYTE* c, BYTE* report) {
    // Bytes that a case does not set go out as 0xFF: tag 0x82 with 81 05 gives 32 81 05 and then
    // 0xFF to the end.
    std::memset(report, 0xFF, kReportSize);
    switch (c[7]) {
    case 0x80:
        report[0] = 0x40, report[1] = 0x02, report[2] = c[0];
        return true;
    case 0x82:
        report[0] = 0x32, report[1] = c[0], report[2] = c[1];
        return true;
    case 0x84:
        report[0] = 0x58, report[1] = 0x01, report[2] = 0x00, report[3] = 0x01;
        return true;
    case 0x88:
        // The clock command: its date travels with the next 0x8A command.
        report[0] = 0x58, report[1] = 0x01, report[2] = c[0];
        std::memcpy(m_savedClock, c, sizeof(m_savedClock));
        return true;
    case 0x8A: {
        // The saved year counts from 2000 and is sent low byte first: 24 gives 2024, or 0x07E8,
        // sent as E8 07. Saved bytes 2 to 6 follow it, then a zero and the first four bytes of
        // this command.
        const WORD year = static_cast<WORD>(m_savedClock[1] + 2000);
        report[0] = 0x59, report[1] = 0x01;
        report[2] = static_cast<BYTE>(year & 0xFF), report[3] = static_cast<BYTE>(year >> 8);
        std::memcpy(report + 4, m_savedClock + 2, 5);
        report[9] = 0x00;
        std::memcpy(report + 10, c, 4);
        // The saved date serves one 0x8A command; another without a new 0x88 before it sends the
        // year 2000 and zeros.
        std::memset(m_savedClock, 0, sizeof(m_savedClock));
        return true;
    }
    default:
        // Tag 0x86 (40 01 03 or 02) is not sent: no client relies on it.
        return false;
    }
}

int CHWComHid2::SendOledData(const BYTE* data, int channel) {
    CHWComHid2* target = Channel(channel);
    return target ? target->SendData(data, 1) : 0;
}

int CHWComHid2::SendIrCommand(const BYTE* report, int length) {
    if (!IsHidKind() || !IsOpened() || !report || length <= 0 || length > kReportSize) return 0;
    BYTE command[kReportSize] = {};
    std::memcpy(command, report, static_cast<size_t>(length));
    // A full-length report has its byte 63 replaced by the XOR of the first four bytes, so 40 03
    // 02 00 gives 0x41. A shorter one is written at its own length without a checksum.
    if (length == kReportSize) command[63] = command[0] ^ command[1] ^ command[2] ^ command[3];
    return WriteReport(command, length);
}

int CHWComHid2::TranslateReport(BYTE* packet) {
    if (!IsHidKind()) return 0;
    std::memset(packet, 0, KELVORC_PACKET_SIZE);
    if (m_packetBuffer.size() != static_cast<size_t>(ReportLength())) m_packetBuffer.assign(static_cast<size_t>(ReportLength()), 0);
    PopInput(m_packetBuffer.data(), ReportLength());
    const BYTE* r = m_packetBuffer.data();
    const BYTE b0 = r[0], b1 = r[1];
    BYTE& tag = packet[7];
    auto copySeven = [&](BYTE t) {
        std::memcpy(packet, r, 7);
        tag = t;
        return 1;
    };
    auto consumed = [&] {
        tag = 0xF2;
        return 1;
    };

    // While learning, capture reports and F8 01 acknowledgements go to the learning code. F0 and
    // F1 pass through as bare tags, and other reports return 1 with an all-zero packet.
    if (m_learning && m_irMode) {
        if ((b0 >= 0x42 && b0 <= 0x46) || (b0 == 0xF8 && b1 == 1)) {
            HandleLearningReply(r);
            return consumed();
        }
        if (b0 == 0xF0 || b0 == 0xF1) tag = b0;
        return 1;
    }
    switch (b0) {
    case 0x18:
        return b1 == 1 ? copySeven(0xF8) : 0;
    case 0x32:
        // In IR mode 1 the ordinary key and event reports (0x32, 0x41 and 0x50) are swallowed, so
        // the client hears of keys through the IR callback.
        if (m_irMode == 1) return consumed();
        if ((b1 >= 0x81 && b1 <= 0x86) || b1 == 0x88 || b1 == 0x89) {
            packet[0] = r[1], packet[1] = r[2];
            tag = 0x82;
            return 1;
        }
        if (b1 == 0x8C) {
            tag = 0x88;
            return 1;
        }
        if (b1 == 0xF1) {
            std::memcpy(packet, r + 2, 4);
            packet[4] = r[6];
            tag = 0x86;
            return 1;
        }
        return 0;
    case 0x38:
        if (b1 == 0 && r[2] >= 4 && r[2] <= 6) {
            // The values 4, 5 and 6 become 0xFF, 0xFE and 0xFD.
            packet[4] = static_cast<BYTE>(0xFF - (r[2] - 4));
            packet[5] = r[3];
            tag = 0xEE;
            return 1;
        }
        return 0;
    case 0x41:
        if (m_irMode == 1) return consumed();
        if (b1 == 2) {
            // An NEC-style code arrives least significant bit first.
            for (int i = 0; i < 4; ++i) packet[i] = ReverseBits(r[5 - i]);
            tag = 0x01;
            m_rc6Code = 0;
            return 1;
        }
        if (b1 == 3) {
            std::memcpy(packet, r + 2, 4);
            // This tag must be set before the call, because TranslateRc6Key replaces it with 0x01
            // for a key in its table. A key it does not know keeps its raw bytes and 0xAE.
            tag = 0xAE;
            TranslateRc6Key(packet);
            m_rc6Code = 1;
            return 1;
        }
        return 0;
    case 0x42: case 0x43: case 0x44: case 0x45: case 0x46:
        // With IR mode 0 a capture is dropped unread, yet still answered with 0xF2 so that the
        // client ignores it.
        if (m_irMode != 0) HandleCapture(r);
        return consumed();
    case 0x50: {
        if (m_irMode == 1) return consumed();
        tag = 0xEE;
        const bool early = IsEarlyEventProduct(m_productId);
        if (b1 == 1) {
            // For this kind the early products take byte 4 instead of 3; the shift of two bytes
            // applies to the first two cases below.
            packet[early ? 4 : 3] = r[2];
        } else if (b1 == 2) {
            const BYTE v = r[2];
            // Both bits together must be tested first, or a value of 3 would be taken for bit 0
            // alone. The result is a 1 in one byte: 3 sets byte 4, 1 sets byte 5, 2 sets byte 0
            // and 0 sets byte 1.
            if ((v & 3) == 3) packet[early ? 2 : 4] = 1;
            else if (v & 1) packet[early ? 3 : 5] = 1;
            else if (v & 2) packet[0] = 1;
            else packet[1] = 1;
        }
        return 1;
    }
    case 0xF0:
    case 0xF1:
        tag = b0;
        return 1;
    case 0xF8:
        return b1 == 1 || b1 == 2 ? copySeven(0xF8) : 0;
    case 0xF9:
        return copySeven(0xF9);
    default:
        return 0;
    }
}

// Replaces a raw RC6 packet by its known key code, looked up by the key number in byte 3: key 16
// becomes 28 A3 95 B7 with tag 0x01. Packets whose top three bits are not 100 stay untouched and
// do not change the toggle state.
void CHWComHid2::TranslateRc6Key(BYTE* packet) {
    if ((packet[0] & 0xE0) != 0x80) return;
    const bool lastKeyHeld = m_lastKey[0] || m_lastKey[1] || m_lastKey[2] || m_lastKey[3];
    // Byte 2 carries the toggle and must be compared and saved before the table code overwrites
    // it. A changed toggle while a last key is still recorded means a new press, not a repeat.
    const bool newPress = m_lastToggle != packet[2] && lastKeyHeld;
    m_lastToggle = packet[2];
    for (const Rc6Key& key : kRc6Keys) {
        if (key.key != packet[3]) continue;
        std::memcpy(packet, key.code, 3);
        packet[3] = 0xB7;
        packet[7] = 0x01;
        break;
    }
    // The same key pressed anew while the receiver still holds it: release it first.
    if (newPress && std::memcmp(packet, m_lastKey, 4) == 0) m_pendingRelease = 1;
}
