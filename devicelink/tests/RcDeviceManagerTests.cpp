// The device manager with scripted devices: initialisation results, the listing of
// families, index rules, the choice of the active device, removal and send routing.
#include "RcDeviceManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "FakeDevices.h"
#include "ProcessThreads.h"

namespace {

// Whether the flag is set within the time.
bool SetWithin(const std::atomic<bool>& flag, DWORD ms) {
    for (const DWORD start = GetTickCount(); !flag; Sleep(5))
        if (GetTickCount() - start > ms) return false;
    return true;
}

DWORD Hid(WORD productId, WORD version = 1) { return static_cast<DWORD>(productId) << 16 | version; }

FakeDeviceState Device(int openResult, DWORD firmware = 0, int kind = kKindHid2,
                       std::vector<CString> interfaces = {}) {
    FakeDeviceState s;
    s.openResult = openResult;
    s.firmware = firmware;
    s.kind = kind;
    s.interfaces = std::move(interfaces);
    return s;
}

class RcDeviceManagerTest : public ::testing::Test {
protected:
    // A HID device of the second generation with one interface.
    FakeState AddHid(const WCHAR* path, DWORD firmware, int kind = kKindHid2) {
        return source.Add(kind == kKindHid2 ? RcFamily::Hid2 : RcFamily::Hid1,
                          Device(kOpened, firmware, kind, {path}));
    }
    int Init(UINT key = KELVORC_TOUCH_CLIENT_KEY) {
        return manager.Init(sink.Window(), NotificationSink::kMessage, key, 0, nullptr, 1);
    }

