// Touch samples, key packets and device replies as the link delivers them; the
// hardware request reports byte for byte.
#include <gtest/gtest.h>

#include "FakeLink.h"
#include "LinkPackets.h"
#include "touchapi/PalmoraTouchApi.h"

using namespace linkpackets;

// The second byte is shared by both positions: its high four bits end x and its low four bits end
// y. For AB CD EF, x is AB followed by C, 0xABC, and y is EF followed by D, 0xEFD. The fourth byte
// is the pressure, the fifth the flag, and 0x86 at the end marks a touch sample.
TEST(LinkPackets, TouchSamplesDecodeInto12BitPositionsPressureAndFlag) {
    struct Case {
        LinkPacket packet;
        int x, y, pressure, flag;
    } const cases[] = {
        {{0xAB, 0xCD, 0xEF, 0x50, 0x01, 0, 0, 0x86}, 0xABC, 0xEFD, 0x50, 0x01},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0xAA, 0xBB, 0x86}, 4095, 4095, 255, 0x7F},
        {{0x00, 0x00, 0x00, 0x00, 0x00, 0, 0, 0x86}, 0, 0, 0, 0},
        {{0x12, 0x3F, 0x45, 0x80, 0x02, 0, 0, 0x86}, 0x123, 0x45F, 0x80, 0x02},
    };
    for (const Case& c : cases) {
        const auto sample = DecodeTouchSample(c.packet);
        ASSERT_TRUE(sample.has_value());
        EXPECT_EQ(sample->x, c.x);
        EXPECT_EQ(sample->y, c.y);
        EXPECT_EQ(sample->pressure, c.pressure);
        EXPECT_EQ(sample->flag, c.flag);
    }
    // The test builder is the inverse of the decoder.
    const auto built = DecodeTouchSample(TouchPacket(0x9A1, 0x07E, 33, 4));
    ASSERT_TRUE(built.has_value());
    EXPECT_EQ(built->x, 0x9A1);
    EXPECT_EQ(built->y, 0x07E);

    // The last byte decides: the bytes of the first case are refused once 0x86 becomes 0xEE, and a
    // zeroed packet is refused too instead of reading as a touch at 0, 0.
    EXPECT_FALSE(DecodeTouchSample({0xAB, 0xCD, 0xEF, 0x50, 0x01, 0, 0, 0xEE}).has_value());
    EXPECT_FALSE(DecodeTouchSample(LinkPacket{}).has_value());
}

// The same payload is tried with both end bytes: 0xEE makes it a key, while 0x86, the touch mark,
// gives no value. The other bytes all differ, so reading the wrong position would show.
TEST(LinkPackets, KeyPacketsCarryTheirCodeInTheFourthByte) {
    EXPECT_EQ(DecodeKey({1, 2, 3, 0x41, 5, 6, 7, 0xEE}), std::optional<uint8_t>(0x41));
    EXPECT_FALSE(DecodeKey({1, 2, 3, 0x41, 5, 6, 7, 0x86}).has_value());
}

// A reply counts only with F9 04 in front and F9 at the end; the third byte is the type and the
// value follows. Type 3 takes two value bytes, low byte first, so 0x34, 0x01 reads as 0x0134. Type
// 8 is reduced to a switch state: 1 stays 1 and 2 becomes 0.
TEST(LinkPackets, RepliesMapToClientCodesAndValues) {
    struct Case {
        LinkPacket reply;
        ReplyAction action;
        UINT code;
        WORD value;
    } const cases[] = {
        {ReplyPacket(1, 2), ReplyAction::Notify, PMRNOTI_USB_CONNECTION_TYPE, 2},
        {ReplyPacket(2, 7), ReplyAction::DockingPosition, PMRNOTI_BRANDEL_POSITION, 7},
        {ReplyPacket(3, 0x34, 0x01), ReplyAction::Notify, PMRNOTI_BATTERY_CHARGE_LEVEL, 0x0134},
        {ReplyPacket(3, 0xFF, 0xFF), ReplyAction::Notify, PMRNOTI_BATTERY_CHARGE_LEVEL, 0xFFFF},
        {ReplyPacket(4, 3), ReplyAction::Notify, PMRNOTI_BATTERY_CHARGE_STATUS, 3},
        {ReplyPacket(5, 3), ReplyAction::Ignore, 0, 0},
        {ReplyPacket(6), ReplyAction::EndTouch, 0, 0},
        {ReplyPacket(7, 1), ReplyAction::Notify, PMRNOTI_EARPHONE_STATUS, 1},
        {ReplyPacket(8, 1), ReplyAction::Notify, PMRNOTI_BACKLIGHT_STATUS, 1},
        {ReplyPacket(8, 2), ReplyAction::Notify, PMRNOTI_BACKLIGHT_STATUS, 0},
        {ReplyPacket(8, 0), ReplyAction::Notify, PMRNOTI_BACKLIGHT_STATUS, 0},
        {ReplyPacket(0, 1), ReplyAction::Ignore, 0, 0},
        {ReplyPacket(9, 1), ReplyAction::Ignore, 0, 0},
        // Wrong signature in any of its three bytes.
        {{0xF8, 0x04, 1, 2, 0, 0, 0, 0xF9}, ReplyAction::Ignore, 0, 0},
        {{0xF9, 0x05, 1, 2, 0, 0, 0, 0xF9}, ReplyAction::Ignore, 0, 0},
        {{0xF9, 0x04, 1, 2, 0, 0, 0, 0xF8}, ReplyAction::Ignore, 0, 0},
        {LinkPacket{}, ReplyAction::Ignore, 0, 0},
    };
    for (const Case& c : cases) {
        const Reply reply = DecodeReply(c.reply);
        // The type byte goes through int so that a failure prints it as a number; a uint8_t would
        // be streamed as a character.
        EXPECT_EQ(reply.action, c.action) << "type " << int(c.reply[2]);
        EXPECT_EQ(reply.code, c.code) << "type " << int(c.reply[2]);
        EXPECT_EQ(reply.value, c.value) << "type " << int(c.reply[2]);
    }
}

