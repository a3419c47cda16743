/*
 * Pins the codes that the watcher's device-change functions return, using literal paths and a
 * hand-built broadcast header, so no device has to be attached. The parameterized table sends a
 * direction, an interface class and a path through ClassifyDeviceInterfaceChange and compares the
 * code and the settle time. The path test checks the ids read out of such strings, and the last
 * test checks what the notification parser returns for messages that carry no device interface.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <dbt.h>

#include <string>
#include <vector>

#include "watcher/DeviceChangeCodes.h"

namespace {

// One row of the table. The class is held by address and dereferenced in the test body, so it must
// point to a GUID that outlives the run and may not be null.
struct ChangeCase {
    const char* what;
    bool arrival;
    const GUID* interfaceClass;
    const wchar_t* path;
    int code;
};

// Paired with kController, which gives 100 under the HID class; the 0 expected here therefore
// comes from the class alone.
const GUID kOtherClass = {0x745A17A0, 0x74D3, 0x11D0, {0xB6, 0xFE, 0x00, 0xA0, 0xC9, 0x0F, 0x57, 0xDA}};

class DeviceChangeClassification : public testing::TestWithParam<ChangeCase> {};

TEST_P(DeviceChangeClassification, GivesTheCodeAndSettlesOnlyArrivalsActedOn) {
    const ChangeCase& c = GetParam();
    const FwDeviceChange change = ClassifyDeviceInterfaceChange(c.arrival, *c.interfaceClass, c.path);
    EXPECT_EQ(change.code, c.code) << c.what;
    // Derived from the expected code, not from the result, so a wrong code cannot excuse a wrong
    // delay. Being an arrival is not enough: 102 and 302 are arrivals too, yet expect a settle
    // time of 0.
    const bool settles = c.code == 100 || c.code == 101 || c.code == 300;
    EXPECT_EQ(change.settleMs, settles ? 100u : 0u) << c.what;
}

// The ids stand between the first and second '#'. The part after that holds the instance and the
// class GUID.
const wchar_t kController[] = L"\\\\?\\hid#vid_2f66&pid_2c80&mi_01#7&1a2b&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";

// Many rows differ from a neighbour in one detail, which shows what decides the code. Product 0040
// gives 0 on interface 0 and 100 on interface 1, while product 5000 gives the reverse. Product
// 0020 gives 0 as a HID path but 102 as a USB path. A single '#' gives 0 for HID, whereas USB
// still gets 101 on arrival and 201 on removal.
INSTANTIATE_TEST_SUITE_P(
    Table, DeviceChangeClassification,
    testing::Values(
        ChangeCase{"second-gen controller arrives", true, &kFwHidInterfaceClass, kController, 100},
        ChangeCase{"upper-case path as Wine broadcasts it", true, &kFwHidInterfaceClass,
                   L"\\\\?\\HID#VID_2F66&PID_2C80&MI_01#7&1A2B&0&0000#{4D1E55B2}", 100},
        ChangeCase{"boot loader leaves", false, &kFwHidInterfaceClass, L"\\\\?\\hid#vid_2f66&pid_ffff#1&2#{x}", 200},
        ChangeCase{"first-gen product on interface 0", true, &kFwHidInterfaceClass,
                   L"\\\\?\\hid#vid_2f66&pid_0040&mi_00#1#{x}", 0},
        ChangeCase{"first-gen product on interface 1", true, &kFwHidInterfaceClass,
                   L"\\\\?\\hid#vid_2f66&pid_0040&mi_01#1#{x}", 100},
        ChangeCase{"first-gen touch monitor has no interface number", false, &kFwHidInterfaceClass,
                   L"\\\\?\\hid#vid_2f66&pid_31c2#1#{x}", 200},
        ChangeCase{"new-style controller on interface 0", true, &kFwHidInterfaceClass,
                   L"\\\\?\\hid#vid_2f66&pid_5000&mi_00#1#{x}", 100},
        ChangeCase{"new-style controller on interface 1", true, &kFwHidInterfaceClass,
                   L"\\\\?\\hid#vid_2f66&pid_5000&mi_01#1#{x}", 0},
        ChangeCase{"maker's product below 0x34", true, &kFwHidInterfaceClass,
                   L"\\\\?\\hid#vid_2f66&pid_0020&mi_01#1#{x}", 0},
        ChangeCase{"Wine's own HID device", true, &kFwHidInterfaceClass, L"\\\\?\\hid#vid_845e&pid_0001#1#{x}", 0},
        ChangeCase{"HID path with one '#'", true, &kFwHidInterfaceClass, L"\\\\?\\hid#vid_2f66&pid_2c80&mi_01", 0},
        ChangeCase{"maker's USB receiver arrives", true, &kFwUsbDeviceClass, L"\\\\?\\usb#vid_2f66&pid_0020#5#{x}", 102},
        ChangeCase{"maker's USB receiver 0x50..0xFF leaves", false, &kFwUsbDeviceClass,
                   L"\\\\?\\usb#vid_2f66&pid_0080#5#{x}", 202},
        ChangeCase{"maker's HID product as a USB device", true, &kFwUsbDeviceClass,
                   L"\\\\?\\usb#vid_2f66&pid_2c80#5#{x}", 0},
        ChangeCase{"display adapter arrives", true, &kFwUsbDeviceClass, L"\\\\?\\usb#vid_17e9&pid_401e#5#{x}", 302},
        ChangeCase{"display adapter leaves", false, &kFwUsbDeviceClass, L"\\\\?\\usb#vid_17e9&pid_4050#5#{x}", 303},
        ChangeCase{"another adapter of that vendor", true, &kFwUsbDeviceClass, L"\\\\?\\usb#vid_17e9&pid_4000#5#{x}", 101},
        ChangeCase{"USB path with a single '#'", true, &kFwUsbDeviceClass, L"\\\\?\\usb#vid_2f66&pid_0020", 101},
        ChangeCase{"USB path with a single '#' leaves", false, &kFwUsbDeviceClass, L"\\\\?\\usb#vid_2f66", 201},
        ChangeCase{"audio interface arrives", true, &kFwAudioInterfaceClass,
                   L"\\\\?\\usb#vid_1852&pid_7022&mi_01#5#{x}", 300},
        ChangeCase{"audio interface leaves", false, &kFwAudioInterfaceClass,
                   L"\\\\?\\usb#vid_1852&pid_7022&mi_01#5#{x}", 301},
        ChangeCase{"audio on another interface", true, &kFwAudioInterfaceClass,
                   L"\\\\?\\usb#vid_1852&pid_7022&mi_00#5#{x}", 0},
        ChangeCase{"another class", true, &kOtherClass, kController, 0}));

struct IdsCase {
    const wchar_t* path;
    bool readable;
    WORD vendor, product;
    BYTE interfaceNumber;
};

TEST(DevicePathIds, ReadsHexBetweenTheFirstTwoHashesAndOnlyAfterAVendor) {
    // Readable depends on the two '#' and not on the ids: the second row is readable with every id
    // 0, while "x#vid_2f66" is not. A bad or absent digit keeps its place as 0, so "2g6z" becomes
    // 0x2060 and "2c" becomes 0x2C00.
    const IdsCase cases[] = {
        {L"\\\\?\\hid#vid_2f66&pid_2c80&mi_01#7#{x}", true, 0x2F66, 0x2C80, 1},
        {L"x#pid_2c80&mi_01#y", true, 0, 0, 0},                  // no vendor: nothing else is read
        {L"x#vid_2f66&pid_2c#y", true, 0x2F66, 0x2C00, 0},       // digits cut short by the end count as 0
        {L"x#vid_2g6z&pid_0a0b#y", true, 0x2060, 0x0A0B, 0},     // non-hex characters count as 0
        {L"x#vid_2f66#pid_2c80#y", true, 0x2F66, 0, 0},          // ids after the second '#' are not read
        {L"x#vid_2f66", false, 0, 0, 0},
        {L"", false, 0, 0, 0},
    };
    for (const IdsCase& c : cases) {
        const FwDevicePathIds ids = ReadDevicePathIds(c.path);
        EXPECT_EQ(ids.readable, c.readable) << testing::PrintToString(std::wstring(c.path));
        EXPECT_EQ(ids.vendorId, c.vendor);
        EXPECT_EQ(ids.productId, c.product);
        EXPECT_EQ(ids.interfaceNumber, c.interfaceNumber);
    }
    // Null is checked outside the table because the loop builds a std::wstring from each path for
    // its failure message, which a null pointer does not allow.
    EXPECT_FALSE(ReadDevicePathIds(nullptr).readable);
}

TEST(DeviceChangeNotification, IgnoresBroadcastsThatAreNoDeviceInterface) {
    // Only the common header exists here. A parser that took it for a device interface would read
    // past the object, so the type has to be looked at first.
    DEV_BROADCAST_HDR handle = {};
    handle.dbch_size = sizeof(handle);
    handle.dbch_devicetype = DBT_DEVTYP_HANDLE;
    EXPECT_EQ(ParseDeviceChangeNotification(DBT_DEVICEARRIVAL, reinterpret_cast<LPARAM>(&handle)), 0);
    EXPECT_EQ(ParseDeviceChangeNotification(DBT_DEVICEARRIVAL, 0), 0);
}

}  // namespace
