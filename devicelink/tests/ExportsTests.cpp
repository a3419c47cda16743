// The library as its clients see it: QV_RC.dll through its import library.
#include "devicelink/KelvoRC.h"

#include <gtest/gtest.h>

namespace {

// Every export gives its not-initialised value while no manager exists.
void ExpectNotInitialised() {
    BYTE buffer[KELVORC_RECORD_SIZE] = {};
    // This text is a marker: the exports that fill a caller's string must leave it alone while no
    // manager exists, which the two string comparisons below check.
    WCHAR path[KELVORC_PATH_CHARS] = L"unchanged";
    EXPECT_EQ(0, KelvoRC_IsInited());
    EXPECT_EQ(0, KelvoRC_GetOpendedHWNum());
    EXPECT_EQ(0, KelvoRC_GetPacket(buffer, 8, -1));
    EXPECT_EQ(0, KelvoRC_GetDeletedPacket(buffer, 8));
    EXPECT_EQ(0, KelvoRC_GetMoreStickPacket(buffer));
    // Not every export reports the missing manager as 0. GetHWType gives -1 here, which a client
    // can tell from the 0 it gives once an initialised library has lost its last device.
    EXPECT_EQ(0xFFFFFFFFu, KelvoRC_GetFirmwareVer(-1));
    EXPECT_EQ(-1, KelvoRC_GetHWType());
    EXPECT_EQ(0, KelvoRC_GetDisplayType(0));
    EXPECT_EQ(0, KelvoRC_GetDevicePath(0, path));
    EXPECT_STREQ(L"unchanged", path);
    EXPECT_EQ(-1, KelvoRC_CheckDriverVersion());
    EXPECT_EQ(0, KelvoRC_UseOnlyOneDevice(L"x"));
    EXPECT_EQ(0, KelvoRC_Hid_SendData(buffer, 0, -1));
    EXPECT_EQ(0, KelvoRC_Hid_SendOledData(buffer, -1, 0));
    EXPECT_EQ(0, KelvoRC_GetAtmegaFwVersion());
    EXPECT_EQ(0, KelvoRC_SetRFID(2, 0, 0));
    EXPECT_EQ(0, KelvoRC_GetLastRFMode());
    EXPECT_EQ(0, KelvoRC_GetPacket2());
    EXPECT_EQ(0, KelvoRC_IsWirelessTwin());
    KelvoRC_GetRCBtnName(path, buffer);
    EXPECT_STREQ(L"unchanged", path);
    // The rest do nothing, and must not fail.
    KelvoRC_SetActiveDevice(L"x");
    KelvoRC_SetDefaultIrHw(0, 0);
    KelvoRC_RefreshOnDeviceChange(KELVORC_CHANGE_HID_ARRIVAL);
    KelvoRC_RefreshOnDeviceChange(KELVORC_CHANGE_HID_REMOVAL);
    KelvoRC_ChangeKelvoRCSet(101);
    KelvoRC_ChangeRC6(1);
    KelvoRC_SetRFResponseTime(5);
    KelvoRC_SetIrRuntimeMode();
    KelvoRC_SetIrLearnMode();
    KelvoRC_InitIrLearnMode(1);
    KelvoRC_UninitIrLearnMode();
    KelvoRC_SaveCustomIrData();
    KelvoRC_SetCustomIrData();
    KelvoRC_UseCustomIrData(1, 0);
    int registrations[66] = {};
    KelvoRC_GetCIRRegData(registrations);
    KelvoRC_RemoveCustomIrData(1);
    KelvoRC_RemoveAllCustomIrData();
    // Ending a library that was not initialised must be harmless too, and it leaves the state as
    // it was, so a test may call this helper at any point without a manager.
    KelvoRC_Uninit();
}

TEST(KelvoRcExports, NotInitialisedBeforeInit) { ExpectNotInitialised(); }

TEST(KelvoRcExports, WrongClientKeyLeavesNoManager) {
    // This test plugs no device, yet the result must be the bad-key one and not
    // KELVORC_INIT_NOTHING.
    EXPECT_EQ(KELVORC_INIT_BAD_KEY, KelvoRC_Init(nullptr, WM_APP, 0x1234, 0, nullptr, 1));
    ExpectNotInitialised();
    // One above an accepted key, so a near miss is refused as well; this needs the sum not to be
    // another accepted key.
    EXPECT_EQ(KELVORC_INIT_BAD_KEY, KelvoRC_InitPlugin(nullptr, KELVORC_TOUCH_CLIENT_KEY + 1));
    EXPECT_EQ(0, KelvoRC_GetOpendedHWNum());
}

// No simulated device is plugged and no driver stand-in runs while this test holds
// the device lock.
TEST(KelvoRcExports, NothingPresentGivesOneAndNoManager) {
    // The key is an accepted one, so only the lack of devices can make this fail.
    EXPECT_EQ(KELVORC_INIT_NOTHING, KelvoRC_Init(nullptr, WM_APP, KELVORC_TOUCH_CLIENT_KEY, 0, nullptr, 1));
    ExpectNotInitialised();
    EXPECT_EQ(KELVORC_INIT_NOTHING, KelvoRC_InitPlugin(nullptr, KELVORC_STANDARD_CLIENT_KEY));
    EXPECT_EQ(0, KelvoRC_GetOpendedHWNum());
}

// Stick snapping and Girder packets work on the caller's bytes alone.
TEST(KelvoRcExports, StickAndGirderPacketsNeedNoInitialisation) {
    BYTE stick[12] = {0x02, 0x03, 0x00, 0x03, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x07};
    // The packet is changed in place: bytes 3 and 5 go from 3 and 1 to 1 and 3, and the other ten
    // stay.
    KelvoRC_StickPacketCalib(stick);
    const BYTE rightUp[12] = {0x02, 0x03, 0x00, 0x01, 0x00, 0x03, 0x00, 0x01, 0x00, 0x01, 0x00, 0x07};
    EXPECT_EQ(0, memcmp(rightUp, stick, sizeof(stick)));

    // The output needs one byte more than a record, because a zero is written after it. The 0xCC
    // fill proves that the zero comes from the call.
    BYTE in[KELVORC_RECORD_SIZE], out[KELVORC_RECORD_SIZE + 1];
    // Each byte holds its index plus one, so an output value tells its source: 24, 25, 22, 23 are
    // input bytes 23, 24, 21 and 22.
    for (int i = 0; i < KELVORC_RECORD_SIZE; ++i) in[i] = static_cast<BYTE>(i + 1);
    memset(out, 0xCC, sizeof(out));
    KelvoRC_MakeGirderPacket(out, in);
    const BYTE head[4] = {24, 25, 22, 23};
    EXPECT_EQ(0, memcmp(head, out, sizeof(head)));
    EXPECT_EQ(0, out[KELVORC_RECORD_SIZE]);
    // A null packet or output must be ignored; returning without a crash is the whole check.
    KelvoRC_StickPacketCalib(nullptr);
    KelvoRC_MakeGirderPacket(nullptr, in);
}

}  // namespace
