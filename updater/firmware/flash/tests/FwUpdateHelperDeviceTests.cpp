// CFwUpdateHelper through the real device link library (QV_RC.dll) on simulated
// devices. The test plays the owner dialog: it opens the library, hands the helper the
// reply packets the library announces and the device changes that alter the number of
// opened devices, and records the helper's codes. A simulated firmware answers the
// protocol's reports by reply rules and changes the device's identity (normal firmware,
// boot loader) the way a real device leaves the bus and comes back.
#include <gtest/gtest.h>

#include <windows.h>

#include <dbt.h>

extern "C" {
#include <hidsdi.h>
}

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "TestImage.h"
#include "devicelink/KelvoRC.h"
#include "devicesim/DeviceKinds.h"
#include "devicesim/DeviceSim.h"
#include "devicesim/FlashableController.h"
#include "flash/FwUpdateHelper.h"

namespace {

using devicesim::Bytes;
using devicesim::SimDevice;

const UINT kLinkMessage = 0x83E9;
const UINT kHelperMessage = 0x83EB;
const WORD kOldVersion = 0x6401;
const WORD kTarget = 0x6485;
const WORD kBootVersion = 0x0C80;
const WORD kNormalProduct = 0x2C80;

static_assert(devicesim::kEnterUpdateConfirmation == kFwEnterUpdateConfirmation, "the firmware's confirmation byte");

// The simulated device answers and re-enumerates far faster than a real one, so the
// time-outs are shorter; the quiet time still leaves seconds for a slow plug.
FwFlashTimings ShortTimings() {
    FwFlashTimings timings;
    timings.ackTimeoutMs = 2000;
    timings.quietMs = 4000;
    timings.versionReplyMs = 1000;
    return timings;
}

bool PumpUntil(const std::function<bool()>& condition, DWORD deadlineMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        if (condition()) return true;
        if (GetTickCount() - start > deadlineMs) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

using devicesim::FlashableController;
using devicesim::FlashingBehaviour;

bool Starts(const Bytes& report, std::initializer_list<BYTE> leading) {
    return report.size() >= leading.size() && std::equal(leading.begin(), leading.end(), report.begin());
}

FlashingBehaviour Behaviour() {
    FlashingBehaviour behaviour;
    behaviour.productId = kNormalProduct;
    behaviour.bootLoaderVersion = kBootVersion;
    return behaviour;
}

// --- the owner ---

struct Code {
    int code;
    LPARAM value;
};

// The owner dialog's part: a window that opens the link library, feeds the helper and
// records its codes.
class Owner {
public:
    Owner() {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = &Owner::Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"FwHelperTestOwner";
        RegisterClassW(&wc);
        m_hwnd = CreateWindowExW(0, wc.lpszClassName, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        DEV_BROADCAST_DEVICEINTERFACE_W filter = {};
        filter.dbcc_size = sizeof(filter);
        filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
        HidD_GetHidGuid(&filter.dbcc_classguid);
        m_notify = RegisterDeviceNotificationW(m_hwnd, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    }
    ~Owner() {
        helper.reset();  // its timers use the library
        KelvoRC_Uninit();
        if (m_notify) UnregisterDeviceNotification(m_notify);
        DestroyWindow(m_hwnd);
    }

    int OpenLink() { return KelvoRC_Init(m_hwnd, kLinkMessage, KELVORC_TOUCH_CLIENT_KEY, 0, nullptr, 1); }
    void MakeHelper() { helper = std::make_unique<CFwUpdateHelper>(m_hwnd, kHelperMessage, ShortTimings()); }

    bool WaitForFinalCode(DWORD deadlineMs) {
        return PumpUntil([this] { return FinalCodes() > 0; }, deadlineMs);
    }
    size_t FinalCodes() const {
        size_t n = 0;
        for (const Code& c : codes) n += c.code == kFwCodeSuccess || c.code == kFwCodeFailure;
        return n;
    }
    size_t Count(int code, LPARAM value = -1) const {
        size_t n = 0;
        for (const Code& c : codes) n += c.code == code && (value == -1 || c.value == value);
        return n;
    }

    std::unique_ptr<CFwUpdateHelper> helper;
    std::vector<Code> codes;

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<Owner*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (self) {
            switch (message) {
            case kLinkMessage: self->OnLink(wParam); return 0;
            case kHelperMessage: self->codes.push_back({static_cast<int>(wParam), lParam}); return 0;
            case WM_DEVICECHANGE: self->OnDeviceChange(wParam, lParam); return TRUE;
            default: break;
            }
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    void OnLink(WPARAM wParam) {
        const int code = LOWORD(wParam);
        if ((code != KELVORC_TAG_REPLY && code != KELVORC_TAG_REPLY2) || !helper) return;
        // Room for a whole record, whatever the device.
        BYTE packet[KELVORC_RECORD_SIZE] = {};
        KelvoRC_GetPacket(packet, KELVORC_PACKET_SIZE, -1);
        helper->OnPacket(packet);
    }

    // Only the maker's HID interfaces count here; the helper hears of a change when the
    // library's count of opened devices moved.
    void OnDeviceChange(WPARAM event, LPARAM data) {
        const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(data);
        if (!header || header->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE) return;
        const int change = event == DBT_DEVICEARRIVAL          ? KELVORC_CHANGE_HID_ARRIVAL
                           : event == DBT_DEVICEREMOVECOMPLETE ? KELVORC_CHANGE_HID_REMOVAL
                                                               : 0;
        if (!change) return;
        const int before = KelvoRC_GetOpendedHWNum();
        KelvoRC_RefreshOnDeviceChange(change);
        if (KelvoRC_GetOpendedHWNum() != before && helper) helper->OnDeviceChange();
    }

    HWND m_hwnd = nullptr;
    HDEVNOTIFY m_notify = nullptr;
};

class FwUpdateHelperDeviceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(kelvo.SetMode(devicesim::KelvoDriverSim::Absent)); }

    CString WriteImage(size_t length) { return image.Write(length); }
    std::vector<BYTE> PaddedImage() const { return image.Padded(); }

    devicesim::KelvoDriverSim kelvo;  // absent: only the simulated HID devices count
    fwtest::TestImage image;
};

TEST_F(FwUpdateHelperDeviceTest, FlashesADeviceRunningNormalFirmware) {
    FlashableController firmware(Behaviour());
    ASSERT_TRUE(firmware.PlugNormal(kOldVersion));
    Owner owner;
    ASSERT_EQ(KELVORC_INIT_OK, owner.OpenLink());
    ASSERT_EQ(static_cast<DWORD>(kNormalProduct) << 16 | kOldVersion, KelvoRC_GetFirmwareVer(-1));
    owner.MakeHelper();
    firmware.Run();

    ASSERT_EQ(1, owner.helper->Start(WriteImage(1500), kTarget));
    ASSERT_TRUE(owner.WaitForFinalCode(120000));
    EXPECT_EQ(kFwCodeSuccess, owner.codes.back().code);
    EXPECT_EQ(1u, owner.FinalCodes());
    EXPECT_EQ(kFwStateSucceeded, owner.helper->State());
    EXPECT_EQ(2u, firmware.Swaps());
    EXPECT_EQ(PaddedImage(), firmware.FlashedImage());
    EXPECT_EQ(1u, owner.Count(kFwCodeNormalMode));
    EXPECT_EQ(1u, owner.Count(kFwCodeBootMode));
    EXPECT_EQ(1u, owner.Count(kFwCodeWritten));
    EXPECT_EQ(1u, owner.Count(kFwCodeWaiting, 100));
    // The device that came back with the new firmware is the library's active device.
    EXPECT_EQ(static_cast<DWORD>(kNormalProduct) << 16 | kTarget, KelvoRC_GetFirmwareVer(-1));
}

TEST_F(FwUpdateHelperDeviceTest, FlashesADeviceAlreadyInItsBootLoader) {
    FlashableController firmware(Behaviour());
    ASSERT_TRUE(firmware.PlugBootLoader());
    Owner owner;
    ASSERT_EQ(KELVORC_INIT_OK, owner.OpenLink());
    ASSERT_EQ(0xFFFF0000u | kBootVersion, KelvoRC_GetFirmwareVer(-1));
    owner.MakeHelper();
    firmware.Run();

    ASSERT_EQ(1, owner.helper->Start(WriteImage(2 * kFwBlockSize + 7), kTarget));
    ASSERT_TRUE(owner.WaitForFinalCode(120000));
    EXPECT_EQ(kFwCodeSuccess, owner.codes.back().code);
    EXPECT_EQ(0u, owner.Count(kFwCodeNormalMode));
    EXPECT_EQ(PaddedImage(), firmware.FlashedImage());
    // What the boot loader got, in order: start, header, 51 data packets, restart.
    const auto reports = firmware.BootLoaderReports();
    ASSERT_GE(reports.size(), 54u);
    const auto start = std::find_if(reports.begin(), reports.end(), [](const Bytes& r) { return Starts(r, {0, 0x18, 0x03}); });
    ASSERT_NE(reports.end(), start);
    EXPECT_EQ(Bytes({0x00, 0x18, 0x03, LOBYTE(kTarget), HIBYTE(kTarget), 0xFF}), Bytes(start->begin(), start->begin() + 6));
    EXPECT_EQ(Bytes({0x00, 0x08, 0x40, 0x06}), Bytes((start + 1)->begin(), (start + 1)->begin() + 4));
    EXPECT_TRUE(Starts(*(start + 2), {0x00, 0x10, 0x00}));
    EXPECT_TRUE(Starts(*(start + 2 + 51), {0x00, 0x18, 0x01}));
}

struct DeviceFailure {
    const char* name;
    void (*misbehave)(FlashingBehaviour&);
    LPARAM reason;
};

void PrintTo(const DeviceFailure& c, std::ostream* os) { *os << c.name; }

class FwUpdateHelperFailureTest : public FwUpdateHelperDeviceTest, public ::testing::WithParamInterface<DeviceFailure> {};

TEST_P(FwUpdateHelperFailureTest, FailsWithItsReason) {
    FlashingBehaviour behaviour = Behaviour();
    GetParam().misbehave(behaviour);
    FlashableController firmware(behaviour);
    ASSERT_TRUE(firmware.PlugBootLoader());
    Owner owner;
    ASSERT_EQ(KELVORC_INIT_OK, owner.OpenLink());
    owner.MakeHelper();
    firmware.Run();

    ASSERT_EQ(1, owner.helper->Start(WriteImage(2 * kFwBlockSize), kTarget));
    ASSERT_TRUE(owner.WaitForFinalCode(120000));
    ASSERT_EQ(kFwCodeFailure, owner.codes.back().code);
    EXPECT_EQ(GetParam().reason, owner.codes.back().value);
    EXPECT_EQ(0u, owner.Count(kFwCodeSuccess));
    EXPECT_EQ(kFwStateFailed, owner.helper->State());
    // Nothing follows the final code.
    const size_t codes = owner.codes.size();
    PumpUntil([] { return false; }, 2500);
    EXPECT_EQ(codes, owner.codes.size());
}

const DeviceFailure kDeviceFailures[] = {
    {"NoAnswer", [](FlashingBehaviour& b) { b.acknowledgesData = false; }, kFwFailNoAcknowledgement},
    {"WrongAnswer", [](FlashingBehaviour& b) { b.answersDataWrongly = true; }, kFwFailNoAcknowledgement},
    {"DeviceGoneMidFlash", [](FlashingBehaviour& b) { b.unplugAfterPackets = 20; }, kFwFailNoAcknowledgement},
    {"WrongVersionAfter", [](FlashingBehaviour& b) { b.versionAfterFlash = kTarget - 1; }, kFwFailVersionMismatch},
    {"BadStatusAfter", [](FlashingBehaviour& b) { b.flagsAfterFlash = 0x3F; }, kFwFailBadStatus},
};

INSTANTIATE_TEST_SUITE_P(Failures, FwUpdateHelperFailureTest, ::testing::ValuesIn(kDeviceFailures),
                         [](const ::testing::TestParamInfo<DeviceFailure>& info) { return info.param.name; });

}  // namespace