    CFakeDeviceSource source;
    CFakeTimeSource time;
    LONG state = 2;
    NotificationSink sink;
    CRcDeviceManager manager{source, time, state};
};

TEST_F(RcDeviceManagerTest, InitialisationResultFollowsTheFamilyAttempts) {
    const int absent = -1;
    const struct {
        int old, pad, hid1, hid2;
        int result;
    } cases[] = {
        {absent, absent, absent, absent, KELVORC_INIT_NOTHING},
        {kOpenNotPresent, kOpenNotPresent, kOpenNotPresent, kOpenNotPresent, KELVORC_INIT_NOTHING},
        {kOpenAccessDenied, absent, absent, absent, KELVORC_INIT_ACCESS_DENIED},
        // Access denied by the driver wins over a HID open error.
        {kOpenNotPresent, kOpenAccessDenied, kOpenError, absent, KELVORC_INIT_ACCESS_DENIED},
        {kOpenNotPresent, kOpenNotPresent, absent, kOpenError, KELVORC_INIT_OPEN_ERROR},
        {kOpenError, kOpenNotPresent, absent, absent, KELVORC_INIT_OPEN_ERROR},
        {absent, absent, kOpened, absent, KELVORC_INIT_OK},
        {kOpenAccessDenied, kOpenError, absent, kOpened, KELVORC_INIT_OK},
        {kOpened, absent, absent, absent, KELVORC_INIT_OK},
    };
    for (const auto& c : cases) {
        CFakeDeviceSource scripted;
        const int results[] = {c.old, c.pad, c.hid1, c.hid2};
        const RcFamily families[] = {RcFamily::OldReceiver, RcFamily::PadReceiver, RcFamily::Hid1, RcFamily::Hid2};
        for (int f = 0; f < 4; ++f)
            if (results[f] != absent) scripted.Add(families[f], Device(results[f], 0, kKindHid1, {L"\\\\?\\hid#x"}));
        CRcDeviceManager m(scripted, time, state);
        EXPECT_EQ(c.result, m.Init(sink.Window(), NotificationSink::kMessage, KELVORC_TOUCH_CLIENT_KEY, 0, nullptr, 0))
            << c.old << " " << c.pad << " " << c.hid1 << " " << c.hid2;
        EXPECT_EQ(c.result == KELVORC_INIT_OK ? 1 : 0, m.GetOpenedCount());
    }
}

TEST_F(RcDeviceManagerTest, ClientKeyIsCheckedBeforeAnyDeviceIsTouched) {
    FakeState device = AddHid(L"\\\\?\\hid#a", Hid(0x3CC0));
    EXPECT_EQ(KELVORC_INIT_BAD_KEY, Init(0x1234));
    EXPECT_FALSE(device->opened);
    EXPECT_EQ(0, manager.GetOpenedCount());
    EXPECT_EQ(0, time.starts);
}

TEST_F(RcDeviceManagerTest, PollPeriodAndResolutionDependOnTheClientKey) {
    AddHid(L"a", Hid(0x3CC0));
    EXPECT_EQ(KELVORC_INIT_OK, Init(KELVORC_TOUCH_CLIENT_KEY));
    EXPECT_EQ(8u, time.period);
    EXPECT_EQ(1u, time.resolution);
    EXPECT_TRUE(manager.FastPoll());

    // Other clients do not raise the system timer resolution below 10 ms.
    AddHid(L"a", Hid(0x3CC0));
    EXPECT_EQ(KELVORC_INIT_OK, Init(KELVORC_STANDARD_CLIENT_KEY));
    EXPECT_EQ(10u, time.period);
    EXPECT_EQ(10u, time.resolution);
    EXPECT_FALSE(manager.FastPoll());
}

TEST_F(RcDeviceManagerTest, FamiliesAreListedWithPathsIndicesAndDisplayTypes) {
    source.Add(RcFamily::PadReceiver, Device(kOpened, 0x3A, kKindPadReceiver));
    FakeState first = source.Add(RcFamily::Hid2, Device(kOpened, Hid(0x3CC0), kKindHid2, {L"p0", L"p1", L"p2", L"p3"}));
    FakeState second = source.Add(RcFamily::Hid2, Device(kOpened, Hid(0x3CC0)));
    FakeState refused = source.Add(RcFamily::Hid2, Device(kOpenError));
    FakeState fourth = source.Add(RcFamily::Hid2, Device(kOpened, Hid(0x4080)));

    ASSERT_EQ(KELVORC_INIT_OK, Init());
    ASSERT_EQ(4, manager.GetOpenedCount());
    const struct {
        const WCHAR* path;
        int displayType;
    } expected[] = {{L"0x0000003a", 9}, {L"p0", 29}, {L"p1", 29}, {L"p3", 28}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(CString(expected[i].path), manager.DeviceAt(i)->m_path);
        EXPECT_EQ(i, manager.DeviceAt(i)->m_index);
        EXPECT_EQ(expected[i].displayType, manager.DeviceAt(i)->m_displayType);
    }
    EXPECT_EQ(1, second->wantedInterface);
    EXPECT_EQ(CString(L"p1"), second->openedPath);
    EXPECT_TRUE(refused->deleted);
    EXPECT_EQ(3, fourth->wantedInterface);
    EXPECT_EQ(manager.DeviceAt(0), manager.Active());
}

TEST_F(RcDeviceManagerTest, InitAppliesTheIrModeToTheActiveDeviceButInitPluginDoesNot) {
    FakeState a = AddHid(L"a", Hid(0x3CC0));
    ASSERT_EQ(KELVORC_INIT_OK, manager.Init(sink.Window(), NotificationSink::kMessage, KELVORC_TOUCH_CLIENT_KEY, 2,
                                            nullptr, 0));
    EXPECT_EQ(2, a->irMode);
    EXPECT_EQ(1, a->irRuntimeCalls);

    FakeState b = AddHid(L"b", Hid(0x3CC0));
    ASSERT_EQ(KELVORC_INIT_OK, manager.InitPlugin([](WPARAM, LPARAM, LPARAM) WINAPI {}, KELVORC_STANDARD_CLIENT_KEY));
    EXPECT_EQ(-1, b->irMode);
    EXPECT_EQ(0, b->irRuntimeCalls);
}

TEST_F(RcDeviceManagerTest, SecondInitDeletesTheDevicesOfTheFirst) {
    FakeState a = AddHid(L"a", Hid(0x3CC0));
    ASSERT_EQ(KELVORC_INIT_OK, Init());
    FakeState b = AddHid(L"b", Hid(0x3CC0));
    ASSERT_EQ(KELVORC_INIT_OK, Init());
    EXPECT_TRUE(a->deleted);
    EXPECT_FALSE(b->deleted);
    EXPECT_EQ(1, manager.GetOpenedCount());
    EXPECT_EQ(CString(L"b"), manager.DeviceAt(0)->m_path);
}

TEST_F(RcDeviceManagerTest, IndexRules) {
    FakeState a = AddHid(L"\\\\?\\HID#A", Hid(0x3CC0, 0x11));
    FakeState b = AddHid(L"\\\\?\\HID#B", Hid(0x4080, 0x22));
    a->current = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(KELVORC_INIT_OK, Init());
    manager.RefreshOnDeviceChange(KELVORC_CHANGE_HID_ARRIVAL);
    ASSERT_EQ(2, manager.GetOpenedCount());

    // -1, any other negative index and any index past the end: the active device.
    for (int index : {-1, -7, 2, 5}) {
        WCHAR path[KELVORC_PATH_CHARS] = {};
        EXPECT_EQ(1, manager.GetDevicePath(index, path));
        EXPECT_STREQ(L"\\\\?\\HID#A", path) << index;
        BYTE packet[8] = {};
        EXPECT_EQ(1, manager.GetPacket(packet, 8, index));
        EXPECT_EQ(8, packet[7]) << index;
    }
    EXPECT_EQ(Hid(0x3CC0, 0x11), manager.GetFirmwareVer(-1));
    EXPECT_EQ(Hid(0x3CC0, 0x11), manager.GetFirmwareVer(-3));
    EXPECT_EQ(Hid(0x4080, 0x22), manager.GetFirmwareVer(1));
    EXPECT_EQ(0u, manager.GetFirmwareVer(5));
    // The display type never means the active device.
    EXPECT_EQ(29, manager.GetDisplayType(0));
    EXPECT_EQ(28, manager.GetDisplayType(1));
    EXPECT_EQ(0, manager.GetDisplayType(-1));
    EXPECT_EQ(0, manager.GetDisplayType(5));
    EXPECT_EQ(0, manager.GetDevicePath(0, nullptr));
}

TEST_F(RcDeviceManagerTest, DevicePathIsTruncatedToTheBuffer) {
    const CString longPath(L'x', 300);
    AddHid(longPath, Hid(0x3CC0));
    ASSERT_EQ(KELVORC_INIT_OK, Init());
    WCHAR path[KELVORC_PATH_CHARS + 8];
    wmemset(path, L'#', KELVORC_PATH_CHARS + 8);
    EXPECT_EQ(1, manager.GetDevicePath(0, path));
    EXPECT_EQ(static_cast<size_t>(KELVORC_PATH_CHARS - 1), wcslen(path));
    EXPECT_EQ(L'#', path[KELVORC_PATH_CHARS]);
}

TEST_F(RcDeviceManagerTest, SetDefaultIrHwChoosesByFirmwareOrSkipsExcludedProducts) {
    const DWORD excluded = Hid(0x0C80, 1), plain = Hid(0x3CC0, 1), other = Hid(0x4080, 1);
    const struct {
        std::vector<DWORD> devices;
        int index;
        DWORD firmware;
        int active;
    } cases[] = {
        {{excluded, plain}, 0, 0, 1},            // the default skips an excluded product
        {{excluded, plain}, 1, 0, 0},            // another index: device 0
        {{excluded, Hid(0x71C5)}, 0, 0, 0},      // none qualifies: device 0
        {{plain}, 0, 0, 0},                      // one device: no search
        {{plain, other, other}, 2, other, 2},    // the index holds the word
        {{plain, other, other}, 0, other, 1},    // else the first device with it
        {{plain, other}, 0, 0x12345, 0},         // no device has it
    };
    for (const auto& c : cases) {
        CFakeDeviceSource scripted;
        std::vector<FakeState> states;
        for (size_t i = 0; i < c.devices.size(); ++i) {
            CString path;
            path.Format(L"dev%u", static_cast<unsigned>(i));
            states.push_back(scripted.Add(RcFamily::Hid2, Device(kOpened, c.devices[i], kKindHid2, {path})));
        }
        // Every device is its own family object with one interface.
        CRcDeviceManager m(scripted, time, state);
        ASSERT_EQ(KELVORC_INIT_OK, m.Init(sink.Window(), NotificationSink::kMessage, KELVORC_TOUCH_CLIENT_KEY, 0,
                                          nullptr, 0));
        for (size_t i = 1; i < c.devices.size(); ++i) m.RefreshOnDeviceChange(KELVORC_CHANGE_HID_ARRIVAL);
        ASSERT_EQ(static_cast<int>(c.devices.size()), m.GetOpenedCount());

        m.SetDefaultIrHw(c.index, c.firmware);
        EXPECT_EQ(c.active, m.ActiveIndex()) << "index " << c.index << " word " << c.firmware;
        EXPECT_EQ(m.DeviceAt(c.active), m.Active());
        for (int i = 0; i < m.GetOpenedCount(); ++i) EXPECT_EQ(i == c.active ? 1 : 0, m.DeviceAt(i)->m_activeFlag);
        EXPECT_EQ(0, states[static_cast<size_t>(c.active)]->irMode);  // applied again
    }
}

TEST_F(RcDeviceManagerTest, SetActiveDeviceMatchesPathsWithoutCase) {
    AddHid(L"\\\\?\\hid#vid_2f66&pid_3cc0#a", Hid(0x3CC0));
    ASSERT_EQ(KELVORC_INIT_OK, Init());
    AddHid(L"\\\\?\\hid#vid_2f66&pid_4080#b", Hid(0x4080));
    manager.RefreshOnDeviceChange(KELVORC_CHANGE_HID_ARRIVAL);

    manager.SetActiveDevice(L"\\\\?\\HID#VID_2F66&PID_4080#B");
    EXPECT_EQ(1, manager.ActiveIndex());
    manager.SetActiveDevice(L"nothing like it");
    EXPECT_EQ(0, manager.ActiveIndex());
    EXPECT_EQ(manager.DeviceAt(0), manager.Active());
}

// A send runs without the manager's lock (it never holds up the poll); a device that
// is dropped from the list meanwhile is deleted only once the send has returned.
TEST_F(RcDeviceManagerTest, ADeviceIsDeletedOnlyOnceTheSendInProgressReturned) {
    FakeState a = AddHid(L"\\\\?\\hid#a", Hid(0x2C80));
    ASSERT_EQ(KELVORC_INIT_OK, Init());
    AddHid(L"\\\\?\\hid#b", Hid(0x2C80));
    manager.RefreshOnDeviceChange(KELVORC_CHANGE_HID_ARRIVAL);
    ASSERT_EQ(2, manager.GetOpenedCount());
    HANDLE inSend = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    bool deletedWhileSending = true;
    a->onSend = [&] {
        SetEvent(inSend);
        WaitForSingleObject(release, 5000);
        deletedWhileSending = a->deleted;
    };
    const BYTE report[64] = {0x01, 0x04, 0x05, 0xA5};
    std::thread sender([&] { manager.SendData(report, 1, 0); });
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(inSend, 5000));
    // The poll and the packet reads go on while the send is in progress.
    manager.PollCycle();
    BYTE packet[KELVORC_PACKET_SIZE];
    EXPECT_EQ(1, manager.GetPacket(packet, KELVORC_PACKET_SIZE, 1));
    std::thread restrict([&] { EXPECT_EQ(1, manager.UseOnlyOneDevice(L"\\\\?\\hid#b")); });
    Sleep(200);
    SetEvent(release);
    sender.join();
    restrict.join();
    EXPECT_FALSE(deletedWhileSending);
    EXPECT_TRUE(a->deleted);
    CloseHandle(inSend);
    CloseHandle(release);
}

