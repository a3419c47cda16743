// The whole road on this machine: a simulated touch monitor (its touch controller,
// its display adapter through the add-on library stand-in, its hub in the USB-tree
// stand-in), the real device link library, PalmoraTouchApi.dll and the display
// control library, and a client window that receives the client codes. The monitor
// is paired with its display; touches reach the client as one start, the moves and
// one end; hardware requests reach the device byte for byte and its replies come
// back as client codes; display control reaches the adapter.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SimTouchMonitor.h"
#include "TestClient.h"
#include "devicesim/DeviceKinds.h"
#include "touchapi/PalmoraTouchApi.h"

namespace {

constexpr UINT kClientMessage = WM_APP + 1001;

using devicesim::Bytes;

// A reply of the given type: 0xF9 0x04, type, value bytes.
Bytes ReplyReport(uint8_t type, uint8_t r3, uint8_t r4 = 0) {
    return devicesim::SecondGenReport({0xF9, 0x04, type, r3, r4});
}

// What a 64-byte request looks like on the device: no report id, the 64 bytes.
Bytes RequestOnTheWire(std::initializer_list<uint8_t> lead) {
    Bytes bytes(65, 0);
    std::copy(lead.begin(), lead.end(), bytes.begin() + 1);
    return bytes;
}

std::wstring HidInstanceOf(const std::wstring& path) {
    std::wstring lower = path;
    for (wchar_t& c : lower) c = towlower(c);
    const size_t start = lower.find(L"hid#");
    const size_t last = lower.rfind(L'#');
    return lower.substr(start, last - start);
}

class TouchApiEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(addonapi_standin::AddOnApiStandin::Install());
        std::string error;
        monitor = touchmonitor::SimTouchMonitor::Plug(MonitorSetup(), addOn, &error);
        ASSERT_NE(monitor, nullptr) << error;
        device = &monitor->Controller();
        touchmonitor::PublishTopology({monitor.get()});
        ASSERT_TRUE(client.CreateMessageOnly());
        ASSERT_EQ(PMR_Touch_Init(client, kClientMessage), PMR_OK);
        int count = 0;
        ASSERT_EQ(PMR_Touch_GetNumDevice(&count), PMR_OK);
        ASSERT_EQ(count, 1);
        ASSERT_EQ(PMR_Touch_GetDeviceInfo(0, &info), PMR_OK);
    }
    void TearDown() override {
        PMR_Touch_Uninit();
        monitor.reset();
        wirelet_standin::SetTopology(L"");
    }

    virtual touchmonitor::Setup MonitorSetup() const { return {}; }

    void StartHandling() {
        ASSERT_EQ(PMR_Touch_StartHandle(), PMR_OK);
        // Let the link settle: what the controller sends before it reads is lost.
        PumpFor(300);
    }
    // Wine's HID class driver keeps the last 32 input reports of each open handle in a
    // ring. On a loaded machine it now and then hands the reader a newer report in place
    // of one still waiting and leaves the skipped one in its place: once the reader has
    // caught up, one lap later, it hands that one out after the newest. A press of 32
    // reports or more may so bring back an x of its own first half after its last one,
    // which no road that keeps the order can mend; a shorter press on a freshly opened
    // device ends before any place is written twice.
    static constexpr int kMostSamplesKeptInOrder = 31;

    // A press of n samples from (x, y), each step apart, one every periodMs (2: the
    // controller's own rate).
    void Press(int n, int x, int y, int stepX = 0, uint32_t periodMs = 2) {
        ASSERT_LE(n, kMostSamplesKeptInOrder);
        std::vector<Bytes> reports;
        for (int i = 0; i < n; ++i) reports.push_back(monitor->TouchReportOf(x + i * stepX, y, 0x50));
        ASSERT_TRUE(device->InjectBurst(reports, periodMs));
    }
    bool WaitForEnds(size_t ends) {
        return PumpUntil([&] { return client.CountOf(PMRNOTI_TOUCH_END) >= ends; });
    }

    addonapi_standin::AddOnApiStandin addOn;
    std::unique_ptr<touchmonitor::SimTouchMonitor> monitor;
    devicesim::SimDevice* device = nullptr;  // the monitor's touch controller
    CTestClient client{kClientMessage};
    PMR_TOUCH_DEVICE_INFO info{};
};

