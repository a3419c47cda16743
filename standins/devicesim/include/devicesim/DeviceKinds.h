// Ready-to-plug identities of the simulated devices, and the report layouts that go with them.
//
// The maker's devices (vendor KELVORC_MAKER_VENDOR_ID, usage page 0xFFCC, usage 1, no report ids)
// declare their input report as a value array of n-1 bytes followed by a single one-byte value,
// and their output report as one value array. The device link library joins an input report as
// that single value followed by the array: FirstGenReport/SecondGenReport turn the report the
// library will see (the "joined" report, tag byte first) into the bytes the device sends.
#pragma once

#include <array>

#include "devicesim/DeviceSim.h"

namespace devicesim {

// A device of the maker with the layout above: input = array (inputLength-1) + value, output =
// one array of outputLength bytes. interfaceNumber -1 leaves "&mi_" out of the path.
HidIdentity MakerHidDevice(uint16_t productId, uint16_t version, uint16_t usagePage, uint32_t inputLength,
                           uint32_t outputLength, int interfaceNumber);

// First-generation touch monitor: 8-byte reports. Product 0x31C2 (or a member of the bit-coded
// family, e.g. 0x49C0), no interface number in the path, as the touch library expects of them.
HidIdentity FirstGenTouchMonitor(uint16_t productId = 0x31C2, uint16_t version = 0x0110);

// Second-generation touch controller: 64-byte reports on interface 1 (product 0x2C80 by default;
// 0x3480, 0x30C0, 0x2CC0, 0x0C80 and 0x1080 are the other touch models).
HidIdentity SecondGenTouchController(uint16_t productId = 0x2C80, uint16_t version = 0x0120);

// Second-generation device with channel interfaces (products 0x3CC0 and 0x4080): the main
// interface (usage page 0xFFCC, interface 0, 63-byte output array) and four channels (usage
// pages 0xFFC1..0xFFC4, interfaces 1..4, 64-byte output arrays). Plug them with PlugAll.
std::vector<HidIdentity> SecondGenMultiChannel(uint16_t productId = 0x3CC0, uint16_t version = 0x0130);

// The monitor's own HID interface beside its DisplayLink adapter (vendor 0x17E9): input = two
// brightness buttons (button usages 1 and 2), output = the LED state (one byte, 0..3), feature =
// the brightness (one byte, 0..maxBrightness), no report ids. The adapter product id is one of
// 0x401C, 0x401E, 0x4020, 0x4021, 0x4050.
HidIdentity MonitorHidInterface(uint16_t adapterProductId = 0x401C, uint8_t brightness = 128,
                                uint8_t maxBrightness = 255);

constexpr uint16_t kDisplayLinkVendorId = 0x17E9;

// The input report (report id first) a maker device sends so that the device link library
// joins it into `joined` (tag byte first): 0, joined[1..n-1], joined[0].
Bytes MakerInputReport(const Bytes& joined);
Bytes FirstGenReport(const std::array<uint8_t, 8>& joined);
Bytes SecondGenReport(const Bytes& joined);  // joined: up to 64 bytes, zero-filled to 64

// The monitor interface's reports: buttons (bit 0 = first button), and the brightness feature.
Bytes MonitorButtonsReport(bool firstDown, bool secondDown);
Bytes MonitorBrightnessReport(uint8_t brightness);

}  // namespace devicesim