// A deletion waits for the send in progress on its device without the manager's lock:
// meanwhile packet reads and sends go on, a grouped clock send among them (which
// holds its devices and takes the lock to find them).
TEST_F(RcDeviceManagerTest, ADeletionWaitingForASendHoldsUpNoOtherCall) {
    FakeState a = AddHid(L"\\\\?\\hid#a", Hid(0x3CC0));
    ASSERT_EQ(KELVORC_INIT_OK, Init());
    FakeState b = AddHid(L"\\\\?\\hid#b", Hid(0x4080));
    manager.RefreshOnDeviceChange(KELVORC_CHANGE_HID_ARRIVAL);
    ASSERT_EQ(2, manager.GetOpenedCount());
    HANDLE inSend = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    a->onSend = [&] {
        SetEvent(inSend);
        WaitForSingleObject(release, 10000);
    };
    const BYTE report[64] = {0x01, 0x04, 0x05, 0xA5};
    std::thread sender([&] { manager.SendData(report, 1, 0); });
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(inSend, 5000));
    std::thread restrict([&] { EXPECT_EQ(1, manager.UseOnlyOneDevice(L"\\\\?\\hid#b")); });
    Sleep(200);

    std::atomic<bool> clockSent{false};
    std::thread other([&] {
        BYTE packet[KELVORC_PACKET_SIZE];
        manager.GetPacket(packet, KELVORC_PACKET_SIZE, -1);
        const BYTE clock[8] = {0x12, 0x34, 0, 0, 0, 0, 0, 0x88};
        EXPECT_EQ(1, manager.SendData(clock, 0, -1));
        clockSent = true;
    });
    EXPECT_TRUE(SetWithin(clockSent, 3000)) << "held up until the send ended";
    EXPECT_FALSE(a->deleted);
    SetEvent(release);
    sender.join();
    restrict.join();
    other.join();
    EXPECT_TRUE(a->deleted);
    EXPECT_EQ(1u, b->sends.size());  // the clock went to the one device left
    CloseHandle(inSend);
    CloseHandle(release);
}

