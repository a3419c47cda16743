// HID enumeration against simulated devices.
#include "usbtree/HidHelper.h"

#include <gtest/gtest.h>

#include "devicesim/DeviceKinds.h"
#include "devicesim/DeviceSim.h"

namespace {

// Compares paths without regard to case, so the casing in which the system reports a path does not
// matter. The result points into the helper's list, so it is looked up again after each Enumerate.
const CHidDeviceEntry* Find(const CHidHelper& helper, const std::wstring& path) {
    for (const CHidDeviceEntry& e : helper.GetDevices()) {
        if (e.path.CompareNoCase(path.c_str()) == 0) return &e;
    }
    return nullptr;
}

TEST(HidHelperDevices, PluggedDevicesAreListedWithTheirIdentityUntilUnplugged) {
    std::string error;
    auto controller = devicesim::SimDevice::Plug(devicesim::SecondGenTouchController(0x2C80, 0x0120), &error);
    ASSERT_NE(nullptr, controller) << error;
    auto monitor = devicesim::SimDevice::Plug(devicesim::MonitorHidInterface(0x4050), &error);
    ASSERT_NE(nullptr, monitor) << error;

    CHidHelper helper;
    ASSERT_TRUE(helper.Enumerate());
    const CHidDeviceEntry* touch = Find(helper, controller->Path());
    // A missing entry ends the test here, since the next lines read through the pointer.
    ASSERT_NE(nullptr, touch);
    EXPECT_EQ(0x2F66, touch->attributes.VendorID);
    EXPECT_EQ(0x2C80, touch->attributes.ProductID);
    EXPECT_EQ(0x0120, touch->attributes.VersionNumber);
    EXPECT_EQ(0xFFCC, touch->caps.UsagePage);
    EXPECT_EQ(1, touch->caps.Usage);
    EXPECT_EQ(65, touch->caps.InputReportByteLength);  // 64 data bytes and the report id
    const CHidDeviceEntry* display = Find(helper, monitor->Path());
    ASSERT_NE(nullptr, display);
    EXPECT_EQ(0x17E9, display->attributes.VendorID);
    EXPECT_EQ(0x4050, display->attributes.ProductID);

    ASSERT_TRUE(controller->Unplug(&error)) << error;
    // The list is read anew after the unplugging. The monitor is still plugged in and must stay
    // listed, which shows that only the one device went.
    ASSERT_TRUE(helper.Enumerate());
    EXPECT_EQ(nullptr, Find(helper, controller->Path()));
    EXPECT_NE(nullptr, Find(helper, monitor->Path()));
}

}  // namespace
