// A product add-on bound to the add-on library stand-in, pumped by the test thread,
// posting to a window of the test thread. Monitors have no HID interface here.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AddOn.h"
#include "AddOnApiStandinClient.h"
#include "VaruTestSupport.h"

namespace varu_test {

// A device tree in which no adapter can be located.
struct NoDeviceTree : dl::addon::IDevNodeTree {
    CONFIGRET Locate(DEVINST*, const char*) override { return CR_NO_SUCH_DEVNODE; }
    CONFIGRET Parent(DEVINST*, DEVINST) override { return CR_NO_SUCH_DEVNODE; }
    CONFIGRET Child(DEVINST*, DEVINST) override { return CR_NO_SUCH_DEVNODE; }
    CONFIGRET Sibling(DEVINST*, DEVINST) override { return CR_NO_SUCH_DEVNODE; }
};

constexpr uint32_t kMonitorPid = 0x1000377;
constexpr uint32_t kOtherMonitorPid = 0x1000400;
constexpr uint32_t kForeignPid = 0x1234;

inline addonapi_standin::AdapterConfig Monitor(int nivoId, uint32_t productId = kMonitorPid) {
    addonapi_standin::AdapterConfig config;
    config.nivoId = nivoId;
    config.productId = productId;
    config.name = "Palmora " + std::to_string(nivoId);
    config.adapterText = "\\\\.\\DISPLAY" + std::to_string(nivoId);
    config.deviceString = "USB\\VID_17E9&PID_0377&MI_00\\" + std::to_string(nivoId);
    return config;
}

class AddOnFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(addonapi_standin::AddOnApiStandin::Install()); }

    std::unique_ptr<dl::addon::HIDMonitorAddOn> MakeAddOn(HWND window, std::vector<uint32_t> pids = {kMonitorPid}) {
        return std::make_unique<dl::addon::HIDMonitorAddOn>(window, PostBox::kMessage, pids, binding, captured.log,
                                                            tree);
    }

    std::vector<int> Connected(dl::addon::AddOn& addOn) {
        std::vector<int> ids;
        addOn.ForEachVaru([&](dl::addon::Varu& varu) { ids.push_back(varu.NivoId()); });
        return ids;
    }

    addonapi_standin::AddOnApiStandin standin;
    CapturedLog captured;
    FakeClock clock;
    dl::addon::CAddOnApiBinding binding{captured.log, clock.Function()};
    NoDeviceTree tree;
    PostBox posts;
};

}  // namespace varu_test
