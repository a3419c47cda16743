/*
 * Checks how a HID device list is narrowed to watched devices and how those become counts per
 * type. The first test feeds hand-built entries to SelectWatchedDevices; the second skips
 * selection and gives CountUsableDevices bare type numbers, so each stage is tested alone.
 */
#include "watcher/WatchedDevices.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The defaults are the usage page and usage that the kept touch entries carry, so a case spells
// them out only to differ.
CHidDeviceEntry Hid(const wchar_t* path, USHORT vendorId, USHORT productId, USHORT version = 0,
                    USHORT usagePage = 0xFFCC, USHORT usage = 1) {
    CHidDeviceEntry e;
    e.path = path;
    e.attributes = {sizeof(HIDD_ATTRIBUTES), vendorId, productId, version};
    e.caps = {};
    e.caps.UsagePage = usagePage;
    e.caps.Usage = usage;
    return e;
}

TEST(WatchedDevices, KeepsTouchControllersAndDisplayAdapters) {
    const std::vector<CHidDeviceEntry> hid = {
        Hid(L"touch", 0x2F66, 0x2C80, 0x2323),
        Hid(L"wrong-page", 0x2F66, 0x2C80, 1, 0xFF00),
        Hid(L"wrong-usage", 0x2F66, 0x2C80, 1, 0xFFCC, 2),
        Hid(L"not-touch", 0x2F66, 0x0010),
        Hid(L"other-vendor", 0x2F67, 0x2C80),
        Hid(L"wine-mouse", 0x845E, 0x0001, 0, 1, 2),
        Hid(L"adapter", 0x17E9, 0x4050, 7, 0x0001, 0x0001),
        Hid(L"not-adapter", 0x17E9, 0x4022),
        Hid(L"encoded", 0x2F66, 0x7000, 0x0102),
    };
    const std::vector<CWatchedDevice> devices = SelectWatchedDevices(hid);
    // Stops the test on a wrong size, since the lines below index three elements.
    ASSERT_EQ(3u, devices.size());
    EXPECT_STREQ(L"touch", devices[0].path);
    EXPECT_EQ(102, devices[0].type);
    // Product id in the high word, version in the low: 0x2C80 and 0x2323 give 0x2C802323.
    EXPECT_EQ(0x2C802323u, devices[0].firmware);
    EXPECT_EQ(1, devices[0].present);
    EXPECT_STREQ(L"adapter", devices[1].path);
    EXPECT_EQ(208, devices[1].type);
    // Zero although the entry has version 7: an adapter reports no firmware.
    EXPECT_EQ(0u, devices[1].firmware);
    EXPECT_STREQ(L"encoded", devices[2].path);
    EXPECT_EQ(106, devices[2].type);
    EXPECT_EQ(0x70000102u, devices[2].firmware);
}

// Two 102 with one 202 count as 1, yet 102 beside an unrelated 208 also counts.
TEST(WatchedDevices, CountsHideTypesWhoseAdaptersAreMissing) {
    struct Case {
        const char* name;
        std::vector<int> types;
        std::vector<std::pair<int, UINT32>> counts;  // (type, count); other types 0
    };
    const std::vector<Case> cases = {
        {"a controller alone whose type has an adapter", {102}, {}},
        {"with its adapter", {102, 202}, {{102, 1}}},
        {"two controllers, one adapter of theirs", {102, 102, 202}, {{102, 1}}},
        {"adapters as many as controllers, of another type", {102, 208}, {{102, 1}}},
        {"a type without adapter counts always", {111}, {{111, 1}}},
        {"mixed, adapters fewer than controllers", {101, 101, 111, 106, 201}, {{101, 1}, {111, 1}, {106, 1}}},
        {"adapters more than controllers", {101, 101, 201, 208, 208}, {{101, 2}}},
        {"nothing", {}, {}},
        {"adapters only", {201, 208}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CWatchedDevice> devices;
        for (int type : c.types) {
            CWatchedDevice d;
            d.type = type;
            devices.push_back(d);
        }
        TouchDeviceCounts expected{};
        // Slots start at type 101, so 102 lands in slot 1; unlisted types stay 0 and are compared
        // too.
        for (const auto& tc : c.counts) expected[tc.first - 101] = tc.second;
        const TouchDeviceCounts counts = CountUsableDevices(devices);
        for (int i = 0; i < touchdev::kTypeCount; ++i) EXPECT_EQ(expected[i], counts[i]) << "type " << 101 + i;
        EXPECT_EQ(!c.counts.empty(), AnyDevice(counts));
    }
}

}  // namespace