// A monitor whose first-generation controller has an encoded product id of family 0
// (0x4C00, device type 108).
class TouchApiEndToEndFamilyZero : public TouchApiEndToEnd {
protected:
    touchmonitor::Setup MonitorSetup() const override {
        touchmonitor::Setup setup;
        setup.touchProductId = 0x4C00;
        return setup;
    }
};

}  // namespace

TEST_F(TouchApiEndToEndFamilyZero, ItsTouchesReachTheClient) {
    EXPECT_EQ(info.deviceType, 108);
    // The device link library opens it too, so touch handling starts on it...
    StartHandling();
    // ...and its touches arrive.
    Press(30, 0x345, 0x678);
    ASSERT_TRUE(WaitForEnds(1));
    EXPECT_EQ(client.CountOf(PMRNOTI_TOUCH_START), 1u);
    for (const ClientCode& t : client.Touches()) {
        EXPECT_EQ(t.event.deviceId, info.deviceId);
        EXPECT_EQ(t.event.x, 0x345);
        EXPECT_EQ(t.event.y, 4096 - 0x678);
    }
}

TEST_F(TouchApiEndToEnd, TheMonitorIsListedWithItsTypeFirmwareAndDisplay) {
    EXPECT_EQ(info.deviceId, 0xF000);
    EXPECT_EQ(info.deviceType, 110);
    EXPECT_EQ(std::wstring(info.hidInstance), HidInstanceOf(device->Path()));
    // Version 0x0123: major 0, minor 0, build 9 x 100 + 3.
    EXPECT_EQ(info.firmwareMajor, 0);
    EXPECT_EQ(info.firmwareMinor, 0);
    EXPECT_EQ(info.firmwareBuild, 903);
    // Paired with its display adapter and the 800x480 monitor it drives.
    EXPECT_EQ(std::wstring(info.adapterText), L"pmrsim0001");
    EXPECT_EQ(std::wstring(info.displayName), L"\\\\.\\DISPLAY2");
    const RECT display2 = {1024, 0, 1824, 480};
    EXPECT_TRUE(EqualRect(&info.monitorRect, &display2));
    // Through the display control library of this Windows (7, as Wine reports it).
    EXPECT_NE(GetModuleHandleW(L"Palmora_Varu_w7.dll"), nullptr);
    EXPECT_EQ(GetModuleHandleW(L"Palmora_Varu.dll"), nullptr);
    PumpFor(100);
    EXPECT_EQ(client.CountOf(PMRNOTI_REFRESH_FAILED), 0u);
}

TEST_F(TouchApiEndToEnd, DisplayControlReachesTheDisplayAdapter) {
    const WORD id = info.deviceId;
    const int display = monitor->GetSetup().displayId;
    int value = -1;
    EXPECT_EQ(PMR__GetScreenRotate(id, &value), PMR_OK);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(PMR__GetTurnOnState(id, &value), PMR_OK);
    EXPECT_EQ(value, 1);  // activity 3: on, extended
    EXPECT_EQ(PMR__GetDisplayMode(id, &value), PMR_OK);
    EXPECT_EQ(value, 1);

    // The flip turns the display upside down and back, and tells the client each time.
    EXPECT_EQ(PMR__RequestScreenFlip(id), PMR_OK);
    EXPECT_EQ(addOn.RotationOf(display), 3);
    EXPECT_EQ(PMR__RequestScreenFlip(id), PMR_OK);
    EXPECT_EQ(addOn.RotationOf(display), 1);
    ASSERT_TRUE(PumpUntil([&] { return client.CountOf(PMRNOTI_FLIP_STATE_DETECTED) == 2; }));
    std::vector<uint32_t> flips;
    for (const ClientCode& c : client.received)
        if (c.code == PMRNOTI_FLIP_STATE_DETECTED) flips.push_back(c.lParam);
    EXPECT_EQ(flips, (std::vector<uint32_t>{uint32_t(id) << 16 | 1, uint32_t(id) << 16}));

    EXPECT_EQ(PMR__SetScreenRotate(id, 2), PMR_OK);
    EXPECT_EQ(addOn.RotationOf(display), 2);
    EXPECT_EQ(PMR__SetDisplayMode(id, 2), PMR_OK);
    EXPECT_EQ(addOn.ActivityTypeOf(display), 2);
    // Under Wine the display has no HID channel of its own, so no brightness.
    EXPECT_EQ(PMR__GetBr(id, &value), PMR_FAILED);
}

