// The connection watcher on simulated devices: real enumeration, real device-change
// broadcasts to its window; the library's 200 ms tick is driven by the test.
#include "watcher/ConnectionWatcher.h"

#include <gtest/gtest.h>

#include <string>

#include "WatcherTestSupport.h"
#include "devicesim/DeviceKinds.h"
#include "devicesim/DeviceSim.h"

namespace {

const CWatchedDevice* FindByPath(const std::vector<CWatchedDevice>& devices, const std::wstring& path) {
    for (const CWatchedDevice& d : devices) {
        if (d.path.CompareNoCase(path.c_str()) == 0) return &d;
    }
    return nullptr;
}

class ConnectionWatcherDeviceTest : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(devicesim::SimDevice::UnplugEverything(&error)) << error;
        m_window.SetWatcher(&m_watcher);
    }
    void TearDown() override {
        m_watcher.Stop();
        m_window.SetWatcher(nullptr);
    }

    static std::unique_ptr<devicesim::SimDevice> Plug(const devicesim::HidIdentity& identity) {
        std::string error;
        auto device = devicesim::SimDevice::Plug(identity, &error);
        EXPECT_NE(nullptr, device) << error;
        return device;
    }

    // Ticks, delivering device broadcasts between ticks, until the watcher starts a
    // scan; returns how many ticks that took after the last broadcast, or -1.
    int TicksFromLastBroadcastToScan() {
        EXPECT_TRUE(PumpUntil([&] { return m_watcher.IsSettling(); }, 10000)) << "no broadcast armed the watcher";
        int ticksSinceBroadcast = 0;
        int broadcastsSeen = m_window.deviceChanges;
        for (int tick = 0; tick < 1000; ++tick) {
            PumpPending();
            if (m_window.deviceChanges != broadcastsSeen) {
                broadcastsSeen = m_window.deviceChanges;
                ticksSinceBroadcast = 0;
            }
            m_watcher.OnTick();
            ++ticksSinceBroadcast;
            if (!m_watcher.IsSettling()) return ticksSinceBroadcast;
        }
        return -1;
    }
    // Waits for the scan's refresh request.
    bool WaitForRefreshRequest(size_t count) {
        return PumpUntil([&] { return RefreshRequests() >= count; }, 20000);
    }
    size_t RefreshRequests() const {
        size_t n = 0;
        for (const ConnectionMessage& m : m_window.messages) n += (m.wParam == 100 && m.lParam == 1) ? 1 : 0;
        return n;
    }

    CConnectionWatcher m_watcher;
    LibraryWindow m_window;
};

TEST_F(ConnectionWatcherDeviceTest, PluggedControllerIsRecognisedClassifiedAndRefreshedThreeSecondsLater) {
    m_watcher.Bind(m_window);
    EXPECT_TRUE(m_window.messages.empty());
    // The monitor's own HID interface beside its display adapter, then its touch controller.
    auto adapter = Plug(devicesim::MonitorHidInterface(0x401E));
    auto touch = Plug(devicesim::SecondGenTouchController(0x2C80, 0x0120));
    ASSERT_TRUE(adapter && touch);

    // 15 ticks of 200 ms: the refresh is asked for about three seconds after the arrival.
    EXPECT_EQ(CConnectionWatcher::kSettleAfterTouchArrival, TicksFromLastBroadcastToScan());
    ASSERT_TRUE(WaitForRefreshRequest(1));
    const std::vector<CWatchedDevice> devices = m_watcher.GetDevices();
    ASSERT_EQ(2u, devices.size());
    const CWatchedDevice* controller = FindByPath(devices, touch->Path());
    ASSERT_NE(nullptr, controller);
    EXPECT_EQ(102, controller->type);
    EXPECT_EQ(0x2C800120u, controller->firmware);
    const CWatchedDevice* display = FindByPath(devices, adapter->Path());
    ASSERT_NE(nullptr, display);
    EXPECT_EQ(202, display->type);
    EXPECT_EQ(1u, m_watcher.GetCounts()[102 - 101]);

    // Unplugged: recognised, scanned five ticks later, gone from the list.
    ASSERT_TRUE(touch->Unplug());
    EXPECT_EQ(CConnectionWatcher::kSettleAfterRemoval, TicksFromLastBroadcastToScan());
    ASSERT_TRUE(WaitForRefreshRequest(2));
    EXPECT_EQ(0u, m_watcher.GetCounts()[102 - 101]);
    ASSERT_EQ(1u, m_watcher.GetDevices().size());
    EXPECT_EQ(202, m_watcher.GetDevices()[0].type);
}

TEST_F(ConnectionWatcherDeviceTest, BindWithAControllerPresentRefreshesAtOnce) {
    // A first-generation monitor's controller needs no adapter to be counted.
    auto monitor = Plug(devicesim::FirstGenTouchMonitor(0x31C2, 0x0110));
    ASSERT_TRUE(monitor);
    m_watcher.Bind(m_window);
    ASSERT_EQ(1u, m_window.messages.size());
    EXPECT_EQ(100u, m_window.messages[0].wParam);
    EXPECT_EQ(0, m_window.messages[0].lParam);
    EXPECT_EQ(1u, m_watcher.GetCounts()[111 - 101]);
    const CWatchedDevice* controller = FindByPath(m_watcher.GetDevices(), monitor->Path());
    ASSERT_NE(nullptr, controller);
    EXPECT_EQ(0x31C20110u, controller->firmware);

    // The maker's devices that are no touch controller start no scan. The broadcasts of
    // the monitor and of the devices of earlier tests may come late on a busy machine:
    // the watcher hears only those of the new device.
    auto other = Plug(devicesim::MakerHidDevice(0x0010, 0x0100, 0xFFCC, 8, 8, 1));
    ASSERT_TRUE(other);
    const std::wstring otherPath = other->Path();
    m_window.passes = [&](const wchar_t* path) { return _wcsicmp(path, otherPath.c_str()) == 0; };
    ASSERT_TRUE(PumpUntil([&] { return m_window.deviceChanges > 0; }, 10000));
    PumpPending();
    EXPECT_FALSE(m_watcher.IsSettling());
}

}  // namespace
