// Listing through the real device link library (QV_RC.dll) on simulated devices.
#include <gtest/gtest.h>

#include <windows.h>

#include "devicelink/KelvoRC.h"
#include "devices/FwDeviceList.h"
#include "devicesim/DeviceKinds.h"
#include "devicesim/DeviceSim.h"

namespace {

const UINT kLinkMessage = 0x83E9;

TEST(FwDeviceListOnDevices, ListsASecondGenControllerWithItsCorrectedVersion) {
    std::string error;
    // The second argument is the version word before correction; the listing is expected to show
    // it as 1.010103, that is 1, 01, 01 and 03 in the version format.
    auto controller = devicesim::SimDevice::Plug(devicesim::SecondGenTouchController(0x3480, 0x2323), &error);
    ASSERT_TRUE(controller) << error;
    auto firstGen = devicesim::SimDevice::Plug(devicesim::FirstGenTouchMonitor(), &error);
    ASSERT_TRUE(firstGen) << error;

    // A message-only window is enough here: the library needs a target for its messages, and
    // nothing is shown.
    HWND window = CreateWindowW(L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    CKelvoDeviceSource source;
    const FwEnumeration e = EnumerateFwDevices(source, window, kLinkMessage);
    ASSERT_TRUE(e.opened);
    // The first-generation monitor is opened by the library but never flashed.
    EXPECT_GE(source.OpenedCount(), 2);
    // The library opened at least two devices but one record remains, so the filter in
    // EnumerateFwDevices dropped the other.
    ASSERT_EQ(e.records.size(), 1u);
    const FwDeviceRecord& r = e.records[0];
    EXPECT_EQ(r.productId, 0x3480);
    EXPECT_EQ(r.versionText, L"1.010103");
    EXPECT_EQ(r.path.CompareNoCase(controller->Path().c_str()), 0);

    // Listing again for the selected device finds it by its path.
    source.Close();
    const CString selected = r.path;
    const FwEnumeration again = EnumerateFwDevices(source, window, kLinkMessage, &selected);
    ASSERT_EQ(again.records.size(), 1u);
    EXPECT_EQ(again.records[0].idText, L"3480");
    source.Close();
    DestroyWindow(window);
}

TEST(FwDeviceListOnDevices, NoDeviceMeansNotOpened) {
    // A simulated device left from an earlier test would let Open succeed, so all are removed
    // first.
    ASSERT_TRUE(devicesim::SimDevice::UnplugEverything());
    CKelvoDeviceSource source;
    const FwEnumeration e = EnumerateFwDevices(source, nullptr, kLinkMessage);
    EXPECT_FALSE(e.opened);
    EXPECT_TRUE(e.records.empty());
}

}  // namespace