TEST(LinkPackets, RequestReportsAre64BytesWithTheirLeadingBytes) {
    struct Case {
        HardwareRequest request;
        bool on;
        uint8_t lead[4];
    } const cases[] = {
        {HardwareRequest::UsbConnectionType, false, {0x01, 0x04, 0x03, 0xA5}},
        {HardwareRequest::BrandelPosition, false, {0x01, 0x04, 0x04, 0xA5}},
        {HardwareRequest::BatteryChargeLevel, false, {0x01, 0x04, 0x05, 0xA5}},
        {HardwareRequest::BatteryChargeStatus, false, {0x01, 0x04, 0x06, 0xA5}},
        {HardwareRequest::EarphoneStatus, false, {0x01, 0x04, 0x08, 0xA5}},
        {HardwareRequest::BacklightStatus, false, {0x01, 0x04, 0x09, 0x00}},
        {HardwareRequest::SetBacklight, true, {0x01, 0x06, 0x01, 0x00}},
        {HardwareRequest::SetBacklight, false, {0x01, 0x06, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        // The braces zero the whole report, so the comparison also demands that every byte behind
        // the four lead bytes is 0.
        LinkReport expected{};
        std::copy(std::begin(c.lead), std::end(c.lead), expected.begin());
        EXPECT_EQ(BuildRequestReport(c.request, c.on), expected) << "request " << int(c.request);
    }
}

TEST(LinkPackets, RequestsGoOnlyToTheDeviceTypesThatAnswerThem) {
    const HardwareRequest batteryFamily[] = {HardwareRequest::UsbConnectionType, HardwareRequest::BrandelPosition,
                                             HardwareRequest::BatteryChargeLevel, HardwareRequest::BatteryChargeStatus,
                                             HardwareRequest::EarphoneStatus};
    const HardwareRequest backlight[] = {HardwareRequest::BacklightStatus, HardwareRequest::SetBacklight};
    // Comparing with the expected truth value checks refusals as well as acceptances, so a request
    // that starts to fit one more type in this range fails here.
    for (int type = 100; type <= 114; ++type) {
        for (HardwareRequest r : batteryFamily) EXPECT_EQ(RequestFitsDeviceType(r, type), type == 109 || type == 110);
        for (HardwareRequest r : backlight) EXPECT_EQ(RequestFitsDeviceType(r, type), type == 103);
    }
}

TEST(LinkPackets, ClientLParamIsAnUnsignedIdAndValue) {
    // The id fills the high word and the value the low word. An id of 0xF001 sets the top bit, so
    // a detour through a signed 32-bit type would widen to 0xFFFFFFFFF001FFFF.
    const LPARAM lParam = PmrMakeClientLParam(0xF001, 0xFFFF);
    EXPECT_EQ(static_cast<uint32_t>(lParam), 0xF001FFFFu);
    // Not sign-extended where LPARAM is wider than 32 bits.
    if (sizeof(LPARAM) > 4) {
        EXPECT_EQ(static_cast<uint64_t>(lParam), 0xF001FFFFull);
    }
    EXPECT_EQ(PmrClientLParamId(lParam), 0xF001);
    EXPECT_EQ(PmrClientLParamValue(lParam), 0xFFFF);
}
