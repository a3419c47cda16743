// The library through its exports with the stand-in of the maker's kernel driver:
// initialisation results by driver mode, driver devices beside HID devices, and the
// choice of one device by path.
#include <gtest/gtest.h>

#include "SimHelpers.h"
#include "devicelink/KelvoRC.h"

namespace {

using namespace simhelp;
using devicesim::KelvoDriverSim;

struct KelvoRcDriver : ::testing::Test {
    KelvoDriverSim kelvo;
    ClientWindow client;
    std::string error;
    // Runs before the members are destroyed, so the library lets go of its devices while the
    // client window and the simulated driver still exist.
    ~KelvoRcDriver() override { KelvoRC_Uninit(); }
    void SetMode(KelvoDriverSim::Mode mode) { ASSERT_TRUE(kelvo.SetMode(mode, KelvoDriverSim::PlainName, &error)) << error; }
    int Init(UINT key = KELVORC_TOUCH_CLIENT_KEY) {
        return KelvoRC_Init(client.Hwnd(), ClientWindow::kLinkMessage, key, 0, nullptr, 1);
    }
};

// Goes through the modes in one test, with the number of opened devices checked beside each
// result: one after KELVORC_INIT_OK, none after any other.
TEST_F(KelvoRcDriver, InitialisationResultByDriverMode) {
    const struct {
        KelvoDriverSim::Mode mode;
        UINT key;
        int result;
    } cases[] = {
        {KelvoDriverSim::Absent, KELVORC_TOUCH_CLIENT_KEY, KELVORC_INIT_NOTHING},
        {KelvoDriverSim::Refusing, KELVORC_TOUCH_CLIENT_KEY, KELVORC_INIT_ACCESS_DENIED},
        {KelvoDriverSim::OlderReceiver, KELVORC_STANDARD_CLIENT_KEY, KELVORC_INIT_OK},
        {KelvoDriverSim::PadReceiver, KELVORC_TOUCH_CLIENT_KEY, KELVORC_INIT_OK},
        {KelvoDriverSim::OlderReceiver, 0x1234, KELVORC_INIT_BAD_KEY},
    };
    for (const auto& c : cases) {
        SetMode(c.mode);
        // The pad needs two packets to open: one for the opening read and one that tells its
        // firmware in byte 6.
        if (c.mode == KelvoDriverSim::PadReceiver) {
            kelvo.QueuePacket({0, 0, 0, 0, 0, 0, 0, 0xF0});
            kelvo.QueuePacket({0, 0, 0, 0, 0, 0, 40, 0xE5});
        }
        // Forgets what was called up to here, so the list checked below holds only the calls of
        // this initialisation.
        kelvo.ClearCalls();
        EXPECT_EQ(c.result, Init(c.key)) << "mode " << c.mode;
        EXPECT_EQ(c.result == KELVORC_INIT_OK ? 1 : 0, KelvoRC_GetOpendedHWNum()) << "mode " << c.mode;
        if (c.result == KELVORC_INIT_BAD_KEY) {
            // A wrong key is refused before the driver is touched, even though a receiver is there
            // to be opened.
            EXPECT_TRUE(kelvo.Calls().empty());
        }
        KelvoRC_Uninit();
    }
}

// A driver device has no HID path, so its firmware word stands in for one, as eight hex digits:
// 0x21 is listed as "0x00000021".
TEST_F(KelvoRcDriver, DriverDevicesAreListedByTheirFirmwareWord) {
    SetMode(KelvoDriverSim::OlderReceiver);
    kelvo.SetFirmwareWord(0x21);
    ASSERT_EQ(KELVORC_INIT_OK, Init(KELVORC_STANDARD_CLIENT_KEY));
    WCHAR path[KELVORC_PATH_CHARS] = {};
    EXPECT_EQ(1, KelvoRC_GetDevicePath(0, path));
    EXPECT_STREQ(L"0x00000021", path);
    EXPECT_EQ(0x21u, KelvoRC_GetFirmwareVer(0));
    EXPECT_EQ(1, KelvoRC_GetHWType());
    EXPECT_EQ(1, KelvoRC_IsInited());

    // A second initialisation closes the devices of the first before opening again.
    kelvo.ClearCalls();
    ASSERT_EQ(KELVORC_INIT_OK, Init(KELVORC_STANDARD_CLIENT_KEY));
    // One device, not two: the first initialisation's device is not counted again.
    EXPECT_EQ(1, KelvoRC_GetOpendedHWNum());
}

// With a driver device and a HID monitor open, an unknown path returns 0 and closes neither. The
// monitor's path in upper case still matches and leaves it as the only device.
TEST_F(KelvoRcDriver, UseOnlyOneDeviceKeepsThePathGivenInAnotherCase) {
    SetMode(KelvoDriverSim::OlderReceiver);
    kelvo.SetFirmwareWord(0x2A);
    auto monitor = Plug(devicesim::FirstGenTouchMonitor());
    ASSERT_TRUE(monitor);
    ASSERT_EQ(KELVORC_INIT_OK, Init());
    ASSERT_EQ(2, KelvoRC_GetOpendedHWNum());

    std::wstring upper = monitor->Path();
    for (auto& ch : upper) ch = static_cast<wchar_t>(towupper(ch));
    EXPECT_EQ(0, KelvoRC_UseOnlyOneDevice(L"\\\\?\\hid#nothing"));
    EXPECT_EQ(2, KelvoRC_GetOpendedHWNum());
    EXPECT_EQ(1, KelvoRC_UseOnlyOneDevice(upper.c_str()));
    ASSERT_EQ(1, KelvoRC_GetOpendedHWNum());
    // The word left is the monitor's, product id 0x31C2 above version 0x0110, and not the driver
    // device's 0x2A.
    EXPECT_EQ(0x31C20110u, KelvoRC_GetFirmwareVer(-1));
    EXPECT_EQ(1, KelvoRC_IsInited());
}

}  // namespace