// An arrival refresh opens the new devices without the manager's lock, so a device
// that takes long to open never holds up the poll; it is then listed after the others.
TEST_F(RcDeviceManagerTest, AnArrivalRefreshOpensWithoutHoldingUpThePoll) {
    AddHid(L"a", Hid(0x3CC0));
    ASSERT_EQ(KELVORC_INIT_OK, Init());
    FakeState b = AddHid(L"b", Hid(0x4080));
    HANDLE inOpen = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    b->onOpen = [&] {
        SetEvent(inOpen);
        WaitForSingleObject(release, 10000);
    };
    std::thread refresh([&] { manager.RefreshOnDeviceChange(KELVORC_CHANGE_HID_ARRIVAL); });
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(inOpen, 5000));

    std::atomic<bool> polled{false};
    const int tickBefore = manager.Tick();
    std::thread poll([&] {
        manager.PollCycle();
        BYTE packet[KELVORC_PACKET_SIZE];
        manager.GetPacket(packet, KELVORC_PACKET_SIZE, -1);
        polled = true;
    });
    EXPECT_TRUE(SetWithin(polled, 3000)) << "the poll waited for the open";
    EXPECT_EQ(1, manager.GetOpenedCount());
    SetEvent(release);
    refresh.join();
    poll.join();
    EXPECT_EQ(tickBefore + 1, manager.Tick());
    ASSERT_EQ(2, manager.GetOpenedCount());
    EXPECT_EQ(CString(L"b"), manager.DeviceAt(1)->m_path);
    EXPECT_EQ(1, manager.DeviceAt(1)->m_index);
    CloseHandle(inOpen);
    CloseHandle(release);
}

