// What the touch library reads from and writes to the link: touch samples and key
// packets in the current packet, device replies in the reply list, and the 64-byte
// hardware requests. Pure functions, no state.
#pragma once

#include <windows.h>

#include <optional>

#include "LinkApi.h"

namespace linkpackets {

// Tags (the last byte) of the packets the touch library acts on; also the link's
// notification codes for them.
constexpr uint8_t kTouchTag = 0x86;
constexpr uint8_t kKeyTag = 0xEE;
constexpr uint8_t kReplyTag = 0xF9;

// Link notification codes with a meaning of their own.
constexpr WORD kLinkCodeZero = 0;
constexpr WORD kLinkCodeDeviceGone = 7;

// A touch sample as the controller reported it: 12-bit x and y, pressure, flag.
struct TouchSample {
    int x;
    int y;
    int pressure;
    int flag;
};
std::optional<TouchSample> DecodeTouchSample(const LinkPacket& packet);

// The key code of a key packet.
std::optional<uint8_t> DecodeKey(const LinkPacket& packet);

// What a device reply asks of the library.
enum class ReplyAction {
    Ignore,           // wrong signature, or a type without meaning
    Notify,           // post code with value
    DockingPosition,  // post code with value only when the position changed
    EndTouch,         // the next release ends the current touch
};
struct Reply {
    ReplyAction action = ReplyAction::Ignore;
    UINT code = 0;
    WORD value = 0;
};
Reply DecodeReply(const LinkPacket& reply);

// The hardware requests behind the PMR__Request exports.
enum class HardwareRequest {
    UsbConnectionType,
    BrandelPosition,
    BatteryChargeLevel,
    BatteryChargeStatus,
    EarphoneStatus,
    BacklightStatus,
    SetBacklight,
};
// The request's report; on: the backlight state of SetBacklight.
LinkReport BuildRequestReport(HardwareRequest request, bool on = false);
// Whether a device of that type (101..113) answers the request.
bool RequestFitsDeviceType(HardwareRequest request, int deviceType);

}  // namespace linkpackets
