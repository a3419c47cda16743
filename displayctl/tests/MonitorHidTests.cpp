// The monitor's HID channel against a simulated monitor HID interface: brightness
// through feature reports, the LED through output reports, the two brightness
// buttons through input reports. The add-on finds the interface through a device
// tree that leads from the adapter's device string to the simulated device.
#include <windows.h>

#include <setupapi.h>

extern "C" {
#include <hidsdi.h>
}

#include <map>

#include "AddOnFixture.h"
#include "VaruOperations.h"
#include "devicesim/DeviceKinds.h"
#include "devicesim/DeviceSim.h"

using namespace dl::addon;
using namespace varu_test;
using devicesim::Bytes;
using devicesim::CaptureBit;
using devicesim::CaptureSetFeature;
using devicesim::CaptureSetOutput;

namespace {

// Drives an add-on against a simulated monitor and checks both directions of the HID traffic. Each
// test calls Connect first, which plugs the device, points the device tree at it, adds the adapter
// and pumps once so that the add-on connects. The tests then call the operations, change the
// adapter's state or inject button reports, and read back what the device captured. Captured
// reports accumulate, so tests that repeat a step clear them in between. State changes and button
// reports take effect only through further pumping.
const int kNivo = 7;
// These node numbers exist only inside MonitorTree. The HID node below them is a device instance
// that Windows assigned, looked up at run time.
const DEVINST kAdapterNode = 0x7FFF0100, kHubNode = 0x7FFF0101, kMonitorUsbNode = 0x7FFF0102;

// The device instance of a present HID interface, found by its path.
bool DevInstOfPath(const std::wstring& path, DEVINST& node) {
    GUID guid;
    HidD_GetHidGuid(&guid);
    HDEVINFO set = SetupDiGetClassDevsW(&guid, nullptr, nullptr, DIGCF_DEVICEINTERFACE | DIGCF_PRESENT);
    bool found = false;
    SP_DEVICE_INTERFACE_DATA iface = {sizeof iface};
    for (DWORD i = 0; !found && SetupDiEnumDeviceInterfaces(set, nullptr, &guid, i, &iface); ++i) {
        BYTE storage[1024] = {};
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(storage);
        // SetupAPI expects the size of the fixed structure here, not of the buffer, and rejects
        // the call otherwise. The buffer's size goes in as a separate argument.
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
        SP_DEVINFO_DATA device = {sizeof device};
        // The last argument receives the device that owns the interface, which is where the node
        // comes from. Paths are compared without regard to case, as Windows device paths may
        // differ in it between sources.
        if (SetupDiGetDeviceInterfaceDetailW(set, &iface, detail, sizeof storage, nullptr, &device) &&
            _wcsicmp(detail->DevicePath, path.c_str()) == 0) {
            node = device.DevInst;
            found = true;
        }
    }
    SetupDiDestroyDeviceInfoList(set);
    return found;
}

// A composite USB device: the adapter, and beside it the monitor's interface whose
// child is the HID device.
struct MonitorTree : IDevNodeTree {
    std::string deviceString;
    // Stays 0 until Connect fills it in, which has to happen before the add-on is pumped and
    // searches the tree.
    DEVINST hidNode = 0;
    CONFIGRET Locate(DEVINST* node, const char* id) override {
        *node = deviceString == id ? kAdapterNode : 0;
        // An unknown id also reports success, but with node 0.
        return CR_SUCCESS;
    }
    CONFIGRET Parent(DEVINST* parent, DEVINST) override {
        *parent = kHubNode;
        return CR_SUCCESS;
    }
    CONFIGRET Sibling(DEVINST* sibling, DEVINST node) override {
        if (node != kAdapterNode) return CR_NO_SUCH_DEVNODE;
        *sibling = kMonitorUsbNode;
        return CR_SUCCESS;
    }
    CONFIGRET Child(DEVINST* child, DEVINST node) override {
        if (node != kMonitorUsbNode) return CR_NO_SUCH_DEVNODE;
        *child = hidNode;
        return CR_SUCCESS;
    }
};

class MonitorHid : public AddOnFixture {
protected:
    void SetUp() override { AddOnFixture::SetUp(); }

