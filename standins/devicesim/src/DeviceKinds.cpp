// Ready-to-plug identities of the simulated devices (see DeviceKinds.h).
#include "devicesim/DeviceKinds.h"

#include <algorithm>

#include "devicelink/KelvoRcIds.h"
#include "devicesim/ReportDescriptor.h"

namespace devicesim {

namespace {

// Vendor-defined usages inside the maker's collection.
constexpr uint32_t kUsageInputArray = 0x02, kUsageInputValue = 0x03, kUsageOutputArray = 0x04;

// Usage pages and usages of the monitor interface.
constexpr uint32_t kPageMonitor = 0x80, kPageVesaControls = 0x82, kPageLeds = 0x08, kPageButtons = 0x09;
constexpr uint32_t kUsageMonitorControl = 0x01, kUsageBrightness = 0x10, kUsageIndicator = 0x4B;

// Builds one collection without report ids. Lengths are in data bytes, and a length of 0 leaves
// that direction out.
Bytes MakerDescriptor(uint16_t usagePage, uint32_t inputLength, uint32_t outputLength) {
    ReportDescriptor d;
    d.UsagePage(usagePage).Usage(1).ApplicationCollection();
    // These three are global items and hold for each Input and Output below, while a Usage counts
    // only for the next main item.
    d.LogicalMinimum(0).LogicalMaximum(255).ReportSize(8);
    if (inputLength > 0) {
        // The input report is split into an array and one last byte: 64 becomes 63 + 1, and a
        // length of 1 leaves just the last byte. MakerInputReport fills the same layout.
        if (inputLength > 1) d.Usage(kUsageInputArray).ReportCount(inputLength - 1).Input(ReportDescriptor::Variable);
        d.Usage(kUsageInputValue).ReportCount(1).Input(ReportDescriptor::Variable);
    }
    if (outputLength > 0) d.Usage(kUsageOutputArray).ReportCount(outputLength).Output(ReportDescriptor::Variable);
    d.EndCollection();
    return d.Bytes();
}

}  // namespace

// The lengths given to the identity also build its descriptor, so the two agree. The product name
// is a default that callers may replace.
HidIdentity MakerHidDevice(uint16_t productId, uint16_t version, uint16_t usagePage, uint32_t inputLength,
                           uint32_t outputLength, int interfaceNumber) {
    HidIdentity identity;
    identity.vendorId = KELVORC_MAKER_VENDOR_ID;
    identity.productId = productId;
    identity.version = version;
    identity.interfaceNumber = interfaceNumber;
    identity.inputLength = inputLength;
    identity.outputLength = outputLength;
    identity.reportDescriptor = MakerDescriptor(usagePage, inputLength, outputLength);
    identity.productName = L"Palmora simulated device";
    return identity;
}

HidIdentity FirstGenTouchMonitor(uint16_t productId, uint16_t version) {
    HidIdentity identity = MakerHidDevice(productId, version, 0xFFCC, 8, 8, -1);
    identity.productName = L"Palmora touch monitor (first generation)";
    return identity;
}

HidIdentity SecondGenTouchController(uint16_t productId, uint16_t version) {
    HidIdentity identity = MakerHidDevice(productId, version, 0xFFCC, 64, 64, 1);
    identity.productName = L"Palmora touch controller (second generation)";
    return identity;
}

// Returns the interfaces in the order of their numbers. Interface 0 takes one output byte less
// than the others; channel 2, for example, gets usage page 0xFFC3 and interface 3.
std::vector<HidIdentity> SecondGenMultiChannel(uint16_t productId, uint16_t version) {
    std::vector<HidIdentity> interfaces;
    interfaces.push_back(MakerHidDevice(productId, version, 0xFFCC, 64, 63, 0));
    for (int channel = 0; channel < 4; ++channel) {
        interfaces.push_back(MakerHidDevice(productId, version, static_cast<uint16_t>(0xFFC1 + channel), 64, 64,
                                            channel + 1));
    }
    return interfaces;
}

// Each direction carries one data byte. The brightness goes into the stored answer as given, so
// the caller keeps it within maxBrightness.
HidIdentity MonitorHidInterface(uint16_t adapterProductId, uint8_t brightness, uint8_t maxBrightness) {
    ReportDescriptor d;
    d.UsagePage(kPageMonitor).Usage(kUsageMonitorControl).ApplicationCollection();
    d.UsagePage(kPageButtons).UsageMinimum(1).UsageMaximum(2).LogicalMinimum(0).LogicalMaximum(1);
    d.ReportSize(1).ReportCount(2).Input(ReportDescriptor::Variable);
    // Six constant bits pad the two button bits to the full byte that inputLength promises.
    d.ReportSize(6).ReportCount(1).Input(ReportDescriptor::Constant);
    d.UsagePage(kPageLeds).Usage(kUsageIndicator).LogicalMinimum(0).LogicalMaximum(3);
    // The size must be set again here, because the padding left it at 6 bits.
    d.ReportSize(8).ReportCount(1).Output(ReportDescriptor::Variable);
    d.UsagePage(kPageVesaControls).Usage(kUsageBrightness).LogicalMinimum(0).LogicalMaximum(maxBrightness);
    d.ReportSize(8).ReportCount(1).Feature(ReportDescriptor::Variable);
    d.EndCollection();

    HidIdentity identity;
    identity.vendorId = kDisplayLinkVendorId;
    identity.productId = adapterProductId;
    identity.version = 0x0100;
    identity.inputLength = 1;
    identity.outputLength = 1;
    identity.featureLength = 1;
    identity.reportDescriptor = d.Bytes();
    identity.productName = L"Palmora monitor controls";
    // Stored answers carry the id byte 0 before the data, so they are one byte longer than
    // featureLength and inputLength.
    identity.featureAnswers.push_back(MonitorBrightnessReport(brightness));
    identity.inputAnswers.push_back(MonitorButtonsReport(false, false));
    return identity;
}

// Turns data in the joined order into the order on the wire: the first joined byte goes last,
// behind the id byte 0. A1 B2 C3 becomes 00 B2 C3 A1. Empty input gives the id byte alone.
Bytes MakerInputReport(const Bytes& joined) {
    Bytes report(joined.size() + 1, 0);
    if (joined.empty()) return report;
    std::copy(joined.begin() + 1, joined.end(), report.begin() + 1);
    report.back() = joined.front();
    return report;
}

Bytes FirstGenReport(const std::array<uint8_t, 8>& joined) {
    return MakerInputReport(Bytes(joined.begin(), joined.end()));
}

Bytes SecondGenReport(const Bytes& joined) {
    Bytes padded = joined;
    // Padding comes before the reordering, so that the first joined byte lands at index 64, where
    // the descriptor has its single value: 01 02 gives 65 bytes with 02 at index 1 and 01 at the
    // end. Longer input is cut to 64 bytes.
    padded.resize(64, 0);
    return MakerInputReport(padded);
}

Bytes MonitorButtonsReport(bool firstDown, bool secondDown) {
    // Bit 0 is the first button and bit 1 the second, as in the descriptor's usages 1 and 2; both
    // down gives 3.
    return {0, static_cast<uint8_t>((firstDown ? 1 : 0) | (secondDown ? 2 : 0))};
}

Bytes MonitorBrightnessReport(uint8_t brightness) {
    return {0, brightness};
}

}  // namespace devicesim