TEST_F(RcDeviceManagerTest, UseOnlyOneDeviceKeepsTheMatchAndStopsThePollMeanwhile) {
    FakeState a = AddHid(L"\\\\?\\hid#a", Hid(0x3CC0));
    ASSERT_EQ(KELVORC_INIT_OK, Init());
    FakeState b = AddHid(L"\\\\?\\hid#b", Hid(0x4080));
    manager.RefreshOnDeviceChange(KELVORC_CHANGE_HID_ARRIVAL);
    ASSERT_EQ(2, manager.GetOpenedCount());

    EXPECT_EQ(0, manager.UseOnlyOneDevice(L"\\\\?\\hid#c"));
    EXPECT_EQ(2, manager.GetOpenedCount());

    // A tick during the rebuild returns at once without counting.
    int tickDuringRebuild = -1;
    const int tickBefore = manager.Tick();
    a->onDelete = [&] {
        manager.PollCycle();
        tickDuringRebuild = manager.Tick();
    };
    EXPECT_EQ(1, manager.UseOnlyOneDevice(L"\\\\?\\HID#B"));
    EXPECT_EQ(tickBefore, tickDuringRebuild);
    EXPECT_TRUE(a->deleted);
    EXPECT_FALSE(b->deleted);
    EXPECT_EQ(1, manager.GetOpenedCount());
    EXPECT_EQ(0, manager.ActiveIndex());
    EXPECT_EQ(manager.DeviceAt(0), manager.Active());
    manager.PollCycle();
    EXPECT_EQ(tickBefore + 1, manager.Tick());
}

TEST_F(RcDeviceManagerTest, RemovalDropsClosedDevicesAndTheActiveOne) {
    FakeState a = AddHid(L"a", Hid(0x3CC0));
    ASSERT_EQ(KELVORC_INIT_OK, Init());
    FakeState b = AddHid(L"b", Hid(0x4080));
    FakeState c = AddHid(L"c", Hid(0x2980));
    manager.RefreshOnDeviceChange(KELVORC_CHANGE_HID_ARRIVAL);
    manager.RefreshOnDeviceChange(KELVORC_CHANGE_HID_ARRIVAL);
    ASSERT_EQ(3, manager.GetOpenedCount());
    manager.SetActiveDevice(L"c");
    ASSERT_EQ(2, manager.ActiveIndex());

    // A device that is not active goes; the active one moves to its new position.
    b->opened = false;
    manager.RefreshOnDeviceChange(KELVORC_CHANGE_USB_REMOVAL);
    EXPECT_TRUE(b->deleted);
    EXPECT_EQ(2, manager.GetOpenedCount());
    EXPECT_EQ(1, manager.ActiveIndex());
    EXPECT_EQ(CString(L"c"), manager.Active()->m_path);

    // Codes that are no removal or arrival change nothing.
    c->opened = false;
    manager.RefreshOnDeviceChange(101);
    EXPECT_EQ(2, manager.GetOpenedCount());

    manager.RefreshOnDeviceChange(KELVORC_CHANGE_HID_REMOVAL);
    EXPECT_TRUE(c->deleted);
    ASSERT_EQ(1, manager.GetOpenedCount());
    EXPECT_EQ(nullptr, manager.Active());
    // Without an active device the forwarding operations give their no-device values.
    BYTE packet[8] = {};
    EXPECT_EQ(0, manager.IsInited());
    EXPECT_EQ(0, manager.GetHWType());
    EXPECT_EQ(0, manager.GetDeletedPacket(packet, 8));
    EXPECT_EQ(201, manager.CheckDriverVersion());
    EXPECT_EQ(0u, manager.GetFirmwareVer(-1));
    EXPECT_EQ(1, manager.GetPacket(packet, 8, -1));
    EXPECT_EQ(0, manager.GetAtmegaFwVersion());
    // ... until one is chosen again.
    manager.SetActiveDevice(L"a");
    EXPECT_EQ(manager.DeviceAt(0), manager.Active());
    EXPECT_EQ(1, manager.IsInited());
}

