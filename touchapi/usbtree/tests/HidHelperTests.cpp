/*
 * Enumerates whatever HID devices the machine has, so only rules that hold for each entry are
 * checked, and shows that a stop raised beforehand gives failure and an empty list.
 */
#include "usbtree/HidHelper.h"

#include <gtest/gtest.h>

namespace {

TEST(HidHelper, ListsPresentInterfacesWithTheirIdentity) {
    CHidHelper helper;
    ASSERT_TRUE(helper.Enumerate());
    // With no HID device present the body does not run.
    for (const CHidDeviceEntry& device : helper.GetDevices()) {
        SCOPED_TRACE(CStringA(device.path).GetString());
        CString lower = device.path;
        lower.MakeLower();
        EXPECT_EQ(0, lower.Find(L"\\\\?\\hid#"));
        EXPECT_NE(0, device.attributes.VendorID);
        EXPECT_NE(0, device.caps.UsagePage);
    }
}

TEST(HidHelper, RaisedStopEndsTheEnumerationWithoutAList) {
    CHidHelper helper;
    std::atomic<bool> stop{true};
    EXPECT_FALSE(helper.Enumerate(&stop));
    EXPECT_TRUE(helper.GetDevices().empty());
}

}  // namespace
