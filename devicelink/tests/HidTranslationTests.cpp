// The HID device classes' conversions without a device: 8-byte commands widened to
// 64-byte reports, and input reports translated into packets, through subclasses
// whose queues the tests fill.
#include <gtest/gtest.h>

#include "HWComHid2.h"

namespace {

using Bytes = std::vector<BYTE>;

// A device object that counts as open and reads what the test queues.
template <typename Base>
class Fed : public Base {
public:
    // Sets by hand the fields that describe the device, so nothing has to be opened. The members
    // are reached through this-> because the base class depends on the template parameter, and
    // plain names would not be looked up in it.
    Fed(int kind, WORD productId) {
        this->m_kind = kind;
        this->m_productId = productId;
        this->m_listIndex = 0;
        this->m_hwType = 7;
        // The product id goes in the upper 16 bits and 1 in the lower: 0x2C80 gives 0x2C800001.
        // The cast binds before the shift, so the shift is done unsigned and cannot overflow an
        // int.
        this->m_firmwareWord = static_cast<DWORD>(productId) << 16 | 1;
        this->BeginSequence();
    }
    // Runs before the base destructor, which therefore finds the index at -1 and not at the 0 set
    // by the constructor.
    ~Fed() override { this->m_listIndex = -1; }
    // Takes the report by value so that it can be brought to the full report length: a short one
    // such as {0x18, 2} is padded with zeros, a longer one would be cut.
    void Feed(Bytes report) {
        report.resize(static_cast<size_t>(this->ReportLength()));
        this->m_queue.Push(report);
    }
    // Returns the eight bytes whatever ReadRawPacket reports. Its result is dropped, so the tests
    // judge by the bytes and the tag in the last of them.
    Bytes Raw() {
        Bytes packet(8, 0);
        this->ReadRawPacket(packet.data());
        return packet;
    }
    using Base::m_pendingRelease;
    using Base::m_rc6Code;
};

class Hid2Conversions : public CHWComHid2 {
public:
    // The command must hold 8 bytes, with its tag in the last. The report starts as zeros while
    // Report() pads with 0xFF, so a row matches only if the conversion writes the padding too.
    Bytes Convert(const Bytes& command, bool* converted) {
        Bytes report(64);
        *converted = ConvertCommand(command.data(), report.data());
        return report;
    }
};

// The head must not exceed 64 bytes, as the copy does not check. {0x40, 0x02, 0x05} gives those
// three bytes and then 61 of 0xFF.
Bytes Report(std::initializer_list<BYTE> head, BYTE fill = 0xFF) {
    Bytes report(64, fill);
    std::copy(head.begin(), head.end(), report.begin());
    return report;
}

TEST(HidTranslation, ShortCommandsAreWidenedByTag) {
    // One object takes all rows in order, because the 0x88 row leaves its bytes for the first 0x8A
    // row. There the year is 0x0B + 2000 = 2011 = 0x07DB, sent low byte first as DB 07. Reordering
    // the rows would change the expected reports.
    Hid2Conversions device;
    const struct {
        Bytes command;
        bool converted;
        Bytes report;
    } cases[] = {
        {{0x05, 0, 0, 0, 0, 0, 0, 0x80}, true, Report({0x40, 0x02, 0x05})},
        {{0x11, 0x22, 0, 0, 0, 0, 0, 0x82}, true, Report({0x32, 0x11, 0x22})},
        {{0x11, 0x22, 0, 0, 0, 0, 0, 0x84}, true, Report({0x58, 0x01, 0x00, 0x01})},
        {{0x33, 0x0B, 1, 2, 3, 4, 5, 0x88}, true, Report({0x58, 0x01, 0x33})},
        // The clock's date goes with the next 0x8A: year = saved byte 1 + 2000.
        {{0xA1, 0xA2, 0xA3, 0xA4, 0, 0, 0, 0x8A}, true,
         Report({0x59, 0x01, 0xDB, 0x07, 1, 2, 3, 4, 5, 0x00, 0xA1, 0xA2, 0xA3, 0xA4})},
        // A second 0x8A without a new clock command: the year 2000 and zero bytes.
        {{0xB1, 0xB2, 0xB3, 0xB4, 0, 0, 0, 0x8A}, true,
         Report({0x59, 0x01, 0xD0, 0x07, 0, 0, 0, 0, 0, 0x00, 0xB1, 0xB2, 0xB3, 0xB4})},
        {{1, 0, 0, 0, 0, 0, 0, 0x86}, false, {}},
        {{1, 0, 0, 0, 0, 0, 0, 0x8C}, false, {}},
    };
    for (const auto& c : cases) {
        bool converted = false;
        const Bytes report = device.Convert(c.command, &converted);
        EXPECT_EQ(c.converted, converted) << std::hex << int(c.command[7]);
        // For a refused command only the flag is checked; its row holds an empty report.
        if (c.converted) {
            EXPECT_EQ(c.report, report) << std::hex << int(c.command[7]);
        }
    }
}

TEST(HidTranslation, SecondGenerationReportsBecomePackets) {
    const struct {
        const char* name;
        Bytes report;
        int irMode;
        // Decides where an event's value is put: the level 0x2A lands in byte 3 for 0x2C80 but in
        // byte 4 for 0x0CC4.
        WORD productId;
        // A 1 does not promise something for the client: the capture report gives 1 with only the
        // tag 0xF2.
        int result;
        // In the NEC rows the four code bytes come out in reverse order, each with its bits
        // mirrored: the last, 0x78, becomes 0x1E in front, and the first, 0x12, becomes 0x48 in
        // fourth place.
        Bytes packet;
    } cases[] = {
        {"reply 0x18", {0x18, 1, 2, 3, 4, 5, 6, 7}, 0, 0x2C80, 1, {0x18, 1, 2, 3, 4, 5, 6, 0xF8}},
        {"0x18 other", {0x18, 2}, 0, 0x2C80, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"key", {0x32, 0x83, 0x44}, 0, 0x2C80, 1, {0x83, 0x44, 0, 0, 0, 0, 0, 0x82}},
        {"key 0x89", {0x32, 0x89, 0x45}, 0, 0x2C80, 1, {0x89, 0x45, 0, 0, 0, 0, 0, 0x82}},
        {"key 0x8C", {0x32, 0x8C, 0x45}, 0, 0x2C80, 1, {0, 0, 0, 0, 0, 0, 0, 0x88}},
        {"no key 0x87", {0x32, 0x87, 0x45}, 0, 0x2C80, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"touch", {0x32, 0xF1, 0x11, 0x22, 0x33, 0x44, 0x55}, 0, 0x2C80, 1, {0x11, 0x22, 0x33, 0x44, 0x55, 0, 0, 0x86}},
        {"event 0x38", {0x38, 0, 5, 0x77}, 0, 0x2C80, 1, {0, 0, 0, 0, 0xFE, 0x77, 0, 0xEE}},
        {"event 0x38 other", {0x38, 0, 7, 0x77}, 0, 0x2C80, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"NEC code", {0x41, 2, 1, 0, 0, 0}, 0, 0x2C80, 1, {0, 0, 0, 0x80, 0, 0, 0, 0x01}},
        {"NEC code bytes", {0x41, 2, 0x12, 0x34, 0x56, 0x78}, 0, 0x2C80, 1, {0x1E, 0x6A, 0x2C, 0x48, 0, 0, 0, 0x01}},
        {"RC6 key 0", {0x41, 3, 0x80, 0x00, 0x00, 0x00}, 0, 0x2C80, 1, {0x2B, 0xA5, 0x95, 0xB7, 0, 0, 0, 0x01}},
        {"RC6 key 110", {0x41, 3, 0x80, 0x00, 0x00, 110}, 0, 0x2C80, 1, {0x2A, 0x81, 0x15, 0xB7, 0, 0, 0, 0x01}},
        {"RC6 key not listed", {0x41, 3, 0x80, 0x00, 0x00, 60}, 0, 0x2C80, 1, {0x80, 0, 0, 60, 0, 0, 0, 0xAE}},
        {"RC6 not a key", {0x41, 3, 0x20, 0x00, 0x00, 1}, 0, 0x2C80, 1, {0x20, 0, 0, 1, 0, 0, 0, 0xAE}},
        {"capture", {0x43, 1, 2}, 0, 0x2C80, 1, {0, 0, 0, 0, 0, 0, 0, 0xF2}},
        {"level", {0x50, 1, 0x2A}, 0, 0x2C80, 1, {0, 0, 0, 0x2A, 0, 0, 0, 0xEE}},
        {"level early", {0x50, 1, 0x2A}, 0, 0x0CC4, 1, {0, 0, 0, 0, 0x2A, 0, 0, 0xEE}},
        {"state both", {0x50, 2, 3}, 0, 0x2C80, 1, {0, 0, 0, 0, 1, 0, 0, 0xEE}},
        {"state both early", {0x50, 2, 3}, 0, 0x2980, 1, {0, 0, 1, 0, 0, 0, 0, 0xEE}},
        {"state bit 0", {0x50, 2, 1}, 0, 0x2C80, 1, {0, 0, 0, 0, 0, 1, 0, 0xEE}},
        {"state bit 0 early", {0x50, 2, 1}, 0, 0x0CC4, 1, {0, 0, 0, 1, 0, 0, 0, 0xEE}},
        {"state bit 1", {0x50, 2, 2}, 0, 0x2C80, 1, {1, 0, 0, 0, 0, 0, 0, 0xEE}},
        {"state none", {0x50, 2, 0}, 0, 0x2C80, 1, {0, 1, 0, 0, 0, 0, 0, 0xEE}},
        {"event other", {0x50, 9, 0}, 0, 0x2C80, 1, {0, 0, 0, 0, 0, 0, 0, 0xEE}},
        {"reply 0xF8", {0xF8, 2, 3}, 0, 0x2C80, 1, {0xF8, 2, 3, 0, 0, 0, 0, 0xF8}},
        {"0xF8 other", {0xF8, 3, 3}, 0, 0x2C80, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"reply 0xF9", {0xF9, 1, 2, 3, 4, 5, 6, 7}, 0, 0x2C80, 1, {0xF9, 1, 2, 3, 4, 5, 6, 0xF9}},
        {"unknown", {0x77, 1}, 0, 0x2C80, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
        // With notifications off, keys and events are used up inside the library.
        {"key, IR mode 1", {0x32, 0x83, 0x44}, 1, 0x2C80, 1, {0, 0, 0, 0, 0, 0, 0, 0xF2}},
        {"code, IR mode 1", {0x41, 2, 1, 0, 0, 0}, 1, 0x2C80, 1, {0, 0, 0, 0, 0, 0, 0, 0xF2}},
        {"event, IR mode 1", {0x50, 1, 0x2A}, 1, 0x2C80, 1, {0, 0, 0, 0, 0, 0, 0, 0xF2}},
        {"reply, IR mode 1", {0xF9, 1}, 1, 0x2C80, 1, {0xF9, 1, 0, 0, 0, 0, 0, 0xF9}},
    };
    for (const auto& c : cases) {
        // A new device for each row, so that no held key or earlier code affects the next one.
        Fed<CHWComHid2> device(kKindHid2, c.productId);
        device.SetIrConfig(c.irMode, nullptr);
        device.Feed(c.report);
        // Starting from 0xCC shows that TranslateReport clears the buffer itself, even when it
        // returns 0.
        Bytes packet(8, 0xCC);
        EXPECT_EQ(c.result, device.TranslateReport(packet.data())) << c.name;
        EXPECT_EQ(c.packet, packet) << c.name;
    }
}

TEST(HidTranslation, EmptyAndClosedQueuesGiveTheirTags) {
    Fed<CHWComHid2> device(kKindHid2, 0x2C80);
    EXPECT_EQ(Bytes({0, 0, 0, 0, 0, 0, 0, 0xF0}), device.Raw());
    // The queue is empty at both reads; only this call turns the tag from 0xF0 to 0xF1.
    device.Close();
    EXPECT_EQ(Bytes({0, 0, 0, 0, 0, 0, 0, 0xF1}), device.Raw());
}

TEST(HidTranslation, Rc6FlagsAndANewPressOfTheHeldKey) {
    Fed<CHWComHid2> device(kKindHid2, 0x2C80);
    device.Feed({0x41, 3, 0x80, 0x00, 0x00, 0x05});
    EXPECT_EQ(0x01, device.Raw()[7]);
    EXPECT_EQ(1, device.m_rc6Code);
    // Decoded as a press, the code is now held.
    device.Feed({0x41, 3, 0x80, 0x00, 0x00, 0x05});
    // The same six bytes with the toggle byte still 0x00 count as the key being held, so no
    // release becomes pending.
    EXPECT_EQ(0, device.ReadStatus());
    EXPECT_EQ(0, device.m_pendingRelease);
    // The toggle byte changes: a new press of the same key.
    device.Feed({0x41, 3, 0x80, 0x00, 0x80, 0x05});
    // Called for its effect only: the toggle byte went from 0x00 to 0x80, so the earlier press has
    // to be released first.
    device.ReadStatus();
    EXPECT_EQ(1, device.m_pendingRelease);
    // A second byte of 2 marks a NEC code, which clears the RC6 flag set by the first report.
    device.Feed({0x41, 2, 1, 0, 0, 0});
    device.Raw();
    EXPECT_EQ(0, device.m_rc6Code);
}

TEST(HidTranslation, FirstGenerationTouchReportsBecomeTouchPackets) {
    // For this kind, 0x41 0x01 is a touch header: it is removed, the next five bytes are kept, the
    // 0x66 is dropped and the tag 0x86 is added. A report starting with 0x42 passes unchanged.
    Fed<CHWComHid1> coded(kKindHid1Coded, 0x31C2);
    coded.Feed({0x41, 0x01, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66});
    EXPECT_EQ(Bytes({0x11, 0x22, 0x33, 0x44, 0x55, 0, 0, 0x86}), coded.Raw());
    coded.Feed({0x42, 0x01, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66});
    EXPECT_EQ(Bytes({0x42, 0x01, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66}), coded.Raw());
    // Kind 3 passes its reports on unchanged.
    Fed<CHWComHid1> older(kKindHid1, 0x0040);
    older.Feed({0x41, 0x01, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66});
    EXPECT_EQ(Bytes({0x41, 0x01, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66}), older.Raw());
}

}  // namespace