TEST_F(RcDeviceManagerTest, ArrivalListsOnlyInterfacesNotYetListed) {
    FakeState first = source.Add(RcFamily::Hid1, Device(kOpened, Hid(0x31C2), kKindHid1Coded, {L"p0"}));
    ASSERT_EQ(KELVORC_INIT_OK, Init());
    // The family now has a second interface; the probe finds the first listed already.
    FakeState probe = source.Add(RcFamily::Hid1, Device(kOpened, Hid(0x31C2), kKindHid1Coded, {L"P0", L"p1"}));
    FakeState further = source.Add(RcFamily::Hid1, Device(kOpened, Hid(0x31C2), kKindHid1Coded));
    manager.RefreshOnDeviceChange(KELVORC_CHANGE_HID_ARRIVAL);
    EXPECT_TRUE(probe->deleted);
    EXPECT_FALSE(first->deleted);
    ASSERT_EQ(2, manager.GetOpenedCount());
    EXPECT_EQ(CString(L"p0"), manager.DeviceAt(0)->m_path);
    EXPECT_EQ(CString(L"p1"), manager.DeviceAt(1)->m_path);
    EXPECT_EQ(1, manager.DeviceAt(1)->m_index);
    EXPECT_EQ(1, further->wantedInterface);
}

TEST_F(RcDeviceManagerTest, ShortReportsAreRoutedByTag) {
    // Listed as: 0 the active one (display type 26), 1 type 101 of kind 3, 2 type 102
    // of kind 4, 3 type 28 of kind 5, 4 kind 3 without a display type.
    FakeState a = AddHid(L"a", Hid(0x0CC4));
    ASSERT_EQ(KELVORC_INIT_OK, Init());
    FakeState b = AddHid(L"b", Hid(0x2980), kKindHid1);
    FakeState d = AddHid(L"d", 0x3420);
    FakeState c = AddHid(L"c", Hid(0x4080), kKindHid1Coded);
    FakeState e = AddHid(L"e", 0x3407, kKindHid1);
    for (int i = 0; i < 3; ++i) manager.RefreshOnDeviceChange(KELVORC_CHANGE_HID_ARRIVAL);
    ASSERT_EQ(5, manager.GetOpenedCount());
    const FakeState all[] = {a, b, d, c, e};
    for (int i = 0; i < 5; ++i) ASSERT_EQ(i, manager.DeviceAt(i)->m_index);
    ASSERT_EQ(CString(L"d"), manager.DeviceAt(2)->m_path);

    const struct {
        BYTE tag;
        int longReport;
        int index;
        std::vector<int> receivers;
    } cases[] = {
        {0x88, 0, 3, {1, 2, 3}},  // the active device shows no clock; the index is ignored
        {0x8A, 0, -1, {1, 2, 3}},
        {0x82, 0, 0, {1, 2}},
        {0x80, 0, 0, {0, 1, 2, 4}},  // first-generation (kind 3) and second-generation devices
        {0x83, 0, 2, {2}},        // any other tag: the device for the index
        {0x83, 0, 9, {0}},
        {0x88, 1, 4, {4}},        // a long report always goes to the device for the index
    };
    for (const auto& c : cases) {
        for (const FakeState& s : all) s->sends.clear();
        BYTE report[64] = {};
        report[7] = c.tag;
        EXPECT_EQ(1, manager.SendData(report, c.longReport, c.index)) << std::hex << int(c.tag);
        for (int i = 0; i < 5; ++i) {
            const bool expected = std::find(c.receivers.begin(), c.receivers.end(), i) != c.receivers.end();
            EXPECT_EQ(expected ? 1u : 0u, all[i]->sends.size()) << "tag " << std::hex << int(c.tag) << " device " << i;
        }
    }
    // One failing device fails the group, while the others still get the report.
    c->sendResult = 0;
    BYTE clock[8] = {0, 0, 0, 0, 0, 0, 0, 0x88};
    d->sends.clear();
    EXPECT_EQ(0, manager.SendData(clock, 0, -1));
    EXPECT_EQ(1u, d->sends.size());
    // The result of a single device is its bit 0.
    e->sendResult = 2;
    BYTE other[8] = {0, 0, 0, 0, 0, 0, 0, 0x10};
    EXPECT_EQ(0, manager.SendData(other, 0, 4));
}