    // Plugs the monitor's interface and connects its adapter to an add-on.
    void Connect(int brightness, int maxBrightness) {
        std::string error;
        device = devicesim::SimDevice::Plug(
            devicesim::MonitorHidInterface(0x401C, static_cast<uint8_t>(brightness), static_cast<uint8_t>(maxBrightness)),
            &error);
        ASSERT_TRUE(device) << error;
        auto config = Monitor(kNivo);
        monitorTree.deviceString = config.deviceString;
        ASSERT_TRUE(DevInstOfPath(device->Path(), monitorTree.hidNode));
        standin.AddAdapter(config, false);
        addOn = std::make_unique<HIDMonitorAddOn>(posts.Window(), PostBox::kMessage,
                                                  std::vector<uint32_t>{kMonitorPid}, binding, captured.log,
                                                  monitorTree);
        addOn->Pump();
        ASSERT_EQ(Connected(*addOn), std::vector<int>{kNivo});
    }

    // The values of the reports of one kind the monitor received, in order.
    std::vector<int> Sent(devicesim::CaptureKind kind) {
        std::vector<int> values;
        for (const auto& report : device->Captured(CaptureBit(kind)))
            if (report.bytes.size() == 2) values.push_back(report.bytes[1]);
        return values;
    }

    // Gives -1, which is outside the brightness range, if the operation leaves the value unset.
    int Brightness() {
        int value = -1;
        ops::GetBrightness(addOn.get(), kNivo, &value);
        return value;
    }

    // Pumps until the monitor has received count reports of the kind.
    bool PumpUntilSent(devicesim::CaptureKind kind, size_t count) {
        const DWORD start = GetTickCount();
        while (Sent(kind).size() < count) {
            if (GetTickCount() - start > 10000) return false;
            addOn->Pump();
        }
        return true;
    }

    std::unique_ptr<devicesim::SimDevice> device;
    MonitorTree monitorTree;
    std::unique_ptr<HIDMonitorAddOn> addOn;
};

}  // namespace

TEST_F(MonitorHid, TheRecordNamesTheMonitorsHidInterfaceAndItsBrightness) {
    Connect(100, 255);
    CPtrList list;
    ops::GetDeviceList(addOn.get(), &list);
    ASSERT_EQ(list.GetCount(), 1);
    const auto* record = static_cast<const PMR_VARU_DEVICE*>(list.GetHead());
    // A monitor without a HID interface has 0x80000007, so bit 0x8 is the one that comes with the
    // HID channel.
    EXPECT_EQ(record->flags, 0x8000000Fu);
    EXPECT_EQ(_wcsicmp(record->hidPath, device->Path().c_str()), 0) << "record path " << record->hidPath;
    ops::DeleteDeviceList(addOn.get(), &list);

    int min = -1, max = -1, step = -1;
    EXPECT_EQ(ops::GetBrightnessRange(addOn.get(), kNivo, &min, &max, &step), TRUE);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 255);
    EXPECT_EQ(step, 13);
    EXPECT_EQ(Brightness(), 100);
}

TEST_F(MonitorHid, SetBrightnessWritesOnlyNewValuesWithinTheRange) {
    Connect(100, 255);
    // The monitor already stands at 100, so the call succeeds without a report. The two values
    // outside 0 to 255 fail, also without one.
    EXPECT_EQ(ops::SetBrightness(addOn.get(), kNivo, 100), TRUE);
    EXPECT_EQ(ops::SetBrightness(addOn.get(), kNivo, 256), FALSE);
    EXPECT_EQ(ops::SetBrightness(addOn.get(), kNivo, -1), FALSE);
    EXPECT_TRUE(Sent(CaptureSetFeature).empty());

    EXPECT_EQ(ops::SetBrightness(addOn.get(), kNivo, 200), TRUE);
    EXPECT_EQ(Sent(CaptureSetFeature), std::vector<int>{200});
    EXPECT_EQ(Brightness(), 200);
    // The device itself now answers with report id 0 and the new value, so the write reached it
    // and was not merely remembered by the add-on.
    EXPECT_EQ(device->FeatureAnswer(0), (Bytes{0x00, 200}));
}

