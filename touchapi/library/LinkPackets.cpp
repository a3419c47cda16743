/*
 * Translates between raw link bytes and the values the packet handler acts on. Each decoder checks
 * the packet's last byte first and gives an empty or Ignore result on a mismatch, so a caller can
 * try one decoder after another on the same packet. Requests go the other way, as reports whose
 * leading bytes carry the command.
 */
#include "LinkPackets.h"

#include "touchapi/PmrTouchTypes.h"

namespace linkpackets {

namespace {

// Signature of a device reply: first and last byte 0xF9, second byte 4.
constexpr uint8_t kReplyLead = 0xF9;
constexpr uint8_t kReplyClass = 0x04;

// Reply types (byte 2).
enum : uint8_t {
    kReplyUsbConnectionType = 1,
    kReplyDockingPosition = 2,
    kReplyBatteryLevel = 3,
    kReplyBatteryStatus = 4,
    kReplyEndOfTouch = 6,
    kReplyEarphone = 7,
    kReplyBacklight = 8,
};

}  // namespace

std::optional<TouchSample> DecodeTouchSample(const LinkPacket& p) {
    // Bytes 0x12, 0x34, 0x56 give x = 0x123 and y = 0x564; both stay within 0 to 4095.
    if (p[7] != kTouchTag) return std::nullopt;
    // x = p0 and the high nibble of p1; y = p2 and the low nibble of p1.
    return TouchSample{(p[0] << 4) | (p[1] >> 4), (p[2] << 4) | (p[1] & 0x0F), p[3], p[4]};
}

std::optional<uint8_t> DecodeKey(const LinkPacket& p) {
    if (p[7] != kKeyTag) return std::nullopt;
    return p[3];
}

Reply DecodeReply(const LinkPacket& r) {
    if (r[7] != kReplyTag || r[0] != kReplyLead || r[1] != kReplyClass) return Reply{};
    switch (r[2]) {
    case kReplyUsbConnectionType:
        return Reply{ReplyAction::Notify, PMRNOTI_USB_CONNECTION_TYPE, r[3]};
    case kReplyDockingPosition:
        return Reply{ReplyAction::DockingPosition, PMRNOTI_BRANDEL_POSITION, r[3]};
    case kReplyBatteryLevel:
        // Low byte first: r[3] = 0x2C and r[4] = 0x01 give 0x012C, which is 300.
        return Reply{ReplyAction::Notify, PMRNOTI_BATTERY_CHARGE_LEVEL, static_cast<WORD>(r[4] << 8 | r[3])};
    case kReplyBatteryStatus:
        return Reply{ReplyAction::Notify, PMRNOTI_BATTERY_CHARGE_STATUS, r[3]};
    case kReplyEndOfTouch:
        return Reply{ReplyAction::EndTouch, 0, 0};
    case kReplyEarphone:
        return Reply{ReplyAction::Notify, PMRNOTI_EARPHONE_STATUS, r[3]};
    case kReplyBacklight:
        // Any state byte other than 1 reaches the client as 0.
        return Reply{ReplyAction::Notify, PMRNOTI_BACKLIGHT_STATUS, static_cast<WORD>(r[3] == 1 ? 1 : 0)};
    default:
        return Reply{};
    }
}

LinkReport BuildRequestReport(HardwareRequest request, bool on) {
    // Value-initialised, so every byte not set below goes out as zero.
    LinkReport report{};
    report[0] = 0x01;
    report[1] = 0x04;
    report[3] = 0xA5;
    switch (request) {
    case HardwareRequest::UsbConnectionType: report[2] = 0x03; break;
    // Request numbers are not the reply types: this one asks with 4, while the docking reply is
    // type 2.
    case HardwareRequest::BrandelPosition: report[2] = 0x04; break;
    case HardwareRequest::BatteryChargeLevel: report[2] = 0x05; break;
    case HardwareRequest::BatteryChargeStatus: report[2] = 0x06; break;
    case HardwareRequest::EarphoneStatus: report[2] = 0x08; break;
    case HardwareRequest::BacklightStatus:
        report[2] = 0x09;
        report[3] = 0x00;
        break;
    case HardwareRequest::SetBacklight:
        // The one request that changes byte 1; byte 2 then carries the wanted state instead of a
        // request number.
        report[1] = 0x06;
        report[2] = on ? 0x01 : 0x00;
        report[3] = 0x00;
        break;
    }
    return report;
}

bool RequestFitsDeviceType(HardwareRequest request, int deviceType) {
    switch (request) {
    case HardwareRequest::BacklightStatus:
    case HardwareRequest::SetBacklight:
        // Only this monitor has a switchable backlight.
        return deviceType == 103;
    default:
        // The battery-powered monitors with a docking sensor and an earphone jack.
        return deviceType == 109 || deviceType == 110;
    }
}

}  // namespace linkpackets