TEST_F(RcDeviceManagerTest, KeyReportWithoutAnyDisplayDeviceSucceeds) {
    AddHid(L"a", Hid(0x3CC0));
    ASSERT_EQ(KELVORC_INIT_OK, Init());
    BYTE key[8] = {1, 2, 0, 0, 0, 0, 0, 0x82};
    EXPECT_EQ(1, manager.SendData(key, 0, -1));
}

TEST_F(RcDeviceManagerTest, SendToNoDeviceSucceedsAndAtmegaNeedsKind3) {
    FakeState a = AddHid(L"a", 0x3450, kKindHid1);
    ASSERT_EQ(KELVORC_INIT_OK, Init());
    EXPECT_EQ(1, manager.GetAtmegaFwVersion());
    ASSERT_EQ(1u, a->sends.size());
    EXPECT_EQ(std::vector<BYTE>({0x8F, 0, 0, 0, 0, 0, 0, 0x8C}), a->sends[0]);

    a->opened = false;
    manager.RefreshOnDeviceChange(KELVORC_CHANGE_HID_REMOVAL);
    BYTE report[8] = {0, 0, 0, 0, 0, 0, 0, 0x10};
    EXPECT_EQ(1, manager.SendData(report, 0, -1));
    EXPECT_EQ(0, manager.SendOledData(report, -1, 0));
}

TEST_F(RcDeviceManagerTest, CustomIrUseSetsTheIrModeUnlessNotificationsAreOff) {
    AddHid(L"a", Hid(0x3CC0));
    ASSERT_EQ(KELVORC_INIT_OK, Init());
    manager.UseCustomIrData(1, 0);
    EXPECT_EQ(2, manager.IrMode());
    manager.UseCustomIrData(0, 0);
    EXPECT_EQ(0, manager.IrMode());

    AddHid(L"a", Hid(0x3CC0));
    ASSERT_EQ(KELVORC_INIT_OK,
              manager.Init(sink.Window(), NotificationSink::kMessage, KELVORC_TOUCH_CLIENT_KEY, 1, nullptr, 0));
    manager.UseCustomIrData(1, 0);
    EXPECT_EQ(1, manager.IrMode());
}

TEST_F(RcDeviceManagerTest, DestructionStopsThePollAndDeletesDevices) {
    FakeState a = AddHid(L"a", Hid(0x3CC0));
    {
        CRcDeviceManager m(source, time, state);
        ASSERT_EQ(KELVORC_INIT_OK, m.Init(nullptr, 0, KELVORC_TOUCH_CLIENT_KEY, 0, nullptr, 0));
        EXPECT_EQ(1, time.starts);
    }
    EXPECT_GE(time.stops, 1);
    EXPECT_TRUE(a->deleted);
}