// With a step of 13 the level is the brightness divided by 13, rounded down, and the new
// brightness is the new level times 13. From 100 that is level 7, and one up gives 8 * 13 = 104,
// not 113. Levels end at 0 and 19, so the highest value reached is 247.
TEST_F(MonitorHid, AdjustMovesInNineteenLevelSteps) {
    Connect(100, 255);
    struct Case { int from, delta, written; };
    const Case cases[] = {
        {100, +1, 104},  // level 7 to 8
        {234, +5, 247},  // level 18 stops at 19
        {13, -3, 0},     // level 1 stops at 0
        {247, +1, -1},   // already at the top level: nothing written
    };
    for (const Case& c : cases) {
        ops::SetBrightness(addOn.get(), kNivo, c.from);
        // Setting the starting value may itself send a feature report, which must not count as the
        // adjustment's.
        device->ClearCaptured();
        ops::AdjustBrightness(addOn.get(), kNivo, c.delta);
        EXPECT_EQ(Sent(CaptureSetFeature), c.written < 0 ? std::vector<int>{} : std::vector<int>{c.written})
            << c.from << " by " << c.delta;
        EXPECT_EQ(Brightness(), c.written < 0 ? c.from : c.written);
    }
}

// The step is 1 here, so a level equals a brightness value and one level up from 10 writes 11.
TEST_F(MonitorHid, ANarrowRangeStillHasTwentyLevels) {
    Connect(10, 10);
    int min = -1, max = -1, step = -1;
    ops::GetBrightnessRange(addOn.get(), kNivo, &min, &max, &step);
    EXPECT_EQ(step, 1);
    ops::AdjustBrightness(addOn.get(), kNivo, +1);
    EXPECT_EQ(Sent(CaptureSetFeature), std::vector<int>{11});
}

TEST_F(MonitorHid, TheLedFollowsTheAdaptersState) {
    Connect(100, 255);
    // Flag 0x08 stands for a change in progress and lights 1, whatever the activity; 0x10 stands
    // for its end and shows the value for the adapter's state. With both set, both reports go out
    // in that order within one pump. With neither, the LED is left alone.
    struct Case { int state, activity; uint32_t flags; std::vector<int> leds; };
    const Case cases[] = {
        {3, 2, 0x18, {1, 0}},  // change in progress, then done: 1, then the state's value
        {3, 1, 0x10, {3}},
        {0, 4, 0x10, {1}},
        {4, 3, 0x10, {2}},
        {3, 3, 0x08, {1}},
        {3, 3, 0x00, {}},
    };
    for (const Case& c : cases) {
        device->ClearCaptured();
        standin.SetActivityType(kNivo, c.activity);
        standin.ChangeState(kNivo, c.state, c.flags);
        addOn->Pump();
        EXPECT_EQ(Sent(CaptureSetOutput), c.leds) << "state " << c.state << " activity " << c.activity;
    }
}

TEST_F(MonitorHid, HoldingABrightnessButtonAdjustsAndShowsTheLed) {
    Connect(100, 255);
    // Activity 2 shows as LED value 0 at rest, which can be told from the 2 shown while a button
    // is held.
    standin.SetActivityType(kNivo, 2);
    ASSERT_TRUE(device->Inject(devicesim::MonitorButtonsReport(false, true)));
    ASSERT_TRUE(PumpUntilSent(CaptureSetFeature, 1));
    EXPECT_EQ(Sent(CaptureSetOutput).front(), 2);
    EXPECT_EQ(Sent(CaptureSetFeature).front(), 104);

    ASSERT_TRUE(device->Inject(devicesim::MonitorButtonsReport(false, false)));
    // Counted before the next pump, so the add-on has not yet handled the release and its LED
    // report is still to come.
    const size_t ledsBefore = Sent(CaptureSetOutput).size();
    ASSERT_TRUE(PumpUntilSent(CaptureSetOutput, ledsBefore + 1));
    EXPECT_EQ(Sent(CaptureSetOutput).back(), 0) << "released: the LED shows the state again";
    const std::vector<int> levels = Sent(CaptureSetFeature);
    // A held button may repeat, so the number of writes depends on timing. Each one must still be
    // exactly one level above the last, as in 104, 117, 130.
    for (size_t i = 1; i < levels.size(); ++i) EXPECT_EQ(levels[i], levels[i - 1] + 13);

    device->ClearCaptured();
    ASSERT_TRUE(device->Inject(devicesim::MonitorButtonsReport(true, false)));
    ASSERT_TRUE(PumpUntilSent(CaptureSetFeature, 1));
    // Only the direction is checked, since the level reached by the first button varies with the
    // number of repeats.
    EXPECT_LT(Sent(CaptureSetFeature).front(), levels.back());
}
