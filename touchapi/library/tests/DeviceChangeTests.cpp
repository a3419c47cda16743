// Touch monitors plugged in and out while the library runs: the connection watcher
// notices, the library refreshes its devices and tells the client.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "TestClient.h"
#include "devicesim/DeviceKinds.h"
#include "devicesim/DeviceSim.h"
#include "touchapi/PalmoraTouchApi.h"

namespace {

constexpr UINT kClientMessage = WM_APP + 7;

int DeviceCount() {
    int count = -1;
    PMR_Touch_GetNumDevice(&count);
    return count;
}

}  // namespace

TEST(TouchApiDeviceChanges, PluggingAndUnpluggingAControllerRenewsTheDeviceList) {
    CTestClient client{kClientMessage};
    ASSERT_TRUE(client.CreateMessageOnly());
    ASSERT_EQ(PMR_Touch_Init(client, kClientMessage), PMR_OK);
    ASSERT_EQ(DeviceCount(), 0);

    std::string error;
    auto controller = devicesim::SimDevice::Plug(devicesim::SecondGenTouchController(0x1080), &error);
    ASSERT_NE(controller, nullptr) << error;
    // The burst of events settles for about three seconds before the scan.
    ASSERT_TRUE(PumpUntil([&] { return client.CountOf(PMRNOTI_DEVICELIST_CHANGED) == 1; }, 20000));
    EXPECT_EQ(DeviceCount(), 1);
    PMR_TOUCH_DEVICE_INFO info{};
    ASSERT_EQ(PMR_Touch_GetDeviceInfo(0, &info), PMR_OK);
    EXPECT_EQ(info.deviceType, 110);
    // Without devices at start-up no refresh ran then: this is the first.
    EXPECT_EQ(info.deviceId, 0xF000);

    ASSERT_TRUE(controller->Unplug(&error)) << error;
    ASSERT_TRUE(PumpUntil([&] { return client.CountOf(PMRNOTI_DEVICELIST_CHANGED) == 2; }, 20000));
    EXPECT_EQ(DeviceCount(), 0);
    EXPECT_EQ(PMR_Touch_Uninit(), PMR_OK);
}