// Ticks on a thread of their own, as the library's, one after the other; StopTicks
// tells that it was asked before it waits for the tick in progress.
class ThreadedTicks : public CRcTimeSource {
public:
    ThreadedTicks() : stopAsked(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~ThreadedTicks() override {
        StopTicks();
        CloseHandle(stopAsked);
    }
    DWORD NowMs() override { return GetTickCount(); }
    void Wait(DWORD ms) override { Sleep(ms); }
    void StartTicks(UINT, UINT, PollCalls calls) override {
        m_thread = std::thread([this, calls] {
            while (WaitForSingleObject(stopAsked, 1) == WAIT_TIMEOUT) calls.tick();
        });
    }
    void StopTicks() override {
        SetEvent(stopAsked);
        if (m_thread.joinable()) m_thread.join();
    }
    bool StopTicksWithin(DWORD, std::function<void()>) override {
        StopTicks();
        return true;
    }
    HANDLE stopAsked;

private:
    std::thread m_thread;
};

// The poll is stopped before the devices go: a cycle in progress keeps its active
// device to the end.
TEST(RcDeviceManagerEnd, DestructionLetsTheCycleInProgressFinishWithItsDevices) {
    CFakeDeviceSource source;
    ThreadedTicks ticks;
    LONG state = 2;
    FakeDeviceState script;
    script.interfaces = {L"a"};
    FakeState a = source.Add(RcFamily::Hid2, script);
    auto manager = std::make_unique<CRcDeviceManager>(source, ticks, state);
    CRcDeviceManager* const polled = manager.get();
    HANDLE inCycle = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> activeToTheEnd{false};
    a->onReadStatus = [&] {
        if (WaitForSingleObject(inCycle, 0) == WAIT_OBJECT_0) return;
        SetEvent(inCycle);
        // The destructor has begun once it asks the ticks to stop.
        WaitForSingleObject(ticks.stopAsked, 5000);
        activeToTheEnd = polled->Active() != nullptr;
    };
    ASSERT_EQ(KELVORC_INIT_OK, manager->InitPlugin([](WPARAM, LPARAM, LPARAM) WINAPI {}, KELVORC_TOUCH_CLIENT_KEY));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(inCycle, 5000));
    manager.reset();
    EXPECT_TRUE(activeToTheEnd);
    EXPECT_TRUE(a->deleted);
    CloseHandle(inCycle);
}

}  // namespace

namespace {

// What the client callback below waits for: the thread that ends the library, as a
// callback that sends that thread's window a message would.
HANDLE g_inCallback = nullptr;
HANDLE g_endReturned = nullptr;
std::atomic<int> g_reads{0};           // of the device's status
std::atomic<int> g_readsAtCallback{0};

void CALLBACK WaitForTheEnd(WPARAM, LPARAM, LPARAM) {
    if (WaitForSingleObject(g_inCallback, 0) == WAIT_OBJECT_0) return;
    g_readsAtCallback = g_reads.load();
    SetEvent(g_inCallback);
    WaitForSingleObject(g_endReturned, 30000);
}

}  // namespace

// The library's own poll thread, with a client callback that waits for the thread
// ending the library: the end waits for the cycle a while, then leaves the deletion
// to it, and the cycle deletes the manager (with its devices) once the callback has
// returned, delivering nothing more meanwhile.
TEST(RcDeviceManagerEnd, ACallbackWaitingForTheEndDoesNotHoldItUp) {
    g_inCallback = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    g_endReturned = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE retired = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    CFakeDeviceSource source;
    const std::unique_ptr<CRcTimeSource> time = MakeSystemTimeSource();
    LONG state = 2;
    FakeDeviceState script;
    script.interfaces = {L"a"};
    script.onReadStatus = [] { ++g_reads; };
    FakeState a = source.Add(RcFamily::Hid2, script);
    auto* manager = new CRcDeviceManager(source, *time, state);
    const std::vector<DWORD> before = ThreadIds();
    ASSERT_EQ(KELVORC_INIT_OK, manager->InitPlugin(&WaitForTheEnd, KELVORC_TOUCH_CLIENT_KEY));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(g_inCallback, 10000));
    std::vector<HANDLE> started;
    for (const DWORD id : ThreadsStarted(before, ThreadIds()))
        if (HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, id)) started.push_back(thread);

    // As KelvoRC_Uninit does it, on a thread of the client's.
    std::atomic<bool> handedOver{false};
    std::thread end([&] {
        auto retire = [manager, retired] {
            delete manager;
            SetEvent(retired);
        };
        handedOver = manager->RetireAfterDelivery(retire);
        if (!handedOver) retire();
        SetEvent(g_endReturned);
    });
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(g_endReturned, 15000)) << "the end waited for the callback";
    SetEvent(g_endReturned);  // the callback returns now in any case
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(retired, 40000));
    end.join();
    EXPECT_TRUE(handedOver);
    EXPECT_TRUE(a->deleted);
    EXPECT_EQ(g_readsAtCallback.load(), g_reads.load());  // no cycle after the one that was ending
    // The poll's thread ends once it has deleted the manager; a process that ended
    // while it was still on its way out could crash in the system's own end.
    ASSERT_FALSE(started.empty());
    for (HANDLE thread : started) {
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 30000)) << "a thread of the link ran on";
        CloseHandle(thread);
    }
    CloseHandle(retired);
    CloseHandle(g_endReturned);
    CloseHandle(g_inCallback);
}