TEST_F(TouchApiEndToEnd, APressReachesTheClientAsOneStartTheMovesAndOneEnd) {
    StartHandling();
    Press(30, 0x345, 0x678);
    ASSERT_TRUE(WaitForEnds(1));
    const std::vector<ClientCode> touches = client.Touches();
    ASSERT_GE(touches.size(), 3u);
    EXPECT_EQ(touches.front().code, PMRNOTI_TOUCH_START);
    EXPECT_EQ(touches.back().code, PMRNOTI_TOUCH_END);
    EXPECT_EQ(client.CountOf(PMRNOTI_TOUCH_START), 1u);
    for (size_t i = 1; i + 1 < touches.size(); ++i) EXPECT_EQ(touches[i].code, PMRNOTI_TOUCH_MOVE) << i;
    // The controller's x and y as sent, y counted from the other edge; pressure and
    // flag as sent; a finger held still.
    for (const ClientCode& t : touches) {
        EXPECT_EQ(t.event.deviceId, info.deviceId);
        EXPECT_EQ(t.event.x, 0x345);
        EXPECT_EQ(t.event.y, 4096 - 0x678);
        EXPECT_EQ(t.record.pressure, 0x50);
        EXPECT_EQ(t.record.flag, 1);
    }
    EXPECT_EQ(touches.front().record.state, PMR_MOTION_TOUCH);
    for (size_t i = 1; i < touches.size(); ++i) EXPECT_EQ(touches[i].record.state, PMR_MOTION_HOLD) << i;

    int longPress = -1, moved = -1, swipe = -1, few = -1;
    EXPECT_EQ(PMR_Touch__GetCurTouchInfo(info.deviceId, &longPress, &moved, &swipe, &few), PMR_OK);
    EXPECT_EQ(few, 1);  // the records went with the end
}

TEST_F(TouchApiEndToEnd, ADragToTheRightIsTrackedAsMovesToTheRight) {
    StartHandling();
    // A drag of 464 to the right for 120 ms, in as many samples as the other presses:
    // a slower controller, so that the press lasts as long on a loaded machine.
    Press(30, 1000, 2000, 16, 4);
    ASSERT_TRUE(WaitForEnds(1));
    const std::vector<ClientCode> touches = client.Touches();
    ASSERT_GE(touches.size(), 3u);
    EXPECT_EQ(touches.front().code, PMRNOTI_TOUCH_START);
    EXPECT_EQ(touches.back().code, PMRNOTI_TOUCH_END);
    // Every code with its x, for a failure's message.
    std::string seen;
    for (const ClientCode& t : touches) seen += " " + std::to_string(t.code) + ":" + std::to_string(t.event.x);
    bool right = false;
    for (size_t i = 1; i < touches.size(); ++i) {
        EXPECT_GE(touches[i].event.x, touches[i - 1].event.x) << i << " of" << seen;
        EXPECT_LE(touches[i].event.x, 1000 + 29 * 16) << i;
        EXPECT_EQ(touches[i].event.y, 4096 - 2000) << i;
        right = right || touches[i].record.state == PMR_MOTION_RIGHT;
    }
    EXPECT_TRUE(right);
}

