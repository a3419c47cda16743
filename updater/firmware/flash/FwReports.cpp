/*
 * Builds the 64-byte reports and interprets the 8-byte replies, keeping no state. A report starts
 * as 0xFF throughout and gets its leading bytes on top. An image length becomes a layout, the
 * layout becomes the header, and block and packet numbers then pick the slice of the image for a
 * data packet. Replies are classified first, because the version bytes mean something only in a
 * version reply.
 */
#include "flash/FwReports.h"

#include <algorithm>
#include <cstring>

namespace {

BYTE LowByte(int value) { return static_cast<BYTE>(value & 0xFF); }

}  // namespace

FwReport MakeFwReport(std::initializer_list<BYTE> leading) {
    FwReport report;
    report.fill(0xFF);
    std::copy(leading.begin(), leading.end(), report.begin());
    return report;
}

FwReport FwStatusQueryReport() { return MakeFwReport({0x58, 0x01, 0x40}); }

FwReport FwEnterUpdateNormalReport() { return MakeFwReport({0x01, 0x01, kFwEnterUpdateConfirmation}); }

FwReport FwEnterUpdateBootReport() { return MakeFwReport({0x18, 0x01}); }

FwReport FwStartUpdateReport(WORD targetVersion) {
    return MakeFwReport({0x18, 0x03, LOBYTE(targetVersion), HIBYTE(targetVersion)});
}

FwReport FwVersionQueryReport(bool bootMode) {
    return bootMode ? MakeFwReport({0x18, 0x02}) : MakeFwReport({0x01, 0x04, 0x02});
}

FwReport FwLeaveUpdateReport(bool bootMode) {
    return bootMode ? MakeFwReport({0x18, 0x00}) : MakeFwReport({0x01, 0x04, 0x01});
}

FwImageLayout FwLayoutForLength(DWORD length) {
    FwImageLayout layout;
    if (length == 0 || length > kFwMaxImageBytes) return layout;
    // For 2500 bytes this gives 3 blocks; the last holds 452 bytes, which is 8 packets with 25
    // bytes in the eighth.
    layout.blockCount = static_cast<int>((length + kFwBlockSize - 1) / kFwBlockSize);
    const int lastBlockBytes = static_cast<int>(length) - (layout.blockCount - 1) * kFwBlockSize;
    layout.lastPacketBytes = lastBlockBytes % kFwPacketDataBytes;
    layout.lastBlockPackets = (lastBlockBytes + kFwPacketDataBytes - 1) / kFwPacketDataBytes;
    return layout;
}

// The header packs the last block index and its packet count into 13 bits, under the
// header tag 0x08.
FwReport FwImageHeaderReport(const FwImageLayout& layout) {
    const int lastBlock = layout.blockCount - 1;
    // Index and counts travel less one: 2500 bytes give 08 47 18, for block index 2, 8 packets and
    // 25 bytes.
    return MakeFwReport({
        LowByte(0x08 | (lastBlock >> 3)),
        LowByte(((lastBlock & 7) << 5) | (layout.lastBlockPackets - 1)),
        LowByte(layout.lastPacketBytes == 0 ? kFwPacketDataBytes - 1 : layout.lastPacketBytes - 1),
    });
}

// A data packet addresses its block and packet in 13 bits under the tag 0x10; the last
// byte is 0 and every byte without image data stays 0xFF.
FwReport FwDataPacketReport(const BYTE* image, int block, int packet) {
    FwReport report = MakeFwReport({LowByte(0x10 | (block >> 3)), LowByte(((block & 7) << 5) | packet)});
    const int length = packet < kFwPacketsPerBlock - 1 ? kFwPacketDataBytes : kFwLastPacketDataBytes;
    // Packet 16 copies 48 bytes, not 61, so the copy ends exactly at the block's end and never
    // reads past the last block.
    std::memcpy(report.data() + 2, image + block * kFwBlockSize + packet * kFwPacketDataBytes,
                static_cast<size_t>(length));
    report[kFwReportSize - 1] = 0x00;
    return report;
}

FwReply ClassifyFwReply(const BYTE* reply) {
    // The last byte alone cannot tell the kinds apart: Accepted and Written both end in F8.
    const BYTE tag = reply[7], first = reply[0], second = reply[1];
    if (tag == 0xF8 && first == 0xF8 && second == 0x02) return FwReply::Accepted;
    if (tag == 0xF8 && first == 0x18 && second == 0x01) return FwReply::Written;
    if (tag == 0xF9 && first == 0xF9 && second == 0x01) return FwReply::Version;
    if (tag == 0xF9 && first == 0xF9 && second == 0x00) return FwReply::Status;
    return FwReply::Other;
}

WORD FwReplyVersion(const BYTE* reply) { return MAKEWORD(reply[4], reply[5]); }

bool AreFwStatusFlagsGood(BYTE flags) { return (flags & 0x1F) == 0x1F && (flags & 0x20) == 0; }

// With 3 blocks, block 0 gives 203 / 6 = 33 and block 1 gives 403 / 6 = 67.
int FwTransferPercent(int currentBlock, int blockCount) {
    if (blockCount <= 0) return 0;
    // Rounded half up in integers: (blocks done * 100 / count) + 0.5, truncated.
    const int percent = ((currentBlock + 1) * 200 + blockCount) / (2 * blockCount);
    return std::min(percent, 100);
}
