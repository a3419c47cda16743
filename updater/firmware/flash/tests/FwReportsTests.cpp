/*
 * Checks the bytes of the flashing protocol's reports and replies without a device. Fixed and
 * header reports are compared in two parts: the leading bytes that carry meaning, then a tail that
 * has to be all fill. An image length is turned into a layout and the layout into the header
 * report, and data packets then use the same block and packet numbering. Replies go the other way,
 * from raw bytes to a kind, a version or a status verdict.
 */
#include <gtest/gtest.h>

#include <vector>

#include "flash/FwReports.h"

namespace {

std::vector<BYTE> Leading(const FwReport& report, size_t count) {
    return std::vector<BYTE>(report.begin(), report.begin() + static_cast<std::ptrdiff_t>(count));
}

// Returns the report's size when nothing but fill follows, so a result equal to kFwReportSize
// means the tail is untouched.
size_t FirstNonFillByte(const FwReport& report, size_t from) {
    for (size_t i = from; i < report.size(); ++i)
        if (report[i] != 0xFF) return i;
    return report.size();
}

TEST(FwReports, FixedReportsAreFilledWithFF) {
    struct Case {
        const char* name;
        FwReport report;
        std::vector<BYTE> leading;
    };
    const Case cases[] = {
        {"status query", FwStatusQueryReport(), {0x58, 0x01, 0x40}},
        {"enter update, normal", FwEnterUpdateNormalReport(), {0x01, 0x01, kFwEnterUpdateConfirmation}},
        {"enter update, boot", FwEnterUpdateBootReport(), {0x18, 0x01}},
        {"start update", FwStartUpdateReport(0x6485), {0x18, 0x03, 0x85, 0x64}},
        {"version query, boot", FwVersionQueryReport(true), {0x18, 0x02}},
        {"version query, normal", FwVersionQueryReport(false), {0x01, 0x04, 0x02}},
        {"leave update, boot", FwLeaveUpdateReport(true), {0x18, 0x00}},
        {"leave update, normal", FwLeaveUpdateReport(false), {0x01, 0x04, 0x01}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.leading, Leading(c.report, c.leading.size())) << c.name;
        EXPECT_EQ(kFwReportSize, FirstNonFillByte(c.report, c.leading.size())) << c.name;
    }
}

TEST(FwReports, LayoutAndHeaderFollowTheImageLength) {
    struct Case {
        DWORD length;
        int blocks, lastPacketBytes, lastBlockPackets;
        std::vector<BYTE> header;
    };
    // The header carries the last block, last packet and last byte as zero-based indexes. For 8 *
    // 1024 + 100 bytes the last block is 8, split into 8 >> 3 = 1 in the first byte (0x09) and 8 &
    // 7 = 0 in the top three bits of the second. Two packets give index 1, and 100 - 61 = 39 bytes
    // give 0x26. A lastPacketBytes of 0 stands for a full packet, as with 61 bytes, where the
    // header holds 0x3C.
    const Case cases[] = {
        {1024, 1, 48, 17, {0x08, 0x10, 0x2F}},
        {61, 1, 0, 1, {0x08, 0x00, 0x3C}},
        {1, 1, 1, 1, {0x08, 0x00, 0x00}},
        {62, 1, 1, 2, {0x08, 0x01, 0x00}},
        {1025, 2, 1, 1, {0x08, 0x20, 0x00}},
        {8 * 1024 + 100, 9, 39, 2, {0x09, 0x01, 0x26}},
        {kFwMaxImageBytes, 34, 48, 17, {0x0C, 0x30, 0x2F}},
    };
    for (const Case& c : cases) {
        const FwImageLayout layout = FwLayoutForLength(c.length);
        EXPECT_EQ(c.blocks, layout.blockCount) << c.length;
        EXPECT_EQ(c.lastPacketBytes, layout.lastPacketBytes) << c.length;
        EXPECT_EQ(c.lastBlockPackets, layout.lastBlockPackets) << c.length;
        const FwReport header = FwImageHeaderReport(layout);
        EXPECT_EQ(c.header, Leading(header, 3)) << c.length;
        EXPECT_EQ(kFwReportSize, FirstNonFillByte(header, 3)) << c.length;
    }
    // Lengths that cannot be flashed have no layout.
    EXPECT_EQ(0, FwLayoutForLength(0).blockCount);
    // The limit is inclusive: kFwMaxImageBytes has a layout in the table above, one byte more has
    // none.
    EXPECT_EQ(0, FwLayoutForLength(kFwMaxImageBytes + 1).blockCount);
}

TEST(FwReports, DataPacketsAddressBlockAndPacketAndCarryTheirBytes) {
    std::vector<BYTE> image(kFwMaxImageBytes);
    // i * 7 alone repeats every 256 bytes, so all blocks would look alike. Adding i / 256 makes
    // bytes one block apart differ by 4, and a packet cut from the wrong block fails the
    // comparison.
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<BYTE>(i * 7 + i / 256);

    struct Case {
        int block, packet;
        BYTE p0, p1;
    };
    // Block 7, packet 3 gives 7 << 5 | 3 = 0xE3; block 8 no longer fits in those three bits and
    // carries into the first byte, 0x11.
    const Case cases[] = {{0, 0, 0x10, 0x00}, {0, 16, 0x10, 0x10}, {7, 3, 0x10, 0xE3}, {8, 0, 0x11, 0x00},
                          {33, 0, 0x14, 0x20}, {33, 16, 0x14, 0x30}};
    for (const Case& c : cases) {
        const FwReport packet = FwDataPacketReport(image.data(), c.block, c.packet);
        EXPECT_EQ(c.p0, packet[0]) << c.block << "/" << c.packet;
        EXPECT_EQ(c.p1, packet[1]) << c.block << "/" << c.packet;
        const size_t offset = static_cast<size_t>(c.block * kFwBlockSize + c.packet * kFwPacketDataBytes);
        const size_t length = c.packet == 16 ? 48 : 61;
        EXPECT_TRUE(std::equal(packet.begin() + 2, packet.begin() + 2 + static_cast<std::ptrdiff_t>(length),
                               image.begin() + static_cast<std::ptrdiff_t>(offset)))
            << c.block << "/" << c.packet;
        // The short last packet keeps 0xFF after its 48 bytes; every packet ends in 0.
        if (c.packet == 16) {
            // Two address bytes and 48 data bytes end at index 50, so fill covers 50 to 62 and the
            // closing 0 at 63 is the first other byte.
            EXPECT_EQ(63u, FirstNonFillByte(packet, 50)) << c.block;
        }
        EXPECT_EQ(0x00, packet[63]);
    }
}

TEST(FwReports, RepliesAreKnownByTagAndFirstTwoBytes) {
    struct Case {
        std::vector<BYTE> reply;
        FwReply kind;
    };
    const Case cases[] = {
        {{0xF8, 0x02, 0, 0, 0, 0, 0, 0xF8}, FwReply::Accepted},
        {{0x18, 0x01, 0, 0, 0, 0, 0, 0xF8}, FwReply::Written},
        {{0xF9, 0x01, 0, 0, 0x85, 0x64, 0, 0xF9}, FwReply::Version},
        {{0xF9, 0x00, 0x1F, 0, 0, 0, 0, 0xF9}, FwReply::Status},
        {{0xF8, 0x01, 0, 0, 0, 0, 0, 0xF8}, FwReply::Other},   // an IR acknowledgement
        {{0xF8, 0x02, 0, 0, 0, 0, 0, 0xF9}, FwReply::Other},   // right bytes, wrong tag
        {{0x18, 0x01, 0, 0, 0, 0, 0, 0xF9}, FwReply::Other},
        {{0xF9, 0x02, 0, 0, 0, 0, 0, 0xF9}, FwReply::Other},
        {{0x82, 0x02, 0, 0, 0, 0, 0, 0x82}, FwReply::Other},   // a key packet
    };
    for (const Case& c : cases) EXPECT_EQ(c.kind, ClassifyFwReply(c.reply.data())) << int(c.reply[0]);
    // The version sits in bytes 4 and 5, low byte first; 0x11 and 0x22 are there to show that
    // bytes 2 and 3 are not read.
    const BYTE version[8] = {0xF9, 0x01, 0x11, 0x22, 0x85, 0x64, 0, 0xF9};
    EXPECT_EQ(0x6485, FwReplyVersion(version));
}

TEST(FwReports, StatusFlagsAreGoodWithBitsZeroToFourAndNotFive) {
    // Bits 6 and 7 don't matter, as 0x9F and 0xDF show, while 0x3F fails on bit 5 alone.
    const std::pair<BYTE, bool> cases[] = {{0x1F, true}, {0x9F, true}, {0xDF, true}, {0x3F, false},
                                           {0x1E, false}, {0x0F, false}, {0x00, false}, {0xFF, false}};
    for (const auto& c : cases) EXPECT_EQ(c.second, AreFwStatusFlagsGood(c.first)) << int(c.first);
}

TEST(FwReports, TransferPercentCountsTheBlockUnderTransferAndStopsAt100) {
    // The percentage is (block + 1) * 100 / count, rounded to nearest: 2 of 3 gives 67. A block
    // past the end stays at 100, and a count of 0 gives 0.
    const struct {
        int block, count, percent;
    } cases[] = {{0, 4, 25}, {2, 4, 75}, {3, 4, 100}, {4, 4, 100}, {0, 3, 33}, {1, 3, 67},
                 {0, 34, 3}, {33, 34, 100}, {34, 34, 100}, {0, 1, 100}, {0, 0, 0}};
    for (const auto& c : cases) EXPECT_EQ(c.percent, FwTransferPercent(c.block, c.count)) << c.block << "/" << c.count;
}

}  // namespace