TEST_F(TouchApiEndToEnd, HardwareRequestsReachTheDeviceAndItsRepliesTheClient) {
    StartHandling();
    struct Case {
        const char* name;
        std::function<int()> request;
        Bytes onTheWire;
        Bytes reply;
        UINT code;
        uint32_t value;
    } const cases[] = {
        {"battery level", [&] { return PMR__RequestBatteryChargeLevel(info.deviceId); },
         RequestOnTheWire({0x01, 0x04, 0x05, 0xA5}), ReplyReport(3, 0x34, 0x01), PMRNOTI_BATTERY_CHARGE_LEVEL,
         0x0134},
        {"battery status", [&] { return PMR__RequestBatteryChargeStatus(info.deviceId); },
         RequestOnTheWire({0x01, 0x04, 0x06, 0xA5}), ReplyReport(4, 2), PMRNOTI_BATTERY_CHARGE_STATUS, 2},
        {"connection type", [&] { return PMR__RequestUsbConnectionType(info.deviceId); },
         RequestOnTheWire({0x01, 0x04, 0x03, 0xA5}), ReplyReport(1, 1), PMRNOTI_USB_CONNECTION_TYPE, 1},
        {"earphone", [&] { return PMR__RequestEarphoneStatus(info.deviceId); },
         RequestOnTheWire({0x01, 0x04, 0x08, 0xA5}), ReplyReport(7, 1), PMRNOTI_EARPHONE_STATUS, 1},
        {"docking position", [&] { return PMR__RequestBrandelPosition(info.deviceId); },
         RequestOnTheWire({0x01, 0x04, 0x04, 0xA5}), ReplyReport(2, 7), PMRNOTI_BRANDEL_POSITION, 7},
    };
    for (const Case& c : cases) {
        device->ClearCaptured();
        device->ClearReplyRules();
        ASSERT_GE(device->AddReplyRule({Bytes(c.onTheWire.begin(), c.onTheWire.begin() + 5), 0, {c.reply}}), 0);
        client.received.clear();
        EXPECT_EQ(c.request(), PMR_OK) << c.name;
        ASSERT_TRUE(device->WaitForCaptured(1, 5000)) << c.name;
        EXPECT_EQ(device->Captured().front().bytes, c.onTheWire) << c.name;
        ASSERT_TRUE(PumpUntil([&] { return client.CountOf(c.code) == 1; })) << c.name;
        for (const ClientCode& r : client.received) {
            if (r.code == c.code) {
                EXPECT_EQ(r.lParam, uint32_t(info.deviceId) << 16 | c.value) << c.name;
            }
        }
    }
    // The backlight belongs to another model: nothing is sent. The writes reach the
    // device in order, so once a later request's write has come, nothing came before it.
    device->ClearCaptured();
    EXPECT_EQ(PMR__SetBacklightStatus(info.deviceId, TRUE), PMR_FAILED);
    EXPECT_EQ(cases[0].request(), PMR_OK);
    ASSERT_TRUE(device->WaitForCaptured(1, 5000));
    const std::vector<devicesim::CapturedReport> sent = device->Captured();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front().bytes, cases[0].onTheWire) << "no backlight request before the later one";
}

TEST_F(TouchApiEndToEnd, AKeyGoesDownAndComesUpWhenTheDeviceFallsQuiet) {
    StartHandling();
    ASSERT_TRUE(device->Inject(devicesim::SecondGenReport({0x50, 0x01, 0x2A})));
    ASSERT_TRUE(PumpUntil([&] { return client.CountOf(PMRNOTI_KEY_UP) == 1; }));
    ASSERT_EQ(client.CountOf(PMRNOTI_KEY_DOWN), 1u);
    for (const ClientCode& r : client.received) {
        if (r.code == PMRNOTI_KEY_DOWN || r.code == PMRNOTI_KEY_UP) {
            EXPECT_EQ(r.lParam, uint32_t(info.deviceId) << 16 | 0x2A);
        }
    }
}
