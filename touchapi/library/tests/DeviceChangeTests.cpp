// Touch monitors plugged in and out while the library runs: the connection watcher
// notices, the library refreshes and pairs its devices and tells the client.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SimTouchMonitor.h"
#include "TestClient.h"
#include "touchapi/PalmoraTouchApi.h"

namespace {

constexpr UINT kClientMessage = WM_APP + 7;

int DeviceCount() {
    int count = -1;
    PMR_Touch_GetNumDevice(&count);
    return count;
}

std::wstring DisplayNameAt(int index) {
    PMR_TOUCH_DEVICE_INFO info{};
    if (PMR_Touch_GetDeviceInfo(index, &info) != PMR_OK) return L"(none)";
    return info.displayName;
}

}  // namespace

TEST(TouchApiDeviceChanges, ASecondMonitorPluggedInIsAddedAndUnpluggedIsRemoved) {
    ASSERT_TRUE(addonapi_standin::AddOnApiStandin::Install());
    addonapi_standin::AddOnApiStandin addOn;
    std::string error;
    auto first = touchmonitor::SimTouchMonitor::Plug({}, addOn, &error);
    ASSERT_NE(first, nullptr) << error;
    touchmonitor::PublishTopology({first.get()});

    CTestClient client{kClientMessage};
    ASSERT_TRUE(client.CreateMessageOnly());
    ASSERT_EQ(PMR_Touch_Init(client, kClientMessage), PMR_OK);
    ASSERT_EQ(DeviceCount(), 1);
    EXPECT_EQ(DisplayNameAt(0), L"\\\\.\\DISPLAY2");

    touchmonitor::Setup secondSetup;
    secondSetup.touchProductId = 0x30C0;  // type 103, whose adapter is 0x4021
    secondSetup.adapterProductId = 0x4021;
    secondSetup.displayId = 2;
    secondSetup.serial = "PMRSIM0002";
    secondSetup.windowsDisplay = "\\\\.\\DISPLAY1";
    auto second = touchmonitor::SimTouchMonitor::Plug(secondSetup, addOn, &error);
    ASSERT_NE(second, nullptr) << error;
    touchmonitor::PublishTopology({first.get(), second.get()});
    // The burst of events settles for about three seconds before the scan.
    ASSERT_TRUE(PumpUntil([&] { return client.CountOf(PMRNOTI_DEVICELIST_CHANGED) == 1; }, 20000));
    ASSERT_EQ(DeviceCount(), 2);
    // Type 103 comes before type 110.
    EXPECT_EQ(DisplayNameAt(0), L"\\\\.\\DISPLAY1");
    EXPECT_EQ(DisplayNameAt(1), L"\\\\.\\DISPLAY2");

    ASSERT_TRUE(second->Unplug(&error)) << error;
    touchmonitor::PublishTopology({first.get()});
    ASSERT_TRUE(PumpUntil([&] { return client.CountOf(PMRNOTI_DEVICELIST_CHANGED) == 2; }, 20000));
    ASSERT_EQ(DeviceCount(), 1);
    EXPECT_EQ(DisplayNameAt(0), L"\\\\.\\DISPLAY2");
    EXPECT_EQ(client.CountOf(PMRNOTI_REFRESH_FAILED), 0u);
    EXPECT_EQ(PMR_Touch_Uninit(), PMR_OK);
    wirelet_standin::SetTopology(L"");
}
